#pragma once

#include "model/modelservice.h"

#include <QList>
#include <QSet>
#include <QString>

// The records that hang on bookings: payments, services, correspondence,
// booking groups and packages.
class BookingRecords : public ModelService
{
public:
    explicit BookingRecords(DataStore &store);

    // Adds hold the write lock and return the new id from next_id; "into a
    // copy" adds leave the caller's record alone, the others write the id
    // (and stamps) back. Updates and deletes of an unknown id return false
    // and change nothing. Per-booking lists are read-locked copies in list
    // order; pointer look-ups take no lock.

    // ---- Payments (audited) ----
    QList<Payment> paymentsForBooking(int bookingId) const;
    double totalPaidForBooking(int bookingId) const;
    int addPayment(const Payment &payment);
    bool deletePayment(int id);

    // ---- Services of bookings, global services (booking_id 0) ----
    QList<Service> servicesForBooking(int bookingId) const;
    // Every booking's services at once, for figures over many bookings.
    RecordList<Service> allServices() const;
    // The services of these bookings, in list order.
    QList<Service> servicesOfBookings(const QSet<int> &bookingIds) const;
    int addService(const Service &service);
    bool updateService(const Service &service);
    bool deleteService(int id);
    QList<Service> globalServices() const;
    int addGlobalService(const Service &service);
    bool updateGlobalService(const Service &service);
    bool deleteGlobalService(int id);
    Service *globalServiceById(int id);

    // ---- Correspondence ----
    QList<Correspondence> correspondencesForBooking(int bookingId) const;
    int addCorrespondence(const Correspondence &correspondence);
    bool updateCorrespondence(const Correspondence &correspondence);
    bool deleteCorrespondence(int id);

    // ---- Booking groups ----
    // Add-or-update: id 0 takes next_id, a given id is kept as it is.
    int saveBookingGroup(BookingGroup &group);
    bool updateBookingGroup(const BookingGroup &group);
    // The group's bookings keep their group_id.
    bool deleteBookingGroup(int id);
    BookingGroup *bookingGroupById(int id);
    const BookingGroup *bookingGroupById(int id) const;
    // Spans the group's dates over its bookings; a group without bookings
    // keeps its dates.
    void updateBookingGroupDates(int groupId);

    // ---- Packages ----
    int addPackage(Package &package);
    bool updatePackage(const Package &package);
    // Bookings using the package lose it (package_id 0).
    bool deletePackage(int id);
    Package *packageById(int id);
    const Package *packageById(int id) const;
    QList<Package> packages(bool activeOnly = false) const;
    QList<Booking> bookingsWithPackage(int packageId) const;

    // ---- Lock-free forms (the caller holds the model lock) ----
    // Display name of the booking's guest for audit entries, or
    // "(unbekannt)".
    QString auditGuestNameNoLock(const Booking *booking) const;
};
