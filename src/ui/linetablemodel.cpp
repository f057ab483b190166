/*
 * Turns lines computed as a whole into rows of a record table by giving each key a number that
 * serves as the record id. currentIds() runs computeLines() and keeps the result in m_fresh, while
 * cell() reads m_shown, the lines the view knows. refreshRow() and forget() carry single lines
 * from the first to the second; after forgetAll() the next currentIds() takes over all of them.
 */
#include "ui/linetablemodel.h"

LineTableModel::Cell LineTableModel::textCell(const QString &text)
{
    Cell cell;
    cell.insert(Qt::DisplayRole, text);
    return cell;
}

LineTableModel::LineTableModel(QObject *parent)
    : RecordTableModel(parent)
{
}

int LineTableModel::idOfKey(const QString &key) const
{
    auto it = m_idOfKey.constFind(key);
    if (it != m_idOfKey.constEnd())
        return it.value();
    // Keys are not taken out again, so the size gives a free number: with three keys known, the
    // next one gets 4.
    const int id = int(m_idOfKey.size()) + 1;
    m_idOfKey.insert(key, id);
    m_keyOfId.insert(id, key);
    return id;
}

int LineTableModel::rowOfKey(const QString &key) const
{
    const auto it = m_idOfKey.constFind(key);
    // Looks the key up without idOfKey(), so asking for an unknown key does not give it a number.
    return it == m_idOfKey.constEnd() ? -1 : rowOfId(it.value());
}

QString LineTableModel::keyAt(int row) const
{
    return m_keyOfId.value(idAt(row));
}

LineTableModel::Line LineTableModel::lineAt(int row) const
{
    return m_shown.value(idAt(row));
}

QList<int> LineTableModel::currentIds() const
{
    const QList<Line> lines = computeLines();
    QList<int> ids;
    ids.reserve(lines.size());
    m_fresh.clear();
    for (const Line &line : lines) {
        const int id = idOfKey(line.key);
        // A repeated key keeps its first line, so an id occurs once in the list.
        if (m_fresh.contains(id))
            continue;
        ids.append(id);
        m_fresh.insert(id, line);
    }
    // After a reset the view reads every line anew.
    if (m_shownStale) {
        m_shown = m_fresh;
        m_shownStale = false;
    }
    return ids;
}

QVariant LineTableModel::cell(int id, int column, int role) const
{
    const auto it = m_shown.constFind(id);
    if (it == m_shown.constEnd() || column < 0 || column >= it->cells.size())
        return QVariant();
    const Cell &cell = it->cells.at(column);
    // Editing starts from the displayed value; an entry a line holds under EditRole is not read.
    if (role == Qt::EditRole)
        role = Qt::DisplayRole;
    return cell.value(role);
}

void LineTableModel::forget(int id)
{
    // A line that came shows what was computed; one that went is dropped.
    const auto it = m_fresh.constFind(id);
    if (it == m_fresh.constEnd())
        m_shown.remove(id);
    else
        m_shown.insert(id, it.value());
}

void LineTableModel::forgetAll()
{
    m_shown.clear();
    m_shownStale = true;
}

bool LineTableModel::refreshRow(int id)
{
    const Line fresh = m_fresh.value(id);
    const auto it = m_shown.find(id);
    // The result tells whether m_shown changed, so an equal line is reported as nothing new.
    if (it != m_shown.end() && it.value() == fresh)
        return false;
    m_shown.insert(id, fresh);
    return true;
}
