// Timing and memory of the data-file writer and reader on a large model:
// ten years of a 100-room house. The file is written once from the built
// fixture, which is then dropped, so that the model in memory is one read
// from the file as at a start of the program. Then, one after the other:
// our save and load, and beside them the bare QJsonDocument work on the
// same content (the whole tree, its whole text, one write; one read, one
// parse). Memory is the process's peak resident size during each step
// (the peak is reset before it), next to the resident size of the loaded
// model. "--auto-save-only" stops after our save and auto-save (with its
// backup), to run under an address-space cap, best with "--file <path>",
// a fixture kept before by "--keep <path>". With "--fixture" it only builds
// and writes the fixture and prints the file's size and its time stamps.
// The local zone is pinned as at the program's start; "--no-pin" leaves TZ
// unset to show what that saves. The load against the bare parse is timed
// calm and with 8 cores busy (every core on a smaller machine), each against its limit.

#include "benchmain.h"
#include "benchtiming.h"
#include "tenyearfixture.h"

#include "persistence/asyncdatasaver.h"
#include "persistence/jsonpersistence.h"

#include "model/datastore.h"

#include "foundation/localtimezone.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>
#include <functional>
#include <malloc.h>
#include <memory>

namespace {

// A line of /proc/self/status in KiB, -1 when it cannot be read.
qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

double mib(qint64 kib)
{
    return double(kib) / 1024.0;
}

// Freed memory goes back to the system first, so that a step's peak is
// what it needs and the model's size is what it holds.
qint64 settledRssKiB()
{
    malloc_trim(0);
    return statusKiB("VmRSS");
}

struct Step {
    double seconds = 0;
    qint64 peakKiB = -1;
    qint64 startKiB = -1; // resident when the step began
};

// Runs a step with the peak resident size reset before it (Linux: "5" to
// clear_refs); false from the step ends the program.
Step measure(const std::function<bool()> &work)
{
    Step step;
    step.startKiB = settledRssKiB();
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    const bool reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    clear.close();
    QElapsedTimer timer;
    timer.start();
    if (!work()) {
        std::fprintf(stderr, "step failed\n");
        std::exit(1);
    }
    step.seconds = double(timer.nsecsElapsed()) / 1e9;
    step.peakKiB = reset ? statusKiB("VmHWM") : -1;
    return step;
}

// The date-time texts of a data file ("yyyy-MM-ddT..."), all and distinct,
// and its dates alone ("yyyy-MM-dd").
struct StampCount {
    qint64 dateTimes = 0;
    qsizetype distinctDateTimes = 0;
    qint64 dates = 0;
    qsizetype distinctDates = 0;
};

StampCount countStamps(const QByteArray &text)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto looksLikeDate = [&](const char *p) {
        return isDigit(p[0]) && isDigit(p[1]) && isDigit(p[2]) && isDigit(p[3]) && p[4] == '-' && isDigit(p[5])
            && isDigit(p[6]) && p[7] == '-' && isDigit(p[8]) && isDigit(p[9]);
    };
    StampCount count;
    QSet<QByteArray> dateTimes, dates;
    const char *at = text.constData();
    const char *end = at + text.size();
    while (end - at > 12) {
        const char *quote = static_cast<const char *>(std::memchr(at, '"', std::size_t(end - at)));
        if (!quote || end - quote < 12)
            break;
        at = quote + 1;
        if (!looksLikeDate(at))
            continue;
        const char *close = static_cast<const char *>(std::memchr(at, '"', std::size_t(end - at)));
        if (!close)
            break;
        const QByteArray value(at, close - at);
        if (value.size() == 10) {
            ++count.dates;
            dates.insert(value);
        } else if (value.at(10) == 'T') {
            ++count.dateTimes;
            dateTimes.insert(value);
        }
        at = close + 1;
    }
    count.distinctDateTimes = dateTimes.size();
    count.distinctDates = dates.size();
    return count;
}

// Bytes per top-level member of an indented data file, largest first.
void printMemberSizes(const QByteArray &text)
{
    std::vector<std::pair<qsizetype, QByteArray>> sizes;
    qsizetype start = -1;
    QByteArray key;
    for (qsizetype at = text.indexOf("\n    \""); at >= 0; at = text.indexOf("\n    \"", at + 1)) {
        if (start >= 0)
            sizes.emplace_back(at - start, key);
        start = at;
        key = text.mid(at + 6, text.indexOf('"', at + 6) - at - 6);
    }
    if (start >= 0)
        sizes.emplace_back(text.size() - start, key);
    std::sort(sizes.begin(), sizes.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (std::size_t i = 0; i < sizes.size() && i < 16; ++i)
        std::printf("  %-24s %7.1f MB\n", sizes[i].second.constData(), double(sizes[i].first) / (1024.0 * 1024.0));
}

} // namespace

QUELMONT_BENCH(bench_persistence)
{
    // As the program does at its start; "--no-pin" leaves TZ unset.
    bool pin = true;
    for (int i = 1; i < argc; ++i)
        pin = pin && std::strcmp(argv[i], "--no-pin") != 0;
    if (pin)
        LocalTimeZone::pin();
    QCoreApplication app(argc, argv);
    std::printf("local zone pinned in TZ: %s\n", LocalTimeZone::pinned() ? "yes" : "no");
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("quelmon_data.json"));
    const QString bare = dir.filePath(QStringLiteral("bare.json"));

    // "--file <path>": that data file instead of the built fixture.
    const int given = int(app.arguments().indexOf(QStringLiteral("--file")));
    if (given > 0 && given + 1 < app.arguments().size()) {
        if (!QFile::copy(app.arguments().at(given + 1), ours))
            return 1;
    } else {
        QElapsedTimer timer;
        timer.start();
        DataStore built;
        BenchFixture::buildTenYearModel(built);
        std::printf("model built in %.2f s: %lld bookings, %lld invoices, %lld guests\n",
                    double(timer.nsecsElapsed()) / 1e9, qlonglong(built.bookingCount()),
                    qlonglong(built.invoiceCount()), qlonglong(built.guestCount()));
        if (!JsonPersistence::saveToFile(built, ours))
            return 1;
    }
    const bool autoSaveOnly = app.arguments().contains(QStringLiteral("--auto-save-only"));
    std::printf("file size: %.1f MB\n", double(QFileInfo(ours).size()) / (1024.0 * 1024.0));
    if (!autoSaveOnly) {
        QFile file(ours);
        const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        const StampCount stamps = countStamps(text);
        std::printf("time stamps in the file: %lld date-times, %lld distinct; %lld dates, %lld distinct\n",
                    qlonglong(stamps.dateTimes), qlonglong(stamps.distinctDateTimes), qlonglong(stamps.dates),
                    qlonglong(stamps.distinctDates));
        printMemberSizes(text);
    }
    // "--fixture": the fixture's figures alone; "--keep <path>" also
    // keeps the file there, to open it in the real program.
    const int keep = int(app.arguments().indexOf(QStringLiteral("--keep")));
    if (keep > 0 && keep + 1 < app.arguments().size()) {
        QFile::remove(app.arguments().at(keep + 1));
        if (!QFile::copy(ours, app.arguments().at(keep + 1)))
            return 1;
    }
    if (app.arguments().contains(QStringLiteral("--fixture")))
        return 0;

    const qint64 emptyKiB = settledRssKiB();
    DataStore store;
    QString error;
    const Step ourLoad = measure([&] { return JsonPersistence::loadFromFileWithError(store, ours, error); });
    const qint64 modelKiB = settledRssKiB();

    QString saveError;
    const Step ourSave = measure([&] { return JsonPersistence::saveToFile(store, ours, &saveError); });
    std::printf("resident: %.0f MiB before the load, %.0f MiB with the loaded model (the model: %.0f MiB)\n",
                mib(emptyKiB), mib(modelKiB), mib(modelKiB - emptyKiB));
    const auto line = [modelKiB](const char *what, const Step &step) {
        std::printf("%-34s %6.2f s   peak %6.0f MiB = %.2f x the loaded model's resident size (+%.0f MiB; "
                    "%.0f MiB at its start)\n",
                    what, step.seconds, mib(step.peakKiB), double(step.peakKiB) / double(modelKiB),
                    mib(step.peakKiB - modelKiB), mib(step.startKiB));
    };
    // The auto-save: the snapshot written, copied into the backup folder
    // and put in place, as the saver thread does it.
    AsyncDataSaver::Request autoSave;
    autoSave.targetPath = ours;
    autoSave.withBackup = true;
    autoSave.backupFolder = dir.filePath(QStringLiteral("backups"));
    bool backedUp = false;
    const Step ourAutoSave = measure([&] {
        const AsyncDataSaver::Outcome outcome = AsyncDataSaver::writeNow(store.snapshot(), autoSave);
        backedUp = outcome.ok && outcome.backup.ok;
        return outcome.ok;
    });
    line("our save (stream):", ourSave);
    line("our auto-save with backup:", ourAutoSave);
    const double autoSaveRatio = double(ourAutoSave.peakKiB) / double(modelKiB);
    std::printf("auto-save with backup: backup %s; peak %.2f x the loaded model, limit 1.30: %s\n",
                backedUp ? "made" : "MISSING", autoSaveRatio, BenchTiming::verdict(backedUp && autoSaveRatio <= 1.3));
    // "--auto-save-only": no bare steps, to run under an address-space cap.
    if (autoSaveOnly)
        return backedUp ? 0 : 1;
    // The window's own save: the saver the program uses, from the request
    // until the file is in place, against the bare save of the same
    // content, calm and with the machine busy.
    const auto windowSave = [&] {
        return measure([&] {
            AsyncDataSaver saver;
            bool ok = false;
            QObject::connect(&saver, &AsyncDataSaver::saveFinished,
                             [&ok](const AsyncDataSaver::Outcome &outcome) { ok = outcome.ok; });
            AsyncDataSaver::Request plain;
            plain.targetPath = ours;
            saver.save(store, plain);
            saver.waitForIdle();
            return ok;
        });
    };
    // Calm and busy, before the bare steps: their QJsonDocument work leaves
    // some 500 MiB resident that no start of the program has, and a step's
    // peak is the whole process's.
    Step windowSaves[2];
    for (const bool busy : {false, true}) {
        auto spinners = BenchTiming::startRound(busy);
        windowSaves[busy] = windowSave();
    }
    const Step bareSave = measure([&] {
        const QJsonObject document = JsonPersistence::contentToJson(JsonPersistence::snapshot(store));
        QFile file(bare);
        return file.open(QIODevice::WriteOnly)
               && file.write(QJsonDocument(document).toJson(QJsonDocument::Indented)) > 0;
    });
    const Step bareLoad = measure([&] {
        QFile file(bare);
        return file.open(QIODevice::ReadOnly) && QJsonDocument::fromJson(file.readAll()).isObject();
    });
    const bool same = [&] {
        QFile a(ours), b(bare);
        return a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
    }();

    line("bare QJsonDocument save (tree):", bareSave);
    std::printf("save time ratio ours/bare: %.2f; files byte-identical: %s\n", ourSave.seconds / bareSave.seconds,
                same ? "yes" : "NO");

    const auto bareAgain = [&] {
        return measure([&] {
            const QJsonObject document = JsonPersistence::contentToJson(JsonPersistence::snapshot(store));
            QFile file(bare);
            return file.open(QIODevice::WriteOnly)
                   && file.write(QJsonDocument(document).toJson(QJsonDocument::Indented)) > 0;
        });
    };
    for (const bool busy : {false, true}) {
        auto spinners = BenchTiming::startRound(busy);
        const Step window = windowSaves[busy];
        const Step anchor = busy ? bareAgain() : bareSave;
        spinners.reset();
        const char *when = busy ? BenchTiming::busyLabel() : "calm";
        line(busy ? "window's save, busy:" : "window's save, calm:", window);
        const double ratio = window.seconds / anchor.seconds;
        const double peak = double(window.peakKiB) / double(modelKiB);
        std::printf("window's save / bare save, %s: %.2f (%.2f s / %.2f s), limit 0.60: %s\n", when, ratio,
                    window.seconds, anchor.seconds, BenchTiming::verdict(ratio <= 0.6));
        std::printf("window's save peak, %s: %.2f x the loaded model, limit 1.15: %s\n", when, peak,
                    BenchTiming::verdict(peak <= 1.15));
    }
    std::printf("%-34s %6.2f s   peak %6.0f MiB\n", "our load:", ourLoad.seconds, mib(ourLoad.peakKiB));
    std::printf("%-34s %6.2f s   peak %6.0f MiB (read and parse only; the model stays loaded meanwhile)\n",
                "bare QJsonDocument read+parse:", bareLoad.seconds, mib(bareLoad.peakKiB));
    std::printf("loaded back: %lld bookings, %lld invoices\n", qlonglong(store.bookingCount()),
                qlonglong(store.invoiceCount()));

    // Load and bare parse side by side, three rounds each, in turns so that
    // a busy moment of the machine falls on both alike; calm, then with 8
    // busy processes beside.
    const auto median = [](std::vector<Step> steps) {
        std::sort(steps.begin(), steps.end(), [](const Step &a, const Step &b) { return a.seconds < b.seconds; });
        return steps[1];
    };
    const auto highest = [](const std::vector<Step> &steps) {
        qint64 peak = 0;
        for (const Step &step : steps)
            peak = std::max(peak, step.peakKiB);
        return peak;
    };
    constexpr double kLoadRatioLimit = 0.35;
    bool ratiosMet = true;
    for (const bool busy : {false, true}) {
        std::unique_ptr<BenchTiming::BusyMachine> machine;
        if (busy)
            machine = std::make_unique<BenchTiming::BusyMachine>();
        std::vector<Step> loads, parses;
        for (int round = 0; round < 3; ++round) {
            loads.push_back(measure([&] {
                DataStore again;
                return JsonPersistence::loadFromFileWithError(again, ours, error);
            }));
            parses.push_back(measure([&] {
                QFile file(ours);
                return file.open(QIODevice::ReadOnly) && QJsonDocument::fromJson(file.readAll()).isObject();
            }));
        }
        const QString load = BenchTiming::loadAverage();
        machine.reset();
        const char *what = busy ? BenchTiming::busyLabel() : "calm";
        const Step loaded = median(loads), parse = median(parses);
        std::printf("%s: load (parse + records + commit) median of 3: %.2f s, peak %.0f MiB\n", what,
                    loaded.seconds, mib(highest(loads)));
        std::printf("%s: bare QJsonDocument read+parse median of 3:   %.2f s, peak %.0f MiB\n", what, parse.seconds,
                    mib(highest(parses)));
        const double ratio = loaded.seconds / parse.seconds;
        ratiosMet = ratiosMet && ratio <= kLoadRatioLimit;
        std::printf("%s: load time / bare parse time: %.2f, limit %.2f: %s; peak memory load / bare parse: %.2f "
                    "(load %s)\n",
                    what, ratio, kLoadRatioLimit, BenchTiming::verdict(ratio <= kLoadRatioLimit),
                    double(highest(loads)) / double(highest(parses)), qPrintable(load));
    }

    // An apply of the settings window: one edited key into its group, then
    // the whole file through the save path the window's owner uses (save
    // file, then replace), on the calling thread as the window waits for it.
    std::vector<double> applies;
    AsyncDataSaver::Request request;
    request.targetPath = ours;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        store.setSettings(ModelData::BackupSettings, {{QStringLiteral("backup_interval"), 6 + round}});
        if (!AsyncDataSaver::writeNow(store.snapshot(), request).ok) {
            std::fprintf(stderr, "settings apply failed\n");
            return 1;
        }
        applies.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    std::sort(applies.begin(), applies.end());
    std::printf("settings apply (one key + whole file): median %.2f s, min %.2f s, max %.2f s (5 runs)\n",
                applies[2], applies.front(), applies.back());
    return same && ratiosMet ? 0 : 1;
}
