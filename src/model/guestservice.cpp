// DataStore: the guest side, forwarded to the guest repository under the
// model lock (write lock for changes, read lock for copies).

#include "model/guestservice.h"

#include "model/bookingrepository.h"
#include "model/bookingservice.h"
#include "model/guestrepository.h"
#include "model/modelaudit.h"
#include "model/recordwrites.h"

#include <QReadLocker>
#include <QWriteLocker>

// ---- Guests -----------------------------------------------------------------

int GuestService::addGuest(Guest &guest)
{
    // The lambda captures by reference, so the id and stamps set by the repository reach the
    // caller's record.
    return writeAdded(ModelChange::Guest, [&] { return guestRepo().addGuest(guest); });
}

int GuestService::addGuests(QList<Guest> &guests)
{
    // One notice serves the whole batch. It is declared before the locker and so outlives the
    // lock.
    ChangeNotice notice(m_store, ModelChange::Guest, ModelChange::Added);
    // Left before beginBulk, so that a refused batch opens no bulk section that nobody would
    // close.
    if (notice.refused())
        return 0;
    ModelAudit *audit = m_store.audit();
    if (audit)
        audit->beginBulk();
    int added = 0;
    {
        // One lock for the whole list: no reader sees half of the batch. The inner block releases
        // it before endBulk is called.
        QWriteLocker locker(lock());
        for (Guest &guest : guests) {
            // Only calls that yield a positive id are counted. The ids themselves are found in the
            // caller's records afterwards.
            if (notice.added(guestRepo().addGuest(guest)) > 0)
                ++added;
        }
    }
    if (audit)
        audit->endBulk();
    return added;
}

bool GuestService::updateGuest(const Guest &guest)
{
    return writeDone(ModelChange::Guest, ModelChange::Changed, guest.id,
                     [&] { return guestRepo().updateGuest(guest); });
}

bool GuestService::deleteGuest(int id)
{
    return writeDone(ModelChange::Guest, ModelChange::Removed, id,
                     [&] { return guestRepo().deleteGuest(id); });
}

bool GuestService::mergeGuests(int keepId, int removeId)
{
    // To the outside a merge is the removal of removeId, which is also the id passed to the notice
    // at the end.
    ChangeNotice notice(m_store, ModelChange::Guest, ModelChange::Removed);
    if (notice.refused())
        return false;
    // Held over the merge, the index reset and the undo remap together. A reader let in between
    // could meet bookings that have moved while the guest index still lists them under the old
    // guest.
    QWriteLocker locker(lock());
    // With the booking groups given, contact persons that point to removeId move as well instead
    // of naming a deleted guest.
    const bool merged = guestRepo().mergeGuests(keepId, removeId, d().bookings,
                                                       &d().booking_groups);
    if (merged) {
        // Bookings changed guest behind the booking repository's back.
        bookingRepo().invalidateIndexes();
        // Their undo history follows them to the kept guest.
        m_store.bookingService().remapUndoGuest(removeId, keepId);
    }
    return notice.done(merged, removeId);
}

Guest *GuestService::guestById(int id)
{
    // Takes no lock, since one taken here would end before the caller uses the pointer. The
    // pointer leads into the store's own list, so the caller must see to it that the record is not
    // removed or moved meanwhile.
    return guestRepo().guestById(id);
}

const Guest *GuestService::guestById(int id) const
{
    // std::as_const picks the repository's const overload, which returns a pointer to const.
    return std::as_const(guestRepo()).guestById(id);
}

QList<Guest> GuestService::findDuplicateGuests(const Guest &guest, int excludeId,
                                            bool strict) const
{
    QReadLocker locker(lock());
    return guestRepo().findDuplicateGuests(guest, excludeId, strict);
}

QList<Booking> GuestService::guestBookingHistory(int guestId) const
{
    // Held until the returned copy is built; the caller then works on it without the lock.
    QReadLocker locker(lock());
    // The booking side's guest index holds every guest but none (id 0).
    if (guestId > 0)
        return GuestRepository::latestFirst(bookingRepo().bookingsForGuest(guestId));
    // Reached for id 0 and below, where the whole booking list is passed instead of asking the
    // index. Id 7, for example, takes the index path above, and latestFirst gives it the same
    // order.
    return guestRepo().guestBookingHistory(guestId, d().bookings);
}

double GuestService::guestPaymentTotal(int guestId) const
{
    QReadLocker locker(lock());
    // Payments and bookings are read under the same lock, so the total comes from one state of the
    // model.
    return guestRepo().guestPaymentTotal(guestId, d().payments, d().bookings);
}

void GuestService::migrateGuestData()
{
    // Committed without ids, as the migration may touch any guest. The commit follows whether or
    // not a record needed a change.
    ChangeNotice notice(m_store, ModelChange::Guest, ModelChange::Changed);
    QWriteLocker locker(lock());
    guestRepo().migrateGuestData(d().bookings);
    notice.commit();
}

// ---- Guest groups and birthdays ---------------------------------------------

int GuestService::addGuestGroup(GuestGroup &group)
{
    // The new id goes into the caller's group, as with guests.
    return writeAdded(ModelChange::GuestGroup, [&] { return guestRepo().addGuestGroup(group); });
}

bool GuestService::updateGuestGroup(const GuestGroup &group)
{
    return writeDone(ModelChange::GuestGroup, ModelChange::Changed, group.id,
                     [&] { return guestRepo().updateGuestGroup(group); });
}

bool GuestService::deleteGuestGroup(int id)
{
    return writeDone(ModelChange::GuestGroup, ModelChange::Removed, id,
                     [&] { return guestRepo().deleteGuestGroup(id); });
}

GuestGroup *GuestService::guestGroupById(int id)
{
    // A pointer into the store's list, under the same conditions as guestById. A rebuild of the
    // system groups replaces them, so a pointer to one must not be kept across it.
    return guestRepo().guestGroupById(id);
}

const GuestGroup *GuestService::guestGroupById(int id) const
{
    return std::as_const(guestRepo()).guestGroupById(id);
}

QList<GuestGroup> GuestService::guestGroups() const
{
    QReadLocker locker(lock());
    return guestRepo().guestGroups();
}

bool GuestService::addGuestToGroup(int guestId, int groupId)
{
    // A new membership is reported as a change of the group, hence groupId and not guestId.
    return writeDone(ModelChange::GuestGroup, ModelChange::Changed, groupId,
                     [&] { return guestRepo().addGuestToGroup(guestId, groupId); });
}

bool GuestService::removeGuestFromGroup(int guestId, int groupId)
{
    // Reported under the group's id, like the joining of a group.
    return writeDone(ModelChange::GuestGroup, ModelChange::Changed, groupId,
                     [&] { return guestRepo().removeGuestFromGroup(guestId, groupId); });
}

QList<Guest> GuestService::guestsInGroup(int groupId) const
{
    QReadLocker locker(lock());
    // The booking groups go along because the membership of a system group is worked out from its
    // rule at each call, not stored.
    return guestRepo().guestsInGroup(groupId, d().booking_groups);
}

void GuestService::rebuildSystemGuestGroups()
{
    // Brought up to date for whoever looks; not a change of the house.
    const DataStore::Upkeep upkeep(m_store);
    // On the early return below the notice ends without a commit.
    ChangeNotice notice(m_store, ModelChange::GuestGroup, ModelChange::Changed);
    // The write lock is taken before the check already. A read lock cannot be upgraded to a write
    // lock, and releasing it in between would let another thread change the groups after the
    // check.
    QWriteLocker locker(lock());
    // Groups that are right already stay as they are: a window that only
    // looks must not renumber them and so write the file.
    if (guestRepo().systemGuestGroupsCurrent())
        return;
    // Gives the system groups new ids, so ids of system groups remembered from before no longer
    // find them.
    guestRepo().rebuildSystemGuestGroups();
    notice.commit();
}

QList<Guest> GuestService::upcomingBirthdays(int days) const
{
    QReadLocker locker(lock());
    // The read lock is enough although this may fill the birthday cache: the cache has its own
    // mutex in the repository.
    return guestRepo().upcomingBirthdays(days);
}

bool GuestService::isBirthdayToday(const QDate &birthday)
{
    // Needs only the date passed in, so it takes no lock.
    return GuestRepository::isBirthdayToday(birthday);
}

int GuestService::daysUntilBirthday(const QDate &birthday)
{
    return GuestRepository::daysUntilBirthday(birthday);
}

// ---- Contact entries and notes ----------------------------------------------

int GuestService::addGuestCommunication(GuestCommunication &communication)
{
    return writeAdded(ModelChange::GuestCommunication, [&] { return guestRepo().addGuestCommunication(communication); });
}

bool GuestService::updateGuestCommunication(const GuestCommunication &communication)
{
    return writeDone(ModelChange::GuestCommunication, ModelChange::Changed, communication.id,
                     [&] { return guestRepo().updateGuestCommunication(communication); });
}

bool GuestService::deleteGuestCommunication(int id)
{
    return writeDone(ModelChange::GuestCommunication, ModelChange::Removed, id,
                     [&] { return guestRepo().deleteGuestCommunication(id); });
}

QList<GuestCommunication> GuestService::guestCommunications(int guestId) const
{
    QReadLocker locker(lock());
    return guestRepo().guestCommunications(guestId);
}

QString GuestService::noteAuthor() const
{
    const ModelAudit *audit = m_store.audit();
    // Without an audit the name is empty, and the repository falls back to the USERNAME
    // environment variable and then to "System".
    return GuestRepository::noteAuthor(audit ? audit->currentUserName() : QString());
}

int GuestService::addGuestNote(GuestNote &note)
{
    // An author of blanks only counts as missing. The name is written to the caller's note before
    // the refusal check, so a refused note carries it too.
    if (note.author.trimmed().isEmpty())
        note.author = noteAuthor();
    ChangeNotice notice(m_store, ModelChange::GuestNote, ModelChange::Added);
    if (notice.refused())
        return 0;
    QWriteLocker locker(lock());
    // Passes the new id through the notice and on to the caller.
    return notice.added(guestRepo().addGuestNote(note));
}

bool GuestService::updateGuestNote(const GuestNote &note)
{
    // The author is taken as it stands in the note; only addGuestNote fills in a missing one.
    return writeDone(ModelChange::GuestNote, ModelChange::Changed, note.id,
                     [&] { return guestRepo().updateGuestNote(note); });
}

bool GuestService::deleteGuestNote(int id)
{
    return writeDone(ModelChange::GuestNote, ModelChange::Removed, id,
                     [&] { return guestRepo().deleteGuestNote(id); });
}

QList<GuestNote> GuestService::guestNotes(int guestId) const
{
    QReadLocker locker(lock());
    return guestRepo().guestNotes(guestId);
}

// ---- Further guests of bookings ---------------------------------------------

int GuestService::addBookingGuest(BookingGuest &bookingGuest)
{
    // Changes here carry their own kind, BookingGuest, and the id of the entry rather than that of
    // the booking or the guest.
    return writeAdded(ModelChange::BookingGuest, [&] { return guestRepo().addBookingGuest(bookingGuest); });
}

bool GuestService::updateBookingGuest(const BookingGuest &bookingGuest)
{
    return writeDone(ModelChange::BookingGuest, ModelChange::Changed, bookingGuest.id,
                     [&] { return guestRepo().updateBookingGuest(bookingGuest); });
}

bool GuestService::deleteBookingGuest(int id)
{
    return writeDone(ModelChange::BookingGuest, ModelChange::Removed, id,
                     [&] { return guestRepo().deleteBookingGuest(id); });
}

BookingGuest *GuestService::bookingGuestById(int id)
{
    // Unlocked pointer into the store's list; the conditions of guestById hold here too.
    return guestRepo().bookingGuestById(id);
}

const BookingGuest *GuestService::bookingGuestById(int id) const
{
    return std::as_const(guestRepo()).bookingGuestById(id);
}

QList<BookingGuest> GuestService::bookingGuestsForBooking(int bookingId) const
{
    QReadLocker locker(lock());
    return guestRepo().bookingGuestsForBooking(bookingId);
}

// ---- Guest CSV --------------------------------------------------------------

bool GuestService::importFromCsv(const QList<QStringList> &records, QString &message)
{
    ChangeNotice notice(m_store, ModelChange::Guest, ModelChange::Added);
    // The repository, which otherwise sets the message, is not reached on a refusal, so the reason
    // is set here.
    if (notice.refused()) {
        message = EditGate::refusalForWrite(&m_store, ModelChange::Guest);
        return false;
    }
    ModelAudit *audit = m_store.audit();
    if (audit)
        audit->beginBulk();
    bool ok = false;
    {
        QWriteLocker locker(lock());
        QList<int> added;
        // The ids are collected first and then reported to the notice one by one while the lock is
        // still held. When the import returns false the list is empty, because that happens only
        // if no guest was added.
        ok = guestRepo().importFromCsv(records, message, &added);
        for (int id : std::as_const(added))
            notice.add(id);
    }
    // Runs for a failed import as well, so each beginBulk gets its endBulk.
    if (audit)
        audit->endBulk();
    return ok;
}
