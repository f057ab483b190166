#pragma once

#include "model/modelservice.h"
#include "model/bookingundostack.h"
#include "model/recordselection.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QDateTime>
#include <QPair>
#include <QSet>

#include <functional>

class BookingService;

// Several booking changes under one write lock and one change signal, for
// importers. Nothing is recorded for undo.
class BookingBatch
{
public:
    const ModelData &data() const { return m_data; }
    const Booking *booking(int id) const;
    // Fills an empty portal code, then adds; returns the id.
    int add(Booking &booking);
    bool update(const Booking &booking);

private:
    friend class BookingService;
    BookingBatch(BookingService &service, const ModelData &data, ChangeNotice &notice)
        : m_service(service), m_data(data), m_notice(notice) {}
    BookingService &m_service;
    const ModelData &m_data;
    ChangeNotice &m_notice;
};

// The outcome of an undo or redo. An entry that cannot be applied any more
// (its booking is gone, or it would bring back a reference to a record
// that is gone) is dropped from the history and reported here.
struct BookingUndoResult
{
    bool applied = false;
    QString message;        // German: why it was not applied
    BookingUndoEntry entry; // the reverted (re-applied) entry
};

// What the next undo or redo would remove together with its booking, so
// that the caller can ask first.
struct BookingUndoLoss
{
    int bookingId = 0;
    int payments = 0;
    int services = 0;

    bool isEmpty() const { return payments == 0 && services == 0; }
};

// Bookings: the locking face of the booking repository, with labels,
// groups, the split and the undo stack of booking changes.
class BookingService : public ModelService
{
public:
    explicit BookingService(DataStore &store);

    // Fills an empty portal_access_code, then adds; returns the id. A stay
    // without a price takes its rates' (ReferenceData::priceByRates).
    int addBooking(Booking &booking);
    // A stay priced by its rates that moves or changes length keeps no
    // stale price: it is priced by the rates again.
    bool updateBooking(const Booking &booking);
    // Changes this booking's status alone: the rest of its group keeps
    // theirs, where an update hands a new status on to the whole group.
    bool setBookingStatus(int id, BookingStatus status);
    bool deleteBooking(int id);
    // The same for several bookings under one write lock and one change
    // signal. Each is looked up by id when its turn comes, so one that is
    // gone is passed over; a status change takes only bookings whose
    // stored status `qualifies` accepts. The ids changed, in given order.
    QList<int> setBookingStatuses(const QList<int> &ids, BookingStatus status,
                                  const std::function<bool(BookingStatus)> &qualifies);
    QList<int> deleteBookings(const QList<int> &ids);
    Booking *bookingById(int id);
    const Booking *bookingById(int id) const;

    QList<Booking> bookingsForRoom(int roomId) const;
    QList<Booking> bookingsForGuest(int guestId) const;
    // Booking counts (any status) of the guests, from the guest index under
    // one read lock; a guest without bookings maps to 0.
    QHash<int, int> bookingCountsForGuests(const QList<int> &guestIds) const;
    RecordSelection<Booking> bookingsInRange(const QDateTime &start, const QDateTime &end) const;
    // A superset, in list order, of the bookings whose days may touch the
    // days from..to, improper periods included; see BookingRepository.
    QList<Booking> bookingsNearDays(const QDate &from, const QDate &to) const;
    QList<Booking> bookingsInGroup(int groupId) const;
    bool isRoomAvailable(int roomId, const QDateTime &start, const QDateTime &end,
                         int ignoredId = 0) const;
    // The first booking in the way of [start, end) in the room; 0 when free.
    int blockingBookingId(int roomId, const QDateTime &start, const QDateTime &end,
                          int ignoredId = 0) const;
    bool overlapsOtherBooking(const Booking &booking, int ignoredId = 0) const;
    // German text naming the first booking in the way, or empty.
    QString conflictText(const Booking &booking, int ignoredId = 0) const;

    // Index upkeep without the lock: for the data-file reader and other
    // sections that already hold the write lock.
    void rebuildBookingIndexes();
    void invalidateBookingIndexes();

    // ---- Booking labels ----
    int addBookingLabel(BookingLabel &label);
    bool deleteBookingLabel(int id);
    BookingLabel *bookingLabelById(int id);
    QList<BookingLabel> bookingLabels() const;

    // ---- Booking groups and split ----
    int createGroupBooking(int bookingId, int contactGuestId = 0);
    bool addBookingToGroup(int bookingId, int groupId);
    bool removeBookingFromGroup(int bookingId);
    // First and second part; both with id 0 when the split is refused.
    QPair<Booking, Booking> splitBooking(int bookingId, const QDateTime &splitPoint);

    // ---- Main booking and related bookings ----
    int mainBookingId(int bookingId) const;
    QSet<int> relatedBookingIds(int bookingId) const;

    // ---- Undo stack ----
    // GUI thread only; not guarded by the model lock. undo() and redo()
    // call the locking booking operations, so never call them while the
    // lock is held. The booking add, update and delete record entries.

    bool canUndo() const;
    bool canRedo() const;
    QString undoText() const;
    QString redoText() const;
    // With nothing to undo (redo) the entry is a placeholder and nothing
    // is applied.
    BookingUndoResult undo();
    BookingUndoResult redo();
    // Payments and services that the next undo (redo) would delete with
    // the booking it removes; empty when it removes none.
    BookingUndoLoss undoLoss() const;
    BookingUndoLoss redoLoss() const;
    // A merged guest lives on as the kept one: the history follows.
    void remapUndoGuest(int fromGuestId, int toGuestId);
    // Ignored while an undo or redo is being applied.
    void pushUndo(const BookingUndoEntry &entry);
    // Runs `work`, which changes existing bookings through the operations
    // above (groups included), and records what it did to these bookings
    // and to their groups as one undo entry named `description`; one
    // booking changed alone gives a plain entry. The entries of the
    // operations themselves are left out. Takes no lock around `work`.
    void recordTogether(const QList<int> &bookingIds, const QString &description,
                        const std::function<void()> &work);
    void clearUndo();

    // Runs work with a batch editor under the write lock; one change signal
    // for all it did.
    void batch(const std::function<void(BookingBatch &)> &work);

    // ---- Lock-free forms (the caller holds the model lock) ----
    int addBookingNoLock(Booking &booking);
    int mainBookingIdNoLock(int bookingId) const;
    QSet<int> relatedBookingIdsNoLock(int bookingId) const;
    int bookingCountForGuestNoLock(int guestId) const;

private:
    friend class BookingBatch;
    // The price rules of addBooking and updateBooking; `before` is the
    // stored booking an update replaces.
    void priceNoLock(Booking &booking, const Booking *before) const;
    // Records a booking change unless an undo or redo is being applied.
    void recordBookingChange(int action, const Booking &before, const Booking &after,
                             const BookingAttachments &attachments = {});
    // Stores a changed copy of a booking; without spreadStatus its new
    // status stays its own. Records the change as `action`.
    bool replaceBookingNoLock(const Booking &booking, bool spreadStatus, int action);
    bool deleteBookingNoLock(int id);

    // ---- Undo replay (bookingservice_undo.cpp), under the write lock ----
    BookingAttachments attachmentsNoLock(int bookingId) const;
    void restoreAttachmentsNoLock(int bookingId, const BookingAttachments &attachments);
    // German text naming a record that is gone and that storing `restored`
    // over `current` (null: nothing stored) would point at again; empty
    // when there is none.
    QString goneReferenceNoLock(const Booking &restored, const Booking *current) const;
    // Applies one direction of an entry; the German reason when it cannot.
    QString replayNoLock(BookingUndoEntry &entry, bool undoing, ChangeNotice &notice);
    QString replaySeveralNoLock(const BookingUndoEntry &entry, bool undoing, ChangeNotice &notice);
    BookingUndoResult replay(int position, bool undoing);
    BookingUndoLoss lossAt(int position, bool undoing) const;

    BookingUndoStack m_undoStack{50};
    bool m_undoReplaying = false; // no undo entries while replaying
    bool m_undoCollecting = false; // nor while recordTogether runs its work
};
