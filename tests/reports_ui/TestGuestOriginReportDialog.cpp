/*
 * Checks the guest-origin dialog against a small store whose totals can be worked out by hand. The
 * three tests each build their own house and dialog, move the year and month to where the stays
 * lie, and then compare table, charts, summary or the exported and printed output. Selections
 * recompute the report at once, so results are read right after them. In the export and print
 * tests a recorder answers the dialog's prompts and keeps what was asked, and the files are read
 * back by helpers as lines of text.
 */
#include "reports_ui/guestoriginreportdialog.h"
#include "support/testmain.h"
#include "ui/languagemanager.h"

#include "model/guestservice.h"
#include "reports_ui/chartgenerator.h"

#include "../reports/reportstore.h"
#include "../ui/promptrecorder.h"
#include "reportdialogdriver.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace ReportDialogDriver;

// The guest-origin report on the shared frame: grouping selector, table,
// charts, summary, and the CSV, Excel and print buttons.
class TestGuestOriginReportDialog : public QObject
{
    Q_OBJECT

private slots:
    // The counts of the summaries take their plural forms from the catalogue.
    void initTestCase() { LanguageManager::instance()->initialize(qApp); }
    void groupingTableAndSummary();
    void exportsAsPythonReadsThem();
    void printAndEmptyPeriod();
};

namespace {

// A guest from Bavaria, two adults from 28 January to 3 February for
// 600.00, and a Swiss guest in February.
struct OriginHouse : ReportStore {
    // Both stays use one room without overlapping, as the first ends on 3 February and the second
    // starts on the 10th. The first has four nights in January (28 to 31) and two in February, so
    // month reports have to split it; the day of departure is not a night.
    OriginHouse()
    {
        const int r = room(QStringLiteral("1"));
        addStay(r, guest(QStringLiteral("Deutschland"), QStringLiteral("Bayern")), QDate(2025, 1, 28),
                QDate(2025, 2, 3), 100.0);
        addStay(r, guest(QStringLiteral("Schweiz"), QString()), QDate(2025, 2, 10), QDate(2025, 2, 12), 75.0);
    }
    // Returns the id that addStay() writes into the booking and that links the stay to an origin.
    int guest(const QString &country, const QString &state)
    {
        Guest g = Fixtures::namedGuest(QStringLiteral("Gast"), country);
        g.country = country;
        g.federal_state = state;
        return store.guestService().addGuest(g);
    }
    // Takes the price in euros but stores cents, so 75.0 becomes 7500; the cast cuts off any
    // fraction of a cent. With no city tax, revenue is nights times price. Two adults double the
    // overnight stays but change neither the revenue nor the number of guests, which counts guest
    // records.
    void addStay(int r, int guestId, const QDate &arrival, const QDate &departure, double perNight)
    {
        Booking booking = Fixtures::stay(r, arrival, departure);
        booking.guest_id = guestId;
        booking.price_per_night = qint64(perNight * 100);
        booking.city_tax_per_night = 0;
        booking.adults = 2;
        store.bookingService().addBooking(booking);
    }
};

} // namespace

void TestGuestOriginReportDialog::groupingTableAndSummary()
{
    OriginHouse house;
    GuestOriginReportDialog dialog(&house.store);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Gast-Herkunft"));
    QCOMPARE(dialog.groupingSelector()->currentText(), QStringLiteral("Land"));
    QCOMPARE(dialog.groupingSelector()->count(), 3);
    QCOMPARE(dialog.leftChart()->title(), QStringLiteral("Gäste"));
    QCOMPARE(dialog.leftChart()->chartType(), 0);
    QCOMPARE(dialog.rightChart()->title(), QStringLiteral("Umsatz (€)"));
    QCOMPARE(dialog.rightChart()->chartType(), 1);

    // The spy starts after the constructor, so only refreshes set off by the selections below are
    // counted.
    QSignalSpy refreshes(&dialog, &ReportDialog::refreshed);
    select(dialog.yearSelector(), 2025);
    select(dialog.monthSelector(), 1);
    // Fetched once and read after all later selections, so the dialog has to refill this model
    // rather than replace it.
    QAbstractItemModel *table = dialog.table()->model();
    QCOMPARE(table->columnCount(), 6);
    QCOMPARE(table->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Ø Nächte/Buchung"));
    QCOMPARE(table->rowCount(), 1);
    // January holds 4 of the 6 nights: 4 × 2 adults = 8 stays and 4 × 100,00 € = 400,00 €. The
    // last column divides these person-nights, not calendar nights, by the bookings: 8 / 1 = 8,0.
    QCOMPARE(cells(table, 0), QStringLiteral("Deutschland|1|1|8|400,00 €|8,0"));
    QCOMPARE(dialog.summaryLabel()->text(),
             QStringLiteral("Januar 2025 — 1 Herkunftsbereich, 1 Gast, 1 Buchung, 8 Übernachtungen, Umsatz 400,00 €"));

    select(dialog.monthSelector(), 2);
    QCOMPARE(table->rowCount(), 2);
    // The same booking counts again with its other 2 nights: 2 × 2 = 4 stays and 200,00 €. The
    // Swiss one has 2 nights at 75,00 €.
    QCOMPARE(cells(table, 0), QStringLiteral("Deutschland|1|1|4|200,00 €|4,0"));
    QCOMPARE(cells(table, 1), QStringLiteral("Schweiz|1|1|4|150,00 €|4,0"));

    select(dialog.groupingSelector(), GuestOriginReport::CountryAndState);
    // Year, January, February and grouping: one refresh for each selection so far.
    QCOMPARE(refreshes.size(), 4);
    QCOMPARE(table->index(0, 0).data().toString(), QStringLiteral("Deutschland — Bayern"));
    select(dialog.groupingSelector(), GuestOriginReport::FederalState);
    QCOMPARE(table->index(0, 0).data().toString(), QStringLiteral("Andere Länder"));
    QCOMPARE(table->index(1, 0).data().toString(), QStringLiteral("Bayern"));

    select(dialog.monthSelector(), 0);
    // Over the whole year the split booking counts once: 12 + 4 = 16 stays and 600,00 € + 150,00 €
    // = 750,00 €.
    QCOMPARE(dialog.summaryLabel()->text(),
             QStringLiteral("Jahr 2025 — 2 Herkunftsbereiche, 2 Gäste, 2 Buchungen, 16 Übernachtungen, Umsatz 750,00 €"));
    QCOMPARE(dialog.leftChart()->data().size(), 2);
    // Still grouped by state. Bavaria is second although its 600 exceeds the other group's 150, so
    // the order is not one of falling revenue.
    QCOMPARE(dialog.rightChart()->data().at(1), qMakePair(QStringLiteral("Bayern"), 600.0));
}

void TestGuestOriginReportDialog::exportsAsPythonReadsThem()
{
    // Declared before the dialog and therefore destroyed after it.
    PromptRecorder prompts;
    OriginHouse house;
    GuestOriginReportDialog dialog(&house.store);
    prompts.attach(&dialog);
    select(dialog.yearSelector(), 2025);
    select(dialog.monthSelector(), 0);
    QTemporaryDir dir;
    // This is the answer to the save dialog. The click runs the whole export before press()
    // returns, so the path must be set first.
    prompts.savePath = dir.filePath(QStringLiteral("g.csv"));
    QVERIFY(press(dialog, QStringLiteral("CSV exportieren")));
    QCOMPARE(prompts.fileRequests.last().title, QStringLiteral("Gast-Herkunft exportieren"));
    QCOMPARE(prompts.fileRequests.last().proposedName, QStringLiteral("gastherkunft_2025.csv"));
    QCOMPARE(prompts.fileRequests.last().filter, QStringLiteral("CSV-Dateien (*.csv)"));
    QCOMPARE(prompts.titles(), QStringList{QStringLiteral("Exportiert")});
    QCOMPARE(prompts.lastText(),
             QStringLiteral("Die Gast-Herkunft wurde erfolgreich nach %1 exportiert.").arg(prompts.savePath));
    bool ok = false;
    QStringList read = csvLines(prompts.savePath, &ok);
    QVERIFY2(ok, qPrintable(read.join(QLatin1Char('\n'))));
    QCOMPARE(read, QStringList({QStringLiteral("Herkunft;Gäste;Buchungen;Übernachtungen;Umsatz (€);Ø Nächte/Buchung"),
                                QStringLiteral("Deutschland;1;1;12;600,00;12,0"),
                                QStringLiteral("Schweiz;1;1;4;150,00;4,0")}));

    prompts.savePath = dir.filePath(QStringLiteral("g.xlsx"));
    QVERIFY(press(dialog, QStringLiteral("Excel exportieren")));
    QCOMPARE(prompts.fileRequests.last().title, QStringLiteral("Gast-Herkunft als Excel exportieren"));
    QCOMPARE(prompts.fileRequests.last().proposedName, QStringLiteral("gastherkunft_2025.xlsx"));
    QCOMPARE(prompts.lastText(),
             QStringLiteral("Die Gast-Herkunft wurde erfolgreich nach %1 exportiert.").arg(prompts.savePath));
    read = xlsxLines(prompts.savePath, &ok);
    QVERIFY2(ok, qPrintable(read.join(QLatin1Char('\n'))));
    // Unlike the CSV, the workbook starts with a title row and gives plain values: 600 instead of
    // 600,00 and 12 instead of 12,0.
    QCOMPARE(read, QStringList({QStringLiteral("Gast-Herkunft"),
                                QStringLiteral("Herkunft;Gäste;Buchungen;Übernachtungen;Umsatz;Ø Nächte/Buchung"),
                                QStringLiteral("Deutschland;1;1;12;600;12"),
                                QStringLiteral("Schweiz;1;1;4;150;4")}));

    // A workbook that cannot be written says why.
    prompts.savePath = dir.filePath(QStringLiteral("fehlt/g.xlsx"));
    // The folder "fehlt" is not created in the temporary directory, so there is nowhere to put the
    // file.
    QVERIFY(press(dialog, QStringLiteral("Excel exportieren")));
    QCOMPARE(prompts.requests.last().title, QStringLiteral("Fehler"));
    QVERIFY2(prompts.lastText().startsWith(QStringLiteral("Export fehlgeschlagen: ")), qPrintable(prompts.lastText()));
}

void TestGuestOriginReportDialog::printAndEmptyPeriod()
{
    PromptRecorder prompts;
    OriginHouse house;
    GuestOriginReportDialog dialog(&house.store);
    prompts.attach(&dialog);
    select(dialog.yearSelector(), 2025);
    select(dialog.monthSelector(), 2);
    QTemporaryDir dir;
    bool ok = false;
    const QString text = printToPdf(dialog, dir.filePath(QStringLiteral("g.pdf")), &ok);
    QVERIFY2(ok, qPrintable(text));
    QCOMPARE(prompts.titles(), QStringList{QStringLiteral("Drucken")});
    QVERIFY2(text.contains(QStringLiteral("Februar 2025 — 2 Herkunftsbereiche")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Schweiz")), qPrintable(text));

    // A month without stays: no rows, charts hidden.
    select(dialog.monthSelector(), 3);
    QCOMPARE(dialog.table()->model()->rowCount(), 0);
    // isHidden() reports an explicit hide. isVisible() would prove nothing here, because the test
    // does not show the dialog and the charts would be invisible in any month.
    QVERIFY(dialog.leftChart()->isHidden());
    QVERIFY(dialog.rightChart()->isHidden());
    QCOMPARE(dialog.summaryLabel()->text(), QStringLiteral("Keine Daten verfügbar."));
}

// The Q_OBJECT class lives in this .cpp, so its moc output is included below, after the full class
// definition; without it the program would not link.
QUELMONT_TEST_MAIN(TestGuestOriginReportDialog)
#include "TestGuestOriginReportDialog.moc"
