#pragma once

#include "model/modelservice.h"
#include "model/bulkimportresult.h"

#include <QList>
#include <QString>
#include <QDate>
#include <QJsonArray>

// Guests: the locking face of the guest repository (guests, groups,
// contact entries, notes, further guests of bookings) and the bulk import.
class GuestService : public ModelService
{
public:
    explicit GuestService(DataStore &store);

    // none. Adds write the new id and stamps into the caller's record.

    int addGuest(Guest &guest);
    // Several guests under one lock, one change signal and one write of the
    // audit trail, for importers. Each gets its id (0 when none was left);
    // returns how many were added.
    int addGuests(QList<Guest> &guests);
    bool updateGuest(const Guest &guest);
    bool deleteGuest(int id);
    // Moves every reference of removeId to keepId (bookings, further-guest
    // entries, memberships, notes, contact entries, booking-group contacts;
    // documents stay with their bookings), then deletes removeId.
    bool mergeGuests(int keepId, int removeId);
    Guest *guestById(int id);
    const Guest *guestById(int id) const;
    QList<Guest> findDuplicateGuests(const Guest &guest, int excludeId = 0,
                                     bool strict = false) const;
    QList<Booking> guestBookingHistory(int guestId) const;
    double guestPaymentTotal(int guestId) const;
    void migrateGuestData();

    int addGuestGroup(GuestGroup &group);
    bool updateGuestGroup(const GuestGroup &group);
    bool deleteGuestGroup(int id);
    GuestGroup *guestGroupById(int id);
    const GuestGroup *guestGroupById(int id) const;
    QList<GuestGroup> guestGroups() const;
    bool addGuestToGroup(int guestId, int groupId);
    bool removeGuestFromGroup(int guestId, int groupId);
    QList<Guest> guestsInGroup(int groupId) const;
    // Only when they differ from the fresh set; then a change is reported.
    void rebuildSystemGuestGroups();
    QList<Guest> upcomingBirthdays(int days) const;
    static bool isBirthdayToday(const QDate &birthday);
    static int daysUntilBirthday(const QDate &birthday);

    int addGuestCommunication(GuestCommunication &communication);
    bool updateGuestCommunication(const GuestCommunication &communication);
    bool deleteGuestCommunication(int id);
    QList<GuestCommunication> guestCommunications(int guestId) const;

    // An empty author becomes noteAuthor().
    int addGuestNote(GuestNote &note);
    bool updateGuestNote(const GuestNote &note);
    bool deleteGuestNote(int id);
    QList<GuestNote> guestNotes(int guestId) const;
    // The logged-in user's name; "USERNAME" from the environment only when
    // nobody is logged in; "System" when that is empty too.
    QString noteAuthor() const;

    int addBookingGuest(BookingGuest &bookingGuest);
    bool updateBookingGuest(const BookingGuest &bookingGuest);
    bool deleteBookingGuest(int id);
    BookingGuest *bookingGuestById(int id);
    const BookingGuest *bookingGuestById(int id) const;
    QList<BookingGuest> bookingGuestsForBooking(int bookingId) const;

    // A parsed guest CSV file (see GuestRepository::importFromCsv).
    bool importFromCsv(const QList<QStringList> &records, QString &message);

    // ---- Bulk import ----
    // Imports guest objects; duplicates go by normalised e-mail address.
    // With allowUpdate an entry matching a stored guest patches the
    // members it carries into that guest. Never fails as a whole.
    BulkImportResult bulkImportGuests(const QJsonArray &entries, bool allowUpdate = false);
};
