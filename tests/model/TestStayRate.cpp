/*
 * Checks prices of stays in cents, from a single calculation up to what the store keeps. StayRate
 * turns a base price and a list of seasons into a mean price per night; Booking turns its price
 * fields and its runs of nights into a total, a share and separate parts. The last tests go
 * through bookingService() and check which of these prices are written when a booking is added,
 * moved or repriced. The data functions list the cases with their expected cents, so a change in
 * rounding or in the fallback order shows up as a named row.
 */
#include <QTest>

#include "fixtures/stays.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "model/stayrate.h"
#include "support/testmain.h"

namespace {

// Shared by summer() and perNight(), so the season matches the room type under test. roomLookUp()
// replaces it with the id that the store assigned.
constexpr int kTypeId = 7;

// Summer in July 2027: Monday the 5th to Saturday the 10th, both included.
SeasonalPrice summer()
{
    SeasonalPrice season;
    season.id = 1;
    season.room_type_id = kTypeId;
    season.name = QStringLiteral("Sommer");
    season.start_date = QDate(2027, 7, 5);
    season.end_date = QDate(2027, 7, 10);
    // In cents: 120.00 for a weekday night and 150.00 for the nights of Friday and Saturday.
    season.price = 12000;
    season.weekend_price = 15000;
    return season;
}

// Each variant changes one property of the summer season, so a row's result can be traced to that
// property alone. Any other name, such as "summer", gives the season unchanged.
QList<SeasonalPrice> seasons(const QString &variant)
{
    SeasonalPrice season = summer();
    if (variant == QLatin1String("none"))
        return {};
    if (variant == QLatin1String("inactive"))
        season.is_active = false;
    else if (variant == QLatin1String("other type"))
        season.room_type_id = kTypeId + 1;
    else if (variant == QLatin1String("no price"))
        season.price = 0;
    else if (variant == QLatin1String("no weekend price"))
        season.weekend_price = 0;
    return {season};
}

} // namespace

// The price per night of a stay from the room type's base price and its
// seasons.
class TestStayRate : public QObject
{
    Q_OBJECT

private slots:
    void perNight_data();
    void perNight();
    void roomLookUp();
    void nightRuns_data();
    void nightRuns();
    void aStayWithoutAPriceIsStoredAtItsRates();
    void aMoveRepricesOnlyARatesPrice_data();
    void aMoveRepricesOnlyARatesPrice();
};

// A night belongs to the date on which it begins, so the departure day is not priced. A stay from
// the 5th to the 8th consists of the nights of the 5th, 6th and 7th.
void TestStayRate::perNight_data()
{
    QTest::addColumn<qint64>("basePrice");
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QDate>("arrival");
    QTest::addColumn<QDate>("departure");
    QTest::addColumn<qint64>("expected");

    const auto july = [](int day) { return QDate(2027, 7, day); };
    QTest::newRow("before the season") << qint64(8000) << "summer" << july(1) << july(3) << qint64(8000);
    QTest::newRow("weekdays in season") << qint64(8000) << "summer" << july(5) << july(8) << qint64(12000);
    // Both nights cost the weekend price. The departure on Sunday the 11th lies outside the season
    // but adds no night.
    QTest::newRow("Friday and Saturday in season") << qint64(8000) << "summer" << july(9) << july(11) << qint64(15000);
    QTest::newRow("last season day included") << qint64(8000) << "summer" << july(10) << july(11) << qint64(15000);
    QTest::newRow("night after the season") << qint64(8000) << "summer" << july(11) << july(12) << qint64(8000);
    // Sat, Sun at 80, Mon, Tue at 120.
    QTest::newRow("mean over both") << qint64(8000) << "summer" << july(3) << july(7) << qint64(10000);
    // (80 + 120 + 120) / 3 = 106.666...
    QTest::newRow("mean rounded to cents") << qint64(8000) << "summer" << july(4) << july(7) << qint64(10667);
    // Arrival and departure on the same day would give no night to average over, so the arrival
    // night is priced.
    QTest::newRow("no night: the arrival night") << qint64(8000) << "summer" << july(6) << july(6) << qint64(12000);
    QTest::newRow("inactive season") << qint64(8000) << "inactive" << july(5) << july(8) << qint64(8000);
    QTest::newRow("other room type's season") << qint64(8000) << "other type" << july(5) << july(8) << qint64(8000);
    // A season with price 0 does not count at all: Friday the 9th costs the base price of 8000,
    // although the weekend price of 15000 is still set.
    QTest::newRow("season without price") << qint64(8000) << "no price" << july(9) << july(10) << qint64(8000);
    // Here the season itself is valid, so the missing weekend price falls back to the season's
    // price of 12000 and not to the base price.
    QTest::newRow("no weekend price") << qint64(8000) << "no weekend price" << july(9) << july(11) << qint64(12000);
    QTest::newRow("no base price, season covers") << qint64(0) << "summer" << july(5) << july(8) << qint64(12000);
    // The night of the 4th has neither season nor base price. The whole result is then 0, not the
    // mean of the nights that have a price.
    QTest::newRow("no base price, night unpriced") << qint64(0) << "summer" << july(4) << july(6) << qint64(0);
    QTest::newRow("nothing prices") << qint64(0) << "none" << july(5) << july(6) << qint64(0);
    QTest::newRow("invalid arrival") << qint64(8000) << "summer" << QDate() << july(6) << qint64(0);
}

void TestStayRate::perNight()
{
    QFETCH(qint64, basePrice);
    QFETCH(QString, variant);
    QFETCH(QDate, arrival);
    QFETCH(QDate, departure);
    QFETCH(qint64, expected);
    RoomType type;
    type.id = kTypeId;
    type.base_price = basePrice;
    QCOMPARE(StayRate::perNightCents(type, seasons(variant), arrival, departure), expected);
}

// The same calculation reached through a room id, with the store finding the room, its type and
// the type's seasons.
void TestStayRate::roomLookUp()
{
    DataStore store;
    RoomType type;
    type.setBasePrice(80.0);
    store.reference().addRoomType(type);
    Room room;
    room.name = QStringLiteral("Zimmer 1");
    room.room_type_id = type.id;
    const int roomId = store.reference().addRoom(room);
    Room untyped;
    untyped.name = QStringLiteral("Zimmer 2");
    // A room type that is not in the store.
    untyped.room_type_id = 4711;
    const int untypedId = store.reference().addRoom(untyped);
    SeasonalPrice season = summer();
    season.room_type_id = type.id;
    store.reference().setSeasonalPricesForRoomType(type.id, {season});

    // One night at 8000 and one at 12000 give a mean of 10000. A room without a known type and an
    // unknown room both give 0 instead of failing.
    QCOMPARE(store.reference().stayRateCents(roomId, QDate(2027, 7, 4), QDate(2027, 7, 6)), qint64(10000));
    QCOMPARE(store.reference().stayRateCents(untypedId, QDate(2027, 7, 4), QDate(2027, 7, 6)), qint64(0));
    QCOMPARE(store.reference().stayRateCents(9999, QDate(2027, 7, 4), QDate(2027, 7, 6)), qint64(0));
}

// marchShare is the part of the price that falls on the first three nights, and lines is the
// number of parts the stay is split into.
void TestStayRate::nightRuns_data()
{
    QTest::addColumn<QString>("runs");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("adults");
    QTest::addColumn<qint64>("stay");
    QTest::addColumn<double>("marchShare");
    QTest::addColumn<int>("lines");
    // 29.03.-03.04.: 3 nights in March, 2 in April.
    QTest::newRow("one price") << "" << "pro Nacht" << 1 << qint64(59500) << 0.6 << 1;
    // 3 x 10500 + 2 x 14000 = 59500. The March share follows the prices, 315 of 595, and is no
    // longer 3 of 5 nights.
    QTest::newRow("runs") << "3x105.00 2x140.00" << "pro Nacht" << 1 << qint64(59500) << 315.0 / 595.0 << 2;
    // Two adults double the total to 119000, while the share stays the same because both sides
    // double.
    QTest::newRow("runs per person") << "3x105.00 2x140.00" << "pro Nacht/Person" << 2 << qint64(119000)
                                     << 315.0 / 595.0 << 2;
    // Nights past the runs cost the booking's price.
    QTest::newRow("runs too short") << "2x105.00 1x140.00" << "pro Nacht" << 1 << qint64(2 * 10500 + 14000 + 2 * 11900)
                                    << (2 * 105.0 + 140.0) / 588.0 << 3;
    // One unreadable piece discards the whole text, including the valid "3x105.00" before it. All
    // five nights then cost 119.00.
    QTest::newRow("unreadable") << "3x105.00 zwei" << "pro Nacht" << 1 << qint64(59500) << 0.6 << 1;
    // A flat price knows no nights.
    QTest::newRow("flat") << "3x105.00 2x140.00" << "Pauschale" << 1 << qint64(11900) << 0.6 << 1;
}

void TestStayRate::nightRuns()
{
    QFETCH(QString, runs);
    QFETCH(QString, unit);
    QFETCH(int, adults);
    QFETCH(qint64, stay);
    QFETCH(double, marchShare);
    QFETCH(int, lines);
    Booking booking = Fixtures::stay(1, Fixtures::SeasonStayArrival, Fixtures::SeasonStayDeparture);
    // The price for nights that no run covers, and for the entire stay where the runs are empty,
    // unreadable or do not apply.
    booking.price_per_night = 11900;
    booking.night_prices = runs;
    booking.price_unit = unit;
    booking.adults = adults;
    QCOMPARE(booking.stayPriceCents(), stay);
    // Nights 0 to 2 are the three in March. The share is a quotient of doubles, so it is compared
    // with a tolerance.
    QVERIFY(qAbs(booking.shareOfNights(0, 3) - marchShare) < 1e-12);
    const QList<Booking::StayPart> parts = booking.stayParts(booking.stayPriceCents());
    QCOMPARE(parts.size(), lines);
    // The parts must add up to the stay to the cent and reach from arrival to departure without
    // losing either end.
    qint64 sum = 0;
    for (const Booking::StayPart &part : parts)
        sum += part.cents;
    QCOMPARE(sum, stay);
    QCOMPARE(parts.first().from, Fixtures::SeasonStayArrival);
    QCOMPARE(parts.last().to, Fixtures::SeasonStayDeparture);
}

void TestStayRate::aStayWithoutAPriceIsStoredAtItsRates()
{
    DataStore store;
    store.reference().ensureDefaultVatRates();
    const int room = Fixtures::seasonChangeRoom(store);
    Booking stay = Fixtures::stay(room, Fixtures::SeasonStayArrival, Fixtures::SeasonStayDeparture);
    const int id = store.bookingService().addBooking(stay);
    const Booking *stored = store.bookingService().bookingById(id);
    // The booking came without a price, so the store filled in the room's rates: 31500 for three
    // nights and 28000 for two, 59500 in all.
    QCOMPARE(stored->night_prices, QStringLiteral("3x105.00 2x140.00"));
    QCOMPARE(stored->price_per_night, 11900); // the mean, for readers without runs
    QCOMPARE(stored->stayPriceCents(), 59500);
    // Checked on its own because the comparison below would also hold if both rates were 0.
    QVERIFY(stored->vat_rate > 0.0);
    QCOMPARE(stored->vat_rate, store.reference().vatRateForBooking(Booking()));
    const QList<Booking::StayPart> parts = stored->stayParts(stored->stayPriceCents());
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts.at(0).nights, 3);
    QCOMPARE(parts.at(0).nightCents, 10500);
    QCOMPARE(parts.at(0).cents, 31500);
    QCOMPARE(parts.at(1).nightCents, 14000);
    QCOMPARE(parts.at(1).cents, 28000);

    // Inside one season: one price, nothing new written.
    Booking plain = Fixtures::stay(room, QDate(2026, 3, 1), 2);
    const Booking *single = store.bookingService().bookingById(store.bookingService().addBooking(plain));
    // All nights cost the same here, so price_per_night says everything and night_prices stays
    // empty.
    QCOMPARE(single->price_per_night, 10500);
    QVERIFY(single->night_prices.isEmpty());
}

// Moving by one day leaves two nights at 105.00 and three at 140.00. Moving by five puts all
// nights at 140.00, which needs no runs. A typed price of 99.00 is kept wherever the stay goes.
void TestStayRate::aMoveRepricesOnlyARatesPrice_data()
{
    QTest::addColumn<double>("typed");   // 0: the rates' price
    QTest::addColumn<int>("shift");      // days later
    QTest::addColumn<qint64>("stay");
    QTest::addColumn<QString>("runs");
    QTest::newRow("rates, one night later") << 0.0 << 1 << qint64(2 * 10500 + 3 * 14000) << "2x105.00 3x140.00";
    QTest::newRow("rates, into the season") << 0.0 << 5 << qint64(5 * 14000) << "";
    QTest::newRow("typed price stays") << 99.0 << 1 << qint64(5 * 9900) << "";
}

void TestStayRate::aMoveRepricesOnlyARatesPrice()
{
    QFETCH(double, typed);
    QFETCH(int, shift);
    QFETCH(qint64, stay);
    QFETCH(QString, runs);
    DataStore store;
    const int room = Fixtures::seasonChangeRoom(store);
    Booking booking = Fixtures::stay(room, Fixtures::SeasonStayArrival, Fixtures::SeasonStayDeparture);
    // With 0 the price is left unset, and addBooking() fills in the rates.
    if (typed > 0.0)
        booking.setPricePerNight(typed);
    const int id = store.bookingService().addBooking(booking);
    // A copy with its stored prices still in it. Only the dates change, so updateBooking() itself
    // has to recalculate a price that came from the rates.
    Booking moved = *store.bookingService().bookingById(id);
    moved.start_date = moved.start_date.addDays(shift);
    moved.end_date = moved.end_date.addDays(shift);
    QVERIFY(store.bookingService().updateBooking(moved));
    const Booking *stored = store.bookingService().bookingById(id);
    QCOMPARE(stored->stayPriceCents(), stay);
    QCOMPARE(stored->night_prices, runs);

    // A new price without nights' prices (a REST body, say) is every night's.
    Booking repriced = *stored;
    // In the first row the copy still carries the runs "2x105.00 3x140.00". The changed price
    // overrides them: five nights at 8000, and the runs are emptied.
    repriced.price_per_night = 8000;
    QVERIFY(store.bookingService().updateBooking(repriced));
    QCOMPARE(store.bookingService().bookingById(id)->stayPriceCents(), qint64(5 * 8000));
    QVERIFY(store.bookingService().bookingById(id)->night_prices.isEmpty());
}

QUELMONT_TEST_MAIN(TestStayRate)
#include "TestStayRate.moc"
