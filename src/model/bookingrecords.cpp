// Payments, services, correspondence, booking groups and packages.

#include "model/bookingrecords.h"

#include "model/bookingrepository.h"
#include "model/guestrepository.h"
#include "model/modelaudit.h"
#include "model/recordwrites.h"
#include "foundation/money.h"

#include <QReadLocker>
#include <QWriteLocker>

using namespace RecordListOps;

namespace {
const QString unknownName = QStringLiteral("(unbekannt)");
} // namespace

// Takes no lock, because the audit steps of addPayment() and deletePayment() call it in the middle
// of a write. A missing booking and a guest id without a record both give the placeholder, so
// neither keeps an entry from being written.
QString BookingRecords::auditGuestNameNoLock(const Booking *booking) const
{
    if (!booking)
        return unknownName;
    const Guest *guest = std::as_const(guestRepo()).guestById(booking->guest_id);
    return guest ? guestDisplayName(*guest) : unknownName;
}

// ---- Payments ---------------------------------------------------------------

QList<Payment> BookingRecords::paymentsForBooking(int bookingId) const
{
    QReadLocker locker(lock());
    return recordsOfBooking(d().payments, bookingId);
}

double BookingRecords::totalPaidForBooking(int bookingId) const
{
    QReadLocker locker(lock());
    // Adds up in cents and converts once at the end, so no rounding errors build up: 10.10 and
    // 20.20 are 1010 + 2020 = 3030 cents, or 30.30. A booking without payments gives 0.
    qint64 cents = 0;
    d().payments.forEachOfBooking(bookingId, [&cents](const Payment &payment) {
        cents = Money::addCents(cents, payment.amount_cents);
    });
    return Money::toEuros(cents);
}

int BookingRecords::addPayment(const Payment &payment)
{
    return writeAdded(ModelChange::Payment, [&] {
        // Everything after this relies on the payment being in the list. With no id to give, the
        // early return skips the cache reset and the audit entry and hands 0 to the caller.
        const int id = appendWithNextId(d().payments, payment, d().next_id);
        if (id == 0)
            return 0; // no id left
        m_store.resetCaches();
        // A payment for an unknown booking is still stored; it just gets no audit entry. The same
        // holds when the store has no audit.
        if (const Booking *booking = bookingRepo().bookingById(payment.booking_id)) {
            if (ModelAudit *audit = m_store.audit())
                audit->paymentReceived(payment.booking_id, auditGuestNameNoLock(booking),
                                       payment.amount());
        }
        return id;
    });
}

bool BookingRecords::deletePayment(int id)
{
    return removeFrom(ModelChange::Payment, &ModelData::payments, id, Allow(),
                      [this](const Payment &payment) {
                          // The callback gets the payment itself, since the id alone would not
                          // supply the booking and amount for the entry. The entry is made under
                          // the payment's own id, whereas addPayment() passes the booking's.
                          if (const Booking *booking = bookingRepo().bookingById(payment.booking_id)) {
                              if (ModelAudit *audit = m_store.audit())
                                  audit->paymentDeleted(payment.id, auditGuestNameNoLock(booking),
                                                        payment.amount());
                          }
                          // Sits outside the booking test, so the caches are also reset when the
                          // payment's booking is unknown.
                          m_store.resetCaches();
                      });
}

// ---- Services ---------------------------------------------------------------

QList<Service> BookingRecords::servicesForBooking(int bookingId) const
{
    QReadLocker locker(lock());
    return recordsOfBooking(d().services, bookingId);
}

RecordList<Service> BookingRecords::allServices() const
{
    QReadLocker locker(lock());
    return d().services;
}

QList<Service> BookingRecords::servicesOfBookings(const QSet<int> &bookingIds) const
{
    QReadLocker locker(lock());
    QList<Service> result;
    // Collects for the whole set of bookings under a single read lock, so the result reflects one
    // state of the list. Calling servicesForBooking() for each id would lock anew each time and
    // could see a write in between.
    d().services.forEachOfBookings(bookingIds, [&result](const Service &service) { result.append(service); });
    return result;
}

int BookingRecords::addService(const Service &service)
{
    return addCopyTo(ModelChange::Service, &ModelData::services, service);
}

bool BookingRecords::updateService(const Service &service)
{
    return updateIn(ModelChange::Service, &ModelData::services, service);
}

bool BookingRecords::deleteService(int id)
{
    return removeFrom(ModelChange::Service, &ModelData::services, id);
}

QList<Service> BookingRecords::globalServices() const
{
    QReadLocker locker(lock());
    // Global services live in a list of their own, so servicesForBooking() and allServices() do
    // not include them.
    return d().global_services;
}

int BookingRecords::addGlobalService(const Service &service)
{
    // Clears the booking id in the copy being stored, so a service taken from a booking can be
    // passed in unchanged to become a global one.
    return addCopyTo(ModelChange::Service, &ModelData::global_services, service,
                     [](Service &global) { global.booking_id = 0; });
}

bool BookingRecords::updateGlobalService(const Service &service)
{
    return updateIn(ModelChange::Service, &ModelData::global_services, service);
}

bool BookingRecords::deleteGlobalService(int id)
{
    return removeFrom(ModelChange::Service, &ModelData::global_services, id);
}

// The pointer leads into the live list, so don't hold on to it across an add or delete. Edits
// belong in updateGlobalService(), because writing through the pointer takes no lock and announces
// no change.
Service *BookingRecords::globalServiceById(int id)
{
    return find(d().global_services, &Service::id, id);
}

// ---- Correspondence ---------------------------------------------------------

QList<Correspondence> BookingRecords::correspondencesForBooking(int bookingId) const
{
    QReadLocker locker(lock());
    return recordsOfBooking(d().correspondences, bookingId);
}

int BookingRecords::addCorrespondence(const Correspondence &correspondence)
{
    return addCopyTo(ModelChange::Correspondence, &ModelData::correspondences, correspondence);
}

bool BookingRecords::updateCorrespondence(const Correspondence &correspondence)
{
    return updateIn(ModelChange::Correspondence, &ModelData::correspondences, correspondence);
}

bool BookingRecords::deleteCorrespondence(int id)
{
    return removeFrom(ModelChange::Correspondence, &ModelData::correspondences, id);
}

// ---- Booking groups ---------------------------------------------------------

int BookingRecords::saveBookingGroup(BookingGroup &group)
{
    return saveTo(ModelChange::BookingGroup, &ModelData::booking_groups, group);
}

bool BookingRecords::updateBookingGroup(const BookingGroup &group)
{
    return updateIn(ModelChange::BookingGroup, &ModelData::booking_groups, group);
}

bool BookingRecords::deleteBookingGroup(int id)
{
    return removeFrom(ModelChange::BookingGroup, &ModelData::booking_groups, id);
}

BookingGroup *BookingRecords::bookingGroupById(int id)
{
    return find(d().booking_groups, &BookingGroup::id, id);
}

const BookingGroup *BookingRecords::bookingGroupById(int id) const
{
    return find(d().booking_groups, &BookingGroup::id, id);
}

void BookingRecords::updateBookingGroupDates(int groupId)
{
    // Declared before the locker on purpose of order: locals are destroyed in reverse, so the
    // write lock is released before the notice goes. Swapping the two would run the notice's
    // destructor under the lock.
    ChangeNotice notice(m_store, ModelChange::BookingGroup, ModelChange::Changed);
    if (notice.refused())
        return;
    QWriteLocker locker(lock());
    BookingGroup *group = find(d().booking_groups, &BookingGroup::id, groupId);
    if (!group)
        return;
    const QDate today = QDate::currentDate();
    // Starting values that ordinary dates will beat. Whether a date was found is told by the two
    // flags, not by comparing with these values, so they do not reach the group.
    QDate earliestStart = today.addYears(100);
    QDate latestEnd = today.addYears(-100);
    bool haveStart = false;
    bool haveEnd = false;
    for (const Booking &booking : std::as_const(d().bookings)) {
        if (booking.group_id != group->id)
            continue;
        // A booking without a date must not blank out the group's period.
        const QDate start = booking.start_date.date();
        const QDate end = booking.end_date.date();
        // Start and end are tracked separately, so a booking with only one valid date still counts
        // for that side. Bookings from 3 to 7 May and from 5 to 12 May give 3 to 12 May.
        if (start.isValid() && start < earliestStart) {
            earliestStart = start;
            haveStart = true;
        }
        if (end.isValid() && end > latestEnd) {
            latestEnd = end;
            haveEnd = true;
        }
    }
    // Covers a group without bookings as well as one whose bookings have no usable dates. Leaving
    // here keeps the old period and time stamp, and no id is added to the notice.
    if (!haveStart && !haveEnd)
        return;
    // A side for which no date was found keeps its earlier value.
    if (haveStart)
        group->start_date = earliestStart;
    if (haveEnd)
        group->end_date = latestEnd;
    group->updated_at = QDateTime::currentDateTime();
    // Reached only once the group has been written, so the early returns above name no group as
    // changed.
    notice.add(groupId);
}

// ---- Packages ---------------------------------------------------------------

int BookingRecords::addPackage(Package &package)
{
    // The caller's package is passed on by reference and stamped by stampSaved, so it is not left
    // as it was; updatePackage() takes a const one and stamps with stampUpdated.
    return addTo(ModelChange::Package, &ModelData::packages, package, stampSaved);
}

bool BookingRecords::updatePackage(const Package &package)
{
    return updateIn(ModelChange::Package, &ModelData::packages, package, stampUpdated);
}

bool BookingRecords::deletePackage(int id)
{
    // Clearing the reference belongs to the removal: without it, bookings would keep the id of a
    // package that packageById() can no longer find.
    return removeFrom(ModelChange::Package, &ModelData::packages, id, Allow(),
                      [this, id](const Package &) { unlinkBookings(&Booking::package_id, id); });
}

Package *BookingRecords::packageById(int id)
{
    return find(d().packages, &Package::id, id);
}

const Package *BookingRecords::packageById(int id) const
{
    return find(d().packages, &Package::id, id);
}

QList<Package> BookingRecords::packages(bool activeOnly) const
{
    QReadLocker locker(lock());
    // Both branches return copies made under the lock, so a caller may keep or change the list
    // without touching the model.
    if (!activeOnly)
        return d().packages;
    return recordsWith(d().packages, &Package::is_active, true);
}

QList<Booking> BookingRecords::bookingsWithPackage(int packageId) const
{
    QReadLocker locker(lock());
    // Bookings without a package hold 0, so passing 0 returns those rather than an empty list.
    return recordsWith(d().bookings, &Booking::package_id, packageId);
}
