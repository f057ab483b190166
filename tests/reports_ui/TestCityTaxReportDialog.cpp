/*
 * Drives the city-tax dialog through its selectors and buttons and compares the table, the charts,
 * the summary and the exported files with figures worked out from the fixture's two stays.
 * CityTaxHouse supplies the data store, the ReportDialogDriver helpers operate the dialog and read
 * the files back, and PromptRecorder answers the file prompts and keeps the messages. Each test
 * builds its own house before the dialog and picks the year 2025 first, because the fixture's
 * stays lie there. The expected texts are German, so labels and number formats are part of what is
 * checked.
 */
#include "reports_ui/citytaxreportdialog.h"
#include "support/testmain.h"
#include "ui/languagemanager.h"

#include "reports_ui/chartgenerator.h"

#include "../reports/citytaxfixture.h"
#include "../ui/promptrecorder.h"
#include "reportdialogdriver.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace ReportDialogDriver;

// The city-tax report on the shared frame: period and view selectors,
// table, charts, summary, its own text while city tax is off, and the
// CSV, Excel and print buttons.
class TestCityTaxReportDialog : public QObject
{
    Q_OBJECT

private slots:
    // The counts of the summaries take their plural forms from the catalogue.
    void initTestCase() { LanguageManager::instance()->initialize(qApp); }
    void periodsViewsAndSummary();
    void csvExportAsPythonReadsIt_data();
    void csvExportAsPythonReadsIt();
    void excelExportAndPrint();
};

void TestCityTaxReportDialog::periodsViewsAndSummary()
{
    CityTaxHouse house;
    house.loadFixture();
    // The dialog works on a pointer to the store, so the house has to be declared first; locals
    // are destroyed in reverse order, and the store then outlives the dialog.
    CityTaxReportDialog dialog(&house.store);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("CityTax / Kurtaxe"));
    QCOMPARE(dialog.periodSelector()->currentText(), QStringLiteral("Monatlich"));
    QCOMPARE(dialog.viewSelector()->currentText(), QStringLiteral("Nach Periode"));
    QCOMPARE(dialog.leftChart()->title(), QStringLiteral("CityTax (€)"));
    QCOMPARE(dialog.rightChart()->title(), QStringLiteral("Beherbergungs-Umsatz (€)"));
    QCOMPARE(dialog.rightChart()->chartType(), 2);

    // The spy is attached after construction, so the first fill of the dialog is not counted. The
    // year, month and view selections then make the three refreshes expected below.
    QSignalSpy refreshes(&dialog, &ReportDialog::refreshed);
    select(dialog.yearSelector(), 2025);
    // Month 0 stands for the whole year, which gives one row per month, including the months
    // without stays.
    select(dialog.monthSelector(), 0);
    // The model is fetched once and read after each later selection, so the dialog has to refill
    // this model and not replace it.
    QAbstractItemModel *table = dialog.table()->model();
    QCOMPARE(table->rowCount(), 12);
    QCOMPARE(table->columnCount(), 8);
    QCOMPARE(table->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Periode"));
    // The stay from 30 January to 2 February has two nights in January: 2 nights x 2 persons x
    // 2.00 = 8.00 tax, 2 x 119.00 = 238.00 gross and 238.00 / 1.19 = 200.00 net. The last column
    // is tax per night, 8.00 / 2 = 4.00.
    QCOMPARE(cells(table, 0), QStringLiteral("Januar 2025|1|2|2|8,00 €|200,00 €|238,00 €|4,00 €"));
    // Three nights at 100.00 make 300.00 gross, and 300.00 / 1.07 = 280.37 net.
    QCOMPARE(cells(table, 2), QStringLiteral("März 2025|1|3|2|12,00 €|280,37 €|300,00 €|4,00 €"));
    // The summary adds up the rows, so the stay across the month end counts in January and in
    // February: 3 bookings and 6 guests from two stays. Nights and amounts are split between the
    // months and are not doubled.
    QCOMPARE(dialog.summaryLabel()->text(),
             QStringLiteral("Jahr 2025 — Monat: 3 Buchungen, 6 Übernachtungen, 6 Gäste, CityTax 24,00 €, Netto "
                            "580,37 €, Brutto 657,00 €"));
    QCOMPARE(dialog.leftChart()->data().size(), 12);

    select(dialog.viewSelector(), CityTaxReportDialog::ByCity);
    QCOMPARE(refreshes.size(), 3);
    QCOMPARE(table->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Stadt"));
    QCOMPARE(table->rowCount(), 3); // Ostrel in January, February and March
    QCOMPARE(cells(table, 1), QStringLiteral("Ostrel|1|1|2|4,00 €|100,00 €|119,00 €|4,00 €"));
    QCOMPARE(dialog.rightChart()->data().size(), 3);

    // Over the year the split stay falls into a single row, so the counts drop to 2 bookings and 4
    // guests, while nights and amounts stay at 6, 24.00, 580.37 and 657.00.
    select(dialog.periodSelector(), CityTaxReport::Yearly);
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(cells(table, 0), QStringLiteral("Ostrel|2|6|4|24,00 €|580,37 €|657,00 €|4,00 €"));
    QVERIFY2(dialog.summaryLabel()->text().startsWith(QStringLiteral("Jahr 2025 — Jahr: 2 Buchungen, 6 Übernachtungen")),
             qPrintable(dialog.summaryLabel()->text()));

    // Choosing March does not narrow the quarterly table, which keeps its four rows. Both stays
    // lie in the first quarter and count once each, while the summary still names the chosen
    // month.
    select(dialog.monthSelector(), 3);
    select(dialog.periodSelector(), CityTaxReport::Quarterly);
    select(dialog.viewSelector(), CityTaxReportDialog::ByPeriod);
    QCOMPARE(table->rowCount(), 4);
    QVERIFY2(dialog.summaryLabel()->text().startsWith(QStringLiteral("März 2025 — Quartal: 2 Buchungen")),
             qPrintable(dialog.summaryLabel()->text()));

    // Switched off: its own text, no rows, no charts.
    house.enable(false);
    dialog.refreshReport();
    QCOMPARE(table->rowCount(), 0);
    // isHidden() tells of an explicit hide; isVisible() would also be false merely because the
    // dialog itself is not on screen.
    QVERIFY(dialog.leftChart()->isHidden());
    QVERIFY(dialog.rightChart()->isHidden());
    QCOMPARE(dialog.summaryLabel()->text(),
             QStringLiteral("Keine Daten verfügbar. CityTax ist möglicherweise nicht aktiviert."));
}

// Both views give the same figures for the year, since there is one city, and differ only in the
// first column. The file has a decimal comma but no euro sign, and with city tax off only the
// header line remains.
void TestCityTaxReportDialog::csvExportAsPythonReadsIt_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("view");
    QTest::addColumn<QStringList>("lines");
    const QString rest = QStringLiteral("Buchungen;Übernachtungen;Gäste;CityTax;Netto-Beherbergung;Brutto-Beherbergung;"
                                        "Ø CityTax/Nacht");
    QTest::newRow("by period") << true << int(CityTaxReportDialog::ByPeriod)
                               << QStringList{QStringLiteral("Periode;") + rest,
                                              QStringLiteral("2025;2;6;4;24,00;580,37;657,00;4,00")};
    QTest::newRow("by city") << true << int(CityTaxReportDialog::ByCity)
                             << QStringList{QStringLiteral("Stadt;") + rest,
                                            QStringLiteral("Ostrel;2;6;4;24,00;580,37;657,00;4,00")};
    QTest::newRow("switched off") << false << int(CityTaxReportDialog::ByPeriod)
                                  << QStringList{QStringLiteral("Periode;") + rest};
}

void TestCityTaxReportDialog::csvExportAsPythonReadsIt()
{
    QFETCH(bool, enabled);
    QFETCH(int, view);
    QFETCH(QStringList, lines);
    PromptRecorder prompts;
    CityTaxHouse house;
    house.loadFixture();
    // The stays are loaded in either case, so the row "switched off" shows that the setting alone
    // empties the export.
    house.enable(enabled);
    CityTaxReportDialog dialog(&house.store);
    // The recorder has to be attached before a button is pressed, since it supplies the path for
    // the save prompt and collects the message that follows.
    prompts.attach(&dialog);
    select(dialog.yearSelector(), 2025);
    select(dialog.monthSelector(), 0);
    select(dialog.periodSelector(), CityTaxReport::Yearly);
    select(dialog.viewSelector(), view);
    QTemporaryDir dir;
    prompts.savePath = dir.filePath(QStringLiteral("c.csv"));
    QVERIFY(press(dialog, QStringLiteral("CSV exportieren")));
    QCOMPARE(prompts.fileRequests.last().title, QStringLiteral("CSV exportieren"));
    // The proposed name carries the selected year, and the Excel export uses a different pattern,
    // citytax_2025.xlsx.
    QCOMPARE(prompts.fileRequests.last().proposedName, QStringLiteral("CityTax_Report_2025.csv"));
    QCOMPARE(prompts.fileRequests.last().filter, QStringLiteral("CSV (*.csv)"));
    // The full list is compared, so a second message, such as an additional warning, would fail
    // the test.
    QCOMPARE(prompts.titles(), QStringList{QStringLiteral("Export")});
    QCOMPARE(prompts.lastText(), QStringLiteral("CSV wurde erfolgreich exportiert."));
    bool ok = false;
    const QStringList read = csvLines(prompts.savePath, &ok);
    QVERIFY2(ok, qPrintable(read.join(QLatin1Char('\n'))));
    QCOMPARE(read, lines);
}

void TestCityTaxReportDialog::excelExportAndPrint()
{
    PromptRecorder prompts;
    CityTaxHouse house;
    house.loadFixture();
    CityTaxReportDialog dialog(&house.store);
    prompts.attach(&dialog);
    select(dialog.yearSelector(), 2025);
    // With the monthly period left at its default, March narrows the report to one row; the sheet
    // and the printout below both rest on that.
    select(dialog.monthSelector(), 3);
    QTemporaryDir dir;
    prompts.savePath = dir.filePath(QStringLiteral("c.xlsx"));
    QVERIFY(press(dialog, QStringLiteral("Excel exportieren")));
    QCOMPARE(prompts.fileRequests.last().title, QStringLiteral("CityTax-Report als Excel exportieren"));
    QCOMPARE(prompts.fileRequests.last().proposedName, QStringLiteral("citytax_2025.xlsx"));
    QCOMPARE(prompts.fileRequests.last().filter, QStringLiteral("Excel-Dateien (*.xlsx)"));
    QCOMPARE(prompts.lastText(),
             QStringLiteral("Der CityTax-Report wurde erfolgreich nach %1 exportiert.").arg(prompts.savePath));
    bool ok = false;
    // The sheet starts with a title row above the headings. The amounts come back as plain
    // numbers, 12 and 280.37, and not as the formatted texts of the table, so a spreadsheet can
    // calculate with them.
    const QStringList sheet = xlsxLines(prompts.savePath, &ok);
    QVERIFY2(ok, qPrintable(sheet.join(QLatin1Char('\n'))));
    QCOMPARE(sheet, QStringList({QStringLiteral("CityTax-Report"),
                                 QStringLiteral("Periode;Buchungen;Übernachtungen;Gäste;CityTax;Netto-Beherbergung;"
                                                "Brutto-Beherbergung;Ø CityTax/Nacht"),
                                 QStringLiteral("März 2025;1;3;2;12;280.37;300;4")}));

    // The printout, in contrast, carries the formatted amounts and the summary. Its singular "1
    // Buchung," depends on the plural forms that initTestCase() loads.
    const QString text = printToPdf(dialog, dir.filePath(QStringLiteral("c.pdf")), &ok);
    QVERIFY2(ok, qPrintable(text));
    QCOMPARE(prompts.lastText(), QStringLiteral("Druckauftrag gesendet."));
    QVERIFY2(text.contains(QStringLiteral("März 2025 — Monat: 1 Buchung,")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("280,37 €")), qPrintable(text));
}

// initTestCase() passes qApp on, so the application object must exist before the first slot runs.
QUELMONT_TEST_MAIN(TestCityTaxReportDialog)
#include "TestCityTaxReportDialog.moc"
