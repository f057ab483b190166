// The guest and invoice reads of the REST server over the ten-year fixture
// (50,000 guests, 110,000 stays, 100,000 invoices), measured from outside
// with wrk on loopback: the real server, its pool threads, key, rate limit,
// request log and counters.
//   - "/api/v2/guests?page_size=100" at 16 connections,
//   - "/api/v1/guests" (every guest) at one connection,
//   - "/api/v2/invoices?status=overdue" at one connection.
// A 1 ms timer on the GUI thread records the longest gap it sees meanwhile.
//
// Needs wrk (Debian wrk) on PATH.

#include "benchmain.h"
#include "foundation/localtimezone.h"
#include "api/apipaths.h"
#include "api/restapiserver.h"

#include "benchnet.h"
#include "tenyearfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

using BenchNet::freePort;

struct ReadFigures
{
    double rps = 0;
    QString p50, p99, max;
    QString non2xx;
    qint64 guiGapMs = 0;
};

ReadFigures runReadWrk(quint16 port, const QString &path, int connections)
{
    const QStringList args = {QStringLiteral("-t%1").arg(qMin(2, connections)), QStringLiteral("-c%1").arg(connections),
                              "-d8s", "--latency", "-H", "X-API-Key: bench-key",
                              QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)};
    QProcess wrk;
    QElapsedTimer gap;
    gap.start();
    ReadFigures f;
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        f.guiGapMs = std::max(f.guiGapMs, gap.elapsed());
        gap.restart();
    });
    probe.start();
    QEventLoop loop;
    QObject::connect(&wrk, &QProcess::finished, &loop, &QEventLoop::quit);
    wrk.start("wrk", args);
    if (wrk.waitForStarted())
        loop.exec();
    probe.stop();
    const QString raw = QString::fromUtf8(wrk.readAllStandardOutput());
    f.rps = QRegularExpression("Requests/sec:\\s+([0-9.]+)").match(raw).captured(1).toDouble();
    f.p50 = QRegularExpression("50%\\s+([0-9.]+\\w+)").match(raw).captured(1);
    f.p99 = QRegularExpression("99%\\s+([0-9.]+\\w+)").match(raw).captured(1);
    f.max = QRegularExpression("Latency\\s+\\S+\\s+\\S+\\s+([0-9.]+\\w+)").match(raw).captured(1);
    f.non2xx = QRegularExpression("Non-2xx or 3xx responses:\\s+(\\d+)").match(raw).captured(1);
    if (f.non2xx.isEmpty())
        f.non2xx = QStringLiteral("0");
    return f;
}

} // namespace

QUELMONT_BENCH(bench_restapi_guests)
{
    LocalTimeZone::pin(); // as the program does at its start
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName("QuelmontBench");
    QSettings().setValue("rest_api/rate_limit_tier", 2);

    QElapsedTimer building;
    building.start();
    auto model = std::make_shared<DataStore>();
    BenchFixture::buildTenYearModel(*model);
    std::printf("ten-year fixture built in %lld ms: %d guests, %d bookings, %d invoices\n", building.elapsed(),
                model->guestCount(), model->bookingCount(), model->invoiceCount());

    RestApiServer server(model);
    server.setApiKey("bench-key");
    server.setDataReady(true);
    const quint16 port = freePort();
    if (!server.start(port)) {
        std::fprintf(stderr, "server did not start\n");
        return 1;
    }

    const struct { const char *path; int connections; } runs[] = {
        {"/api/v2/guests?page_size=100", 16},
        {"/api/v1/guests", 1},
        {"/api/v2/invoices?status=overdue", 1},
    };
    // The handler's own cost on one thread, without the transport: tells a
    // loaded machine apart from a slow road.
    const int repeats = app.arguments().contains("--in-process") ? 200 : 15;
    for (const auto &run : runs) {
        if (repeats > 15 && run.connections == 1)
            continue;
        const QString target = QString::fromLatin1(run.path);
        ApiRequest request;
        request.method = QStringLiteral("GET");
        request.target = target;
        request.path = target.section(QLatin1Char('?'), 0, 0);
        request.query = target.section(QLatin1Char('?'), 1);
        request.apiVersion = ApiPaths::detectApiVersion(request.path);
        request.valid = true;
        request.peerAddress = QStringLiteral("127.0.0.1");
        request.headers.insert(QStringLiteral("x-api-key"), QStringLiteral("bench-key"));
        QList<qint64> times;
        qint64 bytes = 0;
        for (int i = 0; i < repeats; ++i) {
            QElapsedTimer t;
            t.start();
            bytes = server.handleRequest(request).body.size();
            times << t.nsecsElapsed() / 1000;
        }
        std::sort(times.begin(), times.end());
        std::printf("%-34s in process, one thread: median %.2f ms, %lld bytes\n", run.path,
                    times.at(times.size() / 2) / 1000.0, bytes);
    }
    // "--in-process": the handler timings alone (for a profiler).
    if (app.arguments().contains("--in-process")) {
        server.stop();
        return 0;
    }
    for (const auto &run : runs) {
        const ReadFigures f = runReadWrk(port, QString::fromLatin1(run.path), run.connections);
        std::printf("%-34s %2d conn  %8.1f req/s  p50 %-8s p99 %-8s max %-8s non-2xx %s  GUI gap max %lld ms\n",
                    run.path, run.connections, f.rps, qPrintable(f.p50), qPrintable(f.p99), qPrintable(f.max),
                    qPrintable(f.non2xx), f.guiGapMs);
    }
    server.stop();
    return 0;
}
