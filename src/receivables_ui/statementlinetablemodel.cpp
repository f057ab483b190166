/*
 * Maps table rows to indexes into a statement and passes each cell request on to the callback
 * given at construction. setLines() decides which lines are shown and in what order; lineAt() and
 * rowOf() translate between the two numberings.
 */
#include "receivables_ui/statementlinetablemodel.h"

StatementLineTableModel::StatementLineTableModel(const QStringList &headers, Cell cell, QObject *parent)
    : QAbstractTableModel(parent)
    , m_headers(headers)
    , m_cell(std::move(cell))
{
}

void StatementLineTableModel::setLines(const QList<int> &lines)
{
    // The whole mapping changes at once, so views are told to drop what they hold about the old
    // rows.
    beginResetModel();
    m_lines = lines;
    endResetModel();
}

int StatementLineTableModel::lineAt(int row) const
{
    return row >= 0 && row < m_lines.size() ? m_lines.at(row) : -1;
}

int StatementLineTableModel::rowOf(int line) const
{
    return int(m_lines.indexOf(line));
}

int StatementLineTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_lines.size());
}

int StatementLineTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant StatementLineTableModel::data(const QModelIndex &index, int role) const
{
    // Calling an empty std::function would throw, so a model without a callback shows empty cells.
    if (!index.isValid() || index.row() >= m_lines.size() || !m_cell)
        return QVariant();
    return m_cell(m_lines.at(index.row()), index.column(), role);
}

QVariant StatementLineTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headers.size())
        return m_headers.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}
