/*
 * Checks the city-tax report against figures worked out by hand. Each case fills a small house
 * with stays, lets the report calculate a year by month, quarter or year, and compares whole rows
 * as text in the form label, bookings, nights, guests, city tax, net lodging, gross lodging and
 * tax per night. A stay is shared out by its nights, so nights and money add up across periods,
 * while a booking that touches two periods is counted in both.
 */
#include "reports/citytaxreport.h"
#include "support/testmain.h"

#include "citytaxfixture.h"

#include <QTest>

// Rows of the city-tax report: the stays' share per period to the cent,
// the statuses left out, the city rows and city tax switched off.
class TestCityTaxReport : public QObject
{
    Q_OBJECT

private slots:
    void fixtureToTheCent();
    void statusesAndBoundaries_data();
    void statusesAndBoundaries();
    void citiesPerPeriod();
    void switchedOffGivesNothing();

private:
    // A row as the CSV line writes it.
    static QString line(const QString &label, const CityTaxFigures &f)
    {
        // The order of the fields is the order in the expected strings, so a change here means
        // changing all of them.
        QStringList fields{label, QString::number(f.bookings), QString::number(f.nights), QString::number(f.guests)};
        // Written with two decimals and a comma, whatever the locale of the machine.
        for (double v : {f.cityTax, f.netLodging, f.grossLodging, f.perNight()})
            fields << QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
        return fields.join(QLatin1Char(';'));
    }
    // The period row itself serves as the figures; city rows go through the other overload with
    // the city as label.
    static QString line(const CityTaxPeriodRow &row) { return line(row.label, row); }
};

void TestCityTaxReport::fixtureToTheCent()
{
    CityTaxHouse house;
    house.loadFixture();
    const CityTaxRows months = CityTaxReport::calculate(house.store, 2025, 0, CityTaxReport::Monthly);
    QCOMPARE(months.periods.size(), 12);
    // Two guests for two nights pay 8.00, which is 2.00 per guest and night. The last field
    // divides by nights alone: 8.00 / 2 = 4.00.
    QCOMPARE(line(months.periods.at(0)), QStringLiteral("Januar 2025;1;2;2;8,00;200,00;238,00;4,00"));
    QCOMPARE(line(months.periods.at(1)), QStringLiteral("Februar 2025;1;1;2;4,00;100,00;119,00;4,00"));
    QCOMPARE(line(months.periods.at(2)), QStringLiteral("März 2025;1;3;2;12,00;280,37;300,00;4,00"));
    // Months without a stay keep their row, and with zero nights the tax per night is 0,00 instead
    // of a division by zero.
    QCOMPARE(line(months.periods.at(3)), QStringLiteral("April 2025;0;0;0;0,00;0,00;0,00;0,00"));

    const CityTaxRows year = CityTaxReport::calculate(house.store, 2025, 0, CityTaxReport::Yearly);
    QCOMPARE(year.periods.size(), 1);
    // The monthly rows show three bookings, the year only two: the stay running from January into
    // February counts once here. Nights are 2 + 1 + 3 = 6, and tax per night is 24.00 / 6.
    QCOMPARE(line(year.periods.first()), QStringLiteral("2025;2;6;4;24,00;580,37;657,00;4,00"));

    // The months add up to the year.
    CityTaxFigures sum;
    // Only nights and money are summed. Bookings and guests would come out too high, since one
    // stay appears in two months.
    for (const CityTaxPeriodRow &row : months.periods) {
        sum.nights += row.nights;
        sum.cityTax += row.cityTax;
        sum.grossLodging += row.grossLodging;
    }
    QCOMPARE(sum.nights, 6);
    // Compared as text with two decimals, so tiny rounding remains of the added doubles do not
    // matter.
    QCOMPARE(QString::number(sum.cityTax, 'f', 2), QStringLiteral("24.00"));
    QCOMPARE(QString::number(sum.grossLodging, 'f', 2), QStringLiteral("657.00"));

    // "Jährlich" with a month covers that month only; quarters are always four.
    QCOMPARE(line(CityTaxReport::calculate(house.store, 2025, 2, CityTaxReport::Yearly).periods.first()),
             QStringLiteral("2025;1;1;2;4,00;100,00;119,00;4,00"));
    // The month 5 is ignored for quarters: the first row is still Q1 with its full figures.
    const CityTaxRows quarters = CityTaxReport::calculate(house.store, 2025, 5, CityTaxReport::Quarterly);
    QCOMPARE(quarters.periods.size(), 4);
    QCOMPARE(line(quarters.periods.first()), QStringLiteral("Q1 2025;2;6;4;24,00;580,37;657,00;4,00"));
}

// The two text columns hold what the first and second period must show, without the label. They
// mean January and February when grouped monthly, the first two quarters otherwise.
void TestCityTaxReport::statusesAndBoundaries_data()
{
    QTest::addColumn<QDate>("arrival");
    QTest::addColumn<QDate>("departure");
    // Status and grouping travel as int, a type Qt Test handles without further registration; the
    // test casts the status back.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("januaryOrQ1");
    QTest::addColumn<QString>("februaryOrQ2");
    QTest::addColumn<int>("grouping");
    const QString none = QStringLiteral("0;0;0;0,00;0,00;0,00;0,00");
    QTest::newRow("no-show left out") << QDate(2025, 1, 10) << QDate(2025, 1, 12) << int(BookingStatus::NoShow) << none
                                      << none << int(CityTaxReport::Monthly);
    QTest::newRow("cancelled left out") << QDate(2025, 1, 10) << QDate(2025, 1, 12) << int(BookingStatus::Cancelled)
                                        << none << none << int(CityTaxReport::Monthly);
    QTest::newRow("cancelled online left out")
        << QDate(2025, 1, 10) << QDate(2025, 1, 12) << int(BookingStatus::CancelledOnline) << none << none
        << int(CityTaxReport::Monthly);
    // Two guests for two nights at 100.00 give 200.00 and a tax of 8.00, so a tentative stay
    // counts in full.
    QTest::newRow("tentative counts") << QDate(2025, 1, 10) << QDate(2025, 1, 12) << int(BookingStatus::Tentative)
                                      << QStringLiteral("1;2;2;8,00;200,00;200,00;4,00") << none
                                      << int(CityTaxReport::Monthly);
    // The only night is that of 31 January. The day of departure adds nothing, so February stays
    // at zero.
    QTest::newRow("departing on the first") << QDate(2025, 1, 31) << QDate(2025, 2, 1) << int(BookingStatus::Confirmed)
                                            << QStringLiteral("1;1;2;4,00;100,00;100,00;4,00") << none
                                            << int(CityTaxReport::Monthly);
    // One night falls on each side of the quarter's end, and the booking with its two guests
    // appears in both rows.
    QTest::newRow("across quarters") << QDate(2025, 3, 31) << QDate(2025, 4, 2) << int(BookingStatus::Confirmed)
                                     << QStringLiteral("1;1;2;4,00;100,00;100,00;4,00")
                                     << QStringLiteral("1;1;2;4,00;100,00;100,00;4,00") << int(CityTaxReport::Quarterly);
}

void TestCityTaxReport::statusesAndBoundaries()
{
    // QFETCH finds a column by its name and type; both must match the addColumn() calls.
    QFETCH(QDate, arrival);
    QFETCH(QDate, departure);
    QFETCH(int, status);
    QFETCH(QString, januaryOrQ1);
    QFETCH(QString, februaryOrQ2);
    QFETCH(int, grouping);
    CityTaxHouse house;
    house.taxedStay(house.room, arrival, departure, 100.0, 0.0, BookingStatus(status));
    const CityTaxRows rows = CityTaxReport::calculate(house.store, 2025, 0, grouping);
    // An empty label leaves a leading semicolon, which mid(1) removes to match the expected text.
    QCOMPARE(line(QString(), rows.periods.at(0)).mid(1), januaryOrQ1);
    QCOMPARE(line(QString(), rows.periods.at(1)).mid(1), februaryOrQ2);
}

void TestCityTaxReport::citiesPerPeriod()
{
    CityTaxHouse house;
    house.loadFixture();
    const int elsewhere = house.roomIn(QStringLiteral("Anderswo"));
    // A room without a city name turns up under "Unbekannt" in the rows.
    const int nowhere = house.roomIn(QString());
    house.taxedStay(elsewhere, QDate(2025, 3, 1), QDate(2025, 3, 2), 50.0, 0.0, BookingStatus::Confirmed, 1);
    // A stay with no guests still counts as one booking and one night; only its guests and tax are
    // zero.
    house.taxedStay(nowhere, QDate(2025, 3, 5), QDate(2025, 3, 6), 60.0, 0.0, BookingStatus::Confirmed, 0);

    const CityTaxRows months = CityTaxReport::calculate(house.store, 2025, 0, CityTaxReport::Monthly);
    QStringList cities;
    for (const CityTaxCityRow &row : months.cities)
        cities << line(row.city, row);
    // Month by month, by name within a month; cities without a rule pay none.
    QCOMPARE(cities, QStringList({QStringLiteral("Ostrel;1;2;2;8,00;200,00;238,00;4,00"),
                                  QStringLiteral("Ostrel;1;1;2;4,00;100,00;119,00;4,00"),
                                  QStringLiteral("Anderswo;1;1;1;0,00;50,00;50,00;0,00"),
                                  QStringLiteral("Ostrel;1;3;2;12,00;280,37;300,00;4,00"),
                                  QStringLiteral("Unbekannt;1;1;0;0,00;60,00;60,00;0,00")}));

    const CityTaxRows year = CityTaxReport::calculate(house.store, 2025, 0, CityTaxReport::Yearly);
    // Over the year each city has one row; sorted by name, Ostrel comes second and joins its two
    // stays.
    QCOMPARE(year.cities.size(), 3);
    QCOMPARE(line(year.cities.at(1).city, year.cities.at(1)), QStringLiteral("Ostrel;2;6;4;24,00;580,37;657,00;4,00"));
}

void TestCityTaxReport::switchedOffGivesNothing()
{
    CityTaxHouse house;
    // The house has taxable stays, so the empty result comes from the switch alone. Not even the
    // zero rows of empty months remain.
    house.loadFixture();
    house.enable(false);
    const CityTaxRows rows = CityTaxReport::calculate(house.store, 2025, 0, CityTaxReport::Monthly);
    QVERIFY(rows.periods.isEmpty());
    QVERIFY(rows.cities.isEmpty());
}

QUELMONT_TEST_MAIN(TestCityTaxReport)
#include "TestCityTaxReport.moc"
