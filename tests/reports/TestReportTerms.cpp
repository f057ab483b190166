/*
 * Tests the functions of ReportTerms that decide whether a booking belongs to a period, how many
 * of its nights lie there and what share of its price goes with them. The bookings come from a
 * fixture and are passed in directly, so no store is needed. Touching and counting nights are
 * checked side by side, because a booking can touch a month without a night in it.
 */
#include "reports/reportterms.h"
#include "support/testmain.h"

#include "fixtures/stays.h"

#include <QTest>

using ReportTerms::Period;

// The shared booking figures: touching, nights in a period, proration.
class TestReportTerms : public QObject
{
    Q_OBJECT

private slots:
    void nightsInPeriod_data();
    void nightsInPeriod();
    void proratedRevenueAndStatuses();
};

void TestReportTerms::nightsInPeriod_data()
{
    QTest::addColumn<QDate>("arrival");
    QTest::addColumn<QDate>("departure");
    QTest::addColumn<int>("month");
    QTest::addColumn<bool>("touches");
    QTest::addColumn<int>("nights");

    // A night belongs to the day it begins: 28, 29, 30 and 31 May are four, and 1 and 2 June are
    // the two of the next row.
    QTest::newRow("28 May-3 June in May") << QDate(2025, 5, 28) << QDate(2025, 6, 3) << 5 << true << 4;
    QTest::newRow("28 May-3 June in June") << QDate(2025, 5, 28) << QDate(2025, 6, 3) << 6 << true << 2;
    QTest::newRow("covers a whole month") << QDate(2025, 6, 20) << QDate(2025, 8, 2) << 7 << true << 31;
    QTest::newRow("arrives on the last day") << QDate(2025, 7, 31) << QDate(2025, 8, 2) << 7 << true << 1;
    // The day of departure still touches the month, but the last night began on 30 June.
    QTest::newRow("departs on the first day") << QDate(2025, 6, 28) << QDate(2025, 7, 1) << 7 << true << 0;
    QTest::newRow("before the month") << QDate(2025, 6, 1) << QDate(2025, 6, 5) << 7 << false << 0;
}

void TestReportTerms::nightsInPeriod()
{
    QFETCH(QDate, arrival);
    QFETCH(QDate, departure);
    QFETCH(int, month);
    QFETCH(bool, touches);
    QFETCH(int, nights);
    const Booking booking = Fixtures::stay(1, arrival, departure);
    const Period period = Period::month(2025, month);
    QCOMPARE(ReportTerms::touches(booking, period), touches);
    QCOMPARE(ReportTerms::nightsIn(booking, period), nights);
}

void TestReportTerms::proratedRevenueAndStatuses()
{
    Booking booking = Fixtures::stay(1, QDate(2025, 4, 29), QDate(2025, 5, 3));
    // Held in cents, as the total of 400.0 for four nights shows. The city tax is set to 0 so that
    // the total is the lodging alone.
    booking.price_per_night = 10000;
    booking.city_tax_per_night = 0;
    QCOMPARE(booking.totalPrice(), 400.0);
    QCOMPARE(ReportTerms::bookingNights(booking), 4);
    // Two of the four nights, 29 and 30 April, lie in the month: 400 * 2 / 4 = 200.
    QCOMPARE(ReportTerms::proratedRevenue(booking, Period::month(2025, 4)), 200.0);

    // A same-day stay counts as one booking night, never a division by 0.
    const Booking dayUse = Fixtures::stay(1, QDate(2025, 5, 3), QDate(2025, 5, 3));
    QCOMPARE(ReportTerms::bookingNights(dayUse), 1);

    // A no-show counts like a normal stay; both kinds of cancellation do not.
    QVERIFY(ReportTerms::counts(Fixtures::stay(1, QDate(2025, 5, 1), 1, BookingStatus::NoShow)));
    QVERIFY(!ReportTerms::counts(Fixtures::stay(1, QDate(2025, 5, 1), 1, BookingStatus::Cancelled)));
    QVERIFY(!ReportTerms::counts(Fixtures::stay(1, QDate(2025, 5, 1), 1, BookingStatus::CancelledOnline)));
    QCOMPARE(ReportTerms::daysInMonth(2024, 2), 29);
    QCOMPARE(ReportTerms::monthName(3), QStringLiteral("März"));
    // A month outside 1 to 12 gives an empty name.
    QCOMPARE(ReportTerms::monthName(13), QString());
}

QUELMONT_TEST_GUILESS_MAIN(TestReportTerms)
#include "TestReportTerms.moc"
