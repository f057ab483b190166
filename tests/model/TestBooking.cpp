/*
 * Checks the night count, the price arithmetic and the comparison of Booking on plain objects,
 * without a data store. The two data-driven tests run the same few lines on many rows, and Qt Test
 * pairs such a slot with its rows by the _data name, so both must be renamed together. Stays are
 * built with day(), so rows give day numbers or a count of nights instead of dates. The slots
 * share no state and may run in any order.
 */
#include "model/booking.h"
#include "support/testmain.h"

#include <QTest>

#include <limits>

class TestBooking : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void nights_data();
    void nights();
    void totalPrice_data();
    void totalPrice();
    void hasCustomTimes();
    void equalityCoversFields();
};

namespace {

// Counts days from 1 March 2025, so day(4) is 4 March. Numbers below 1 run back into February: the
// price row with -2 nights ends on day(-1), 27 February.
QDateTime day(int d, int hour = 0)
{
    return QDateTime(QDate(2025, 3, 1).addDays(d - 1), QTime(hour, 0));
}

} // namespace

void TestBooking::defaults()
{
    const Booking b;
    QCOMPARE(b.id, 0);
    QCOMPARE(b.status, BookingStatus::Confirmed);
    QCOMPARE(b.adults, 1);
    QCOMPARE(b.children, 0);
    QCOMPARE(b.price_unit, QStringLiteral("pro Nacht"));
    QCOMPARE(b.currency_code, QStringLiteral("EUR"));
    QVERIFY(!b.start_date.isValid());
    QVERIFY(!b.end_date.isValid());
    QVERIFY(!b.check_in_time.isValid());
    QVERIFY(!b.check_out_time.isValid());
    QVERIFY(b.portal_access_code.isEmpty());
    QCOMPARE(b.nights(), 0);
    QCOMPARE(b.totalPriceCents(), qint64(0));
    QVERIFY(!b.hasCustomTimes());
    // The count pins the list of units: adding or dropping one needs a change here.
    QCOMPARE(Booking::priceUnits().size(), 14);
}

void TestBooking::nights_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<int>("nights");

    QTest::newRow("three") << day(1) << day(4) << 3;
    // Two hours apart but on two dates, so one night: the calendar days count, not the hours.
    QTest::newRow("times ignored") << day(1, 23) << day(2, 1) << 1;
    QTest::newRow("same day") << day(5) << day(5) << 0;
    // nights() hands on the negative count; the minimum of one night belongs to the price, as the
    // row with -2 nights below shows.
    QTest::newRow("end before start") << day(5) << day(3) << -2;
    QTest::newRow("invalid end") << day(1) << QDateTime() << 0;
    QTest::newRow("invalid start") << QDateTime() << day(4) << 0;
}

void TestBooking::nights()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(int, nights);
    Booking b;
    b.start_date = start;
    b.end_date = end;
    QCOMPARE(b.nights(), nights);
}

void TestBooking::totalPrice_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("nights"); // stay from day 1; may be <= 0
    QTest::addColumn<int>("adults");
    QTest::addColumn<int>("children");
    QTest::addColumn<qint64>("price");
    QTest::addColumn<qint64>("cityTax");
    QTest::addColumn<qint64>("total");

    // n = 3, p = 3, city tax 250 x 3 x 3 = 2250 where given
    QTest::newRow("per night + city tax") << "pro Nacht" << 3 << 2 << 1 << qint64(8500)
                                          << qint64(250) << qint64(27750);
    // 8500 x 3 nights x 3 persons = 76500, plus 2250 city tax. Children count as full persons.
    QTest::newRow("per night/person") << "pro Nacht/Person" << 3 << 2 << 1 << qint64(8500)
                                      << qint64(250) << qint64(78750);
    QTest::newRow("per day counts nights") << "pro Tag" << 3 << 2 << 0 << qint64(1000)
                                           << qint64(0) << qint64(3000);
    QTest::newRow("per day/person") << "pro Tag/Person" << 3 << 2 << 0 << qint64(1000)
                                    << qint64(0) << qint64(6000);
    // Ten nights start a second week, so 2 x 70000. The proportional unit below charges 70000 x 10
    // / 7 = 100000 instead.
    QTest::newRow("week, whole weeks started") << "pro Woche" << 10 << 1 << 0 << qint64(70000)
                                               << qint64(0) << qint64(140000);
    QTest::newRow("week/person") << "pro Woche/Person" << 10 << 2 << 0 << qint64(70000)
                                 << qint64(0) << qint64(280000);
    QTest::newRow("week proportional") << "pro Woche (tagebezogen)" << 10 << 1 << 0
                                       << qint64(70000) << qint64(0) << qint64(100000);
    QTest::newRow("week/person proportional") << "pro Woche/Person (tagebezogen)" << 10 << 2 << 0
                                              << qint64(70000) << qint64(0) << qint64(200000);
    QTest::newRow("month, one night") << "pro Monat" << 1 << 1 << 0 << qint64(90000) << qint64(0)
                                      << qint64(90000);
    // A month is 30 nights, so night 31 starts a second one, while the next row's 30 nights pay
    // one month for 3 persons.
    QTest::newRow("month, 31 nights") << "pro Monat" << 31 << 1 << 0 << qint64(90000)
                                      << qint64(0) << qint64(180000);
    QTest::newRow("month/person") << "pro Monat/Person" << 30 << 2 << 1 << qint64(90000)
                                  << qint64(0) << qint64(270000);
    QTest::newRow("year") << "pro Jahr" << 366 << 1 << 0 << qint64(500000) << qint64(0)
                          << qint64(1000000);
    QTest::newRow("year/person") << "pro Jahr/Person" << 10 << 2 << 0 << qint64(500000)
                                 << qint64(0) << qint64(1000000);
    // Nights and persons leave the flat rate alone but not the tax: 50000 + 250 x 3 x 3 = 52250.
    QTest::newRow("flat rate, city tax per person and night")
        << "Pauschale" << 3 << 2 << 1 << qint64(50000) << qint64(250) << qint64(52250);
    QTest::newRow("flat rate per person") << "Pauschale/Person" << 3 << 2 << 2 << qint64(10000)
                                          << qint64(0) << qint64(40000);
    // Nights below one are raised to one for price and city tax alike: 8500 + 100.
    QTest::newRow("end before start counts one night")
        << "pro Nacht" << -2 << 1 << 0 << qint64(8500) << qint64(100) << qint64(8600);
    QTest::newRow("same day counts one night") << "pro Nacht" << 0 << 1 << 0 << qint64(8500)
                                               << qint64(0) << qint64(8500);
    // The one assumed person also pays the tax: 1000 x 2 + 100 x 2 = 2200.
    QTest::newRow("no persons count as one") << "pro Nacht/Person" << 2 << 0 << 0 << qint64(1000)
                                             << qint64(100) << qint64(2200);
    QTest::newRow("unit in capitals with blanks") << "  PRO NACHT/PERSON " << 3 << 2 << 1
                                                  << qint64(8500) << qint64(250) << qint64(78750);
    QTest::newRow("unknown unit prices per night") << "pro Stunde" << 3 << 1 << 0 << qint64(1000)
                                                   << qint64(0) << qint64(3000);
    QTest::newRow("empty unit prices per night") << "" << 2 << 1 << 0 << qint64(1000)
                                                 << qint64(0) << qint64(2000);
    QTest::newRow("1.43 cents rounds down") << "pro Woche (tagebezogen)" << 10 << 1 << 0
                                            << qint64(1) << qint64(0) << qint64(1);
    // 5 x 15 / 30 = 2.5 becomes 3, and the next row's -2.5 becomes -3. Cutting off the fraction
    // fails both rows, rounding up fails the second.
    QTest::newRow("2.5 cents rounds away from zero")
        << "pro Monat (tagebezogen)" << 15 << 1 << 0 << qint64(5) << qint64(0) << qint64(3);
    QTest::newRow("negative half rounds away from zero")
        << "pro Monat (tagebezogen)" << 15 << 1 << 0 << qint64(-5) << qint64(0) << qint64(-3);
    // A negative tax is taken as zero, while the negative price in the next row goes through to
    // the total.
    QTest::newRow("negative city tax adds nothing") << "pro Nacht" << 2 << 1 << 0 << qint64(1000)
                                                    << qint64(-100) << qint64(2000);
    QTest::newRow("negative price has no floor") << "pro Nacht" << 2 << 1 << 0 << qint64(-1000)
                                                 << qint64(0) << qint64(-2000);
    // Counts and amounts a file may hold: persons beyond an int, and a city
    // tax whose product passes 64 bits, which wrapped to a negative total.
    const int most = std::numeric_limits<int>::max();
    // Adults and children add up to 2147483647 + 1, so the sum must be formed in 64 bits.
    QTest::newRow("persons beyond an int") << "pro Nacht/Person" << 1 << most << 1 << qint64(1)
                                           << qint64(0) << qint64(2147483648LL);
    QTest::newRow("city tax product stops at the top")
        << "pro Nacht" << 1000000 << most << most << qint64(8500) << qint64(10000000000000LL)
        << std::numeric_limits<qint64>::max();
    QTest::newRow("price and city tax at the top")
        << "pro Nacht/Person" << 1000000 << most << 0 << std::numeric_limits<qint64>::max()
        << qint64(100) << std::numeric_limits<qint64>::max();
}

void TestBooking::totalPrice()
{
    QFETCH(QString, unit);
    QFETCH(int, nights);
    QFETCH(int, adults);
    QFETCH(int, children);
    QFETCH(qint64, price);
    QFETCH(qint64, cityTax);
    QFETCH(qint64, total);

    Booking b;
    // With arrival at 15:00 and departure at 11:00, three nights last 68 hours. Counting whole
    // spans of 24 hours would give two.
    b.start_date = day(1, 15);
    b.end_date = day(1 + nights, 11);
    b.price_unit = unit;
    b.adults = adults;
    b.children = children;
    b.price_per_night = price;
    b.city_tax_per_night = cityTax;
    QCOMPARE(b.totalPriceCents(), total);
    QCOMPARE(b.totalPrice(), total / 100.0);
}

void TestBooking::hasCustomTimes()
{
    Booking b;
    b.check_in_time = QTime(14, 0);
    QVERIFY(b.hasCustomTimes());
    // Check-in is cleared first, so the check-out time alone has to be enough.
    b.check_in_time = QTime();
    b.check_out_time = QTime(10, 30);
    QVERIFY(b.hasCustomTimes());
}

void TestBooking::equalityCoversFields()
{
    Booking a;
    a.start_date = day(1);
    a.end_date = day(3);
    Booking b = a;
    QVERIFY(a == b);
    b.portal_access_code = QStringLiteral("abc");
    QVERIFY(a != b);
    // b becomes a copy of a again before the next change, so each inequality rests on a single
    // field.
    b = a;
    b.status = BookingStatus::Cancelled;
    QVERIFY(a != b);
    b = a;
    b.check_out_time = QTime(10, 0);
    QVERIFY(a != b);
}

QUELMONT_TEST_GUILESS_MAIN(TestBooking)
#include "TestBooking.moc"
