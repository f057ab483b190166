/*
 * Builds the common frame of the report dialogs and drives the refresh that subclasses fill in. A
 * subclass constructor adds its own selectors and then calls finishConstruction, which connects
 * the selectors and runs the first refresh. A refresh empties the rows, has them computed from the
 * store, passes them through the table model to the view and then updates charts and summary. The
 * year and month read at that moment are kept for headings and file names. Printing and the Excel
 * export read the published table, while the CSV export asks the subclass for its records.
 */
#include "reports_ui/reportdialog.h"

#include "documents/currencyformat.h"
#include "documents/documentprinter.h"
#include "documents_ui/documentprintdialogs.h"
#include "model/datastore.h"
#include "foundation/html.h"
#include "reports/reportterms.h"
#include "reports_ui/chartgenerator.h"
#include "reports_ui/reporttablemodel.h"
#include "reports_ui/tableexport.h"
#include "ui/messageprompt.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <limits>

// The patterns keep their %1 open for the year, which is filled in at export time; only the titles
// are completed here. With the stem "umsatz" and the computed year 2025, csvPattern becomes
// "umsatz_2025.csv". successText is passed through unchanged, so its %1 has to be left for the
// chosen path.
ReportDialog::Texts ReportDialog::Texts::named(const QString &name, const QString &fileStem, const QString &successText)
{
    Texts texts;
    texts.windowTitle = name;
    texts.csvTitle = tr("%1 exportieren").arg(name);
    texts.csvPattern = fileStem + QStringLiteral("_%1.csv");
    texts.xlsxTitle = tr("%1 als Excel exportieren").arg(name);
    texts.xlsxPattern = fileStem + QStringLiteral("_%1.xlsx");
    texts.sheetName = name;
    texts.successText = successText;
    return texts;
}

// Builds the widgets but computes nothing: the refresh steps are pure virtual here and the
// subclass part does not exist yet, so the first refresh has to wait for finishConstruction.
ReportDialog::ReportDialog(DataStore *store, const Texts &texts, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_texts(texts)
{
    setWindowTitle(texts.windowTitle);
    setMinimumSize(1100, 720);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->setContentsMargins(12, 12, 12, 12);

    m_selectorRow = new QHBoxLayout;
    m_selectorRow->setSpacing(8);
    m_year = new QComboBox(this);
    const int thisYear = QDate::currentDate().year();
    // Offers five years, from three back to one ahead: in 2025 that is 2022 to 2026.
    for (int year = thisYear - 3; year <= thisYear + 1; ++year)
        m_year->addItem(QString::number(year), year);
    m_year->setCurrentIndex(m_year->findData(thisYear));
    m_month = new QComboBox(this);
    m_month->addItem(tr("Gesamtjahr"), 0);
    for (int month = 1; month <= 12; ++month)
        m_month->addItem(monthName(month), month);
    // "Gesamtjahr" sits at index 0, so a month's number is also its index: March is entry 3.
    m_month->setCurrentIndex(QDate::currentDate().month());
    m_selectorRow->addWidget(new QLabel(tr("Jahr:"), this));
    m_selectorRow->addWidget(m_year);
    m_selectorRow->addWidget(new QLabel(tr("Monat:"), this));
    m_selectorRow->addWidget(m_month);
    // Taken before the stretch is added, so it is 4, just behind the month selector. Selectors
    // inserted here later stay left of the stretch and the buttons.
    m_ownSelectorPosition = m_selectorRow->count();
    m_selectorRow->addStretch();
    auto *csvButton = new QPushButton(tr("CSV exportieren"), this);
    auto *excelButton = new QPushButton(tr("Excel exportieren"), this);
    auto *printButton = new QPushButton(tr("Drucken"), this);
    m_selectorRow->addWidget(csvButton);
    m_selectorRow->addWidget(excelButton);
    m_selectorRow->addWidget(printButton);
    connect(csvButton, &QPushButton::clicked, this, &ReportDialog::onExportCsv);
    connect(excelButton, &QPushButton::clicked, this, &ReportDialog::onExportExcel);
    connect(printButton, &QPushButton::clicked, this, &ReportDialog::onPrintReport);
    layout->addLayout(m_selectorRow);

    m_summary = new QLabel(this);
    m_summary->setProperty("variant", QStringLiteral("subtitle"));
    layout->addWidget(m_summary);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    auto *tablePane = new QWidget(splitter);
    auto *tableLayout = new QVBoxLayout(tablePane);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    m_model = new ReportTableModel(this);
    m_table = new QTableView(tablePane);
    m_table->setObjectName(QStringLiteral("reportTable"));
    m_table->setModel(m_model);
    m_table->setAlternatingRowColors(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->setVisible(false);
    m_table->horizontalHeader()->setStretchLastSection(true);
    tableLayout->addWidget(m_table);
    auto *chartPane = new QWidget(splitter);
    auto *chartLayout = new QHBoxLayout(chartPane);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    m_leftChart = new ChartGenerator(chartPane);
    m_rightChart = new ChartGenerator(chartPane);
    for (ChartGenerator *chart : {m_leftChart, m_rightChart}) {
        chart->setMinimumHeight(240);
        chartLayout->addWidget(chart);
    }
    splitter->addWidget(tablePane);
    splitter->addWidget(chartPane);
    splitter->setSizes({400, 300});
    layout->addWidget(splitter, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // A booking or payment changed elsewhere counts at once.
    if (m_store)
        connect(m_store, &DataStore::changed, this, &ReportDialog::scheduleRefresh);
}

void ReportDialog::scheduleRefresh()
{
    // A burst of changes computes once.
    if (m_refreshPending)
        return;
    // The flag stays set until the queued call runs, so later signals in the same burst return
    // early. The call is bound to the dialog as its context and is dropped if the dialog is
    // destroyed first.
    m_refreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Reset before the refresh, so that a change signalled while it runs queues another
            // pass instead of being lost.
            m_refreshPending = false;
            refreshReport();
        },
        Qt::QueuedConnection);
}

ReportDialog::~ReportDialog() = default;

// Each call takes two places in the row: the first report selector gets its label at 4 and its box
// at 5, the next starts at 6. The box is also remembered, because finishConstruction connects just
// the selectors known by then.
void ReportDialog::addSelector(const QString &label, QComboBox *selector)
{
    m_selectorRow->insertWidget(m_ownSelectorPosition++, new QLabel(label, this));
    m_selectorRow->insertWidget(m_ownSelectorPosition++, selector);
    m_ownSelectors.append(selector);
}

// The data of the first item is current on return; a subclass that wants another default sets it
// before finishConstruction, while a change does not yet trigger a refresh.
QComboBox *ReportDialog::addSelector(const QString &label, const QList<QPair<QString, int>> &items)
{
    auto *selector = new QComboBox(this);
    for (const auto &[text, data] : items)
        selector->addItem(text, data);
    addSelector(label, selector);
    return selector;
}

// Has to be the last step of a subclass constructor: refreshReport calls the subclass's overrides,
// which read its selectors and chart setup. Selector changes refresh directly, unlike store
// changes, which go through scheduleRefresh.
void ReportDialog::finishConstruction()
{
    for (QComboBox *selector : {m_year, m_month})
        connect(selector, &QComboBox::currentIndexChanged, this, &ReportDialog::refreshReport);
    for (QComboBox *selector : std::as_const(m_ownSelectors))
        connect(selector, &QComboBox::currentIndexChanged, this, &ReportDialog::refreshReport);
    refreshReport();
}

int ReportDialog::daysInMonth(int year, int month)
{
    return ReportTerms::daysInMonth(year, month);
}

// Falls back to the plain number where ReportTerms has no name for the month, so a heading never
// has a gap.
QString ReportDialog::monthName(int month)
{
    const QString name = ReportTerms::monthName(month);
    return name.isEmpty() ? QString::number(month) : name;
}

QString ReportDialog::countText(Counted what, qint64 n)
{
    // tr() takes its plural count as an int, so the 64-bit count is limited first: -5 becomes 0
    // and 3000000000 becomes 2147483647.
    const int count = int(qBound<qint64>(0, n, qint64(std::numeric_limits<int>::max())));
    switch (what) {
    case Counted::Bookings: return tr("%n Buchungen", nullptr, count);
    case Counted::Nights: return tr("%n Übernachtungen", nullptr, count);
    case Counted::Guests: return tr("%n Gäste", nullptr, count);
    case Counted::Invoices: return tr("%n Rechnungen", nullptr, count);
    case Counted::Origins: return tr("%n Herkunftsbereiche", nullptr, count);
    case Counted::Payments: return tr("%n Zahlungsvorgänge", nullptr, count);
    }
    return QString::number(n);
}

// Uses the month and year of the last computation, not the selectors' present state, so the
// heading matches the rows.
QString ReportDialog::periodHeading() const
{
    return m_computedMonth == 0 ? tr("Jahr %1").arg(m_computedYear)
                                : QStringLiteral("%1 %2").arg(monthName(m_computedMonth)).arg(m_computedYear);
}

// The order matters: rows, then table, then charts and summary, each built from the step before.
// Without a store the calculation is skipped, and the cleared rows lead to an empty result with
// noDataText.
void ReportDialog::refreshReport()
{
    clearRows();
    if (m_store) {
        // Stored before calculateRows runs, because headings and proposed file names refer to
        // these values until the next refresh.
        m_computedYear = m_year->currentData().toInt();
        m_computedMonth = m_month->currentData().toInt();
        calculateRows(*m_store, m_computedYear, m_computedMonth);
    }
    // The subclass fills a separate set of rows between beginFill and publish; the view keeps
    // showing the old ones until then.
    m_model->beginFill();
    fillTable();
    m_model->publish();
    // Comes after publish, since the widths are measured on the new cells.
    m_table->resizeColumnsToContents();
    fillChart();
    m_summary->setText(hasRows() ? summaryText() : noDataText());
    emit refreshed();
}

QString ReportDialog::noDataText() const
{
    return tr("Keine Daten verfügbar.");
}

void ReportDialog::setTableHeaders(const QStringList &labels)
{
    m_model->setFillHeaders(labels);
}

// Stores the optional numbers under TableExport::ValueRole, where the Excel export looks before it
// reads the shown text.
void ReportDialog::addTableRow(const QStringList &cells, const QList<QVariant> &values)
{
    m_model->addFillRow(cells, values, TableExport::ValueRole);
}

void ReportDialog::setLastRowRole(int column, int role, const QVariant &value)
{
    m_model->setFillRole(column, role, value);
}

void ReportDialog::setUpCharts(const QString &leftTitle, int leftType, const QString &rightTitle, int rightType)
{
    m_leftChart->setTitle(leftTitle);
    m_leftChart->setChartType(leftType);
    m_rightChart->setTitle(rightTitle);
    m_rightChart->setChartType(rightType);
}

// Splits the points into two series with the same labels in the same order. An empty list hides
// both charts, and the next list with points shows them again.
void ReportDialog::setCharts(const QList<ChartPoint> &points)
{
    QList<QPair<QString, double>> left;
    QList<QPair<QString, double>> right;
    for (const ChartPoint &point : points) {
        left.append({point.label, point.left});
        right.append({point.label, point.right});
    }
    const auto show = [](ChartGenerator *chart, const QList<QPair<QString, double>> &data) {
        chart->setData(data);
        chart->setVisible(!data.isEmpty());
    };
    show(m_leftChart, left);
    show(m_rightChart, right);
}

// The format is fetched from the store for each amount and not kept in the dialog.
QString ReportDialog::formatAmount(double amount) const
{
    return CurrencyFormat::fromDataStore(m_store).format(amount);
}

// Shared by csvData and the file export, so both produce their content from the same header and
// records.
ReportCsv ReportDialog::makeCsv() const
{
    ReportCsv csv;
    csv.setHeader(csvHeader());
    for (const QList<ReportCsv::Cell> &record : csvRecords())
        csv.addRecord(record);
    return csv;
}

QByteArray ReportDialog::csvData() const
{
    return makeCsv().data();
}

void ReportDialog::onExportCsv()
{
    const QString proposed = m_texts.csvPattern.arg(m_computedYear);
    const QString path = MessagePrompt::saveFileName(
        this, m_texts.decimalComma ? tr("CSV exportieren") : m_texts.csvTitle, proposed,
        m_texts.decimalComma ? tr("CSV (*.csv)") : tr("CSV-Dateien (*.csv)"));
    // An empty path ends the export without a message or a file.
    if (path.isEmpty())
        return;
    QString error;
    if (!makeCsv().write(path, &error)) {
        MessagePrompt::warning(this, tr("Fehler"), tr("Datei konnte nicht geschrieben werden.") + QLatin1Char('\n') + error);
        return;
    }
    if (m_texts.decimalComma)
        MessagePrompt::information(this, tr("Export"), tr("CSV wurde erfolgreich exportiert."));
    else
        MessagePrompt::information(this, tr("Exportiert"), m_texts.successText.arg(path));
}

// Writes what the table model shows, including rows a subclass adds only to the table; the CSV
// export takes csvRecords instead.
void ReportDialog::onExportExcel()
{
    const QString path = MessagePrompt::saveFileName(this, m_texts.xlsxTitle, m_texts.xlsxPattern.arg(m_computedYear),
                                                     tr("Excel-Dateien (*.xlsx)"));
    if (path.isEmpty())
        return;
    QString error;
    if (TableExport::exportTable(m_model, m_texts.sheetName, path, &error))
        MessagePrompt::information(this, tr("Exportiert"), m_texts.successText.arg(path));
    else
        MessagePrompt::warning(this, tr("Fehler"), tr("Export fehlgeschlagen: %1").arg(error));
}

// Reads the summary label and the published model, so it prints the state of the last refresh.
// Every text is escaped before it goes into the markup: a label such as "A & B" would otherwise be
// read as HTML. Only the display text is used; colours and fonts set by setLastRowRole are not
// carried over.
QString ReportDialog::printHtml() const
{
    QString html = QStringLiteral("<p><b>%1</b></p><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr>")
                       .arg(Html::escape(m_summary->text()));
    for (int column = 0; column < m_model->columnCount(); ++column)
        html += QStringLiteral("<th>%1</th>").arg(Html::escape(m_model->headerData(column, Qt::Horizontal).toString()));
    html += QStringLiteral("</tr>");
    for (int row = 0; row < m_model->rowCount(); ++row) {
        html += QStringLiteral("<tr>");
        for (int column = 0; column < m_model->columnCount(); ++column)
            html += QStringLiteral("<td>%1</td>").arg(Html::escape(m_model->index(row, column).data().toString()));
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

void ReportDialog::onPrintReport()
{
    DocumentPrinter printer(m_store);
    printer.loadSettings();
    QString error;
    if (!DocumentPrintDialogs::print(printer, printHtml(), this, &error)) {
        // A cancelled dialog leaves no reason and says nothing.
        if (!error.isEmpty())
            MessagePrompt::warning(this, tr("Fehler"), error);
        return;
    }
    MessagePrompt::information(this, tr("Drucken"), tr("Druckauftrag gesendet."));
}
