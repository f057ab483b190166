/*
 * Serves booking, label and group requests of the model by passing them to the booking repository.
 * Adding, changing or deleting a booking does more: it keeps a copy of the state before and after
 * and records both for undo, and a change or deletion also empties the calculated caches. The
 * NoLock methods expect the caller to hold m_lock already, and their public counterparts take it
 * and call them. Lookups that return pointers lock nothing, while the list queries hand out copies
 * made under the read lock.
 */
#include "model/datastore.h"

#include "model/bookingrepository.h"

#include <QReadLocker>
#include <QWriteLocker>

// The model's face of the booking repository: each forwarder takes the
// lock the operation needs and calls the repository, which takes none.

// ---- Bookings --------------------------------------------------------------

int DataStore::addBookingNoLock(Booking &booking)
{
    // A booking that arrives with a code keeps it; only an empty one gets a new code. It is
    // written into the caller's object, so the caller sees it too.
    if (booking.portal_access_code.isEmpty())
        booking.portal_access_code = BookingRepository::newPortalAccessCode();
    return m_bookingRepository->addBooking(booking);
}

int DataStore::addBooking(Booking &booking)
{
    QWriteLocker locker(&m_lock);
    const int id = addBookingNoLock(booking);
    // Recorded after the add, so the entry already holds the portal code filled in by
    // addBookingNoLock(). The empty Booking stands for "did not exist before".
    recordBookingChange(BookingUndoEntry::Added, Booking(), booking); // undo entry
    return id;
}

bool DataStore::updateBooking(const Booking &booking)
{
    QWriteLocker locker(&m_lock);
    // Undo entry: the stored booking before and after the change.
    const Booking *stored = m_bookingRepository->bookingById(booking.id);
    // A real copy is needed, because the pointer leads to the stored record that the update is
    // about to overwrite. An unknown id gives an empty Booking.
    const Booking before = stored ? *stored : Booking();
    if (!m_bookingRepository->updateBooking(booking))
        return false;
    resetCaches(); // persons, dates or room may change the city tax
    // The booking is read back from the repository instead of taken from the argument, so the
    // entry shows what was really stored.
    recordBookingChange(BookingUndoEntry::Changed, before,
                        *m_bookingRepository->bookingById(booking.id));
    return true;
}

bool DataStore::deleteBooking(int id)
{
    QWriteLocker locker(&m_lock);
    // Undo entry: the booking as it was before it went.
    const Booking *stored = m_bookingRepository->bookingById(id);
    // Copied before the removal, since the pointer must not be used once the record is gone.
    const Booking before = stored ? *stored : Booking();
    // A failed deletion returns here, so neither the caches nor the undo records are touched.
    if (!m_bookingRepository->deleteBooking(id))
        return false;
    resetCaches(); // no city tax of a booking that is gone
    recordBookingChange(BookingUndoEntry::Deleted, before, Booking());
    return true;
}

// A lock taken here would end on return while the pointer lives on. Callers must not keep the
// pointer across adding or deleting bookings, which can move or remove the record.
Booking *DataStore::bookingById(int id)
{
    return m_bookingRepository->bookingById(id);
}

const Booking *DataStore::bookingById(int id) const
{
    // The const of this method does not reach through the repository pointer; std::as_const
    // selects the const overload.
    return std::as_const(*m_bookingRepository).bookingById(id);
}

QList<Booking> DataStore::bookingsForRoom(int roomId) const
{
    QReadLocker locker(&m_lock);
    return m_bookingRepository->bookingsForRoom(roomId);
}

QList<Booking> DataStore::bookingsForGuest(int guestId) const
{
    QReadLocker locker(&m_lock);
    return m_bookingRepository->bookingsForGuest(guestId);
}

QList<Booking> DataStore::bookingsInRange(const QDateTime &start, const QDateTime &end) const
{
    QReadLocker locker(&m_lock);
    return m_bookingRepository->bookingsInRange(start, end);
}

QList<Booking> DataStore::bookingsInGroup(int groupId) const
{
    QReadLocker locker(&m_lock);
    return m_bookingRepository->bookingsInGroup(groupId);
}

bool DataStore::isRoomAvailable(int roomId, const QDateTime &start, const QDateTime &end,
                                int ignoredId) const
{
    QReadLocker locker(&m_lock);
    return m_bookingRepository->isRoomAvailable(roomId, start, end, ignoredId);
}

bool DataStore::overlapsOtherBooking(const Booking &booking, int ignoredId) const
{
    QReadLocker locker(&m_lock);
    return m_bookingRepository->overlapsOtherBooking(booking, ignoredId);
}

QString DataStore::conflictText(const Booking &booking, int ignoredId) const
{
    QReadLocker locker(&m_lock);
    return m_bookingRepository->conflictText(booking, ignoredId);
}

void DataStore::rebuildBookingIndexes()
{
    // The check lets this run while no repository is set.
    if (m_bookingRepository)
        m_bookingRepository->rebuildIndexes();
}

void DataStore::invalidateBookingIndexes()
{
    // Takes no lock itself: loadDemoData() calls it while holding the write lock.
    if (m_bookingRepository)
        m_bookingRepository->invalidateIndexes();
}

// ---- Booking labels --------------------------------------------------------

int DataStore::addBookingLabel(BookingLabel &label)
{
    QWriteLocker locker(&m_lock);
    return m_bookingRepository->addBookingLabel(label);
}

bool DataStore::deleteBookingLabel(int id)
{
    QWriteLocker locker(&m_lock);
    return m_bookingRepository->deleteBookingLabel(id);
}

BookingLabel *DataStore::bookingLabelById(int id)
{
    return m_bookingRepository->bookingLabelById(id);
}

QList<BookingLabel> DataStore::bookingLabels() const
{
    QReadLocker locker(&m_lock);
    return m_bookingRepository->bookingLabels();
}

// ---- Booking groups and split ----------------------------------------------

int DataStore::createGroupBooking(int bookingId, int contactGuestId)
{
    QWriteLocker locker(&m_lock);
    return m_bookingRepository->createGroupBooking(bookingId, contactGuestId, m_guests);
}

bool DataStore::addBookingToGroup(int bookingId, int groupId)
{
    QWriteLocker locker(&m_lock);
    return m_bookingRepository->addBookingToGroup(bookingId, groupId, m_guests);
}

bool DataStore::removeBookingFromGroup(int bookingId)
{
    QWriteLocker locker(&m_lock);
    return m_bookingRepository->removeBookingFromGroup(bookingId);
}

QPair<Booking, Booking> DataStore::splitBooking(int bookingId, const QDateTime &splitPoint)
{
    QWriteLocker locker(&m_lock);
    // Runs before the result is known, so the caches are emptied whether or not the split
    // succeeds.
    resetCaches(); // the split stay's city tax no longer applies
    return m_bookingRepository->splitBooking(bookingId, splitPoint, m_bookingSettings);
}

// ---- Main booking and related bookings -------------------------------------

int DataStore::mainBookingIdNoLock(int bookingId) const
{
    return m_bookingRepository->mainBookingId(bookingId);
}

QSet<int> DataStore::relatedBookingIdsNoLock(int bookingId) const
{
    return m_bookingRepository->relatedBookingIds(bookingId);
}

int DataStore::mainBookingId(int bookingId) const
{
    QReadLocker locker(&m_lock);
    return mainBookingIdNoLock(bookingId);
}

QSet<int> DataStore::relatedBookingIds(int bookingId) const
{
    QReadLocker locker(&m_lock);
    return relatedBookingIdsNoLock(bookingId);
}
