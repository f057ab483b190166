/*
 * Shows the payment entries of one invoice as rows of five texts. currentIds() reads the invoice
 * from the store and gives each entry an int key, which the base class uses to name its rows.
 * buildRow() finds the entry behind a key through entry() and makes the texts; the base keeps
 * them, and cell() serves them from there. Keys are worked out anew on each lookup, so a key made
 * from a place holds only while the order of the entries stays as it was.
 */
#include "receivables_ui/invoicepaymentlistmodel.h"

#include "documents/currencyformat.h"
#include "foundation/money.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "ui/iconfont.h"

#include <QFont>
#include <QSet>

namespace {

// Entries without an id are known by their place, as -(place + 1).
QList<int> entryKeys(const QList<InvoicePayment> &payments)
{
    QList<int> keys;
    QSet<int> seen;
    for (qsizetype i = 0; i < payments.size(); ++i) {
        const int id = payments.at(i).id;
        // Ids 7, 0, 7 give the keys 7, -2, -3: the second 7 is already taken and falls back to its
        // place. Zero never comes out as a key, so it can stand for no entry.
        const int key = id > 0 && !seen.contains(id) ? id : -int(i + 1);
        seen.insert(key);
        keys.append(key);
    }
    return keys;
}

} // namespace

InvoicePaymentListModel::InvoicePaymentListModel(QObject *parent)
    : InvoiceRowsModel(parent)
{
    followEvery({ModelChange::PaymentMethod});
}

QStringList InvoicePaymentListModel::headers() const
{
    return {tr("Datum"), tr("Betrag"), tr("Zahlungsart"), tr("Notizen"), QString()};
}

QList<int> InvoicePaymentListModel::currentIds() const
{
    const Invoice *invoice = dataStore()->invoicing().invoiceById(invoiceId());
    return invoice ? entryKeys(invoice->payments) : QList<int>();
}

const InvoicePayment *InvoicePaymentListModel::entry(int id, int *index) const
{
    const Invoice *invoice = dataStore() ? dataStore()->invoicing().invoiceById(invoiceId()) : nullptr;
    if (!invoice)
        return nullptr;
    // An unknown key gives -1 here, while a missing invoice returns earlier and leaves the
    // caller's index untouched.
    const int place = int(entryKeys(invoice->payments).indexOf(id));
    if (index)
        *index = place;
    return place >= 0 ? &invoice->payments.at(place) : nullptr;
}

int InvoicePaymentListModel::entryIndexAt(int row) const
{
    int place = -1;
    const int id = idAt(row);
    // Tested against zero, not for being positive, because entries known by their place have
    // negative keys.
    return id != 0 && entry(id, &place) ? place : -1;
}

QStringList InvoicePaymentListModel::buildRow(int id) const
{
    const InvoicePayment *payment = entry(id);
    if (!payment)
        return {};
    const QDate day = payment->payment_date.date();
    const PaymentMethod *method = payment->payment_method_id > 0
                                      ? dataStore()->reference().paymentMethodById(payment->payment_method_id)
                                      : nullptr;
    return {day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("—"),
            CurrencyFormat::fromDataStore(dataStore()).format(Money::toEuros(payment->amount_cents)),
            method ? method->name : QStringLiteral("—"), payment->notes,
            IconFont::glyph(IconFont::Icon::Delete)};
}

QVariant InvoicePaymentListModel::cell(int id, int column, int role) const
{
    switch (role) {
    case Qt::DisplayRole: {
        const QStringList &texts = row(id);
        // An entry that is gone has an empty row, so its cells stay blank.
        return column < texts.size() ? QVariant(texts.at(column)) : QVariant();
    }
    case Qt::TextAlignmentRole:
        if (column == 1)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return column == 4 ? QVariant(int(Qt::AlignCenter)) : QVariant();
    case Qt::FontRole:
        return column == 4 ? QVariant(IconFont::font(11)) : QVariant();
    default:
        return QVariant();
    }
}
