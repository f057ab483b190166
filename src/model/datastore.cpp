#include "model/datastore.h"

#include "model/bookingrepository.h"
#include "model/guestrepository.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QReadLocker>
#include <QThread>
#include <QWriteLocker>

DataStore::DataStore()
{
    m_guestRepository = std::make_unique<GuestRepository>(
        &m_guests, &m_guestGroups, &m_guestCommunications, &m_guestNotes,
        &m_bookingGuests, &m_guestGroupMemberships, &m_nextId);
    m_bookingRepository = std::make_unique<BookingRepository>(
        &m_bookings, &m_payments, &m_services, &m_bookingGuests, &m_offers,
        &m_confirmations, &m_invoices, &m_bookingGroups, &m_bookingLabels, &m_nextId,
        &m_correspondences);

    // A model built by the background load is handed to the GUI thread; the
    // rate service (and its network access) must live there too, or its
    // replies would wait for the event loop of a pool thread that has none.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        if (QThread::currentThread() != app->thread())
            m_exchangeRateService.moveToThread(app->thread());
    }
}

DataStore::~DataStore() = default;

// ---- Whole-list copies -----------------------------------------------------

QList<Room> DataStore::rooms() const
{
    QReadLocker locker(&m_lock);
    return m_rooms;
}

QList<Booking> DataStore::bookings() const
{
    QReadLocker locker(&m_lock);
    return m_bookings;
}

QList<RoomType> DataStore::roomTypes() const
{
    QReadLocker locker(&m_lock);
    return m_roomTypes;
}

QList<Property> DataStore::properties() const
{
    QReadLocker locker(&m_lock);
    return m_properties;
}

QList<Invoice> DataStore::invoices() const
{
    QReadLocker locker(&m_lock);
    return m_invoices;
}

QList<Agent> DataStore::agents() const
{
    QReadLocker locker(&m_lock);
    return m_agents;
}

QList<BookingGroup> DataStore::bookingGroups() const
{
    QReadLocker locker(&m_lock);
    return m_bookingGroups;
}

QList<LetterLayout> DataStore::letterLayouts() const
{
    QReadLocker locker(&m_lock);
    return m_letterLayouts;
}

QList<PaymentMethod> DataStore::paymentMethods() const
{
    QReadLocker locker(&m_lock);
    return m_paymentMethods;
}

int DataStore::roomCount() const
{
    QReadLocker locker(&m_lock);
    return int(m_rooms.size());
}

int DataStore::bookingCount() const
{
    QReadLocker locker(&m_lock);
    return int(m_bookings.size());
}

int DataStore::invoiceCount() const
{
    QReadLocker locker(&m_lock);
    return int(m_invoices.size());
}

int DataStore::nextId() const
{
    QReadLocker locker(&m_lock);
    return m_nextId;
}

QString DataStore::lastError() const
{
    QReadLocker locker(&m_lock);
    return m_lastError;
}

// ---- Caches ----------------------------------------------------------------

void DataStore::resetCaches()
{
    QMutexLocker cacheLocker(&m_cityTaxCacheMutex);
    m_cityTaxCache.clear();
}

void DataStore::invalidateCaches()
{
    QWriteLocker locker(&m_lock);
    resetCaches();
}

void DataStore::invalidateCityTaxCache()
{
    QWriteLocker locker(&m_lock);
    resetCaches();
}

void DataStore::invalidateAllCaches()
{
    invalidateCaches();
    invalidateCityTaxCache();
}
