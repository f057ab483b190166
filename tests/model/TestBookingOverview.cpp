/*
 * Checks the way of a booking through BookingOverview: filter() picks by status, text and days,
 * page() and pageHolding() divide the list into pages of 50, cells() turns a booking into texts
 * and csv() writes rows of such texts. The filter slots each fill a DataStore of their own and
 * compare the kept bookings in order, so a changed order fails as well as a changed choice. Dates
 * hang on the fixed day Today, which keeps weekday texts and window edges the same whenever the
 * tests run.
 */
#include "model/bookingoverview.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"

#include "fixtures/stays.h"
#include "csvcheck.h"

#include <QTest>

// Which bookings the overview keeps, how it pages them, what a row shows
// and the CSV of a page read back by two outside parsers.
class TestBookingOverview : public QObject
{
    Q_OBJECT

private slots:
    void filter_data();
    void filter();
    void filterTakesOddDates_data();
    void filterTakesOddDates();
    void filterFollowsEdits();
    void paging_data();
    void paging();
    void pageHoldingFollowsTheBooking();
    void rowCells();
    void csvOfAPage();
};

namespace {

// A Monday, which the texts in rowCells() rely on. The window of one month to either side runs
// from 15 May to 15 July 2026.
const QDate Today(2026, 6, 15);

// Bookings by name: a (Anna Weber, room "Meerblick", invoice RE-2026-077,
// tentative), b (cancelled, no guest), c (ends on the window's first day),
// d (starts on its last day), e (after the window).
struct OverviewFixture {
    DataStore store;
    QMap<QString, int> ids;

    // Room and guest go in first because booking a needs their ids, and the invoice comes last
    // because it needs the id of a. An id of 0 means no room or no guest. c runs from 12 to 15
    // May, d starts on 15 July and e on 16 July, one day too late.
    OverviewFixture()
    {
        Room room;
        room.name = QStringLiteral("Meerblick");
        const int roomId = store.reference().addRoom(room);
        Guest anna = Fixtures::namedGuest(QStringLiteral("Anna"), QStringLiteral("Weber"));
        const int guestId = store.guestService().addGuest(anna);
        add(QStringLiteral("a"), Fixtures::stay(roomId, Today, 2, BookingStatus::Tentative), guestId);
        add(QStringLiteral("b"), Fixtures::stay(0, Today.addDays(3), 2, BookingStatus::Cancelled), 0);
        add(QStringLiteral("c"), Fixtures::stay(0, Today.addMonths(-1).addDays(-3), Today.addMonths(-1)), 0);
        add(QStringLiteral("d"), Fixtures::stay(0, Today.addMonths(1), 2), 0);
        add(QStringLiteral("e"), Fixtures::stay(0, Today.addMonths(1).addDays(1), 2), 0);
        Invoice invoice;
        invoice.booking_id = ids.value(QStringLiteral("a"));
        invoice.invoice_number = QStringLiteral("RE-2026-077");
        store.invoicing().addInvoice(invoice);
    }
    void add(const QString &name, Booking booking, int guestId)
    {
        booking.guest_id = guestId;
        ids.insert(name, store.bookingService().addBooking(booking));
    }
    // Joins the names in the order filter() returns the bookings, so "abcd" checks choice and
    // order together. The name is looked up backwards from the id.
    QString kept(const BookingOverview::Query &query)
    {
        QString names;
        for (const Booking &booking : BookingOverview::filter(store, query))
            names += ids.key(booking.id);
        return names;
    }
};

} // namespace

void TestBookingOverview::filter_data()
{
    QTest::addColumn<int>("entry"); // status filter entry
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("kept");
    QTest::newRow("all in the window, edges included") << 0 << "" << "abcd";
    QTest::newRow("Vorgemerkt keeps status 0") << 1 << "" << "a";
    // c and d were added without naming a status. b lies inside the window too, but it is
    // cancelled and so shows under entry 0 and not here.
    QTest::newRow("cancelled only under all") << 2 << "" << "cd";
    // Blanks at the ends are cut off and case is ignored, so WEB finds Weber.
    QTest::newRow("guest name, capitals and blanks") << 0 << "  WEB " << "a";
    QTest::newRow("room name") << 0 << "meer" << "a";
    QTest::newRow("invoice number") << 0 << "re-2026" << "a";
    QTest::newRow("nothing") << 0 << "zzz" << "";
}

void TestBookingOverview::filter()
{
    QFETCH(int, entry);
    QFETCH(QString, search);
    QFETCH(QString, kept);
    OverviewFixture fixture;
    BookingOverview::Query query;
    // entry is a place in the list of filter values, not a status value.
    query.status = BookingOverview::statusFilterValues().at(entry);
    query.search = search;
    query.from = Today.addMonths(-1);
    query.to = Today.addMonths(1);
    QCOMPARE(fixture.kept(query), kept);
}

// Dates the month index of the bookings holds apart or not at all, and
// the edges of the window to the minute: the list keeps what a plain look
// at every booking's days keeps.
void TestBookingOverview::filterTakesOddDates_data()
{
    // All rows follow one rule on calendar days: a stay is kept when its start day is not after
    // "to" and its end day is not before "from". The two days are not compared with each other,
    // nor are the two ends of the window.
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("kept");
    const QDate from = Today.addMonths(-1);
    const QDate to = Today.addMonths(1);
    const auto at = [](const QDate &day, int hour, int minute = 0) { return QDateTime(day, QTime(hour, minute)); };
    QTest::newRow("eleven years") << at(QDate(2020, 1, 1), 15) << at(QDate(2031, 1, 1), 11) << from << to << true;
    // Starts on 20 June and ends on 17 June. Each day passes its own half of the rule, so the
    // wrong order does no harm.
    QTest::newRow("backwards, inside") << at(Today.addDays(5), 15) << at(Today.addDays(2), 11) << from << to
                                       << true;
    QTest::newRow("backwards, after") << at(to.addDays(5), 15) << at(to.addDays(2), 11) << from << to << false;
    // An invalid QDate sorts before every valid one. A missing start is therefore not too late,
    // while the missing end in the next row is too early.
    QTest::newRow("no start") << QDateTime() << at(Today, 11) << from << to << true;
    QTest::newRow("no end") << at(Today, 15) << QDateTime() << from << to << false;
    QTest::newRow("ends at midnight opening the window") << at(from.addDays(-3), 15) << at(from, 0) << from << to
                                                         << true;
    QTest::newRow("ends a minute before") << at(from.addDays(-3), 15) << at(from.addDays(-1), 23, 59) << from
                                          << to << false;
    QTest::newRow("starts 23:59 on the last day") << at(to, 23, 59) << at(to.addDays(2), 11) << from << to
                                                  << true;
    QTest::newRow("starts the midnight after") << at(to.addDays(1), 0) << at(to.addDays(2), 11) << from << to
                                               << false;
    // Their own calendar day counts, half a day and more from UTC's.
    const auto held = [](const QDate &day, int hour, int offsetHours) {
        return QDateTime(day, QTime(hour, 0), Qt::OffsetFromUTC, offsetHours * 3600);
    };
    // 23:00 at UTC-12 is 11:00 UTC on 16 July, past the window, but the stay's own date is 15
    // July. The next row mirrors this: 01:00 on 15 May at UTC+14 is still 14 May in UTC.
    QTest::newRow("starts late on the last day, UTC-12") << held(to, 23, -12) << held(to.addDays(2), 11, -12)
                                                         << from << to << true;
    QTest::newRow("ends early on the first day, UTC+14") << held(from.addDays(-3), 15, 14) << held(from, 1, 14)
                                                         << from << to << true;
    QTest::newRow("no nights, in the window") << at(Today, 12) << at(Today, 12) << from << to << true;
    // The window runs from 25 June back to 15 June. A stay from 14 to 27 June passes both halves
    // of the rule, while the next row's stay starts on 17 June, after "to", and drops out.
    QTest::newRow("reversed window, stay spans it") << at(Today.addDays(-1), 15) << at(Today.addDays(12), 11)
                                                    << Today.addDays(10) << Today << true;
    QTest::newRow("reversed window, stay between") << at(Today.addDays(2), 15) << at(Today.addDays(4), 11)
                                                   << Today.addDays(10) << Today << false;
}

void TestBookingOverview::filterTakesOddDates()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, kept);
    DataStore store;
    // This stay lies three years back, outside the window of every row, so a filter that lets
    // everything through fails too.
    Booking far = Fixtures::stay(0, Today.addYears(-3), 2);
    store.bookingService().addBooking(far);
    Booking odd = Fixtures::stay(0, start, end);
    const int id = store.bookingService().addBooking(odd);
    BookingOverview::Query query;
    query.from = from;
    query.to = to;
    QList<int> ids;
    for (const Booking &booking : BookingOverview::filter(store, query))
        ids.append(booking.id);
    QCOMPARE(ids, kept ? QList<int>{id} : QList<int>());
}

// Each change reaches the list at once, also after a first look built the
// index it reads from; the model order stays.
void TestBookingOverview::filterFollowsEdits()
{
    OverviewFixture fixture;
    BookingOverview::Query query;
    query.from = Today.addMonths(-1);
    query.to = Today.addMonths(1);
    // This look has to come before the edits: it is what lets an index kept from it show old
    // bookings further down.
    QCOMPARE(fixture.kept(query), QStringLiteral("abcd"));

    BookingService &bookings = fixture.store.bookingService();
    Booking e = *bookings.bookingById(fixture.ids.value(QStringLiteral("e")));
    // e now starts on 14 July and enters the window, while a moves to June 2027 and leaves it.
    e.start_date = e.start_date.addDays(-2);
    QVERIFY(bookings.updateBooking(e));
    Booking a = *bookings.bookingById(fixture.ids.value(QStringLiteral("a")));
    a.start_date = a.start_date.addYears(1);
    a.end_date = a.end_date.addYears(1);
    QVERIFY(bookings.updateBooking(a));
    QCOMPARE(fixture.kept(query), QStringLiteral("bcde"));

    // Taking c out of the middle moves d and e up one place, and f and g join at the end. g ends
    // two days before it starts and is kept all the same.
    QVERIFY(bookings.deleteBooking(fixture.ids.value(QStringLiteral("c"))));
    fixture.add(QStringLiteral("f"), Fixtures::stay(0, Today.addDays(1), 1), 0);
    Booking backwards = Fixtures::stay(0, Fixtures::arrivalOn(Today), Fixtures::departureOn(Today.addDays(-2)));
    fixture.add(QStringLiteral("g"), backwards, 0);
    QCOMPARE(fixture.kept(query), QStringLiteral("bdefg"));
    QVERIFY(bookings.deleteBooking(fixture.ids.value(QStringLiteral("b"))));
    QCOMPARE(fixture.kept(query), QStringLiteral("defg"));
}

void TestBookingOverview::paging_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("rows");
    // An empty list still has a page 1, with no rows on it.
    QTest::newRow("empty") << 0 << 1 << 1 << 1 << 0;
    QTest::newRow("50 make one page") << 50 << 1 << 1 << 1 << 50;
    QTest::newRow("51, second page holds one") << 51 << 2 << 2 << 2 << 1;
    // A request past the end gives the last page, here with 60 - 50 = 10 rows. The 0 in the next
    // row is raised to 1.
    QTest::newRow("page 3 of a list shrunk to 60") << 60 << 3 << 2 << 2 << 10;
    QTest::newRow("below 1") << 10 << 0 << 1 << 1 << 10;
}

void TestBookingOverview::paging()
{
    QFETCH(int, count);
    QFETCH(int, requested);
    const BookingOverview::Page page = BookingOverview::page(count, requested);
    QTEST(page.page, "page");
    QTEST(page.pageCount, "pages");
    // end is one past the last row, so the difference is the row count: 51 - 50 = 1 on the second
    // page of 51.
    QTEST(page.end - page.first, "rows");
}

void TestBookingOverview::pageHoldingFollowsTheBooking()
{
    QList<Booking> list;
    for (int id = 1; id <= 120; ++id) {
        Booking booking;
        booking.id = id;
        list.append(booking);
    }
    // Booking 51 has 50 bookings before it, which fill page 1, so it opens page 2.
    QCOMPARE(BookingOverview::pageHolding(list, 51), 2);
    // Ten bookings before it are gone: it moved to the first page.
    list.erase(list.begin(), list.begin() + 10);
    QCOMPARE(BookingOverview::pageHolding(list, 51), 1);
    // Booking 5 was among the ten erased. Pages count from 1, so 0 can say that no page holds it.
    QCOMPARE(BookingOverview::pageHolding(list, 5), 0);
}

void TestBookingOverview::rowCells()
{
    OverviewFixture fixture;
    const Booking *a = fixture.store.bookingService().bookingById(fixture.ids.value(QStringLiteral("a")));
    // The changes stay in this copy and are not stored. cells() takes them from the booking it is
    // given, and the room and guest names from the store.
    Booking booking = *a;
    booking.adults = 2;
    booking.children = 1;
    booking.created_at = QDateTime(QDate(2026, 2, 2), QTime(9, 5, 7));
    const QStringList cells = BookingOverview::cells(fixture.store, booking);
    QCOMPARE(cells.size(), int(BookingOverview::ColumnCount));
    QCOMPARE(cells.at(0), QStringLiteral("Vorläufig"));
    QCOMPARE(cells.at(1), QStringLiteral("○"));
    QCOMPARE(cells.at(3), QStringLiteral("Mon, 15. Jun 2026"));
    QCOMPARE(cells.at(5), QStringLiteral("Meerblick"));
    QCOMPARE(cells.at(6), QString()); // no room type
    QCOMPARE(cells.at(7), QStringLiteral("3"));
    QCOMPARE(cells.at(8), QStringLiteral("Weber, Anna"));
    QCOMPARE(cells.at(9), QStringLiteral("02. 02. 2026 09:05:07"));
    // The table shows the language's names; the export above keeps the C ones.
    const QStringList german = BookingOverview::cells(fixture.store, booking, QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(german.at(3), QStringLiteral("Mo., 15. Juni 2026"));
    // The creation time is written in digits alone, so it reads the same in both languages.
    QCOMPARE(german.at(9), cells.at(9));
    const Booking *b = fixture.store.bookingService().bookingById(fixture.ids.value(QStringLiteral("b")));
    QCOMPARE(BookingOverview::cells(fixture.store, *b).at(8), QString());
}

void TestBookingOverview::csvOfAPage()
{
    QList<QStringList> rows;
    for (int i = 0; i < 20; ++i) {
        QStringList cells = {QStringLiteral("Bestätigt"), QStringLiteral("○"), QString::number(i + 1),
                             QStringLiteral("Mon, 15. Jun 2026"), QStringLiteral("Wed, 17. Jun 2026"),
                             QStringLiteral("Zimmer"), QString(), QStringLiteral("2"),
                             QStringLiteral("Weber, Anna"), QString()};
        if (i == 19) {
            // A name that a spreadsheet would run, with a quote and a line break.
            cells[8] = QStringLiteral("=HYPERLINK(\"x\")\nzwei");
            cells[2] = QStringLiteral("-20");
        }
        rows.append(cells);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.csv"));
    QFile file(path);
    // Without the Text flag the line ends are written, and later read back, unchanged on Windows
    // too. The file is closed again before the parsers open it by its path.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(BookingOverview::csv(rows));
    file.close();

    // The header and 20 rows make 21 records of 10 fields. The line break in the last name must
    // not start a new record, and the number in that row must come back as -20, without the
    // apostrophe the name gets.
    const QString expected = QStringList(21, QStringLiteral("10")).join(QLatin1Char(',')) + QStringLiteral("|-20");
    QString error;
    QCOMPARE(CsvCheck::pythonFieldCounts(path, QLatin1Char(','), &error), expected);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(CsvCheck::csvParseFieldCounts(path, QLatin1Char(','), &error), expected);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    QVERIFY(data.startsWith("Buchung,Status,Res-Nr,Von,Bis,Objekt,Mieteinheit,Personen,Name,Angelegt am\r\n"));
    QVERIFY(data.contains(",\"Mon, 15. Jun 2026\","));
    // The apostrophe in front makes a spreadsheet take the formula as text. The quotes are doubled
    // because the field itself is quoted, and the line break stays inside it.
    QVERIFY(data.contains("\"'=HYPERLINK(\"\"x\"\")\nzwei\""));
}

QUELMONT_TEST_GUILESS_MAIN(TestBookingOverview)
#include "TestBookingOverview.moc"
