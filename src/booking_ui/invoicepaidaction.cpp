#include "booking_ui/invoicepaidaction.h"

#include "model/datastore.h"
#include "model/invoiceaccount.h"
#include "model/invoiceservice.h"
#include "ui/messageprompt.h"
#include "ui/paiddatequestion.h"

#include <QCoreApplication>

namespace InvoicePaidAction {

QStringList offered(const InvoiceAccount &account)
{
    switch (account.state()) {
    case InvoiceAccount::State::Paid:
        return {QStringLiteral("unpaid"), QStringLiteral("change_date")};
    case InvoiceAccount::State::Open:
    case InvoiceAccount::State::PartlyPaid:
        return {QStringLiteral("paid")};
    case InvoiceAccount::State::Cancelled:
        break;
    }
    return {};
}

bool run(QWidget *parent, DataStore &store, int invoiceId, const QString &action)
{
    const Invoice *invoice = invoiceId > 0 ? store.invoicing().invoiceById(invoiceId) : nullptr;
    if (!invoice)
        return false;
    const auto refuse = [parent](InvoiceAccount::Refusal refusal) {
        MessagePrompt::warning(parent, QCoreApplication::translate("InvoicePaidAction", "Zahlungsstatus"),
                               InvoiceAccount::refusalText(refusal));
        return false;
    };
    const InvoiceAccount account = store.invoicing().account(*invoice);
    if (account.isCancelled() && action != QLatin1String("unpaid"))
        return refuse(InvoiceAccount::Refusal::Cancelled);
    // A date change books nothing, so it is for a paid invoice only.
    if (!offered(account).contains(action))
        return false;
    if (action == QLatin1String("unpaid"))
        return store.invoicing().markInvoiceUnpaid(invoiceId);

    // The day the list shows it paid on, else today.
    const QDate start = account.paidDate().isValid() ? account.paidDate() : QDate::currentDate();
    // The question asks no method; the invoice keeps the one it has.
    const int methodId = invoice->payment_method_id;
    const PaidDateQuestion::Answer answer = PaidDateQuestion::ask(parent, start);
    if (!answer.accepted())
        return false;
    // Only what is still open on the invoice and its booking is recorded;
    // on a paid invoice only the date moves.
    const InvoiceAccount::Refusal refusal = store.invoicing().settleInvoice(invoiceId, answer.date, methodId);
    return refusal == InvoiceAccount::Refusal::None || refuse(refusal);
}

} // namespace InvoicePaidAction
