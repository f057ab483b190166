/*
 * Turns the payments between two dates into table lines and keeps the computed result, sums
 * included, for the totals and the export. A new range reloads the lines, and computeLines renews
 * the result and the lines in one go.
 */
#include "app/cashbooktablemodel.h"

#include "documents/currencyformat.h"
#include "foundation/money.h"

#include <QColor>

CashBookTableModel::CashBookTableModel(QObject *parent)
    : LineTableModel(parent)
{
}

void CashBookTableModel::setRange(const QDate &from, const QDate &to)
{
    m_from = from;
    m_to = to;
    reload();
}

QStringList CashBookTableModel::headers() const
{
    return {tr("Datum"), tr("Buchungs-Nr"), tr("Gast"), tr("Zimmer"), tr("Zweck"), tr("Betrag"), tr("Methode")};
}

QList<LineTableModel::Line> CashBookTableModel::computeLines() const
{
    // Kept in a member although the method is const, because the result is read again after the
    // lines are built.
    m_result = CashBook::compute(*dataStore(), m_from, m_to);
    QList<Line> lines;
    lines.reserve(m_result.rows.size());
    const CurrencyFormat money = CurrencyFormat::fromDataStore(dataStore());
    for (const CashBook::Row &row : std::as_const(m_result.rows)) {
        Line line;
        line.key = row.key;
        for (int column = 0; column < row.cells.size(); ++column) {
            // The export keeps the plain amount; the list shows the money text.
            if (column != 5) {
                line.cells.append(textCell(row.cells.at(column)));
                continue;
            }
            // Column 5, counted from 0, is "Betrag" in headers(); moving that header means
            // changing the index too. The text comes from amountCents, the colour from the expense
            // flag.
            Cell cell = textCell(money.format(Money::toEuros(row.amountCents)));
            cell.insert(Qt::ForegroundRole,
                        QColor(row.expense ? QStringLiteral("#f44336") : QStringLiteral("#4caf50")));
            line.cells.append(cell);
        }
        lines.append(line);
    }
    return lines;
}
