/*
 * Checks the VAT dialog against one small set of 2025 invoices that covers both tax rates, a
 * tax-free line, a cancelled invoice and a down payment with its final invoice. Each test loads
 * this set into a fresh DataStore, opens a dialog on it, chooses year, month and period, and then
 * reads the table, the summary or an exported file. PromptRecorder stands in for the user at the
 * file dialogs and keeps the messages shown. The helpers of ReportDialogDriver press the buttons
 * and read the files back with outside tools.
 */
#include "reports_ui/vatreportdialog.h"
#include "support/testmain.h"
#include "ui/languagemanager.h"

#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "reports_ui/chartgenerator.h"

#include "../ui/promptrecorder.h"
#include "reportdialogdriver.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace ReportDialogDriver;

// The VAT pre-return on the shared frame: period selector, the tax-free
// column, summary, and the CSV, Excel and print buttons.
class TestVatReportDialog : public QObject
{
    Q_OBJECT

private slots:
    // The counts of the summaries take their plural forms from the catalogue.
    void initTestCase() { LanguageManager::instance()->initialize(qApp); }
    void tableSummaryAndPeriods();
    void csvExportAsPythonReadsIt_data();
    void csvExportAsPythonReadsIt();
    void excelExportAndPrint();
};

namespace {

// Each pair holds a gross amount and its tax rate and becomes one position. The invoice number
// comes from the count in the store, so a fresh store gives R-1, R-2 and so on. Booking 0 is used
// for invoices that belong to no down payment here.
void invoice(DataStore &store, int month, int day, const QList<QPair<double, double>> &lines, int bookingId = 0,
             bool downPayment = false, bool cancelled = false)
{
    Invoice invoice;
    invoice.invoice_number = QStringLiteral("R-%1").arg(store.invoiceCount() + 1);
    invoice.issue_date = QDateTime(QDate(2025, month, day), QTime(18, 30));
    invoice.booking_id = bookingId;
    invoice.is_down_payment = downPayment;
    // A storno date is what marks the invoice as cancelled; it lies one day after the issue date.
    if (cancelled)
        invoice.storno_date = invoice.issue_date.addDays(1);
    for (const auto &[gross, rate] : lines)
        invoice.positions.append(InvoicePosition(QStringLiteral("Position"), gross, rate, 1));
    store.invoicing().addInvoice(invoice);
}

// March: 119.00 at 19 %, 107.00 at 7 %, 50.00 tax-free, and a cancelled
// invoice; a down payment of 119.00 in April and its final invoice of
// 357.00 in May.
void loadFixture(DataStore &store)
{
    // The gross amounts are picked for round net ones: 119.00 / 1.19 and 107.00 / 1.07 both give
    // 100.00, with 19.00 and 7.00 of tax.
    invoice(store, 3, 12, {{119.0, 19.0}, {107.0, 7.0}, {50.0, 0.0}});
    // It must leave no trace: March is expected to show one invoice and 276.00 gross, without
    // these 500.00.
    invoice(store, 3, 20, {{500.0, 19.0}}, 0, false, true);
    // Booking 7 ties the down payment to the final invoice below, so that the report can deduct
    // the one from the other.
    invoice(store, 4, 2, {{119.0, 19.0}}, 7, true);
    invoice(store, 5, 15, {{357.0, 19.0}}, 7);
}

} // namespace

void TestVatReportDialog::tableSummaryAndPeriods()
{
    DataStore store;
    loadFixture(store);
    VatReportDialog dialog(&store);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("USt-Voranmeldung"));
    QCOMPARE(dialog.periodSelector()->currentText(), QStringLiteral("Monatlich"));
    QCOMPARE(dialog.table()->model()->rowCount(), 1); // the current month
    QCOMPARE(dialog.leftChart()->title(), QStringLiteral("Umsatzsteuer (€)"));
    QCOMPARE(dialog.leftChart()->chartType(), 0);
    QCOMPARE(dialog.rightChart()->title(), QStringLiteral("Netto-Umsatz (€)"));
    QCOMPARE(dialog.rightChart()->chartType(), 2);

    QSignalSpy refreshes(&dialog, &ReportDialog::refreshed);
    select(dialog.yearSelector(), 2025);
    select(dialog.monthSelector(), 0);
    QCOMPARE(refreshes.size(), 2);
    QAbstractItemModel *table = dialog.table()->model();
    QCOMPARE(table->rowCount(), 12);
    QCOMPARE(table->columnCount(), 9);
    QCOMPARE(table->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Steuerfrei"));
    // March adds up to 19.00 + 7.00 = 26.00 tax and 119.00 + 107.00 + 50.00 = 276.00 gross.
    QCOMPARE(cells(table, 2), QStringLiteral("März 2025|1|100,00 €|100,00 €|50,00 €|19,00 €|7,00 €|26,00 €|276,00 €"));
    // The final invoice of 357.00 holds 300.00 net and 57.00 tax. The down payment already
    // reported in April, 100.00 and 19.00, is taken off, which leaves 200.00, 38.00 and 238.00.
    QCOMPARE(cells(table, 4), QStringLiteral("Mai 2025|1|200,00 €|0,00 €|0,00 €|38,00 €|0,00 €|38,00 €|238,00 €"));
    // Sum of March, April and May: net at 19 % is 100 + 100 + 200 = 400.00, gross is 276 + 119 +
    // 238 = 633.00. The 357.00 of booking 7 thus count once.
    QCOMPARE(dialog.summaryLabel()->text(),
             QStringLiteral("Jahr 2025 — Monat: 3 Rechnungen, Netto (19%) 400,00 €, Netto (7%) 100,00 €, Steuerfrei "
                            "50,00 €, MwSt 19% 76,00 €, MwSt 7% 7,00 €, Gesamt-MwSt 83,00 €, Brutto 633,00 €"));
    QCOMPARE(dialog.leftChart()->data().at(2).second, 26.0);
    // The net chart includes the tax-free amount: 100.00 + 100.00 + 50.00.
    QCOMPARE(dialog.rightChart()->data().at(2).second, 250.0);

    // Quarters are the year's four whatever the month; the summary names it.
    select(dialog.monthSelector(), 3);
    select(dialog.periodSelector(), VatReport::Quarterly);
    QCOMPARE(refreshes.size(), 4);
    QCOMPARE(table->rowCount(), 4);
    QCOMPARE(table->index(1, 0).data().toString(), QStringLiteral("Q2 2025"));
    // The count covers all four rows, one invoice in the first quarter and two in the second, even
    // though the heading names March.
    QVERIFY2(dialog.summaryLabel()->text().startsWith(QStringLiteral("März 2025 — Quartal: 3 Rechnungen,")),
             qPrintable(dialog.summaryLabel()->text()));

    // "Jährlich" with a month holds that month only.
    select(dialog.periodSelector(), VatReport::Yearly);
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(cells(table, 0), QStringLiteral("2025|1|100,00 €|100,00 €|50,00 €|19,00 €|7,00 €|26,00 €|276,00 €"));

    // A year without invoices still has its rows and zero sums.
    select(dialog.yearSelector(), QDate::currentDate().year() + 1);
    QCOMPARE(table->rowCount(), 1);
    // March is still selected and the year depends on the clock, so the text is matched from the
    // period word on.
    QVERIFY2(dialog.summaryLabel()->text().contains(QStringLiteral("Jahr: 0 Rechnungen, Netto (19%) 0,00 €")),
             qPrintable(dialog.summaryLabel()->text()));
}

void TestVatReportDialog::csvExportAsPythonReadsIt_data()
{
    // Month and period are passed as the item data that select() looks up; month 0 stands for the
    // whole year.
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("period");
    QTest::addColumn<QStringList>("lines");
    const QString header = QStringLiteral("Periode;Rechnungen;Netto (19%);Netto (7%);Steuerfrei;MwSt 19%;MwSt 7%;"
                                          "Gesamt-MwSt;Brutto-Umsatz");
    QTest::newRow("March") << 3 << int(VatReport::Monthly)
                           << QStringList{header,
                                          QStringLiteral("März 2025;1;100,00;100,00;50,00;19,00;7,00;26,00;276,00")};
    QTest::newRow("year") << 0 << int(VatReport::Yearly)
                          << QStringList{header, QStringLiteral("2025;3;400,00;100,00;50,00;76,00;7,00;83,00;633,00")};
}

void TestVatReportDialog::csvExportAsPythonReadsIt()
{
    QFETCH(int, month);
    QFETCH(int, period);
    QFETCH(QStringList, lines);
    // Declared before the dialog, so the recorder outlives the dialog it is attached to.
    PromptRecorder prompts;
    DataStore store;
    loadFixture(store);
    VatReportDialog dialog(&store);
    prompts.attach(&dialog);
    select(dialog.yearSelector(), 2025);
    select(dialog.monthSelector(), month);
    select(dialog.periodSelector(), period);
    QTemporaryDir dir;
    prompts.savePath = dir.filePath(QStringLiteral("ust.csv"));
    // press() returns false if no button bears this text, so a renamed button fails here and not
    // at a later line.
    QVERIFY(press(dialog, QStringLiteral("CSV exportieren")));
    QCOMPARE(prompts.fileRequests.last().title, QStringLiteral("CSV exportieren"));
    QCOMPARE(prompts.fileRequests.last().proposedName, QStringLiteral("USt_Voranmeldung_2025.csv"));
    QCOMPARE(prompts.fileRequests.last().filter, QStringLiteral("CSV (*.csv)"));
    QCOMPARE(prompts.titles(), QStringList{QStringLiteral("Export")});
    QCOMPARE(prompts.lastText(), QStringLiteral("CSV wurde erfolgreich exportiert."));
    bool ok = false;
    const QStringList read = csvLines(prompts.savePath, &ok);
    // If reading fails, csvLines() returns the tool's raw output as its one entry, which then
    // becomes the failure message.
    QVERIFY2(ok, qPrintable(read.join(QLatin1Char('\n'))));
    // Comparing the whole list also proves that the file has no record beyond the heading and one
    // period.
    QCOMPARE(read, lines);

    // Cancelled: nothing more is said.
    prompts.savePath.clear();
    QVERIFY(press(dialog, QStringLiteral("CSV exportieren")));
    // Still the one message from the first export.
    QCOMPARE(prompts.requests.size(), 1);
}

void TestVatReportDialog::excelExportAndPrint()
{
    PromptRecorder prompts;
    DataStore store;
    loadFixture(store);
    VatReportDialog dialog(&store);
    prompts.attach(&dialog);
    select(dialog.yearSelector(), 2025);
    select(dialog.monthSelector(), 0);
    select(dialog.periodSelector(), VatReport::Quarterly);
    QTemporaryDir dir;
    prompts.savePath = dir.filePath(QStringLiteral("ust.xlsx"));
    QVERIFY(press(dialog, QStringLiteral("Excel exportieren")));
    QCOMPARE(prompts.fileRequests.last().title, QStringLiteral("USt-Voranmeldung als Excel exportieren"));
    QCOMPARE(prompts.fileRequests.last().proposedName, QStringLiteral("ust_voranmeldung_2025.xlsx"));
    QCOMPARE(prompts.lastText(),
             QStringLiteral("Die USt-Voranmeldung wurde erfolgreich nach %1 exportiert.").arg(prompts.savePath));
    bool ok = false;
    const QStringList sheet = xlsxLines(prompts.savePath, &ok);
    QVERIFY2(ok, qPrintable(sheet.join(QLatin1Char('\n'))));
    // The sheet title, the heading row and four quarters make six lines.
    QCOMPARE(sheet.size(), 6);
    QCOMPARE(sheet.at(0), QStringLiteral("USt-Voranmeldung"));
    QCOMPARE(sheet.at(1), QStringLiteral("Periode;Rechnungen;Netto (19%);Netto (7%);Steuerfrei;MwSt 19%;MwSt 7%;"
                                         "Gesamt-MwSt;Brutto-Umsatz"));
    // Amounts are numbers in the workbook, not guarded texts.
    QCOMPARE(sheet.at(3), QStringLiteral("Q2 2025;2;300;0;0;57;0;57;357"));

    // Print: a cancelled print dialog says nothing; a printed one carries
    // the summary and the table.
    PromptAnswers::attach(&dialog)->print = [](QPrinter &, QWidget *) { return false; };
    QVERIFY(press(dialog, QStringLiteral("Drucken")));
    // The one message is that of the Excel export above.
    QCOMPARE(prompts.requests.size(), 1);
    // This call replaces the refusing answer with one that prints to a PDF file and accepts.
    const QString text = printToPdf(dialog, dir.filePath(QStringLiteral("ust.pdf")), &ok);
    QVERIFY2(ok, qPrintable(text));
    QCOMPARE(prompts.lastText(), QStringLiteral("Druckauftrag gesendet."));
    // The page is searched for parts and not compared as a whole, because the extracted text also
    // depends on the layout.
    QVERIFY2(text.contains(QStringLiteral("Jahr 2025 — Quartal: 3 Rechnungen")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Brutto 633,00 €")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Q2 2025")) && text.contains(QStringLiteral("357,00 €")), qPrintable(text));
}

QUELMONT_TEST_MAIN(TestVatReportDialog)
#include "TestVatReportDialog.moc"
