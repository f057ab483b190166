// The auto-save's backup copy of the ten-year fixture's data file beside
// `cp` and `sync` of the same file, in turns in the same run (at most as
// long), and the whole auto-save with and without its backup (which also
// prunes the oldest copy). Calm, then with 8 cores busy (every core on a
// smaller machine); run it under `taskset -c 0,1` for two cores, where the processor time of
// each copy (printed beside) decides the race. The copy is checked against
// the writer's size and sum as the auto-save gives them. "--file <path>":
// that data file instead of the built fixture (bench_persistence --keep
// leaves one).

#include "benchmain.h"
#include "benchtiming.h"
#include "tenyearfixture.h"

#include "foundation/localtimezone.h"
#include "model/datastore.h"
#include "persistence/asyncdatasaver.h"
#include "persistence/backuprotation.h"
#include "persistence/jsonpersistence.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include <sys/resource.h>

namespace {

double elapsedMs(const std::function<bool()> &work, bool *ok)
{
    QElapsedTimer timer;
    timer.start();
    *ok = work() && *ok;
    return double(timer.nsecsElapsed()) / 1e6;
}

// Processor time in ms: of this process, the copy's helper threads with
// it (system time included, where the kernel's copy is counted), and of
// the children that were waited for.
double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

} // namespace

QUELMONT_BENCH(bench_autosave_backup)
{
    LocalTimeZone::pin(); // as the program does at its start
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir work;
    const QString dataFile = work.filePath(QStringLiteral("quelmon_data.json"));

    DataStore store;
    const int given = int(app.arguments().indexOf(QStringLiteral("--file")));
    if (given > 0 && given + 1 < app.arguments().size()) {
        QString error;
        if (!QFile::copy(app.arguments().at(given + 1), dataFile)
            || !JsonPersistence::loadFromFileWithError(store, dataFile, error)) {
            std::fprintf(stderr, "could not read %s\n", qPrintable(app.arguments().at(given + 1)));
            return 1;
        }
    } else {
        BenchFixture::buildTenYearModel(store);
        if (!JsonPersistence::saveToFile(store, dataFile)) {
            std::fprintf(stderr, "could not write the fixture\n");
            return 1;
        }
    }
    std::printf("data file: %.1f MB\n", double(QFileInfo(dataFile).size()) / 1048576.0);

    // What the auto-save's writer hands the backup: the same bytes, read
    // once here outside the clock.
    BackupRotation::Saved saved;
    QString error;
    if (!BackupRotation::describe(dataFile, &saved, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    AsyncDataSaver::Request plain;
    plain.targetPath = work.filePath(QStringLiteral("autosaved.json"));
    AsyncDataSaver::Request withBackup = plain;
    withBackup.withBackup = true;
    withBackup.backupFolder = work.filePath(QStringLiteral("autosave-backups"));
    // Two copies kept: from the third run on, the auto-save also prunes
    // one, as in the program (on a disk mounted with discard that alone
    // takes about as long as the copy).
    withBackup.backupLimit = 2;

    const int runs = 5;
    QDateTime clock(QDate(2026, 1, 1), QTime(0, 0));
    bool met = true;
    bool ok = true;
    for (const bool busy : {false, true}) {
        auto spinners = BenchTiming::startRound(busy);
        std::vector<double> cpSynced, backup, saveAlone, saveWithBackup, cpCpu, backupCpu;
        for (int run = 0; run < runs && ok; ++run) {
            {
                QTemporaryDir target;
                const QString copy = target.filePath(QStringLiteral("synced.json"));
                const double cpuBefore = childrenCpuMs();
                cpSynced.push_back(elapsedMs(
                    [&] {
                        return QProcess::execute(QStringLiteral("cp"), {dataFile, copy}) == 0
                               && QProcess::execute(QStringLiteral("sync"), {copy}) == 0;
                    },
                    &ok));
                cpCpu.push_back(childrenCpuMs() - cpuBefore);
            }
            {
                // Into a folder of its own, removed outside the clock as
                // cp's copy is: the copy alone, no pruning.
                QTemporaryDir folder;
                const double cpuBefore = processCpuMs();
                backup.push_back(elapsedMs(
                    [&] {
                        const BackupRotation::Result made =
                            BackupRotation::writeRotatingBackup(dataFile, saved, folder.path(), 2, clock);
                        if (!made.ok)
                            std::fprintf(stderr, "backup: %s\n", qPrintable(made.error));
                        return made.ok;
                    },
                    &ok));
                backupCpu.push_back(processCpuMs() - cpuBefore);
            }
            clock = clock.addSecs(1);
            saveAlone.push_back(
                elapsedMs([&] { return AsyncDataSaver::writeNow(store.snapshot(), plain).ok; }, &ok));
            saveWithBackup.push_back(elapsedMs(
                [&] {
                    const AsyncDataSaver::Outcome outcome = AsyncDataSaver::writeNow(store.snapshot(), withBackup);
                    return outcome.ok && outcome.backup.ok;
                },
                &ok));
        }
        const QString load = BenchTiming::loadAverage();
        spinners.reset();
        if (!ok) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        const char *when = busy ? BenchTiming::busyLabel() : "calm";
        std::printf("%s (load at the end %s):\n", when, qPrintable(load));
        BenchTiming::report("cp and sync of the data file", cpSynced);
        BenchTiming::report("auto-save's backup copy", backup);
        std::printf("processor time, median: cp and sync %.0f ms, backup copy %.0f ms\n",
                    BenchTiming::median(cpCpu), BenchTiming::median(backupCpu));
        BenchTiming::report("auto-save without backup", saveAlone);
        BenchTiming::report("auto-save with backup", saveWithBackup);
        const double ratio = BenchTiming::median(backup) / BenchTiming::median(cpSynced);
        met = met && ratio <= 1.0;
        std::printf("backup copy / (cp and sync), %s: %.2f, limit 1.0 -> %s\n", when, ratio,
                    BenchTiming::verdict(ratio <= 1.0));
        std::printf("auto-save with backup / without, %s: %.2f (reference)\n", when,
                    BenchTiming::median(saveWithBackup) / BenchTiming::median(saveAlone));
    }
    return met ? 0 : 1;
}
