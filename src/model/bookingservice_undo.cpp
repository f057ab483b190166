// Undo and redo of booking changes.
#include "model/bookingservice.h"

#include <QCoreApplication>

namespace {

// Set while an entry is being applied, cleared on every way out.
class ReplayGuard
{
public:
    explicit ReplayGuard(bool &flag) : m_flag(flag) { m_flag = true; }
    ~ReplayGuard() { m_flag = false; }
    ReplayGuard(const ReplayGuard &) = delete;
    ReplayGuard &operator=(const ReplayGuard &) = delete;

private:
    bool &m_flag;
};

BookingUndoEntry nothingToDo(const QString &description)
{
    return BookingUndoEntry(BookingUndoEntry::Changed, Booking(), Booking(), description);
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

BookingUndoEntry BookingService::undo()
{
    if (!canUndo())
        return nothingToDo(QStringLiteral("Nichts zum Rückgängig machen"));
    const BookingUndoEntry entry = m_undoStack.undo();
    ReplayGuard replay(m_undoReplaying);
    switch (entry.action) {
    case BookingUndoEntry::Added:
        deleteBooking(entry.after.id);
        break;
    case BookingUndoEntry::Changed:
    case BookingUndoEntry::ChangedOther:
        updateBooking(entry.before);
        break;
    case BookingUndoEntry::Deleted: {
        Booking restored = entry.before; // keeps its id
        addBooking(restored);
        break;
    }
    default:
        break;
    }
    return entry;
}

BookingUndoEntry BookingService::redo()
{
    if (!canRedo())
        return nothingToDo(QStringLiteral("Nichts zum Wiederholen"));
    const BookingUndoEntry entry = m_undoStack.redo();
    ReplayGuard replay(m_undoReplaying);
    switch (entry.action) {
    case BookingUndoEntry::Added: {
        Booking restored = entry.after;
        addBooking(restored);
        break;
    }
    case BookingUndoEntry::Changed:
    case BookingUndoEntry::ChangedOther:
        updateBooking(entry.after);
        break;
    case BookingUndoEntry::Deleted:
        deleteBooking(entry.before.id);
        break;
    default:
        break;
    }
    return entry;
}

void BookingService::pushUndo(const BookingUndoEntry &entry)
{
    if (m_undoReplaying)
        return;
    m_undoStack.push(entry);
}

void BookingService::clearUndo()
{
    m_undoStack.clear();
}

void BookingService::recordBookingChange(int action, const Booking &before, const Booking &after)
{
    if (m_undoReplaying)
        return;
    QString description;
    switch (action) {
    case BookingUndoEntry::Added:
        description = QCoreApplication::translate("DataStore", "Buchung #%1 angelegt").arg(after.id);
        break;
    case BookingUndoEntry::Deleted:
        description = QCoreApplication::translate("DataStore", "Buchung #%1 gelöscht").arg(before.id);
        break;
    default:
        description = QCoreApplication::translate("DataStore", "Buchung #%1 geändert").arg(after.id);
        break;
    }
    pushUndo(BookingUndoEntry(action, before, after, description));
}
