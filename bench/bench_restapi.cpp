// The REST server beside a one-worker nginx on loopback, with wrk: a fixed
// 25 KB JSON body, 16 connections, keep-alive and "Connection: close".
// Our side runs the whole request road of a real route (key, rate limit,
// "/api/v2/health", request log, counters) and then answers the fixed body
// in place of the health object. A 1 ms timer on the GUI
// thread records the longest gap it sees while wrk runs.
//
// "--bookings": the real booking list of the ten-year fixture instead,
// "/api/v2/bookings?page_size=100", beside nginx serving that same answer
// saved as a file.
//
// Needs wrk and nginx (Debian wrk, nginx-light) on PATH.

#include "api/apienvelope.h"
#include "api/httpserver.h"
#include "api/restapiserver.h"

#include "tenyearfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QByteArray fixedBody()
{
    QJsonArray items;
    int i = 0;
    QByteArray body;
    do {
        items.append(QJsonObject{{"id", ++i}, {"name", QStringLiteral("Zimmer %1").arg(i)},
                                 {"description", QStringLiteral("Doppelzimmer mit Balkon und Blick auf den See")},
                                 {"price", 89.5}, {"active", true}});
        body = ApiEnvelope::compact(QJsonObject{{"success", true}, {"data", items}});
    } while (body.size() < 25000);
    return body;
}

struct Figures
{
    double rps = 0;
    QString p99;
    QString raw;
};

// wrk with its latency distribution; the GUI thread keeps running meanwhile.
Figures runWrk(quint16 port, const QString &path, bool close, qint64 *longestGap)
{
    QStringList args = {"-t2", "-c16", "-d8s", "--latency",
                        "-H", "X-API-Key: bench-key", QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)};
    if (close)
        args << "-H" << "Connection: close";
    QProcess wrk;
    QElapsedTimer gap;
    gap.start();
    qint64 worst = 0;
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        worst = std::max(worst, gap.elapsed());
        gap.restart();
    });
    probe.start();
    QEventLoop loop;
    QObject::connect(&wrk, &QProcess::finished, &loop, &QEventLoop::quit);
    wrk.start("wrk", args);
    if (wrk.waitForStarted())
        loop.exec();
    probe.stop();
    if (longestGap)
        *longestGap = worst;
    Figures f;
    f.raw = QString::fromUtf8(wrk.readAllStandardOutput());
    const auto rps = QRegularExpression("Requests/sec:\\s+([0-9.]+)").match(f.raw);
    f.rps = rps.captured(1).toDouble();
    f.p99 = QRegularExpression("99%\\s+([0-9.]+\\w+)").match(f.raw).captured(1);
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName("QuelmontBench");
    QSettings().setValue("rest_api/rate_limit_tier", 2);

    const bool bookings = app.arguments().contains("--bookings");
    std::shared_ptr<DataStore> model;
    if (bookings) {
        model = std::make_shared<DataStore>();
        BenchFixture::buildTenYearModel(*model);
    }
    const QString path = bookings ? QStringLiteral("/api/v2/bookings?page_size=100") : QStringLiteral("/api/v2/health");

    RestApiServer server(model);
    server.setApiKey("bench-key");
    server.setDataReady(true);

    QTemporaryDir dir;
    QByteArray body = fixedBody();
    if (bookings) {
        ApiRequest first;
        first.method = QStringLiteral("GET");
        first.path = QStringLiteral("/api/v2/bookings");
        first.target = path;
        first.query = QStringLiteral("page_size=100");
        first.valid = true;
        first.peerAddress = QStringLiteral("127.0.0.1");
        first.headers.insert(QStringLiteral("x-api-key"), QStringLiteral("bench-key"));
        body = server.handleRequest(first).body;
    }
    QFile file(dir.path() + "/bench.json");
    file.open(QIODevice::WriteOnly);
    file.write(body);
    file.close();

    if (app.arguments().contains("--no-log"))
        server.setLoggingEnabled(false);
    // The bench path goes the whole way through the gates, the log and the
    // counters, then answers the fixed body.
    // "--transport-only": the fixed body straight from the transport, to
    // tell the library's share from ours.
    const bool transportOnly = app.arguments().contains("--transport-only");
    HttpServer http(
        [&](const ApiRequest &request) {
            ApiResponse response;
            if (!transportOnly)
                response = server.handleRequest(request);
            if (bookings && !transportOnly)
                return response;
            if (response.statusCode == 200 && request.path == QLatin1String("/api/v2/health")) {
                response.statusCode = 200;
                response.body = body;
                response.headers.insert("Content-Type", "application/json; charset=utf-8");
            }
            return response;
        },
        [&](int status, const QString &message, const ApiRequest &) {
            return ApiEnvelope::errorResponse(status, message);
        });
    const quint16 ours = freePort();
    http.listen(QHostAddress::LocalHost, ours);

    const quint16 theirs = freePort();
    QFile conf(dir.path() + "/nginx.conf");
    conf.open(QIODevice::WriteOnly);
    conf.write(QStringLiteral(
        "worker_processes 1; daemon off; pid %1/nginx.pid; error_log %1/error.log;\n"
        "events { worker_connections 1024; }\n"
        "http { access_log off; client_body_temp_path %1; proxy_temp_path %1; fastcgi_temp_path %1;\n"
        " uwsgi_temp_path %1; scgi_temp_path %1;\n"
        " server { listen 127.0.0.1:%2; root %1; default_type application/json;\n"
        "  location = /bench { try_files /bench.json =404; } } }\n")
                   .arg(dir.path()).arg(theirs).toUtf8());
    conf.close();
    QProcess nginx;
    nginx.start("nginx", {"-c", conf.fileName(), "-p", dir.path()});
    if (!nginx.waitForStarted(3000)) {
        std::fprintf(stderr, "nginx did not start\n");
        return 1;
    }
    QThread::msleep(500);

    std::printf("body %lld bytes, 16 connections, 2 wrk threads, 8 s each\n", qint64(body.size()));
    for (bool close : {false, true}) {
        qint64 gapOurs = 0;
        const Figures a = runWrk(ours, path, close, &gapOurs);
        const Figures b = runWrk(theirs, "/bench", close, nullptr);
        std::printf("%-22s quelmont %9.0f req/s p99 %-8s | nginx %9.0f req/s p99 %-8s | ratio %.2f | GUI gap max %lld ms\n",
                    close ? "Connection: close" : "keep-alive asked", a.rps, qPrintable(a.p99), b.rps,
                    qPrintable(b.p99), b.rps > 0 ? a.rps / b.rps : 0.0, gapOurs);
    }
    std::printf("requests logged and counted: %lld\n", server.metrics().totalRequests());
    nginx.terminate();
    nginx.waitForFinished(3000);
    return 0;
}
