// DataStore: the guest side, forwarded to the guest repository under the
// model lock (write lock for changes, read lock for copies).

#include "model/guestservice.h"

#include "model/bookingrepository.h"
#include "model/bookingservice.h"
#include "model/guestrepository.h"
#include "model/modelaudit.h"

#include <QReadLocker>
#include <QWriteLocker>

// ---- Guests -----------------------------------------------------------------

int GuestService::addGuest(Guest &guest)
{
    ChangeNotice notice(m_store, ModelChange::Guest, ModelChange::Added);
    QWriteLocker locker(lock());
    return notice.added(guestRepo().addGuest(guest));
}

int GuestService::addGuests(QList<Guest> &guests)
{
    ChangeNotice notice(m_store, ModelChange::Guest, ModelChange::Added);
    ModelAudit *audit = m_store.audit();
    if (audit)
        audit->beginBulk();
    int added = 0;
    {
        QWriteLocker locker(lock());
        for (Guest &guest : guests) {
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
    ChangeNotice notice(m_store, ModelChange::Guest, ModelChange::Changed);
    QWriteLocker locker(lock());
    return notice.done(guestRepo().updateGuest(guest), guest.id);
}

bool GuestService::deleteGuest(int id)
{
    ChangeNotice notice(m_store, ModelChange::Guest, ModelChange::Removed);
    QWriteLocker locker(lock());
    return notice.done(guestRepo().deleteGuest(id), id);
}

bool GuestService::mergeGuests(int keepId, int removeId)
{
    ChangeNotice notice(m_store, ModelChange::Guest, ModelChange::Removed);
    QWriteLocker locker(lock());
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
    return guestRepo().guestById(id);
}

const Guest *GuestService::guestById(int id) const
{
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
    QReadLocker locker(lock());
    return guestRepo().guestBookingHistory(guestId, d().bookings);
}

double GuestService::guestPaymentTotal(int guestId) const
{
    QReadLocker locker(lock());
    return guestRepo().guestPaymentTotal(guestId, d().payments, d().bookings);
}

void GuestService::migrateGuestData()
{
    ChangeNotice notice(m_store, ModelChange::Guest, ModelChange::Changed);
    QWriteLocker locker(lock());
    guestRepo().migrateGuestData(d().bookings);
    notice.commit();
}

// ---- Guest groups and birthdays ---------------------------------------------

int GuestService::addGuestGroup(GuestGroup &group)
{
    ChangeNotice notice(m_store, ModelChange::GuestGroup, ModelChange::Added);
    QWriteLocker locker(lock());
    return notice.added(guestRepo().addGuestGroup(group));
}

bool GuestService::updateGuestGroup(const GuestGroup &group)
{
    ChangeNotice notice(m_store, ModelChange::GuestGroup, ModelChange::Changed);
    QWriteLocker locker(lock());
    return notice.done(guestRepo().updateGuestGroup(group), group.id);
}

bool GuestService::deleteGuestGroup(int id)
{
    ChangeNotice notice(m_store, ModelChange::GuestGroup, ModelChange::Removed);
    QWriteLocker locker(lock());
    return notice.done(guestRepo().deleteGuestGroup(id), id);
}

GuestGroup *GuestService::guestGroupById(int id)
{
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
    ChangeNotice notice(m_store, ModelChange::GuestGroup, ModelChange::Changed);
    QWriteLocker locker(lock());
    return notice.done(guestRepo().addGuestToGroup(guestId, groupId), groupId);
}

bool GuestService::removeGuestFromGroup(int guestId, int groupId)
{
    ChangeNotice notice(m_store, ModelChange::GuestGroup, ModelChange::Changed);
    QWriteLocker locker(lock());
    return notice.done(guestRepo().removeGuestFromGroup(guestId, groupId), groupId);
}

QList<Guest> GuestService::guestsInGroup(int groupId) const
{
    QReadLocker locker(lock());
    return guestRepo().guestsInGroup(groupId, d().booking_groups);
}

void GuestService::rebuildSystemGuestGroups()
{
    ChangeNotice notice(m_store, ModelChange::GuestGroup, ModelChange::Changed);
    QWriteLocker locker(lock());
    // Groups that are right already stay as they are: a window that only
    // looks must not renumber them and so write the file.
    if (guestRepo().systemGuestGroupsCurrent())
        return;
    guestRepo().rebuildSystemGuestGroups();
    notice.commit();
}

QList<Guest> GuestService::upcomingBirthdays(int days) const
{
    QReadLocker locker(lock());
    return guestRepo().upcomingBirthdays(days);
}

bool GuestService::isBirthdayToday(const QDate &birthday)
{
    return GuestRepository::isBirthdayToday(birthday);
}

int GuestService::daysUntilBirthday(const QDate &birthday)
{
    return GuestRepository::daysUntilBirthday(birthday);
}

// ---- Contact entries and notes ----------------------------------------------

int GuestService::addGuestCommunication(GuestCommunication &communication)
{
    ChangeNotice notice(m_store, ModelChange::GuestCommunication, ModelChange::Added);
    QWriteLocker locker(lock());
    return notice.added(guestRepo().addGuestCommunication(communication));
}

bool GuestService::updateGuestCommunication(const GuestCommunication &communication)
{
    ChangeNotice notice(m_store, ModelChange::GuestCommunication, ModelChange::Changed);
    QWriteLocker locker(lock());
    return notice.done(guestRepo().updateGuestCommunication(communication), communication.id);
}

bool GuestService::deleteGuestCommunication(int id)
{
    ChangeNotice notice(m_store, ModelChange::GuestCommunication, ModelChange::Removed);
    QWriteLocker locker(lock());
    return notice.done(guestRepo().deleteGuestCommunication(id), id);
}

QList<GuestCommunication> GuestService::guestCommunications(int guestId) const
{
    QReadLocker locker(lock());
    return guestRepo().guestCommunications(guestId);
}

QString GuestService::noteAuthor() const
{
    const ModelAudit *audit = m_store.audit();
    return GuestRepository::noteAuthor(audit ? audit->currentUserName() : QString());
}

int GuestService::addGuestNote(GuestNote &note)
{
    if (note.author.trimmed().isEmpty())
        note.author = noteAuthor();
    ChangeNotice notice(m_store, ModelChange::GuestNote, ModelChange::Added);
    QWriteLocker locker(lock());
    return notice.added(guestRepo().addGuestNote(note));
}

bool GuestService::updateGuestNote(const GuestNote &note)
{
    ChangeNotice notice(m_store, ModelChange::GuestNote, ModelChange::Changed);
    QWriteLocker locker(lock());
    return notice.done(guestRepo().updateGuestNote(note), note.id);
}

bool GuestService::deleteGuestNote(int id)
{
    ChangeNotice notice(m_store, ModelChange::GuestNote, ModelChange::Removed);
    QWriteLocker locker(lock());
    return notice.done(guestRepo().deleteGuestNote(id), id);
}

QList<GuestNote> GuestService::guestNotes(int guestId) const
{
    QReadLocker locker(lock());
    return guestRepo().guestNotes(guestId);
}

// ---- Further guests of bookings ---------------------------------------------

int GuestService::addBookingGuest(BookingGuest &bookingGuest)
{
    ChangeNotice notice(m_store, ModelChange::BookingGuest, ModelChange::Added);
    QWriteLocker locker(lock());
    return notice.added(guestRepo().addBookingGuest(bookingGuest));
}

bool GuestService::updateBookingGuest(const BookingGuest &bookingGuest)
{
    ChangeNotice notice(m_store, ModelChange::BookingGuest, ModelChange::Changed);
    QWriteLocker locker(lock());
    return notice.done(guestRepo().updateBookingGuest(bookingGuest), bookingGuest.id);
}

bool GuestService::deleteBookingGuest(int id)
{
    ChangeNotice notice(m_store, ModelChange::BookingGuest, ModelChange::Removed);
    QWriteLocker locker(lock());
    return notice.done(guestRepo().deleteBookingGuest(id), id);
}

BookingGuest *GuestService::bookingGuestById(int id)
{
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
    ModelAudit *audit = m_store.audit();
    if (audit)
        audit->beginBulk();
    bool ok = false;
    {
        QWriteLocker locker(lock());
        QList<int> added;
        ok = guestRepo().importFromCsv(records, message, &added);
        for (int id : std::as_const(added))
            notice.add(id);
    }
    if (audit)
        audit->endBulk();
    return ok;
}
