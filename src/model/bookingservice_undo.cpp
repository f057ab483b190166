// Undo and redo of booking changes.
#include "model/bookingservice.h"

#include "model/bookingrepository.h"
#include "model/datastore_lookup.h"
#include "model/editgate.h"

#include <QCoreApplication>
#include <QReadLocker>
#include <QWriteLocker>

#include <algorithm>

namespace {

// Set while an entry is being applied, cleared on every way out.
class ReplayGuard
{
public:
    // Takes the flag by reference and lowers it to false on destruction, not to its earlier value.
    // Guards on the same flag must therefore not be nested; recordTogether tests the flags before
    // it sets up its own.
    explicit ReplayGuard(bool &flag) : m_flag(flag) { m_flag = true; }
    ~ReplayGuard() { m_flag = false; }
    ReplayGuard(const ReplayGuard &) = delete;
    ReplayGuard &operator=(const ReplayGuard &) = delete;

private:
    bool &m_flag;
};

// The answer when a stack has nothing to offer: applied stays false, and the text serves both as
// the message and as the description of an entry that holds two empty bookings.
BookingUndoResult nothingToDo(const QString &description)
{
    BookingUndoResult result;
    result.entry = BookingUndoEntry(BookingUndoEntry::Changed, Booking(), Booking(), description);
    result.message = description;
    return result;
}

// Looks the text up in the same "DataStore" context that recordBookingChange uses, so the
// translations of both are found in one place.
QString text(const char *source)
{
    return QCoreApplication::translate("DataStore", source);
}

template <typename List>
bool hasRecord(const List &records, int id)
{
    // The member pointer is built from the element type of the list, which lets one template serve
    // guests, payments, groups and the rest. records.at(0) stands inside decltype and is not
    // evaluated, so an empty list is fine.
    return DataStoreLookup::indexOf(records, &std::decay_t<decltype(records.at(0))>::id, id) >= 0;
}

// Links documents that the booking's removal detached, unless they were
// given to another booking since. Only those documents are written to.
template <typename Document>
void relink(RecordList<Document> &documents, const QList<int> &ids, int bookingId)
{
    for (int id : ids) {
        const qsizetype at = documents.indexOfId(id);
        // Zero marks a document without a booking. If invoice 7 has been given to booking 12
        // since, its booking_id is 12 and it stays there; an id that is no longer in the list is
        // passed over.
        if (at >= 0 && documents.at(at).booking_id == 0)
            documents[at].booking_id = bookingId;
    }
}

template <typename List>
QList<int> linkedIds(const List &documents, int bookingId)
{
    QList<int> ids;
    for (const auto &document : documents) {
        if (document.booking_id == bookingId)
            ids << document.id;
    }
    return ids;
}

// The booking an entry removes in the given direction (0 for none).
int removedBookingId(const BookingUndoEntry &entry, bool undoing)
{
    // Undoing an add and redoing a delete are the two steps that take a booking away. The id comes
    // from the side on which the booking existed: after for an add, before for a delete.
    if (undoing && entry.action == BookingUndoEntry::Added)
        return entry.after.id;
    if (!undoing && entry.action == BookingUndoEntry::Deleted)
        return entry.before.id;
    return 0;
}

} // namespace

bool BookingService::canUndo() const
{
    return m_undoStack.canUndo();
}

bool BookingService::canRedo() const
{
    return m_undoStack.canRedo();
}

QString BookingService::undoText() const
{
    return m_undoStack.undoText();
}

QString BookingService::redoText() const
{
    return m_undoStack.redoText();
}

BookingUndoResult BookingService::undo()
{
    if (!canUndo())
        return nothingToDo(text("Nichts zum Rückgängig machen"));
    // The position is read before replay moves the stack. With index() at 4, undo works on entry 4
    // and redo on entry 5; replay needs that number afterwards to store or drop the same entry.
    return replay(m_undoStack.index(), true);
}

BookingUndoResult BookingService::redo()
{
    if (!canRedo())
        return nothingToDo(text("Nichts zum Wiederholen"));
    return replay(m_undoStack.index() + 1, false);
}

// Runs one step in a fixed order: ask the gate, take the entry off the stack, change the model
// under the write lock, then write the entry back to its position or drop it. The text returned by
// replayNoLock decides which; empty means success.
BookingUndoResult BookingService::replay(int position, bool undoing)
{
    BookingUndoResult result;
    // Asked before the entry leaves its stack, so a refused step stays there.
    result.message = EditGate::refusalForWrite(&m_store, ModelChange::Booking);
    if (!result.message.isEmpty())
        return result;
    result.entry = undoing ? m_undoStack.undo() : m_undoStack.redo();
    {
        // The change signal goes out after the guard is down, so what its
        // receivers change is recorded as usual.
        ChangeNotice notice(m_store, ModelChange::Booking, ModelChange::Changed);
        ChangeNotice groupNotice(m_store, ModelChange::BookingGroup, ModelChange::Changed);
        ReplayGuard replaying(m_undoReplaying);
        // Declared last and therefore released first: the lock is free before the guard and the
        // two notices are destroyed. Receivers of the change signal can then take the lock
        // themselves.
        QWriteLocker locker(lock());
        result.message = replayNoLock(result.entry, undoing, notice);
        if (result.message.isEmpty()) {
            // Group ids are reported only after a successful replay. The list is filled by
            // recordTogether, so for a plain entry there is nothing to add here.
            for (const BookingGroupState &group : std::as_const(result.entry.groups))
                groupNotice.add(group.id);
        }
    }
    result.applied = result.message.isEmpty();
    if (result.applied) {
        // Keeps what the replay took along, for the way back.
        m_undoStack.replace(position, result.entry);
    } else {
        m_undoStack.removeAt(position);
        // The two-argument form of arg() fills both places in one pass, so a percent sign followed
        // by a digit in the reason or the description is not taken for another placeholder.
        result.message = text("%1 Der Eintrag „%2“ wurde aus dem Verlauf entfernt.")
                             .arg(result.message, result.entry.description);
    }
    return result;
}

// Expects the write lock to be held. Each path makes its checks before its first write, so a
// returned reason means that the model is as it was. The entry is changed too: a removal fills its
// attachments and a restore empties them.
QString BookingService::replayNoLock(BookingUndoEntry &entry, bool undoing, ChangeNotice &notice)
{
    if (entry.action == BookingUndoEntry::Several)
        return replaySeveralNoLock(entry, undoing, notice);
    if (const int removedId = removedBookingId(entry, undoing)) {
        if (!bookingRepo().bookingById(removedId))
            return text("Die Buchung #%1 gibt es nicht mehr.").arg(removedId);
        // Must come before the delete, which removes payments and services and detaches documents.
        // Collecting them now, rather than when the entry was recorded, also takes along what was
        // added to the booking since.
        entry.attachments = attachmentsNoLock(removedId);
        bookingRepo().deleteBooking(removedId);
        m_store.resetCaches();
        notice.setAction(ModelChange::Removed);
        notice.add(removedId);
        return QString();
    }

    // Undoing a delete and redoing an add bring a booking back. What remains is a change to a
    // booking that has to exist already.
    const bool restoring = (undoing && entry.action == BookingUndoEntry::Deleted)
                           || (!undoing && entry.action == BookingUndoEntry::Added);
    const Booking target = undoing ? entry.before : entry.after;
    if (target.id <= 0)
        return text("Der Eintrag nennt keine Buchung.");
    const Booking *current = bookingRepo().bookingById(target.id);
    // A restore needs the id to be free and a change needs it to be taken. Without this check a
    // restore would put a second booking under the same id.
    if (restoring && current)
        return text("Die Buchung #%1 ist bereits vorhanden.").arg(target.id);
    if (!restoring && !current)
        return text("Die Buchung #%1 gibt es nicht mehr.").arg(target.id);
    const QString gone = goneReferenceNoLock(target, current);
    if (!gone.isEmpty())
        return gone;

    if (restoring) {
        Booking restored = target; // keeps its id
        addBookingNoLock(restored);
        // Bringing a booking back does not make it new.
        if (Booking *stored = bookingRepo().bookingById(target.id))
            stored->created_at = target.created_at;
        // The booking has to be in the model first, since the rows and documents point to its id.
        // The entry's copies are then cleared, because the model holds the rows again and the next
        // removal collects them afresh.
        restoreAttachmentsNoLock(target.id, entry.attachments);
        entry.attachments = BookingAttachments();
        m_store.resetCaches();
        notice.setAction(ModelChange::Added);
        notice.add(target.id);
        return QString();
    }
    // A status that was set for one booking alone is also put back alone. Other changes hand the
    // status on to the group, as the update did when it was first made.
    const bool spreadStatus = entry.action != BookingUndoEntry::StatusAlone;
    replaceBookingNoLock(target, spreadStatus, entry.action);
    notice.add(target.id);
    return QString();
}

// Works in two passes: the first checks all bookings, the second writes. If the third of five
// bookings is gone, the first two have not been touched. Expects the write lock to be held.
QString BookingService::replaySeveralNoLock(const BookingUndoEntry &entry, bool undoing, ChangeNotice &notice)
{
    const QList<Booking> &targets = undoing ? entry.severalBefore : entry.severalAfter;
    QList<BookingGroup> &groups = d().booking_groups;
    // An empty optional means that the group did not exist on the side being restored. The return
    // type is spelled out so that the lambda gives a reference instead of a copy.
    const auto wanted = [undoing](const BookingGroupState &state) -> const std::optional<BookingGroup> & {
        return undoing ? state.before : state.after;
    };
    // A group the entry brings back is no reference to a record that is gone.
    const auto broughtBack = [&](int groupId) {
        return std::any_of(entry.groups.cbegin(), entry.groups.cend(), [&](const BookingGroupState &state) {
            return state.id == groupId && wanted(state).has_value();
        });
    };
    for (const Booking &target : targets) {
        const Booking *current = bookingRepo().bookingById(target.id);
        if (!current)
            return text("Die Buchung #%1 gibt es nicht mehr.").arg(target.id);
        Booking checked = target;
        // Takes the group out of the check by using the stored booking's own group id. Example:
        // the action dissolved group 5 and the booking now has group 0. On undo the target says 5,
        // which is not in the model yet, but the check sees 0 and passes.
        if (broughtBack(target.group_id))
            checked.group_id = current->group_id;
        const QString gone = goneReferenceNoLock(checked, current);
        if (!gone.isEmpty())
            return gone;
    }

    // The groups the bookings go back to are there before them; their
    // records are set once more afterwards, over the dates the bookings
    // spread on them, and those the action made go last.
    const auto setGroups = [&](bool removing) {
        for (const BookingGroupState &state : entry.groups) {
            // Looked up anew for each state, since appending and removing move the positions.
            // Example: an action created group 8. On undo the first call leaves it in place, the
            // bookings let go of it, and the second call removes it.
            const qsizetype at = DataStoreLookup::indexOf(groups, &BookingGroup::id, state.id);
            if (const std::optional<BookingGroup> &record = wanted(state)) {
                if (at >= 0)
                    groups[at] = *record;
                else
                    groups.append(*record);
            } else if (removing && at >= 0) {
                groups.removeAt(at);
            }
        }
    };
    setGroups(false);
    for (const Booking &target : targets) {
        // Each target carries its own status, so spreading is off; otherwise one booking of a
        // group would overwrite the status just restored to another.
        replaceBookingNoLock(target, false, BookingUndoEntry::Several);
        notice.add(target.id);
    }
    setGroups(true);
    notice.commit();
    return QString();
}

QString BookingService::goneReferenceNoLock(const Booking &restored, const Booking *current) const
{
    // Only what the replay would bring back counts: a reference the
    // stored booking holds already is not made worse by it. Rooms are
    // never removed (only set inactive), so they need no check.
    auto brought = [current](int Booking::*field, int id) {
        // Zero means no reference. If the entry has guest 7 and the stored booking has guest 7
        // too, nothing is looked up; if the stored booking has guest 9, or there is none, guest 7
        // must still exist. The first missing record in the order below gives the message.
        return id > 0 && (!current || current->*field != id);
    };
    const ModelData &data = d();
    if (brought(&Booking::guest_id, restored.guest_id) && !hasRecord(data.guests, restored.guest_id))
        return text("Den Gast #%1 gibt es nicht mehr.").arg(restored.guest_id);
    if (brought(&Booking::agent_id, restored.agent_id) && !hasRecord(data.agents, restored.agent_id))
        return text("Den Vermittler #%1 gibt es nicht mehr.").arg(restored.agent_id);
    if (brought(&Booking::package_id, restored.package_id) && !hasRecord(data.packages, restored.package_id))
        return text("Das Paket #%1 gibt es nicht mehr.").arg(restored.package_id);
    if (brought(&Booking::group_id, restored.group_id) && !hasRecord(data.booking_groups, restored.group_id))
        return text("Die Buchungsgruppe #%1 gibt es nicht mehr.").arg(restored.group_id);
    if (brought(&Booking::label_id, restored.label_id) && !hasRecord(data.booking_labels, restored.label_id))
        return text("Die Beschriftung #%1 gibt es nicht mehr.").arg(restored.label_id);
    return QString();
}

// Payments, services and further guests are copied whole, because the records go with the booking.
// Offers, confirmations and invoices outlive it, so their ids are enough to link them again.
BookingAttachments BookingService::attachmentsNoLock(int bookingId) const
{
    const ModelData &data = d();
    BookingAttachments attachments;
    for (const Payment &payment : data.payments) {
        if (payment.booking_id == bookingId)
            attachments.payments << payment;
    }
    for (const Service &service : data.services) {
        if (service.booking_id == bookingId)
            attachments.services << service;
    }
    for (const BookingGuest &guest : data.booking_guests) {
        if (guest.booking_id == bookingId)
            attachments.guests << guest;
    }
    attachments.offerIds = linkedIds(data.offers, bookingId);
    attachments.confirmationIds = linkedIds(data.confirmations, bookingId);
    attachments.invoiceIds = linkedIds(data.invoices, bookingId);
    return attachments;
}

void BookingService::restoreAttachmentsNoLock(int bookingId, const BookingAttachments &attachments)
{
    ModelData &data = d();
    for (const Payment &payment : attachments.payments) {
        // A row whose id is present again is left as it stands, so restoring adds no second record
        // with the same id.
        if (!hasRecord(data.payments, payment.id))
            data.payments << payment;
    }
    for (const Service &service : attachments.services) {
        if (!hasRecord(data.services, service.id))
            data.services << service;
    }
    // A further guest whose guest record is gone stays away.
    for (const BookingGuest &guest : attachments.guests) {
        if (!hasRecord(data.booking_guests, guest.id) && hasRecord(data.guests, guest.guest_id))
            data.booking_guests << guest;
    }
    relink(data.offers, attachments.offerIds, bookingId);
    relink(data.confirmations, attachments.confirmationIds, bookingId);
    relink(data.invoices, attachments.invoiceIds, bookingId);
}

BookingUndoLoss BookingService::undoLoss() const
{
    // Uses the same position as undo(), so the caller is asked about the entry that the next step
    // will really take.
    return canUndo() ? lossAt(m_undoStack.index(), true) : BookingUndoLoss();
}

BookingUndoLoss BookingService::redoLoss() const
{
    return canRedo() ? lossAt(m_undoStack.index() + 1, false) : BookingUndoLoss();
}

BookingUndoLoss BookingService::lossAt(int position, bool undoing) const
{
    BookingUndoLoss loss;
    loss.bookingId = removedBookingId(m_undoStack.at(position), undoing);
    // Changes, restores and entries for several bookings remove nothing and end here, before the
    // lock is taken.
    if (loss.bookingId <= 0)
        return BookingUndoLoss();
    QReadLocker locker(lock());
    const ModelData &data = d();
    // Counts in the live model, not in the entry's attachments, so payments and services added
    // after the entry was recorded are part of the warning.
    loss.payments = int(std::count_if(data.payments.cbegin(), data.payments.cend(),
                                      [&loss](const Payment &p) { return p.booking_id == loss.bookingId; }));
    loss.services = int(std::count_if(data.services.cbegin(), data.services.cend(),
                                      [&loss](const Service &s) { return s.booking_id == loss.bookingId; }));
    return loss;
}

// Replaces the id wherever an entry can hold a guest: single bookings, lists of bookings, group
// contacts and further guests. If guest 12 is merged into 3 and an entry kept 12,
// goneReferenceNoLock could refuse it for a guest who still exists under 3.
void BookingService::remapUndoGuest(int fromGuestId, int toGuestId)
{
    m_undoStack.forEach([fromGuestId, toGuestId](BookingUndoEntry &entry) {
        for (Booking *booking : {&entry.before, &entry.after}) {
            if (booking->guest_id == fromGuestId)
                booking->guest_id = toGuestId;
        }
        for (QList<Booking> *bookings : {&entry.severalBefore, &entry.severalAfter}) {
            for (Booking &booking : *bookings) {
                if (booking.guest_id == fromGuestId)
                    booking.guest_id = toGuestId;
            }
        }
        for (BookingGroupState &group : entry.groups) {
            for (std::optional<BookingGroup> *record : {&group.before, &group.after}) {
                if (*record && (*record)->contact_guest_id == fromGuestId)
                    (*record)->contact_guest_id = toGuestId;
            }
        }
        for (BookingGuest &guest : entry.attachments.guests) {
            if (guest.guest_id == fromGuestId)
                guest.guest_id = toGuestId;
        }
    });
}

// The two flags silence recording for different reasons: a replay must not record itself, and
// recordTogether makes one entry of its own in place of those from its operations.
void BookingService::pushUndo(const BookingUndoEntry &entry)
{
    if (m_undoReplaying || m_undoCollecting)
        return;
    m_undoStack.push(entry);
}

// Compares copies taken before and after the work, so it needs no knowledge of what the work does.
// Changes to bookings outside bookingIds are not recorded.
void BookingService::recordTogether(const QList<int> &bookingIds, const QString &description,
                                    const std::function<void()> &work)
{
    // A nested call just runs its work. The outer call compares its own bookings at the end and so
    // picks up what happened to them here.
    if (m_undoReplaying || m_undoCollecting) {
        work();
        return;
    }
    QList<Booking> before;
    QList<BookingGroup> groupsBefore;
    {
        // The read lock ends with this block. The work calls operations that take the write lock,
        // and a thread that still held the read lock would block itself.
        QReadLocker locker(lock());
        for (int id : bookingIds) {
            const Booking *stored = std::as_const(bookingRepo()).bookingById(id);
            // Unknown and repeated ids drop out: for 4, 4, 9 with no booking 9, only booking 4 is
            // kept.
            if (stored && std::none_of(before.cbegin(), before.cend(), [id](const Booking &b) { return b.id == id; }))
                before << *stored;
        }
        // Which groups the work will touch is known only afterwards, so the whole list is kept.
        // QList shares its data until one side is written to, which makes the copy cheap.
        groupsBefore = d().booking_groups;
    }
    {
        ReplayGuard collecting(m_undoCollecting);
        work();
    }

    BookingUndoEntry entry(BookingUndoEntry::Several, Booking(), Booking(), description);
    {
        QReadLocker locker(lock());
        QList<int> groupIds;
        const auto touch = [&groupIds](int groupId) {
            if (groupId > 0 && !groupIds.contains(groupId))
                groupIds << groupId;
        };
        for (const Booking &old : std::as_const(before)) {
            // One that went meanwhile has nothing left to bring back.
            const Booking *now = std::as_const(bookingRepo()).bookingById(old.id);
            if (!now)
                continue;
            // Both the old and the new group count: a booking moved from group 2 to group 5 can
            // change the records of both. This happens before the comparison, so a group is also
            // covered when the booking itself stayed the same.
            touch(old.group_id);
            touch(now->group_id);
            if (old != *now) {
                entry.severalBefore << old;
                entry.severalAfter << *now;
            }
        }
        // An empty result records that the group was missing on that side. replaySeveralNoLock
        // reads it as an order to remove the group.
        const auto find = [](const QList<BookingGroup> &groups, int id) -> std::optional<BookingGroup> {
            const qsizetype at = DataStoreLookup::indexOf(groups, &BookingGroup::id, id);
            return at >= 0 ? std::optional<BookingGroup>(groups.at(at)) : std::nullopt;
        };
        for (int id : std::as_const(groupIds)) {
            BookingGroupState state{id, find(groupsBefore, id), find(d().booking_groups, id)};
            if (state.before != state.after)
                entry.groups << state;
        }
    }
    // Without a changed booking there is no entry, even if a group record differs.
    if (entry.severalBefore.isEmpty())
        return;
    entry.before = entry.severalBefore.first();
    entry.after = entry.severalAfter.first();
    // One changed booking with no changed group fits into before and after, so the entry becomes a
    // plain change and takes the simpler path in replayNoLock. If a group record changed as well,
    // it stays a Several entry, since only that kind restores groups.
    if (entry.severalBefore.size() == 1 && entry.groups.isEmpty()) {
        entry.action = BookingUndoEntry::Changed;
        entry.severalBefore.clear();
        entry.severalAfter.clear();
    }
    pushUndo(entry);
}

void BookingService::clearUndo()
{
    m_undoStack.clear();
}

void BookingService::recordBookingChange(int action, const Booking &before, const Booking &after,
                                         const BookingAttachments &attachments)
{
    // pushUndo makes the same test; asking here as well saves building a description and an entry
    // that would be dropped.
    if (m_undoReplaying || m_undoCollecting)
        return;
    QString description;
    switch (action) {
    case BookingUndoEntry::Added:
        description = QCoreApplication::translate("DataStore", "Buchung #%1 angelegt").arg(after.id);
        break;
    case BookingUndoEntry::Deleted:
        description = QCoreApplication::translate("DataStore", "Buchung #%1 gelöscht").arg(before.id);
        break;
    // Covers a normal change and a status set alone; both get the same text, while the action kept
    // in the entry still tells them apart on replay.
    default:
        description = QCoreApplication::translate("DataStore", "Buchung #%1 geändert").arg(after.id);
        break;
    }
    BookingUndoEntry entry(action, before, after, description);
    entry.attachments = attachments;
    pushUndo(entry);
}
