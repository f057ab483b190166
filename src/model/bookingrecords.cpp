// Payments, services, correspondence, booking groups and packages. One
// pattern for all: adds take the next id, updates replace by id, deletes
// remove by id.

#include "model/bookingrecords.h"

#include "model/bookingrepository.h"
#include "model/guestrepository.h"
#include "model/modelaudit.h"
#include "model/recordids.h"
#include "model/recordlistops.h"
#include "foundation/money.h"

#include <QReadLocker>
#include <QWriteLocker>

using namespace RecordListOps;

namespace {
const QString unknownName = QStringLiteral("(unbekannt)");
} // namespace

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
    qint64 cents = 0;
    for (const Payment &payment : d().payments) {
        if (payment.booking_id == bookingId)
            cents = Money::addCents(cents, payment.amount_cents);
    }
    return Money::toEuros(cents);
}

int BookingRecords::addPayment(const Payment &payment)
{
    ChangeNotice notice(m_store, ModelChange::Payment, ModelChange::Added);
    QWriteLocker locker(lock());
    const int id = appendWithNextId(d().payments, payment, d().next_id);
    if (id == 0)
        return 0; // no id left
    m_store.resetCaches();
    if (const Booking *booking = bookingRepo().bookingById(payment.booking_id)) {
        if (ModelAudit *audit = m_store.audit())
            audit->paymentReceived(payment.booking_id, auditGuestNameNoLock(booking),
                                   payment.amount());
    }
    return notice.added(id);
}

bool BookingRecords::deletePayment(int id)
{
    ChangeNotice notice(m_store, ModelChange::Payment, ModelChange::Removed);
    QWriteLocker locker(lock());
    const int position = indexOf(d().payments, &Payment::id, id);
    if (position < 0)
        return false;
    const Payment &payment = d().payments.at(position);
    if (const Booking *booking = bookingRepo().bookingById(payment.booking_id)) {
        if (ModelAudit *audit = m_store.audit())
            audit->paymentDeleted(payment.id, auditGuestNameNoLock(booking), payment.amount());
    }
    d().payments.removeAt(position);
    m_store.resetCaches();

    notice.add(id);
    return true;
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

int BookingRecords::addService(const Service &service)
{
    ChangeNotice notice(m_store, ModelChange::Service, ModelChange::Added);
    QWriteLocker locker(lock());
    return notice.added(appendWithNextId(d().services, service, d().next_id));
}

bool BookingRecords::updateService(const Service &service)
{
    ChangeNotice notice(m_store, ModelChange::Service, ModelChange::Changed);
    QWriteLocker locker(lock());
    return notice.done(replaceRecord(d().services, service) != nullptr, service.id);
}

bool BookingRecords::deleteService(int id)
{
    ChangeNotice notice(m_store, ModelChange::Service, ModelChange::Removed);
    QWriteLocker locker(lock());
    return notice.done(removeRecord(d().services, id), id);
}

QList<Service> BookingRecords::globalServices() const
{
    QReadLocker locker(lock());
    return d().global_services;
}

int BookingRecords::addGlobalService(const Service &service)
{
    ChangeNotice notice(m_store, ModelChange::Service, ModelChange::Added);
    QWriteLocker locker(lock());
    Service global = service;
    global.booking_id = 0;
    return notice.added(appendWithNextId(d().global_services, global, d().next_id));
}

bool BookingRecords::updateGlobalService(const Service &service)
{
    ChangeNotice notice(m_store, ModelChange::Service, ModelChange::Changed);
    QWriteLocker locker(lock());
    return notice.done(replaceRecord(d().global_services, service) != nullptr, service.id);
}

bool BookingRecords::deleteGlobalService(int id)
{
    ChangeNotice notice(m_store, ModelChange::Service, ModelChange::Removed);
    QWriteLocker locker(lock());
    return notice.done(removeRecord(d().global_services, id), id);
}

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
    ChangeNotice notice(m_store, ModelChange::Correspondence, ModelChange::Added);
    QWriteLocker locker(lock());
    return notice.added(appendWithNextId(d().correspondences, correspondence, d().next_id));
}

bool BookingRecords::updateCorrespondence(const Correspondence &correspondence)
{
    ChangeNotice notice(m_store, ModelChange::Correspondence, ModelChange::Changed);
    QWriteLocker locker(lock());
    return notice.done(replaceRecord(d().correspondences, correspondence) != nullptr, correspondence.id);
}

bool BookingRecords::deleteCorrespondence(int id)
{
    ChangeNotice notice(m_store, ModelChange::Correspondence, ModelChange::Removed);
    QWriteLocker locker(lock());
    return notice.done(removeRecord(d().correspondences, id), id);
}

// ---- Booking groups ---------------------------------------------------------

int BookingRecords::saveBookingGroup(BookingGroup &group)
{
    ChangeNotice notice(m_store, ModelChange::BookingGroup, ModelChange::Changed);
    QWriteLocker locker(lock());
    if (group.id == 0)
        group.id = RecordIds::take(d().next_id);
    else
        RecordIds::keepAbove(d().next_id, group.id);
    if (group.id == 0)
        return 0; // no id left
    if (!replaceRecord(d().booking_groups, group))
        d().booking_groups.append(group);
    return notice.added(group.id);
}

bool BookingRecords::updateBookingGroup(const BookingGroup &group)
{
    ChangeNotice notice(m_store, ModelChange::BookingGroup, ModelChange::Changed);
    QWriteLocker locker(lock());
    return notice.done(replaceRecord(d().booking_groups, group) != nullptr, group.id);
}

bool BookingRecords::deleteBookingGroup(int id)
{
    ChangeNotice notice(m_store, ModelChange::BookingGroup, ModelChange::Removed);
    QWriteLocker locker(lock());
    return notice.done(removeRecord(d().booking_groups, id), id);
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
    ChangeNotice notice(m_store, ModelChange::BookingGroup, ModelChange::Changed);
    QWriteLocker locker(lock());
    BookingGroup *group = find(d().booking_groups, &BookingGroup::id, groupId);
    if (!group)
        return;
    const QDate today = QDate::currentDate();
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
        if (start.isValid() && start < earliestStart) {
            earliestStart = start;
            haveStart = true;
        }
        if (end.isValid() && end > latestEnd) {
            latestEnd = end;
            haveEnd = true;
        }
    }
    if (!haveStart && !haveEnd)
        return;
    if (haveStart)
        group->start_date = earliestStart;
    if (haveEnd)
        group->end_date = latestEnd;
    group->updated_at = QDateTime::currentDateTime();
    notice.add(groupId);
}

// ---- Packages ---------------------------------------------------------------

int BookingRecords::addPackage(Package &package)
{
    ChangeNotice notice(m_store, ModelChange::Package, ModelChange::Added);
    QWriteLocker locker(lock());
    package.id = RecordIds::take(d().next_id);
    if (package.id == 0)
        return 0;
    const QDateTime now = QDateTime::currentDateTime();
    stampIfUnset(package.created_at, now);
    package.updated_at = now;
    d().packages.append(package);
    return notice.added(package.id);
}

bool BookingRecords::updatePackage(const Package &package)
{
    ChangeNotice notice(m_store, ModelChange::Package, ModelChange::Changed);
    QWriteLocker locker(lock());
    Package *stored = replaceRecord(d().packages, package);
    if (!stored)
        return false;
    stored->updated_at = QDateTime::currentDateTime();

    notice.add(package.id);
    return true;
}

bool BookingRecords::deletePackage(int id)
{
    ChangeNotice notice(m_store, ModelChange::Package, ModelChange::Removed);
    QWriteLocker locker(lock());
    const int position = indexOf(d().packages, &Package::id, id);
    if (position < 0)
        return false;
    const bool bookingsChanged = d().bookings.changeWhere(
        [id](const Booking &booking) { return booking.package_id == id; },
        [](Booking &booking) { booking.package_id = 0; }) > 0;
    // The range cache holds copies of bookings; they must not keep the
    // removed package.
    if (bookingsChanged)
        bookingRepo().invalidateIndexes();
    d().packages.removeAt(position);

    notice.add(id);
    return true;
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
    if (!activeOnly)
        return d().packages;
    QList<Package> result;
    for (const Package &package : d().packages) {
        if (package.is_active)
            result.append(package);
    }
    return result;
}

QList<Booking> BookingRecords::bookingsWithPackage(int packageId) const
{
    QReadLocker locker(lock());
    QList<Booking> result;
    for (const Booking &booking : d().bookings) {
        if (booking.package_id == packageId)
            result.append(booking);
    }
    return result;
}
