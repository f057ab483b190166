#include "api/invoicecharge.h"

#include "foundation/money.h"
#include "model/documents.h"

InvoiceCharge InvoiceCharge::of(const Invoice &invoice, const QString &requestedCurrency)
{
    InvoiceCharge charge;
    charge.invoiceId = invoice.id;
    charge.invoiceNumber = invoice.invoice_number;
    charge.currency = invoice.currency_code.trimmed().toUpper();
    charge.openCents = Money::subtractCents(invoice.total_amount, invoice.paid_amount);

    const QString requested = requestedCurrency.trimmed().toUpper();
    if (!requested.isEmpty() && requested != charge.currency)
        charge.error = QStringLiteral("Currency %1 does not match the invoice currency %2")
                           .arg(requested, charge.currency);
    else if (charge.openCents <= 0)
        charge.error = QStringLiteral("Invoice %1 has no open amount").arg(charge.invoiceNumber);
    return charge;
}

QString InvoiceCharge::description(const QString &given) const
{
    return given.isEmpty() ? QStringLiteral("Invoice %1").arg(invoiceNumber) : given;
}
