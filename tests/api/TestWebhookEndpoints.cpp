/*
 * Tests the webhook routes by handing requests straight to the server's handler and reading the
 * JSON answers, with sockets used only where a port or a real delivery matters. Each test starts
 * from emptied settings and its own model, server and manager. Tests that need local targets
 * replace the server and attach a second manager, since the manager belongs to the server. Host
 * names are answered by a stub, so a test decides whether a name looks public, private or like
 * this machine.
 */
#include "api/restapiserver.h"
#include "api/storedregistry.h"
#include "api/webhooksmanager.h"
#include "fakehttpserver.h"
#include "httpclient.h"
#include "support/testmain.h"

#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// "tok.<scope>" holds that one scope.
class ScopeTokens : public AccessTokenValidator
{
public:
    AccessTokenInfo validateAccessToken(const QString &token) const override
    {
        // "tok.read" is valid and gets the scope "read", the text after the four characters of the
        // prefix. A token without the prefix is invalid.
        AccessTokenInfo info;
        info.valid = token.startsWith(QLatin1String("tok."));
        info.scopes = {token.mid(4)};
        return info;
    }
};

} // namespace

// The subscription routes over the server's whole road, with a real
// manager behind them; curl checks the refusals over HTTP.
class TestWebhookEndpoints : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared with the server, so a test can drop and rebuild the server on the same data, or add
    // rooms and guests that the server then finds.
    std::shared_ptr<DataStore> m_model;
    std::unique_ptr<RestApiServer> m_server;
    // Not owned here: the server is its parent. After m_server.reset() this pointer is stale until
    // attachManager() sets it again, so don't use it in between.
    WebhooksManager *m_manager = nullptr;
    bool m_rebound = false; // "rebind.example" leads here once set

    // An answer that is not a JSON object leaves body empty, and data() and error() then give
    // empty values instead of failing. data() suits answers with one object; a list under "data"
    // has to be read from body.
    struct Reply
    {
        int status = 0;
        QJsonObject body;
        QJsonObject data() const { return body.value("data").toObject(); }
        QString error() const { return body.value("error").toString(); }
    };

    // Builds by hand what the HTTP parser would deliver, which is why valid is set here and the
    // path is cut from the target: "/a?x=1" gives "/a". Without a bearer token the call uses the
    // API key that init() sets, so scope tests must pass one.
    Reply call(const QString &method, const QString &target, const QByteArray &body = {},
               const QString &bearer = {})
    {
        ApiRequest request;
        request.method = method;
        request.target = target;
        request.path = target.section(QLatin1Char('?'), 0, 0);
        if (bearer.isEmpty())
            request.headers.insert("x-api-key", "key");
        else
            request.headers.insert("authorization", "Bearer " + bearer);
        request.bodyBytes = body;
        request.body = QString::fromUtf8(body);
        request.valid = true;
        const ApiResponse response = m_server->handleRequest(request);
        return {response.statusCode, QJsonDocument::fromJson(response.body).object()};
    }

    Reply create(const QJsonObject &body, const QString &bearer = {})
    {
        return call("POST", "/api/v2/webhooks", QJsonDocument(body).toJson(QJsonDocument::Compact), bearer);
    }

    // Needs an existing m_server, which becomes the manager's parent. A test that replaces the
    // server has to call this again, or the new server has no manager.
    void attachManager(bool allowLocal)
    {
        WebhooksManager::Options options;
        options.allowLocalTargets = allowLocal;
        // An hour, so no retry falls into the run of a test; a failed delivery would show up as
        // pending instead.
        options.retryIntervalMs = 3600 * 1000;
        // The directory outlives the single test, so the managers of one run share the same key
        // file path.
        options.secretKeyFile = m_dir.filePath("secret.key");
        // No name server in the tests: every name stands for a public address.
        options.resolve = [this](const QString &host) {
            // The flag is read at each lookup, not when the manager is built. Setting it later
            // therefore changes where an already subscribed name leads.
            if (host == QLatin1String("rebind.example"))
                return QList<QHostAddress>{QHostAddress(m_rebound ? "127.0.0.1" : "203.0.113.10")};
            if (host == QLatin1String("intern.example"))
                return QList<QHostAddress>{QHostAddress("192.168.1.5")};
            // A name of this machine, as /etc/hosts gives it.
            if (host == QLatin1String("frontdesk.example"))
                return QList<QHostAddress>{QHostAddress("::1"), QHostAddress("127.0.1.1")};
            // Every address of this machine's network interfaces, so the own-server check is also
            // tried with addresses outside the loopback range.
            if (host == QLatin1String("lan.example"))
                return QNetworkInterface::allAddresses();
            return QList<QHostAddress>{QHostAddress(host == QLatin1String("localhost") ? "127.0.0.1" : "203.0.113.10")};
        };
        m_manager = new WebhooksManager(options, m_server.get());
        m_server->setWebhooksManager(m_manager);
    }

private slots:
    // Both calls must come before the first QSettings or path lookup, because they move settings
    // and files away from those of a real installation.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName("QuelmontTest");
        QVERIFY(m_dir.isValid());
    }

    // Runs before each test and before each row of a data-driven test, so a row never sees
    // subscriptions left by the one before.
    void init()
    {
        // A write still running from the previous test could otherwise land after the removal
        // below and bring old subscriptions back.
        StoredRegistryWriter::waitForWrites(); // the registry writes in the background
        QSettings().remove("webhooks");
        // Without this entry the OAuth2 port falls back to its default, 18791, which
        // localTargetsAllowedButNeverOwnServers() relies on.
        QSettings().remove("oauth2/port");
        m_rebound = false;
        // The highest tier, so the calls of a test stay far from a 429 answer.
        QSettings().setValue("rest_api/rate_limit_tier", 2);
        m_model = std::make_shared<DataStore>();
        m_server = std::make_unique<RestApiServer>(m_model);
        m_server->setApiKey("key");
        m_server->setDataReady(true);
        attachManager(false);
    }

    void cleanup()
    {
        m_server.reset(); // takes the manager with it
        m_manager = nullptr;
        m_model.reset();
    }

    void createListAndDelete()
    {
        // Only a URL: every event, active, no description; a secret sent
        // along is replaced by one of the manager's.
        const Reply first = create({{"url", "https://hooks.example.com/a"}, {"secret", "mine"}});
        QCOMPARE(first.status, 201);
        QJsonObject a = first.data();
        QCOMPARE(a.value("events").toArray(), QJsonArray{"*"});
        QCOMPARE(a.value("active").toBool(), true);
        QCOMPARE(a.value("description").toString(), QString());
        const QString secret = a.value("secret").toString();
        // 64 hex digits stand for 32 bytes. The pattern also proves that the "mine" sent along was
        // not kept.
        QVERIFY(QRegularExpression("^[0-9a-f]{64}$").match(secret).hasMatch());
        // The create answer hands out the secret that the manager really holds. The list further
        // down leaves it out, so a client has to keep it from here.
        QCOMPARE(m_manager->subscription(a.value("id").toInt())->secret, secret);

        // A name given twice is kept once; a description at its limit.
        const QString description(10000, QLatin1Char('d'));
        const Reply second = create({{"url", "https://hooks.example.com/b"},
                                     {"events", QJsonArray{"booking.created", "invoice.paid", "booking.created"}},
                                     {"active", false}, {"description", description}});
        QCOMPARE(second.status, 201);
        const QJsonObject b = second.data();
        // Ids count up by one within a manager, whatever the subscription contains.
        QCOMPARE(b.value("id").toInt(), a.value("id").toInt() + 1);
        QCOMPARE(b.value("events").toArray(), (QJsonArray{"booking.created", "invoice.paid"}));
        QCOMPARE(b.value("description").toString(), description);
        QCOMPARE(b.value("active").toBool(), false);
        // An empty event list means the same as a missing one: it is stored as "*", not as a
        // subscription to nothing.
        QCOMPARE(create({{"url", "https://hooks.example.com/c"}, {"events", QJsonArray{}}}).data().value("events").toArray(),
                 QJsonArray{"*"});

        const Reply list = call("GET", "/api/v2/webhooks");
        QCOMPARE(list.status, 200);
        const QJsonArray items = list.body.value("data").toArray();
        QCOMPARE(items.size(), 3);
        // Two checks that complete each other: the text search finds the first secret under any
        // member name, the loop finds a "secret" member with any value.
        QVERIFY(!QJsonDocument(items).toJson().contains(secret.toLatin1()));
        for (const QJsonValue &item : items)
            QVERIFY(!item.toObject().contains("secret"));

        const QString path = QStringLiteral("/api/v2/webhooks/%1").arg(a.value("id").toInt());
        const Reply removed = call("DELETE", path);
        QCOMPARE(removed.status, 200);
        QCOMPARE(removed.data().value("deleted").toBool(), true);
        // Deleting is not repeatable: the second call finds nothing and gets 404. An id that is
        // not a number gets its own message instead of counting as unknown.
        const Reply again = call("DELETE", path);
        QCOMPARE(again.status, 404);
        QCOMPARE(again.error(), QStringLiteral("Webhook not found"));
        QCOMPARE(call("DELETE", "/api/v2/webhooks/abc").error(), QStringLiteral("Invalid webhook ID"));
        // Three were created and one deleted; the two failed deletes took nothing away.
        QCOMPARE(m_manager->subscriptions().size(), 2);
    }

    // Each row pairs a body with the exact error text, so the rows also fix the order of the
    // checks: JSON form, then members, then address.
    void refusedBodiesAndAddresses_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        const QString invalid = QStringLiteral("Valid URL required");
        const QString local = QStringLiteral("Webhook URL must not point to a local or private address");
        const auto url = [](const char *u) { return QJsonDocument(QJsonObject{{"url", u}}).toJson(); };
        QTest::newRow("array body") << QByteArray("[]") << QStringLiteral("Invalid JSON body");
        QTest::newRow("no url") << QByteArray("{}") << invalid;
        // A missing url and one of the wrong type are told apart: the row above gets "Valid URL
        // required", this one the type message.
        QTest::newRow("url not text") << QByteArray("{\"url\": 7}") << QStringLiteral("Invalid url: must be a text");
        // Every member by its type and limit, before the address is looked at.
        const auto hook = [](const char *member, const QJsonValue &value) {
            return QJsonDocument(QJsonObject{{"url", "https://hooks.example.com/x"}, {member, value}}).toJson();
        };
        // Names are compared with their case, so "Booking.Created" gets the same message as an
        // unknown name. One bad name refuses the whole list, even beside a good one. A new event
        // name has to be added to this text too.
        const QString eventNames = QStringLiteral("Invalid events: must name only *, booking.created, booking.updated, guest.created, invoice.paid");
        QTest::newRow("events as one text") << hook("events", "booking.created") << QStringLiteral("Invalid events: must be a list of texts");
        QTest::newRow("event as number") << hook("events", QJsonArray{42}) << QStringLiteral("Invalid events: must be a list of texts");
        QTest::newRow("unknown event") << hook("events", QJsonArray{"booking.created", "bogus.event"}) << eventNames;
        QTest::newRow("event in other case") << hook("events", QJsonArray{"Booking.Created"}) << eventNames;
        QTest::newRow("active as text") << hook("active", "yes") << QStringLiteral("Invalid active: must be true or false");
        QTest::newRow("description as number") << hook("description", 42) << QStringLiteral("Invalid description: must be a text");
        // One character above the limit; createListAndDelete() shows that exactly 10000 are
        // accepted.
        QTest::newRow("description of 10,001 characters") << hook("description", QString(10001, QLatin1Char('d')))
                                                          << QStringLiteral("Invalid description: must be at most 10000 characters");
        // A scheme other than http or https, a missing scheme and an empty host all end in the
        // same message, before any question of where the address leads.
        QTest::newRow("file") << url("file:///etc/passwd") << invalid;
        QTest::newRow("data") << url("data:text/plain,hello") << invalid;
        QTest::newRow("ftp") << url("ftp://example.com/x") << invalid;
        QTest::newRow("relative") << url("/hook") << invalid;
        QTest::newRow("no host") << url("http:///hook") << invalid;
        // From here on the URLs are well formed and fail only because init() attaches a manager
        // that does not allow local targets.
        QTest::newRow("loopback") << url("http://127.0.0.1:8080/") << local;
        QTest::newRow("localhost") << url("http://localhost/") << local;
        QTest::newRow("v6 loopback") << url("http://[::1]:9/") << local;
        QTest::newRow("private 10") << url("http://10.1.2.3/") << local;
        QTest::newRow("private 192.168") << url("https://192.168.0.10/hook") << local;
        QTest::newRow("mapped v4") << url("http://[::ffff:127.0.0.1]/") << local;
        QTest::newRow("name of a private address") << url("http://intern.example/") << local;
    }

    void refusedBodiesAndAddresses()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        const Reply reply = call("POST", "/api/v2/webhooks", body);
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.error(), error);
        QVERIFY(m_manager->subscriptions().isEmpty());
    }

    // With local targets allowed, the pair of address and port decides: loopback is accepted on
    // port 9 but refused on the ports of the REST and OAuth2 servers.
    void localTargetsAllowedButNeverOwnServers()
    {
        m_server.reset();
        m_server = std::make_unique<RestApiServer>(m_model);
        m_server->setApiKey("key");
        m_server->setDataReady(true);
        // Started first, because the refusals below compare with port(), which has to be the port
        // really in use.
        QVERIFY(m_server->start(TestHttp::freePort()));
        attachManager(true);
        QCOMPARE(create({{"url", "http://127.0.0.1:9/hook"}}).status, 201);
        const QString own = QStringLiteral("Webhook URL must not point to this program's own server");
        QCOMPARE(create({{"url", QStringLiteral("http://127.0.0.1:%1/api/v2/bookings").arg(m_server->port())}}).error(), own);
        QCOMPARE(create({{"url", QStringLiteral("http://localhost:%1/").arg(m_server->port())}}).error(), own);
        // No OAuth2 server runs here. The configured or default port is enough for the refusal.
        QCOMPARE(create({{"url", "http://127.0.0.1:18791/oauth/token"}}).error(), own);
        QCOMPARE(create({{"url", QStringLiteral("http://frontdesk.example:%1/api/v2/health").arg(m_server->port())}}).error(), own);
        QCOMPARE(create({{"url", QStringLiteral("http://lan.example:%1/").arg(m_server->port())}}).error(), own);
        QCOMPARE(create({{"url", "http://frontdesk.example:18791/oauth/token"}}).error(), own);
        // Same name, other port: accepted, so the refusals above do not come from the name.
        QCOMPARE(create({{"url", "http://frontdesk.example:9/hook"}}).status, 201);
    }

    // A name that was public when subscribed and leads here when an event
    // is delivered: neither the REST nor the OAuth2 port is reached, and
    // nothing is tried again.
    void ownServersRefusedAtDelivery()
    {
        FakeHttpServer oauth; // listens where the OAuth2 server would
        // Set before the manager is attached, so the port of the fake server counts as the
        // program's own.
        QSettings().setValue("oauth2/port", oauth.serverPort());
        m_server.reset();
        m_server = std::make_unique<RestApiServer>(m_model);
        m_server->setApiKey("key");
        m_server->setDataReady(true);
        QVERIFY(m_server->start(TestHttp::freePort()));
        attachManager(true);
        // Accepted although the port is the server's own, since the name still leads to
        // 203.0.113.10. Only the later lookup can catch it.
        QCOMPARE(create({{"url", QStringLiteral("http://rebind.example:%1/api/v2/bookings").arg(m_server->port())}}).status, 201);
        QCOMPARE(create({{"url", QStringLiteral("http://rebind.example:%1/oauth/token").arg(oauth.serverPort())}}).status, 201);

        m_rebound = true;
        // Each call covers one message and the test fails if it does not appear, so two lines
        // stand for the two refused deliveries.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused: Webhooks an die eigenen Server"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused: Webhooks an die eigenen Server"));
        // Both subscriptions were made without an event list and so receive every event, which
        // gives the two deliveries expected next.
        m_manager->trigger("booking.created", {{"id", 1}});
        QTRY_COMPARE(m_manager->deliveryHistory().size(), 2);
        for (const WebhookDelivery &delivery : m_manager->deliveryHistory()) {
            QVERIFY(!delivery.success);
            QCOMPARE(delivery.lastError, QStringLiteral("Webhooks an die eigenen Server dieses Programms sind nicht erlaubt."));
        }
        // With the retry interval at an hour, a planned retry would still be waiting here. An
        // empty list shows that the refusal is final.
        QVERIFY(m_manager->pendingDeliveries().isEmpty());
        // Nothing signals a request that never comes, so a stray one gets 100 ms to arrive before
        // the check.
        QTest::qWait(100);
        QVERIFY(oauth.requests.isEmpty());
        // Subscribed now, the name is refused at once.
        QCOMPARE(create({{"url", QStringLiteral("http://rebind.example:%1/").arg(m_server->port())}}).error(),
                 QStringLiteral("Webhook URL must not point to this program's own server"));
    }

    // Listing needs the scope "read", creating and deleting need "admin". The scopes do not
    // include each other: "write" may not even list. Calls with the API key pass without a scope.
    void scopesAndMissingManager()
    {
        m_server->setOAuth2Server(std::make_shared<ScopeTokens>());
        QVERIFY(create({{"url", "https://hooks.example.com/a"}}).status == 201);
        QCOMPARE(call("GET", "/api/v2/webhooks", {}, "tok.read").status, 200);
        for (const char *token : {"tok.read", "tok.write"}) {
            const Reply refused = create({{"url", "https://hooks.example.com/b"}}, token);
            QCOMPARE(refused.status, 403);
            QCOMPARE(refused.error(), QStringLiteral("Forbidden - insufficient_scope"));
            QCOMPARE(call("DELETE", "/api/v2/webhooks/1", {}, token).status, 403);
        }
        QCOMPARE(call("GET", "/api/v2/webhooks", {}, "tok.write").status, 403);
        QCOMPARE(create({{"url", "https://hooks.example.com/c"}}, "tok.admin").status, 201);
        // Ids start at 1 because init() emptied the settings, so this is the subscription made
        // with the API key above.
        QCOMPARE(call("DELETE", "/api/v2/webhooks/1", {}, "tok.admin").status, 200);
        // Two creations went through and one was deleted; the refused calls with "read" and
        // "write" changed nothing.
        QCOMPARE(m_manager->subscriptions().size(), 1);

        // The server lets go of the manager but remains its parent. The routes must then answer
        // 500 and not follow a null pointer.
        m_server->setWebhooksManager(nullptr);
        for (const Reply &reply : {call("GET", "/api/v2/webhooks"), create({{"url", "https://a.example/"}}),
                                   call("DELETE", "/api/v2/webhooks/2")}) {
            QCOMPARE(reply.status, 500);
            QCOMPARE(reply.error(), QStringLiteral("WebhooksManager not available"));
        }
    }

    // The manager is the server's event sink: a booking made through the
    // API reaches an active subscriber, signed, and not an inactive one.
    void eventsReachSubscribers()
    {
        // Replaced to get a manager that allows local targets, as both fake receivers run on this
        // machine. The server is not started, since the calls go through handleRequest().
        m_server.reset();
        m_server = std::make_unique<RestApiServer>(m_model);
        m_server->setApiKey("key");
        m_server->setDataReady(true);
        attachManager(true);
        FakeHttpServer receiver;
        FakeHttpServer silent;
        QVERIFY(create({{"url", receiver.url()}, {"events", QJsonArray{"booking.created"}}}).status == 201);
        // Without an event list it would get every event, so only "active": false keeps the
        // booking away from it.
        QVERIFY(create({{"url", silent.url()}, {"active", false}}).status == 201);

        // The booking needs a room and a guest that exist. They go straight into the model that
        // the server shares.
        Room room;
        room.name = "101";
        const int roomId = m_model->reference().addRoom(room);
        Guest guest;
        guest.last_name = "Berg";
        const int guestId = m_model->guestService().addGuest(guest);
        const QJsonObject booking{{"room_id", roomId}, {"guest_id", guestId},
                                  {"start_date", "2027-05-01T15:00:00"}, {"end_date", "2027-05-03T11:00:00"}};
        QCOMPARE(call("POST", "/api/v2/bookings", QJsonDocument(booking).toJson()).status, 201);
        // Delivery happens after the booking call has returned, so this keeps the event loop
        // running until the request arrives.
        QTRY_COMPARE(receiver.requests.size(), 1);
        QCOMPARE(receiver.requests.first().headers.value("x-quelmont-event"), QByteArray("booking.created"));
        QVERIFY(receiver.requests.first().headers.contains("x-quelmont-signature"));
        // The active receiver already has its request; the extra time lets a wrong delivery to the
        // inactive one show up.
        QTest::qWait(100);
        QVERIFY(silent.requests.isEmpty());
    }

    // curl over HTTP: a file URL and the loopback address are refused.
    void curlRefusals()
    {
        // Uses the server and manager from init(), so local targets are refused; only the
        // listening port is added.
        QVERIFY(m_server->start(TestHttp::freePort()));
        const QString endpoint = QStringLiteral("http://127.0.0.1:%1/api/v2/webhooks").arg(m_server->port());
        for (const QString &url : {QStringLiteral("file:///etc/passwd"),
                                   QStringLiteral("http://127.0.0.1:%1/").arg(m_server->port())}) {
            QProcess curl;
            // Connected before the start, so the signal cannot be missed even if curl ends
            // quickly.
            QSignalSpy finished(&curl, &QProcess::finished);
            // The answer's body is thrown away and curl prints only the status code, so standard
            // output is exactly "400".
            curl.start("curl", {"-s", "-o", "/dev/null", "-w", "%{http_code}", "-X", "POST", "-H", "X-API-Key: key",
                                "-H", "Content-Type: application/json", "--data",
                                QJsonDocument(QJsonObject{{"url", url}}).toJson(QJsonDocument::Compact), endpoint});
            QVERIFY2(curl.waitForStarted(5000), "curl is missing");
            // Waits in the event loop, so the server in this same process can go on answering. A
            // blocking wait for the process could hold up the very answer curl is waiting for.
            QVERIFY(finished.wait(30000));
            QCOMPARE(curl.readAllStandardOutput(), QByteArray("400"));
        }
        QVERIFY(m_manager->subscriptions().isEmpty());
    }
};

QUELMONT_TEST_MAIN(TestWebhookEndpoints)
#include "TestWebhookEndpoints.moc"
