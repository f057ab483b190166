/*
 * Starts a real server on a free loopback port for each test and drives it with plain client
 * sockets, so what is checked is the bytes and timing a client sees. makeServer() stores the port
 * in m_port, which the request helpers and the tests read, so it has to run before any request.
 * Its handler echoes the request as JSON and counts itself in m_handled, while refusals the server
 * makes on its own come from a second callback. A count of zero next to an error status therefore
 * shows that the transport refused the request before the handler saw it.
 */
#include "api/apienvelope.h"
#include "api/httpserver.h"
#include "httpclient.h"
#include "support/testmain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>

#include <atomic>
#include <thread>
#include <memory>

using TestHttp::Answer;

// The transport: what reaches the handler, the limits and time-outs, the
// connection cap, and closing after every answer.
class TestHttpServer : public QObject
{
    Q_OBJECT

private:
    // The handler captures this and writes m_handled, so the returned server must not outlive the
    // test object; each test keeps it as a local and thereby also closes it at its end.
    std::unique_ptr<HttpServer> makeServer(HttpLimits limits = HttpLimits())
    {
        auto server = std::make_unique<HttpServer>(
            [this](const ApiRequest &request) {
                // Counted before the answer is built, so a test that has read the answer also
                // finds the count up to date.
                ++m_handled;
                QJsonObject echo;
                echo.insert(QStringLiteral("method"), request.method);
                echo.insert(QStringLiteral("target"), request.target);
                echo.insert(QStringLiteral("path"), request.path);
                echo.insert(QStringLiteral("query"), request.query);
                echo.insert(QStringLiteral("body"), request.body);
                echo.insert(QStringLiteral("key"), request.header(QStringLiteral("x-api-key")));
                echo.insert(QStringLiteral("peer"), request.peerAddress);
                ApiResponse response = ApiEnvelope::successResponse(echo, 200);
                // A header set by the handler, which requestReachesHandlerOnce() looks for in the
                // answer to see that the transport passes such headers on.
                response.headers.insert(QStringLiteral("X-Request-ID"), QStringLiteral("req_1"));
                return response;
            },
            [](int status, const QString &message, const ApiRequest &) {
                // Called for refusals that do not come from the handler. It uses the same
                // envelope, so tests can compare the "error" and "code" fields of the body with
                // the status line.
                return ApiEnvelope::errorResponse(status, message, QStringLiteral("req_early"));
            },
            limits);
        // Kept in the member before listen(), because clients in the tests connect to m_port and
        // not to anything the server reports. If the port cannot be taken, qFatal ends the whole
        // run, since no test could say anything useful without a server.
        m_port = TestHttp::freePort();
        if (!server->listen(QHostAddress::LocalHost, m_port))
            qFatal("cannot listen: %s", qPrintable(server->errorString()));
        return server;
    }

    // Unpacks the echo from the envelope's "data" object. A body that is not JSON gives an empty
    // object, so the caller's comparison fails on an empty string instead of crashing.
    static QJsonObject data(const Answer &answer)
    {
        return QJsonDocument::fromJson(answer.body).object().value(QStringLiteral("data")).toObject();
    }

    // One request from a chosen local address, read until the server closes.
    Answer requestFrom(const QString &address, const QByteArray &request) const
    {
        QTcpSocket socket;
        // Binding before connecting fixes the source address, which is what the server counts
        // connections by. A failed bind or connect gives a default Answer, so the caller's status
        // check fails.
        if (!socket.bind(QHostAddress(address)))
            return {};
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        if (!socket.waitForConnected(2000))
            return {};
        socket.write(request);
        socket.waitForBytesWritten(1000);
        QByteArray raw;
        // Ends when the server closes or after three seconds without new data, so a connection
        // left open cannot hang the test.
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(3000))
            raw += socket.readAll();
        // The last bytes can arrive together with the close. The state is then no longer connected
        // and the loop ends without reading them, so they are fetched here.
        raw += socket.readAll();
        return TestHttp::parse(raw);
    }

    // Atomic because the handler may run on a server thread while the test thread reads the count.
    std::atomic<int> m_handled{0};
    quint16 m_port = 0;

private slots:
    // Runs before every test and every data row, so each count belongs to a single row.
    void init() { m_handled = 0; }

    void requestReachesHandlerOnce()
    {
        auto server = makeServer();
        const QByteArray body(2000, 'x');
        // The head, 700 bytes and the remaining 1300 bytes go out as separate writes with pauses
        // between them. The handler must run once, with all 2000 bytes, and not once per piece.
        const Answer answer = TestHttp::exchange(
            m_port,
            {"POST /api/v2/bookings?page=2&q=a%20b HTTP/1.1\r\nHost: x\r\nX-API-Key:  abc  \r\n"
             "Content-Length: 2000\r\n\r\n",
             body.left(700), body.mid(700)},
            150);
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.closed);
        QCOMPARE(m_handled.load(), 1);
        const QJsonObject echo = data(answer);
        QCOMPARE(echo.value("method").toString(), QStringLiteral("POST"));
        // The target is handed on as sent: it is split at the question mark into path and query,
        // and %20 is not decoded in either.
        QCOMPARE(echo.value("target").toString(), QStringLiteral("/api/v2/bookings?page=2&q=a%20b"));
        QCOMPARE(echo.value("path").toString(), QStringLiteral("/api/v2/bookings"));
        QCOMPARE(echo.value("query").toString(), QStringLiteral("page=2&q=a%20b"));
        QCOMPARE(echo.value("body").toString(), QString::fromLatin1(body));
        // The spaces around the header value, two on each side in the request, are not part of the
        // value.
        QCOMPARE(echo.value("key").toString(), QStringLiteral("abc"));
        QCOMPARE(echo.value("peer").toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(answer.headers.value("connection"), QStringLiteral("close"));
        QCOMPARE(answer.headers.value("content-length").toInt(), answer.body.size());
        QCOMPARE(answer.headers.value("x-request-id"), QStringLiteral("req_1"));
    }

    void lineBreaksInBodyStay()
    {
        auto server = makeServer();
        // Eleven bytes holding both a CRLF and a bare LF. The body has to be taken by its length,
        // since reading it line by line would lose or change these.
        const QByteArray body = "{\r\n\"a\": 1\n}";
        const Answer answer = TestHttp::exchange(
            m_port, {"PUT /x HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(body.size())
                     + "\r\n\r\n" + body});
        QCOMPARE(data(answer).value("body").toString(), QString::fromLatin1(body));
    }

    // Each row is a raw request, the status it must get and the error text in the envelope. An
    // empty error text means that only the status is checked.
    void refusals_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // The one header value is 20480 bytes, already more than the 16384 allowed for the whole
        // block.
        QTest::newRow("header block over 16 KiB")
            << QByteArray("GET /x HTTP/1.1\r\nHost: x\r\nX-Big: " + QByteArray(20480, 'a') + "\r\n\r\n")
            << 431 << "Request Header Fields Too Large";
        // Only the head is sent, so the refusal has to come from the announced length alone.
        QTest::newRow("body over 1 MiB")
            << QByteArray("POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n\r\n") << 413
            << "Payload Too Large";
        // 10 MiB is 10485760 bytes, so 10600000 is just over the larger limit that upload paths
        // have.
        QTest::newRow("upload over 10 MiB")
            << QByteArray("POST /api/v2/uploads/guest-photos HTTP/1.1\r\nHost: x\r\nContent-Length: 10600000\r\n\r\n")
            << 413 << "Payload Too Large";
        // With lengths of 1 and 2 for the same body there is no telling where the request ends, so
        // it is refused instead of one of them being picked.
        QTest::newRow("two lengths")
            << QByteArray("POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab")
            << 400 << "Bad Request";
        // A lenient number parser would stop at the x and accept a length of 1.
        QTest::newRow("length not a number")
            << QByteArray("POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 1x\r\n\r\nab") << 400 << "";
        // Chunk sizes are hexadecimal: 100001 is 1048577 bytes, one more than 1 MiB. No length is
        // announced up front, so the limit has to be applied while the chunks are read.
        QTest::newRow("chunked body over 1 MiB")
            << QByteArray("POST /x HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                          "100001\r\n" + QByteArray(0x100001, 'z') + "\r\n0\r\n\r\n")
            << 413 << "Payload Too Large";
    }

    void refusals()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QFETCH(QString, error);
        auto server = makeServer();
        const Answer answer = TestHttp::exchange(m_port, {request});
        QCOMPARE(answer.status, status);
        QVERIFY(answer.closed);
        // The refusal must come from the transport: a handler that ran and then had its answer
        // replaced would show up here as 1.
        QCOMPARE(m_handled.load(), 0);
        if (!error.isEmpty()) {
            const QJsonObject body = QJsonDocument::fromJson(answer.body).object();
            QCOMPARE(body.value("error").toString(), error);
            QCOMPARE(body.value("code").toInt(), status);
        }
    }

    void uploadUnderItsLimitIsRead()
    {
        auto server = makeServer();
        // 2 MiB is over the ordinary body limit of 1 MiB and under the 10 MiB for uploads, so a
        // 200 shows that this path gets the larger one.
        const QByteArray body(2 * 1048576, 'p');
        const Answer answer = TestHttp::exchange(
            m_port, {"POST /uploads/guest-photos HTTP/1.1\r\nHost: x\r\nContent-Length: "
                     + QByteArray::number(body.size()) + "\r\n\r\n", body});
        QCOMPARE(answer.status, 200);
    }

    void bigBodyRefusedBeforeItIsRead()
    {
        auto server = makeServer();
        // Only the head is sent: the answer must not wait for the body.
        const Answer answer = TestHttp::exchange(
            m_port, {"POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 100000000\r\n\r\n"}, 0, 3000);
        QCOMPARE(answer.status, 413);
        // The status alone would not tell an early refusal from one given after waiting for the
        // body; the time does.
        QVERIFY(answer.elapsedMs < 2000);
    }

    void silentAndSlowClientsAreClosed_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<int>("delayMs");
        // Three bytes of a request line and then nothing more: the connection is open but its head
        // never completes.
        QTest::newRow("silent") << QList<QByteArray>{QByteArray("GET")} << 0;
        QList<QByteArray> dribble;
        const QByteArray head = "GET /x HTTP/1.1\r\nHost: x\r\nX-Slow: aaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n\r\n";
        // One chunk per byte. More than 50 bytes at 100 ms each take over five seconds, yet the
        // connection is never quiet for longer than a moment, so an idle time-out alone would let
        // it go on.
        for (char c : head)
            dribble.append(QByteArray(1, c));
        QTest::newRow("one byte every 100 ms") << dribble << 100;
    }

    void silentAndSlowClientsAreClosed()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(int, delayMs);
        HttpLimits limits;
        limits.idleTimeoutSeconds = 2;
        // Shorter than the idle time-out of two seconds. The dribbling client keeps sending and so
        // never counts as idle, which leaves this deadline on the whole head to stop it.
        limits.headDeadlineMs = 1500;
        auto server = makeServer(limits);
        const Answer answer = TestHttp::exchange(m_port, chunks, delayMs, 8000);
        QVERIFY(answer.closed);
        // The late head is told so, in the refusal's own envelope.
        QCOMPARE(answer.status, 408);
        QCOMPARE(QJsonDocument::fromJson(answer.body).object().value("error").toString(), QStringLiteral("Request Timeout"));
        QCOMPARE(answer.headers.value("content-length").toInt(), answer.body.size());
        // Leaves 2.5 seconds over the deadline for a loaded machine, yet stays below the time the
        // dribble needs to send its whole head.
        QVERIFY2(answer.elapsedMs < 4000, qPrintable(QString::number(answer.elapsedMs)));
        QCOMPARE(m_handled.load(), 0);
    }

    // Busy connections up to the cap: the next is told at once.
    void fullServerAnswers503AtOnce()
    {
        HttpLimits limits;
        limits.maxConnectionsPerPeer = limits.maxConnections; // all come from one address here
        auto server = makeServer(limits);
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < limits.maxConnections; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, m_port);
            QVERIFY(socket->waitForConnected(2000));
            // A complete head that announces ten bytes which never come. The request stays open,
            // so the connection is busy and cannot be dropped to make room as an idle one can.
            socket->write("POST /slow HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n");
            QVERIFY(socket->waitForBytesWritten(1000));
            held.push_back(std::move(socket));
        }
        // The server accepts on its own time, so a finished connect on the client side does not
        // mean the connection is counted yet.
        QTRY_COMPARE(server->openConnections(), limits.maxConnections);
        QTest::qWait(1000); // the heads read, even on a loaded machine
        // If some heads were still unread, their connections would count as idle, one would give
        // way and this request would get 200 instead of 503.
        const Answer answer = TestHttp::get(m_port, QStringLiteral("/x"));
        QCOMPARE(answer.status, 503);
        QVERIFY(answer.elapsedMs < 2000);
        // Destroying the sockets closes them. The count must fall back to zero and a new request
        // succeed, which shows that unfinished requests give their places back.
        held.clear();
        QTRY_COMPARE(server->openConnections(), 0);
        QCOMPARE(TestHttp::get(m_port, QStringLiteral("/x")).status, 200);
    }

    // Idle sockets from many loopback addresses fill the whole cap: the
    // oldest of them gives way, whichever address it came from.
    void idleFloodFromManyAddressesShutsNobodyOut()
    {
        // Only read for the default cap; makeServer() below runs with the same defaults.
        const HttpLimits limits;
        auto server = makeServer();
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < limits.maxConnections; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            QVERIFY(socket->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(30 + i))));
            socket->connectToHost(QHostAddress::LocalHost, m_port);
            QVERIFY(socket->waitForConnected(2000));
            held.push_back(std::move(socket));
        }
        QTRY_COMPARE(server->openConnections(), limits.maxConnections);
        const Answer answer = TestHttp::get(m_port, QStringLiteral("/x"));
        QCOMPARE(answer.status, 200);
        QVERIFY(answer.elapsedMs < 2000);
        QTcpSocket &oldest = *held.front();
        // Waiting on a socket that is already disconnected only gives a warning, and the bytes
        // received before the close can still be read from it.
        if (oldest.state() == QAbstractSocket::ConnectedState)
            oldest.waitForDisconnected(1000);
        // The connection that gave way was not just cut: it got a 503 first. The front of the list
        // was connected first and is therefore the oldest.
        QCOMPARE(TestHttp::parse(oldest.readAll()).status, 503);
    }

    // Every answer closes its connection and a client reconnects at once:
    // as many such clients of one address as the whole cap are all served.
    void reconnectingClientsStayWithinTheirShare()
    {
        const HttpLimits limits;
        // The test rests on the default share being as large as the cap. If that default changes,
        // this fails first and says why.
        QCOMPARE(limits.maxConnectionsPerPeer, limits.maxConnections);
        auto server = makeServer();
        std::atomic<int> refused{0};
        std::atomic<int> answered{0};
        std::vector<std::thread> clients;
        for (int c = 0; c < limits.maxConnectionsPerPeer; ++c) {
            // The blocking waitFor calls let these sockets work in threads without an event loop.
            // The threads only count; the comparisons are made on the test thread after they have
            // ended.
            clients.emplace_back([this, &refused, &answered] {
                for (int i = 0; i < 40; ++i) {
                    QTcpSocket socket;
                    socket.connectToHost(QHostAddress::LocalHost, m_port);
                    // Such a round adds to neither counter, so it shows up as a shortfall in the
                    // total at the end.
                    if (!socket.waitForConnected(2000))
                        continue;
                    socket.write("GET /x HTTP/1.1\r\nHost: x\r\n\r\n");
                    socket.waitForBytesWritten(1000);
                    // Gone as soon as the whole answer is read, as wrk does,
                    // before the server has closed its side.
                    QByteArray raw;
                    const auto complete = [&raw] {
                        const int end = raw.indexOf("\r\n\r\n");
                        if (end < 0)
                            return false;
                        const int at = raw.toLower().indexOf("content-length:");
                        // The name and colon are 15 characters, so the number runs from there to
                        // the next carriage return. With the blank line at offset 100 and a length
                        // of 57 the answer is complete at 161 bytes. Lowering the case keeps the
                        // offsets, so a position found in the copy also fits raw.
                        return at >= 0 && raw.size() >= end + 4 + raw.mid(at + 15, raw.indexOf('\r', at) - at - 15).trimmed().toInt();
                    };
                    while (!complete() && socket.waitForReadyRead(3000))
                        raw += socket.readAll();
                    // Drops the connection at once, so the next round's connect can reach the
                    // server while it still counts this one.
                    socket.abort();
                    const int status = TestHttp::parse(raw).status;
                    ++(status == 503 ? refused : answered);
                }
            });
        }
        for (std::thread &client : clients)
            client.join();
        // Read after all joins, when no thread changes the counters any more.
        QCOMPARE(refused.load(), 0);
        QCOMPARE(answered.load(), limits.maxConnectionsPerPeer * 40);
    }

    void onePeerCannotShutOutTheRest()
    {
        // A share below the cap holds too.
        HttpLimits limits;
        limits.maxConnectionsPerPeer = 16;
        auto server = makeServer(limits);
        // Idle connections from one local process, many more than its share.
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < limits.maxConnections; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            // Puts the flood on an address of its own, since the ordinary clients below come from
            // 127.0.0.1.
            QVERIFY(socket->bind(QHostAddress(QStringLiteral("127.0.0.2"))));
            socket->connectToHost(QHostAddress::LocalHost, m_port);
            QVERIFY(socket->waitForConnected(2000));
            held.push_back(std::move(socket));
        }
        // The older ones give way to the newer and are told so at once,
        // without waiting for the idle time-out; the peer keeps its share.
        QTRY_COMPARE_WITH_TIMEOUT(server->openConnections(), limits.maxConnectionsPerPeer, 3000);
        QTcpSocket &oldest = *held.front();
        if (oldest.state() == QAbstractSocket::ConnectedState)
            oldest.waitForDisconnected(1000);
        QCOMPARE(TestHttp::parse(oldest.readAll()).status, 503);
        // Another peer, and another client of the same peer (every local
        // client is 127.0.0.1 or the like), are both served.
        const Answer other = TestHttp::get(m_port, QStringLiteral("/x"));
        QCOMPARE(other.status, 200);
        QCOMPARE(data(other).value("peer").toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(requestFrom(QStringLiteral("127.0.0.2"), "GET /z HTTP/1.1\r\nHost: x\r\n\r\n").status, 200);
        // A connection within the share still answers.
        QTcpSocket &kept = *held.back();
        // The newest of the held connections is the last in line to give way, so it is still open
        // after the request above.
        kept.write("GET /y HTTP/1.1\r\nHost: x\r\n\r\n");
        QVERIFY(kept.waitForBytesWritten(1000));
        QByteArray raw;
        while (kept.state() == QAbstractSocket::ConnectedState && kept.waitForReadyRead(3000))
            raw += kept.readAll();
        raw += kept.readAll();
        QCOMPARE(TestHttp::parse(raw).status, 200);
    }

    // A share whose connections are all busy with requests takes no more.
    void busyShareRefusesMore()
    {
        HttpLimits limits;
        limits.maxConnectionsPerPeer = 2;
        auto server = makeServer(limits);
        std::vector<std::unique_ptr<QTcpSocket>> busy;
        for (int i = 0; i < limits.maxConnectionsPerPeer; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, m_port);
            QVERIFY(socket->waitForConnected(2000));
            // A head that is under way counts as busy once it is complete;
            // a body that has not come yet keeps the request open.
            socket->write("POST /slow HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n");
            QVERIFY(socket->waitForBytesWritten(1000));
            busy.push_back(std::move(socket));
        }
        // Time for the server's threads to read both heads, even on a
        // loaded machine: until then the connections count as idle.
        QTest::qWait(1000);
        QCOMPARE(requestFrom(QStringLiteral("127.0.0.1"), "GET /z HTTP/1.1\r\nHost: x\r\n\r\n").status, 503);
        for (auto &socket : busy)
            QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);
    }

    void closingKeepsOpenConnections()
    {
        auto server = makeServer();
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        QVERIFY(socket.waitForConnected(2000));
        // The blank line that ends the head is held back, so the request is still under way when
        // the server closes.
        socket.write("GET /late HTTP/1.1\r\nHost: x\r\n");
        socket.waitForBytesWritten(1000);
        // The connection must have been accepted before close(); one still waiting in the listen
        // queue would not be among those kept.
        QTRY_COMPARE(server->openConnections(), 1);
        server->close();
        QVERIFY(!server->isListening());
        // The port is free at once, while the old connection drains.
        {
            // Lives only in this block. Its listener is gone at the closing brace, so the refused
            // connect at the end of the test meets no listener at all.
            HttpServer again([](const ApiRequest &) { return ApiResponse(); },
                             [](int, const QString &, const ApiRequest &) { return ApiResponse(); });
            QVERIFY2(again.listen(QHostAddress::LocalHost, m_port), qPrintable(again.errorString()));
        }
        // Completes the head after close(): the connection accepted earlier still gets its full
        // answer.
        socket.write("\r\n");
        QByteArray raw;
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(3000))
            raw += socket.readAll();
        raw += socket.readAll();
        QCOMPARE(TestHttp::parse(raw).status, 200);
        QTcpSocket refused;
        refused.connectToHost(QHostAddress::LocalHost, m_port);
        QVERIFY(!refused.waitForConnected(1000));
    }

    void portInUseIsReported()
    {
        auto server = makeServer();
        HttpServer second([](const ApiRequest &) { return ApiResponse(); },
                          [](int, const QString &, const ApiRequest &) { return ApiResponse(); });
        // The first server still holds the port, so listen() has to report failure and leave a
        // message, not share the port silently.
        QVERIFY(!second.listen(QHostAddress::LocalHost, m_port));
        QVERIFY(!second.errorString().isEmpty());
        QVERIFY(!second.isListening());
    }

    // Outside checks: curl sees a length equal to the body, and ss lists
    // the socket on the loopback address only.
    void curlAndSs()
    {
        auto server = makeServer();
        QByteArray out;
        // With -i curl prints the head before the body, which gives parse() a whole answer; -s
        // keeps the progress display out.
        QCOMPARE(TestHttp::run(QStringLiteral("curl"),
                               {QStringLiteral("-si"), QStringLiteral("http://127.0.0.1:%1/x").arg(m_port)},
                               &out), 0);
        const Answer answer = TestHttp::parse(out);
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.headers.value("content-length").toInt(), answer.body.size());
        QCOMPARE(TestHttp::run(QStringLiteral("ss"), {QStringLiteral("-ltnH")}, &out), 0);
        const QString port = QStringLiteral(":%1").arg(m_port);
        int lines = 0;
        for (const QByteArray &line : out.split('\n')) {
            // The space after the port keeps a longer number from matching: ":8080 " is not found
            // in ":80801 ".
            if (!QString::fromLatin1(line).contains(port + QLatin1Char(' ')))
                continue;
            ++lines;
            QVERIFY2(line.contains("127.0.0.1" + port.toLatin1()), line.constData());
        }
        // Also catches the case where no line matched, in which the loop would have checked
        // nothing.
        QCOMPARE(lines, 1);
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestHttpServer)
#include "TestHttpServer.moc"
