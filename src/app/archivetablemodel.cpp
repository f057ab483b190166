/*
 * Turns the archive rows of one year and status into table lines. computeLines() also keeps the
 * raw rows in m_rows, so the export can work from the plain values behind the lines computed last.
 */
#include "app/archivetablemodel.h"

#include "documents/currencyformat.h"
#include "foundation/money.h"

#include <QColor>

ArchiveTableModel::ArchiveTableModel(QObject *parent)
    : LineTableModel(parent)
{
}

void ArchiveTableModel::setChoice(int year, int status)
{
    m_year = year;
    m_status = status;
    reload();
}

QStringList ArchiveTableModel::headers() const
{
    return {tr("Buchung"), tr("Zeitraum"), tr("Gast"), tr("Zimmer"), tr("Status"), tr("Umsatz"), tr("Rechnung")};
}

QList<LineTableModel::Line> ArchiveTableModel::computeLines() const
{
    m_rows = ArchiveList::rows(*dataStore(), m_year, m_status);
    QList<Line> lines;
    lines.reserve(m_rows.size());
    const CurrencyFormat money = CurrencyFormat::fromDataStore(dataStore());
    for (const ArchiveList::Row &row : std::as_const(m_rows)) {
        Line line;
        line.key = QString::number(row.bookingId);
        // Columns go by position: 4 is the status, coloured by its value, and 5 the revenue,
        // formatted from cents. The order of the cells has to match headers().
        for (int column = 0; column < row.cells.size(); ++column) {
            // The export keeps the plain amount; the list shows the money text.
            Cell cell = textCell(column == 5 ? money.format(Money::toEuros(row.totalCents))
                                             : row.cells.at(column));
            if (column == 0)
                cell.insert(BookingIdRole, row.bookingId);
            if (column == 4)
                cell.insert(Qt::ForegroundRole, QColor(ArchiveList::statusColor(row.status)));
            line.cells.append(cell);
        }
        lines.append(line);
    }
    // Only one cell is given, which the dialog spans across the columns. m_rows stays empty, and
    // that is how showsNothingLine() tells this line from a single booking.
    if (lines.isEmpty()) {
        Cell cell = textCell(tr("Keine archivierten Buchungen für diesen Zeitraum"));
        cell.insert(Qt::ForegroundRole, QColor(QStringLiteral("#888888")));
        lines.append({QStringLiteral("none"), {cell}});
    }
    return lines;
}
