// Report and export jobs of the REST API over loopback HTTP, on the
// ten-year fixture (110,000 stays, 50,000 guests, 100 rooms):
// - the bookings export: from the request that starts the job, polling
//   its status every 5 ms, to the last byte of the downloaded CSV;
// - the occupancy PDF the same way;
// - four exports running at once (two more queued): GET /api/v2/health
//   timed from a client thread, and the longest gap a 1 ms timer on the
//   GUI thread sees meanwhile.
// Run with QT_QPA_PLATFORM=offscreen.

#include "benchmain.h"
#include "foundation/localtimezone.h"
#include "api/restapiserver.h"

#include "benchtiming.h"
#include "tenyearfixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

struct Answer
{
    int status = 0;
    QByteArray body;
};

// One request with "Connection: close", read until the server closes.
Answer send(quint16 port, const QByteArray &method, const QByteArray &target, const QByteArray &json = {})
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-API-Key: bench-key\r\n"
                 "Content-Type: application/json\r\nConnection: close\r\nContent-Length: "
                 + QByteArray::number(json.size()) + "\r\n\r\n" + json);
    QByteArray raw;
    while (socket.waitForReadyRead(30000))
        raw += socket.readAll();
    raw += socket.readAll();
    const qsizetype headerEnd = raw.indexOf("\r\n\r\n");
    return {raw.mid(9, 3).toInt(), headerEnd >= 0 ? raw.mid(headerEnd + 4) : QByteArray()};
}

QJsonObject dataOf(const Answer &answer)
{
    return QJsonDocument::fromJson(answer.body).object().value("data").toObject();
}

// Polls the job every 5 ms until it completes, then downloads its file.
// The size of the file, or -1.
qint64 pollAndDownload(quint16 port, const QString &id)
{
    for (;;) {
        const QString state = dataOf(send(port, "GET", "/api/v2/exports/" + id.toUtf8())).value("status").toString();
        if (state == QLatin1String("completed"))
            break;
        if (state != QLatin1String("queued") && state != QLatin1String("running")) {
            std::fprintf(stderr, "job %s ended %s\n", qPrintable(id), qPrintable(state));
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const Answer file = send(port, "GET", "/api/v2/exports/" + id.toUtf8() + "/download");
    return file.status == 200 ? file.body.size() : -1;
}

// Runs the client work on its own thread while the GUI thread spins its
// event loop with a 1 ms probe; the longest gap the probe saw.
qint64 whileGuiRuns(const std::function<void()> &client)
{
    QElapsedTimer gap;
    qint64 worst = 0;
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        worst = std::max(worst, gap.restart());
    });
    std::atomic<bool> done{false};
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done)
            loop.quit();
    });
    gap.start();
    probe.start();
    check.start();
    std::thread worker([&] {
        client();
        done = true;
    });
    loop.exec();
    worker.join();
    return worst;
}

} // namespace

QUELMONT_BENCH(bench_reportjobs)
{
    LocalTimeZone::pin(); // as the program does at its start
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName("QuelmontBench");
    QSettings().setValue("rest_api/rate_limit_tier", 2);

    auto model = std::make_shared<DataStore>();
    BenchFixture::buildTenYearModel(*model);
    std::printf("fixture: %d bookings, %d guests, %d rooms\n", model->bookingCount(), model->guestCount(),
                model->roomCount());

    RestApiServer server(model);
    server.setApiKey("bench-key");
    server.setDataReady(true);
    QTcpServer probePort;
    probePort.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probePort.serverPort();
    probePort.close();
    if (!server.start(port)) {
        std::fprintf(stderr, "server did not start\n");
        return 1;
    }

    // The same probe with nothing to do: what the machine's load alone
    // takes from the GUI thread.
    const qint64 idleGap = whileGuiRuns([] { std::this_thread::sleep_for(std::chrono::seconds(2)); });
    std::printf("GUI gap max with no job, 2 s: %lld ms\n", idleGap);

    const int runs = 5;
    std::vector<double> exportMs, pdfMs, gaps;
    qint64 csvBytes = 0, pdfBytes = 0;
    for (int i = 0; i < runs; ++i) {
        gaps.push_back(double(whileGuiRuns([&] {
            QElapsedTimer timer;
            timer.start();
            const QString id = dataOf(send(port, "POST", "/api/v2/bookings/export")).value("job_id").toString();
            csvBytes = pollAndDownload(port, id);
            exportMs.push_back(double(timer.nsecsElapsed()) / 1e6);

            timer.restart();
            const QString pdf = dataOf(send(port, "POST", "/api/v2/reports",
                                            R"({"report_type":"occupancy","format":"pdf"})"))
                                    .value("job_id")
                                    .toString();
            pdfBytes = pollAndDownload(port, pdf);
            pdfMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        })));
    }
    BenchTiming::report("bookings export, start to download", exportMs);
    BenchTiming::report("occupancy PDF, start to download", pdfMs);
    BenchTiming::report("GUI gap during those", gaps);
    std::printf("CSV %lld bytes, PDF %lld bytes\n", csvBytes, pdfBytes);

    // Six exports at once: four run, two queue; health is asked meanwhile.
    std::vector<double> health;
    qint64 busyGap = 0;
    busyGap = whileGuiRuns([&] {
        QStringList ids;
        for (int i = 0; i < 6; ++i)
            ids << dataOf(send(port, "GET", i % 2 ? "/api/v2/guests/export" : "/api/v2/bookings/export"))
                       .value("job_id")
                       .toString();
        std::atomic<bool> finished{false};
        std::thread waiter([&] {
            for (const QString &id : std::as_const(ids))
                pollAndDownload(port, id);
            finished = true;
        });
        while (!finished) {
            QElapsedTimer timer;
            timer.start();
            send(port, "GET", "/api/v2/health");
            health.push_back(double(timer.nsecsElapsed()) / 1e6);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        waiter.join();
    });
    std::sort(health.begin(), health.end());
    const double p99 = health.empty() ? 0.0 : health[std::min(health.size() - 1, size_t(health.size() * 0.99))];
    std::printf("health during 6 jobs: n=%zu median %.3f ms p99 %.3f ms max %.3f ms; GUI gap max %lld ms\n",
                health.size(), BenchTiming::median(health), p99, health.empty() ? 0.0 : health.back(), busyGap);
    server.stop();
    return 0;
}
