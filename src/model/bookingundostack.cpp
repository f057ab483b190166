/*
 * Keeps recorded booking changes in one list with a position in it: entries up to m_index can be
 * undone, those behind it redone. undo and redo move that position and return a copy of the entry;
 * applying it to the bookings is left to the caller. Every method that adds or drops entries
 * adjusts m_index too, so that it stays between -1 and the last position.
 */
#include "model/bookingundostack.h"

bool BookingAttachments::isEmpty() const
{
    return payments.isEmpty() && services.isEmpty() && guests.isEmpty() && offerIds.isEmpty()
           && confirmationIds.isEmpty() && invoiceIds.isEmpty();
}

BookingUndoEntry::BookingUndoEntry()
    : time(QDateTime::currentDateTime())
{
}

BookingUndoEntry::BookingUndoEntry(int action_, const Booking &before_, const Booking &after_,
                                   const QString &description_)
    : action(action_)
    , before(before_)
    , after(after_)
    , time(QDateTime::currentDateTime())
    , description(description_)
{
}

BookingUndoStack::BookingUndoStack(int limit)
    : m_limit(limit)
{
}

void BookingUndoStack::push(const BookingUndoEntry &entry)
{
    while (m_entries.size() > m_index + 1)
        m_entries.removeLast();
    m_entries.append(entry);
    ++m_index;
    // Past the limit the oldest entry goes and the index follows: with limit 50, the 51st push
    // raises it to 50, then back to 49.
    if (m_entries.size() > m_limit) {
        m_entries.removeFirst();
        --m_index;
    }
}

bool BookingUndoStack::canUndo() const
{
    return m_index >= 0;
}

bool BookingUndoStack::canRedo() const
{
    return m_index < m_entries.size() - 1;
}

BookingUndoEntry BookingUndoStack::placeholder()
{
    // Looks like an ordinary Changed entry with two default bookings, so callers need canUndo or
    // canRedo to tell it apart.
    return BookingUndoEntry(BookingUndoEntry::Changed, Booking(), Booking(),
                            QStringLiteral("Fehler"));
}

BookingUndoEntry BookingUndoStack::undo()
{
    if (!canUndo())
        return placeholder();
    // Reads first, then steps back; undoing entry 0 leaves -1, which canUndo reports as nothing
    // left.
    return m_entries.at(m_index--);
}

BookingUndoEntry BookingUndoStack::redo()
{
    if (!canRedo())
        return placeholder();
    return m_entries.at(++m_index);
}

QString BookingUndoStack::undoText() const
{
    return canUndo() ? m_entries.at(m_index).description : QString();
}

QString BookingUndoStack::redoText() const
{
    return canRedo() ? m_entries.at(m_index + 1).description : QString();
}

void BookingUndoStack::clear()
{
    m_entries.clear();
    m_index = -1;
}

BookingUndoEntry BookingUndoStack::at(int position) const
{
    if (position < 0 || position >= m_entries.size())
        return placeholder();
    return m_entries.at(position);
}

void BookingUndoStack::replace(int position, const BookingUndoEntry &entry)
{
    if (position >= 0 && position < m_entries.size())
        m_entries[position] = entry;
}

void BookingUndoStack::removeAt(int position)
{
    if (position < 0 || position >= m_entries.size())
        return;
    m_entries.removeAt(position);
    // With m_index 3, removing 1 or 3 gives 2, while removing 4 leaves it alone.
    if (position <= m_index)
        --m_index;
}

int BookingUndoStack::removeIf(const std::function<bool(const BookingUndoEntry &)> &predicate)
{
    int removed = 0;
    // Backwards, because a removal shifts only the later positions, which are already checked.
    for (int position = int(m_entries.size()) - 1; position >= 0; --position) {
        if (predicate(m_entries.at(position))) {
            removeAt(position);
            ++removed;
        }
    }
    return removed;
}

void BookingUndoStack::forEach(const std::function<void(BookingUndoEntry &)> &change)
{
    for (BookingUndoEntry &entry : m_entries)
        change(entry);
}
