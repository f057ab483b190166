/*
 * Shows where guests come from, one row per origin, as a table, two charts, a summary and CSV
 * records. calculateRows() fills m_rows for the chosen time and grouping, and the other overrides
 * only read that list. The grouping changes what counts as an origin, while the columns stay the
 * same.
 */
#include "reports_ui/guestoriginreportdialog.h"

#include "foundation/numbertext.h"

GuestOriginReportDialog::GuestOriginReportDialog(DataStore *store, QWidget *parent)
    : ReportDialogWithRows(store,
                           Texts::named(tr("Gast-Herkunft"), QStringLiteral("gastherkunft"),
                                        tr("Die Gast-Herkunft wurde erfolgreich nach %1 exportiert.")),
                           parent)
{
    m_grouping = addSelector(tr("Gruppierung:"), {{tr("Land"), GuestOriginReport::Country},
                                                  {tr("Bundesland (nur DE)"), GuestOriginReport::FederalState},
                                                  {tr("Land + Bundesland"), GuestOriginReport::CountryAndState}});
    setUpCharts(tr("Gäste"), 0, tr("Umsatz (€)"), 1);
    finishConstruction();
}

void GuestOriginReportDialog::calculateRows(const DataStore &store, int year, int month)
{
    // The grouping travels as item data, so the translated texts of the selector do not matter
    // here.
    m_rows = GuestOriginReport::calculate(store, year, month, m_grouping->currentData().toInt());
}

void GuestOriginReportDialog::fillTable()
{
    setTableHeaders({tr("Herkunft"), tr("Gäste"), tr("Buchungen"), tr("Übernachtungen"), tr("Umsatz"),
                     tr("Ø Nächte/Buchung")});
    for (const GuestOriginRow &row : m_rows)
        addTableRow({row.origin, QString::number(row.guests), QString::number(row.bookings), QString::number(row.stays),
                     formatAmount(row.revenue), NumberText::format(row.averageStays, 1)});
}

void GuestOriginReportDialog::fillChart()
{
    // The guest count is cast because braces refuse an implicit integer to double conversion.
    setCharts(m_rows,
              [](const GuestOriginRow &row) { return ChartPoint{row.origin, double(row.guests), row.revenue}; });
}

QString GuestOriginReportDialog::summaryText() const
{
    // One arg() call with all six texts replaces the markers in a single pass, so a percent sign
    // with a digit inside a text is not taken for a marker. The number of origins is the number of
    // rows.
    const GuestOriginRow sum = GuestOriginReport::total(m_rows);
    return tr("%1 — %2, %3, %4, %5, Umsatz %6")
        .arg(periodHeading(), countText(Counted::Origins, m_rows.size()), countText(Counted::Guests, sum.guests),
             countText(Counted::Bookings, sum.bookings), countText(Counted::Nights, sum.stays),
             formatAmount(sum.revenue));
}

QStringList GuestOriginReportDialog::csvHeader() const
{
    return {tr("Herkunft"),       tr("Gäste"),      tr("Buchungen"),
            tr("Übernachtungen"), tr("Umsatz (€)"), tr("Ø Nächte/Buchung")};
}

QList<QList<ReportCsv::Cell>> GuestOriginReportDialog::csvRecords() const
{
    // The cells must follow the six headings of csvHeader() in order.
    QList<QList<ReportCsv::Cell>> records;
    for (const GuestOriginRow &row : m_rows)
        records.append({ReportCsv::text(row.origin), ReportCsv::integer(row.guests), ReportCsv::integer(row.bookings),
                        ReportCsv::integer(row.stays), ReportCsv::decimal(row.revenue),
                        ReportCsv::decimal(row.averageStays, 1)});
    return records;
}
