/*
 * Starts servers on free loopback ports and talks to them over HTTP, partly with curl as an
 * outside client, to pin which requests are refused before routing and what headers, ids and
 * limits the answers carry. makeServer wipes the stored settings, builds and starts a server, and
 * leaves its port in m_port for the requests that follow. The settings are shared state between
 * the tests, so the organization name has to be set before the first of them. Later tests skip
 * makeServer and use the server object directly, for request ids, key storage, the choice of port
 * and the hand-over to the owner thread.
 */
#include "api/apiauthenticator.h"
#include "api/restapiserver.h"
#include "httpclient.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTcpServer>
#include <QTest>

#include <thread>

using TestHttp::Answer;

// The gates in their order, the key's storage, start and stop.
class TestRestApiServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<RestApiServer> makeServer(const QString &key = "k-123", bool ready = true)
    {
        // Must come before the constructor: startsOnStoredOrGivenPort shows that a server takes
        // its port and tier from these settings, so leftovers of one test would change the next.
        QSettings().clear();
        // No data store is given. The health route and unknown paths answer without one, and the
        // other requests are refused earlier.
        auto server = std::make_unique<RestApiServer>(nullptr);
        server->setApiKey(key);
        server->setDataReady(ready);
        m_port = TestHttp::freePort();
        // QVERIFY cannot be used here, since it expands to a bare return and this function returns
        // a value.
        if (!server->start(m_port))
            qFatal("cannot start");
        return server;
    }

    // A body that is not a JSON object gives an empty object, so the comparison on a member fails
    // instead of crashing.
    static QJsonObject json(const Answer &answer)
    {
        return QJsonDocument::fromJson(answer.body).object();
    }

    quint16 m_port = 0;

private slots:
    // QSettings() takes its location from this name, so the clear() calls only touch settings kept
    // under the test organization.
    void initTestCase() { QCoreApplication::setOrganizationName("QuelmontTest"); }

    void earlyRefusals_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("v1 is read-only, before the key")
            << QByteArray("POST /api/v1/bookings HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n") << 405
            << "Method Not Allowed (v1 is read-only)";
        QTest::newRow("no key") << QByteArray("GET /api/v2/health HTTP/1.1\r\nHost: x\r\n\r\n") << 401
                                << "Unauthorized - Invalid or missing API key";
        // k-12 is the right key k-123 without its last character, so a comparison that stopped at
        // the shorter length would let it pass.
        QTest::newRow("wrong key") << QByteArray("GET /health HTTP/1.1\r\nHost: x\r\nX-API-Key: k-12\r\n\r\n")
                                   << 401 << "Unauthorized - Invalid or missing API key";
    }

    // Sends the raw bytes of the row, which leaves the method and headers wholly to the row.
    void earlyRefusals()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QString, error);
        auto server = makeServer();
        const Answer answer = TestHttp::exchange(m_port, {request});
        QCOMPARE(answer.status, status);
        QCOMPARE(json(answer).value("error").toString(), error);
        QVERIFY(json(answer).value("request_id").toString().startsWith("req_"));
        // These refusals name the request id in the body only; the id, version and limit headers
        // belong to answers from later stages.
        QVERIFY(!answer.headers.contains("x-request-id"));
        QVERIFY(!answer.headers.contains("x-api-version"));
        QVERIFY(!answer.headers.contains("x-ratelimit-limit"));
    }

    void withoutKeyEverythingIsRefused()
    {
        // With no key configured, an empty credential would match by plain equality. Both ways of
        // sending one must still give 401.
        auto server = makeServer(QString());
        QCOMPARE(TestHttp::get(m_port, "/health", {{"X-API-Key", ""}}).status, 401);
        QCOMPARE(TestHttp::get(m_port, "/health", {{"Authorization", "Bearer "}}).status, 401);
    }

    void headIsGetWithoutTheBody()
    {
        auto server = makeServer();
        QByteArray out;
        // With -I curl sends HEAD and prints the headers it gets.
        const int code = TestHttp::run(QStringLiteral("curl"),
                                       {"-s", "-I", "-H", "X-API-Key: k-123",
                                        QStringLiteral("http://127.0.0.1:%1/api/v2/health").arg(m_port)},
                                       &out);
        QCOMPARE(code, 0);
        QVERIFY2(out.startsWith("HTTP/1.1 200"), out.constData());
        const Answer get = TestHttp::get(m_port, "/api/v2/health", {{"X-API-Key", "k-123"}});
        QCOMPARE(get.status, 200);
        // HEAD has to announce the length GET would send. The output is lowered first because
        // header names may come in any case.
        QVERIFY2(out.toLower().contains("content-length: " + QByteArray::number(get.body.size())), out.constData());
    }

    void throttledLoginSaysWhenToRetry()
    {
        auto server = makeServer();
        // Exactly maxFailuresPerMinute wrong keys are answered with 401; the next one is the first
        // to get 429.
        for (int i = 0; i < ApiAuthenticator::maxFailuresPerMinute; ++i)
            QCOMPARE(TestHttp::get(m_port, "/health", {{"X-API-Key", "guess"}}).status, 401);
        const Answer answer = TestHttp::get(m_port, "/health", {{"X-API-Key", "guess"}});
        QCOMPARE(answer.status, 429);
        // The first hold is short; it grows while the guessing goes on.
        QCOMPARE(answer.headers.value("retry-after"), QStringLiteral("1"));
        // Within it the good key is not tried either, else it would end the
        // guessing; once it has passed the key holds again.
        const Answer held = TestHttp::get(m_port, "/health", {{"X-API-Key", "k-123"}});
        QCOMPARE(held.status, 429);
        QCOMPARE(held.headers.value("retry-after"), QStringLiteral("1"));
        // The hold was announced as 1 second, so 1100 ms leaves 100 ms of margin.
        QTest::qWait(1100);
        QCOMPARE(TestHttp::get(m_port, "/health", {{"X-API-Key", "k-123"}}).status, 200);
    }

    void notReadyAnswers503()
    {
        auto server = makeServer("k-123", false);
        const Answer answer = TestHttp::get(m_port, "/health", {{"X-API-Key", "k-123"}});
        QCOMPARE(answer.status, 503);
        server->setDataReady(true);
        // The flag acts on the running server: the same key now gets past the 503 to the router,
        // which does not know the path.
        QCOMPARE(TestHttp::get(m_port, "/nothing", {{"X-API-Key", "k-123"}}).status, 404);
    }

    void routedAnswersCarryIdsAndLimits()
    {
        auto server = makeServer();
        // Outside check: curl with the key in a bearer header.
        QByteArray out;
        // The header name and the scheme are in lower case on purpose; both must be matched
        // without regard to case.
        QCOMPARE(TestHttp::run("curl", {"-si", "-H", "authorization: bearer k-123",
                                        QStringLiteral("http://127.0.0.1:%1/api/v2/nothing/").arg(m_port)},
                               &out), 0);
        const Answer answer = TestHttp::parse(out);
        QCOMPARE(answer.status, 404);
        QCOMPARE(answer.headers.value("x-api-version"), QStringLiteral("2.0.0"));
        QVERIFY(answer.headers.value("x-request-id").startsWith("req_"));
        QCOMPARE(answer.headers.value("x-ratelimit-limit"), QStringLiteral("100"));
        // The request itself has used one of the 100, and a 404 costs as much as a hit.
        QCOMPARE(answer.headers.value("x-ratelimit-remaining"), QStringLiteral("99"));
        QVERIFY(answer.headers.contains("x-ratelimit-reset"));
        QCOMPARE(answer.headers.value("content-length").toInt(), answer.body.size());
        QCOMPARE(TestHttp::get(m_port, "/api/v1/x", {{"X-API-Key", "k-123"}}).headers.value("x-api-version"),
                 QStringLiteral("1.0.0 (deprecated)"));
    }

    void hundredAndFirstRequestIs429()
    {
        auto server = makeServer();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 100; ++i)
            QCOMPARE(TestHttp::get(m_port, "/x", {{"X-API-Key", "k-123"}}).status, 404);
        // A token comes back every 600 ms; a slow machine may earn a few.
        Answer answer;
        // Counts the requests beyond the first 100 that still got through on refilled tokens.
        int extra = 0;
        // The cap ends the loop if the limit never bites; the answer is then still a 404 and the
        // check for 429 fails.
        for (; extra < 20; ++extra) {
            answer = TestHttp::get(m_port, "/x", {{"X-API-Key", "k-123"}});
            if (answer.status != 404)
                break;
        }
        QCOMPARE(answer.status, 429);
        // Allows one token for each full 600 ms since the start and one more: after 1500 ms that
        // is 1500 / 600 + 1 = 3.
        QVERIFY2(extra <= clock.elapsed() / 600 + 1, qPrintable(QString::number(extra)));
        QCOMPARE(answer.body, QByteArray(R"({"code":429,"error":"Rate limit exceeded","success":false})"));
        QCOMPARE(answer.headers.value("x-ratelimit-remaining"), QStringLiteral("0"));
        QCOMPARE(answer.headers.value("retry-after"), QStringLiteral("1"));
        QVERIFY(answer.headers.value("x-request-id").startsWith("req_"));
        QVERIFY(!answer.headers.contains("x-api-version"));
        // 100 requests, the extra ones and the refused one: with extra at 2 that makes 103. The
        // errors are equal in number, since 404 and 429 both count.
        QCOMPARE(server->metrics().totalRequests(), qint64(101 + extra));
        QCOMPARE(server->metrics().totalErrors(), qint64(101 + extra));
    }

    void requestIdsCount()
    {
        RestApiServer server(nullptr);
        const QString first = server.nextRequestId();
        const QString second = server.nextRequestId();
        QVERIFY(QRegularExpression("^req_\\d{14}_000001$").match(first).hasMatch());
        QVERIFY(second.endsWith("_000002"));
    }

    void keyIsStoredProtected()
    {
        QSettings().clear();
        {
            // The scope ends this server before the settings are read, so the check sees what was
            // stored and not a live object.
            RestApiServer server(nullptr);
            server.setApiKey("plain-key-42");
        }
        const QString stored = QSettings().value("rest_api/api_key").toString();
        QVERIFY(stored.startsWith("qsp"));
        QVERIFY(!stored.contains("plain-key-42"));
        QCOMPARE(RestApiServer(nullptr).apiKey(), QStringLiteral("plain-key-42"));
        // A value an older version kept in the clear still reads.
        QSettings().setValue("rest_api/api_key", "legacy");
        QCOMPARE(RestApiServer(nullptr).apiKey(), QStringLiteral("legacy"));
    }

    void startsOnStoredOrGivenPort()
    {
        QSettings().clear();
        const quint16 stored = TestHttp::freePort();
        QSettings().setValue("rest_api/port", stored);
        // Tier 9 is out of range and must come back as 2.
        QSettings().setValue("rest_api/rate_limit_tier", 9);
        RestApiServer server(nullptr);
        QCOMPARE(server.rateLimitTier(), 2);
        QVERIFY(server.start());
        QCOMPARE(server.port(), stored);
        // Starting a running server succeeds without moving it: port 1 is asked for, the stored
        // port stays.
        QVERIFY(server.start(1));
        QCOMPARE(server.port(), stored);
        QVERIFY(server.status().value("running").toBool());
        server.stop();
        QVERIFY(!server.isListening());

        QTcpServer blocker;
        // Port 0 lets the system pick a free port, which the blocker then holds.
        QVERIFY(blocker.listen(QHostAddress::LocalHost, 0));
        // Has to be registered before the failing start; the test also fails if the warning does
        // not come.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("REST API server failed to start on port %1: .+")
                                                    .arg(blocker.serverPort())));
        QVERIFY(!server.start(blocker.serverPort()));
        QVERIFY(!server.lastError().isEmpty());
        QCOMPARE(server.port(), stored);
    }

    void ownerThreadRunsChanges()
    {
        RestApiServer server(nullptr);
        Qt::HANDLE ranOn = nullptr;
        ApiResponse answer;
        std::thread worker([&] {
            answer = server.runOnOwnerThread([&] {
                ranOn = QThread::currentThreadId();
                ApiResponse r;
                r.statusCode = 201;
                return r;
            });
        });
        // QTRY_VERIFY runs the event loop while it waits, so the worker's function can run on this
        // thread. Joining first would block the very thread the worker waits for.
        QTRY_VERIFY(ranOn != nullptr);
        // The worker assigns the answer after the function has run, so it may be read only after
        // the join.
        worker.join();
        QCOMPARE(ranOn, QThread::currentThreadId());
        QCOMPARE(answer.statusCode, 201);
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestRestApiServer)
#include "TestRestApiServer.moc"
