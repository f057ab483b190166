/*
 * Turns the payments of one booking into table rows of text. Reading the ids takes a fresh
 * snapshot from the store, and each row is built from it, so the ids and the cells come from the
 * same read.
 */
#include "booking_ui/bookingpaymentlistmodel.h"

#include "booking_ui/celltext.h"
#include "documents/currencyformat.h"
#include "model/bookingrecords.h"
#include "model/datastore.h"

BookingPaymentListModel::BookingPaymentListModel(const QString &notesHeader, QObject *parent)
    : BookingScopedModel(parent), m_notesHeader(notesHeader)
{
    // Settling an invoice may book a payment; the house's currency shows in every amount.
    follow(ModelChange::Payment, {ModelChange::Invoice, ModelChange::Settings});
}

QStringList BookingPaymentListModel::headers() const
{
    return {tr("Datum"), tr("Betrag"), tr("Zahlungsart"), m_notesHeader};
}

QList<int> BookingPaymentListModel::currentIds() const
{
    m_payments.assign(dataStore()->records().paymentsForBooking(bookingId()));
    return m_payments.ids();
}

QStringList BookingPaymentListModel::buildRow(int id) const
{
    const Payment *payment = m_payments.find(id);
    // An id that is not in the snapshot gives a row without cells.
    if (!payment)
        return {};
    // The cells follow the order of headers; only the day of the payment time is shown.
    return {CellText::dateText(payment->payment_date.date()),
            CurrencyFormat::fromDataStore(dataStore()).format(payment->amount()), payment->method, payment->notes};
}
