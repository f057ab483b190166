/*
 * Shows occupancy figures as a table with coloured rates, two charts, a summary and CSV records.
 * calculateRows() fills m_rows for the chosen year and month, where month 0 stands for the whole
 * year, and the table, charts, summary and CSV records are built from that list. Rates are
 * percentages, not fractions.
 */
#include "reports_ui/occupancyreportdialog.h"

#include "foundation/numbertext.h"


namespace {

QString percent(double rate)
{
    return NumberText::percent(rate, 1);
}


} // namespace

OccupancyReportDialog::OccupancyReportDialog(DataStore *store, QWidget *parent)
    : ReportDialogWithRows(store,
                           Texts::named(tr("Belegungsstatistik"), QStringLiteral("belegungsstatistik"),
                                        tr("Die Statistik wurde erfolgreich nach %1 exportiert.")),
                           parent)
{
    m_view = addSelector(tr("Ansicht:"), {{tr("Nach Zimmer"), 0}, {tr("Nach Monat"), 1}});
    setUpCharts(tr("Belegungsrate (%)"), 0, tr("Umsatz (€)"), 0);
    finishConstruction();
}

// Compares the rate unrounded: 80.0 is green, 79.99 still orange and 49.99 red. The higher limit
// must be tested first, or a rate of 90 would come out orange.
QColor OccupancyReportDialog::rateColour(double rate)
{
    if (rate >= 80.0)
        return QColor(QStringLiteral("#2e7d32"));
    if (rate >= 50.0)
        return QColor(QStringLiteral("#f57c00"));
    return QColor(QStringLiteral("#c62828"));
}

void OccupancyReportDialog::calculateRows(const DataStore &store, int year, int month)
{
    m_rows = OccupancyReport::calculate(store, year, month);
}

void OccupancyReportDialog::fillTable()
{
    const bool byRoom = monthSelector()->currentData().toInt() != 0 && m_view->currentData().toInt() == 0;
    if (byRoom)
        setTableHeaders({tr("Zimmer"), tr("Nächte gesamt"), tr("Belegte Nächte"), tr("Belegungsrate"), tr("Buchungen"),
                         tr("Gäste"), tr("Umsatz")});
    else
        setTableHeaders({tr("Monat"), tr("Zimmernächte gesamt"), tr("Belegte Nächte"), tr("Belegungsrate"),
                         tr("Buchungen"), tr("Gäste"), tr("Umsatz")});
    for (const OccupancyRow &row : m_rows) {
        addTableRow({row.label, QString::number(row.roomNights), QString::number(row.occupiedNights),
                     percent(row.rate()), QString::number(row.bookings),
                     QString::number(row.guests), formatAmount(row.revenue)});
        // The role goes to the row added last, so the colour must be set before the next
        // addTableRow(). Column 3, counted from 0, is the rate.
        setLastRowRole(3, Qt::ForegroundRole, rateColour(row.rate()));
    }
}

void OccupancyReportDialog::fillChart()
{
    setCharts(m_rows, [](const OccupancyRow &row) { return ChartPoint{row.label, row.rate(), row.revenue}; });
}

QString OccupancyReportDialog::summaryText() const
{
    // The overall rate comes from rate() of this total row, the same method that gives the rates
    // in the table.
    const OccupancyRow total = OccupancyReport::total(m_rows);
    if (computedMonth() == 0)
        return tr("Jahr %1: %2, %3, Ø Belegung %4, Umsatz %5")
            .arg(computedYear())
            .arg(countText(Counted::Bookings, total.bookings), countText(Counted::Guests, total.guests),
                 percent(total.rate()), formatAmount(total.revenue));
    // The year goes in alone because the arg() overload for several values takes strings only.
    // Each call fills the lowest markers left: the month name %1, the year %2, then the four texts
    // %3 to %6.
    return tr("%1 %2: %3, %4, Ø Belegung %5, Umsatz %6")
        .arg(monthName(computedMonth()))
        .arg(computedYear())
        .arg(countText(Counted::Bookings, total.bookings), countText(Counted::Guests, total.guests),
             percent(total.rate()), formatAmount(total.revenue));
}

QStringList OccupancyReportDialog::csvHeader() const
{
    // The rows are months for a whole year and rooms for a single month, so the first two headings
    // change with them.
    const QString first = computedMonth() == 0 ? tr("Monat") : tr("Zimmer");
    const QString second = computedMonth() == 0 ? tr("Zimmernächte gesamt") : tr("Nächte gesamt");
    return {first, second, tr("Belegte Nächte"), tr("Belegungsrate (%)"), tr("Buchungen"), tr("Gäste"), tr("Umsatz (€)")};
}

QList<QList<ReportCsv::Cell>> OccupancyReportDialog::csvRecords() const
{
    QList<QList<ReportCsv::Cell>> records;
    // The rate is written as a plain number; its percent sign stands in the heading.
    for (const OccupancyRow &row : m_rows)
        records.append({ReportCsv::text(row.label), ReportCsv::integer(row.roomNights),
                        ReportCsv::integer(row.occupiedNights), ReportCsv::decimal(row.rate()),
                        ReportCsv::integer(row.bookings), ReportCsv::integer(row.guests),
                        ReportCsv::decimal(row.revenue)});
    return records;
}
