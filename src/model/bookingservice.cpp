/*
 * Carries out changes and queries on bookings, groups and labels for callers on several threads. A
 * change first opens a ChangeNotice and stops if it is refused, then takes the write lock, works
 * on the repository and tells the notice the ids it touched. Single adds, updates and deletes also
 * record an undo entry under the same lock, and what may alter the city tax resets the store's
 * caches. Methods ending in NoLock expect the caller to hold the lock, so public methods and
 * batches can share them without locking twice.
 */
#include "model/bookingservice.h"
#include "model/stayrules.h"

#include "model/bookingrepository.h"
#include "model/datastore.h"
#include "model/referencedata.h"

#include <QReadLocker>

#include <algorithm>
#include <QWriteLocker>

// The model's face of the booking repository: each forwarder takes the
// lock the operation needs and calls the repository, which takes none.

// ---- Bookings --------------------------------------------------------------

namespace {

bool samePrice(const Booking &a, const Booking &b)
{
    return a.price_per_night == b.price_per_night && a.night_prices == b.night_prices;
}

// Only the days count, not the hours: an arrival moved from 14:00 to 16:00 on the same day is
// still the same stay, while another room with the same days is not.
bool sameStay(const Booking &a, const Booking &b)
{
    return a.room_id == b.room_id && a.start_date.date() == b.start_date.date()
           && a.end_date.date() == b.end_date.date();
}

} // namespace

// Settles price and VAT rate before a booking is stored; `before` is the stored booking, or null
// for a new one. The nights' prices are cleared first because the later tests must see the cleaned
// record. With 80 and nights 80, 90 stored, an update to 100 that sends the same nights loses the
// list, no longer counts as the same price, and so is not priced again by the rates when it also
// moves.
void BookingService::priceNoLock(Booking &booking, const Booking *before) const
{
    const ReferenceData &rates = m_store.reference();
    // A stay given without a price (the new-booking form, a drawn stay, a
    // REST body without one) is kept at the price every window shows for
    // it: its rates night by night, at the house's VAT rate.
    // A new price without new nights' prices (a REST body, say) is one
    // price for every night.
    if (before && !booking.night_prices.isEmpty() && booking.night_prices == before->night_prices
        && booking.price_per_night != before->price_per_night)
        booking.night_prices.clear();
    // Remembered before the rates fill in a price, because the VAT step at the end still needs to
    // know that the booking came without one.
    const bool unpriced = booking.isUnpriced();
    // If the rates cannot price an unpriced stay, it keeps its price and VAT rate as given, and
    // the callers store it all the same. The second branch asks about the old stay, since the
    // unchanged price can only match the rates of the old nights.
    if (unpriced) {
        if (!rates.priceByRatesNoLock(booking))
            return;
    } else if (before && !sameStay(*before, booking) && samePrice(*before, booking)
               && rates.pricedByRatesNoLock(*before)) {
        // A stay priced by the rates that moves or changes its length
        // without a new price is priced again for its new nights; a price
        // set by hand stays.
        rates.priceByRatesNoLock(booking);
    }
    // A new stay (or one priced here) keeps the VAT rate its documents
    // bill, not the 0 that stands for "the house's".
    if ((unpriced || !before) && booking.vat_rate <= 0)
        booking.vat_rate = rates.vatRateForBookingNoLock(booking);
}

// Common step of the single and the batched add, called under the write lock. It neither prices
// nor records an undo entry; a portal code the caller brought along is kept.
int BookingService::addBookingNoLock(Booking &booking)
{
    if (booking.portal_access_code.isEmpty())
        booking.portal_access_code = BookingRepository::newPortalAccessCode();
    return bookingRepo().addBooking(booking);
}

// The caller's record is filled in on the way: price, VAT rate, portal code, id and stamps. 0
// means refused or not added.
int BookingService::addBooking(Booking &booking)
{
    // Declared before the lock on purpose: locals are destroyed in reverse order, so the write
    // lock is released before the notice ends. A refused change also never waits for the lock.
    ChangeNotice notice(m_store, ModelChange::Booking, ModelChange::Added);
    if (notice.refused())
        return 0;
    QWriteLocker locker(lock());
    priceNoLock(booking, nullptr);
    const int id = addBookingNoLock(booking);
    if (id == 0)
        return 0; // no id left
    // Recorded after the add, so that the entry holds the booking with its new id; the empty
    // booking stands for the state before.
    recordBookingChange(BookingUndoEntry::Added, Booking(), booking); // undo entry
    return notice.added(id);
}

// Works on a copy, so the caller does not see a price or VAT rate changed here. An unknown id is
// priced like a new booking, but the replacement then finds no stored record and returns false. A
// changed status spreads to the booking's group.
bool BookingService::updateBooking(const Booking &booking)
{
    ChangeNotice notice(m_store, ModelChange::Booking, ModelChange::Changed);
    if (notice.refused())
        return false;
    QWriteLocker locker(lock());
    Booking priced = booking;
    priceNoLock(priced, bookingRepo().bookingById(booking.id));
    return notice.done(replaceBookingNoLock(priced, true, BookingUndoEntry::Changed), booking.id);
}

// Changes this booking alone, not its group, and makes no test of whether the room is free, unlike
// setBookingStatuses.
bool BookingService::setBookingStatus(int id, BookingStatus status)
{
    ChangeNotice notice(m_store, ModelChange::Booking, ModelChange::Changed);
    if (notice.refused())
        return false;
    QWriteLocker locker(lock());
    const Booking *stored = bookingRepo().bookingById(id);
    if (!stored)
        return false;
    // The change is made on a copy because replaceBookingNoLock takes the undo entry's earlier
    // state from the stored record.
    Booking changed = *stored;
    changed.status = status;
    return notice.done(replaceBookingNoLock(changed, false, BookingUndoEntry::StatusAlone), id);
}

// Returns the ids really changed, in the order given. Unknown ids, bookings that `qualifies` turns
// down and those whose room is taken are skipped without stopping the rest. `qualifies` runs while
// the write lock is held.
QList<int> BookingService::setBookingStatuses(const QList<int> &ids, BookingStatus status,
                                             const std::function<bool(BookingStatus)> &qualifies)
{
    ChangeNotice notice(m_store, ModelChange::Booking, ModelChange::Changed);
    if (notice.refused())
        return {};
    QWriteLocker locker(lock());
    QList<int> changed;
    for (const int id : ids) {
        const Booking *stored = bookingRepo().bookingById(id);
        if (!stored || !qualifies(stored->status))
            continue;
        // Only a booking that starts to occupy its room again needs the test; its own id is left
        // out so it cannot block itself. Earlier changes already count: if cancelled bookings 4
        // and 7 want the same room and nights, reviving both in that order changes 4 and skips 7.
        if (!StayRules::blocksRoom(stored->status) && StayRules::blocksRoom(status)
            && bookingRepo().blockingBookingId(stored->room_id, stored->start_date, stored->end_date, id))
            continue;
        Booking copy = *stored;
        copy.status = status;
        if (notice.done(replaceBookingNoLock(copy, false, BookingUndoEntry::StatusAlone), id))
            changed.append(id);
    }
    return changed;
}

// One lock and one notice cover the whole list, while undo entries are recorded booking by
// booking. An id given twice is found only the first time, so it is returned once.
QList<int> BookingService::deleteBookings(const QList<int> &ids)
{
    ChangeNotice notice(m_store, ModelChange::Booking, ModelChange::Removed);
    if (notice.refused())
        return {};
    QWriteLocker locker(lock());
    QList<int> removed;
    for (const int id : ids) {
        if (notice.done(deleteBookingNoLock(id), id))
            removed.append(id);
    }
    return removed;
}

// Replaces a stored booking and records the undo entry under `action`; the caller holds the write
// lock. The earlier state is copied before the status is touched, or undo would bring back the new
// status. An unknown id gives false and records nothing.
bool BookingService::replaceBookingNoLock(const Booking &booking, bool spreadStatus, int action)
{
    Booking *stored = bookingRepo().bookingById(booking.id);
    if (!stored)
        return false;
    // Undo entry: the stored booking before and after the change.
    const Booking before = *stored;
    // The repository hands a changed status on to the group; set here
    // first, it sees no change.
    if (!spreadStatus)
        stored->status = booking.status;
    if (!bookingRepo().updateBooking(booking))
        return false;
    m_store.resetCaches(); // persons, dates or room may change the city tax
    // The later state is read back from the repository, so the entry holds the record as stored
    // rather than as passed in.
    recordBookingChange(action, before, *bookingRepo().bookingById(booking.id));
    return true;
}

bool BookingService::deleteBooking(int id)
{
    ChangeNotice notice(m_store, ModelChange::Booking, ModelChange::Removed);
    if (notice.refused())
        return false;
    QWriteLocker locker(lock());
    return notice.done(deleteBookingNoLock(id), id);
}

bool BookingService::deleteBookingNoLock(int id)
{
    // Undo entry: the booking and what hung on it, as they were.
    const Booking *stored = bookingRepo().bookingById(id);
    if (!stored)
        return false;
    // Booking and attachments must be gathered before the delete, which removes payments, services
    // and further guests and detaches the documents; afterwards undo would have nothing to restore
    // them from.
    const Booking before = *stored;
    const BookingAttachments attachments = attachmentsNoLock(id);
    if (!bookingRepo().deleteBooking(id))
        return false;
    m_store.resetCaches(); // no city tax of a booking that is gone
    recordBookingChange(BookingUndoEntry::Deleted, before, Booking(), attachments);
    return true;
}

// Takes no lock and returns a pointer to the record itself, not a copy, so the caller must hold
// the lock for as long as it uses it. Null means an unknown id.
Booking *BookingService::bookingById(int id)
{
    return bookingRepo().bookingById(id);
}

const Booking *BookingService::bookingById(int id) const
{
    return std::as_const(bookingRepo()).bookingById(id);
}

QList<Booking> BookingService::bookingsForRoom(int roomId) const
{
    QReadLocker locker(lock());
    return bookingRepo().bookingsForRoom(roomId);
}

QList<Booking> BookingService::bookingsForGuest(int guestId) const
{
    QReadLocker locker(lock());
    return bookingRepo().bookingsForGuest(guestId);
}

// A single lock covers all the guests, so the counts belong to one state of the bookings. A guest
// id given twice yields one entry.
QHash<int, int> BookingService::bookingCountsForGuests(const QList<int> &guestIds) const
{
    QReadLocker locker(lock());
    QHash<int, int> counts;
    counts.reserve(guestIds.size());
    for (int id : guestIds)
        counts.insert(id, bookingRepo().bookingCountForGuest(id));
    return counts;
}

int BookingService::bookingCountForGuestNoLock(int guestId) const
{
    return bookingRepo().bookingCountForGuest(guestId);
}

RecordSelection<Booking> BookingService::bookingsInRange(const QDateTime &start, const QDateTime &end) const
{
    QReadLocker locker(lock());
    return bookingRepo().bookingsInRange(start, end);
}

QList<Booking> BookingService::bookingsNearDays(const QDate &from, const QDate &to) const
{
    QReadLocker locker(lock());
    return bookingRepo().bookingsNearDays(from, to);
}

QList<Booking> BookingService::bookingsInGroup(int groupId) const
{
    QReadLocker locker(lock());
    return bookingRepo().bookingsInGroup(groupId);
}

// `ignoredId` leaves out the booking being edited, whose stored stay would otherwise collide with
// its own new dates.
bool BookingService::isRoomAvailable(int roomId, const QDateTime &start, const QDateTime &end,
                                int ignoredId) const
{
    QReadLocker locker(lock());
    return bookingRepo().isRoomAvailable(roomId, start, end, ignoredId);
}

int BookingService::blockingBookingId(int roomId, const QDateTime &start, const QDateTime &end,
                                      int ignoredId) const
{
    QReadLocker locker(lock());
    return bookingRepo().blockingBookingId(roomId, start, end, ignoredId);
}

bool BookingService::overlapsOtherBooking(const Booking &booking, int ignoredId) const
{
    QReadLocker locker(lock());
    return bookingRepo().overlapsOtherBooking(booking, ignoredId);
}

QString BookingService::conflictText(const Booking &booking, int ignoredId) const
{
    QReadLocker locker(lock());
    return bookingRepo().conflictText(booking, ignoredId);
}

// Takes no model lock; the repository's mutex guards only its own indexes, not the booking list
// they are built from. Nothing is rebuilt unless the indexes are stale.
void BookingService::rebuildBookingIndexes()
{
    bookingRepo().rebuildIndexes();
}

void BookingService::invalidateBookingIndexes()
{
    bookingRepo().invalidateIndexes();
}

// ---- Booking labels --------------------------------------------------------

int BookingService::addBookingLabel(BookingLabel &label)
{
    ChangeNotice notice(m_store, ModelChange::BookingLabel, ModelChange::Added);
    if (notice.refused())
        return 0;
    QWriteLocker locker(lock());
    return notice.added(bookingRepo().addBookingLabel(label));
}

bool BookingService::deleteBookingLabel(int id)
{
    ChangeNotice notice(m_store, ModelChange::BookingLabel, ModelChange::Removed);
    if (notice.refused())
        return false;
    QWriteLocker locker(lock());
    return notice.done(bookingRepo().deleteBookingLabel(id), id);
}

// Like bookingById, hands out the record itself without locking; bookingLabels returns a list
// under the read lock instead.
BookingLabel *BookingService::bookingLabelById(int id)
{
    return bookingRepo().bookingLabelById(id);
}

QList<BookingLabel> BookingService::bookingLabels() const
{
    QReadLocker locker(lock());
    return bookingRepo().bookingLabels();
}

// ---- Booking groups and split ----------------------------------------------

int BookingService::createGroupBooking(int bookingId, int contactGuestId)
{
    ChangeNotice notice(m_store, ModelChange::BookingGroup, ModelChange::Added);
    if (notice.refused())
        return 0;
    QWriteLocker locker(lock());
    // The guests are passed along because the repository holds no guest list of its own, and it
    // needs one to name the group.
    return notice.added(bookingRepo().createGroupBooking(bookingId, contactGuestId, d().guests));
}

bool BookingService::addBookingToGroup(int bookingId, int groupId)
{
    ChangeNotice notice(m_store, ModelChange::Booking, ModelChange::Changed);
    if (notice.refused())
        return false;
    QWriteLocker locker(lock());
    return notice.done(bookingRepo().addBookingToGroup(bookingId, groupId, d().guests), bookingId);
}

bool BookingService::removeBookingFromGroup(int bookingId)
{
    ChangeNotice notice(m_store, ModelChange::Booking, ModelChange::Changed);
    if (notice.refused())
        return false;
    QWriteLocker locker(lock());
    return notice.done(bookingRepo().removeBookingFromGroup(bookingId), bookingId);
}

// On success the two new bookings replace the original; on failure both parts have id 0. The split
// itself gets no undo entry.
QPair<Booking, Booking> BookingService::splitBooking(int bookingId, const QDateTime &splitPoint)
{
    ChangeNotice notice(m_store, ModelChange::Booking, ModelChange::Added);
    if (notice.refused())
        return {};
    QWriteLocker locker(lock());
    // Done before the outcome is known; after a failed split the cached values merely have to be
    // worked out again.
    m_store.resetCaches(); // the split stay's city tax no longer applies
    const QPair<Booking, Booking> parts =
        bookingRepo().splitBooking(bookingId, splitPoint, d().group(ModelData::BookingSettings));
    if (parts.first.id > 0) {
        // The original goes, two new bookings come; one notice tells both.
        notice.add(parts.first.id);
        notice.add(parts.second.id);
        // Entries of the original would now act on a booking that is gone.
        m_undoStack.removeIf([bookingId](const BookingUndoEntry &entry) {
            // An entry goes as a whole even if it names other bookings too: after splitting 12,
            // one that covers 11, 12 and 13 is dropped.
            const auto names = [bookingId](const Booking &booking) { return booking.id == bookingId; };
            return entry.before.id == bookingId || entry.after.id == bookingId
                   || std::any_of(entry.severalBefore.cbegin(), entry.severalBefore.cend(), names);
        });
    }
    return parts;
}

// ---- Main booking and related bookings -------------------------------------

int BookingService::mainBookingIdNoLock(int bookingId) const
{
    return bookingRepo().mainBookingId(bookingId);
}

QSet<int> BookingService::relatedBookingIdsNoLock(int bookingId) const
{
    return bookingRepo().relatedBookingIds(bookingId);
}

// Locks and then calls the NoLock form, which code already holding the lock uses directly.
int BookingService::mainBookingId(int bookingId) const
{
    QReadLocker locker(lock());
    return mainBookingIdNoLock(bookingId);
}

QSet<int> BookingService::relatedBookingIds(int bookingId) const
{
    QReadLocker locker(lock());
    return relatedBookingIdsNoLock(bookingId);
}

// ---- Batches ---------------------------------------------------------------

void BookingService::batch(const std::function<void(BookingBatch &)> &work)
{
    // All edits of `work` share this notice and one write lock, so readers who take the lock see
    // none or all of them. If the notice is refused, `work` never runs. Nothing is rolled back
    // here: edits made before `work` stops early stay.
    ChangeNotice notice(m_store, ModelChange::Booking, ModelChange::Changed);
    if (notice.refused())
        return;
    QWriteLocker locker(lock());
    BookingBatch editor(*this, d(), notice);
    work(editor);
}

// Sees the edits already made in this batch, since they go straight to the repository.
const Booking *BookingBatch::booking(int id) const
{
    return std::as_const(m_service.bookingRepo()).bookingById(id);
}

// Prices the booking and gives it a code as a single add does, but records no undo entry.
int BookingBatch::add(Booking &booking)
{
    m_service.priceNoLock(booking, nullptr);
    return m_notice.added(m_service.addBookingNoLock(booking));
}

// Stores the booking as given: unlike BookingService::updateBooking it does not price it again and
// records no undo entry. A changed status still reaches the group through the repository.
bool BookingBatch::update(const Booking &booking)
{
    if (!m_service.bookingRepo().updateBooking(booking))
        return false;
    m_service.m_store.resetCaches(); // new dates or room change the city tax
    m_notice.add(booking.id);
    return true;
}
