/*
 * Checks how the guest-origin report groups stays by the guest's country, federal state or both.
 * Each case builds its own store with guests and bookings, calculates a month or a whole year, and
 * compares the rows or their keys. Nights are counted within the period asked for, and persons
 * times nights gives the stays. The country-name normaliser is tested on its own, without a store.
 */
#include "reports/guestoriginreport.h"
#include "support/testmain.h"

#include "model/guestservice.h"

#include "reportstore.h"

#include <QTest>

// Rows of the guest-origin report: origin keys per grouping, the period's
// share of a stay, which statuses count, the order of the rows and the
// country-name normaliser.
class TestGuestOriginReport : public QObject
{
    Q_OBJECT

private slots:
    void fixtureSharesTheStayByNights();
    void originKeys_data();
    void originKeys();
    void statusesGuestsAndOrder();
    void normalizeCountryName_data();
    void normalizeCountryName();

private:
    static int guest(ReportStore &house, const QString &country, const QString &state = QString())
    {
        // Static, so the number runs on through the whole program and each guest gets a different
        // name, even across test functions.
        static int count = 0;
        Guest guest = Fixtures::namedGuest(QStringLiteral("Gast%1").arg(++count), QStringLiteral("Reisend"));
        guest.country = country;
        guest.federal_state = state;
        return house.store.guestService().addGuest(guest);
    }
    // The defaults give two adults at 100.00 per night, which the expected figures build on. Guest
    // and room are passed as ids, and the guest need not exist: originKeys() uses that for its
    // missing guest.
    static Booking stayOf(ReportStore &house, int room, int guestId, const QDate &arrival, const QDate &departure,
                          double perNight = 100.0, int adults = 2, int children = 0,
                          BookingStatus status = BookingStatus::Confirmed)
    {
        // A stay on one day runs from morning to evening.
        Booking booking = arrival == departure
                              ? Fixtures::stay(room, QDateTime(arrival, QTime(9, 0)), QDateTime(arrival, QTime(18, 0)), status)
                              : Fixtures::stay(room, arrival, departure, status);
        booking.guest_id = guestId;
        // Prices are stored in cents. The tests pass whole euros, so the conversion is exact: 80.0
        // becomes 8000.
        booking.price_per_night = qint64(perNight * 100);
        // Without city tax the expected revenue is simply nights times price.
        booking.city_tax_per_night = 0;
        booking.adults = adults;
        booking.children = children;
        house.store.bookingService().addBooking(booking);
        return booking;
    }
    // A row as the CSV line writes it.
    static QString line(const GuestOriginRow &row)
    {
        // Unlike the line() of the city-tax test, amounts keep the decimal point here, and the
        // average has one decimal.
        return QStringLiteral("%1;%2;%3;%4;%5;%6")
            .arg(row.origin)
            .arg(row.guests)
            .arg(row.bookings)
            .arg(row.stays)
            .arg(QString::number(row.revenue, 'f', 2), QString::number(row.averageStays, 'f', 1));
    }
};

void TestGuestOriginReport::fixtureSharesTheStayByNights()
{
    ReportStore house;
    const int room = house.room(QStringLiteral("1"));
    const int id = guest(house, QStringLiteral("Deutschland"), QStringLiteral("Bayern"));
    stayOf(house, room, id, QDate(2025, 1, 28), QDate(2025, 2, 3)); // 6 nights, 600.00

    const QList<GuestOriginRow> january = GuestOriginReport::calculate(house.store, 2025, 1, GuestOriginReport::Country);
    QCOMPARE(january.size(), 1);
    // The nights of 28 to 31 January fall into the month: four nights for two adults are 8 stays,
    // and 4 × 100.00 is the revenue.
    QCOMPARE(line(january.first()), QStringLiteral("Deutschland;1;1;8;400.00;8.0"));
    const QList<GuestOriginRow> february =
        GuestOriginReport::calculate(house.store, 2025, 2, GuestOriginReport::Country);
    // The nights of 1 and 2 February remain, giving 4 stays and 200.00. Together with January this
    // makes the 12 stays and 600.00 of the year.
    QCOMPARE(line(february.first()), QStringLiteral("Deutschland;1;1;4;200.00;4.0"));
    const QList<GuestOriginRow> year = GuestOriginReport::calculate(house.store, 2025, 0, GuestOriginReport::Country);
    QCOMPARE(line(year.first()), QStringLiteral("Deutschland;1;1;12;600.00;12.0"));

    // Departing on the first day of March: no night there, so no row.
    QVERIFY(GuestOriginReport::calculate(house.store, 2025, 3, GuestOriginReport::Country).isEmpty());
    // This stay fills February and leaves on 1 March, so the March query is repeated with a
    // booking that touches the month only by its departure.
    stayOf(house, room, id, QDate(2025, 2, 3), QDate(2025, 3, 1));
    QVERIFY(GuestOriginReport::calculate(house.store, 2025, 3, GuestOriginReport::Country).isEmpty());

    // Arriving and leaving on one day: one night, the whole price.
    stayOf(house, room, id, QDate(2025, 4, 9), QDate(2025, 4, 9), 80.0, 1);
    const QList<GuestOriginRow> april = GuestOriginReport::calculate(house.store, 2025, 4, GuestOriginReport::Country);
    QCOMPARE(april.size(), 1);
    // The single day counts as one night for one adult, hence one stay and the full 80.00.
    QCOMPARE(line(april.first()), QStringLiteral("Deutschland;1;1;1;80.00;1.0"));
}

void TestGuestOriginReport::originKeys_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("withGuest");
    QTest::addColumn<QStringList>("keys"); // Land, Bundesland (nur DE), Land + Bundesland
    QTest::newRow("German with state") << "Deutschland" << "Bayern" << true
                                       << QStringList{"Deutschland", "Bayern", "Deutschland — Bayern"};
    // The code is recognised as Germany in any case, which the state grouping shows, but the key
    // keeps the spelling of the guest record: "de" is not turned into "Deutschland". An empty
    // state is named only in the state grouping and dropped from the combined key.
    QTest::newRow("code in lower case") << "de" << "" << true << QStringList{"de", "(kein Bundesland)", "de"};
    QTest::newRow("DEU") << "DEU" << "Hessen" << true << QStringList{"DEU", "Hessen", "DEU — Hessen"};
    // The state grouping is for German guests; Tirol disappears into "Andere Länder" but stays
    // visible in the combined key.
    QTest::newRow("Austrian") << "Österreich" << "Tirol" << true
                              << QStringList{"Österreich", "Andere Länder", "Österreich — Tirol"};
    // The state alone does not make a guest German: with no country, Bayern is not used as a key
    // of its own.
    QTest::newRow("empty country") << "" << "Bayern" << true
                                   << QStringList{"Unbekannt", "Andere Länder", "Unbekannt — Bayern"};
    // A booking whose guest cannot be found is kept and treated like one with an empty country.
    QTest::newRow("guest missing") << "" << "" << false << QStringList{"Unbekannt", "Andere Länder", "Unbekannt"};
    // The blank is not trimmed, so " DE" is not taken for Germany and falls under the other
    // countries.
    QTest::newRow("leading blank kept") << " DE" << "" << true << QStringList{" DE", "Andere Länder", " DE"};
}

void TestGuestOriginReport::originKeys()
{
    QFETCH(QString, country);
    QFETCH(QString, state);
    QFETCH(bool, withGuest);
    QFETCH(QStringList, keys);
    ReportStore house;
    const int room = house.room(QStringLiteral("1"));
    // The store is new and holds no guest in this case, so the id 4711 leads nowhere.
    const int id = withGuest ? guest(house, country, state) : 4711;
    stayOf(house, room, id, QDate(2025, 5, 1), QDate(2025, 5, 3));
    // The loop number is both the grouping and the index into the expected keys, so the list has
    // to follow the numeric order of the report's groupings.
    for (int grouping = 0; grouping < 3; ++grouping) {
        const QList<GuestOriginRow> rows = GuestOriginReport::calculate(house.store, 2025, 5, grouping);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().origin, keys.at(grouping));
        QCOMPARE(rows.first().guests, 1);
    }
}

void TestGuestOriginReport::statusesGuestsAndOrder()
{
    ReportStore house;
    const int room = house.room(QStringLiteral("1"));
    const int anna = guest(house, QStringLiteral("Deutschland"));
    const int ben = guest(house, QStringLiteral("Deutschland"));
    const int clara = guest(house, QStringLiteral("Schweiz"));
    const int dora = guest(house, QStringLiteral("Frankreich"));
    const int emil = guest(house, QStringLiteral("Frankreich"));
    const int fritz = guest(house, QStringLiteral("Frankreich"));
    // Anna three times: one guest, three bookings. Two adults and a child
    // for four nights: 12 stays.
    stayOf(house, room, anna, QDate(2025, 6, 1), QDate(2025, 6, 5), 100.0, 2, 1);
    stayOf(house, room, anna, QDate(2025, 6, 10), QDate(2025, 6, 11), 100.0, 1);
    // A no-show counts in this report, with its booking, stay and revenue; the city-tax report
    // leaves it out.
    stayOf(house, room, anna, QDate(2025, 6, 20), QDate(2025, 6, 21), 100.0, 1, 0, BookingStatus::NoShow);
    // Ben's only booking is cancelled, so he must not show up as a second German guest.
    stayOf(house, room, ben, QDate(2025, 6, 12), QDate(2025, 6, 13), 100.0, 1, 0, BookingStatus::Cancelled);
    stayOf(house, room, clara, QDate(2025, 6, 14), QDate(2025, 6, 18), 50.0, 2, 1);
    // The online cancellation drops out too, which leaves Clara with one booking: three persons
    // for four nights at 50.00, so 12 stays and 200.00.
    stayOf(house, room, clara, QDate(2025, 6, 22), QDate(2025, 6, 23), 50.0, 1, 0, BookingStatus::CancelledOnline);
    for (int id : {dora, emil, fritz})
        stayOf(house, room, id, QDate(2025, 6, 25), QDate(2025, 6, 26), 90.0, 1);

    const QList<GuestOriginRow> rows = GuestOriginReport::calculate(house.store, 2025, 6, GuestOriginReport::Country);
    QCOMPARE(rows.size(), 3);
    // Three guests put Frankreich first, although Deutschland has more stays and more revenue.
    QCOMPARE(line(rows.at(0)), QStringLiteral("Frankreich;3;3;3;270.00;1.0"));
    // Anna's bookings give 12 + 1 + 1 = 14 stays and 400 + 100 + 100 in revenue. The average is
    // per booking, 14 / 3 = 4.67, shown as 4.7, and not per guest.
    QCOMPARE(line(rows.at(1)), QStringLiteral("Deutschland;1;3;14;600.00;4.7"));
    QCOMPARE(line(rows.at(2)), QStringLiteral("Schweiz;1;1;12;200.00;12.0"));
}

// Codes of two and three letters and the full name are matched without regard to case. Input that
// is not recognised comes back as it was, as the leading blank in " DE" shows.
void TestGuestOriginReport::normalizeCountryName_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("name");
    QTest::newRow("de") << "de" << "Deutschland";
    QTest::newRow("Deu") << "Deu" << "Deutschland";
    QTest::newRow("DEUTSCHLAND") << "DEUTSCHLAND" << "Deutschland";
    QTest::newRow("uk") << "uk" << "Vereinigtes Königreich";
    QTest::newRow("AUT") << "AUT" << "Österreich";
    QTest::newRow("usa") << "usa" << "USA";
    QTest::newRow("CY") << "CY" << "Zypern";
    QTest::newRow("leading blank") << " DE" << " DE";
    QTest::newRow("Österreich unchanged") << "Österreich" << "Österreich";
}

void TestGuestOriginReport::normalizeCountryName()
{
    QFETCH(QString, input);
    QFETCH(QString, name);
    QCOMPARE(GuestOriginReport::normalizeCountryName(input), name);
}

QUELMONT_TEST_MAIN(TestGuestOriginReport)
#include "TestGuestOriginReport.moc"
