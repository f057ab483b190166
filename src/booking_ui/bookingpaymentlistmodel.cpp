#include "booking_ui/bookingpaymentlistmodel.h"

#include "booking_ui/celltext.h"
#include "documents/currencyformat.h"
#include "model/bookingrecords.h"
#include "model/datastore.h"

BookingPaymentListModel::BookingPaymentListModel(const QString &notesHeader, QObject *parent)
    : CachedTextTableModel(parent), m_notesHeader(notesHeader)
{
}

void BookingPaymentListModel::setBooking(int bookingId)
{
    if (bookingId == m_bookingId)
        return;
    m_bookingId = bookingId;
    reload();
}

QStringList BookingPaymentListModel::headers() const
{
    return {tr("Datum"), tr("Betrag"), tr("Zahlungsart"), m_notesHeader};
}

QList<int> BookingPaymentListModel::currentIds() const
{
    m_payments.clear();
    QList<int> ids;
    for (const Payment &payment : dataStore()->records().paymentsForBooking(m_bookingId)) {
        if (m_payments.contains(payment.id))
            continue;
        m_payments.insert(payment.id, payment);
        ids.append(payment.id);
    }
    return ids;
}

QStringList BookingPaymentListModel::buildRow(int id) const
{
    const auto it = m_payments.constFind(id);
    if (it == m_payments.cend())
        return {};
    return {CellText::dateText(it->payment_date.date()), CurrencyFormat::fromDataStore(dataStore()).format(it->amount()),
            it->method, it->notes};
}

RecordTableModel::Touch BookingPaymentListModel::touchedBy(const ModelChange &change) const
{
    switch (change.kind) {
    case ModelChange::Payment:
        return change.ids.isEmpty() ? Touch::everything() : Touch::rows(change.ids);
    // Settling an invoice may book a payment; the house's currency shows in every amount.
    case ModelChange::Invoice:
    case ModelChange::Settings:
        return Touch::everything();
    default:
        return Touch::nothing();
    }
}
