/*
 * Shows the VAT rows of the chosen period as table, charts, summary and CSV. Table and CSV share
 * columnLabels and amounts, so a column has to be added or moved in both helpers together. The
 * rows come from VatReport, grouped by the number the PeriodSelector holds.
 */
#include "reports_ui/vatreportdialog.h"

#include "foundation/money.h"

namespace {

ReportDialog::Texts vatTexts()
{
    auto texts = ReportDialog::Texts::named(
        VatReportDialog::tr("USt-Voranmeldung"), QStringLiteral("ust_voranmeldung"),
        VatReportDialog::tr("Die USt-Voranmeldung wurde erfolgreich nach %1 exportiert."));
    // Replaces only the CSV name; the workbook keeps the lower-case stem passed to named.
    texts.csvPattern = QStringLiteral("USt_Voranmeldung_%1.csv");
    texts.decimalComma = true;
    return texts;
}

QStringList columnLabels()
{
    return {VatReportDialog::tr("Periode"),    VatReportDialog::tr("Rechnungen"), VatReportDialog::tr("Netto (19%)"),
            VatReportDialog::tr("Netto (7%)"), VatReportDialog::tr("Steuerfrei"), VatReportDialog::tr("MwSt 19%"),
            VatReportDialog::tr("MwSt 7%"),    VatReportDialog::tr("Gesamt-MwSt"), VatReportDialog::tr("Brutto-Umsatz")};
}

// The order has to match columnLabels from its third entry on, after period and invoice count.
QList<double> amounts(const VatReportRow &row)
{
    return {row.net19, row.net7, row.taxFree, row.vat19, row.vat7, row.totalVat, row.gross};
}

} // namespace

VatReportDialog::VatReportDialog(DataStore *store, QWidget *parent)
    : ReportDialogWithRows(store, vatTexts(), parent)
{
    // Has to exist before finishConstruction, whose first refresh reads the grouping from it.
    m_period = new PeriodSelector(this);
    addSelector(tr("Periode:"), m_period);
    setUpCharts(tr("Umsatzsteuer (€)"), 0, tr("Netto-Umsatz (€)"), 2);
    finishConstruction();
}

void VatReportDialog::calculateRows(const DataStore &store, int year, int month)
{
    m_rows = VatReport::calculate(store, year, month, m_period->grouping());
}

void VatReportDialog::fillTable()
{
    setTableHeaders(columnLabels());
    for (const VatReportRow &row : m_rows) {
        QStringList cells{row.label, QString::number(row.invoiceCount)};
        // Runs parallel to cells: the invalid entry leaves the period as text, then come the count
        // and seven amounts, nine in all.
        QList<QVariant> values{QVariant(), row.invoiceCount};
        for (double amount : amounts(row)) {
            cells << formatAmount(amount);
            values << Money::toEuros(Money::fromEuros(amount));
        }
        addTableRow(cells, values);
    }
}

void VatReportDialog::fillChart()
{
    // The left chart gets the total VAT, the right one the sum of the net columns: 1000 at 19%,
    // 200 at 7% and 50 tax-free give 1250.
    setCharts(m_rows, [](const VatReportRow &row) {
        return ChartPoint{row.label, row.totalVat, row.net19 + row.net7 + row.taxFree};
    });
}

QString VatReportDialog::summaryText() const
{
    const VatReportRow sum = VatReport::total(m_rows);
    // The first arg call fills %1 to %3, the second %4 to %10. The percent signs after 19 and 7
    // are no placeholders, since no digit follows them.
    return tr("%1 — %2: %3, Netto (19%) %4, Netto (7%) %5, Steuerfrei %6, MwSt 19% %7, MwSt 7% %8, "
              "Gesamt-MwSt %9, Brutto %10")
        .arg(periodHeading(), m_period->rowWord(), countText(Counted::Invoices, sum.invoiceCount))
        .arg(formatAmount(sum.net19), formatAmount(sum.net7), formatAmount(sum.taxFree), formatAmount(sum.vat19),
             formatAmount(sum.vat7), formatAmount(sum.totalVat), formatAmount(sum.gross));
}

QStringList VatReportDialog::csvHeader() const
{
    return columnLabels();
}

QList<QList<ReportCsv::Cell>> VatReportDialog::csvRecords() const
{
    QList<QList<ReportCsv::Cell>> records;
    for (const VatReportRow &row : m_rows) {
        QList<ReportCsv::Cell> cells{ReportCsv::text(row.label), ReportCsv::integer(row.invoiceCount)};
        // Appends the raw amounts as decimals, without the currency format the table uses.
        for (double amount : amounts(row))
            cells << ReportCsv::decimal(amount);
        records.append(cells);
    }
    return records;
}
