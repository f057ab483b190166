/*
 * Books stays, some with services or changing prices, and checks how RevenueReport::calculate
 * spreads nights, guests and money over days, weeks, months or a year. The grouping sets the
 * length of the rows and the month narrows the range, with 0 for the whole year. Two of the tests
 * also ask the occupancy report for the same stays, and one asks the guest origin report, because
 * the reports must agree on what a booking earns. Stays that cross a month or year end are used
 * throughout, since that is where a wrong split would show.
 */
#include "reports/revenuereport.h"
#include "support/testmain.h"

#include "model/bookingrecords.h"
#include "reports/guestoriginreport.h"
#include "reports/occupancyreport.h"
#include "reportstore.h"
#include "fixtures/stays.h"
#include "model/bookingservice.h"

#include <QTest>

// Rows of the revenue report per day, week, month and year.
class TestRevenueReport : public QObject
{
    Q_OBJECT

private slots:
    void groupingsCountTheStays();
    void weeksStayInsideTheYear();
    void servicesCountAsTheBookingsRevenue();
    void aStayOverASeasonChangeCountsEachNightAtItsPrice();
};

void TestRevenueReport::servicesCountAsTheBookingsRevenue()
{
    // Three nights at 89 € with breakfast for two: 304,50 €, as the
    // booking's invoice bills it, shared by the nights in each period.
    ReportStore house;
    const int room = house.room(QStringLiteral("1"));
    house.stay(room, QDate(2025, 5, 30), QDate(2025, 6, 2), 89.0, 2);
    // The service needs the id of the booking just made, so it is read from the end of the list
    // before anything else is booked.
    const int bookingId = house.store.bookingList().last().id;
    Service breakfast;
    breakfast.booking_id = bookingId;
    breakfast.description = QStringLiteral("Frühstück");
    breakfast.setUnitPrice(6.25);
    // Charged per night: 2 * 6.25 * 3 nights = 37.50, on top of 3 * 89 = 267.00 for the room.
    breakfast.price_unit = QStringLiteral("pro Nacht");
    breakfast.quantity = 2;
    breakfast.from_date = QDate(2025, 5, 30);
    breakfast.to_date = QDate(2025, 6, 2);
    house.store.records().addService(breakfast);

    const QList<RevenueRow> year = RevenueReport::calculate(house.store, 2025, 0, RevenueReport::Yearly);
    QCOMPARE(year.size(), 1);
    QCOMPARE(year.first().revenue, 304.5);
    const QList<RevenueRow> june = RevenueReport::calculate(house.store, 2025, 6, RevenueReport::Monthly);
    // One of the three nights lies in June, so a third of 304.50 belongs there, breakfast
    // included.
    QCOMPARE(june.first().revenue, 101.5);
    const QList<RevenueRow> days = RevenueReport::calculate(house.store, 2025, 6, RevenueReport::Daily);
    QCOMPARE(days.first().revenue, 101.5);
    double occupancy = 0.0;
    // The monthly shares, 203.00 in May and 101.50 in June, must add up to the full price again.
    for (const OccupancyRow &row : OccupancyReport::calculate(house.store, 2025, 0))
        occupancy += row.revenue;
    QCOMPARE(occupancy, 304.5);
    QCOMPARE(GuestOriginReport::calculate(house.store, 2025, 0, GuestOriginReport::Country).first().revenue, 304.5);
}

void TestRevenueReport::aStayOverASeasonChangeCountsEachNightAtItsPrice()
{
    // 3 nights in March at 105 €, 2 in April at 140 €.
    ReportStore house;
    const int room = Fixtures::seasonChangeRoom(house.store);
    Booking stay = Fixtures::stay(room, Fixtures::SeasonStayArrival, Fixtures::SeasonStayDeparture);
    house.store.bookingService().addBooking(stay);

    const QList<RevenueRow> months = RevenueReport::calculate(house.store, 2026, 0, RevenueReport::Monthly);
    // 3 * 105 and 2 * 140. An even split of the 595 over five nights would give 357 and 238, so
    // this shows that each month gets the prices of its own nights.
    QCOMPARE(months.at(2).revenue, 315.0);
    QCOMPARE(months.at(3).revenue, 280.0);
    const QList<RevenueRow> days = RevenueReport::calculate(house.store, 2026, 4, RevenueReport::Daily);
    QCOMPARE(days.first().revenue, 140.0);
    const QList<OccupancyRow> occupancy = OccupancyReport::calculate(house.store, 2026, 0);
    QCOMPARE(occupancy.at(2).revenue, 315.0);
    QCOMPARE(occupancy.at(3).revenue, 280.0);
    // The same figure from the month view, where the row stands for the room.
    QCOMPARE(OccupancyReport::calculate(house.store, 2026, 3).first().revenue, 315.0);
}

void TestRevenueReport::groupingsCountTheStays()
{
    ReportStore house;
    const int room = house.room(QStringLiteral("1"));
    house.stay(room, QDate(2025, 3, 10), QDate(2025, 3, 12), 50.0, 2, 1);
    house.stay(room, QDate(2025, 1, 28), QDate(2025, 2, 3), 100.0);
    house.stay(room, QDate(2025, 3, 20), QDate(2025, 3, 22), 100.0, 1, 0, BookingStatus::Cancelled);

    const QList<RevenueRow> days = RevenueReport::calculate(house.store, 2025, 3, RevenueReport::Daily);
    QCOMPARE(days.size(), 31);
    QCOMPARE(days.at(9).label, QStringLiteral("10.03.2025"));
    // Indexes 9 and 10 are 10 and 11 March, the two nights of the first stay. Its 2 + 1 guests
    // make three guest nights on each day.
    for (int d : {9, 10}) {
        QCOMPARE(days.at(d).bookings, 1);
        QCOMPARE(days.at(d).nights, 1);
        QCOMPARE(days.at(d).guestNights, 3);
        QCOMPARE(days.at(d).revenue, 50.0);
    }
    // By day, the date of departure counts no booking. The average over zero bookings must be 0
    // and not a division by zero.
    QCOMPARE(days.at(11).bookings, 0);
    QCOMPARE(days.at(11).averageBookingValue(), 0.0);

    const QList<RevenueRow> months = RevenueReport::calculate(house.store, 2025, 0, RevenueReport::Monthly);
    QCOMPARE(months.size(), 12);
    QCOMPARE(months.at(0).label, QStringLiteral("Januar 2025"));
    // The nights from 28 to 31 January; those of 1 and 2 February go to the next row, where the
    // booking counts once more.
    QCOMPARE(months.at(0).nights, 4);
    QCOMPARE(months.at(1).nights, 2);
    QCOMPARE(months.at(1).bookings, 1);
    // Two nights at 50. The cancelled stay in the same month would have added 200.
    QCOMPARE(months.at(2).revenue, 100.0);
    QCOMPARE(months.at(2).averageNightlyPrice, 50.0);

    const QList<RevenueRow> year = RevenueReport::calculate(house.store, 2025, 3, RevenueReport::Yearly);
    QCOMPARE(year.size(), 1);
    QCOMPARE(year.at(0).label, QStringLiteral("2025"));
    // A single row for the year, but cut to the chosen month, so the stay in January and February
    // is not in it.
    QCOMPARE(year.at(0).start, QDate(2025, 3, 1));
    QCOMPARE(year.at(0).bookings, 1);

    const QList<RevenueRow> empty = RevenueReport::calculate(house.store, 2023, 0, RevenueReport::Monthly);
    // A year without stays still has all its months as rows.
    QCOMPARE(empty.size(), 12);
}

void TestRevenueReport::weeksStayInsideTheYear()
{
    ReportStore house;
    const int room = house.room(QStringLiteral("1"));
    // Nights on both sides of each year end: only 2025's count.
    house.stay(room, QDate(2024, 12, 30), QDate(2025, 1, 3));
    house.stay(room, QDate(2025, 12, 30), QDate(2026, 1, 2));

    const QList<RevenueRow> weeks = RevenueReport::calculate(house.store, 2025, 0, RevenueReport::Weekly);
    // 1 January 2025 is a Wednesday. The short week to 5 January, 51 full weeks to 28 December and
    // the last three days make 53 rows.
    QCOMPARE(weeks.size(), 53);
    QCOMPARE(weeks.first().label, QStringLiteral("KW 1"));
    QCOMPARE(weeks.first().start, QDate(2025, 1, 1));
    QCOMPARE(weeks.first().end, QDate(2025, 1, 5));
    QCOMPARE(weeks.at(1).start, QDate(2025, 1, 6));
    // 29 December 2025 starts week 1 of the next year. The label carries no year, so the first and
    // last row read the same and must be told apart by their dates.
    QCOMPARE(weeks.last().label, QStringLiteral("KW 1"));
    QCOMPARE(weeks.last().start, QDate(2025, 12, 29));
    QCOMPARE(weeks.last().end, QDate(2025, 12, 31));

    int nights = 0;
    double revenue = 0.0;
    for (const RevenueRow &row : weeks) {
        nights += row.nights;
        revenue += row.revenue;
    }
    const QList<RevenueRow> year = RevenueReport::calculate(house.store, 2025, 0, RevenueReport::Yearly);
    QCOMPARE(nights, 4);
    // Weeks cut at the year's ends must neither lose nor double a night, so their sums match the
    // single row of the year.
    QCOMPARE(nights, year.first().nights);
    QCOMPARE(revenue, year.first().revenue);
}

QUELMONT_TEST_GUILESS_MAIN(TestRevenueReport)
#include "TestRevenueReport.moc"
