// DataStore: the guest side, forwarded to the guest repository under the
// model lock (write lock for changes, read lock for copies).

#include "model/datastore.h"

#include "model/bookingrepository.h"
#include "model/guestrepository.h"

#include <QReadLocker>
#include <QWriteLocker>

// ---- Guests -----------------------------------------------------------------

int DataStore::addGuest(Guest &guest)
{
    QWriteLocker locker(&m_lock);
    // The guest is passed by reference, so whatever the repository fills in reaches the caller's
    // object.
    return m_guestRepository->addGuest(guest);
}

bool DataStore::updateGuest(const Guest &guest)
{
    QWriteLocker locker(&m_lock);
    return m_guestRepository->updateGuest(guest);
}

bool DataStore::deleteGuest(int id)
{
    QWriteLocker locker(&m_lock);
    return m_guestRepository->deleteGuest(id);
}

// Folds one guest into another. The write lock spans the guests, the bookings, the booking groups
// and the index reset, so no reader holding the lock can meet merged bookings with old indexes.
bool DataStore::mergeGuests(int keepId, int removeId)
{
    QWriteLocker locker(&m_lock);
    // The guest repository is handed the bookings and booking groups for this call, because both
    // refer to guests by id.
    const bool merged = m_guestRepository->mergeGuests(keepId, removeId, m_bookings,
                                                       &m_bookingGroups);
    // Without this, lookups such as bookingsForGuest() could still go by the guest the bookings
    // had before. A merge that fails leaves the indexes alone.
    if (merged) {
        // Bookings changed guest behind the booking repository's back.
        m_bookingRepository->invalidateIndexes();
    }
    return merged;
}

// Returns a pointer into the model without locking, since a lock could not protect it after the
// return. Use it at once and do not keep it across adding, merging or deleting guests.
Guest *DataStore::guestById(int id)
{
    return m_guestRepository->guestById(id);
}

const Guest *DataStore::guestById(int id) const
{
    // std::as_const is needed to reach the const overload, as the repository is held by pointer.
    return std::as_const(*m_guestRepository).guestById(id);
}

QList<Guest> DataStore::guests() const
{
    QReadLocker locker(&m_lock);
    return m_guestRepository->guests();
}

// Counts the list directly instead of asking guests() for a copy. The cast narrows Qt's size type
// to int.
int DataStore::guestCount() const
{
    QReadLocker locker(&m_lock);
    return int(m_guests.size());
}

QList<Guest> DataStore::findDuplicateGuests(const Guest &guest, int excludeId,
                                            bool strict) const
{
    QReadLocker locker(&m_lock);
    return m_guestRepository->findDuplicateGuests(guest, excludeId, strict);
}

QList<Booking> DataStore::guestBookingHistory(int guestId) const
{
    QReadLocker locker(&m_lock);
    // The bookings are passed in under the same read lock, so the history comes from one
    // consistent state.
    return m_guestRepository->guestBookingHistory(guestId, m_bookings);
}

double DataStore::guestPaymentTotal(int guestId) const
{
    QReadLocker locker(&m_lock);
    // Payments and bookings are both read under this one lock; no writer that takes it can change
    // one list between the two.
    return m_guestRepository->guestPaymentTotal(guestId, m_payments, m_bookings);
}

void DataStore::migrateGuestData()
{
    // A write lock, because the migration may alter stored records.
    QWriteLocker locker(&m_lock);
    m_guestRepository->migrateGuestData(m_bookings);
}

// ---- Guest groups and birthdays ---------------------------------------------

int DataStore::addGuestGroup(GuestGroup &group)
{
    QWriteLocker locker(&m_lock);
    return m_guestRepository->addGuestGroup(group);
}

bool DataStore::updateGuestGroup(const GuestGroup &group)
{
    QWriteLocker locker(&m_lock);
    return m_guestRepository->updateGuestGroup(group);
}

bool DataStore::deleteGuestGroup(int id)
{
    QWriteLocker locker(&m_lock);
    return m_guestRepository->deleteGuestGroup(id);
}

// The same rule as for guestById(): no lock, and the pointer is for immediate use only.
GuestGroup *DataStore::guestGroupById(int id)
{
    return m_guestRepository->guestGroupById(id);
}

const GuestGroup *DataStore::guestGroupById(int id) const
{
    return std::as_const(*m_guestRepository).guestGroupById(id);
}

QList<GuestGroup> DataStore::guestGroups() const
{
    QReadLocker locker(&m_lock);
    return m_guestRepository->guestGroups();
}

bool DataStore::addGuestToGroup(int guestId, int groupId)
{
    QWriteLocker locker(&m_lock);
    return m_guestRepository->addGuestToGroup(guestId, groupId);
}

bool DataStore::removeGuestFromGroup(int guestId, int groupId)
{
    QWriteLocker locker(&m_lock);
    return m_guestRepository->removeGuestFromGroup(guestId, groupId);
}

QList<Guest> DataStore::guestsInGroup(int groupId) const
{
    QReadLocker locker(&m_lock);
    // Group membership can also depend on the booking groups, so they are passed along.
    return m_guestRepository->guestsInGroup(groupId, m_bookingGroups);
}

void DataStore::rebuildSystemGuestGroups()
{
    QWriteLocker locker(&m_lock);
    m_guestRepository->rebuildSystemGuestGroups();
}

QList<Guest> DataStore::upcomingBirthdays(int days) const
{
    QReadLocker locker(&m_lock);
    return m_guestRepository->upcomingBirthdays(days);
}

// Works on the date alone through a static method and touches no stored record, which is why no
// lock is needed. The same goes for daysUntilBirthday().
bool DataStore::isBirthdayToday(const QDate &birthday)
{
    return GuestRepository::isBirthdayToday(birthday);
}

int DataStore::daysUntilBirthday(const QDate &birthday)
{
    return GuestRepository::daysUntilBirthday(birthday);
}

// ---- Contact entries and notes ----------------------------------------------

int DataStore::addGuestCommunication(GuestCommunication &communication)
{
    QWriteLocker locker(&m_lock);
    return m_guestRepository->addGuestCommunication(communication);
}

bool DataStore::updateGuestCommunication(const GuestCommunication &communication)
{
    QWriteLocker locker(&m_lock);
    return m_guestRepository->updateGuestCommunication(communication);
}

bool DataStore::deleteGuestCommunication(int id)
{
    QWriteLocker locker(&m_lock);
    return m_guestRepository->deleteGuestCommunication(id);
}

QList<GuestCommunication> DataStore::guestCommunications(int guestId) const
{
    QReadLocker locker(&m_lock);
    return m_guestRepository->guestCommunications(guestId);
}

// Gives the name to be put on a new note. It does not take the model lock, so it may be called
// with or without it.
QString DataStore::noteAuthor() const
{
    // The user manager is not guarded by the model lock; it belongs to the
    // GUI thread like every change of the model.
    const User *user = m_userManager.userById(m_userManager.currentUserId());
    // If no user matches the current id, an empty name is passed on and GuestRepository decides
    // what to use.
    return GuestRepository::noteAuthor(user ? user->username : QString());
}

// Stores a note and fills in a missing author first, in the caller's object as well.
int DataStore::addGuestNote(GuestNote &note)
{
    // Trimming serves the test only: an author of blanks counts as missing and is replaced, while
    // a real name with spaces around it is stored as given.
    if (note.author.trimmed().isEmpty())
        note.author = noteAuthor();
    // Taken only now, as finding the author needs no model lock.
    QWriteLocker locker(&m_lock);
    return m_guestRepository->addGuestNote(note);
}

// Unlike addGuestNote(), this does not fill in an author; an empty one is passed on unchanged.
bool DataStore::updateGuestNote(const GuestNote &note)
{
    QWriteLocker locker(&m_lock);
    return m_guestRepository->updateGuestNote(note);
}

bool DataStore::deleteGuestNote(int id)
{
    QWriteLocker locker(&m_lock);
    return m_guestRepository->deleteGuestNote(id);
}

QList<GuestNote> DataStore::guestNotes(int guestId) const
{
    QReadLocker locker(&m_lock);
    return m_guestRepository->guestNotes(guestId);
}

// ---- Further guests of bookings ---------------------------------------------

int DataStore::addBookingGuest(BookingGuest &bookingGuest)
{
    QWriteLocker locker(&m_lock);
    // Further guests of a booking are kept by the guest repository, not by the booking repository.
    return m_guestRepository->addBookingGuest(bookingGuest);
}

bool DataStore::updateBookingGuest(const BookingGuest &bookingGuest)
{
    QWriteLocker locker(&m_lock);
    return m_guestRepository->updateBookingGuest(bookingGuest);
}

bool DataStore::deleteBookingGuest(int id)
{
    QWriteLocker locker(&m_lock);
    return m_guestRepository->deleteBookingGuest(id);
}

// Unlocked like the other pointer lookups; a change to the list can make the pointer invalid.
BookingGuest *DataStore::bookingGuestById(int id)
{
    return m_guestRepository->bookingGuestById(id);
}

const BookingGuest *DataStore::bookingGuestById(int id) const
{
    return std::as_const(*m_guestRepository).bookingGuestById(id);
}

QList<BookingGuest> DataStore::bookingGuestsForBooking(int bookingId) const
{
    QReadLocker locker(&m_lock);
    // The result is a list of copies: changing an entry has no effect on the model until it goes
    // through updateBookingGuest().
    return m_guestRepository->bookingGuestsForBooking(bookingId);
}
