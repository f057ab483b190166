/*
 * Asks a server over a small in-memory model for rooms, guests and bookings and checks the JSON of
 * the version 2 room routes and of version 1. Most tests go through call, with no port opened;
 * v1WithCurl starts the server and uses curl. init builds a new store and server before each test,
 * with an active and an inactive room, one guest and two bookings, and keeps their ids for paths
 * and expected values. The server is set up after the store and dropped before it.
 */
#include "endpointfixture.h"
#include "httpclient.h"
#include "support/testmain.h"

#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

using namespace EndpointFixture;

// The read-only room routes of version 2 and the whole of version 1; the
// version 1 refusals are checked over HTTP with curl.
class TestRoomAndV1Endpoints : public QObject
{
    Q_OBJECT

    std::shared_ptr<DataStore> m_model;
    std::unique_ptr<RestApiServer> m_server;
    int m_room = 0, m_inactive = 0, m_guest = 0, m_stay = 0, m_cancelled = 0;

    Reply call(const QString &method, const QString &target)
    {
        // The qualified name is needed: inside the class a plain call would find this member
        // instead of the fixture's function.
        return EndpointFixture::call(*m_server, method, target);
    }

    // Books two nights for m_guest, which must be set by then. From 1 March 15:00 the stay runs to
    // 3 March 11:00.
    int addBooking(int room, const QDate &from, BookingStatus status)
    {
        Booking b;
        b.room_id = room;
        b.guest_id = m_guest;
        b.start_date = QDateTime(from, QTime(15, 0));
        b.end_date = QDateTime(from.addDays(2), QTime(11, 0));
        b.status = status;
        return m_model->bookingService().addBooking(b);
    }

    // Keeps the order of the list, so comparing the result checks the order as well. An entry
    // without an id shows up as 0.
    static QList<int> ids(const QJsonArray &list)
    {
        QList<int> out;
        for (const QJsonValue &v : list)
            out << v.toObject().value("id").toInt();
        return out;
    }

private slots:
    // Sends the QStandardPaths locations to test directories, away from the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        QCoreApplication::setOrganizationName("QuelmontTest");
        // Stored before the server is built, because the server takes its tier from the settings.
        QSettings().setValue("rest_api/rate_limit_tier", 2);
        m_model = std::make_shared<DataStore>();
        Room room;
        room.name = "101";
        Room old;
        old.name = "Alt";
        old.is_active = false;
        m_room = m_model->reference().addRoom(room);
        m_inactive = m_model->reference().addRoom(old);
        Guest g;
        g.first_name = "Anna";
        g.last_name = "Berg";
        m_guest = m_model->guestService().addGuest(g);
        m_stay = addBooking(m_room, QDate(2026, 3, 1), BookingStatus::Confirmed);
        // Same room and dates as the confirmed stay, so a list that filtered by status would show
        // only one of the two.
        m_cancelled = addBooking(m_room, QDate(2026, 3, 1), BookingStatus::Cancelled);
        m_server = std::make_unique<RestApiServer>(m_model);
        m_server->setApiKey("key");
        // Until this is set, requests with a good key are answered with 503.
        m_server->setDataReady(true);
    }

    void cleanup()
    {
        m_server.reset();
        m_model.reset();
    }

    void rooms()
    {
        Reply reply = call("GET", "/api/v2/rooms");
        QCOMPARE(reply.status, 200);
        // The inactive room is listed too, in the order the rooms were added.
        QCOMPARE(ids(reply.list()), (QList<int>{m_room, m_inactive}));
        QVERIFY(!reply.body.contains("pagination"));

        reply = call("GET", QStringLiteral("/api/v2/rooms/%1").arg(m_inactive));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.data().value("is_active").toBool(), false);
        // Only the end of the link is compared, which leaves its prefix open.
        QVERIFY(reply.data().value("_links").toObject().value("bookings").toString().endsWith(
            QStringLiteral("/rooms/%1/bookings").arg(m_inactive)));
        QCOMPARE(call("GET", "/api/v2/rooms/999").error(), QStringLiteral("Room not found"));

        // Every status, compact; a room that does not exist has none.
        reply = call("GET", QStringLiteral("/api/v2/rooms/%1/bookings").arg(m_room));
        QCOMPARE(ids(reply.list()), (QList<int>{m_stay, m_cancelled}));
        // The compact form leaves out the nested guest; v1Lists expects it in the version 1 form
        // of the same list.
        QVERIFY(!reply.list().first().toObject().contains("guest"));
        reply = call("GET", "/api/v2/rooms/999/bookings");
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.list().isEmpty());
        // The raw text shows that the member is there as an empty array, neither null nor left
        // out.
        QCOMPARE(reply.raw.contains("\"data\":[]"), true);

        // Swaps the store under the server in use: the next request must see the new, empty one,
        // while m_model still holds the rooms.
        m_server->setDataStore(std::make_shared<DataStore>());
        reply = call("GET", "/api/v2/rooms");
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.raw.contains("\"data\":[]"));
    }

    void v1Health()
    {
        const Reply reply = call("GET", "/api/v1/health");
        QCOMPARE(reply.status, 200);
        const QJsonObject data = reply.data();
        QCOMPARE(data.value("version").toString(), QStringLiteral("1.0.0 (deprecated)"));
        QCOMPARE(data.value("api_version").toString(), QStringLiteral("v1"));
        QCOMPARE(data.value("sunset_date").toString(), QStringLiteral("2027-01-01"));
        QCOMPARE(data.value("deprecation_notice").toString(), QStringLiteral("v1 is deprecated. Please migrate to /api/v2/"));
        QCOMPARE(data.value("mobile_dashboard").toBool(), true);
        // The header has to name the same version as the body.
        QCOMPARE(reply.headers.value("X-API-Version"), QStringLiteral("1.0.0 (deprecated)"));
    }

    // Qt Test calls this before init has run for the first row, so the ids are not known yet. The
    // paths carry %s, %g and %r for stay, guest and room, and the test fills them in.
    void v1Records_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("booking") << "/api/v1/bookings/%s" << 200 << "";
        QTest::newRow("no booking") << "/api/v1/bookings/999" << 404 << "Booking not found";
        QTest::newRow("guest") << "/api/v1/guests/%g" << 200 << "";
        QTest::newRow("no guest") << "/api/v1/guests/999" << 404 << "Guest not found";
        QTest::newRow("room") << "/api/v1/rooms/%r" << 200 << "";
        QTest::newRow("no room") << "/api/v1/rooms/999" << 404 << "Room not found";
        QTest::newRow("bad id") << "/api/v1/rooms/x" << 400 << "Invalid room ID";
    }

    void v1Records()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QString, error);
        // With a stay id of 5, /api/v1/bookings/%s becomes /api/v1/bookings/5. Rows without a
        // placeholder pass unchanged.
        path.replace("%s", QString::number(m_stay)).replace("%g", QString::number(m_guest))
            .replace("%r", QString::number(m_room));
        const Reply reply = call("GET", path);
        QCOMPARE(reply.status, status);
        // The rows that succeed expect an empty error text.
        QCOMPARE(reply.error(), error);
        QCOMPARE(reply.headers.value("X-API-Version"), QStringLiteral("1.0.0 (deprecated)"));
        // The links are part of the version 2 form only; a version 1 record must not gain them.
        if (status == 200)
            QVERIFY(!reply.data().contains("_links"));
    }

    void v1Lists()
    {
        // Everything at once, cancelled included; paging and filters ignored.
        Reply reply = call("GET", "/api/v1/bookings?page=2&page_size=1&status=Storniert");
        // If page_size=1 were obeyed, at most one booking could come back.
        QCOMPARE(ids(reply.list()), (QList<int>{m_stay, m_cancelled}));
        QCOMPARE(reply.list().first().toObject().value("guest").toObject().value("id").toInt(), m_guest);
        QVERIFY(!reply.body.contains("pagination"));

        reply = call("GET", "/api/v1/guests");
        QCOMPARE(ids(reply.list()), QList<int>{m_guest});
        // The count takes in the cancelled booking: one confirmed and one cancelled make 2.
        QCOMPARE(reply.list().first().toObject().value("booking_count").toInt(), 2);

        reply = call("GET", "/api/v1/rooms");
        QCOMPARE(ids(reply.list()), (QList<int>{m_room, m_inactive}));

        reply = call("GET", QStringLiteral("/api/v1/rooms/%1/bookings").arg(m_room));
        QCOMPARE(ids(reply.list()), (QList<int>{m_stay, m_cancelled}));
        QVERIFY(reply.list().first().toObject().contains("guest")); // full form in version 1
        reply = call("GET", "/api/v1/rooms/999/bookings");
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.list().isEmpty());
    }

    void v1WithCurl()
    {
        const quint16 port = TestHttp::freePort();
        QVERIFY(m_server->start(port));
        const QString base = QStringLiteral("http://127.0.0.1:%1/api/v1").arg(port);
        // Status line and headers; the version header names the old version.
        QByteArray out = runOutside("curl", {"-s", "-D", "-", "-o", "/dev/null", "-H", "X-API-Key: key", base + "/rooms/999"});
        // curl writes the headers to standard output and the body to /dev/null, so the output
        // begins with the status line.
        QVERIFY2(out.startsWith("HTTP/1.1 404"), out.constData());
        QVERIFY2(out.contains("X-API-Version: 1.0.0 (deprecated)"), out.constData());

        // Read-only: refused before the key is even looked at.
        out = runOutside("curl", {"-s", "-w", "\n%{http_code}", "-d", R"({"first_name":"A","last_name":"B"})", base + "/guests"});
        // -d makes curl send a POST, here with no key at all, and -w adds the status code on a
        // line of its own after the body. One output thus shows both.
        QVERIFY2(out.endsWith("\n405"), out.constData());
        QVERIFY(out.contains("Method Not Allowed (v1 is read-only)"));
        m_server->stop();
        // Still only the guest from init, so the refused POST has stored nothing.
        QCOMPARE(m_model->guestCount(), 1);
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestRoomAndV1Endpoints)
#include "TestRoomAndV1Endpoints.moc"
