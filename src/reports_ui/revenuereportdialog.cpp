/*
 * Turns the rows of RevenueReport into table, charts, summary and CSV for the chosen grouping. The
 * constructor sets the default grouping and then starts the first refresh through
 * finishConstruction. Each calculation stores the grouping with the rows, and the other steps work
 * from those stored results without asking the store for bookings again.
 */
#include "reports_ui/revenuereportdialog.h"

RevenueReportDialog::RevenueReportDialog(DataStore *store, QWidget *parent)
    : ReportDialogWithRows(store,
                           Texts::named(tr("Umsatz-Report"), QStringLiteral("umsatz"),
                                        tr("Der Umsatz-Report wurde erfolgreich nach %1 exportiert.")),
                           parent)
{
    m_period = addSelector(tr("Periode:"), {{tr("Täglich"), RevenueReport::Daily},
                                            {tr("Wöchentlich"), RevenueReport::Weekly},
                                            {tr("Monatlich"), RevenueReport::Monthly},
                                            {tr("Jährlich"), RevenueReport::Yearly}});
    // Selected by its data, so the order of the entries may change. It comes before
    // finishConstruction, so the first refresh already uses it and no extra one is triggered.
    m_period->setCurrentIndex(m_period->findData(RevenueReport::Monthly));
    setUpCharts(tr("Umsatz (€)"), 0, tr("Buchungen / Übernachtungen"), 2);
    finishConstruction();
}

void RevenueReportDialog::calculateRows(const DataStore &store, int year, int month)
{
    // Kept for summaryText, which has to name the grouping these rows were computed with.
    m_grouping = m_period->currentData().toInt();
    m_rows = RevenueReport::calculate(store, year, month, m_grouping);
}

void RevenueReportDialog::fillTable()
{
    setTableHeaders({tr("Periode"), tr("Buchungen"), tr("Übernachtungen"), tr("Gästenächte"), tr("Umsatz"),
                     tr("Ø Nachtpreis"), tr("Ø Buchungswert")});
    // No values are handed over with the cells, so the Excel export gets its numbers by reading
    // the shown texts back through TableExport::cellValue.
    for (const RevenueRow &row : m_rows)
        addTableRow({row.label, QString::number(row.bookings), QString::number(row.nights),
                     QString::number(row.guestNights), formatAmount(row.revenue), formatAmount(row.averageNightlyPrice),
                     formatAmount(row.averageBookingValue())});
}

void RevenueReportDialog::fillChart()
{
    setCharts(m_rows, [](const RevenueRow &row) { return ChartPoint{row.label, row.revenue, double(row.bookings)}; });
}

QString RevenueReportDialog::summaryText() const
{
    const RevenueRow sum = RevenueReport::total(m_rows);
    static const char *const words[] = {QT_TR_NOOP("Tages"), QT_TR_NOOP("Wochen"), QT_TR_NOOP("Monats"),
                                        QT_TR_NOOP("Jahres")};
    // The grouping is used as an index, so the words have to stand in the order of its values; the
    // limit to 0 to 3 keeps the access inside the array.
    const QString word = tr(words[qBound(0, m_grouping, 3)]);
    if (computedMonth() == 0)
        return tr("Jahr %1 — %2: %3, %4, Umsatz %5, Ø Nachtpreis %6")
            .arg(computedYear())
            .arg(word, countText(Counted::Bookings, sum.bookings), countText(Counted::Nights, sum.nights),
                 formatAmount(sum.revenue), formatAmount(sum.averageNightlyPrice));
    // Each arg call fills the lowest open numbers: the month takes %1, the year %2, and the last
    // call %3 to %7. Reordering the calls would shift the values.
    return tr("%1 %2 — %3: %4, %5, Umsatz %6, Ø Nachtpreis %7")
        .arg(monthName(computedMonth()))
        .arg(computedYear())
        .arg(word, countText(Counted::Bookings, sum.bookings), countText(Counted::Nights, sum.nights),
             formatAmount(sum.revenue), formatAmount(sum.averageNightlyPrice));
}

QStringList RevenueReportDialog::csvHeader() const
{
    return {tr("Periode"), tr("Buchungen"), tr("Übernachtungen"), tr("Gästenächte"), tr("Umsatz (€)"),
            tr("Ø Nachtpreis (€)"), tr("Ø Buchungswert (€)")};
}

QList<QList<ReportCsv::Cell>> RevenueReportDialog::csvRecords() const
{
    QList<QList<ReportCsv::Cell>> records;
    // Passes the unformatted figures, not the table's texts, in the column order of csvHeader.
    for (const RevenueRow &row : m_rows)
        records.append({ReportCsv::text(row.label), ReportCsv::integer(row.bookings), ReportCsv::integer(row.nights),
                        ReportCsv::integer(row.guestNights), ReportCsv::decimal(row.revenue),
                        ReportCsv::decimal(row.averageNightlyPrice), ReportCsv::decimal(row.averageBookingValue())});
    return records;
}
