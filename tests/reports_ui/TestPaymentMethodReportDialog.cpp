/*
 * Checks how the payment-method dialog lays out periods as pairs of count and amount columns, and
 * how its rows add up. The fixture holds four payments in 2025: 100,00 € in cash and 50,00 € by EC
 * card in March, 200,00 € by transfer and 30,00 € without a method in April, 380,00 € together.
 * The tests add to the store what they need before building the dialog, and then choose a period
 * through the selectors. Exports are read back through Python, so the values are compared and not
 * the bytes.
 */
#include "reports_ui/paymentmethodreportdialog.h"
#include "support/testmain.h"
#include "ui/languagemanager.h"

#include "reports_ui/chartgenerator.h"

#include "../reports/outsidetools.h"
#include "../reports/paymentfixture.h"
#include "../ui/promptrecorder.h"
#include "reportdialogdriver.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// The payment-method report on the shared frame: period and method
// selectors, the bold totals row, charts, summary and CSV export.
class TestPaymentMethodReportDialog : public QObject
{
    Q_OBJECT

private slots:
    // The counts of the summaries take their plural forms from the catalogue.
    void initTestCase() { LanguageManager::instance()->initialize(qApp); }
    void tableTotalsAndSelectors();
    void csvExportAsPythonReadsIt_data();
    void csvExportAsPythonReadsIt();
    void excelKeepsARefundANumber();

private:
    // Looks an entry up by its stored value, not its position. A value the box does not hold gives
    // index -1 and clears the selection. The box signals a change only when the index really
    // moves.
    static void select(QComboBox *box, int data) { box->setCurrentIndex(box->findData(data)); }
};

void TestPaymentMethodReportDialog::tableTotalsAndSelectors()
{
    DataStore store;
    PaymentFixture::load(store);
    // An inactive method without payments must appear neither in the filter nor as a row.
    PaymentMethod old;
    old.name = QStringLiteral("Scheck");
    old.is_active = false;
    store.reference().addPaymentMethod(old);
    PaymentMethodReportDialog dialog(&store);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Zahlungsarten-Report"));
    QCOMPARE(dialog.periodSelector()->currentText(), QStringLiteral("Monatlich"));
    QCOMPARE(dialog.methodFilter()->count(), 4); // "Alle" and the active methods
    QCOMPARE(dialog.methodFilter()->itemText(3), QStringLiteral("Überweisung"));

    QSignalSpy refreshes(&dialog, &ReportDialog::refreshed);
    select(dialog.yearSelector(), 2025);
    select(dialog.monthSelector(), 0);
    QAbstractItemModel *table = dialog.table()->model();
    // Name and short code, 12 months × 2 columns, and 2 for the totals make 28. Month m has its
    // count in column 2m and its amount in 2m + 1, so March is 6 and 7 and April 8 and 9.
    QCOMPARE(table->columnCount(), 28);
    // Three active methods, the payments without a method, and the totals row.
    QCOMPARE(table->rowCount(), 5);
    QCOMPARE(table->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Anzahl"));
    QCOMPARE(table->headerData(27, Qt::Horizontal).toString(), QStringLiteral("Gesamt Betrag"));
    QCOMPARE(table->index(1, 1).data().toString(), QStringLiteral("EC"));
    QCOMPARE(table->index(1, 7).data().toString(), QStringLiteral("50,00 €"));
    QCOMPARE(table->index(3, 0).data().toString(), QStringLiteral("Ohne Zahlungsart"));
    QCOMPARE(table->index(3, 9).data().toString(), QStringLiteral("30,00 €"));
    QCOMPARE(table->index(4, 0).data().toString(), QStringLiteral("Gesamt"));
    QCOMPARE(table->index(4, 6).data().toString(), QStringLiteral("2"));
    QCOMPARE(table->index(4, 26).data().toString(), QStringLiteral("4"));
    QCOMPARE(table->index(4, 27).data().toString(), QStringLiteral("380,00 €"));
    QVERIFY(table->index(4, 27).data(Qt::FontRole).value<QFont>().bold());
    QVERIFY(!table->index(0, 27).data(Qt::FontRole).value<QFont>().bold());
    QCOMPARE(dialog.summaryLabel()->text(),
             QStringLiteral("Jahr 2025 (Monatlich) — 4 Zahlungsvorgänge, Umsatz 380,00 €"));
    // Four points for five rows: the totals row is not charted.
    QCOMPARE(dialog.leftChart()->data().size(), 4);
    // The right chart shows the number of payments; cash has 1, while its amount would be 100.
    QCOMPARE(dialog.rightChart()->data().at(0).second, 1.0);

    select(dialog.periodSelector(), PaymentMethodReport::Quarterly);
    select(dialog.monthSelector(), 4);
    // With a single month chosen only one period is left: 2 + 2 + 2 columns. The figures below are
    // April's alone, 200,00 € + 30,00 €.
    QCOMPARE(table->columnCount(), 6);
    QCOMPARE(dialog.summaryLabel()->text(),
             QStringLiteral("April 2025 (Quartalsweise) — 2 Zahlungsvorgänge, Umsatz 230,00 €"));

    // One method: its row and a totals row with the same figures.
    dialog.methodFilter()->setCurrentIndex(3);
    // Year, month, period, month again and method filter.
    QCOMPARE(refreshes.size(), 5);
    // The filter also removes the row for payments without a method, so the total falls from
    // 230,00 € to 200,00 €.
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->index(1, 5).data().toString(), table->index(0, 5).data().toString());
    QCOMPARE(table->index(1, 5).data().toString(), QStringLiteral("200,00 €"));
}

void TestPaymentMethodReportDialog::csvExportAsPythonReadsIt_data()
{
    // The column names and types must match the QFETCH calls of the test below.
    QTest::addColumn<bool>("withMethods");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("fixture") << true
                             << QStringList{QStringLiteral("Zahlungsart;Kürzel;Anzahl 2025;Betrag 2025;Gesamt Anzahl;"
                                                           "Gesamt Betrag"),
                                            QStringLiteral("Bar;BAR;1;100,00;1;100,00"),
                                            QStringLiteral("EC-Karte;EC;1;50,00;1;50,00"),
                                            QStringLiteral("Überweisung;UEW;1;200,00;1;200,00"),
                                            QStringLiteral("Ohne Zahlungsart;;1;30,00;1;30,00"),
                                            QStringLiteral("Gesamt;;4;380,00;4;380,00")};
    // An empty store gives no period columns at all, yet the totals row stays and shows zeros.
    QTest::newRow("no active method") << false
                                      << QStringList{QStringLiteral("Zahlungsart;Kürzel;Gesamt Anzahl;Gesamt Betrag"),
                                                     QStringLiteral("Gesamt;;0;0,00")};
}

void TestPaymentMethodReportDialog::csvExportAsPythonReadsIt()
{
    QFETCH(bool, withMethods);
    QFETCH(QStringList, lines);
    PromptRecorder prompts;
    DataStore store;
    if (withMethods)
        PaymentFixture::load(store);
    PaymentMethodReportDialog dialog(&store);
    prompts.attach(&dialog);
    select(dialog.yearSelector(), 2025);
    select(dialog.monthSelector(), 0);
    select(dialog.periodSelector(), PaymentMethodReport::Yearly);
    // The header's four fields are name, short code and the two totals. The single row is the
    // totals row, and it alone does not bring the charts back.
    if (!withMethods) {
        QCOMPARE(dialog.table()->model()->rowCount(), 1);
        QCOMPARE(dialog.table()->model()->columnCount(), 4);
        QVERIFY(dialog.leftChart()->isHidden());
        QCOMPARE(dialog.summaryLabel()->text(), QStringLiteral("Keine Daten verfügbar."));
    }
    QTemporaryDir dir;
    prompts.savePath = dir.filePath(QStringLiteral("z.csv"));
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("CSV exportieren"))
            b->click();
    // These checks run for both data rows: an empty report can be exported too.
    QCOMPARE(prompts.fileRequests.last().title, QStringLiteral("Zahlungsarten-Report exportieren"));
    QCOMPARE(prompts.fileRequests.last().proposedName, QStringLiteral("zahlungsarten_2025.csv"));
    QCOMPARE(prompts.lastText(),
             QStringLiteral("Der Zahlungsarten-Report wurde erfolgreich nach %1 exportiert.").arg(prompts.savePath));
    bool ok = false;
    const QString out =
        OutsideTools::pythonCsv(prompts.savePath, QStringLiteral("for r in rows: print(';'.join(r))"), &ok);
    QVERIFY2(ok, qPrintable(out));
    QCOMPARE(out.trimmed().split(QLatin1Char('\n')), lines);
}

void TestPaymentMethodReportDialog::excelKeepsARefundANumber()
{
    PromptRecorder prompts;
    DataStore store;
    PaymentFixture::load(store);
    // 50,00 € paid back in cash; a method switched off later keeps its row.
    PaymentFixture::bookingPayment(store, QDate(2025, 3, 9), -50.0, QStringLiteral("Bar"));
    // The dereference copies the record, so the change reaches the store only through
    // updatePaymentMethod().
    PaymentMethod ec = *store.reference().paymentMethodById(PaymentFixture::methodId(store, QStringLiteral("EC-Karte")));
    ec.is_active = false;
    QVERIFY(store.reference().updatePaymentMethod(ec));
    PaymentMethodReportDialog dialog(&store);
    prompts.attach(&dialog);
    select(dialog.yearSelector(), 2025);
    select(dialog.monthSelector(), 0);
    select(dialog.periodSelector(), PaymentMethodReport::Yearly);
    QTemporaryDir dir;
    prompts.savePath = dir.filePath(QStringLiteral("zahlungen.xlsx"));
    QVERIFY(ReportDialogDriver::press(dialog, QStringLiteral("Excel exportieren")));
    bool ok = false;
    const QStringList sheet = ReportDialogDriver::xlsxLines(prompts.savePath, &ok);
    QVERIFY2(ok, qPrintable(sheet.join(QLatin1Char('\n'))));
    // Title, header, Bar, EC-Karte, Überweisung, without method, totals.
    QCOMPARE(sheet.size(), 7);
    // The refund counts as a payment but lowers the sum: 2 payments, 100 - 50 = 50.
    QCOMPARE(sheet.at(2), QStringLiteral("Bar;BAR;2;50;2;50"));
    // The method is inactive by now but has a payment in 2025, which is enough for a row.
    QCOMPARE(sheet.at(3), QStringLiteral("EC-Karte;EC;1;50;1;50"));
    // 4 + 1 = 5 payments and 380 - 50 = 330.
    QCOMPARE(sheet.at(6), QStringLiteral("Gesamt;;5;330;5;330"));
    // Counts and sums are numbers a spreadsheet adds up, not texts that read the same.
    const QString types = OutsideTools::run(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
                        "print(sorted({ws.cell(r, c).data_type for r in range(3, ws.max_row + 1) for c in range(3, 7)}))"),
         prompts.savePath},
        &ok);
    QVERIFY2(ok, qPrintable(types));
    // The script collects the cell types from row 3, below title and header, and from columns 3 to
    // 6, the counts and amounts. The set keeps each type once, so a single text cell would add an
    // 's' beside the 'n'.
    QCOMPARE(types.trimmed(), QStringLiteral("['n']"));
}

QUELMONT_TEST_MAIN(TestPaymentMethodReportDialog)
#include "TestPaymentMethodReportDialog.moc"
