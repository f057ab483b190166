// The per-status move and delete switches, and what counts as moving a stay.

#include "fixtures/stays.h"
#include "model/bookingpermissions.h"
#include "model/datastore.h"
#include "support/testmain.h"

#include <QTest>

using BookingPermissions::Action;

class TestBookingPermissions : public QObject
{
    Q_OBJECT

private slots:
    void switches_data();
    void switches();
    void changesThatMoveAStay_data();
    void changesThatMoveAStay();
};

void TestBookingPermissions::switches_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("move");
    QTest::addColumn<bool>("remove");

    // Both switches of one status are off, so the row with status 1 is refused twice while the
    // same map leaves status 0 free.
    const QVariantMap off{{QStringLiteral("action_confirmed_move"), false},
                          {QStringLiteral("action_confirmed_delete"), false}};
    QTest::newRow("absent keys allow") << QVariantMap() << 1 << true << true;
    QTest::newRow("confirmed switched off") << off << 1 << false << false;
    QTest::newRow("another status unaffected") << off << 0 << true << true;
    // Only the delete key is present, so moving falls back to the allowed default; the two
    // switches work independently of each other.
    QTest::newRow("delete only")
        << QVariantMap{{QStringLiteral("action_checked_in_delete"), false}} << 3 << true << false;
    // A setting may arrive as text instead of a bool: "true" counts as on, and the missing delete
    // key allows as usual.
    QTest::newRow("switched on as text")
        << QVariantMap{{QStringLiteral("action_offer_move"), QStringLiteral("true")}} << 8 << true << true;
    // Statuses without a settings key are never restricted.
    const QVariantMap everything{{QStringLiteral("action__move"), false}, {QStringLiteral("action__delete"), false}};
    QTest::newRow("no-show") << everything << 5 << true << true;
    QTest::newRow("waiting list") << everything << 7 << true << true;
}

void TestBookingPermissions::switches()
{
    QFETCH(QVariantMap, settings);
    QFETCH(int, status);
    QFETCH(bool, move);
    QFETCH(bool, remove);
    const auto value = static_cast<BookingStatus>(status);
    QCOMPARE(BookingPermissions::allows(settings, value, Action::Move), move);
    QCOMPARE(BookingPermissions::allows(settings, value, Action::Delete), remove);

    // The store overload has to agree with the map overload, which shows that it takes its
    // switches from ModelData::BookingSettings.
    DataStore store;
    store.setSettings(ModelData::BookingSettings, settings);
    QCOMPARE(BookingPermissions::allows(store, value, Action::Move), move);
    QCOMPARE(BookingPermissions::allows(store, value, Action::Delete), remove);
}

void TestBookingPermissions::changesThatMoveAStay_data()
{
    QTest::addColumn<int>("room");
    QTest::addColumn<int>("arrivalShift");
    QTest::addColumn<int>("departureShift");
    QTest::addColumn<int>("hourShift");
    QTest::addColumn<bool>("moves");
    QTest::newRow("nothing") << 1 << 0 << 0 << 0 << false;
    QTest::newRow("times of day only") << 1 << 0 << 0 << 2 << false;
    QTest::newRow("another room") << 2 << 0 << 0 << 0 << true;
    QTest::newRow("earlier arrival") << 1 << -1 << 0 << 0 << true;
    QTest::newRow("longer stay") << 1 << 0 << 1 << 0 << true;
}

void TestBookingPermissions::changesThatMoveAStay()
{
    QFETCH(int, room);
    QFETCH(int, arrivalShift);
    QFETCH(int, departureShift);
    QFETCH(int, hourShift);
    QFETCH(bool, moves);
    const Booking stored = Fixtures::stay(1, QDate(2026, 3, 3), QDate(2026, 3, 6));
    Booking changed = stored;
    changed.room_id = room;
    // The hour shift goes forward at arrival and back at departure, so a shift of 2 shortens the
    // stay by four hours. That row still expects no move, because a change of room or calendar day
    // is what counts.
    changed.start_date = stored.start_date.addDays(arrivalShift).addSecs(3600 * hourShift);
    changed.end_date = stored.end_date.addDays(departureShift).addSecs(-3600 * hourShift);
    QCOMPARE(BookingPermissions::movesStay(stored, changed), moves);

    // With no settings stored even a real move passes, since absent switches allow.
    DataStore store;
    QVERIFY(BookingPermissions::allowsChange(store, stored, changed));
    store.setSettings(ModelData::BookingSettings, {{QStringLiteral("action_confirmed_move"), false}});
    // With moving switched off for the stay's status, a change is refused exactly when movesStay
    // reports a move, so new times of day on the same dates still go through.
    QCOMPARE(BookingPermissions::allowsChange(store, stored, changed), !moves);
    QCOMPARE(BookingPermissions::refusalText(stored.status, Action::Move),
             QStringLiteral("Verschieben ist für Buchungen mit Status 'Bestätigt' nicht erlaubt."));
}

QUELMONT_TEST_MAIN(TestBookingPermissions)
#include "TestBookingPermissions.moc"
