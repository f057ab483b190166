#include <QTest>

#include "model/datastore.h"
#include "model/referencedata.h"
#include "model/stayrate.h"
#include "support/testmain.h"

namespace {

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
    season.price = 12000;
    season.weekend_price = 15000;
    return season;
}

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
};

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
    QTest::newRow("Friday and Saturday in season") << qint64(8000) << "summer" << july(9) << july(11) << qint64(15000);
    QTest::newRow("last season day included") << qint64(8000) << "summer" << july(10) << july(11) << qint64(15000);
    QTest::newRow("night after the season") << qint64(8000) << "summer" << july(11) << july(12) << qint64(8000);
    // Sat, Sun at 80, Mon, Tue at 120.
    QTest::newRow("mean over both") << qint64(8000) << "summer" << july(3) << july(7) << qint64(10000);
    // (80 + 120 + 120) / 3 = 106.666...
    QTest::newRow("mean rounded to cents") << qint64(8000) << "summer" << july(4) << july(7) << qint64(10667);
    QTest::newRow("no night: the arrival night") << qint64(8000) << "summer" << july(6) << july(6) << qint64(12000);
    QTest::newRow("inactive season") << qint64(8000) << "inactive" << july(5) << july(8) << qint64(8000);
    QTest::newRow("other room type's season") << qint64(8000) << "other type" << july(5) << july(8) << qint64(8000);
    QTest::newRow("season without price") << qint64(8000) << "no price" << july(9) << july(10) << qint64(8000);
    QTest::newRow("no weekend price") << qint64(8000) << "no weekend price" << july(9) << july(11) << qint64(12000);
    QTest::newRow("no base price, season covers") << qint64(0) << "summer" << july(5) << july(8) << qint64(12000);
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
    untyped.room_type_id = 4711;
    const int untypedId = store.reference().addRoom(untyped);
    SeasonalPrice season = summer();
    season.room_type_id = type.id;
    store.reference().setSeasonalPricesForRoomType(type.id, {season});

    QCOMPARE(store.reference().stayRateCents(roomId, QDate(2027, 7, 4), QDate(2027, 7, 6)), qint64(10000));
    QCOMPARE(store.reference().stayRateCents(untypedId, QDate(2027, 7, 4), QDate(2027, 7, 6)), qint64(0));
    QCOMPARE(store.reference().stayRateCents(9999, QDate(2027, 7, 4), QDate(2027, 7, 6)), qint64(0));
}

QUELMONT_TEST_MAIN(TestStayRate)
#include "TestStayRate.moc"
