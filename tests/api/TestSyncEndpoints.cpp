/*
 * Tests three groups of API routes: delta sync, push device registration and guest photo upload.
 * init() fills a DataStore with records whose time stamps are chosen one by one, and gives the
 * server that store, a push manager and a temporary upload directory. Apart from overHttp(), which
 * goes through a real socket with curl, the tests use call(), which builds a request by hand and
 * passes it to the server in this thread. Push devices are also written to QSettings in the
 * background, so init() and cleanup() wait for the writer before they erase them.
 */
#include "api/guestphotoupload.h"
#include "api/storedregistry.h"
#include "api/localfilestorage.h"
#include "api/pushnotificationmanager.h"
#include "api/restapiserver.h"
#include "endpointfixture.h"
#include "httpclient.h"
#include "imagebytes.h"
#include "support/testmain.h"

#include "model/datastore.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

namespace {

// The text must carry its Z or an offset; without one it would be read as Berlin time and shifted.
QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// Wall-clock time of the test's zone (Berlin, two hours ahead of UTC in June).
QDateTime local(const char *text)
{
    // Depends on the TZ set in initTestCase(). The text has no offset, so 2026-06-01T12:00:00
    // means 10:00 UTC.
    QDateTime t = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    t.setTimeSpec(Qt::LocalTime);
    return t;
}

using ImageBytes::encoded;
using ImageBytes::pngClaiming;

// The photo route's form: the one file part between "b0" boundaries.
QByteArray photoPart(const QByteArray &file, const QByteArray &name = "photo.png")
{
    // The line break before the closing boundary belongs to the boundary and not to the file. "b0"
    // has to match the Content-Type that the caller sends, and the part claims image/png whatever
    // the bytes are.
    return "--b0\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + name
        + "\"\r\nContent-Type: image/png\r\n\r\n" + file + "\r\n--b0--\r\n";
}

} // namespace

// Delta sync, the push device routes and the guest photo upload; curl, jq
// and ImageMagick's identify check them over HTTP.
class TestSyncEndpoints : public QObject
{
    Q_OBJECT

    std::shared_ptr<DataStore> m_model;
    std::unique_ptr<RestApiServer> m_server;
    // Shared with the server, so a test can look into the registry itself and not just at the
    // answers.
    std::shared_ptr<PushNotificationManager> m_push;
    // The storage root. Replacing it in init() removes the old directory together with the files
    // of the last test.
    std::unique_ptr<QTemporaryDir> m_uploads;

    struct Reply
    {
        int status = 0;
        QJsonObject body;
        // A missing "data" gives an empty object, whose lists have size 0 and whose numbers are 0.
        // Check the status before relying on an empty value.
        QJsonObject data() const { return body.value("data").toObject(); }
        QString error() const { return body.value("error").toString(); }
        // The answer as sent, for checks that a text appears nowhere in it.
        QByteArray raw;
    };

    // Fills in what the HTTP parsing would deliver. Without a bearer the request carries the API
    // key; with one it carries the token alone, so that the token's scope decides. A target such
    // as "/x?guest_id=20" is split into the path "/x" and the query "guest_id=20"; without a
    // question mark the query is empty.
    Reply call(const QString &method, const QString &target, const QByteArray &body = {}, const QString &bearer = {},
               const QString &contentType = {})
    {
        ApiRequest request;
        request.method = method;
        request.target = target;
        request.path = target.section(QLatin1Char('?'), 0, 0);
        request.query = target.section(QLatin1Char('?'), 1);
        if (bearer.isEmpty())
            request.headers.insert("x-api-key", "key");
        else
            request.headers.insert("authorization", "Bearer " + bearer);
        if (!contentType.isEmpty())
            request.headers.insert("content-type", contentType);
        // Image bytes do not survive the conversion to UTF-8 text, so the raw bytes are set beside
        // it.
        request.bodyBytes = body;
        request.body = QString::fromUtf8(body);
        request.valid = true;
        const ApiResponse response = m_server->handleRequest(request);
        return {response.statusCode, QJsonDocument::fromJson(response.body).object(), response.body};
    }

    // Keeps the order of the list, so a comparison checks the order as well as the members.
    static QStringList ids(const QJsonArray &items)
    {
        QStringList out;
        for (const QJsonValue &v : items)
            out << QString::number(v.toObject().value("id").toInt());
        return out;
    }

    // curl with the main thread blocked meanwhile: whatever answers, it
    // was not the GUI thread.
    QByteArray curl(const QStringList &arguments)
    {
        // The -w option puts the status on a line of its own after the body: callers test the end
        // for "\n201" and cut at the last line break to get the JSON. The empty Expect header
        // stops curl from waiting for a go-ahead before it sends a large body. An HTTP error still
        // exits with 0; another code means that the exchange itself failed, and the whole run is
        // aborted.
        QByteArray out;
        const int code = TestHttp::run("curl", QStringList{"-s", "-H", "X-API-Key: key", "-H", "Expect:", "-w",
                                                           "\n%{http_code}"} + arguments, &out);
        if (code != 0)
            qFatal("curl failed (%d), is it installed?", code);
        return out;
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server->port()).arg(path);
    }

private slots:
    void initTestCase()
    {
        // Set before a local time is computed, since local() and the expected sync results assume
        // Berlin. tzset() makes the C library read the new value.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        QStandardPaths::setTestModeEnabled(true);
    }

    void init()
    {
        // QSettings without arguments finds its place by the organisation name, so this comes
        // before the first use.
        QCoreApplication::setOrganizationName("QuelmontTest");
        QSettings().setValue("rest_api/rate_limit_tier", 2);
        // A write still under way could land after the remove and bring back devices of the last
        // test. Both steps come before the new manager is made, so it starts empty.
        StoredRegistryWriter::waitForWrites(); // the registry writes in the background
        QSettings().remove("push_notifications");
        m_model = std::make_shared<DataStore>();
        ModelData data;
        // Rooms carry no stamps; ids 1..3 are rooms, 10.. bookings, 20.. guests, 30.. invoices.
        for (int id = 1; id <= 3; ++id) {
            Room room;
            room.id = id;
            room.name = QStringLiteral("Zimmer %1").arg(id);
            data.rooms << room;
        }
        const auto booking = [&](int id, const QDateTime &created, const QDateTime &updated) {
            Booking b;
            b.id = id;
            b.room_id = 1;
            b.guest_id = 20;
            b.start_date = utc("2026-07-01T15:00:00Z");
            b.end_date = utc("2026-07-04T10:00:00Z");
            b.created_at = created;
            b.updated_at = updated;
            data.bookings << b;
        };
        // Sync goes by updated_at, or by created_at where that is unset. In UTC booking 10 counts
        // as 1 June 08:00, 11 as 1 June 10:00 and 13 as 3 June 08:00. Booking 12 has no time at
        // all and is missing even from a first sync.
        booking(10, utc("2026-05-01T08:00:00Z"), utc("2026-06-01T08:00:00Z"));
        booking(11, local("2026-06-01T12:00:00"), QDateTime()); // 10:00 UTC
        booking(12, QDateTime(), QDateTime());                  // never stamped
        booking(13, utc("2026-06-02T08:00:00Z"), utc("2026-06-03T08:00:00Z"));
        Guest g;
        g.id = 20;
        g.first_name = "Anna";
        g.last_name = "Berg";
        g.created_at = utc("2026-01-01T00:00:00Z");
        g.updated_at = local("2026-06-01T13:00:00"); // 11:00 UTC
        data.guests << g;
        // Invoice 30 has no update and counts as 1 June 09:30; 31 starts as a copy of it and
        // counts as 5 June.
        Invoice i;
        i.id = 30;
        i.invoice_number = "RE-1";
        i.created_at = utc("2026-06-01T09:30:00Z");
        data.invoices << i;
        Invoice stale = i;
        stale.id = 31;
        stale.created_at = utc("2026-01-01T00:00:00Z");
        stale.updated_at = utc("2026-06-05T00:00:00Z"); // updated wins over created
        data.invoices << stale;
        data.next_id = 100;
        m_model->replaceContent(std::move(data));

        m_server = std::make_unique<RestApiServer>(m_model);
        m_server->setApiKey("key");
        m_server->setDataReady(true);
        m_server->setLoggingEnabled(false);
        // Knows the token tok.read, which may read but not write, so the rows that use it get as
        // far as the scope check and end in 403.
        m_server->setOAuth2Server(std::make_shared<EndpointFixture::ReadTokens>());
        m_push = std::make_shared<PushNotificationManager>();
        m_server->setPushNotificationManager(m_push);
        m_uploads = std::make_unique<QTemporaryDir>();
        m_server->setPhotoStorage(std::make_shared<LocalFileStorage>(m_uploads->path()));
    }

    void cleanup()
    {
        // The server goes first so that no request can start another write; then the writer is
        // waited for, and the stored entries go last.
        m_server.reset();
        StoredRegistryWriter::waitForWrites(); // the registry writes in the background
        QSettings().remove("push_notifications");
    }

    // The list columns hold the ids expected in the answer. Rooms have no stamps, so they are sent
    // in full on a first sync and not at all after one: 3 or 0.
    void syncDelta_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("echo");
        QTest::addColumn<QStringList>("bookings");
        QTest::addColumn<QStringList>("guests");
        QTest::addColumn<QStringList>("invoices");
        QTest::addColumn<int>("rooms");
        const QStringList stamped{"10", "11", "13"};
        QTest::newRow("first sync") << QByteArray("{}") << "" << stamped << QStringList{"20"}
                                    << QStringList{"30", "31"} << 3;
        QTest::newRow("null") << QByteArray(R"({"last_sync_timestamp":null})") << "" << stamped
                              << QStringList{"20"} << QStringList{"30", "31"} << 3;
        // A text that is no time counts as a first sync and is still echoed. A value of another
        // type is refused instead, see syncRefusesTheWrongType_data().
        QTest::newRow("unreadable") << QByteArray(R"({"last_sync_timestamp":"yesterday"})") << "yesterday"
                                    << stamped << QStringList{"20"} << QStringList{"30", "31"} << 3;
        // 10:00 UTC exactly: booking 11 (12:00 Berlin) is not later; the
        // guest (13:00 Berlin = 11:00 UTC) is, though its wall clock text
        // would sort before "...T10:30".
        QTest::newRow("strict, by instant") << QByteArray(R"({"last_sync_timestamp":"2026-06-01T10:00:00Z"})")
                                            << "2026-06-01T10:00:00Z" << QStringList{"13"} << QStringList{"20"}
                                            << QStringList{"31"} << 0;
        // Half a second before booking 11, which is therefore sent; invoice 30, at 09:30, is still
        // too old.
        QTest::newRow("local stamp after a Z time")
            << QByteArray(R"({"last_sync_timestamp":"2026-06-01T09:59:59.500Z"})")
            << "2026-06-01T09:59:59.500Z" << QStringList{"11", "13"} << QStringList{"20"} << QStringList{"31"} << 0;
        // 12:30 at +02:00 is 10:30 UTC: the guest at 11:00 is later, booking 11 at 10:00 is not.
        QTest::newRow("offset form") << QByteArray(R"({"last_sync_timestamp":"2026-06-01T12:30:00+02:00"})")
                                     << "2026-06-01T12:30:00+02:00" << QStringList{"13"} << QStringList{"20"}
                                     << QStringList{"31"} << 0;
        QTest::newRow("after every change") << QByteArray(R"({"last_sync_timestamp":"2027-01-01T00:00:00Z"})")
                                            << "2027-01-01T00:00:00Z" << QStringList() << QStringList()
                                            << QStringList() << 0;
    }

    // Not read as a first sync: the client would get the whole house for
    // a stamp it sent wrongly.
    void syncRefusesTheWrongType_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("number") << QByteArray(R"({"last_sync_timestamp":5})")
                                << "Invalid last_sync_timestamp: must be a text";
        QTest::newRow("list") << QByteArray(R"({"last_sync_timestamp":["2026-06-01T10:00:00Z"]})")
                              << "Invalid last_sync_timestamp: must be a text";
        // One character over the limit. The digits stand in quotes, so the type is right and the
        // length alone is wrong.
        QTest::newRow("too long") << QByteArray("{\"last_sync_timestamp\":\"" + QByteArray(501, '1') + "\"}")
                                  << "Invalid last_sync_timestamp: must be at most 500 characters";
    }

    void syncRefusesTheWrongType()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        const Reply reply = call("POST", "/api/v2/sync", body);
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.error(), error);
        QCOMPARE(reply.body.value("field").toString(), QStringLiteral("last_sync_timestamp"));
    }

    void syncDelta()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, echo);
        QFETCH(QStringList, bookings);
        QFETCH(QStringList, guests);
        QFETCH(QStringList, invoices);
        QFETCH(int, rooms);
        const Reply reply = call("POST", "/api/v2/sync", body);
        QCOMPARE(reply.status, 200);
        const QJsonObject d = reply.data();
        QCOMPARE(d.value("last_sync_timestamp").toString(), echo);
        QCOMPARE(ids(d.value("bookings_changed").toArray()), bookings);
        QCOMPARE(ids(d.value("guests_changed").toArray()), guests);
        QCOMPARE(ids(d.value("invoices_changed").toArray()), invoices);
        QCOMPARE(d.value("rooms_changed").toArray().size(), rooms);
        // The default is true, so a missing member fails the check too.
        QCOMPARE(d.value("conflict_detected").toBool(true), false);
        QCOMPARE(d.value("conflict_strategy").toString(), QStringLiteral("server_wins"));
        QCOMPARE(d.value("sync_id").toString().size(), 36);
        // Whole seconds with a Z, a form that the rows above also send as last_sync_timestamp.
        QVERIFY(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$")
                    .match(d.value("server_timestamp").toString()).hasMatch());
        // Looked for in the whole text, so no record in any of the lists may carry it.
        QVERIFY(!reply.raw.contains("portal_access_code"));
    }

    // Long lists are built in pieces on the pool and spliced as text: the
    // answer must stay one valid document in the model's order.
    void syncLongListsKeepOrder()
    {
        ModelData data = m_model->snapshot();
        QStringList expected;
        for (int i = 0; i < 9001; ++i) {
            Booking b = data.bookings.first();
            // 9001 is prime, so i * 7919 modulo 9001 takes each value from 0 to 9000 once. The ids
            // are unique but jumbled, 1000, 8919, 7837 and so on, and an answer sorted by id would
            // not match.
            b.id = 1000 + (i * 7919) % 9001; // not sorted by id
            b.created_at = utc("2026-08-01T00:00:00Z").addSecs(i);
            b.updated_at = i % 3 ? QDateTime() : utc("2026-08-02T00:00:00Z");
            // The note holds quotes and the name of a list, so splicing that mistook a value for
            // the structure around it would show.
            b.notes = QStringLiteral("\"bookings_changed\":[] %1").arg(i);
            data.bookings << b;
            // Created after the sync time, or updated after it.
            if (i >= 4000 || i % 3 == 0)
                expected << QString::number(b.id);
        }
        // The four bookings from init() are at the front, and each removal moves the next one to
        // index 0. They go after the loop because it copies the first of them.
        for (int i = 0; i < 4; ++i) // only the long list
            data.bookings.removeAt(0);
        m_model->replaceContent(std::move(data));
        // 01:06:39 is 3999 s after midnight, so the bookings from i = 4000 on were created later.
        // Of the 4000 before them, every third has an updated_at on 2 August: 5001 and 1334 make
        // 6335 expected ids.
        const Reply reply = call("POST", "/api/v2/sync", R"({"last_sync_timestamp":"2026-08-01T01:06:39Z"})");
        QCOMPARE(reply.status, 200);
        // Text that does not parse gives an empty object, so this shows that the spliced answer is
        // valid JSON.
        QVERIFY(!reply.body.isEmpty());
        QCOMPARE(reply.data().value("last_sync_timestamp").toString(), QStringLiteral("2026-08-01T01:06:39Z"));
        QCOMPARE(ids(reply.data().value("bookings_changed").toArray()), expected);
        QCOMPARE(reply.data().value("guests_changed").toArray().size(), 0);
        QCOMPARE(reply.data().value("rooms_changed").toArray().size(), 0);
    }

    void syncRefusals()
    {
        QCOMPARE(call("POST", "/api/v2/sync", "[]").error(), QStringLiteral("Invalid JSON body"));
        QCOMPARE(call("GET", "/api/v2/sync").status, 405);
        // Comes last, as the server has no data from here on; init() builds a new one for the next
        // test.
        m_server->setDataStore(nullptr);
        QCOMPARE(call("POST", "/api/v2/sync", "{}").status, 500);
    }

    void pushRegistry()
    {
        // The platform comes back in lower case, and the token is cut to its first eight
        // characters.
        Reply reply = call("POST", "/api/v2/push/register", R"({"token":"abcdefghijkl","platform":"Android"})");
        QCOMPARE(reply.status, 201);
        QCOMPARE(reply.data(), (QJsonObject{{"registered", true}, {"token", "abcdefgh..."}, {"platform", "android"}}));
        QCOMPARE(call("POST", "/api/v2/push/register",
                      R"({"token":"abcdefghijkl","platform":"ios","app_version":"2.1"})").status, 201);
        // The same token came twice, so its entry was renewed and not added; it now holds the
        // later platform.
        QCOMPARE(m_push->devices().size(), 1);
        QCOMPARE(m_push->devices().first().platform, QStringLiteral("ios"));
        call("POST", "/api/v2/push/register", R"({"token":"tok-second-device","platform":"web"})");
        call("POST", "/api/v2/push/register", R"({"token":"tok-third-device","platform":"web","user_id":"u7"})");

        reply = call("GET", "/api/v2/push/devices");
        QCOMPARE(reply.data().value("count").toInt(), 3);
        const QJsonArray devices = reply.data().value("devices").toArray();
        // The devices come in the order of registration: index 0 is the renewed one with the
        // version from its second request, index 2 the one with a user id.
        QCOMPARE(devices.at(0).toObject().value("token_preview").toString(), QStringLiteral("abcdefgh..."));
        QCOMPARE(devices.at(0).toObject().value("app_version").toString(), QStringLiteral("2.1"));
        QCOMPARE(devices.at(2).toObject().value("user_id").toString(), QStringLiteral("u7"));
        QVERIFY(devices.at(0).toObject().value("registered_at").toString().endsWith('Z'));
        QVERIFY(devices.at(0).toObject().value("active").toBool());
        for (const char *token : {"abcdefghijkl", "tok-second-device", "tok-third-device"})
            QVERIFY2(!reply.raw.contains(token), token);

        // An unknown token gets the same answer as a known one, so a client may repeat the call
        // without harm.
        reply = call("POST", "/api/v2/push/unregister", R"({"token":"never-registered"})");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.data().value("unregistered").toBool(), true);
        call("POST", "/api/v2/push/unregister", R"({"token":"tok-second-device"})");
        QCOMPARE(m_push->devices().size(), 2);
    }

    void pushRefusals_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("bearer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        const QString reg = "/api/v2/push/register", unreg = "/api/v2/push/unregister";
        QTest::newRow("platform windows") << reg << QByteArray(R"({"token":"t","platform":"windows"})") << ""
                                          << 400 << "Invalid platform. Must be: android, ios, web";
        QTest::newRow("no token") << reg << QByteArray(R"({"platform":"ios"})") << "" << 400
                                  << "Missing required fields: token, platform";
        QTest::newRow("token not text") << reg << QByteArray(R"({"token":12,"platform":"ios"})") << "" << 400
                                        << "Invalid token: must be a text";
        // Every member by its type and limit: a token of 4096 characters,
        // the others of 500.
        const auto device = [](const char *member, const QJsonValue &value) {
            // Starts from a valid body and sets one member, replacing the token or platform if it
            // is one of these. The row then fails for that member alone.
            QJsonObject body{{"token", "tok-limit"}, {"platform", "ios"}};
            body.insert(member, value);
            return QJsonDocument(body).toJson(QJsonDocument::Compact);
        };
        QTest::newRow("token of 4097 characters") << reg << device("token", QString(4097, QLatin1Char('t'))) << ""
                                                  << 400 << "Invalid token: must be at most 4096 characters";
        QTest::newRow("platform not text") << reg << device("platform", 1) << "" << 400 << "Invalid platform: must be a text";
        QTest::newRow("user id of 501 characters") << reg << device("user_id", QString(501, QLatin1Char('u'))) << ""
                                                   << 400 << "Invalid user_id: must be at most 500 characters";
        QTest::newRow("app version as number") << reg << device("app_version", 2.1) << "" << 400
                                               << "Invalid app_version: must be a text";
        QTest::newRow("locale of 501 characters") << reg << device("locale", QString(501, QLatin1Char('l'))) << ""
                                                  << 400 << "Invalid locale: must be at most 500 characters";
        QTest::newRow("unregister token not text") << unreg << QByteArray(R"({"token":[1]})") << "" << 400
                                                   << "Invalid token: must be a text";
        QTest::newRow("register body") << reg << QByteArray("[]") << "" << 400 << "Invalid JSON body";
        // With the API key the bodies of the two tok.read rows get 400, as the rows beside them
        // show. The 403 therefore proves that the scope is checked before the body.
        QTest::newRow("register needs write") << reg << QByteArray("[]") << "tok.read" << 403
                                              << "Forbidden - insufficient_scope";
        QTest::newRow("unregister needs write") << unreg << QByteArray("{}") << "tok.read" << 403
                                                << "Forbidden - insufficient_scope";
        QTest::newRow("unregister no token") << unreg << QByteArray("{}") << "" << 400
                                             << "Missing required field: token";
    }

    void pushRefusals()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, bearer);
        QFETCH(int, status);
        QFETCH(QString, error);
        const Reply reply = call("POST", path, body, bearer);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.error(), error);
        // A refused request must leave the registry empty, as init() made it.
        QVERIFY(m_push->devices().isEmpty());
    }

    // A client keeps at most 20 devices; a known token is renewed within
    // them (other clients: TestPushNotificationManager).
    void pushDevicesPerClient()
    {
        const auto reg = [this](int i) {
            return call("POST", "/api/v2/push/register",
                        QStringLiteral(R"({"token":"tok-%1","platform":"web"})").arg(i).toUtf8());
        };
        for (int i = 0; i < PushNotificationManager::maxDevicesPerClient; ++i)
            QCOMPARE(reg(i).status, 201);
        // tok-0 to tok-19 fill the limit, and tok-20 is the first one too many. The 20 written
        // here and below has to follow maxDevicesPerClient if that changes.
        const Reply full = reg(20);
        QCOMPARE(full.status, 409);
        QCOMPARE(full.error(), QStringLiteral("Too many push devices for this client (at most 20)"));
        // tok-3 is known, so it passes even at the limit and the count stays at 20.
        QCOMPARE(reg(3).status, 201);
        QCOMPARE(m_push->devices().size(), 20);
        // Removing tok-0 frees the place that tok-20 takes next.
        QCOMPARE(call("POST", "/api/v2/push/unregister", R"({"token":"tok-0"})").status, 200);
        QCOMPARE(reg(20).status, 201);
        QCOMPARE(call("GET", "/api/v2/push/devices").data().value("count").toInt(), 20);
    }

    void pushWithoutManager()
    {
        m_server->setPushNotificationManager(nullptr);
        for (const auto &[method, path] : {std::pair{"POST", "/api/v2/push/register"},
                                           std::pair{"POST", "/api/v2/push/unregister"},
                                           std::pair{"GET", "/api/v2/push/devices"}}) {
            // With a manager the POST routes would refuse "[]" with 400, so 500 shows which check
            // comes first.
            const Reply reply = call(method, path, "[]"); // before the body
            QCOMPARE(reply.status, 500);
            QCOMPARE(reply.error(), QStringLiteral("PushNotificationManager not available"));
        }
    }

    // Every row sends the same picture, which claims 50000 x 50000 pixels. The rows before the
    // last one expect another error, so they also show that boundary, guest and scope are checked
    // before the picture's size.
    void photoRefusals_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("bearer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        const QString form = "multipart/form-data; boundary=b0";
        const QString photos = "/api/v2/uploads/guest-photos";
        QTest::newRow("no boundary") << photos + "?guest_id=20" << "multipart/form-data" << "" << 400
                                     << "Missing multipart boundary in Content-Type header";
        QTest::newRow("empty boundary") << photos + "?guest_id=20" << "multipart/form-data; boundary= " << ""
                                        << 400 << "Missing multipart boundary in Content-Type header";
        QTest::newRow("no guest id") << photos << form << "" << 400 << "Missing required query parameter: guest_id";
        QTest::newRow("guest id 0") << photos + "?guest_id=0" << form << "" << 400
                                    << "Missing required query parameter: guest_id";
        // Must not be read as guest 2, which would end in 404; the whole value has to be a number.
        QTest::newRow("guest id text") << photos + "?guest_id=2x" << form << "" << 400
                                       << "Missing required query parameter: guest_id";
        // init() makes guest 20 and no other.
        QTest::newRow("unknown guest") << photos + "?guest_id=21" << form << "" << 404 << "Guest not found";
        QTest::newRow("needs write") << photos + "?guest_id=20" << form << "tok.read" << 403
                                     << "Forbidden - insufficient_scope";
        QTest::newRow("claims 50000 x 50000") << photos + "?guest_id=20" << form << "" << 400
                                              << "Image too large: 50000 x 50000 pixels. Maximum: 40 megapixels "
                                                 "and 12000 pixels per side.";
    }

    void photoRefusals()
    {
        QFETCH(QString, target);
        QFETCH(QString, contentType);
        QFETCH(QString, bearer);
        QFETCH(int, status);
        QFETCH(QString, error);
        const Reply reply = call("POST", target, photoPart(pngClaiming(50000, 50000)), bearer, contentType);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.error(), error);
        // A directory for the guest may have been made, but no file may be left in it.
        QVERIFY(QDir(m_uploads->path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot)
                || QDir(m_uploads->path() + "/guests/20").isEmpty());
    }

    // The boundary comes in quotes, which have to be taken off before it matches "b0", and the
    // sent file name tries to climb out of the storage root.
    void photoQuotedBoundaryAndKeys()
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const Reply reply = call("POST", "/api/v2/uploads/guest-photos?guest_id=20",
                                 photoPart(encoded(image, "PNG"), "../../../etc/passwd"), {},
                                 "multipart/form-data; boundary=\"b0\"");
        QCOMPARE(reply.status, 201);
        const QJsonObject d = reply.data();
        const QString id = d.value("id").toString();
        QCOMPARE(id.size(), 36);
        // Keys, never absolute paths; the sent name reaches neither.
        QCOMPARE(d.value("storage_path").toString(), QStringLiteral("guests/20/%1.jpg").arg(id));
        QCOMPARE(d.value("thumbnail_path").toString(), QStringLiteral("guests/20/%1_thumb.jpg").arg(id));
        QCOMPARE(d.value("original_name").toString(), QStringLiteral("../../../etc/passwd"));
        // A PNG was sent: the picture is stored anew as JPEG, and its width of 64 pixels is kept.
        QCOMPARE(d.value("mime_type").toString(), QStringLiteral("image/jpeg"));
        QCOMPARE(d.value("width").toInt(), 64);
        QCOMPARE(d.value("guest_id").toInt(), 20);
        // The reported size is that of the stored JPEG and not of the PNG that was sent.
        QCOMPARE(QFileInfo(m_uploads->filePath(d.value("storage_path").toString())).size(),
                 qint64(d.value("file_size").toInteger()));
        QVERIFY(!reply.raw.contains(m_uploads->path().toUtf8()));
        QVERIFY(!QFile::exists(m_uploads->path() + "/../../../etc/passwd.jpg"));
    }

    // Over HTTP with curl while this thread is blocked: the handlers never
    // need the GUI thread.
    void overHttp()
    {
        QVERIFY(m_server->start(TestHttp::freePort()));
        QTemporaryDir dir;
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString png = dir.filePath("p.png");
        QVERIFY(image.save(png, "PNG"));

        // With -F curl builds the form itself, with a boundary of its own and the file's base name
        // as the sent name.
        QByteArray out = curl({"-F", "file=@" + png, url("/api/v2/uploads/guest-photos?guest_id=20")});
        QVERIFY2(out.endsWith("\n201"), out.constData());
        const QJsonObject photo =
            QJsonDocument::fromJson(out.left(out.lastIndexOf('\n'))).object().value("data").toObject();
        QCOMPARE(photo.value("original_name").toString(), QStringLiteral("p.png"));
        // ImageMagick opens the stored file, so format and size rest neither on Qt's reader nor on
        // what the answer says.
        const auto identify = [&](const QString &key) {
            QByteArray text;
            TestHttp::run("identify", {"-format", "%m %w %h", m_uploads->filePath(key)}, &text);
            return QString::fromUtf8(text).trimmed();
        };
        QCOMPARE(identify(photo.value("storage_path").toString()), QStringLiteral("JPEG 300 200"));
        // The picture is 3:2, but the thumbnail is square.
        QCOMPARE(identify(photo.value("thumbnail_path").toString()), QStringLiteral("JPEG 200 200"));

        // One byte over 10 MiB in the file part: the processor refuses it;
        // a body well past the upload cap never reaches it.
        QFile big(dir.filePath("big.png"));
        // A real PNG is written first and then stretched to 10 x 1048576 + 1 bytes, so its size is
        // the one thing wrong with it.
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write(encoded(image, "PNG"));
        big.resize(10485761);
        big.close();
        out = curl({"-F", "file=@" + big.fileName(), url("/api/v2/uploads/guest-photos?guest_id=20")});
        QVERIFY2(out.endsWith("\n400"), out.right(200).constData());
        QVERIFY(out.contains("File too large. Maximum size: 10 MB"));
        // Refused on its announced length: the client waits for the go-ahead
        // and gets the refusal instead of sending the body into a closing
        // connection, which a loaded machine turned into a reset now and then.
        big.resize(11 * 1048576);
        out.clear();
        // Not sent through curl(), whose empty Expect header would suppress the wait that this
        // case needs. Here the status is 413, while the slightly smaller file above got as far as
        // the processor and its 400.
        QCOMPARE(TestHttp::run("curl",
                               {"-s", "-H", "X-API-Key: key", "-H", "Expect: 100-continue", "-w", "\n%{http_code}",
                                "-F", "file=@" + big.fileName(), url("/api/v2/uploads/guest-photos?guest_id=20")},
                               &out),
                 0);
        QVERIFY2(out.endsWith("\n413"), out.right(200).constData());

        QFile huge(dir.filePath("huge.png"));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // Gets past both byte limits and is refused for the dimensions it claims.
        huge.write(pngClaiming(50000, 50000));
        huge.close();
        out = curl({"-F", "file=@" + huge.fileName(), url("/api/v2/uploads/guest-photos?guest_id=20")});
        QVERIFY2(out.endsWith("\n400"), out.constData());
        QVERIFY(out.contains("Image too large: 50000 x 50000"));

        // curl would label the data as a form, so the JSON type is given. "{}" is a first sync:
        // three bookings with a stamp and three rooms.
        out = curl({"-H", "Content-Type: application/json", "--data-binary", "{}", url("/api/v2/sync")});
        QVERIFY2(out.endsWith("\n200"), out.right(200).constData());
        QByteArray counts;
        // jq parses the answer independently of Qt. The status line is cut off first, as it is not
        // part of the JSON.
        QCOMPARE(TestHttp::run("jq", {"-c", "[(.data.bookings_changed|length), (.data.rooms_changed|length)]"}, &counts,
                               out.left(out.lastIndexOf('\n'))), 0);
        QCOMPARE(counts.trimmed(), QByteArray("[3,3]"));
        m_server->stop();
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included after it;
// without that the meta object would be missing when linking.
QUELMONT_TEST_GUILESS_MAIN(TestSyncEndpoints)
#include "TestSyncEndpoints.moc"
