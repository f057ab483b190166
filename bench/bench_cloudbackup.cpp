// Timing of the cloud backup over the local folder provider: a backup of
// the ten-year fixture's data file beside `cp` and `sync` of the same file
// (at most as long), and the
// listing and pruning of a folder that holds 5,000 backups. Each figure is
// the median of several runs; the data file and the folders are on the
// temporary-files disk.

#include "benchmain.h"
#include "foundation/localtimezone.h"
#include "tenyearfixture.h"

#include "backup/cloudbackupprovider.h"
#include "backup/cloudbackupservice.h"
#include "backup/localfolderprovider.h"
#include "benchtiming.h"
#include "model/datastore.h"
#include "persistence/jsonpersistence.h"
#include "settings/cloudbackupkeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

double elapsedMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

LocalFolderProvider *localFolder(CloudBackupService &service)
{
    for (CloudBackupProvider *provider : service.providers()) {
        if (auto *local = qobject_cast<LocalFolderProvider *>(provider))
            return local;
    }
    return nullptr;
}

} // namespace

QUELMONT_BENCH(bench_cloudbackup)
{
    LocalTimeZone::pin(); // as the program does at its start
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("QuelmontBench"));
    QCoreApplication::setApplicationName(QStringLiteral("bench_cloudbackup"));
    CloudBackupKeys::openStore()->clear();

    QTemporaryDir work;
    const QString dataFile = work.filePath(QStringLiteral("quelmon_data.json"));
    {
        DataStore store;
        BenchFixture::buildTenYearModel(store);
        if (!JsonPersistence::saveToFile(store, dataFile)) {
            std::fprintf(stderr, "could not write the fixture\n");
            return 1;
        }
    }
    std::printf("data file: %.1f MB\n", double(QFileInfo(dataFile).size()) / 1048576.0);

    const int runs = 7;
    QDateTime clock(QDate(2026, 1, 1), QTime(0, 0));
    CloudBackupService service;
    service.setClock([&clock] { return clock; });
    // Calm, then with the machine busy.
    for (const bool busy : {false, true}) {
        auto spinners = BenchTiming::startRound(busy);
        std::vector<double> cp;
        std::vector<double> cpSynced;
        std::vector<double> backup;
        for (int run = 0; run < runs; ++run) {
            QTemporaryDir target;
            const QString copy = target.filePath(QStringLiteral("copy.json"));
            cp.push_back(elapsedMs([&] { QProcess::execute(QStringLiteral("cp"), {dataFile, copy}); }));
            // The save file puts its copy on the disk before it is renamed;
            // cp followed by sync of the copy does the same work.
            const QString synced = target.filePath(QStringLiteral("synced.json"));
            cpSynced.push_back(elapsedMs([&] {
                QProcess::execute(QStringLiteral("cp"), {dataFile, synced});
                QProcess::execute(QStringLiteral("sync"), {synced});
            }));
            QTemporaryDir folder;
            localFolder(service)->setFolderPath(folder.path());
            service.selectProvider(QStringLiteral("local_folder"));
            bool ok = false;
            const auto connection = QObject::connect(&service, &CloudBackupService::backupFinished,
                                                     [&ok](bool success, const QString &) { ok = success; });
            backup.push_back(elapsedMs([&] { service.backupNow(dataFile); }));
            QObject::disconnect(connection);
            if (!ok) {
                std::fprintf(stderr, "backup failed\n");
                return 1;
            }
            clock = clock.addSecs(1);
        }
        spinners.reset();
        const char *when = busy ? "busy" : "calm";
        std::printf("%s:\n", when);
        BenchTiming::report("cp of the data file", cp);
        BenchTiming::report("cp and sync of the data file", cpSynced);
        BenchTiming::report("backup of the data file", backup);
        // A backup is on disk when it is done, so its anchor is cp followed by
        // sync; plain cp ends in the page cache and is printed for reference.
        const double ratio = BenchTiming::median(backup) / BenchTiming::median(cpSynced);
        std::printf("backup / cp, %s: %.2f (reference)\n", when,
                    BenchTiming::median(backup) / BenchTiming::median(cp));
        std::printf("backup / (cp and sync), %s: %.2f, limit 1.0 -> %s\n", when, ratio,
                    BenchTiming::verdict(ratio <= 1.0));
    }

    // 5,000 backups in one folder: list them, then one backup that prunes
    // the folder down to the keep count.
    std::vector<double> listing;
    std::vector<double> pruning;
    const QString small = work.filePath(QStringLiteral("small.json"));
    {
        QFile shrink(small);
        shrink.open(QIODevice::WriteOnly);
        shrink.write("{\"next_id\": 1}");
    }
    for (int run = 0; run < 3; ++run) {
        QTemporaryDir folder;
        for (int n = 0; n < 5000; ++n) {
            QFile file(folder.filePath(QStringLiteral("quelmon_data_backup_2025%1_%2.json")
                                           .arg(n / 1000 + 1, 4, 10, QLatin1Char('0'))
                                           .arg(n, 6, 10, QLatin1Char('0'))));
            file.open(QIODevice::WriteOnly);
            file.write("{}");
        }
        localFolder(service)->setFolderPath(folder.path());
        int listed = 0;
        const auto connection = QObject::connect(
            &service, &CloudBackupService::listFinished,
            [&listed](bool, const QList<CloudBackupEntry> &entries, const QString &) { listed = int(entries.size()); });
        listing.push_back(elapsedMs([&] { service.refreshList(); }));
        QObject::disconnect(connection);
        service.setKeepCount(10);
        pruning.push_back(elapsedMs([&] { service.backupNow(small); }));
        clock = clock.addSecs(1);
        const qsizetype left = QDir(folder.path()).entryList(QDir::Files).size();
        if (listed != 5000 || left != 10) {
            std::fprintf(stderr, "listed %d, left %lld\n", listed, qlonglong(left));
            return 1;
        }
    }
    BenchTiming::report("list 5000 backups", listing);
    BenchTiming::report("backup and prune 5000 to 10", pruning);
    CloudBackupKeys::openStore()->clear();
    return 0;
}
