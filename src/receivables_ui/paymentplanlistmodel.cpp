/*
 * Turns the active payment plan of one invoice into table rows. The entry ids give the rows and
 * their order, buildRow() computes texts and status colour for one id, and cell() only hands out
 * what the built row holds. The plan and the invoice are looked up in the store on each build, so
 * no pointer to them is kept.
 */
#include "receivables_ui/paymentplanlistmodel.h"

#include "documents/currencyformat.h"
#include "foundation/money.h"
#include "model/invoiceservice.h"
#include "documents/invoicestatus.h"

#include <QBrush>
#include <QDate>

namespace {

QString dayText(const QDate &day)
{
    return day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("—");
}

} // namespace

PaymentPlanListModel::PaymentPlanListModel(QObject *parent)
    : InvoiceRowsModel(parent)
{
    // The booking's payments count toward the invoice too.
    followEvery({ModelChange::PaymentPlan, ModelChange::Payment});
}

QStringList PaymentPlanListModel::headers() const
{
    return {tr("Rate"), tr("Fällig am"), tr("Betrag"), tr("Status"), QString()};
}

// The ids come in the plan's own order; an invoice without an active plan gives an empty list and
// so no rows.
QList<int> PaymentPlanListModel::currentIds() const
{
    QList<int> ids;
    if (const PaymentPlan *plan = dataStore()->invoicing().activePaymentPlanForInvoice(invoiceId())) {
        for (const PaymentPlanEntry &entry : plan->entries)
            ids.append(entry.id);
    }
    return ids;
}

PaymentPlanListRow PaymentPlanListModel::buildRow(int id) const
{
    PaymentPlanListRow row;
    const DataStore *store = dataStore();
    const PaymentPlan *plan = store ? store->invoicing().activePaymentPlanForInvoice(invoiceId()) : nullptr;
    const Invoice *invoice = store ? store->invoicing().invoiceById(invoiceId()) : nullptr;
    // The row returned here has no texts and an invalid colour, which cell() shows as blank.
    if (!plan || !invoice)
        return row;
    // The instalment's number is its position in the plan, not its id: with ids 7, 9 and 12, id 9
    // is found at place 1 and shown as "2".
    int place = -1;
    for (qsizetype i = 0; i < plan->entries.size() && place < 0; ++i) {
        if (plan->entries.at(i).id == id)
            place = int(i);
    }
    if (place < 0)
        return row;
    const PaymentPlanEntry &entry = plan->entries.at(place);
    const InvoiceAccount account = store->invoicing().account(*invoice);
    // The first match wins. A paid entry keeps its own date even when the whole invoice is
    // settled, and a settled or cancelled invoice hides that an entry is past due. An entry due
    // today is still open; it turns overdue tomorrow.
    QString status;
    if (entry.is_paid) {
        status = tr("Bezahlt am %1").arg(dayText(entry.paid_date.date()));
        row.statusColor = InvoiceStatus::color(InvoiceAccount::State::Paid);
    } else if (account.isPaid()) {
        status = tr("Bezahlt");
        row.statusColor = InvoiceStatus::color(account);
    } else if (account.isCancelled()) {
        status = InvoiceStatus::text(account, CurrencyFormat::fromDataStore(store));
        row.statusColor = InvoiceStatus::color(account);
    } else if (entry.due_date.isValid() && entry.due_date < QDate::currentDate()) {
        status = tr("⚠ Überfällig");
        row.statusColor = QColor(244, 67, 54);
    } else {
        status = tr("Offen");
    }
    row.texts = {QString::number(place + 1), dayText(entry.due_date),
                 CurrencyFormat::fromDataStore(dataStore()).format(Money::toEuros(entry.amount_cents)), status, entry.notes};
    return row;
}

QVariant PaymentPlanListModel::cell(int id, int column, int role) const
{
    const PaymentPlanListRow &shown = row(id);
    switch (role) {
    case Qt::DisplayRole:
        // The size check covers the row without texts that buildRow() returns for an unknown id.
        return column < shown.texts.size() ? QVariant(shown.texts.at(column)) : QVariant();
    case Qt::ForegroundRole:
        // Column 3 is the status, the one coloured cell; without a colour of its own it falls back
        // to the view's.
        return column == 3 && shown.statusColor.isValid() ? QVariant(QBrush(shown.statusColor)) : QVariant();
    case Qt::TextAlignmentRole:
        return column == 2 ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default:
        return QVariant();
    }
}
