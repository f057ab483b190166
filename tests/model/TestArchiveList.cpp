/*
 * Checks which bookings count as archived for a year, how they appear as rows of text cells, and
 * whether their CSV survives being parsed again. A shared fixture holds four bookings with
 * one-letter names, and the tests translate the row ids back into these names. The row tests
 * filter by year and status code, where -1 stands for all archived states. No window is involved.
 */
#include "model/archivelist.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"

#include "fixtures/stays.h"
#include "csvcheck.h"

#include <QTest>

// The finished bookings of a year, their rows and their CSV.
class TestArchiveList : public QObject
{
    Q_OBJECT

private slots:
    void yearsAndChoices();
    void rows_data();
    void rows();
    void rowCells();
    void csvKeepsItsColumns();
};

namespace {

// a: 28 Dec 2025 - 2 Jan 2026, checked out, two invoices, guest and room;
// b: cancelled in 2026; c: no-show in 2026; d: confirmed in 2026.
struct Fixture {
    // Each test or data row builds its own fixture, so no bookings carry over between cases.
    DataStore store;
    // Maps the short names to the ids given by the store. It is also searched backwards, from id
    // to name, when rows are checked.
    QMap<QString, int> ids;

    Fixture()
    {
        Room room;
        room.name = QStringLiteral("Zimmer 1");
        const int roomId = store.reference().addRoom(room);
        // The last name contains a semicolon, quotes and a line break on purpose: these are the
        // characters a CSV field has to be quoted for.
        Guest guest = Fixtures::namedGuest(QStringLiteral("Anna"), QStringLiteral("Weber; \"Nord\"\nHaus"));
        const int guestId = store.guestService().addGuest(guest);
        Booking a = Fixtures::stay(roomId, QDate(2025, 12, 28), QDate(2026, 1, 2), BookingStatus::CheckedOut);
        a.guest_id = guestId;
        // Five nights, from 28 December to 2 January, at 100.50 make the 502,50 € expected in the
        // revenue cell.
        a.setPricePerNight(100.5);
        ids.insert(QStringLiteral("a"), store.bookingService().addBooking(a));
        add(QStringLiteral("b"), BookingStatus::Cancelled);
        add(QStringLiteral("c"), BookingStatus::NoShow);
        add(QStringLiteral("d"), BookingStatus::Confirmed);
        for (int i = 0; i < 2; ++i) {
            Invoice invoice;
            invoice.booking_id = ids.value(QStringLiteral("a"));
            store.invoicing().addInvoice(invoice);
        }
    }
    // These bookings have no guest, and room id 0 matches no room, so their guest and room cells
    // must show a dash.
    void add(const QString &name, BookingStatus status)
    {
        Booking booking = Fixtures::stay(0, QDate(2026, 3, 1), 2, status);
        ids.insert(name, store.bookingService().addBooking(booking));
    }
};

} // namespace

void TestArchiveList::yearsAndChoices()
{
    // The list starts with the given year and goes back five more, newest first.
    QCOMPARE(ArchiveList::years(2026), (QList<int>{2026, 2025, 2024, 2023, 2022, 2021}));
    // The order is that of the choices offered, not of the numbers: all, checked out (4),
    // cancelled (6), no-show (5).
    QCOMPARE(ArchiveList::statusChoices(), (QList<int>{-1, 4, 6, 5}));
    // Runs past the archived codes on both sides, so a state that is wrongly included shows up as
    // well.
    for (int status = 0; status <= 10; ++status)
        QCOMPARE(ArchiveList::isArchived(status), status == 4 || status == 5 || status == 6);
    QCOMPARE(ArchiveList::statusColor(4), QStringLiteral("#4caf50"));
    QCOMPARE(ArchiveList::statusColor(6), QStringLiteral("#f44336"));
    QCOMPARE(ArchiveList::statusColor(5), QStringLiteral("#ff9800"));
}

void TestArchiveList::rows_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("listed");
    // A stay belongs to every year it touches, so the one over New Year is listed under 2025 and
    // again under 2026.
    QTest::newRow("turn of the year, earlier") << 2025 << -1 << "a";
    // The confirmed booking d is missing even without a status filter, because only finished
    // bookings are archived.
    QTest::newRow("turn of the year, later, all") << 2026 << -1 << "abc";
    QTest::newRow("checked out") << 2026 << 4 << "a";
    QTest::newRow("cancelled") << 2026 << 6 << "b";
    QTest::newRow("no-show") << 2026 << 5 << "c";
    QTest::newRow("empty year") << 2024 << -1 << "";
}

void TestArchiveList::rows()
{
    QFETCH(int, year);
    QFETCH(int, status);
    Fixture fixture;
    QString listed;
    // Joining the names into one string checks the selection and the order of the rows in a single
    // comparison.
    for (const ArchiveList::Row &row : ArchiveList::rows(fixture.store, year, status))
        listed += fixture.ids.key(row.bookingId);
    QTEST(listed, "listed");
}

void TestArchiveList::rowCells()
{
    Fixture fixture;
    const QList<ArchiveList::Row> rows = ArchiveList::rows(fixture.store, 2026, -1);
    QCOMPARE(rows.size(), 3);
    const QStringList a = rows.at(0).cells;
    QCOMPARE(a.at(0), QStringLiteral("#%1").arg(fixture.ids.value(QStringLiteral("a"))));
    // The period is shown in full, even though the rows were asked for 2026 and the stay began in
    // 2025.
    QCOMPARE(a.at(1), QStringLiteral("28.12.2025 - 02.01.2026"));
    QCOMPARE(a.at(3), QStringLiteral("Zimmer 1"));
    QCOMPARE(a.at(4), QStringLiteral("Ausgecheckt"));
    QCOMPARE(a.at(5), QStringLiteral("502,50 €"));
    // Counts the invoices of the booking; one without invoices shows a dash, as row b does.
    QCOMPARE(a.at(6), QStringLiteral("2 Rechn."));
    const QStringList b = rows.at(1).cells;
    QCOMPARE(b.at(2), QStringLiteral("-"));
    QCOMPARE(b.at(3), QStringLiteral("-"));
    QCOMPARE(b.at(4), QStringLiteral("Storniert"));
    QCOMPARE(b.at(6), QStringLiteral("-"));
}

void TestArchiveList::csvKeepsItsColumns()
{
    Fixture fixture;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archiv.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ArchiveList::csv(ArchiveList::rows(fixture.store, 2025, -1)));
    file.close();
    // The guest's name holds the separator, quotes and a line break.
    const QString expected = QStringLiteral("7,7|Weber; \"Nord\"\nHaus, Anna");
    QString error;
    // Two separate readers must agree on the result, so the file does not depend on the leniency
    // of one parser.
    QCOMPARE(CsvCheck::pythonFieldCounts(path, QLatin1Char(';'), &error), expected);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(CsvCheck::csvParseFieldCounts(path, QLatin1Char(';'), &error), expected);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Pins the column names, their order, the semicolon and the CRLF line end, since programs
    // reading the export may rely on them.
    QVERIFY(file.readAll().startsWith("Buchung;Zeitraum;Gast;Zimmer;Status;Umsatz;Rechnung\r\n"));
}

QUELMONT_TEST_GUILESS_MAIN(TestArchiveList)
#include "TestArchiveList.moc"
