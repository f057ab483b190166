// What a mobile client feels: "POST /api/v2/sync {}" on the ten-year
// fixture, and the upload of a 6000 x 4000 photo of about 10 MiB, each sent
// by curl over loopback to the real server, timed from curl's start to its
// end. A 1 ms timer on the GUI thread records the longest gap it sees
// meanwhile. "--photo" runs only the upload, in a process of its own with a
// one-guest model, and prints the process's peak RSS (VmHWM).
//
// Needs curl on PATH.

#include "benchmain.h"
#include "foundation/localtimezone.h"
#include "api/localfilestorage.h"
#include "api/restapiserver.h"

#include "benchnet.h"
#include "tenyearfixture.h"

#include "model/guestservice.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

using BenchNet::freePort;

long peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

struct Run
{
    double ms = 0;
    double longestGapMs = 0;
    QByteArray output;
};

// curl runs while the event loop turns; the timer measures the GUI thread.
Run timedCurl(const QStringList &arguments)
{
    Run run;
    QElapsedTimer gap;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        run.longestGapMs = std::max(run.longestGapMs, double(gap.nsecsElapsed()) / 1e6);
        gap.restart();
    });
    QProcess curl;
    QEventLoop loop;
    QObject::connect(&curl, &QProcess::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    gap.start();
    ticker.start(1);
    curl.start(QStringLiteral("curl"), QStringList{QStringLiteral("-s"), QStringLiteral("-o"),
                                                   QStringLiteral("/dev/null"), QStringLiteral("-w"),
                                                   QStringLiteral("%{http_code} %{size_download}"),
                                                   QStringLiteral("-H"), QStringLiteral("X-API-Key: bench"),
                                                   QStringLiteral("-H"), QStringLiteral("Expect:")}
                                           + arguments);
    loop.exec();
    run.ms = double(clock.nsecsElapsed()) / 1e6;
    run.output = curl.readAllStandardOutput();
    return run;
}

// About 10 MiB of JPEG: smooth colours with enough noise to need the bytes.
QByteArray tenMegabytePhoto()
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(random.bounded(64));
            line[x] = qRgb((x / 24 + n) & 0xFF, (y / 16 + n) & 0xFF, ((x + y) / 40 + n) & 0xFF);
        }
    }
    QByteArray best;
    for (int quality = 95; quality >= 40; quality -= 5) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "JPEG");
        writer.setQuality(quality);
        writer.write(image);
        if (bytes.size() <= 10485760) {
            best = bytes;
            break;
        }
    }
    return best;
}

} // namespace

QUELMONT_BENCH(bench_sync_photo)
{
    LocalTimeZone::pin(); // as the program does at its start
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("QuelmontBench"));
    QSettings().setValue(QStringLiteral("rest_api/rate_limit_tier"), 2);
    const bool photoOnly = app.arguments().contains(QStringLiteral("--photo"));

    auto model = std::make_shared<DataStore>();
    int guestId = 0;
    if (photoOnly) {
        Guest guest;
        guest.last_name = QStringLiteral("Berg");
        guestId = model->guestService().addGuest(guest);
    } else {
        QElapsedTimer build;
        build.start();
        BenchFixture::buildTenYearModel(*model);
        guestId = model->guests().first().id;
        std::printf("fixture: %d bookings, %d guests, %d invoices, %d rooms (built in %.0f ms)\n",
                    model->bookingCount(), model->guestCount(), model->invoiceCount(), model->roomCount(),
                    double(build.elapsed()));
    }

    QTemporaryDir uploads;
    RestApiServer server(model);
    server.setApiKey(QStringLiteral("bench"));
    server.setDataReady(true);
    server.setLoggingEnabled(false);
    server.setPhotoStorage(std::make_shared<LocalFileStorage>(uploads.path()));
    if (!server.start(freePort())) {
        std::fprintf(stderr, "server did not start\n");
        return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1/api/v2").arg(server.port());

    // The same gap measurement for 3 s without any request: what the
    // machine's load alone does to the GUI thread's timer. What building
    // the fixture queued runs first.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    {
        double longest = 0;
        QElapsedTimer gap;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, double(gap.nsecsElapsed()) / 1e6);
            gap.restart();
        });
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        gap.start();
        ticker.start(1);
        loop.exec();
        std::printf("idle 3 s:                  GUI gap max %6.1f ms  (baseline)\n", longest);
    }

    if (!photoOnly) {
        for (int i = 0; i < 3; ++i) {
            const Run run = timedCurl({QStringLiteral("-H"), QStringLiteral("Content-Type: application/json"),
                                       QStringLiteral("--data-binary"), QStringLiteral("{}"),
                                       base + QStringLiteral("/sync")});
            std::printf("POST /sync {}: %8.0f ms  GUI gap max %6.1f ms  (%s bytes/status)\n", run.ms,
                        run.longestGapMs, run.output.constData());
        }
    }

    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
    {
        QFile file(photo);
        file.open(QIODevice::WriteOnly);
        file.write(tenMegabytePhoto());
        std::printf("photo: 6000 x 4000, %lld bytes\n", qint64(file.size()));
    }
    const long before = peakRssKb();
    for (int i = 0; i < 3; ++i) {
        const Run run = timedCurl({QStringLiteral("-F"), QStringLiteral("file=@") + photo,
                                   base + QStringLiteral("/uploads/guest-photos?guest_id=%1").arg(guestId)});
        std::printf("photo upload:  %8.0f ms  GUI gap max %6.1f ms  (%s)\n", run.ms, run.longestGapMs,
                    run.output.constData());
    }
    std::printf("peak RSS: %ld MB before the uploads, %ld MB after\n", before / 1024, peakRssKb() / 1024);
    server.stop();
    return 0;
}
