// The cloud backup service over the local folder provider: settings, the
// due test on an injected clock, backups with their names and retention,
// restores that never put a damaged copy in place, refusals while busy and
// the automatic backup. cmp and python3's json.tool check the files.

#include "backup/cloudbackupservice.h"
#include "support/testmain.h"

#include "backup/cloudbackupprovider.h"
#include "backup/localfolderprovider.h"
#include "backuptesting.h"
#include "model/datastore.h"
#include "persistence/jsonpersistence.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

using namespace BackupTesting;

namespace {

// The stamp 20261215_103000 in the expected names below comes from this time, so changing it means
// changing those names too.
const QDateTime kNow(QDate(2026, 12, 15), QTime(10, 30, 0));

// Small enough to be copied in one piece, so a transfer of it reports progress once; two tests
// count on that.
const QByteArray kDataFile = "{\n    \"next_id\": 7,\n    \"rooms\": [],\n    \"bookings\": []\n}\n";

// Returns the first provider that casts to the local folder type. Callers use the result without a
// null check, which holds as long as the service always lists a local folder, as
// aFreshStoreGivesTheDefaults checks.
LocalFolderProvider *localFolder(CloudBackupService &service)
{
    for (CloudBackupProvider *provider : service.providers()) {
        if (auto *local = qobject_cast<LocalFolderProvider *>(provider))
            return local;
    }
    return nullptr;
}

// A service with the local folder chosen, on a clock the test sets.
struct Fixture {
    // Backups go here, while the data file and the restore targets live in work. Both folders and
    // the clock are declared before the service, so they are still there when it is destroyed.
    QTemporaryDir folder;
    QTemporaryDir work;
    QDateTime clock = kNow;
    std::unique_ptr<CloudBackupService> service;
    QString dataFile;

    Fixture()
    {
        // Must come before the service is made, because the service takes its settings from the
        // store and would start with those of an earlier test.
        clearStore();
        service = std::make_unique<CloudBackupService>();
        // Reads the member on each call, so a test moves time on by assigning to clock. The
        // captured pointer ties the service to this one fixture object.
        service->setClock([this] { return clock; });
        localFolder(*service)->setFolderPath(folder.path());
        service->selectProvider(QStringLiteral("local_folder"));
        dataFile = work.filePath(QStringLiteral("quelmon_data.json"));
        writeBytes(dataFile, kDataFile);
    }
    // Hidden files are listed too, so that a temporary file left behind shows up in the
    // comparisons. The order is by name, which the expected lists rely on.
    QStringList backups() const
    {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
    QStringList workFiles() const { return QDir(work.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

} // namespace

// Drives the service through its public calls and reads the results from signal spies. No test
// waits or runs an event loop: the providers used here answer before the call returns, so a spy
// can be read on the next line. Each finished signal carries success first and its message last.
// The settings store is shared by all tests, so each has to start from an empty one.
class TestCloudBackupService : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test and before each row of a table, so what one row stores
    // cannot reach the next.
    void init() { clearStore(); }

    void aFreshStoreGivesTheDefaults()
    {
        CloudBackupService service;
        QCOMPARE(service.isEnabled(), false);
        QCOMPARE(service.frequency(), 0);
        QCOMPARE(service.backupOnClose(), true);
        QCOMPARE(service.keepCount(), 10);
        QVERIFY(!service.lastBackup().isValid());
        QVERIFY(!service.activeProvider());
        // The automatic backup is off by default, and then no timer is created at all.
        QVERIFY(!service.autoBackupTimer());
        QStringList ids;
        for (CloudBackupProvider *provider : service.providers())
            ids << provider->providerId();
        // The order counts as well as the ids, since the lists are compared item by item.
        QCOMPARE(ids, (QStringList{"google_drive", "dropbox", "onedrive", "local_folder"}));
    }

    void readsTheStoredSettings()
    {
        const auto store = CloudBackupKeys::openStore();
        store->setValue("enabled", true);
        store->setValue("frequency", 2);
        store->setValue("backup_on_close", false);
        store->setValue("keep_count", 150);
        store->setValue("last_backup", kNow);
        store->setValue("active_provider", "dropbox");
        // Written out before the service below is made, so that it finds these values and not the
        // defaults.
        store->sync();
        CloudBackupService service;
        QCOMPARE(service.isEnabled(), true);
        QCOMPARE(service.frequency(), 2);
        QCOMPARE(service.backupOnClose(), false);
        QCOMPARE(service.keepCount(), 150);
        QCOMPARE(service.lastBackup(), kNow);
        QCOMPARE(service.activeProvider()->providerId(), QStringLiteral("dropbox"));
        // Stored as enabled, the service starts its timer by itself; nobody calls setEnabled here.
        QVERIFY(service.autoBackupTimer());
        QVERIFY(service.autoBackupTimer()->isActive());
        // One hour in milliseconds. The timer only sets how often the service looks; whether a
        // backup is due is decided by isBackupDue.
        QCOMPARE(service.autoBackupTimer()->interval(), 3600000);
    }

    void isDueByItsFrequency_data()
    {
        QTest::addColumn<int>("frequency");
        QTest::addColumn<QDateTime>("last");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("due");
        const auto at = [](int y, int m, int d, int h, int min) { return QDateTime(QDate(y, m, d), QTime(h, min)); };
        // The first column is the frequency as stored: 0 is daily, 1 weekly, 2 monthly. An invalid
        // last time means there has been no backup yet, and that is due at each of the three.
        QTest::newRow("never, daily") << 0 << QDateTime() << kNow << true;
        QTest::newRow("never, weekly") << 1 << QDateTime() << kNow << true;
        QTest::newRow("never, monthly") << 2 << QDateTime() << kNow << true;
        // Daily goes by calendar date, not by 24 hours: one minute apart but on different dates is
        // due, while nearly a whole day within the same date, in the next row, is not.
        QTest::newRow("daily 23:59 then 00:00") << 0 << at(2026, 12, 14, 23, 59) << at(2026, 12, 15, 0, 0) << true;
        QTest::newRow("daily 00:01 then 23:59") << 0 << at(2026, 12, 15, 0, 1) << at(2026, 12, 15, 23, 59) << false;
        QTest::newRow("weekly six days") << 1 << at(2026, 12, 9, 0, 0) << at(2026, 12, 15, 23, 59) << false;
        // From 8 to 15 December is seven dates, so it is due although only six days and one minute
        // have passed. In the row above nearly seven days have passed, but they span only six
        // dates.
        QTest::newRow("weekly seven days") << 1 << at(2026, 12, 8, 23, 59) << at(2026, 12, 15, 0, 0) << true;
        // Monthly does look at the time of day. A month after 31 January, 10:00 is 28 February,
        // 10:00, the last day that month has, so 9:59 is one minute early.
        QTest::newRow("monthly 31 Jan, 28 Feb early") << 2 << at(2027, 1, 31, 10, 0) << at(2027, 2, 28, 9, 59) << false;
        QTest::newRow("monthly 31 Jan, 28 Feb") << 2 << at(2027, 1, 31, 10, 0) << at(2027, 2, 28, 10, 0) << true;
        // 2028 has a 29 February, so the month after 31 January ends a day later than in 2027.
        QTest::newRow("leap year, 28 Feb") << 2 << at(2028, 1, 31, 10, 0) << at(2028, 2, 28, 10, 0) << false;
        QTest::newRow("leap year, 29 Feb") << 2 << at(2028, 1, 31, 10, 0) << at(2028, 2, 29, 10, 0) << true;
        // An unknown frequency is never due, even after years. It also shows that setFrequency
        // keeps the 5: had it been ignored, the default of daily would make this row due.
        QTest::newRow("frequency 5") << 5 << at(2020, 1, 1, 0, 0) << kNow << false;
    }
    void isDueByItsFrequency()
    {
        QFETCH(int, frequency);
        QFETCH(QDateTime, last);
        QFETCH(QDateTime, now);
        QFETCH(bool, due);
        CloudBackupService service;
        service.setClock([now] { return now; });
        service.setFrequency(frequency);
        service.setLastBackup(last);
        QCOMPARE(service.isBackupDue(), due);
    }

    void settersIgnoreEqualAndInvalidValues()
    {
        CloudBackupService service;
        QSignalSpy changed(&service, &CloudBackupService::settingsChanged);
        // The setter refuses zero and negative counts. Zero can still come from the store, where
        // it turns retention off.
        service.setKeepCount(0);
        service.setKeepCount(-3);
        // From here on the values equal the defaults, so these calls must neither signal nor save.
        service.setKeepCount(10);
        service.setFrequency(0);
        service.setBackupOnClose(true);
        service.setEnabled(false);
        QCOMPARE(changed.count(), 0);
        // Checks the store as well as the signal: an ignored call does not even write the default.
        QVERIFY(!CloudBackupKeys::openStore()->contains("keep_count"));

        service.setKeepCount(3);
        service.setFrequency(1);
        service.setBackupOnClose(false);
        QCOMPARE(changed.count(), 3);
        const auto store = CloudBackupKeys::openStore();
        QCOMPARE(store->value("keep_count").toInt(), 3);
        QCOMPARE(store->value("frequency").toInt(), 1);
        QCOMPARE(store->value("backup_on_close").toBool(), false);
        // No backup has run, yet last_backup is there: a change saves more than the setting that
        // changed. The provider is left out while none is chosen.
        QVERIFY(store->contains("last_backup"));
        QVERIFY(!store->contains("active_provider"));
    }

    void selectsProvidersById()
    {
        CloudBackupService service;
        QSignalSpy changed(&service, &CloudBackupService::providerChanged);
        service.selectProvider(QStringLiteral("nowhere"));
        QVERIFY(!service.activeProvider());
        QCOMPARE(changed.count(), 0);
        service.selectProvider(QStringLiteral("onedrive"));
        // Unlike the settings above, choosing the same provider again is signalled again, so two
        // calls give two signals.
        service.selectProvider(QStringLiteral("onedrive"));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(1).at(0).toString(), QStringLiteral("onedrive"));
        QCOMPARE(CloudBackupKeys::openStore()->value("active_provider").toString(), QStringLiteral("onedrive"));
        // An unknown id clears the earlier choice but sends no signal, so a listener of
        // providerChanged does not hear of it.
        service.selectProvider(QStringLiteral("nowhere"));
        QVERIFY(!service.activeProvider());
        QCOMPARE(changed.count(), 2);
    }

    void backsUpTheFileByteForByte()
    {
        Fixture f;
        QSignalSpy progress(f.service.get(), &CloudBackupService::backupProgress);
        QSignalSpy finished(f.service.get(), &CloudBackupService::backupFinished);
        f.service->backupNow(f.dataFile);
        QCOMPARE(finished.count(), 1);
        const QString name = QStringLiteral("quelmon_data_backup_20261215_103000.json");
        QVERIFY2(finished.at(0).at(0).toBool(), qPrintable(finished.at(0).at(1).toString()));
        QCOMPARE(finished.at(0).at(1).toString(), QStringLiteral("Sicherung erfolgreich: %1").arg(f.folder.filePath(name)));
        // The file fits in one piece, so there is a single report; its second argument is the full
        // size.
        QCOMPARE(progress.count(), 1);
        QCOMPARE(progress.at(0).at(1).toLongLong(), qint64(kDataFile.size()));
        QVERIFY(sameBytes(f.dataFile, f.folder.filePath(name)));
        QCOMPARE(f.service->lastBackup(), kNow);
        // The time of the backup comes from the injected clock and is saved at once, so the due
        // test still knows it after a restart.
        QCOMPARE(CloudBackupKeys::openStore()->value("last_backup").toDateTime(), kNow);
        QVERIFY(!f.service->isBusy());
    }

    void aSecondBackupOfTheSameSecondKeepsTheFirst()
    {
        Fixture f;
        QSignalSpy finished(f.service.get(), &CloudBackupService::backupFinished);
        f.service->backupNow(f.dataFile);
        const QString first = f.folder.filePath("quelmon_data_backup_20261215_103000.json");
        const QByteArray firstBytes = readBytes(first);
        // The new content makes an overwritten first backup show up in the comparison below.
        QVERIFY(writeBytes(f.dataFile, "{\"next_id\": 8}"));
        // The hour repeated when summer time ends gives the same stamp too.
        f.service->backupNow(f.dataFile);
        f.service->backupNow(f.dataFile);
        QCOMPARE(finished.count(), 3);
        QCOMPARE(f.backups(), (QStringList{"quelmon_data_backup_20261215_103000.json",
                                           "quelmon_data_backup_20261215_103000_2.json",
                                           "quelmon_data_backup_20261215_103000_3.json"}));
        QCOMPARE(readBytes(first), firstBytes);
        QVERIFY(sameBytes(f.dataFile, f.folder.filePath("quelmon_data_backup_20261215_103000_2.json")));
    }

    void aPathWithoutSuffixIsStoredAsJson()
    {
        Fixture f;
        const QString bare = f.work.filePath(QStringLiteral("daten"));
        QVERIFY(writeBytes(bare, kDataFile));
        // The name announced beforehand must be the one the file then gets, which the folder
        // listing below confirms.
        QCOMPARE(f.service->backupFileName(bare), QStringLiteral("daten_backup_20261215_103000.json"));
        f.service->backupNow(bare);
        QCOMPARE(f.backups(), QStringList{"daten_backup_20261215_103000.json"});
    }

    void retentionDeletesOnlyItsOwnOldestBackups()
    {
        Fixture f;
        QStringList older;
        for (int day = 1; day <= 12; ++day) {
            // The day is padded to two digits, so day 1 gives 20261201 and the names sort by date.
            const QString name = QStringLiteral("quelmon_data_backup_202612%1_080000.json").arg(day, 2, 10, QLatin1Char('0'));
            older << name;
            QVERIFY(writeBytes(f.folder.filePath(name), kDataFile));
            QFile file(f.folder.filePath(name));
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The file time is set to match the stamp in the name, so both give the same order of
            // age. Otherwise all twelve files would look as if they had been written just now.
            // setFileTime needs the file to be open.
            QVERIFY(file.setFileTime(QDateTime(QDate(2026, 12, day), QTime(8, 0)), QFileDevice::FileModificationTime));
        }
        // The user's own files in the same folder.
        QVERIFY(writeBytes(f.folder.filePath("notes.json"), "{}"));
        QVERIFY(writeBytes(f.folder.filePath("old.bak"), "x"));
        QSignalSpy deleted(f.service.get(), &CloudBackupService::deleteFinished);
        QSignalSpy listed(f.service.get(), &CloudBackupService::listFinished);
        f.service->backupNow(f.dataFile);

        // Twelve old backups and the new one make 13, and the default keeps 10, so the three
        // oldest go: days 4 to 12 remain beside the new one. The two files of the user are neither
        // counted nor deleted.
        QStringList expected = older.mid(3);
        expected << "notes.json" << "old.bak" << "quelmon_data_backup_20261215_103000.json";
        expected.sort();
        QCOMPARE(f.backups(), expected);
        // The retention's own list and deletions are not the service's.
        QCOMPARE(deleted.count(), 0);
        QCOMPARE(listed.count(), 0);
    }

    void aKeepCountOfZeroTurnsRetentionOff()
    {
        // Written straight to the store because setKeepCount refuses zero. The fixture cannot be
        // used here, as it clears the store before it makes its service.
        CloudBackupKeys::openStore()->setValue("keep_count", 0);
        QTemporaryDir folder;
        QTemporaryDir work;
        CloudBackupService service;
        service.setClock([] { return kNow; });
        localFolder(service)->setFolderPath(folder.path());
        service.selectProvider(QStringLiteral("local_folder"));
        QCOMPARE(service.keepCount(), 0);
        for (int n = 0; n < 3; ++n)
            QVERIFY(writeBytes(folder.filePath(QStringLiteral("d_backup_2026010%1_000000.json").arg(n + 1)), "{}"));
        QVERIFY(writeBytes(work.filePath("d.json"), kDataFile));
        service.backupNow(work.filePath("d.json"));
        // Three older backups and the new one. Zero taken as a plain count would have left none of
        // them.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 4);
    }

    void failuresAndRefusalsAreReported()
    {
        CloudBackupService service;
        QSignalSpy backup(&service, &CloudBackupService::backupFinished);
        QSignalSpy restore(&service, &CloudBackupService::restoreFinished);
        QSignalSpy list(&service, &CloudBackupService::listFinished);
        QSignalSpy removed(&service, &CloudBackupService::deleteFinished);
        // Without a provider each call still answers through its own finished signal, so a caller
        // that waits for one is not left hanging.
        service.backupNow(QStringLiteral("/x/d.json"));
        service.restore(QStringLiteral("b.json"), QStringLiteral("/x/r.json"));
        service.refreshList();
        service.deleteBackup(QStringLiteral("b.json"));
        const QString none = QStringLiteral("Kein Anbieter ausgewählt.");
        QCOMPARE(backup.at(0).at(1).toString(), none);
        QCOMPARE(restore.at(0).at(1).toString(), none);
        // The message is the third argument here, not the second as in the other three signals.
        QCOMPARE(list.at(0).at(2).toString(), none);
        QCOMPARE(removed.at(0).at(1).toString(), none);
        QVERIFY(!backup.at(0).at(0).toBool() && !restore.at(0).at(0).toBool() && !list.at(0).at(0).toBool()
                && !removed.at(0).at(0).toBool());

        // An online placeholder passes its own text on.
        service.selectProvider(QStringLiteral("dropbox"));
        service.backupNow(QStringLiteral("/x/d.json"));
        QCOMPARE(backup.at(1).at(0).toBool(), false);
        QCOMPARE(backup.at(1).at(1).toString(), QStringLiteral("Nicht authentifiziert bei Dropbox."));
        // A failed attempt must neither count as a backup nor leave the service marked as busy.
        QVERIFY(!service.lastBackup().isValid());
        QVERIFY(!service.isBusy());
    }

    void aFailedBackupChangesNothing()
    {
        Fixture f;
        const QString folder = f.folder.path();
        localFolder(*f.service)->setFolderPath(f.work.filePath("quelmon_data.json")); // a file, no folder
        QSignalSpy finished(f.service.get(), &CloudBackupService::backupFinished);
        f.service->backupNow(f.dataFile);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), false);
        QVERIFY(finished.at(0).at(1).toString().startsWith("Zielordner nicht konfiguriert oder nicht erreichbar: "));
        QVERIFY(!f.service->lastBackup().isValid());
        // Since the last backup time is not touched, the backup stays due and the next check tries
        // again.
        QVERIFY(f.service->isBackupDue());
        Q_UNUSED(folder);
    }

    void aSecondTransferIsRefusedWhileOneRuns()
    {
        Fixture f;
        QVERIFY(writeBytes(f.folder.filePath("x_backup_20261201_000000.json"), kDataFile));
        QSignalSpy backup(f.service.get(), &CloudBackupService::backupFinished);
        QSignalSpy restore(f.service.get(), &CloudBackupService::restoreFinished);
        bool inBackup = true;
        // Progress is reported in the middle of a transfer.
        connect(f.service.get(), &CloudBackupService::backupProgress, this, [&] {
            // Runs inside the outer call, while the service is busy. Restores report through
            // backupProgress too, so the flag tells which half of the test is running. Both calls
            // must be refused at once, or they would start a transfer within a transfer.
            if (inBackup) {
                f.service->restore(QStringLiteral("x_backup_20261201_000000.json"), f.work.filePath("r.json"));
                f.service->backupNow(f.dataFile);
            } else {
                f.service->backupNow(f.dataFile);
                f.service->restore(QStringLiteral("x_backup_20261201_000000.json"), f.work.filePath("r.json"));
            }
        });
        f.service->backupNow(f.dataFile);
        QCOMPARE(restore.count(), 1);
        // The text names the operation that was asked for, not the one that is running: a restore
        // is refused here while a backup runs.
        QCOMPARE(restore.at(0).at(1).toString(), QStringLiteral("Wiederherstellung läuft bereits."));
        QCOMPARE(backup.count(), 2);
        // The refusal comes first, because it is sent while the outer backup is still at work; the
        // success of that backup follows as the second signal.
        QCOMPARE(backup.at(0).at(1).toString(), QStringLiteral("Sicherung läuft bereits."));
        QVERIFY(backup.at(1).at(0).toBool()); // the running one finished normally

        inBackup = false;
        f.service->restore(QStringLiteral("x_backup_20261201_000000.json"), f.work.filePath("r.json"));
        // The indexes go on from the first half: backup 2 and restore 1 are the refusals sent
        // during this restore, and restore 2 is its own success.
        QCOMPARE(backup.at(2).at(1).toString(), QStringLiteral("Sicherung läuft bereits."));
        QCOMPARE(restore.at(1).at(1).toString(), QStringLiteral("Wiederherstellung läuft bereits."));
        QVERIFY(restore.at(2).at(0).toBool());
        QVERIFY(!f.service->isBusy());
    }

    void restoresACopyThatReadsAsADataFile()
    {
        Fixture f;
        f.service->backupNow(f.dataFile);
        const QString name = QStringLiteral("quelmon_data_backup_20261215_103000.json");
        const QString target = f.work.filePath(QStringLiteral("Quelmont_restored.json"));
        // The spies are set up after the backup, so they count only what the restore sends.
        QSignalSpy restore(f.service.get(), &CloudBackupService::restoreFinished);
        QSignalSpy progress(f.service.get(), &CloudBackupService::backupProgress);
        f.service->restore(name, target);
        QCOMPARE(restore.count(), 1);
        QVERIFY2(restore.at(0).at(0).toBool(), qPrintable(restore.at(0).at(1).toString()));
        QCOMPARE(restore.at(0).at(1).toString(), QStringLiteral("Wiederherstellung erfolgreich: %1").arg(target));
        QCOMPARE(progress.count(), 1);
        QVERIFY(sameBytes(f.folder.filePath(name), target));
        QByteArray output;
        // A second, independent parser has to accept the file; exit code 0 means that it did.
        QCOMPARE(runTool(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("json.tool"), target}, &output), 0);
        QVERIFY(output.contains("\"next_id\": 7"));
        // Nothing left beside it; the last backup is untouched.
        QCOMPARE(f.workFiles(), (QStringList{"Quelmont_restored.json", "quelmon_data.json"}));
        // A restore is not a backup and must not move the time from which the next one is due.
        QCOMPARE(f.service->lastBackup(), kNow);
    }

    void restoresTheCompressedDataFile()
    {
        Fixture f;
        DataStore store;
        // Saved straight into the backup folder under a backup name. The check made before a
        // restore has to read this compressed form as well as plain JSON.
        QVERIFY(JsonPersistence::saveCompressed(store, f.folder.filePath("d_backup_20261201_000000.vzip")));
        const QString target = f.work.filePath(QStringLiteral("restored.vzip"));
        QSignalSpy restore(f.service.get(), &CloudBackupService::restoreFinished);
        f.service->restore(QStringLiteral("d_backup_20261201_000000.vzip"), target);
        QVERIFY2(restore.at(0).at(0).toBool(), qPrintable(restore.at(0).at(1).toString()));
        QVERIFY(sameBytes(f.folder.filePath("d_backup_20261201_000000.vzip"), target));
    }

    // The target keeps what it held whenever the restore fails.
    void aFailedRestoreLeavesTheTargetAsItWas_data()
    {
        QTest::addColumn<QString>("backup");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // TARGET and SOURCE stand for paths in temporary folders that are known only when the row
        // runs; the test replaces them.
        const QString unreadable = QStringLiteral("Fehler beim Wiederherstellen: TARGET (Die Sicherung ist keine lesbare Datendatei)");
        // The JSON breaks off in the middle, as after an interrupted copy.
        QTest::newRow("damaged") << "x_backup_20261201_000000.json" << QByteArray("{\"next_id\": 7, \"rooms\": [")
                                 << unreadable;
        // The name is acceptable, so it is the content that gets this file refused. The length is
        // given because the text contains a zero byte, at which QByteArray would otherwise stop.
        QTest::newRow("foreign") << "photo.bak" << QByteArray("SQLite format 3\0", 16) << unreadable;
        // The database forms are neither listed nor fetched.
        QTest::newRow("database form") << "quelmon_data_backup_20261201_000000.sqlite"
                                       << QByteArray("SQLite format 3\0", 16)
                                       << "Sicherungsdatei nicht gefunden: quelmon_data_backup_20261201_000000.sqlite";
        // An empty name here makes the test ask for missing.json. A file that is merely absent is
        // reported with its full path, while a refused name is repeated just as it was given.
        QTest::newRow("not there") << "" << QByteArray() << "Sicherungsdatei nicht gefunden: SOURCE";
        QTest::newRow("outside the folder") << "../quelmon_data.json" << QByteArray()
                                            << "Sicherungsdatei nicht gefunden: ../quelmon_data.json";
    }
    void aFailedRestoreLeavesTheTargetAsItWas()
    {
        QFETCH(QString, backup);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        Fixture f;
        // Rows without content put no file in place. For the name that leads outside the folder,
        // writing one would create it outside the backup folder.
        if (!content.isEmpty())
            QVERIFY(writeBytes(f.folder.filePath(backup), content));
        if (backup.isEmpty())
            backup = QStringLiteral("missing.json");
        const QString target = f.work.filePath(QStringLiteral("target.json"));
        QVERIFY(writeBytes(target, "{\"kept\": true}"));
        QSignalSpy restore(f.service.get(), &CloudBackupService::restoreFinished);
        f.service->restore(backup, target);
        QCOMPARE(restore.count(), 1);
        QCOMPARE(restore.at(0).at(0).toBool(), false);
        message.replace(QStringLiteral("TARGET"), target).replace(QStringLiteral("SOURCE"), f.folder.filePath(backup));
        QCOMPARE(restore.at(0).at(1).toString(), message);
        QCOMPARE(readBytes(target), QByteArray("{\"kept\": true}"));
        // The whole folder is compared, so a partly written or temporary copy left beside the
        // target would fail the test.
        QCOMPARE(f.workFiles(), (QStringList{"quelmon_data.json", "target.json"}));
        QVERIFY(!f.service->isBusy());
    }

    void aRestoreThatCannotBeWrittenFails()
    {
        Fixture f;
        f.service->backupNow(f.dataFile);
        const QString name = QStringLiteral("quelmon_data_backup_20261215_103000.json");
        QSignalSpy restore(f.service.get(), &CloudBackupService::restoreFinished);
        // A file where the target's folder should be.
        const QString underAFile = f.dataFile + QStringLiteral("/restored.json");
        f.service->restore(name, underAFile);
        QCOMPARE(restore.at(0).at(0).toBool(), false);
        QCOMPARE(restore.at(0).at(1).toString(),
                 QStringLiteral("Zieldatei kann nicht geschrieben werden: %1 (Ein Teil des Pfads ist kein Ordner)").arg(underAFile));

        FullDisk disk;
        QVERIFY2(disk.isMounted(), "mounting a tmpfs needs root");
        const QString target = disk.path() + QStringLiteral("/restored.json");
        QVERIFY(writeBytes(target, "{\"kept\": true}"));
        QVERIFY(writeBytes(f.dataFile, pattern(200000)));
        f.service->backupNow(f.dataFile);
        // The clock has not moved since the first backup, so the second one gets the suffix _2.
        const QString big = QStringLiteral("quelmon_data_backup_20261215_103000_2.json");
        QVERIFY(QFileInfo::exists(f.folder.filePath(big)));
        // Filled only now, because the target with its old content had to be written first. The
        // backup itself lies on another disk and is not affected.
        disk.fill();
        f.service->restore(big, target);
        QCOMPARE(restore.count(), 2);
        QCOMPARE(restore.at(1).at(0).toBool(), false);
        // Leaves the exact wording of the failure open and only rules out a report of success.
        QVERIFY(!restore.at(1).at(1).toString().startsWith(QStringLiteral("Wiederherstellung erfolgreich")));
        // The old content has to survive, so the target must not be emptied before the new copy is
        // complete.
        QCOMPARE(readBytes(target), QByteArray("{\"kept\": true}"));
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{".filler", "restored.json"}));
    }

    void theHourlyCheckBacksUpWhenDue()
    {
        Fixture f;
        QSignalSpy finished(f.service.get(), &CloudBackupService::backupFinished);
        // Switched on now, the hourly check runs from now on.
        QVERIFY(!f.service->autoBackupTimer());
        // Switching on creates and starts the timer but does not back up by itself: the first
        // signal comes from the call below.
        f.service->setEnabled(true);
        QVERIFY(f.service->autoBackupTimer() && f.service->autoBackupTimer()->isActive());
        QCOMPARE(f.service->autoBackupTimer()->interval(), 3600000);

        // No backup has been made yet, so one is due, but nobody has said which file to save. That
        // is reported as a failure and not passed over in silence.
        f.service->runAutoBackup();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(1).toString(), QStringLiteral("Auto-Backup: kein Quelldatei-Pfad konfiguriert."));

        f.service->setSourceFileProvider([&f] { return f.dataFile; });
        // Sends the timer's own signal by name, so the test also covers its connection to the
        // backup without waiting an hour.
        QVERIFY(QMetaObject::invokeMethod(f.service->autoBackupTimer(), "timeout"));
        QCOMPARE(finished.count(), 2);
        QVERIFY(finished.at(1).at(0).toBool());
        QCOMPARE(f.backups().size(), 1);

        // Not due again the same day; due the next.
        f.service->runAutoBackup();
        // A check that finds nothing due sends no signal at all, so the count stays at two.
        QCOMPARE(finished.count(), 2);
        // A new date makes the daily backup due again and also gives the file a new stamp, so two
        // backups lie in the folder.
        f.clock = kNow.addDays(1);
        f.service->runAutoBackup();
        QCOMPARE(finished.count(), 3);
        QCOMPARE(f.backups().size(), 2);

        // Switched off, the timer may run on but backs up nothing.
        f.service->setEnabled(false);
        // By the clock a backup is due again, so only the switch can hold it back. Both the
        // timer's path and backupIfDue have to respect it.
        f.clock = kNow.addDays(2);
        f.service->runAutoBackup();
        f.service->backupIfDue(f.dataFile);
        QCOMPARE(finished.count(), 3);
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestCloudBackupService)
#include "TestCloudBackupService.moc"
