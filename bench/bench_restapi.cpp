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
// Meanwhile the GUI thread changes a booking every 100 ms (with
// "--bookings"), and the longest edit is reported beside the longest gap.
// "--creates": "POST /api/v2/bookings" on the ten-year fixture with the
// audit trail at its limit, each request a free room and night (a Lua
// script for wrk), beside a single-booking GET, with the limits checked.
// "--transport-only" answers the same bytes from the transport alone,
// "--handler" times the handler in this thread without any transport;
// "--threads N", "--seconds N" and "--connections N" change the pool and
// the wrk runs.
//
// Needs wrk and nginx (Debian wrk, nginx-light) on PATH.

#include "benchmain.h"
#include "foundation/localtimezone.h"
#include "api/apienvelope.h"
#include "api/httpserver.h"
#include "api/restapiserver.h"

#include "model/bookingservice.h"
#include "users/auditlogger.h"

#include "benchnet.h"
#include "benchtiming.h"
#include "tenyearfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

#include <fcntl.h>
#include <unistd.h>

namespace {

using BenchNet::freePort;
using BenchTiming::loadAverage;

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
    QString p50;
    QString p99;
    qint64 failed = 0; // non-2xx answers and socket errors
    qint64 requests = 0;
    qint64 longestGapMs = 0;
    qint64 gapWaitedMs = 0;
    qint64 gapCpuMs = 0;
    qint64 longestOwnGapMs = 0;
    qint64 anchorGapMs = -1; // the bare-Qt probe process of the same run
    qint64 guiCpuNs = 0;     // the GUI thread's CPU time over the run
    qint64 longestEditMs = 0;
    int edits = 0;
    QString raw;
};

// This thread's CPU time and the time it spent runnable but waiting for a
// core (the scheduler's own count), in nanoseconds.
struct ThreadTimes
{
    qint64 cpu = 0;
    qint64 waited = 0;
};

class ThreadClock
{
public:
    ThreadClock() : m_fd(::open(QStringLiteral("/proc/self/task/%1/schedstat").arg(gettid()).toLatin1().constData(),
                                O_RDONLY | O_CLOEXEC)) {}
    ~ThreadClock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ThreadTimes now() const
    {
        ThreadTimes t;
        timespec cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        t.cpu = qint64(cpu.tv_sec) * 1000000000 + cpu.tv_nsec;
        char text[128];
        const ssize_t got = m_fd >= 0 ? ::pread(m_fd, text, sizeof text - 1, 0) : -1;
        if (got > 0) {
            text[got] = 0;
            unsigned long long ran = 0, waited = 0;
            if (std::sscanf(text, "%llu %llu", &ran, &waited) == 2)
                t.waited = qint64(waited);
        }
        return t;
    }

private:
    int m_fd;
};

// What the GUI thread does meanwhile: a 1 ms timer records the longest gap
// between its ticks, and with `edit` set a booking is changed through the
// model every 100 ms, as at the front desk. For the longest gap it also
// keeps how much of it the thread spent waiting for a core and how much
// CPU it used, to tell a busy machine from work of ours.
struct GuiProbe
{
    std::function<void()> edit;
    QElapsedTimer gap;
    ThreadClock clock;
    ThreadTimes last;
    qint64 worst = 0;
    qint64 worstWaitedMs = 0; // of the longest gap, waiting for a core
    qint64 worstCpuMs = 0;    // of the longest gap, this thread's CPU time
    qint64 worstOwn = 0;      // the longest gap less its wait for a core
    qint64 worstEdit = 0;
    int edits = 0;
    qint64 cpuAtStart = 0;
    qint64 cpuUsedNs = 0; // this thread's CPU time between start() and stop()
    QTimer tick;
    QTimer editTimer;

    GuiProbe()
    {
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [this] {
            const qint64 took = gap.nsecsElapsed();
            gap.restart();
            const ThreadTimes now = clock.now();
            const qint64 waited = now.waited - last.waited;
            if (took / 1000000 > worst) {
                worst = took / 1000000;
                worstWaitedMs = waited / 1000000;
                worstCpuMs = (now.cpu - last.cpu) / 1000000;
            }
            worstOwn = std::max(worstOwn, (took - waited) / 1000000);
            last = now;
        });
        editTimer.setTimerType(Qt::PreciseTimer);
        editTimer.setInterval(100);
        QObject::connect(&editTimer, &QTimer::timeout, [this] {
            QElapsedTimer took;
            took.start();
            edit();
            worstEdit = std::max(worstEdit, took.elapsed());
            ++edits;
        });
    }
    void start()
    {
        worst = worstEdit = worstWaitedMs = worstCpuMs = worstOwn = 0;
        edits = 0;
        last = clock.now();
        cpuAtStart = last.cpu;
        gap.start();
        tick.start();
        if (edit)
            editTimer.start();
    }
    void stop()
    {
        cpuUsedNs = clock.now().cpu - cpuAtStart;
        tick.stop();
        editTimer.stop();
    }
};

// The anchor: a bare QCoreApplication with the same 1 ms timer and nothing
// else, for `seconds`; prints its longest gap.
int runAnchorProbe(int seconds)
{
    QElapsedTimer gap;
    qint64 worst = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        worst = std::max(worst, gap.elapsed());
        gap.restart();
    });
    gap.start();
    tick.start();
    QTimer::singleShot(seconds * 1000, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    std::printf("%lld\n", worst);
    return 0;
}

// wrk's connections; "--connections N" changes them.
int g_connections = 16;

// wrk with its latency distribution; the GUI thread keeps running meanwhile,
// and with `anchor` a bare-Qt probe process beside it.
Figures runWrk(quint16 port, const QString &path, bool close, int seconds, GuiProbe *probe,
               const QString &script = QString(), bool anchor = false)
{
    QStringList args = {"-t2", QStringLiteral("-c%1").arg(g_connections), QStringLiteral("-d%1s").arg(seconds), "--latency",
                        "-H", "X-API-Key: bench-key", QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)};
    if (close)
        args << "-H" << "Connection: close";
    if (!script.isEmpty())
        args << "-s" << script;
    QProcess wrk;
    QProcess bare;
    if (anchor)
        bare.start(QCoreApplication::applicationFilePath(),
                   {"bench_restapi", "--anchor-probe", QString::number(seconds)});
    if (probe)
        probe->start();
    QEventLoop loop;
    QObject::connect(&wrk, &QProcess::finished, &loop, &QEventLoop::quit);
    wrk.start("wrk", args);
    if (wrk.waitForStarted())
        loop.exec();
    Figures f;
    if (probe) {
        probe->stop();
        f.longestGapMs = probe->worst;
        f.gapWaitedMs = probe->worstWaitedMs;
        f.gapCpuMs = probe->worstCpuMs;
        f.longestOwnGapMs = probe->worstOwn;
        f.longestEditMs = probe->worstEdit;
        f.guiCpuNs = probe->cpuUsedNs;
        f.edits = probe->edits;
    }
    if (anchor) {
        // Usually done before wrk; waiting then returns at once.
        bare.waitForFinished(seconds * 1000 + 5000);
        const QByteArray said = bare.readAllStandardOutput().trimmed();
        if (!said.isEmpty())
            f.anchorGapMs = said.toLongLong();
    }
    f.raw = QString::fromUtf8(wrk.readAllStandardOutput());
    f.rps = QRegularExpression("Requests/sec:\\s+([0-9.]+)").match(f.raw).captured(1).toDouble();
    f.p50 = QRegularExpression("50%\\s+([0-9.]+\\w+)").match(f.raw).captured(1);
    f.p99 = QRegularExpression("99%\\s+([0-9.]+\\w+)").match(f.raw).captured(1);
    f.requests = QRegularExpression("(\\d+) requests in").match(f.raw).captured(1).toLongLong();
    f.failed = QRegularExpression("Non-2xx or 3xx responses:\\s+(\\d+)").match(f.raw).captured(1).toLongLong();
    const auto errors = QRegularExpression("Socket errors: connect (\\d+), read (\\d+), write (\\d+), timeout (\\d+)")
                            .match(f.raw);
    for (int i = 1; i <= 4; ++i)
        f.failed += errors.captured(i).toLongLong();
    return f;
}

int optionValue(const QStringList &args, const QString &name, int fallback)
{
    const int at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

double milliseconds(const QString &wrkTime)
{
    const QRegularExpressionMatch m = QRegularExpression("([0-9.]+)(us|ms|s)").match(wrkTime);
    const double value = m.captured(1).toDouble();
    return m.captured(2) == "us" ? value / 1000 : m.captured(2) == "s" ? value * 1000 : value;
}

// The trail at its limit, each entry of the size a change in the window
// leaves; written out before the run.
void fillAuditTrail()
{
    AuditLogger &audit = AuditLogger::instance();
    audit.flush();
    QFile::remove(audit.logFilePath());
    QFile::remove(audit.journalFilePath());
    audit.load();
    audit.beginBatch(0, 1000000);
    for (int i = 0; i < AuditLogger::MaxEntries; ++i)
        audit.logBookingUpdated(i + 1, QStringLiteral("Nachname%1 Vorname%1").arg(i), QStringLiteral("Notizen"),
                                QStringLiteral("Anreise gegen 18 Uhr, Parkplatz reserviert, Kinderbett %1").arg(i),
                                QStringLiteral("Anreise gegen 21 Uhr, Parkplatz reserviert, ohne Kinderbett %1").arg(i));
    audit.endBatch();
    audit.flush();
    std::printf("audit trail: %d entries, %lld bytes\n", audit.entryCount(),
                QFileInfo(audit.logFilePath()).size());
}

// Counts the answers other than `expected` and names the last such status.
QString statusCounter(int expected)
{
    return QStringLiteral(
               "bad = 0\nbadcode = 0\n"
               "local threads = {}\n"
               "function setup(thread) thread:set(\"offset\", #threads) table.insert(threads, thread) end\n"
               "function response(status) if status ~= %1 then bad = bad + 1 badcode = status end end\n"
               "function done()\n"
               "  local b, c = 0, 0\n"
               "  for _, t in ipairs(threads) do b = b + t:get(\"bad\") if t:get(\"badcode\") ~= 0 then c = t:get(\"badcode\") end end\n"
               "  io.write(string.format(\"not %1: %d (last %d)\\n\", b, c))\n"
               "end\n")
        .arg(expected);
}

QString writeScript(const QString &path, const QString &text)
{
    QFile script(path);
    script.open(QIODevice::WriteOnly);
    script.write(text.toUtf8());
    return path;
}

// Each request a new one-night stay: the rooms in turn, a day further
// after each round, the two wrk threads decades apart.
QString writeCreateScript(const QString &folder, const QList<int> &roomIds, int guestId)
{
    QStringList rooms;
    for (int id : roomIds)
        rooms << QString::number(id);
    const QString request = QStringLiteral(
        "local rooms = {%1}\n"
        "local guest = %2\n"
        "local base = os.time({year = 2030, month = 1, day = 1, hour = 12})\n"
        "counter = 0\noffset = 0\n"
        "wrk.method = \"POST\"\n"
        "wrk.headers[\"Content-Type\"] = \"application/json\"\n"
        "function request()\n"
        "  local i = counter\n  counter = counter + 1\n"
        "  local room = rooms[(i % #rooms) + 1]\n"
        "  local t = base + (math.floor(i / #rooms) + offset * 20000) * 86400\n"
        "  local body = string.format('{\"room_id\":%d,\"guest_id\":%d,\"start_date\":\"%sT15:00:00\",'\n"
        "    .. '\"end_date\":\"%sT10:00:00\",\"adults\":1}', room, guest, os.date(\"%Y-%m-%d\", t),\n"
        "    os.date(\"%Y-%m-%d\", t + 86400))\n"
        "  return wrk.format(nil, nil, nil, body)\n"
        "end\n")
                                .arg(rooms.join(','))
                                .arg(guestId);
    return writeScript(folder + "/create.lua", request + statusCounter(201));
}

} // namespace

QUELMONT_BENCH(bench_restapi)
{
    LocalTimeZone::pin(); // as the program does at its start
    QCoreApplication app(argc, argv);
    if (app.arguments().contains("--anchor-probe"))
        return runAnchorProbe(optionValue(app.arguments(), "--anchor-probe", 8));
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName("QuelmontBench");
    QSettings().setValue("rest_api/rate_limit_tier", 2);

    const bool creates = app.arguments().contains("--creates");
    const bool bookings = creates || app.arguments().contains("--bookings");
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
        QElapsedTimer cold;
        cold.start();
        body = server.handleRequest(first).body;
        std::printf("first answer, nothing kept yet: %lld us\n", cold.nsecsElapsed() / 1000);
    }
    // "--handler": the handler alone, in this thread, without the transport.
    if (bookings && app.arguments().contains("--handler")) {
        ApiRequest again;
        again.method = QStringLiteral("GET");
        again.path = QStringLiteral("/api/v2/bookings");
        again.target = path;
        again.query = QStringLiteral("page_size=100");
        again.valid = true;
        again.peerAddress = QStringLiteral("127.0.0.1");
        again.headers.insert(QStringLiteral("x-api-key"), QStringLiteral("bench-key"));
        // Wall time and this thread's CPU time: the machine may be shared.
        const auto cpuNs = [] {
            timespec t{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
        };
        QList<qint64> took;
        QElapsedTimer clock;
        const int rounds = optionValue(app.arguments(), "--rounds", 20000);
        const qint64 cpuStart = cpuNs();
        for (int i = 0; i < rounds; ++i) {
            clock.start();
            const ApiResponse answer = server.handleRequest(again);
            took << clock.nsecsElapsed();
            if (answer.body != body)
                std::fprintf(stderr, "answer %d differs\n", i);
        }
        const double cpuUs = (cpuNs() - cpuStart) / 1000.0 / rounds;
        std::sort(took.begin(), took.end());
        if (took.isEmpty())
            return 0;
        std::printf("handler alone, %d requests: wall p50 %.0f us, p99 %.0f us; CPU %.0f us per request\n", rounds,
                    took.at(rounds / 2) / 1000.0, took.at(rounds * 99 / 100) / 1000.0, cpuUs);
        return 0;
    }
    QFile file(dir.path() + "/bench.json");
    file.open(QIODevice::WriteOnly);
    file.write(body);
    file.close();

    if (app.arguments().contains("--no-log"))
        server.setLoggingEnabled(false);
    // The health path goes the whole way through the gates, the log and the
    // counters, then answers the fixed body; "--bookings" answers what the
    // real list gives. "--transport-only": the same body straight from the
    // transport, to tell the library's share from ours.
    const bool transportOnly = app.arguments().contains("--transport-only");
    HttpLimits limits;
    limits.threads = optionValue(app.arguments(), "--threads", limits.threads);
    const int seconds = optionValue(app.arguments(), "--seconds", 8);
    g_connections = optionValue(app.arguments(), "--connections", g_connections);
    HttpServer http(
        [&](const ApiRequest &request) {
            ApiResponse response;
            if (transportOnly) {
                response.statusCode = 200;
                response.body = body;
                response.headers.insert("Content-Type", "application/json; charset=utf-8");
                return response;
            }
            response = server.handleRequest(request);
            if (!bookings && response.statusCode == 200) {
                response.body = body;
                response.headers.insert("Content-Type", "application/json; charset=utf-8");
            }
            return response;
        },
        [&](int status, const QString &message, const ApiRequest &) {
            return ApiEnvelope::errorResponse(status, message);
        },
        limits);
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

    if (creates) {
        fillAuditTrail();
        QList<int> roomIds;
        for (const Room &room : model->rooms())
            roomIds << room.id;
        const int guestId = model->guestList().first().id;
        const QString script = writeCreateScript(dir.path(), roomIds, guestId);
        const int single = model->bookingList().at(5000).id;
        GuiProbe quiet;
        const QString counter = writeScript(dir.path() + "/count.lua", statusCounter(200));
        const Figures get =
            runWrk(ours, QStringLiteral("/api/v2/bookings/%1").arg(single), false, seconds, &quiet, counter, true);
        const qint64 before = model->bookingList().size();
        const Figures post = runWrk(ours, QStringLiteral("/api/v2/bookings"), false, seconds, &quiet, script, true);
        const qint64 made = model->bookingList().size() - before;
        const QRegularExpressionMatch refused = QRegularExpression("not 201: (\\d+) \\(last (\\d+)").match(post.raw);
        const qint64 not201 = refused.captured(1).toLongLong();
        std::printf("%s%s", qPrintable(get.raw.section("not 200", 1).prepend("GET not 200").section('\n', 0, 0)), "\n");
        AuditLogger::instance().flush();
        const auto gapText = [](const Figures &f) {
            return QStringLiteral("GUI gap max %1 ms (waiting for a core %2 ms, own CPU %3 ms; longest gap less "
                                  "waiting %4 ms) | bare-Qt probe beside it %5 ms")
                .arg(f.longestGapMs).arg(f.gapWaitedMs).arg(f.gapCpuMs).arg(f.longestOwnGapMs).arg(f.anchorGapMs);
        };
        std::printf("load average before the run: %s\n", qPrintable(loadAverage()));
        std::printf("GET  /api/v2/bookings/%d: %7.0f req/s p50 %-7s p99 %-7s failed %lld | %s\n", single,
                    get.rps, qPrintable(get.p50), qPrintable(get.p99), get.failed, qPrintable(gapText(get)));
        std::printf("POST /api/v2/bookings:   %7.0f creates/s p50 %-7s p99 %-7s | %lld requests, %lld not 201, "
                    "%lld bookings made (last refusal %s) | ratio to GET %.2f\n    %s\n",
                    post.rps, qPrintable(post.p50), qPrintable(post.p99), post.requests, not201, made, qPrintable(refused.captured(2)),
                    get.rps > 0 ? post.rps / get.rps : 0.0, qPrintable(gapText(post)));
        std::printf("GUI-thread CPU time: %.0f us per create (%.0f %% of one core)\n",
                    made > 0 ? double(post.guiCpuNs) / 1000.0 / double(made) : 0.0,
                    100.0 * double(post.guiCpuNs) / (double(seconds) * 1e9));
        std::printf("load average after the run: %s\n", qPrintable(loadAverage()));
        std::printf("audit trail after the run: %d entries, %lld bytes\n", AuditLogger::instance().entryCount(),
                    QFileInfo(AuditLogger::instance().logFilePath()).size());
        const bool rate = post.rps >= 1000;
        const bool tail = milliseconds(post.p99) < 50;
        // On a shared machine the kernel may keep the GUI thread off every
        // core for longer than 16 ms (the bare-Qt probe beside it shows how
        // long); what remains of the gap without that wait is ours.
        const bool smooth = post.longestGapMs <= 16;
        const bool smoothOwn = post.longestOwnGapMs <= 16;
        const bool allMade = not201 == 0 && post.failed == 0;
        const QString gapVerdict =
            smooth ? QStringLiteral("met")
                   : smoothOwn ? QStringLiteral("met for the thread's own time (%1 ms less the wait for a core: %2 ms; "
                                                "bare-Qt probe %3 ms)")
                                     .arg(post.longestGapMs).arg(post.longestOwnGapMs).arg(post.anchorGapMs)
                               : QStringLiteral("NOT met");
        std::printf("limits: >= 1000 creates/s %s, p99 < 50 ms %s, no GUI gap over 16 ms %s, every answer 201 %s\n",
                    rate ? "met" : "NOT met", tail ? "met" : "NOT met", qPrintable(gapVerdict),
                    allMade ? "yes" : "NO");
        nginx.terminate();
        nginx.waitForFinished(3000);
        return rate && tail && (smooth || smoothOwn) && allMade ? 0 : 1;
    }

    // The front desk meanwhile: one stay far past the first page changes its
    // note through the model every 100 ms (the answer stays the same).
    GuiProbe probe;
    if (bookings) {
        const int edited = model->bookingList().at(5000).id;
        probe.edit = [&model, edited, flip = false]() mutable {
            Booking changed = *model->bookingService().bookingById(edited);
            changed.notes = (flip = !flip) ? QStringLiteral("Rückruf erbeten") : QString();
            model->bookingService().updateBooking(changed);
        };
        // What an edit costs without any API load, to tell it from waiting.
        probe.start();
        QEventLoop idle;
        QTimer::singleShot(2000, &idle, &QEventLoop::quit);
        idle.exec();
        probe.stop();
        std::printf("without load: %d edits, longest %lld ms, GUI gap max %lld ms\n", probe.edits, probe.worstEdit,
                    probe.worst);
    }

    std::printf("body %lld bytes, %d connections, 2 wrk threads, %d s each, %d server threads%s\n",
                qint64(body.size()), g_connections, seconds, limits.threads, transportOnly ? ", transport only" : "");
    qint64 failedOurs = 0;
    for (bool close : {false, true}) {
        const Figures a = runWrk(ours, path, close, seconds, &probe);
        failedOurs += a.failed;
        const Figures b = runWrk(theirs, "/bench", close, seconds, nullptr);
        std::printf("%-17s quelmont %7.0f req/s p50 %-7s p99 %-7s failed %lld | nginx %7.0f req/s p50 %-7s p99 %-7s "
                    "failed %lld | ratio %.2f | GUI gap max %lld ms, %d edits, longest %lld ms\n",
                    close ? "Connection: close" : "keep-alive asked", a.rps, qPrintable(a.p50), qPrintable(a.p99),
                    a.failed, b.rps, qPrintable(b.p50), qPrintable(b.p99), b.failed,
                    b.rps > 0 ? a.rps / b.rps : 0.0, a.longestGapMs, a.edits, a.longestEditMs);
    }
    std::printf("requests logged and counted: %lld\n", server.metrics().totalRequests());
    std::printf("limit: no failed request (non-2xx answer or socket error) %s\n", BenchTiming::verdict(failedOurs == 0));
    nginx.terminate();
    nginx.waitForFinished(3000);
    return failedOurs == 0 ? 0 : 1;
}
