/*
 * Breaks payments down by method, with a count and an amount for each period and overall.
 * calculateRows() fills m_rows from the period and filter selectors; table and CSV then lay the
 * periods out as pairs of columns and end with a total row, which the charts leave out. The number
 * of columns therefore varies, and headings and cells must go through the periods alike.
 */
#include "reports_ui/paymentmethodreportdialog.h"

#include "foundation/money.h"

#include "model/datastore.h"

#include <QFont>

PaymentMethodReportDialog::PaymentMethodReportDialog(DataStore *store, QWidget *parent)
    : ReportDialogWithRows(store,
                           Texts::named(tr("Zahlungsarten-Report"), QStringLiteral("zahlungsarten"),
                                        tr("Der Zahlungsarten-Report wurde erfolgreich nach %1 exportiert.")),
                           parent)
{
    m_period = new PeriodSelector(this);
    addSelector(tr("Periode:"), m_period);
    // The filter offers the methods active when the window opens.
    m_filter = new QComboBox(this);
    // The item data 0 stands for all methods; the other entries carry the id of their method.
    m_filter->addItem(tr("Alle"), 0);
    // Without a store the filter keeps just the entry above.
    if (store) {
        for (const PaymentMethod &method : store->paymentMethods()) {
            if (method.is_active)
                m_filter->addItem(method.name, method.id);
        }
    }
    addSelector(tr("Zahlungsart:"), m_filter);
    setUpCharts(tr("Umsatz pro Zahlungsart (€)"), 0, tr("Anzahl Zahlungen"), 0);
    finishConstruction();
}

void PaymentMethodReportDialog::calculateRows(const DataStore &store, int year, int month)
{
    m_rows = PaymentMethodReport::calculate(store, year, month, m_period->grouping(),
                                            m_filter->currentData().toInt());
}

PaymentMethodRow PaymentMethodReportDialog::totals() const
{
    PaymentMethodRow sum = PaymentMethodReport::total(m_rows);
    sum.name = tr("Gesamt");
    return sum;
}

void PaymentMethodReportDialog::fillTable()
{
    const PaymentMethodRow sum = totals();
    // Two columns lead, each period adds two and two totals close the row: 4 periods make 2 + 8 +
    // 2 = 12 columns.
    QStringList headers{tr("Zahlungsart"), tr("Kürzel")};
    for (int i = 0; i < sum.periods.size(); ++i)
        headers << tr("Anzahl") << tr("Betrag");
    headers << tr("Gesamt Anzahl") << tr("Gesamt Betrag");
    setTableHeaders(headers);

    const auto cells = [this](const PaymentMethodRow &row) {
        QStringList texts{row.name, row.abbreviation};
        for (const PaymentPeriodCell &cell : row.periods)
            texts << QString::number(cell.count) << formatAmount(cell.total);
        // The deduced return type is a value, so the caller gets a copy and not a reference to the
        // local list.
        return texts << QString::number(row.count) << formatAmount(row.total);
    };
    // The numbers behind the cells, for the workbook.
    const auto values = [](const PaymentMethodRow &row) {
        // Two invalid values hold the places of name and abbreviation, which keeps each number at
        // the same index as its text.
        QList<QVariant> list{QVariant(), QVariant()};
        for (const PaymentPeriodCell &cell : row.periods)
            list << cell.count << Money::toEuros(Money::fromEuros(cell.total));
        return list << row.count << Money::toEuros(Money::fromEuros(row.total));
    };
    for (const PaymentMethodRow &row : m_rows)
        addTableRow(cells(row), values(row));
    addTableRow(cells(sum), values(sum));
    QFont bold;
    bold.setBold(true);
    // Works on the last row, so it must come after the total has been added.
    setLastRowRole(-1, Qt::FontRole, bold);
}

void PaymentMethodReportDialog::fillChart()
{
    setCharts(m_rows, [](const PaymentMethodRow &row) { return ChartPoint{row.name, row.total, double(row.count)}; });
}

QString PaymentMethodReportDialog::summaryText() const
{
    const PaymentMethodRow sum = totals();
    const QString word = m_period->currentText();
    if (computedMonth() == 0)
        return tr("Jahr %1 (%2) — %3, Umsatz %4")
            .arg(computedYear())
            .arg(word, countText(Counted::Payments, sum.count), formatAmount(sum.total));
    return tr("%1 %2 (%3) — %4, Umsatz %5")
        .arg(monthName(computedMonth()))
        .arg(computedYear())
        .arg(word, countText(Counted::Payments, sum.count), formatAmount(sum.total));
}

QStringList PaymentMethodReportDialog::csvHeader() const
{
    QStringList header{tr("Zahlungsart"), tr("Kürzel")};
    // The labels come from the first row, which relies on all rows listing the same periods in the
    // same order. With no rows just the four fixed headings remain.
    if (!m_rows.isEmpty()) {
        for (const PaymentPeriodCell &cell : m_rows.first().periods)
            header << tr("Anzahl %1").arg(cell.label) << tr("Betrag %1").arg(cell.label);
    }
    return header << tr("Gesamt Anzahl") << tr("Gesamt Betrag");
}

QList<QList<ReportCsv::Cell>> PaymentMethodReportDialog::csvRecords() const
{
    // The abbreviation is passed apart from the row so that the total can be written with an empty
    // one.
    const auto record = [](const PaymentMethodRow &row, const QString &abbreviation) {
        QList<ReportCsv::Cell> cells{ReportCsv::text(row.name), ReportCsv::text(abbreviation)};
        for (const PaymentPeriodCell &cell : row.periods)
            cells << ReportCsv::integer(cell.count) << ReportCsv::decimal(cell.total);
        return cells << ReportCsv::integer(row.count) << ReportCsv::decimal(row.total);
    };
    QList<QList<ReportCsv::Cell>> records;
    for (const PaymentMethodRow &row : m_rows)
        records.append(record(row, row.abbreviation));
    records.append(record(totals(), QString()));
    return records;
}
