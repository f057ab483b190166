// A session whose signed-in account only reads: every write path meets the
// model's gate, and the data file and its backup copies stay as they were.

#include "api/restapiserver.h"
#include "session/housefile.h"
#include "session/housesession.h"
#include "support/testmain.h"

#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "persistence/backuprotation.h"
#include "support/testfiles.h"
#include "users/user.h"
#include "users/usermanager.h"

#include <QCryptographicHash>
#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using Write = std::function<void(DataStore &, HouseFile &)>;

// One REST call as a client with every scope makes it; the gate answers
// before the route runs.
int restStatus(DataStore &store, const QString &method, const QString &path, const QJsonObject &body)
{
    // The store belongs to the caller, so the shared pointer gets a deleter that does nothing;
    // with the default one the store would be destroyed along with the server.
    RestApiServer server(std::shared_ptr<DataStore>(&store, [](DataStore *) {}));
    // The same key goes into the server and the request header, and the data is marked ready, so
    // that a refusal comes from the gate and not from a missing key.
    server.setApiKey(QStringLiteral("key"));
    server.setDataReady(true);
    ApiRequest request;
    request.method = method;
    request.target = request.path = path;
    // The request is built by hand, not parsed from a socket, so the body has to be filled in
    // twice, as bytes and as text from the same bytes.
    request.bodyBytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.body = QString::fromUtf8(request.bodyBytes);
    request.valid = true;
    request.headers.insert(QStringLiteral("x-api-key"), QStringLiteral("key"));
    return server.handleRequest(request).statusCode;
}

QByteArray checksum(const QString &path)
{
    return QCryptographicHash::hash(TestSupport::readFile(path), QCryptographicHash::Sha256);
}

// Makes the named account the current one and returns its id, or 0 if it can't be created. The
// role counts only for a new account; a known one keeps the role it has.
int signIn(HouseSession &session, const QString &name, User::Role role)
{
    // The users file outlives each row.
    if (const User *known = session.users().userByName(name)) {
        session.users().setCurrentUserId(known->id);
        return known->id;
    }
    User user;
    user.username = name;
    user.role = role;
    if (!session.users().createUser(user, QStringLiteral("Hotel-Passwort-1")))
        return 0;
    session.users().setCurrentUserId(user.id);
    return user.id;
}

} // namespace

// Each data row is one attempt to write, run by the same test function against a freshly built
// house. A row may check the refusal itself; that nothing changed is checked once for all of them
// afterwards.
class TestReadOnlySession : public QObject
{
    Q_OBJECT

private slots:
    void writePathsLeaveTheFile_data();
    void writePathsLeaveTheFile();
};

void TestReadOnlySession::writePathsLeaveTheFile_data()
{
    // The column holds functions. A failed check inside one leaves only that function: the row is
    // marked as failed, but the test function goes on to its own comparisons.
    QTest::addColumn<Write>("write");
    QTest::newRow("room add") << Write([](DataStore &store, HouseFile &) {
        Room room;
        room.name = QStringLiteral("999");
        // An add that is refused gives 0 in place of a new id; the booking and payment rows rely
        // on the same.
        QCOMPARE(store.reference().addRoom(room), 0);
    });
    QTest::newRow("guest update") << Write([](DataStore &store, HouseFile &) {
        // This is a copy, so the new name reaches the store only through updateGuest; the test
        // function later looks for the old name.
        Guest guest = store.guests().first();
        guest.last_name = QStringLiteral("Geändert");
        QVERIFY(!store.guestService().updateGuest(guest));
    });
    QTest::newRow("booking add") << Write([](DataStore &store, HouseFile &) {
        Booking booking;
        booking.room_id = store.rooms().first().id;
        booking.guest_id = store.guests().first().id;
        booking.start_date = QDateTime(QDate(2026, 3, 1), QTime(14, 0));
        booking.end_date = QDateTime(QDate(2026, 3, 3), QTime(14, 0));
        QCOMPARE(store.bookingService().addBooking(booking), 0);
    });
    QTest::newRow("payment") << Write([](DataStore &store, HouseFile &) {
        Payment payment;
        payment.booking_id = store.bookings().first().id;
        payment.amount_cents = 10000;
        QCOMPARE(store.records().addPayment(payment), 0);
    });
    QTest::newRow("settings") << Write([](DataStore &store, HouseFile &) {
        store.setSettings(ModelData::CurrencySettings, {{QStringLiteral("currency"), QStringLiteral("CHF")}});
    });
    QTest::newRow("REST booking add") << Write([](DataStore &store, HouseFile &) {
        // Room and guest are taken from the store, so the booking refers to rows that exist and
        // the 403 has no bad reference behind it.
        const QJsonObject booking{{"room_id", store.rooms().first().id}, {"guest_id", store.guests().first().id},
                                  {"start_date", "2026-03-01"}, {"end_date", "2026-03-03"}};
        QCOMPARE(restStatus(store, "POST", "/api/v2/bookings", booking), 403);
    });
    QTest::newRow("REST guest update") << Write([](DataStore &store, HouseFile &) {
        const QString path = QStringLiteral("/api/v2/guests/%1").arg(store.guests().first().id);
        QCOMPARE(restStatus(store, "PUT", path, {{"last_name", "Geändert"}}), 403);
    });
    QTest::newRow("REST booking delete") << Write([](DataStore &store, HouseFile &) {
        const QString path = QStringLiteral("/api/v2/bookings/%1").arg(store.bookings().first().id);
        QCOMPARE(restStatus(store, "DELETE", path, {}), 403);
    });
    QTest::newRow("save") << Write([](DataStore &, HouseFile &file) {
        // The gate names the reason first; save() is then called all the same, to show that the
        // call itself leaves the file as it was.
        QCOMPARE(file.saveGate(), HouseFile::SaveGate::ReadOnly);
        file.save();
    });
    QTest::newRow("auto-save") << Write([](DataStore &, HouseFile &file) { file.autoSave(); });
    QTest::newRow("save as") << Write([](DataStore &, HouseFile &file) {
        // The target is the house's own file, so a write that got through would land on the very
        // path whose checksum is compared.
        QVERIFY(!file.saveAs(file.filePath()));
    });
}

void TestReadOnlySession::writePathsLeaveTheFile()
{
    QFETCH(Write, write);
    // Set before the session is made, because Qt builds settings and application data paths from
    // the organisation name.
    QCoreApplication::setOrganizationName(QStringLiteral("QuelmontTest"));
    // Declared before the session, so it is destroyed after it: the directory goes only once the
    // session has let go of its files.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.json"));
    HouseSession session;
    HouseFile &file = session.openHouseFile(dir.path(), path);
    {
        // The house is filled before anyone signs in as read-only, as these adds have to succeed.
        // Ownership then moves to the file, and the test gets at the store again through
        // file.model().
        auto store = std::make_unique<DataStore>();
        Room room;
        room.name = QStringLiteral("101");
        store->reference().addRoom(room);
        Guest guest;
        guest.last_name = QStringLiteral("Muster");
        const int guestId = store->guestService().addGuest(guest);
        Booking booking;
        booking.room_id = room.id;
        booking.guest_id = guestId;
        booking.start_date = QDateTime(QDate(2026, 2, 1), QTime(14, 0));
        booking.end_date = QDateTime(QDate(2026, 2, 3), QTime(14, 0));
        QVERIFY(store->bookingService().addBooking(booking) > 0);
        file.setModel(std::move(store));
    }
    file.save();
    // The baseline checksum is taken only when the save has finished; otherwise it could describe
    // a file that is still to be written.
    file.waitForSaves();
    const QByteArray before = checksum(path);
    QVERIFY(!before.isEmpty());
    DataStore &store = *file.model();
    const int rooms = store.roomCount();
    const int bookings = store.bookingCount();

    signIn(session, QStringLiteral("admin"), User::Admin);
    // The read-only account signs in last, because each sign-in replaces the current user and this
    // one must be current when the row's write runs.
    QVERIFY(signIn(session, QStringLiteral("gast"), User::ReadOnly) > 0);
    write(store, file);
    // A save the row may have started has to end before the comparison, or a late write would go
    // unseen.
    file.waitForSaves();

    QCOMPARE(checksum(path), before);
    QCOMPARE(store.roomCount(), rooms);
    QCOMPARE(store.bookingCount(), bookings);
    // A save that went through could leave a backup copy even if it wrote the same content, which
    // the checksum alone would not show.
    QVERIFY(file.backupCopies().isEmpty());
    QCOMPARE(store.guests().first().last_name, QStringLiteral("Muster"));
}

QUELMONT_TEST_GUILESS_MAIN(TestReadOnlySession)
#include "TestReadOnlySession.moc"
