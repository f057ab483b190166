/*
 * Starts one RestApiServer on a free local port and sends it hand-built HTTP requests, to see
 * which route answers and with what status, headers and body. No data stands behind the server, so
 * a 500 from a data route shows that the request got past routing instead of ending in 400, 404 or
 * 405. All tests share the server and its counters run on between them. The test that expects zero
 * requests therefore has to stay first; Qt Test runs the slots in the order they are declared.
 */
#include "api/apiroutes.h"
#include "api/restapiserver.h"
#include "endpointfixture.h"
#include "httpclient.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using TestHttp::Answer;

// The route table, the meta routes and the counters, through HTTP.
class TestRequestDispatch : public QObject
{
    Q_OBJECT

    std::unique_ptr<RestApiServer> m_server;
    // Stays 0 until initTestCase picks a port; send() and the URL check in the API document rely
    // on it.
    quint16 m_port = 0;

    // The target goes out as written, without percent-encoding, so a path such as /bookings/+5
    // reaches the server unchanged. The default header holds the key set in initTestCase. Passing
    // other headers replaces the whole map, so a test with a bearer token sends no key.
    Answer send(const QString &method, const QString &target, const QMap<QString, QString> &headers = {{"X-API-Key", "key"}})
    {
        QByteArray request = method.toLatin1() + ' ' + target.toUtf8() + " HTTP/1.1\r\nHost: x\r\n";
        for (auto it = headers.cbegin(); it != headers.cend(); ++it)
            request += it.key().toUtf8() + ": " + it.value().toUtf8() + "\r\n";
        // Announces an empty body, so the server has nothing further to wait for.
        if (method == QLatin1String("POST") || method == QLatin1String("PUT"))
            request += "Content-Length: 0\r\n";
        // The extra CR LF is the blank line that ends the header block; without it the request
        // would stay incomplete.
        return TestHttp::exchange(m_port, {request + "\r\n"});
    }

    // A body that is no JSON object gives an empty object, so the comparison on it fails instead
    // of the test crashing.
    static QJsonObject json(const Answer &answer)
    {
        return QJsonDocument::fromJson(answer.body).object();
    }

private slots:
    void initTestCase()
    {
        // The organization name decides where QSettings stores its values, so it must be set
        // before the clear() below, which would otherwise empty a different store.
        QCoreApplication::setOrganizationName("QuelmontTest");
        QSettings().clear();
        // Must follow clear(), which would wipe it, and comes before the server is built, so the
        // value is already there for it.
        QSettings().setValue("rest_api/rate_limit_tier", 2);
        m_server = std::make_unique<RestApiServer>(nullptr);
        m_server->setApiKey("key");
        m_server->setDataReady(true);
        m_port = TestHttp::freePort();
        // Another process could take the port between freePort() and this call. A failure here
        // keeps Qt Test from running the test functions at all.
        QVERIFY(m_server->start(m_port));
    }

    void cleanupTestCase() { m_server.reset(); }

    void metricsBeforeAnyRequest()
    {
        const Answer answer = send("GET", "/api/v2/metrics");
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.headers.value("content-type"), QStringLiteral("text/plain; version=0.0.4; charset=utf-8"));
        QVERIFY(!answer.headers.contains("cache-control"));
        // This scrape is itself a request, yet the total reads 0: an answer does not count the
        // request it belongs to.
        QVERIFY(answer.body.contains("quelmont_total_requests 0\n"));
        // With no requests the average must be a plain zero, not the result of dividing by zero.
        QVERIFY(answer.body.contains("quelmont_avg_duration_ms 0.000\n"));
        QVERIFY(answer.body.contains("quelmont_rooms_count 0\n"));
        // Outside check: the text exposition format, line by line.
        const QByteArray script = R"PY(
import re, sys
lines = sys.stdin.read().split("\n")
assert lines[-1] == "", "ends with a line feed"
lines = lines[:-1]
assert len(lines) == 21, len(lines)
for i in range(0, 21, 3):
    h, t, s = lines[i:i + 3]
    m = re.fullmatch(r"# HELP ([a-z_]+) .+", h); assert m, h
    name = m.group(1)
    assert re.fullmatch(r"# TYPE " + name + r" (counter|gauge)", t), t
    assert re.fullmatch(name + r" -?[0-9]+(\.[0-9]+)?", s), s
print("ok")
)PY";
        QByteArray out;
        // The script gets the body on standard input and wants 21 lines, seven metrics of three
        // lines each: HELP, TYPE and the sample, all under one name. Its number pattern also
        // rejects nan and exponents. A failed assert shows up as a non-zero exit code.
        QCOMPARE(TestHttp::run("python3", {"-c", QString::fromUtf8(script)}, &out, answer.body), 0);
        QCOMPARE(out.trimmed(), QByteArray("ok"));
    }

    // An empty error text means that only the status and headers are checked. Rows expecting 500
    // prove that the path was recognised, since a routing refusal would give 400, 404 or 405.
    void routes_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("version");
        QTest::newRow("health") << "GET" << "/api/v2/health" << 200 << "" << "2.0.0";
        QTest::newRow("health, no prefix") << "GET" << "/health" << 200 << "" << "2.0.0";
        // Each route answers the one method the route table gives it.
        QTest::newRow("health by POST") << "POST" << "/health" << 405 << "Method Not Allowed" << "2.0.0";
        QTest::newRow("document by POST") << "POST" << "/api/v2/openapi" << 405 << "Method Not Allowed" << "2.0.0";
        QTest::newRow("v1 health") << "GET" << "/api/v1/health" << 200 << "" << "1.0.0 (deprecated)";
        // The slash at the end does not turn a known path into a 404.
        QTest::newRow("guests trailing slash, no model") << "GET" << "/api/v2/guests/" << 500 << "" << "2.0.0";
        QTest::newRow("booking abc") << "GET" << "/api/v2/bookings/abc" << 400 << "Invalid booking ID" << "2.0.0";
        QTest::newRow("booking 0") << "GET" << "/api/v2/bookings/0" << 400 << "Invalid booking ID" << "2.0.0";
        // An id is digits only, from 1 up. QString::toInt() alone would accept "+5" as 5, so the
        // sign has to be refused separately.
        QTest::newRow("booking +5") << "GET" << "/api/v2/bookings/+5" << 400 << "Invalid booking ID" << "2.0.0";
        // A known path with an unsupported method gives 405, not 404, both with an id and without.
        QTest::newRow("PATCH booking") << "PATCH" << "/api/v2/bookings/5" << 405 << "Method Not Allowed" << "2.0.0";
        QTest::newRow("PATCH bookings") << "PATCH" << "/api/v2/bookings" << 405 << "Method Not Allowed" << "2.0.0";
        // Fixed words are told apart from ids: if "export" were read as an id, this would be a 400
        // like "abc" above.
        QTest::newRow("booking export is no id") << "POST" << "/api/v2/bookings/export" << 500 << "" << "2.0.0";
        QTest::newRow("guest csv is no id") << "GET" << "/api/v2/guests/export/csv" << 500 << "" << "2.0.0";
        // No 405 here: with GET the merge path is refused as a bad guest id, while POST on the
        // same path gets through. The payment path by GET behaves the same way.
        QTest::newRow("merge by GET") << "GET" << "/api/v2/guests/5/merge" << 400 << "Invalid guest ID" << "2.0.0";
        QTest::newRow("merge") << "POST" << "/api/v2/guests/5/merge" << 500 << "" << "2.0.0";
        QTest::newRow("room 0") << "GET" << "/api/v2/rooms/0" << 400 << "Invalid room ID" << "2.0.0";
        QTest::newRow("room bookings") << "GET" << "/api/v2/rooms/3/bookings" << 500 << "" << "2.0.0";
        QTest::newRow("invoice pdf") << "GET" << "/api/v2/invoices/7/pdf" << 500 << "" << "2.0.0";
        QTest::newRow("payment by GET") << "GET" << "/api/v2/invoices/7/payment" << 400 << "Invalid invoice ID" << "2.0.0";
        QTest::newRow("invoice word") << "GET" << "/api/v2/invoices/7/other" << 400 << "Invalid invoice ID" << "2.0.0";
        QTest::newRow("webhook 0") << "DELETE" << "/api/v2/webhooks/0" << 400 << "Invalid webhook ID" << "2.0.0";
        QTest::newRow("exports GET") << "GET" << "/api/v2/exports" << 405 << "Method Not Allowed" << "2.0.0";
        QTest::newRow("export by POST") << "POST" << "/api/v2/exports/j1" << 405 << "Method Not Allowed" << "2.0.0";
        QTest::newRow("mobile page") << "GET" << "/mobile/" << 200 << "" << "2.0.0";
        // The mobile page exists only without the API prefix.
        QTest::newRow("mobile under v2") << "GET" << "/api/v2/mobile" << 404 << "Not Found" << "2.0.0";
        QTest::newRow("unknown") << "GET" << "/api/v2/nothing" << 404 << "Not Found" << "2.0.0";
        // v1 knows fewer paths than v2: invoices are a 404 here, and the version header still
        // names v1.
        QTest::newRow("v1 unknown") << "GET" << "/api/v1/invoices" << 404 << "Not Found" << "1.0.0 (deprecated)";
        QTest::newRow("v1 room id") << "GET" << "/api/v1/rooms/x/bookings" << 400 << "Invalid room ID" << "1.0.0 (deprecated)";
    }

    void routes()
    {
        QFETCH(QString, method);
        QFETCH(QString, target);
        QFETCH(int, status);
        QFETCH(QString, error);
        QFETCH(QString, version);
        const Answer answer = send(method, target);
        QCOMPARE(answer.status, status);
        QCOMPARE(answer.headers.value("x-api-version"), version);
        // The request id and the remaining rate limit are expected on every answer in the table,
        // refusals included.
        const QString requestId = answer.headers.value("x-request-id");
        QVERIFY(requestId.startsWith("req_"));
        QVERIFY(answer.headers.contains("x-ratelimit-remaining"));
        if (!error.isEmpty()) {
            QCOMPARE(json(answer).value("error").toString(), error);
            // The dispatcher's refusals name the request in the body too.
            QCOMPARE(json(answer).value("request_id").toString(), requestId);
        }
    }

    void scopesOfTokens()
    {
        // Puts the fixture's token server in place; tok.write and tok.bad are names it has to know
        // as a good and a bad token.
        m_server->setOAuth2Server(std::make_shared<EndpointFixture::Tokens>());
        const Answer answer = send("GET", "/api/v2/metrics?format=json", {{"Authorization", "Bearer tok.write"}});
        QCOMPARE(answer.status, 200); // meta routes need no scope
        // A route without a scope still checks a token that is sent: a bad one gives 401 even on
        // health.
        QCOMPARE(send("GET", "/api/v2/health", {{"Authorization", "Bearer tok.bad"}}).status, 401);
        // The server is shared, so the token server is taken out again for the tests that follow.
        m_server->setOAuth2Server(nullptr);
    }

    void metaRoutes()
    {
        const QJsonObject health = json(send("GET", "/api/v2/health")).value("data").toObject();
        QCOMPARE(health.value("status").toString(), QStringLiteral("healthy"));
        QCOMPARE(health.value("endpoints").toArray().size(), 11);
        const QJsonObject info = json(send("GET", "/info")).value("data").toObject();
        // Routes can share a path and differ only in method, and the info list names each path
        // once. The set makes the count match: GET and DELETE on one path add a single entry.
        QSet<QString> paths;
        for (const ApiRoutes::Route &route : ApiRoutes::all())
            paths.insert(ApiRoutes::fullPath(route));
        QCOMPARE(info.value("endpoints").toArray().size(), paths.size());
        QCOMPARE(info.value("authentication").toArray().at(0).toString(),
                 QStringLiteral("OAuth2 (Authorization Code + PKCE) \u2014 preferred"));

        // The JSON totals count what came before the scrape.
        const qint64 before = m_server->metrics().totalRequests();
        // With format given twice the first value counts, so this answers in JSON.
        const QJsonObject metrics = json(send("GET", "/api/v2/metrics?format=json&format=text")).value("data").toObject();
        QCOMPARE(qint64(metrics.value("total_requests").toDouble()), before);
        QVERIFY(!metrics.contains("rooms_count"));
        // Run time since the start, in seconds; a clock time since the epoch would be far above
        // the limit.
        QVERIFY(metrics.value("uptime_seconds").toDouble() < 3600);
        // The value is matched by case: JSON in capitals falls back to the text format.
        QVERIFY(send("GET", "/metrics?format=JSON").body.startsWith("# HELP"));
    }

    void openApiDocument()
    {
        const Answer first = send("GET", "/api/v2/openapi.json");
        QCOMPARE(first.status, 200);
        // Both paths must give the same bytes, so the document may hold nothing that changes per
        // request, such as a time or a request id.
        QCOMPARE(first.body, send("GET", "/api/v2/openapi").body);
        QVERIFY(!first.headers.contains("cache-control"));
        // Outside check: json.tool reads it; one operation per route.
        QByteArray out;
        QCOMPARE(TestHttp::run("python3", {"-m", "json.tool"}, &out, first.body), 0);
        const QByteArray script = R"PY(
import json, sys
doc = json.load(sys.stdin)
ops = [(p, m) for p, item in doc["paths"].items() for m in item if m in ("get", "post", "put", "delete")]
print(len(doc["paths"]), len(ops))
for p, item in doc["paths"].items():
    for name in ("id", "jobId"):
        if "{" + name + "}" in p:
            assert any(x["name"] == name and x["in"] == "path" for x in item["parameters"]), p
print(doc["paths"]["/bookings/{id}"]["delete"]["security"][1]["oauth2"][0], doc["servers"][0]["url"])
s = doc["components"]["schemas"]
g, b, w = (s[n]["properties"] for n in ("GuestInput", "BookingInput", "WebhookInput"))
print(g["first_name"]["maxLength"], g["last_name"]["maxLength"], b["notes"]["maxLength"], w["url"]["maxLength"],
      w["description"]["maxLength"], "maxLength" in b["start_date"])
pay, rem, dev = (s[n]["properties"] for n in ("PaymentRequest", "ReminderRequest", "PushDevice"))
print(g["email"]["maxLength"], b["currency_code"]["maxLength"], pay["notes"]["maxLength"], rem["message"]["maxLength"],
      rem["level"]["maximum"], dev["token"]["maxLength"], dev["locale"]["maxLength"], ",".join(w["events"]["items"]["enum"]))
)PY";
        // The script prints four lines, compared one by one below. It also asserts that a path
        // with {id} or {jobId} declares that name as a path parameter, and a miss there makes the
        // exit code non-zero.
        QCOMPARE(TestHttp::run("python3", {"-c", QString::fromUtf8(script)}, &out, first.body), 0);
        QSet<QString> paths;
        for (const ApiRoutes::Route &route : ApiRoutes::all())
            paths.insert(ApiRoutes::fullPath(route));
        // First the number of distinct paths, then the number of operations, one for each entry of
        // the route table. A path with three methods adds 1 to the first and 3 to the second.
        QCOMPARE(QString::fromUtf8(out).split('\n').value(0),
                 QStringLiteral("%1 %2").arg(paths.size()).arg(ApiRoutes::all().size()));
        // The scope required to delete a booking, then the server URL, which must carry the port
        // really in use and the v2 prefix.
        QCOMPARE(QString::fromUtf8(out).split('\n').value(1),
                 QStringLiteral("admin http://127.0.0.1:%1/api/v2").arg(m_port));
        // Every text member of a body with the limit the server holds it to.
        QCOMPARE(QString::fromUtf8(out).split('\n').value(2), QStringLiteral("200 200 10000 2048 10000 False"));
        // The members every route reads, with their limits: checked by Python, not by our reader.
        QCOMPARE(QString::fromUtf8(out).split('\n').value(3),
                 QStringLiteral("254 500 10000 10000 3 4096 500 *,booking.created,booking.updated,guest.created,invoice.paid"));
        // Neither text may occur anywhere in the document, descriptions included.
        QVERIFY(!first.body.contains("kein Auth"));
        QVERIFY(!first.body.contains("/oauth2/authorize"));
    }

    void statsAtMostOncePerSecond()
    {
        QSignalSpy spy(m_server.get(), &RestApiServer::statsUpdated);
        // Longer than the one-second gap, so a signal sent during an earlier test cannot hold back
        // the one expected here.
        QTest::qWait(1100);
        for (int i = 0; i < 5; ++i)
            send("GET", "/health");
        // The first of the five requests may trigger the signal; the others have to fall into the
        // same second and stay silent. The macro keeps the event loop running until the signal
        // arrives or its timeout ends.
        QTRY_COMPARE(spy.size(), 1);
        QTest::qWait(200);
        // Checked again after a short wait, since a surplus signal could arrive late and the first
        // check would have missed it.
        QCOMPARE(spy.size(), 1);
        // The signal's first argument is the stats object; the spy stores it as a QVariant.
        const QJsonObject stats = spy.at(0).at(0).toJsonObject();
        QCOMPARE(stats.value("port").toInt(), int(m_port));
        QVERIFY(stats.value("running").toBool());
        QVERIFY(stats.value("uptime").toDouble() < 3600);
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestRequestDispatch)
#include "TestRequestDispatch.moc"
