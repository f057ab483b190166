/*
 * Serves a replaceable list of guest rows to a Qt view and maps between row numbers and guest ids.
 * setRows swaps the whole list and empties the id index, which rowOfGuest fills again when next
 * asked, so the index cannot point into an older list.
 */
#include "masterdata/guestlistmodel.h"

GuestListModel::GuestListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void GuestListModel::setRows(QList<Row> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_rowById.clear();
    endResetModel();
}

int GuestListModel::guestIdAt(int row) const
{
    // 0 stands for no such row, also for the -1 that rowOfGuest gives for an unlisted guest.
    return (row >= 0 && row < m_rows.size()) ? m_rows.at(row).id : 0;
}

int GuestListModel::rowOfGuest(int guestId) const
{
    if (m_rowById.isEmpty() && !m_rows.isEmpty()) {
        m_rowById.reserve(m_rows.size());
        // Goes from the last row up because insert overwrites: with id 7 in rows 2 and 5, 5 is
        // stored first and then replaced by 2.
        for (int i = int(m_rows.size()) - 1; i >= 0; --i)
            m_rowById.insert(m_rows.at(i).id, i); // the first row of an id wins
    }
    return m_rowById.value(guestId, -1);
}

int GuestListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GuestListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant GuestListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const Row &row = m_rows.at(index.row());
    const bool nameColumn = index.column() == 0;
    switch (role) {
    case Qt::DisplayRole:
        return nameColumn ? row.name : row.firstName;
    case Qt::UserRole:
        return nameColumn ? QVariant(row.id) : QVariant();
    case Qt::ToolTipRole:
        return (nameColumn && !row.toolTip.isEmpty()) ? QVariant(row.toolTip) : QVariant();
    default:
        return QVariant();
    }
}

QVariant GuestListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == 0 ? tr("Name") : tr("Vorname");
}
