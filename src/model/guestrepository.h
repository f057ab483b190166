#pragma once

#include "model/booking.h"
#include "model/bookingitems.h"
#include "model/guest.h"
#include "model/guestside.h"
#include "model/recordlist.h"
#include "model/referencerecords.h"

#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

// The two one-line forms of a guest's name. Pure; callable from any thread.
// Full name: company name for companies, else "First Last" (invoices, REST,
// birthday notice). Display name: "Last, First" (lists, audit, calendar).
// Both fall back to "Unbekannt".
QString guestFullName(const Guest &guest);
QString guestDisplayName(const Guest &guest);

// Guest::isDuplicateOf (declared with the record) is defined in
// guestrepository.cpp beside the search that uses it.

// The guest side of the model. It owns no records: it works on the
// DataStore's own lists and on its one id counter. It takes no lock of the
// model; the services over the model do (write lock for changes, read lock for
// copies). The birthday cache is filled by readers and has its own mutex.
class ModelAudit;

class GuestRepository
{
    Q_DECLARE_TR_FUNCTIONS(GuestRepository)

public:
    // Where guest changes are reported; null reports nothing.
    void setAudit(ModelAudit *audit) { m_audit = audit; }

    GuestRepository(RecordList<Guest> *guests, QList<GuestGroup> *guestGroups,
                    RecordList<GuestCommunication> *communications, RecordList<GuestNote> *notes,
                    RecordList<BookingGuest> *bookingGuests, GuestGroupMemberships *memberships,
                    int *nextId);

    GuestRepository(const GuestRepository &) = delete;
    GuestRepository &operator=(const GuestRepository &) = delete;

    // ---- Guests ------------------------------------------------------------

    // Always takes the next id; created_at stays when set, updated_at = now.
    // The caller's record gets id and stamps.
    int addGuest(Guest &guest);
    bool updateGuest(const Guest &guest);
    // Removes the guest with its memberships, contact entries and notes.
    bool deleteGuest(int id);
    Guest *guestById(int id);
    const Guest *guestById(int id) const;
    static Guest *guestById(RecordList<Guest> &guests, int id);
    static const Guest *guestById(const RecordList<Guest> &guests, int id);
    RecordList<Guest> guests() const;

    // Latest arrival first.
    QList<Booking> guestBookingHistory(int guestId, const RecordList<Booking> &bookings) const;
    // The same order for a guest's bookings given in list order.
    static QList<Booking> latestFirst(QList<Booking> bookings);
    double guestPaymentTotal(int guestId, const RecordList<Payment> &payments,
                             const RecordList<Booking> &bookings) const;

    // ---- Contact entries, notes, further guests of bookings ---------------

    int addGuestCommunication(GuestCommunication &communication);
    bool updateGuestCommunication(const GuestCommunication &communication);
    bool deleteGuestCommunication(int id);
    QList<GuestCommunication> guestCommunications(int guestId) const;

    // An empty author is filled by the caller (see noteAuthor); the date
    // becomes now when it is not set.
    int addGuestNote(GuestNote &note);
    bool updateGuestNote(const GuestNote &note);
    bool deleteGuestNote(int id);
    QList<GuestNote> guestNotes(int guestId) const;

    // Who is named as the author of a new note: the logged-in user when
    // there is one, else the "USERNAME" environment variable, else "System".
    static QString noteAuthor(const QString &loggedInUser);

    int addBookingGuest(BookingGuest &bookingGuest);
    bool updateBookingGuest(const BookingGuest &bookingGuest);
    bool deleteBookingGuest(int id);
    BookingGuest *bookingGuestById(int id);
    const BookingGuest *bookingGuestById(int id) const;
    QList<BookingGuest> bookingGuestsForBooking(int bookingId) const;

    // Brings older or imported guest data up to the current form (stamps,
    // street, country, language, booking count, contact entries for phone
    // and e-mail). Creates the system groups when there are no groups.
    void migrateGuestData(const RecordList<Booking> &bookings);

    // ---- Duplicates and merge ---------------------------------------------

    QList<Guest> findDuplicateGuests(const Guest &guest, int excludeId, bool strict) const;
    // Moves everything of guest removeId to keepId and deletes removeId.
    // When bookingGroups is given, contact persons of booking groups move
    // too. Changes nothing and returns false for equal, non-positive or
    // unknown ids.
    bool mergeGuests(int keepId, int removeId, RecordList<Booking> &bookings,
                     QList<BookingGroup> *bookingGroups = nullptr);

    // ---- Guest CSV ---------------------------------------------------------

    // Adds the guests of a parsed guest CSV file (header record first; see
    // GuestCsv), skipping nameless rows and duplicates of stored guests or
    // of earlier rows. The message tells the counts or why nothing was
    // read; false when nothing could be read, or only nameless rows were
    // found. The ids of the added guests go to addedIds when given.
    bool importFromCsv(const QList<QStringList> &records, QString &message,
                       QList<int> *addedIds = nullptr);

    // ---- Guest groups ------------------------------------------------------

    static QString systemGroupType() { return QStringLiteral("system"); }
    // The thirteen built-in groups in their order of creation.
    static QStringList systemGroupNames();

    int addGuestGroup(GuestGroup &group);
    bool updateGuestGroup(const GuestGroup &group);
    // System groups cannot be deleted.
    bool deleteGuestGroup(int id);
    GuestGroup *guestGroupById(int id);
    const GuestGroup *guestGroupById(int id) const;
    QList<GuestGroup> guestGroups() const;

    // System groups accept no memberships.
    bool addGuestToGroup(int guestId, int groupId);
    bool removeGuestFromGroup(int guestId, int groupId);
    // Members of a system group follow from its name's rule; those of any
    // other id from the memberships. In guest-list order.
    QList<Guest> guestsInGroup(int groupId, const QList<BookingGroup> &bookingGroups) const;
    // Replaces the system groups by a fresh set (new ids); custom groups and
    // memberships stay.
    void rebuildSystemGuestGroups();
    // True when the system groups are the fresh set already: the names in
    // their order, nothing more, nothing less.
    bool systemGuestGroupsCurrent() const;

    // ---- Birthdays ---------------------------------------------------------

    // Guests whose next birthday is within 0..days days, nearest first.
    // Cached per day count (and day); dropped by every guest change.
    QList<Guest> upcomingBirthdays(int days) const;
    QList<Guest> upcomingBirthdays(int days, const QDate &today) const;
    void invalidateBirthdayCache();

    // A birthday on 29 February is celebrated on 28 February in common years.
    static bool isBirthdayToday(const QDate &birthday);
    static bool isBirthdayToday(const QDate &birthday, const QDate &today);
    // 0..365, or -1 for an invalid date.
    static int daysUntilBirthday(const QDate &birthday);
    static int daysUntilBirthday(const QDate &birthday, const QDate &today);

private:
    int takeNextId();
    bool isInSystemGroup(const Guest &guest, const QString &groupName,
                         const QList<BookingGroup> &bookingGroups) const;

    RecordList<Guest> *m_guests;
    QList<GuestGroup> *m_guestGroups;
    RecordList<GuestCommunication> *m_communications;
    RecordList<GuestNote> *m_notes;
    RecordList<BookingGuest> *m_bookingGuests;
    GuestGroupMemberships *m_memberships;
    int *m_nextId;
    ModelAudit *m_audit = nullptr;

    // Birthday cache; readers holding the model's read lock fill it, so it
    // has a mutex of its own.
    mutable bool m_birthdayCacheValid = false;
    mutable QList<Guest> m_birthdayCache;
    mutable QList<int> m_birthdayDaysAhead; // days to each one's birthday, ascending
    mutable int m_cachedDayCount = -1;
    mutable QDate m_cachedForDay;
    mutable QMutex m_birthdayMutex;
    void computeBirthdaysLocked(int days, const QDate &today) const; // caller holds m_birthdayMutex
};
