/*
 * Checks the dashboard's figures for one day: arrivals, departures, occupied rooms, percentage and
 * revenue. Small lists of bookings and rooms, placed around one fixed date, go through
 * DashboardFigures::compute, and the results are compared with figures worked out by hand. Two
 * later tests compare ways of calculating instead: the store's indexed route against a pass over
 * every stay, and the phone's JSON summary against the desktop figures. The tests share only the
 * date and the two builders stay() and rooms(), so they can run in any order.
 */
#include "api/mobilefigures.h"
#include "app/dashboardfigures.h"
#include "fixtures/stays.h"
#include "support/testmain.h"

#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/referencedata.h"

#include <QTest>

namespace {

// A fixed day instead of the current date keeps the offsets and expected figures the same on every
// run.
const QDate kToday(2026, 5, 14);

// Offsets count days from kToday, and the second one is the departure day, not the last night:
// (-1, 0) slept here last night and leaves today, (0, 3) covers tonight and two more nights.
// Prices are in cents, so the default is 100.00 per night for one adult.
Booking stay(int roomId, int fromOffset, int toOffset, BookingStatus status,
             qint64 priceCents = 10000, const QString &unit = QStringLiteral("pro Nacht"),
             int adults = 1)
{
    Booking booking = Fixtures::stay(roomId, kToday.addDays(fromOffset), kToday.addDays(toOffset), status);
    booking.price_per_night = priceCents;
    booking.price_unit = unit;
    booking.adults = adults;
    return booking;
}

// Ids run from 1 with the active rooms first, so rooms(2, 1) gives active rooms 1 and 2 and
// inactive room 3. Rows that book room 3 as an inactive one depend on this order.
QList<Room> rooms(int active, int inactive = 0)
{
    QList<Room> list;
    for (int i = 1; i <= active + inactive; ++i) {
        Room room;
        room.id = i;
        room.name = QStringLiteral("Zimmer %1").arg(i);
        room.is_active = i <= active;
        list << room;
    }
    return list;
}

} // namespace

// Lets QTest carry a list of bookings in a data column, since columns are stored as QVariant. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(QList<Booking>)

class TestDashboardFigures : public QObject
{
    Q_OBJECT

private slots:
    void emptyModel();
    void arrivalsAndDepartures_data();
    void arrivalsAndDepartures();
    void occupancyCountsRoomsNotStays_data();
    void occupancyCountsRoomsNotStays();
    void revenueIsTonightsShareOfTheTotal_data();
    void revenueIsTonightsShareOfTheTotal();
    void percentRoundsHalfUp();
    void indexedFiguresMatchEveryStay();
    void mobilePageAgrees();
};

void TestDashboardFigures::emptyModel()
{
    // With no rooms the percentage would divide by zero; the text has to read 0 %, not an
    // undefined number.
    const DashboardFigures figures = DashboardFigures::compute({}, {}, kToday);
    QCOMPARE(figures.arrivals, 0);
    QCOMPARE(figures.departures, 0);
    QCOMPARE(figures.occupancyText(), QStringLiteral("0/0  \u00B7  0 %"));
    QCOMPARE(figures.revenue, 0.0);
}

// The status decides whether a stay still counts. A tentative booking starting today is an
// arrival, while a checked-in one has already arrived and gives 0. On the departure day a
// guaranteed stay counts and a merely confirmed one does not.
void TestDashboardFigures::arrivalsAndDepartures_data()
{
    QTest::addColumn<QList<Booking>>("bookings");
    QTest::addColumn<int>("arrivals");
    QTest::addColumn<int>("departures");

    QTest::newRow("tentative arriving") << QList<Booking>{stay(1, 0, 2, BookingStatus::Tentative)} << 1 << 0;
    QTest::newRow("checked in arriving") << QList<Booking>{stay(1, 0, 2, BookingStatus::CheckedIn)} << 0 << 0;
    QTest::newRow("guaranteed leaving") << QList<Booking>{stay(1, -1, 0, BookingStatus::Guaranteed)} << 0 << 1;
    QTest::newRow("confirmed leaving") << QList<Booking>{stay(1, -1, 0, BookingStatus::Confirmed)} << 0 << 0;
    QTest::newRow("cancelled and no-show skipped")
        << QList<Booking>{stay(1, 0, 1, BookingStatus::Cancelled), stay(2, 0, 1, BookingStatus::NoShow)}
        << 0 << 0;
}

void TestDashboardFigures::arrivalsAndDepartures()
{
    QFETCH(QList<Booking>, bookings);
    QFETCH(int, arrivals);
    QFETCH(int, departures);
    const DashboardFigures figures = DashboardFigures::compute(bookings, rooms(2), kToday);
    QCOMPARE(figures.arrivals, arrivals);
    QCOMPARE(figures.departures, departures);
}

// The expected text is occupied rooms, a slash, active rooms, then the whole percentage. A room is
// taken when a stay covers tonight, so a stay that ends today leaves its room free.
void TestDashboardFigures::occupancyCountsRoomsNotStays_data()
{
    QTest::addColumn<QList<Booking>>("bookings");
    QTest::addColumn<int>("activeRooms");
    QTest::addColumn<QString>("text");

    QTest::newRow("departure day is free")
        << QList<Booking>{stay(1, -1, 0, BookingStatus::Guaranteed)} << 2 << "0/2  \u00B7  0 %";
    QTest::newRow("leaving and arriving in one room")
        << QList<Booking>{stay(1, -2, 0, BookingStatus::CheckedIn), stay(1, 0, 3, BookingStatus::Guaranteed)}
        << 2 << "1/2  \u00B7  50 %";
    // Room 1 appears in two overlapping stays but counts once; with room 2 that makes 2 of 2,
    // where counting stays would give 3 of 2.
    QTest::newRow("overlapping stays never exceed the units")
        << QList<Booking>{stay(1, -1, 2, BookingStatus::CheckedIn), stay(1, 0, 2, BookingStatus::Guaranteed),
                          stay(2, -3, 1, BookingStatus::CheckedIn)}
        << 2 << "2/2  \u00B7  100 %";
    QTest::newRow("inactive room does not count")
        << QList<Booking>{stay(3, -1, 2, BookingStatus::CheckedIn)} << 2 << "0/2  \u00B7  0 %";
    // One rule with the room dock: every stay that holds its room tonight.
    QTest::newRow("confirmed stay occupies")
        << QList<Booking>{stay(1, -1, 2, BookingStatus::Confirmed)} << 2 << "1/2  \u00B7  50 %";
    QTest::newRow("checked out or cancelled online does not occupy")
        << QList<Booking>{stay(1, -1, 2, BookingStatus::CheckedOut), stay(2, -1, 2, BookingStatus::CancelledOnline)}
        << 2 << "0/2  \u00B7  0 %";
}

void TestDashboardFigures::occupancyCountsRoomsNotStays()
{
    QFETCH(QList<Booking>, bookings);
    QFETCH(int, activeRooms);
    QFETCH(QString, text);
    // One inactive room is added in each row. It must stay out of the divisor: with two active
    // rooms one taken room is 50 %, not a third.
    const DashboardFigures figures = DashboardFigures::compute(bookings, rooms(activeRooms, 1), kToday);
    QCOMPARE(figures.occupancyText(), text);
    QVERIFY(figures.occupancyPercent <= 100.0);
}

// Prices go in as cents and revenue comes out in whole currency units, so 8000 cents become 80.0.
// Only the share of the night beginning today counts, whatever the length of the stay.
void TestDashboardFigures::revenueIsTonightsShareOfTheTotal_data()
{
    QTest::addColumn<QList<Booking>>("bookings");
    QTest::addColumn<double>("revenue");

    QTest::newRow("per night") << QList<Booking>{stay(1, -1, 2, BookingStatus::Confirmed, 8000)} << 80.0;
    // 300.00 for the whole stay spread over three nights gives 100.00 for tonight.
    QTest::newRow("flat rate over three nights")
        << QList<Booking>{stay(1, 0, 3, BookingStatus::Confirmed, 30000, QStringLiteral("Pauschale"))} << 100.0;
    // 50.00 for each of two adults is 100.00 a night; the total of 200.00 over two nights is
    // halved again for tonight.
    QTest::newRow("per person and night")
        << QList<Booking>{stay(1, 0, 2, BookingStatus::Confirmed, 5000, QStringLiteral("pro Nacht/Person"), 2)}
        << 100.0;
    QTest::newRow("departure day earns nothing")
        << QList<Booking>{stay(1, -2, 0, BookingStatus::CheckedIn, 9000)} << 0.0;
    QTest::newRow("cancelled earns nothing")
        << QList<Booking>{stay(1, -1, 1, BookingStatus::Cancelled, 9000)} << 0.0;
    QTest::newRow("cancelled online earns nothing")
        << QList<Booking>{stay(1, -1, 1, BookingStatus::CancelledOnline, 9000)} << 0.0;
    // 50.00 and 70.00 make 120.00. The tentative stay earns as well, so revenue is not limited to
    // confirmed guests.
    QTest::newRow("two stays add up")
        << QList<Booking>{stay(1, 0, 1, BookingStatus::Tentative, 5000), stay(2, -1, 1, BookingStatus::CheckedIn, 7000)}
        << 120.0;
}

void TestDashboardFigures::revenueIsTonightsShareOfTheTotal()
{
    QFETCH(QList<Booking>, bookings);
    QFETCH(double, revenue);
    QCOMPARE(DashboardFigures::compute(bookings, rooms(2), kToday).revenue, revenue);
}

// 12.5 has an exact binary form, so this is a true tie and not a rounding accident. One room of
// eight reaches the same value through compute.
void TestDashboardFigures::percentRoundsHalfUp()
{
    QCOMPARE(wholePercent(12.5), QStringLiteral("13 %"));
    QCOMPARE(wholePercent(12.49), QStringLiteral("12 %"));
    QList<Booking> one{stay(1, 0, 1, BookingStatus::CheckedIn)};
    QCOMPARE(DashboardFigures::compute(one, rooms(8), kToday).occupancyText(),
             QStringLiteral("1/8  \u00B7  13 %"));
}

void TestDashboardFigures::indexedFiguresMatchEveryStay()
{
    // The model's figures look only at the stays its index finds around
    // today; they must be those of a pass over every stay.
    DataStore store;
    // The store hands out the ids here, so the bookings use the returned ones instead of assuming
    // 1 to 4. The last room is inactive.
    QList<int> roomIds;
    for (int i = 0; i < 4; ++i) {
        Room room;
        room.name = QStringLiteral("Zimmer %1").arg(i);
        room.is_active = i < 3;
        roomIds << store.reference().addRoom(room);
    }
    const auto add = [&store](Booking booking) { store.bookingService().addBooking(booking); };
    const QList<BookingStatus> statuses = {BookingStatus::Tentative, BookingStatus::Confirmed,
                                           BookingStatus::Guaranteed, BookingStatus::CheckedIn,
                                           BookingStatus::CheckedOut, BookingStatus::Cancelled,
                                           BookingStatus::NoShow};
    // The running number picks the room and the price: booking 5 goes to the second room at 55.00.
    // Seven statuses times six spans make 42 bookings with 42 different prices, so a stay missed
    // by the index is unlikely to be hidden by an equal one.
    int n = 0;
    for (BookingStatus status : statuses) {
        for (const auto &[from, to] : QList<QPair<int, int>>{{-3, -1}, {-1, 0}, {-2, 1}, {0, 1}, {0, 4}, {1, 2}}) {
            Booking booking = stay(roomIds.at(n % roomIds.size()), from, to, status, 5000 + 100 * n);
            add(booking);
            ++n;
        }
    }
    // Edges of the day, of the month buckets and of the time spec.
    add(Fixtures::stay(roomIds[0], QDateTime(kToday, QTime(23, 59, 59)), QDateTime(kToday.addDays(1), QTime(0, 0)),
                       BookingStatus::Confirmed));
    add(Fixtures::stay(roomIds[1], QDateTime(kToday.addDays(-2), QTime(0, 0)), QDateTime(kToday, QTime(0, 0)),
                       BookingStatus::Guaranteed));
    // Starts 13 months back, on 14 April 2025, and is still running today. A search among recent
    // start dates alone would miss it, and the eleven-year stay below even more so.
    add(Fixtures::stay(roomIds[2], kToday.addMonths(-13), kToday.addMonths(1), BookingStatus::CheckedIn));
    add(Fixtures::stay(roomIds[1], kToday.addYears(-11), kToday.addYears(1), BookingStatus::Confirmed));
    // Given in UTC, where the calendar day can differ from the local one: 22:30 on 14 May is
    // already 00:30 on 15 May at two hours ahead. Both routes must place such a stay on the same
    // day.
    add(Fixtures::stay(roomIds[0], QDateTime(kToday, QTime(22, 30), Qt::UTC),
                       QDateTime(kToday.addDays(2), QTime(9, 0), Qt::UTC), BookingStatus::Tentative));
    add(Fixtures::stay(roomIds[2], QDateTime(kToday.addDays(-1), QTime(23, 0), Qt::UTC),
                       QDateTime(kToday, QTime(23, 30), Qt::UTC), BookingStatus::Guaranteed));

    const DashboardFigures indexed = DashboardFigures::forDay(store, kToday);
    const DashboardFigures everyStay = DashboardFigures::compute(store.bookings().toList(), store.rooms(), kToday);
    // Two empty results would also agree, so the full pass must first find something to compare.
    QVERIFY(everyStay.arrivals > 0 && everyStay.departures > 0 && everyStay.revenue > 0);
    QCOMPARE(indexed.arrivals, everyStay.arrivals);
    QCOMPARE(indexed.departures, everyStay.departures);
    QCOMPARE(indexed.occupiedRooms, everyStay.occupiedRooms);
    QCOMPARE(indexed.activeRooms, everyStay.activeRooms);
    QCOMPARE(indexed.revenue, everyStay.revenue);
    QCOMPARE(DashboardFigures::occupiedRoomsTonight(store, kToday),
             DashboardFigures::occupiedRoomsTonight(store.bookings().toList(), store.rooms(), kToday));
}

// The phone's summary and the desktop strip give one answer for tonight's
// rooms, the arrivals and the departures.
void TestDashboardFigures::mobilePageAgrees()
{
    const QList<Booking> bookings{
        stay(1, -2, 1, BookingStatus::CheckedOut), // left early: room 1 is free
        stay(1, 0, 3, BookingStatus::Confirmed),   // arrives in it today
        stay(2, 0, 2, BookingStatus::NoShow),      // not here, but the room is held
        stay(3, 0, 2, BookingStatus::Cancelled),
        stay(3, -2, 0, BookingStatus::CheckedIn),  // leaves today
        stay(4, -1, 2, BookingStatus::CheckedIn),  // stays
    };
    // Rooms 1, 2 and 4 are taken; room 3 is free because one stay is cancelled and the other
    // leaves today. The no-show holds room 2 but is no arrival, which leaves one.
    const DashboardFigures desk = DashboardFigures::compute(bookings, rooms(4), kToday);
    QCOMPARE(desk.occupiedRooms, 3);
    QCOMPARE(desk.arrivals, 1);
    QCOMPARE(desk.departures, 1);

    ModelData data;
    for (const Room &room : rooms(4))
        data.rooms.append(room);
    for (const Booking &booking : bookings)
        data.bookings.append(booking);
    // A missing key would read as 0. The expected values here are 3, 1, 1, 1 and 75, none of them
    // zero, so a renamed key fails too.
    const QJsonObject phone = MobileFigures::dashboard(data, kToday);
    QCOMPARE(phone.value("today_occupied").toInt(), desk.occupiedRooms);
    QCOMPARE(phone.value("today_available").toInt(), desk.activeRooms - desk.occupiedRooms);
    QCOMPARE(phone.value("today_arrivals").toInt(), desk.arrivals);
    QCOMPARE(phone.value("today_departures").toInt(), desk.departures);
    QCOMPARE(phone.value("occupancy_rate").toDouble(), desk.occupancyPercent);
}

QUELMONT_TEST_GUILESS_MAIN(TestDashboardFigures)
#include "TestDashboardFigures.moc"
