/*
 * Drives the occupancy dialog through its selectors and buttons and checks what comes out on
 * screen, in files and on paper. Most tests start from the same three July stays, whose figures
 * can be checked by hand, with the dialog already set to that month. A recorder stands in for
 * message, save and print dialogs, so a test first sets the answer and then clicks. Exported files
 * are read by outside programs, python3 and pdftotext, which therefore have to be installed. The
 * remaining cases cover a store with nothing to report and a dialog with no store at all.
 */
#include "reports_ui/occupancyreportdialog.h"
#include "support/testmain.h"
#include "ui/languagemanager.h"

#include "documents_ui/documentprintdialogs.h"
#include "reports_ui/chartgenerator.h"

#include "../reports/outsidetools.h"
#include "../reports/reportstore.h"
#include "../ui/promptrecorder.h"
#include "reportdialogdriver.h"
#include "support/testbuttons.h"

#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The occupancy report on the shared frame: selectors, one computation per
// change, table, charts, summary, and the CSV, Excel and print actions
// pressed as a user would.
class TestOccupancyReportDialog : public QObject
{
    Q_OBJECT

private slots:
    // The counts of the summaries take their plural forms from the catalogue.
    void initTestCase() { LanguageManager::instance()->initialize(qApp); }
    void selectorsAndRefreshes();
    void monthTableColoursTheRate();
    void emptyListHidesItsChart();
    void csvExportAsPythonReadsIt();
    void excelExportAndItsFailure();
    void printShowsSummaryAndTable();
    void withoutStore();

};

namespace {

using ReportDialogDriver::select;
using TestSupport::buttonWithText;

// Of July's 31 nights the rooms are taken for 31, 25 and 24, which gives 100 %, 80.6 % and 77.4 %.
// The first stay reaches over both ends of the month, with 6 nights in June and 3 in August, so a
// report has to cut it to its period. The second is the only one with two guests.
void fillJuly(ReportStore &house)
{
    const int full = house.room(QStringLiteral("101"));
    const int good = house.room(QStringLiteral("102"));
    const int fair = house.room(QStringLiteral("103"));
    house.stay(full, QDate(2025, 6, 25), QDate(2025, 8, 4));
    house.stay(good, QDate(2025, 7, 1), QDate(2025, 7, 26), 100.0, 2);
    house.stay(fair, QDate(2025, 7, 1), QDate(2025, 7, 25));
}

// July 2025 of three rooms, full, 25 and 24 nights; the dialog shows it.
struct JulyReport {
    // The dialog keeps a pointer into this store. Members are destroyed in reverse order, so the
    // house has to stay declared before the dialog.
    ReportStore house;
    std::unique_ptr<OccupancyReportDialog> dialog;

    JulyReport()
    {
        fillJuly(house);
        // Built here rather than as a plain member so that the rooms and stays exist before the
        // dialog computes for the first time.
        dialog = std::make_unique<OccupancyReportDialog>(&house.store);
        select(dialog->yearSelector(), 2025);
        select(dialog->monthSelector(), 7);
    }
};

} // namespace

void TestOccupancyReportDialog::selectorsAndRefreshes()
{
    ReportStore house;
    fillJuly(house);
    OccupancyReportDialog dialog(&house.store);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Belegungsstatistik"));
    const QDate today = QDate::currentDate();
    // Five entries beginning three years back; the current year and month are preselected,
    // whatever day the test runs.
    QCOMPARE(dialog.yearSelector()->count(), 5);
    QCOMPARE(dialog.yearSelector()->itemData(0).toInt(), today.year() - 3);
    QCOMPARE(dialog.yearSelector()->currentData().toInt(), today.year());
    QCOMPARE(dialog.monthSelector()->currentData().toInt(), today.month());
    QCOMPARE(dialog.monthSelector()->itemText(0), QStringLiteral("Gesamtjahr"));
    // The constructor has already computed a report, before any selector was touched.
    QCOMPARE(dialog.computedYear(), today.year());

    // Connected after that first computation, so the count starts at zero and each selection has
    // to add exactly one.
    QSignalSpy refreshes(&dialog, &ReportDialog::refreshed);
    select(dialog.yearSelector(), 2025);
    QCOMPARE(refreshes.size(), 1);
    select(dialog.monthSelector(), 0);
    QCOMPARE(refreshes.size(), 2);
    select(dialog.viewSelector(), 1);
    QCOMPARE(refreshes.size(), 3);

    // Year mode: one row per month over the three rooms; the long stay
    // counts in June, July and August.
    QCOMPARE(dialog.table()->model()->rowCount(), 12);
    // January offers 3 rooms × 31 days = 93 room nights, though nobody stays then.
    QCOMPARE(dialog.table()->model()->index(0, 1).data().toString(), QStringLiteral("93"));
    QCOMPARE(dialog.table()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Monat"));
    // Bookings and guests are added up month by month: the long stay counts three times, so 3 + 1
    // + 1 = 5 bookings and 3 + 2 + 1 = 6 guests.
    QVERIFY2(dialog.summaryLabel()->text().startsWith(QStringLiteral("Jahr 2025: 5 Buchungen, 6 Gäste, Ø Belegung ")),
             qPrintable(dialog.summaryLabel()->text()));
    QCOMPARE(dialog.summaryLabel()->property("variant").toString(), QStringLiteral("subtitle"));
}

void TestOccupancyReportDialog::monthTableColoursTheRate()
{
    JulyReport july;
    OccupancyReportDialog &dialog = *july.dialog;
    QAbstractItemModel *table = dialog.table()->model();
    QCOMPARE(table->columnCount(), 7);
    QCOMPARE(table->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Zimmer"));
    QCOMPARE(table->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nächte gesamt"));
    QCOMPARE(table->rowCount(), 3);
    // Rows follow the order in which the rooms were created. The second and third rates lie on
    // either side of the border between green and orange: 25 / 31 is still green, 24 / 31 no
    // longer.
    const struct {
        QString rate;
        QString colour;
    } expected[] = {{QStringLiteral("100 %"), QStringLiteral("#2e7d32")},
                    {QStringLiteral("80,6 %"), QStringLiteral("#2e7d32")},
                    {QStringLiteral("77,4 %"), QStringLiteral("#f57c00")}};
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(table->index(row, 3).data().toString(), expected[row].rate);
        QCOMPARE(table->index(row, 3).data(Qt::ForegroundRole).value<QColor>().name(), expected[row].colour);
    }
    QCOMPARE(table->index(1, 5).data().toString(), QStringLiteral("2"));
    // 25 nights at 100,00 € each.
    QCOMPARE(table->index(1, 6).data().toString(), QStringLiteral("2.500,00 €"));
    // None of the three rooms is low enough for red, so the colour function is asked directly.
    QCOMPARE(OccupancyReportDialog::rateColour(10).name(), QStringLiteral("#c62828"));
    // The average is taken over all room nights: (31 + 25 + 24) / 93 = 86 %. Revenue is 80 nights
    // × 100,00 € = 8.000,00 €.
    QCOMPARE(dialog.summaryLabel()->text(),
             QStringLiteral("Juli 2025: 3 Buchungen, 4 Gäste, Ø Belegung 86 %, Umsatz 8.000,00 €"));

    // The view only renames the first two columns in month mode.
    select(dialog.viewSelector(), 1);
    QCOMPARE(table->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Monat"));
    QCOMPARE(table->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Zimmernächte gesamt"));
    // The rate of room 102 is unchanged, so the rows still stand for rooms under the new headers.
    QCOMPARE(table->index(1, 3).data().toString(), QStringLiteral("80,6 %"));
}

void TestOccupancyReportDialog::emptyListHidesItsChart()
{
    ReportStore house;
    // The only room is created with false and gets no row, which leaves the report empty although
    // the store is not.
    const int closed = house.room(QStringLiteral("Alt"), false);
    OccupancyReportDialog dialog(&house.store);
    dialog.show();
    select(dialog.yearSelector(), 2025);
    select(dialog.monthSelector(), 7);
    QCOMPARE(dialog.table()->model()->rowCount(), 0);
    QVERIFY(dialog.leftChart()->isHidden());
    QVERIFY(dialog.rightChart()->isHidden());
    QCOMPARE(dialog.summaryLabel()->text(), QStringLiteral("Keine Daten verfügbar."));

    house.room(QStringLiteral("Neu"));
    Q_UNUSED(closed);
    // The room was added straight to the store, so the test asks for the recomputation itself.
    dialog.refreshReport();
    QVERIFY(!dialog.leftChart()->isHidden());
    QVERIFY(!dialog.rightChart()->isHidden());
    // One bar, for the new room alone. A room without any booking is enough to bring the charts
    // back; the closed one still does not count.
    QCOMPARE(dialog.leftChart()->data().size(), 1);
}

void TestOccupancyReportDialog::csvExportAsPythonReadsIt()
{
    JulyReport july;
    OccupancyReportDialog &dialog = *july.dialog;
    PromptRecorder prompts(&dialog);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.csv"));
    prompts.savePath = path;
    buttonWithText(dialog, QStringLiteral("CSV exportieren"))->click();
    QCOMPARE(prompts.fileRequests.size(), 1);
    QCOMPARE(prompts.fileRequests.last().title, QStringLiteral("Belegungsstatistik exportieren"));
    QCOMPARE(prompts.fileRequests.last().proposedName, QStringLiteral("belegungsstatistik_2025.csv"));
    QCOMPARE(prompts.fileRequests.last().filter, QStringLiteral("CSV-Dateien (*.csv)"));
    QCOMPARE(prompts.titles(), QStringList{QStringLiteral("Exportiert")});
    QCOMPARE(prompts.lastText(), QStringLiteral("Die Statistik wurde erfolgreich nach %1 exportiert.").arg(path));

    bool ok = false;
    // The rows are header, 101, 102 and 103, so rows[2] is room 102 and the length 4 shows that no
    // totals row follows.
    const QString out = OutsideTools::pythonCsv(
        path, QStringLiteral("print(';'.join(rows[0]))\nprint(';'.join(rows[2]))\nprint(len(rows))"), &ok);
    QVERIFY2(ok, qPrintable(out));
    // The file carries two decimals where the table shows one: 25 / 31 = 80.645 % becomes 80,65
    // here and 80,6 % on screen.
    QCOMPARE(out.trimmed().split(QLatin1Char('\n')),
             QStringList({QStringLiteral("Zimmer;Nächte gesamt;Belegte Nächte;Belegungsrate (%);Buchungen;Gäste;Umsatz (€)"),
                          QStringLiteral("102;31;25;80,65;1;2;2500,00"), QStringLiteral("4")}));
    // Python's reader accepts several line endings, so the raw bytes are needed to check for CRLF.
    // Opening without QIODevice::Text keeps them untranslated.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("2500,00\r\n"));

    // Year mode starts with "Monat", whatever the view.
    select(dialog.monthSelector(), 0);
    QVERIFY(dialog.csvData().startsWith("Monat;Zimmernächte gesamt;"));

    // A file that cannot be written is told, with the reason.
    prompts.savePath = dir.path();
    // The path is now the temporary directory itself, which cannot be opened as a file for
    // writing.
    buttonWithText(dialog, QStringLiteral("CSV exportieren"))->click();
    QCOMPARE(prompts.requests.last().title, QStringLiteral("Fehler"));
    QVERIFY(prompts.lastText().startsWith(QStringLiteral("Datei konnte nicht geschrieben werden.\n")));

    // Cancelled: nothing is said.
    const int said = int(prompts.requests.size());
    // An empty path is what a cancelled save dialog gives back. The number of messages must then
    // stay as it was.
    prompts.savePath.clear();
    buttonWithText(dialog, QStringLiteral("CSV exportieren"))->click();
    QCOMPARE(int(prompts.requests.size()), said);
}

void TestOccupancyReportDialog::excelExportAndItsFailure()
{
    JulyReport july;
    OccupancyReportDialog &dialog = *july.dialog;
    PromptRecorder prompts(&dialog);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("b.xlsx"));
    prompts.savePath = path;
    buttonWithText(dialog, QStringLiteral("Excel exportieren"))->click();
    QCOMPARE(prompts.fileRequests.last().title, QStringLiteral("Belegungsstatistik als Excel exportieren"));
    QCOMPARE(prompts.fileRequests.last().proposedName, QStringLiteral("belegungsstatistik_2025.xlsx"));
    QCOMPARE(prompts.fileRequests.last().filter, QStringLiteral("Excel-Dateien (*.xlsx)"));
    QCOMPARE(prompts.lastText(), QStringLiteral("Die Statistik wurde erfolgreich nach %1 exportiert.").arg(path));

    bool ok = false;
    // openpyxl counts rows from 1, so ws[1] is the header and ws[3] is room 102; the report title
    // is the name of the sheet, not a row.
    const QString out = OutsideTools::run(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
                        "print(ws.title)\nprint([c.value for c in ws[1]])\nprint([c.value for c in ws[3]])"),
         path},
        &ok);
    QVERIFY2(ok, qPrintable(out));
    // Python prints texts in quotes and numbers without, so the last line also shows that the
    // values are numeric cells, even the room name 102. The rate is rounded to one decimal here,
    // unlike in the CSV.
    QCOMPARE(out.trimmed().split(QLatin1Char('\n')),
             QStringList({QStringLiteral("Belegungsstatistik"),
                          QStringLiteral("['Zimmer', 'Nächte gesamt', 'Belegte Nächte', 'Belegungsrate', 'Buchungen', "
                                         "'Gäste', 'Umsatz']"),
                          QStringLiteral("[102, 31, 25, 80.6, 1, 2, 2500]")}));

    // The parent folder does not exist, so creating the workbook fails.
    prompts.savePath = dir.filePath(QStringLiteral("fehlt/b.xlsx"));
    buttonWithText(dialog, QStringLiteral("Excel exportieren"))->click();
    QCOMPARE(prompts.requests.last().title, QStringLiteral("Fehler"));
    QVERIFY2(prompts.lastText().startsWith(QStringLiteral("Export fehlgeschlagen: Datei konnte nicht erstellt werden: ")),
             qPrintable(prompts.lastText()));
}

void TestOccupancyReportDialog::printShowsSummaryAndTable()
{
    JulyReport july;
    OccupancyReportDialog &dialog = *july.dialog;
    PromptRecorder prompts(&dialog);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("druck.pdf"));

    // Cancelled: no message, nothing printed.
    PromptAnswers::attach(&dialog)->print = [](QPrinter &, QWidget *) { return false; };
    // The print answer set above returns false, as a cancelled print dialog would.
    buttonWithText(dialog, QStringLiteral("Drucken"))->click();
    QVERIFY(prompts.requests.isEmpty());

    // Replaces the cancelling answer. Sending the printer's output to a PDF file needs no real
    // printer and leaves something to read back; the path is captured by value.
    PromptAnswers::attach(&dialog)->print = [pdf](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    buttonWithText(dialog, QStringLiteral("Drucken"))->click();
    // A single title in the list also confirms that the cancelled attempt left no message.
    QCOMPARE(prompts.titles(), QStringList{QStringLiteral("Drucken")});
    QCOMPARE(prompts.lastText(), QStringLiteral("Druckauftrag gesendet."));

    bool ok = false;
    // The final "-" makes pdftotext write to standard output, and -layout keeps the columns of a
    // table row on one line.
    const QString text = OutsideTools::run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &ok);
    QVERIFY2(ok, qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Juli 2025: 3 Buchungen, 4 Gäste")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Belegungsrate")) && text.contains(QStringLiteral("80,6 %")), qPrintable(text));
}

void TestOccupancyReportDialog::withoutStore()
{
    PromptRecorder prompts;
    OccupancyReportDialog dialog(nullptr);
    prompts.attach(&dialog);
    // Without a store nothing is computed and the year stays 0, but the table keeps its seven
    // columns.
    QCOMPARE(dialog.computedYear(), 0);
    QCOMPARE(dialog.table()->model()->rowCount(), 0);
    QCOMPARE(dialog.table()->model()->columnCount(), 7);
    QCOMPARE(dialog.summaryLabel()->text(), QStringLiteral("Keine Daten verfügbar."));
    QVERIFY(dialog.leftChart()->isHidden());
    // The export is cancelled at the save dialog; only the proposed name matters, which is built
    // from the computed year and so ends in 0.
    prompts.savePath.clear();
    buttonWithText(dialog, QStringLiteral("CSV exportieren"))->click();
    QCOMPARE(prompts.fileRequests.last().proposedName, QStringLiteral("belegungsstatistik_0.csv"));
}

QUELMONT_TEST_MAIN(TestOccupancyReportDialog)
#include "TestOccupancyReportDialog.moc"
