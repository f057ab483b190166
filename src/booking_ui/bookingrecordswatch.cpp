/*
 * Translates model changes into the kinds of booking records they touch and reports them in one
 * delayed signal. Changes arriving before the event loop runs again are merged into a shared
 * pending set, which is handed out and emptied when the signal goes out.
 */
#include "booking_ui/bookingrecordswatch.h"

#include "model/datastore.h"

BookingRecordsWatch::BookingRecordsWatch(DataStore *store, QObject *parent) : QObject(parent)
{
    if (store)
        connect(store, &DataStore::changed, this, &BookingRecordsWatch::onModelChanged);
}

BookingRecordsWatch::Tables BookingRecordsWatch::touchedBy(const ModelChange &change)
{
    switch (change.kind) {
    case ModelChange::All:
        return Payments | Services | Correspondence;
    case ModelChange::Payment:
        return Payments;
    // An invoice's payments show beside the booking's own.
    case ModelChange::Invoice:
        return Payments | Correspondence;
    case ModelChange::Service:
        return Services;
    case ModelChange::Correspondence:
    case ModelChange::Offer:
    case ModelChange::Confirmation:
        return Correspondence;
    default:
        // Other kinds of change touch none of these tables, and onModelChanged then queues
        // nothing.
        return {};
    }
}

void BookingRecordsWatch::onModelChanged(const ModelChange &change)
{
    const Tables tables = touchedBy(change);
    if (!tables)
        return;
    // The window's tables may be inside their own change notice: they are
    // refilled once it is over.
    const bool queued = bool(m_pending);
    // Only the first change queues a call, later ones just add their flags: a payment (1) and then
    // a service (2) give one signal with 3.
    m_pending |= tables;
    if (!queued)
        QMetaObject::invokeMethod(this, &BookingRecordsWatch::tell, Qt::QueuedConnection);
}

void BookingRecordsWatch::tell()
{
    const Tables tables = m_pending;
    // Emptied before the signal, so that a change made by a receiver queues a new call instead of
    // being lost.
    m_pending = {};
    emit tablesChanged(tables);
}
