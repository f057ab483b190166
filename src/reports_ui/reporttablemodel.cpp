/*
 * Collects a report's rows in a fill set beside the shown one and swaps them in on publish, which
 * the base class then reads through headers and computeLines.
 */
#include "reports_ui/reporttablemodel.h"

ReportTableModel::ReportTableModel(QObject *parent)
    : LineTableModel(parent)
{
    setOwnSource(true);
}

void ReportTableModel::beginFill()
{
    m_fillHeaders.clear();
    m_fill.clear();
    m_fillKeys.clear();
}

void ReportTableModel::setFillHeaders(const QStringList &headers)
{
    m_fillHeaders = headers;
}

void ReportTableModel::addFillRow(const QStringList &cells, const QList<QVariant> &values, int valueRole)
{
    Line line;
    const QString first = cells.value(0);
    // Keys have to differ within a table: if "101" comes three times, the rows get the keys "101",
    // "101#1" and "101#2".
    const int seen = m_fillKeys[first]++;
    line.key = seen == 0 ? first : first + QLatin1Char('#') + QString::number(seen);
    for (int column = 0; column < cells.size(); ++column) {
        Cell cell = textCell(cells.at(column));
        if (column < values.size() && values.at(column).isValid())
            cell.insert(valueRole, values.at(column));
        line.cells.append(cell);
    }
    m_fill.append(line);
}

void ReportTableModel::setFillRole(int column, int role, const QVariant &value)
{
    if (m_fill.isEmpty())
        return;
    QList<Cell> &cells = m_fill.last().cells;
    for (int c = 0; c < cells.size(); ++c) {
        if (column < 0 || c == column)
            cells[c].insert(role, value);
    }
}

void ReportTableModel::publish()
{
    // Set before reload or update, because computeLines returns m_lines.
    m_lines = m_fill;
    // Other columns are another table.
    if (m_fillHeaders != m_headers) {
        m_headers = m_fillHeaders;
        // With changed headers the old rows cannot be matched column by column, so the table is
        // loaded anew.
        reload();
        return;
    }
    update(Touch::everything());
}
