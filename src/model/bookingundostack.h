#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "model/booking.h"

// One recorded booking change: the booking before and after it.
struct BookingUndoEntry
{
    enum Action { Added = 0, Changed = 1, Deleted = 2, ChangedOther = 3 };

    int action = Changed;
    Booking before; // not read for Added
    Booking after;  // not read for Deleted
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

    int count() const { return int(m_entries.size()); }
    int index() const { return m_index; }
    int limit() const { return m_limit; }

private:
    static BookingUndoEntry placeholder();

    QList<BookingUndoEntry> m_entries; // oldest first
    int m_index = -1;                  // entry the next undo reverts
    int m_limit;
};
