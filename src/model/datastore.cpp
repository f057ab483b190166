#include "model/datastore.h"

#include "model/bookingrecords.h"
#include "model/bookingrepository.h"
#include "model/bookingservice.h"
#include "model/documentrecords.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/modelservice.h"
#include "model/recordids.h"
#include "model/referencedata.h"

#include "foundation/workthreads.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QReadLocker>
#include <QThread>
#include <QWriteLocker>

#include <array>
#include <functional>


DataStore::DataStore(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<ModelChange>();
    m_guestRepository = std::make_unique<GuestRepository>(
        &m_d.guests, &m_d.guest_groups, &m_d.guest_communications, &m_d.guest_notes,
        &m_d.booking_guests, &m_d.guest_group_memberships, &m_d.next_id);
    m_bookingRepository = std::make_unique<BookingRepository>(
        &m_d.bookings, &m_d.payments, &m_d.services, &m_d.booking_guests, &m_d.offers,
        &m_d.confirmations, &m_d.invoices, &m_d.booking_groups, &m_d.booking_labels,
        &m_d.next_id, &m_d.correspondences);
    m_bookingService = std::make_unique<BookingService>(*this);
    m_guestService = std::make_unique<GuestService>(*this);
    m_records = std::make_unique<BookingRecords>(*this);
    m_documents = std::make_unique<DocumentRecords>(*this);
    m_invoicing = std::make_unique<InvoiceService>(*this);
    m_reference = std::make_unique<ReferenceData>(*this);

    // A model built by the background load is handed to the GUI thread; its
    // change signal must be delivered there.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        if (QThread::currentThread() != app->thread() && !parent)
            moveToThread(app->thread());
    }
}

DataStore::~DataStore() = default;

BookingService::BookingService(DataStore &store) : ModelService(store) {}
GuestService::GuestService(DataStore &store) : ModelService(store) {}
BookingRecords::BookingRecords(DataStore &store) : ModelService(store) {}
DocumentRecords::DocumentRecords(DataStore &store) : ModelService(store) {}
InvoiceService::InvoiceService(DataStore &store) : ModelService(store) {}
ReferenceData::ReferenceData(DataStore &store) : ModelService(store) {}

void ModelService::unlinkBookings(int Booking::*link, int id)
{
    const qsizetype unlinked = d().bookings.changeWhere(
        [link, id](const Booking &booking) { return booking.*link == id; },
        [link](Booking &booking) { booking.*link = 0; });
    if (unlinked > 0)
        bookingRepo().invalidateIndexes();
}

// ---- The whole content -----------------------------------------------------

ModelData DataStore::snapshot() const
{
    QReadLocker locker(&m_lock);
    ModelData copy = m_d;
    copy.has_seasonal_prices = true;
    return copy;
}

namespace {

template<typename L>
int highestId(const L &records, int current)
{
    for (const auto &record : records)
        current = std::max(current, record.id);
    return current;
}

} // namespace

int ModelData::highestRecordId() const
{
    // Every kind that draws its id from the shared counter. Lines and
    // instalments inside a record, and seasons, are numbered on their own.
    int top = 0;
    top = highestId(room_types, top);
    top = highestId(properties, top);
    top = highestId(rooms, top);
    top = highestId(guests, top);
    top = highestId(bookings, top);
    top = highestId(payments, top);
    top = highestId(services, top);
    top = highestId(global_services, top);
    top = highestId(correspondences, top);
    top = highestId(offers, top);
    top = highestId(invoices, top);
    top = highestId(confirmations, top);
    top = highestId(booking_groups, top);
    top = highestId(packages, top);
    top = highestId(booking_labels, top);
    top = highestId(vat_rates, top);
    top = highestId(payment_methods, top);
    top = highestId(document_defaults, top);
    top = highestId(agents, top);
    top = highestId(booking_guests, top);
    top = highestId(guest_groups, top);
    top = highestId(guest_communications, top);
    top = highestId(guest_notes, top);
    top = highestId(invoice_templates, top);
    top = highestId(email_templates, top);
    top = highestId(payment_plans, top);
    for (const LetterLayout &layout : letter_layouts)
        top = std::max(top, layout.uid);
    return top;
}

void DataStore::replaceContent(ModelData &&data)
{
    // A counter at or below an id in the content (or below 1) would hand
    // out used ids or none; with the last id taken the counter stands past
    // it and adds are refused. One that ran out while the content leaves
    // room starts again past the highest id.
    if (data.next_id > RecordIds::Last)
        data.next_id = 1;
    RecordIds::keepAbove(data.next_id, std::max(data.highestRecordId(), 0));

    ChangeNotice notice(*this, ModelChange::All, ModelChange::Changed);
    QWriteLocker locker(&m_lock);
    // Kept until the new content stands with its indexes: should memory
    // run out on the way, the model goes back to it whole.
    ModelData previous = std::move(m_d);
    try {
        const bool keepSeasons = !data.has_seasonal_prices;
        m_d = std::move(data);
        // Files from before seasons were stored leave the model's seasons alone.
        if (keepSeasons)
            m_d.seasonal_prices = previous.seasonal_prices;
        m_d.has_seasonal_prices = true;

        m_reference->ensureDefaultPaymentMethods();
        m_bookingRepository->invalidateIndexes();
        // The booking editor asks for a booking's records of each kind, a
        // guest's save for the guests of the same name, the window's lists
        // for guests and bookings by id; the hashes are built with the
        // content, not on the first opening, save or paint. Each reads only
        // its own list, so they are built side by side, the largest first.
        const std::array<std::function<void()>, 11> indexes = {
            [this] { m_bookingRepository->rebuildIndexes(); },
            [this] { m_d.bookings.indexIds(); },
            [this] { m_d.guests.indexIds(); },
            [this] { m_d.guests.indexKeys(); },
            [this] { m_d.services.indexKeys(); },
            [this] { m_d.invoices.indexKeys(); },
            [this] { m_d.payments.indexKeys(); },
            [this] { m_d.booking_guests.indexKeys(); },
            [this] { m_d.correspondences.indexKeys(); },
            [this] { m_d.offers.indexKeys(); },
            [this] { m_d.confirmations.indexKeys(); },
        };
        WorkThreads::forEachAtStart(qsizetype(indexes.size()), [&indexes](qsizetype i) { indexes[std::size_t(i)](); });
        m_guestRepository->invalidateBirthdayCache();
        resetCaches();
        m_reference->linkRoomsToProperties();
    } catch (...) {
        // Whatever stopped it, a lack of memory as a pool hands it on too.
        m_d = std::move(previous);
        // Rebuilt from the old content when next asked for.
        m_bookingRepository->invalidateIndexes();
        m_guestRepository->invalidateBirthdayCache();
        resetCaches();
        throw;
    }
    notice.commit();
}

// ---- Settings groups -------------------------------------------------------

QVariantMap DataStore::settings(ModelData::SettingsGroup group) const
{
    QReadLocker locker(&m_lock);
    return m_d.group(group);
}

void DataStore::setSettings(ModelData::SettingsGroup group, const QVariantMap &values)
{
    ChangeNotice notice(*this, ModelChange::Settings, ModelChange::Changed);
    if (notice.refused())
        return;
    QWriteLocker locker(&m_lock);
    QVariantMap &stored = m_d.group(group);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        stored.insert(it.key(), it.value());
    // City tax switched on or off: cached amounts no longer hold.
    if (group == ModelData::TaxSettings)
        resetCaches();
    notice.add(int(group));
}

void DataStore::removeSettings(ModelData::SettingsGroup group, const QStringList &keys)
{
    ChangeNotice notice(*this, ModelChange::Settings, ModelChange::Changed);
    if (notice.refused())
        return;
    QWriteLocker locker(&m_lock);
    QVariantMap &stored = m_d.group(group);
    for (const QString &key : keys)
        stored.remove(key);
    notice.add(int(group));
}

// ---- Whole-list copies -----------------------------------------------------

namespace {

template<typename T>
T copyLocked(QReadWriteLock &lock, const T &value)
{
    QReadLocker locker(&lock);
    return value;
}

} // namespace

QList<Room> DataStore::rooms() const { return copyLocked(m_lock, m_d.rooms); }
RecordList<Booking> DataStore::bookings() const { return copyLocked(m_lock, m_d.bookings); }
QList<RoomType> DataStore::roomTypes() const { return copyLocked(m_lock, m_d.room_types); }
QList<Property> DataStore::properties() const { return copyLocked(m_lock, m_d.properties); }
RecordList<Invoice> DataStore::invoices() const { return copyLocked(m_lock, m_d.invoices); }
QList<Agent> DataStore::agents() const { return copyLocked(m_lock, m_d.agents); }
QList<BookingGroup> DataStore::bookingGroups() const { return copyLocked(m_lock, m_d.booking_groups); }
QList<LetterLayout> DataStore::letterLayouts() const { return copyLocked(m_lock, m_d.letter_layouts); }
QList<PaymentMethod> DataStore::paymentMethods() const { return copyLocked(m_lock, m_d.payment_methods); }
RecordList<Guest> DataStore::guests() const { return copyLocked(m_lock, m_d.guests); }

int DataStore::roomCount() const { return read([](const ModelData &d) { return int(d.rooms.size()); }); }
int DataStore::bookingCount() const { return read([](const ModelData &d) { return int(d.bookings.size()); }); }
int DataStore::invoiceCount() const { return read([](const ModelData &d) { return int(d.invoices.size()); }); }
int DataStore::guestCount() const { return read([](const ModelData &d) { return int(d.guests.size()); }); }
int DataStore::uncancelledBookingCount() const
{
    QReadLocker locker(&m_lock);
    return m_bookingRepository->uncancelledBookingCount();
}

int DataStore::nextId() const { return copyLocked(m_lock, m_d.next_id); }

// ---- Load errors, audit, caches --------------------------------------------

QString DataStore::lastError() const { return copyLocked(m_lock, m_lastError); }

void DataStore::setLastError(const QString &error)
{
    QWriteLocker locker(&m_lock);
    m_lastError = error;
}

QString DataStore::linkedZqdbPath() const { return copyLocked(m_lock, m_d.linked_zqdb_path); }

void DataStore::setLinkedZqdbPath(const QString &path)
{
    QWriteLocker locker(&m_lock);
    m_d.linked_zqdb_path = path;
}

void DataStore::setAudit(std::shared_ptr<ModelAudit> audit)
{
    QWriteLocker locker(&m_lock);
    m_audit = std::move(audit);
    m_guestRepository->setAudit(m_audit.get());
}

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
