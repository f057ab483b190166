/*
 * Fills a ReportStore with rooms and stays, runs OccupancyReport::calculate over it and compares
 * the rows with figures counted by hand. A month number asks for one row per active room, month 0
 * for the twelve months of the year. Each test builds its own store, so no data carries over from
 * one to the next. The split over the months is driven by a table: the slot ending in _data fills
 * it, and Qt Test runs the slot of the same name once per row.
 */
#include "reports/occupancyreport.h"
#include "support/testmain.h"

#include "reportstore.h"

#include <QTest>

// Rows of the occupancy report in month and year mode.
class TestOccupancyReport : public QObject
{
    Q_OBJECT

private slots:
    void monthModeCountsPerActiveRoom();
    void yearModeCountsEveryRoom();
    void yearModeSplitsStaysByMonth_data();
    void yearModeSplitsStaysByMonth();
};

void TestOccupancyReport::monthModeCountsPerActiveRoom()
{
    ReportStore house;
    const int full = house.room(QStringLiteral("101"));
    const int most = house.room(QStringLiteral("102"));
    const int part = house.room(QStringLiteral("103"));
    const int closed = house.room(QStringLiteral("104"), false);
    // Overhangs July on both sides, so its 40 nights must be cut to the 31 that lie in the month.
    house.stay(full, QDate(2025, 6, 25), QDate(2025, 8, 4));
    house.stay(most, QDate(2025, 7, 1), QDate(2025, 7, 26), 100.0, 2, 1);
    house.stay(part, QDate(2025, 7, 1), QDate(2025, 7, 25));
    // Never counted, whatever they overlap.
    house.stay(part, QDate(2025, 7, 25), QDate(2025, 7, 31), 100.0, 1, 0, BookingStatus::Cancelled);
    house.stay(part, QDate(2025, 7, 25), QDate(2025, 7, 31), 100.0, 1, 0, BookingStatus::CancelledOnline);
    // A no-show counts; a stay departing on the 1st adds a booking with no night.
    house.stay(part, QDate(2025, 7, 28), QDate(2025, 7, 30), 100.0, 1, 0, BookingStatus::NoShow);
    house.stay(part, QDate(2025, 6, 29), QDate(2025, 7, 1));
    // The inactive room has a stay in July too, yet the three rows expected below leave no place
    // for it. Year mode treats such a room differently.
    house.stay(closed, QDate(2025, 7, 1), QDate(2025, 7, 5));

    const QList<OccupancyRow> rows = OccupancyReport::calculate(house.store, 2025, 7);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).label, QStringLiteral("101"));
    QCOMPARE(rows.at(0).occupiedNights, 31);
    QCOMPARE(rows.at(0).rate(), 100.0);
    QCOMPARE(rows.at(1).occupiedNights, 25);
    // 25 of 31 nights are 80.645... percent, so the rate is compared as text with one decimal.
    QCOMPARE(QString::number(rows.at(1).rate(), 'f', 1), QStringLiteral("80.6"));
    QCOMPARE(rows.at(1).guests, 3);
    QCOMPARE(rows.at(1).revenue, 2500.0);
    QCOMPARE(rows.at(2).occupiedNights, 24 + 2);
    QCOMPARE(rows.at(2).bookings, 3);
    // 26 nights at 100 each; the booking that left on 1 July brings no money into the month.
    QCOMPARE(rows.at(2).revenue, 2600.0);
}

void TestOccupancyReport::yearModeCountsEveryRoom()
{
    ReportStore house;
    const int a = house.room(QStringLiteral("A"));
    house.room(QStringLiteral("B"));
    const int closed = house.room(QStringLiteral("C"), false);
    // 30 April to 2 May of a 30-day month: one night in each, one booking in each.
    house.stay(a, QDate(2025, 4, 30), QDate(2025, 5, 2), 100.0, 2);
    // In year mode the inactive room counts for its nights and for the capacity: 3 rooms times 31
    // days make 93 room nights in January, times 28 days 84 in February.
    house.stay(closed, QDate(2025, 1, 10), QDate(2025, 1, 12));

    const QList<OccupancyRow> rows = OccupancyReport::calculate(house.store, 2025, 0);
    QCOMPARE(rows.size(), 12);
    QCOMPARE(rows.at(0).label, QStringLiteral("Januar"));
    QCOMPARE(rows.at(0).roomNights, 93);
    QCOMPARE(rows.at(0).occupiedNights, 2);
    QCOMPARE(rows.at(1).roomNights, 84);
    // Indexes 3 and 4 are April and May. Both guests show up in both months, while the revenue is
    // split by the night.
    for (int m : {3, 4}) {
        QCOMPARE(rows.at(m).occupiedNights, 1);
        QCOMPARE(rows.at(m).bookings, 1);
        QCOMPARE(rows.at(m).guests, 2);
        QCOMPARE(rows.at(m).revenue, 100.0);
    }
    QCOMPARE(rows.at(5).rate(), 0.0);
}

void TestOccupancyReport::yearModeSplitsStaysByMonth_data()
{
    // One stay of 100 € a night; per month of 2025 its nights and whether
    // it counts as a booking there.
    QTest::addColumn<QDate>("arrival");
    QTest::addColumn<QDate>("departure");
    QTest::addColumn<QList<int>>("nights");
    QTest::addColumn<QList<int>>("bookings");
    const QList<int> none(12, 0);
    QList<int> nights = none, bookings = none;
    nights[0] = 1;
    bookings[0] = 1;
    QTest::newRow("from the year before") << QDate(2024, 12, 30) << QDate(2025, 1, 2) << nights << bookings;
    // The row above holds its own copies, so both lists can be cleared and filled again for the
    // next one.
    nights = none, bookings = none;
    nights[11] = 4;
    bookings[11] = 1;
    QTest::newRow("into the year after") << QDate(2025, 12, 28) << QDate(2026, 1, 3) << nights << bookings;
    nights = none, bookings = none;
    // The nights of 27 and 28 February; March gets the booking but no night.
    nights[1] = 2;
    bookings[1] = 1;
    bookings[2] = 1;
    QTest::newRow("departing on the 1st") << QDate(2025, 2, 27) << QDate(2025, 3, 1) << nights << bookings;
    nights = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bookings = QList<int>(12, 1);
    QTest::newRow("over the whole year") << QDate(2024, 6, 1) << QDate(2026, 2, 1) << nights << bookings;
    QTest::newRow("departing on 1 January") << QDate(2024, 12, 20) << QDate(2025, 1, 1) << none
                                            << QList<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("the year before") << QDate(2024, 3, 1) << QDate(2024, 3, 5) << none << none;
}

void TestOccupancyReport::yearModeSplitsStaysByMonth()
{
    QFETCH(QDate, arrival);
    QFETCH(QDate, departure);
    QFETCH(QList<int>, nights);
    QFETCH(QList<int>, bookings);
    ReportStore house;
    house.stay(house.room(QStringLiteral("A")), arrival, departure, 100.0, 2);

    const QList<OccupancyRow> rows = OccupancyReport::calculate(house.store, 2025, 0);
    QCOMPARE(rows.size(), 12);
    for (int m = 0; m < 12; ++m) {
        QCOMPARE(rows.at(m).occupiedNights, nights.at(m));
        QCOMPARE(rows.at(m).bookings, bookings.at(m));
        // Guests follow the bookings and revenue follows the nights, so a stay departing on the
        // 1st brings two guests and no money to that month.
        QCOMPARE(rows.at(m).guests, 2 * bookings.at(m));
        QCOMPARE(rows.at(m).revenue, 100.0 * nights.at(m));
    }
}

// The moc file included below is needed because the Q_OBJECT class is declared in this source file
// and not in a header.
QUELMONT_TEST_GUILESS_MAIN(TestOccupancyReport)
#include "TestOccupancyReport.moc"
