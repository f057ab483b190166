/*
 * Shows city tax and lodging figures as a table, two charts, a summary and CSV records, per period
 * or per city. calculateRows() stores both lists in m_rows at once; viewRows() then picks the one
 * the view selector asks for and brings it into a common form for table, charts and CSV. The
 * summary goes past it, straight to the period rows.
 */
#include "reports_ui/citytaxreportdialog.h"

namespace {

ReportDialog::Texts cityTaxTexts()
{
    auto texts = ReportDialog::Texts::named(
        CityTaxReportDialog::tr("CityTax-Report"), QStringLiteral("citytax"),
        CityTaxReportDialog::tr("Der CityTax-Report wurde erfolgreich nach %1 exportiert."));
    texts.windowTitle = CityTaxReportDialog::tr("CityTax / Kurtaxe");
    texts.csvPattern = QStringLiteral("CityTax_Report_%1.csv");
    texts.decimalComma = true;
    return texts;
}

} // namespace

CityTaxReportDialog::CityTaxReportDialog(DataStore *store, QWidget *parent)
    : ReportDialogWithRows(store, cityTaxTexts(), parent)
{
    m_period = new PeriodSelector(this);
    addSelector(tr("Periode:"), m_period);
    m_view = addSelector(tr("Ansicht:"), {{tr("Nach Periode"), ByPeriod}, {tr("Nach Stadt"), ByCity}});
    setUpCharts(tr("CityTax (€)"), 0, tr("Beherbergungs-Umsatz (€)"), 2);
    // Both selectors must be set by now: calculateRows() and byCity() use them without a null
    // check.
    finishConstruction();
}

void CityTaxReportDialog::calculateRows(const DataStore &store, int year, int month)
{
    m_rows = CityTaxReport::calculate(store, year, month, m_period->grouping());
}

bool CityTaxReportDialog::byCity() const
{
    return m_view->currentData().toInt() == ByCity;
}

// Keeps just the figures of each row beside its city or label, so the callers need not know which
// view is chosen.
QList<QPair<QString, CityTaxFigures>> CityTaxReportDialog::viewRows() const
{
    QList<QPair<QString, CityTaxFigures>> rows;
    if (byCity()) {
        for (const CityTaxCityRow &row : m_rows.cities)
            rows.append({row.city, row});
    } else {
        for (const CityTaxPeriodRow &row : m_rows.periods)
            rows.append({row.label, row});
    }
    return rows;
}

// Also heads the table, so its eight columns must keep the order in which fillTable() and
// csvRecords() list the figures.
QStringList CityTaxReportDialog::csvHeader() const
{
    return {byCity() ? tr("Stadt") : tr("Periode"), tr("Buchungen"), tr("Übernachtungen"), tr("Gäste"), tr("CityTax"),
            tr("Netto-Beherbergung"), tr("Brutto-Beherbergung"), tr("Ø CityTax/Nacht")};
}

void CityTaxReportDialog::fillTable()
{
    setTableHeaders(csvHeader());
    for (const auto &[label, f] : viewRows())
        addTableRow({label, QString::number(f.bookings), QString::number(f.nights), QString::number(f.guests),
                     formatAmount(f.cityTax), formatAmount(f.netLodging), formatAmount(f.grossLodging),
                     formatAmount(f.perNight())});
}

void CityTaxReportDialog::fillChart()
{
    setCharts(viewRows(), [](const QPair<QString, CityTaxFigures> &row) {
        return ChartPoint{row.first, row.second.cityTax, row.second.grossLodging};
    });
}

QString CityTaxReportDialog::noDataText() const
{
    return tr("Keine Daten verfügbar. CityTax ist möglicherweise nicht aktiviert.");
}

QString CityTaxReportDialog::summaryText() const
{
    // Sums the periods in both views, so switching to cities does not change these figures.
    const CityTaxFigures sum = CityTaxReport::total(m_rows.periods);
    // The first arg() call fills the five lowest markers, %1 to %5, and the second then finds %6
    // to %8. Swapping the calls would put the amounts in the wrong places.
    return tr("%1 — %2: %3, %4, %5, CityTax %6, Netto %7, Brutto %8")
        .arg(periodHeading(), m_period->rowWord(), countText(Counted::Bookings, sum.bookings),
             countText(Counted::Nights, sum.nights), countText(Counted::Guests, sum.guests))
        .arg(formatAmount(sum.cityTax), formatAmount(sum.netLodging), formatAmount(sum.grossLodging));
}

QList<QList<ReportCsv::Cell>> CityTaxReportDialog::csvRecords() const
{
    QList<QList<ReportCsv::Cell>> records;
    for (const auto &[label, f] : viewRows())
        records.append({ReportCsv::text(label), ReportCsv::integer(f.bookings), ReportCsv::integer(f.nights),
                        ReportCsv::integer(f.guests), ReportCsv::decimal(f.cityTax), ReportCsv::decimal(f.netLodging),
                        ReportCsv::decimal(f.grossLodging), ReportCsv::decimal(f.perNight())});
    return records;
}
