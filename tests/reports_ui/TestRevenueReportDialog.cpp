/*
 * Checks the revenue dialog from the outside: each test fills its own ReportStore with a few
 * stays, opens a dialog on it, moves the selectors and compares table, summary, charts or exported
 * file with fixed figures. The store is declared before the dialog, so it is destroyed after the
 * dialog that points to it. Selections go through the combo boxes, so the dialog refreshes by its
 * own connections. One test adds stays while the dialog is open and lets the event loop deliver
 * the changes.
 */
#include "reports_ui/revenuereportdialog.h"
#include "support/testmain.h"
#include "ui/languagemanager.h"

#include "reports_ui/chartgenerator.h"

#include "../reports/outsidetools.h"
#include "../reports/reportstore.h"
#include "../ui/promptrecorder.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// The revenue report on the shared frame: period selector, table, charts,
// summary and CSV export.
class TestRevenueReportDialog : public QObject
{
    Q_OBJECT

private slots:
    // The counts of the summaries take their plural forms from the catalogue.
    void initTestCase() { LanguageManager::instance()->initialize(qApp); }
    void periodsTableAndSummary();
    void csvExportAsPythonReadsIt();
    void followsStaysBookedElsewhere();

private:
    // Looks the entry up by its data, not its text or position: month 0 is the whole year, 3 is
    // March. A value the box does not hold gives index -1 and so clears the selection.
    static void select(QComboBox *box, int data) { box->setCurrentIndex(box->findData(data)); }
};

void TestRevenueReportDialog::periodsTableAndSummary()
{
    ReportStore house;
    const int room = house.room(QStringLiteral("1"));
    // Six nights across a month end: four fall in January (28 to 31) and two in February (1 and
    // 2), as the day of departure is no night.
    house.stay(room, QDate(2025, 1, 28), QDate(2025, 2, 3), 100.0, 2, 1);
    RevenueReportDialog dialog(&house.store);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Umsatz-Report"));
    QCOMPARE(dialog.periodSelector()->currentText(), QStringLiteral("Monatlich"));
    QCOMPARE(dialog.leftChart()->chartType(), 0);
    QCOMPARE(dialog.rightChart()->chartType(), 2);

    QSignalSpy refreshes(&dialog, &ReportDialog::refreshed);
    select(dialog.yearSelector(), 2025);
    select(dialog.monthSelector(), 0);
    QCOMPARE(refreshes.size(), 2);
    // The model is fetched once and read after later selections too, so the dialog has to refill
    // this model rather than install another.
    QAbstractItemModel *table = dialog.table()->model();
    QCOMPARE(table->rowCount(), 12);
    QCOMPARE(table->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Ø Buchungswert"));
    QCOMPARE(table->index(0, 0).data().toString(), QStringLiteral("Januar 2025"));
    // Guest nights: 4 January nights times 3 guests (2 + 1) give 12, while the revenue beside it
    // is 4 times 100.00.
    QCOMPARE(table->index(0, 3).data().toString(), QStringLiteral("12"));
    QCOMPARE(table->index(0, 4).data().toString(), QStringLiteral("400,00 €"));
    // March has no booking, so its average must come out as zero and not as a division by zero.
    QCOMPARE(table->index(2, 6).data().toString(), QStringLiteral("0,00 €"));
    // The summary adds up the rows: the one stay counts in January and again in February, hence 2
    // bookings, but its 6 nights and 600.00 are split and not doubled.
    QCOMPARE(dialog.summaryLabel()->text(),
             QStringLiteral("Jahr 2025 — Monats: 2 Buchungen, 6 Übernachtungen, Umsatz 600,00 €, Ø Nachtpreis 100,00 €"));
    QCOMPARE(dialog.rightChart()->data().size(), 12);

    select(dialog.periodSelector(), RevenueReport::Weekly);
    QCOMPARE(refreshes.size(), 3);
    // 365 days are 52 weeks and one day, so the weeks of 2025 need 53 rows.
    QCOMPARE(table->rowCount(), 53);
    QCOMPARE(dialog.leftChart()->data().size(), 53);
    QVERIFY(!dialog.leftChart()->isHidden());

    select(dialog.monthSelector(), 2);
    select(dialog.periodSelector(), RevenueReport::Daily);
    QCOMPARE(table->rowCount(), 28);
    // Each of the two February nights has its own daily row, and the stay counts once in each,
    // which gives 2 bookings again.
    QVERIFY2(dialog.summaryLabel()->text().startsWith(QStringLiteral("Februar 2025 — Tages: 2 Buchungen, 2 Übernachtungen")),
             qPrintable(dialog.summaryLabel()->text()));

    // A year without stays still has its rows and figures.
    select(dialog.yearSelector(), QDate::currentDate().year() + 1);
    select(dialog.periodSelector(), RevenueReport::Yearly);
    QCOMPARE(table->rowCount(), 1);
    QVERIFY(dialog.summaryLabel()->text().contains(QStringLiteral(": 0 Buchungen, 0 Übernachtungen, Umsatz 0,00 €")));

    // One booking in the month reads in the singular.
    select(dialog.yearSelector(), 2025);
    select(dialog.monthSelector(), 1);
    select(dialog.periodSelector(), RevenueReport::Monthly);
    QVERIFY2(dialog.summaryLabel()->text().startsWith(QStringLiteral("Januar 2025 — Monats: 1 Buchung, ")),
             qPrintable(dialog.summaryLabel()->text()));
}

// A stay booked while the report is open counts without a refresh: its
// month's row is told, the other months keep their rows, the table is not
// reset, and a burst of changes computes once.
void TestRevenueReportDialog::followsStaysBookedElsewhere()
{
    ReportStore house;
    const int room = house.room(QStringLiteral("1"));
    house.stay(room, QDate(2025, 1, 10), QDate(2025, 1, 12), 100.0);
    RevenueReportDialog dialog(&house.store);
    select(dialog.yearSelector(), 2025);
    select(dialog.monthSelector(), 0);
    QAbstractItemModel *table = dialog.table()->model();
    // Zero before the change, so the wait further down cannot succeed on an old value.
    QCOMPARE(table->index(2, 4).data().toString(), QStringLiteral("0,00 €"));
    // A persistent index turns invalid when its row is removed or the model is reset; reading
    // January through it later shows that the row itself survived.
    const QPersistentModelIndex january(table->index(0, 4));
    QSignalSpy resets(table, &QAbstractItemModel::modelReset);
    QSignalSpy changed(table, &QAbstractItemModel::dataChanged);
    QSignalSpy refreshes(&dialog, &ReportDialog::refreshed);

    // Both stays are added before control returns to the event loop, so their notices can be
    // handled together in one refresh.
    house.stay(room, QDate(2025, 3, 5), QDate(2025, 3, 8), 80.0);
    house.stay(room, QDate(2025, 3, 20), QDate(2025, 3, 21), 80.0);
    // Spins the event loop until March shows 3 nights plus 1 night at 80.00, which is 320.00.
    QTRY_COMPARE(table->index(2, 4).data().toString(), QStringLiteral("320,00 €"));
    QCOMPARE(refreshes.size(), 1);
    QCOMPARE(changed.size(), 1);
    // The two arguments are the top left and bottom right index; both on row 2 means that March
    // alone was reported as changed.
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 2);
    QCOMPARE(changed.first().at(1).toModelIndex().row(), 2);
    QCOMPARE(january.data().toString(), QStringLiteral("200,00 €"));
    QVERIFY(resets.isEmpty());
    QVERIFY(dialog.summaryLabel()->text().contains(QStringLiteral("3 Buchungen")));
}

void TestRevenueReportDialog::csvExportAsPythonReadsIt()
{
    PromptRecorder prompts;
    ReportStore house;
    const int room = house.room(QStringLiteral("1"));
    house.stay(room, QDate(2025, 3, 10), QDate(2025, 3, 12), 62.5);
    RevenueReportDialog dialog(&house.store);
    prompts.attach(&dialog);
    select(dialog.yearSelector(), 2025);
    select(dialog.monthSelector(), 3);
    QTemporaryDir dir;
    // The recorder answers the save dialog with this path, so it has to be set before the click.
    prompts.savePath = dir.filePath(QStringLiteral("u.csv"));
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("CSV exportieren"))
            b->click();
    QCOMPARE(prompts.fileRequests.last().title, QStringLiteral("Umsatz-Report exportieren"));
    // The proposed name carries the year only, although March is selected.
    QCOMPARE(prompts.fileRequests.last().proposedName, QStringLiteral("umsatz_2025.csv"));
    QCOMPARE(prompts.lastText(),
             QStringLiteral("Der Umsatz-Report wurde erfolgreich nach %1 exportiert.").arg(prompts.savePath));
    bool ok = false;
    const QString out = OutsideTools::pythonCsv(prompts.savePath,
                                              QStringLiteral("print(';'.join(rows[0]))\nprint(';'.join(rows[1]))"), &ok);
    QVERIFY2(ok, qPrintable(out));
    // Two nights at 62.50 make 125.00. The euro sign stands in the headings here, not in the cells
    // as in the table on screen.
    QCOMPARE(out.trimmed().split(QLatin1Char('\n')),
             QStringList({QStringLiteral("Periode;Buchungen;Übernachtungen;Gästenächte;Umsatz (€);Ø Nachtpreis (€);"
                                         "Ø Buchungswert (€)"),
                          QStringLiteral("März 2025;1;2;2;125,00;62,50;125,00")}));
}

QUELMONT_TEST_MAIN(TestRevenueReportDialog)
#include "TestRevenueReportDialog.moc"
