/*
 * Works out what may be charged for an invoice, or why nothing may be. The overload that takes the
 * store finds the invoice and passes it on with its account and the sender's company name; the
 * other overload fills the charge and runs the checks. A refused charge still carries its currency
 * and amount, so look at refusal before using openCents.
 */
#include "api/invoicecharge.h"

#include "model/datastore.h"
#include "model/documents.h"
#include "model/invoiceaccount.h"
#include "model/invoiceservice.h"

namespace {

// Shown to the paying guest when the house has not named itself.
const QString ProgramName = QStringLiteral("Quelmont");

} // namespace

InvoiceCharge InvoiceCharge::of(const Invoice &invoice, const InvoiceAccount &account,
                                const QString &requestedCurrency, const QString &brandName)
{
    InvoiceCharge charge;
    charge.invoiceId = invoice.id;
    charge.invoiceNumber = invoice.invoice_number;
    charge.currency = invoice.currency_code.trimmed().toUpper();
    if (charge.currency.isEmpty())
        charge.currency = QStringLiteral("EUR");
    charge.openCents = account.chargeableCents();
    charge.brandName = brandName.trimmed().isEmpty() ? ProgramName : brandName.trimmed();

    // The first check that fails names the refusal: "usd" asked for a cancelled EUR invoice gives
    // CurrencyMismatch, not Cancelled. Both currencies are trimmed and upper-cased first, so " eur
    // " matches "EUR".
    const QString requested = requestedCurrency.trimmed().toUpper();
    if (!requested.isEmpty() && requested != charge.currency) {
        charge.refusal = Refusal::CurrencyMismatch;
        charge.error = QStringLiteral("Currency %1 does not match the invoice currency %2")
                           .arg(requested, charge.currency);
    } else if (account.isCancelled()) {
        charge.refusal = Refusal::Cancelled;
        charge.error = QStringLiteral("Invoice %1 is cancelled").arg(charge.invoiceNumber);
    } else if (charge.openCents <= 0) {
        charge.refusal = Refusal::NothingOpen;
        charge.error = QStringLiteral("Invoice %1 has no open amount").arg(charge.invoiceNumber);
    }
    return charge;
}

std::optional<InvoiceCharge> InvoiceCharge::of(const DataStore &store, int invoiceId,
                                               const QString &requestedCurrency)
{
    return store.read([&](const ModelData &data) -> std::optional<InvoiceCharge> {
        for (const Invoice &invoice : data.invoices) {
            if (invoice.id != invoiceId)
                continue;
            const QString company =
                data.group(ModelData::SenderSettings).value(QStringLiteral("company")).toString();
            // Worked out inside the read, so invoice, account and company name come from one state
            // of the model.
            return of(invoice, store.invoicing().accountNoLock(invoice), requestedCurrency, company);
        }
        return std::nullopt;
    });
}

QString InvoiceCharge::description(const QString &given) const
{
    // Only an empty text is replaced; a single blank counts as given.
    return given.isEmpty() ? QStringLiteral("Invoice %1").arg(invoiceNumber) : given;
}
