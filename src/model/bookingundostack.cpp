#include "model/bookingundostack.h"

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
    return BookingUndoEntry(BookingUndoEntry::Changed, Booking(), Booking(),
                            QStringLiteral("Fehler"));
}

BookingUndoEntry BookingUndoStack::undo()
{
    if (!canUndo())
        return placeholder();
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
