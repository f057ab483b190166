// The mobile calendar and dashboard on the ten-year fixture, over HTTP on
// loopback: each figure is one whole request (connect, key, rate limit,
// snapshot, one pass over 110,000 stays, JSON, answer read to the close).

#include "benchmain.h"
#include "foundation/localtimezone.h"
#include "api/restapiserver.h"

#include "benchnet.h"
#include "benchtiming.h"
#include "tenyearfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>
#include <memory>

namespace {

using BenchNet::freePort;

// One GET to the close; the answer's size, -1 on failure.
qint64 get(quint16 port, const QByteArray &target)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return -1;
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-API-Key: bench-key\r\n\r\n");
    QByteArray answer;
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000))
        answer += socket.readAll();
    answer += socket.readAll();
    return answer.startsWith("HTTP/1.1 200") ? answer.size() : -1;
}

} // namespace

QUELMONT_BENCH(bench_mobile)
{
    LocalTimeZone::pin(); // as the program does at its start
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("QuelmontBench"));
    QSettings().setValue(QStringLiteral("rest_api/rate_limit_tier"), 2);

    auto model = std::make_shared<DataStore>();
    BenchFixture::buildTenYearModel(*model);
    RestApiServer server(model);
    server.setApiKey(QStringLiteral("bench-key"));
    server.setDataReady(true);
    server.setLoggingEnabled(false);
    if (!server.start(freePort())) {
        std::fprintf(stderr, "server did not start\n");
        return 1;
    }
    std::printf("%lld stays, port %u\n", static_cast<long long>(model->bookings().size()), unsigned(server.port()));

    const auto run = [&](const char *what, const QByteArray &target) {
        get(server.port(), target); // warm-up
        std::vector<double> times;
        qint64 size = 0;
        for (int i = 0; i < 30; ++i) {
            QElapsedTimer timer;
            timer.start();
            size = get(server.port(), target);
            times.push_back(timer.nsecsElapsed() / 1e6);
            if (size < 0) {
                std::fprintf(stderr, "%s failed\n", what);
                return;
            }
        }
        BenchTiming::report(what, times);
        std::printf("%-40s %lld bytes\n", "", static_cast<long long>(size));
    };
    // A month five years into the stays, and one after them.
    const QDate full = BenchFixture::firstDay().addYears(5);
    const QDate empty = QDate::currentDate().addYears(2);
    const auto month = [](const QDate &day) {
        return QStringLiteral("/api/v2/mobile/calendar?year=%1&month=%2").arg(day.year()).arg(day.month()).toUtf8();
    };
    run(qPrintable(QStringLiteral("calendar %1 (%2 days)").arg(full.toString(QStringLiteral("yyyy-MM"))).arg(full.daysInMonth())),
        month(full));
    run(qPrintable(QStringLiteral("calendar %1 (no stays)").arg(empty.toString(QStringLiteral("yyyy-MM")))), month(empty));
    run("dashboard", "/api/v2/mobile/dashboard");
    server.stop();
    return 0;
}
