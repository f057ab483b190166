#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "model/booking.h"
#include "model/bookingitems.h"
#include "model/guestside.h"
#include "model/referencerecords.h"

#include <functional>
#include <optional>

// What hung on a booking when it was removed, so that bringing the
// booking back brings these back too. Documents outlive their booking,
// detached; only their ids are kept, to link them again.
struct BookingAttachments
{
    QList<Payment> payments;
    QList<Service> services;
    QList<BookingGuest> guests;
    QList<int> offerIds;
    QList<int> confirmationIds;
    QList<int> invoiceIds;

    bool isEmpty() const;
};

// A booking group as one action over several bookings found and left it;
// missing on one side when the action made or removed it.
struct BookingGroupState
{
    int id = 0;
    std::optional<BookingGroup> before;
    std::optional<BookingGroup> after;
};

// One recorded booking change: the booking before and after it.
struct BookingUndoEntry
{
    // StatusAlone: only this booking's status changed; replaying it must
    // not hand the status on to the rest of its group.
    // Several: one action changed several bookings (or a group record);
    // they are in the lists below, `before` and `after` hold the first.
    enum Action { Added = 0, Changed = 1, Deleted = 2, ChangedOther = 3, StatusAlone = 4, Several = 5 };

    int action = Changed;
    Booking before; // not read for Added
    Booking after;  // not read for Deleted
    // Of the booking as it went: for Deleted when it was deleted, for
    // Added when an undo removed it.
    BookingAttachments attachments;
    // Several: each booking before and after (same order), each group.
    QList<Booking> severalBefore;
    QList<Booking> severalAfter;
    QList<BookingGroupState> groups;
    QDateTime time;
    QString description;

    BookingUndoEntry();
    BookingUndoEntry(int action, const Booking &before, const Booking &after,
                     const QString &description);
};

// Bounded linear history; pushing after an undo drops the redo part.
class BookingUndoStack
{
public:
    explicit BookingUndoStack(int limit = 50);

    void push(const BookingUndoEntry &entry);
    bool canUndo() const;
    bool canRedo() const;
    BookingUndoEntry undo();
    BookingUndoEntry redo();
    QString undoText() const;
    QString redoText() const;
    void clear();

    // The entry at a position (oldest first); a placeholder outside.
    BookingUndoEntry at(int position) const;
    // Puts a changed copy of an entry back in its place.
    void replace(int position, const BookingUndoEntry &entry);
    // Drops one entry; the undo position stays on the entry before it.
    void removeAt(int position);
    // Drops every entry the predicate picks; returns how many went.
    int removeIf(const std::function<bool(const BookingUndoEntry &)> &predicate);
    // Applies a change to every entry, for ids the model renumbered.
    void forEach(const std::function<void(BookingUndoEntry &)> &change);

    int count() const { return int(m_entries.size()); }
    int index() const { return m_index; }
    int limit() const { return m_limit; }

private:
    static BookingUndoEntry placeholder();

    QList<BookingUndoEntry> m_entries; // oldest first
    int m_index = -1;                  // entry the next undo reverts
    int m_limit;
};
