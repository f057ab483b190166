// The background saver: same bytes as the plain writer, one save at a time
// with the newest snapshot winning, backup copies on auto-save, failures
// that leave the data file alone.

#include "jsoncheck.h"
#include "model/referencedata.h"
#include "support/testmain.h"

#include "persistence/asyncdatasaver.h"
#include "persistence/jsonpersistence.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QElapsedTimer>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

class TestAsyncDataSaver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writesTheWritersBytesAndLeavesNoSaveFile();
    void snapshotIsTakenWhenAsked();
    void burstOfSavesEndsWithNewestSnapshot();
    void waitingSaveTakesItsSnapshotWhenItsTurnComes();
    void newerSaveStopsTheOutdatedWrite();
    void autoSaveMakesBackupCopy();
    void failedWriteKeepsDataFile();
    void savesNeverWidenRights_data();
    void savesNeverWidenRights();
    void savesOnAThreadThatGivesWay();

private:
    static QByteArray readFile(const QString &path);
    // The requests the outcomes answer, each a written one; empty when one failed.
    static QSet<quint64> writtenAndCovered(const QSignalSpy &spy);
    static void addRoom(DataStore &store, const QString &name);
    // "Zimmer 0" to "Zimmer <count - 1>": a model whose write takes a while.
    static void addRooms(DataStore &store, int count);
    static AsyncDataSaver::Request plain(const QString &target)
    {
        AsyncDataSaver::Request request;
        request.targetPath = target;
        return request;
    }
};

void TestAsyncDataSaver::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

QByteArray TestAsyncDataSaver::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QSet<quint64> TestAsyncDataSaver::writtenAndCovered(const QSignalSpy &spy)
{
    QSet<quint64> answered;
    for (const QList<QVariant> &signal : spy) {
        const auto outcome = signal.first().value<AsyncDataSaver::Outcome>();
        if (!outcome.ok)
            return {};
        answered.insert(outcome.id);
        for (const quint64 covered : outcome.covered)
            answered.insert(covered);
    }
    return answered;
}

void TestAsyncDataSaver::addRooms(DataStore &store, int count)
{
    for (int i = 0; i < count; ++i)
        addRoom(store, QStringLiteral("Zimmer %1").arg(i));
}

void TestAsyncDataSaver::addRoom(DataStore &store, const QString &name)
{
    Room room;
    room.name = name;
    store.reference().addRoom(room);
}

void TestAsyncDataSaver::writesTheWritersBytesAndLeavesNoSaveFile()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("quelmon_data.json");
    DataStore store;
    addRoom(store, "101");
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("previous");
    old.close();

    AsyncDataSaver saver;
    QSignalSpy spy(&saver, &AsyncDataSaver::saveFinished);
    const quint64 id = saver.save(store, plain(target));
    saver.waitForIdle();
    QCOMPARE(spy.size(), 1);
    const auto outcome = spy.first().first().value<AsyncDataSaver::Outcome>();
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    QCOMPARE(outcome.id, id);
    QVERIFY(!outcome.backupRequested);
    QCOMPARE(readFile(target), JsonPersistence::serialize(store));
    QVERIFY(!QFile::exists(AsyncDataSaver::savePathFor(target)));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"quelmon_data.json"});
    JSONCHECK_VERIFY(JsonCheck::checkKeysSorted(target));
}

void TestAsyncDataSaver::snapshotIsTakenWhenAsked()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("data.json");
    DataStore store;
    addRoom(store, "Before");
    const QByteArray before = JsonPersistence::serialize(store);

    AsyncDataSaver saver;
    saver.save(store, plain(target));
    // Changes after the request are not part of that save.
    for (int i = 0; i < 50; ++i)
        addRoom(store, QStringLiteral("After %1").arg(i));
    saver.waitForIdle();
    QCOMPARE(readFile(target), before);
}

void TestAsyncDataSaver::burstOfSavesEndsWithNewestSnapshot()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("data.json");
    DataStore store;
    addRooms(store, 3000);

    AsyncDataSaver saver;
    QSignalSpy spy(&saver, &AsyncDataSaver::saveFinished);
    QSet<quint64> asked;
    for (int i = 0; i < 20; ++i) {
        store.setSettings(ModelData::BackupSettings, {{"marker", i}});
        asked.insert(saver.save(store, plain(target)));
    }
    QVERIFY(saver.isBusy());
    saver.waitForIdle();
    QVERIFY(!saver.isBusy());

    // Every request is answered once, as written or as replaced by a newer
    // snapshot; waiting snapshots were merged, so fewer writes happened.
    QCOMPARE(writtenAndCovered(spy), asked);
    QVERIFY(spy.size() < 20);
    QCOMPARE(readFile(target), JsonPersistence::serialize(store));
}

void TestAsyncDataSaver::waitingSaveTakesItsSnapshotWhenItsTurnComes()
{
    QTemporaryDir dir;
    const QString first = dir.filePath("first.json");
    const QString second = dir.filePath("second.json");
    DataStore store;
    addRooms(store, 20000);
    const QByteArray asFirstAsked = JsonPersistence::serialize(store);

    AsyncDataSaver saver;
    saver.save(store, plain(first)); // written at once, for a good while
    addRoom(store, "Nach dem ersten");
    QVERIFY(store.roomList().isDetached()); // the change copied the list once
    saver.save(store, plain(second));
    // The waiting save holds no snapshot: the next change copies nothing,
    // and it is still part of the second file.
    QVERIFY(store.roomList().isDetached());
    addRoom(store, "Vor dem zweiten");
    QVERIFY(saver.isBusy());
    saver.waitForIdle();
    QCOMPARE(readFile(first), asFirstAsked);
    QCOMPARE(readFile(second), JsonPersistence::serialize(store));
}

void TestAsyncDataSaver::newerSaveStopsTheOutdatedWrite()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("data.json");
    const QString backups = dir.filePath("backups");
    DataStore store;
    addRooms(store, 40000);
    AsyncDataSaver saver;
    QElapsedTimer timer;
    timer.start();
    saver.save(store, plain(target));
    saver.waitForIdle();
    const qint64 oneWrite = std::max<qint64>(timer.elapsed(), 10);
    QSignalSpy spy(&saver, &AsyncDataSaver::saveFinished);

    // An auto-save is being written when the model changes twice: its
    // snapshot is outdated, so it is stopped, and one write of the newest
    // snapshot answers all three, backup copy included.
    const quint64 autoSave = saver.save(store, {target, true, backups, 10});
    addRoom(store, "Erste Änderung");
    const quint64 first = saver.save(store, plain(target));
    addRoom(store, "Zweite Änderung");
    const quint64 second = saver.save(store, plain(target));
    saver.waitForIdle();
    QCOMPARE(spy.size(), 1);
    const auto outcome = spy.first().first().value<AsyncDataSaver::Outcome>();
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    QCOMPARE(outcome.id, second);
    QCOMPARE(QSet<quint64>(outcome.covered.cbegin(), outcome.covered.cend()), QSet<quint64>({autoSave, first}));
    QVERIFY(outcome.backupRequested);
    QVERIFY2(outcome.backup.ok, qPrintable(outcome.backup.error));
    QCOMPARE(readFile(target), JsonPersistence::serialize(store));
    QCOMPARE(readFile(outcome.backup.copyPath), readFile(target));
    QCOMPARE(QDir(dir.path()).entryList({"data.json.tmp*"}, QDir::Files), QStringList());

    // A write that took a stopped one's place is not stopped in turn: while
    // changes come faster than a write takes, writes still reach the disk.
    spy.clear();
    QSet<quint64> asked;
    int doneWhileChanging = 0;
    timer.restart();
    while (timer.elapsed() < std::max<qint64>(20 * oneWrite, 300)) {
        addRoom(store, QStringLiteral("Änderung %1").arg(asked.size()));
        asked.insert(saver.save(store, plain(target)));
        QTest::qWait(1);
        doneWhileChanging = int(spy.size());
    }
    saver.waitForIdle();
    QVERIFY2(doneWhileChanging >= 2, qPrintable(QStringLiteral("%1 writes done in %2 ms, one takes %3 ms")
                                                   .arg(doneWhileChanging).arg(timer.elapsed()).arg(oneWrite)));
    QCOMPARE(writtenAndCovered(spy), asked);
    QCOMPARE(readFile(target), JsonPersistence::serialize(store));
}

void TestAsyncDataSaver::autoSaveMakesBackupCopy()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("data.json");
    const QString backups = dir.filePath("backups");
    DataStore store;
    addRoom(store, "101");

    AsyncDataSaver saver;
    QSignalSpy spy(&saver, &AsyncDataSaver::saveFinished);
    AsyncDataSaver::Request request{target, true, backups, 10};
    saver.save(store, request);
    saver.waitForIdle();
    QCOMPARE(spy.size(), 1);
    const auto outcome = spy.first().first().value<AsyncDataSaver::Outcome>();
    QVERIFY(outcome.ok);
    QVERIFY(outcome.backupRequested);
    QVERIFY2(outcome.backup.ok, qPrintable(outcome.backup.error));
    QCOMPARE(BackupRotation::listBackups(backups).size(), 1);
    QCOMPARE(readFile(outcome.backup.copyPath), readFile(target));

    // A backup that fails still puts the saved file in place.
    QFile blocker(dir.filePath("blocked"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    addRoom(store, "102");
    saver.save(store, {target, true, dir.filePath("blocked/sub"), 10});
    saver.waitForIdle();
    const auto second = spy.last().first().value<AsyncDataSaver::Outcome>();
    QVERIFY(second.ok);
    QVERIFY(!second.backup.ok);
    QCOMPARE(readFile(target), JsonPersistence::serialize(store));
}

void TestAsyncDataSaver::failedWriteKeepsDataFile()
{
    QTemporaryDir dir;
    DataStore store;
    addRoom(store, "101");
    AsyncDataSaver saver;
    QSignalSpy spy(&saver, &AsyncDataSaver::saveFinished);

    // The folder of the target is a file: nothing can be written.
    QFile notAFolder(dir.filePath("file"));
    QVERIFY(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    saver.save(store, plain(dir.filePath("file/data.json")));
    saver.waitForIdle();
    auto outcome = spy.last().first().value<AsyncDataSaver::Outcome>();
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.failedStage, AsyncDataSaver::Stage::Write);
    QVERIFY(!outcome.error.isEmpty());

    // A target that cannot be replaced (a folder of that name) keeps its
    // place; the saved content stays in the save file.
    const QString target = dir.filePath("taken");
    QVERIFY(QDir().mkpath(target + "/inside"));
    saver.save(store, plain(target));
    saver.waitForIdle();
    outcome = spy.last().first().value<AsyncDataSaver::Outcome>();
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.failedStage, AsyncDataSaver::Stage::Replace);
    QVERIFY(QFileInfo(target).isDir());
    QCOMPARE(readFile(AsyncDataSaver::savePathFor(target)), JsonPersistence::serialize(store));
}

void TestAsyncDataSaver::savesNeverWidenRights_data()
{
    QTest::addColumn<int>("mask");
    QTest::newRow("umask 022") << 022;
    QTest::newRow("umask 000") << 0;
}

void TestAsyncDataSaver::savesNeverWidenRights()
{
    QFETCH(int, mask);
    const auto modeOf = [](const QString &path) {
        struct stat info;
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    };
    QTemporaryDir dir;
    const mode_t previous = ::umask(mode_t(mask));
    const QString target = dir.filePath("data.json");
    DataStore store;
    addRoom(store, "101");
    AsyncDataSaver saver;
    QSignalSpy spy(&saver, &AsyncDataSaver::saveFinished);

    // New files are the owner's alone, the data file and its backup copy,
    // and so is the backup folder the save makes.
    saver.save(store, {target, true, dir.filePath("backups/auto"), 10});
    saver.waitForIdle();
    const auto outcome = spy.last().first().value<AsyncDataSaver::Outcome>();
    QVERIFY(outcome.ok && outcome.backup.ok);
    QCOMPARE(modeOf(target), 0600);
    QCOMPARE(modeOf(outcome.backup.copyPath), 0600);
    QCOMPARE(modeOf(dir.filePath("backups")), 0700);
    QCOMPARE(modeOf(dir.filePath("backups/auto")), 0700);

    // The next save comes through a fresh save file and keeps them.
    saver.save(store, plain(target));
    saver.waitForIdle();
    QCOMPARE(modeOf(target), 0600);

    // Rights the user gave the file stay as they are.
    QVERIFY(::chmod(QFile::encodeName(target).constData(), 0640) == 0);
    saver.save(store, plain(target));
    saver.waitForIdle();
    ::umask(previous);
    QVERIFY(spy.last().first().value<AsyncDataSaver::Outcome>().ok);
    QCOMPARE(modeOf(target), 0640);
}


// The nice values of this process's threads, by thread id.
static QMap<int, int> threadNiceValues()
{
    QMap<int, int> values;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // After the name in brackets: state is field 3, nice field 19.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 16)
            values.insert(task.toInt(), fields.at(16).toInt());
    }
    return values;
}

// The saver's thread and its batch threads give way to the window's; the
// thread that asked keeps its priority.
void TestAsyncDataSaver::savesOnAThreadThatGivesWay()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("quelmon_data.json");
    DataStore store;
    for (int i = 0; i < 2000; ++i)
        addRoom(store, QString::number(100 + i));
    const int own = getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
    AsyncDataSaver saver;
    QSignalSpy spy(&saver, &AsyncDataSaver::saveFinished);
    saver.save(store, plain(target));
    saver.waitForIdle();
    QCOMPARE(spy.size(), 1);
    QVERIFY(spy.first().first().value<AsyncDataSaver::Outcome>().ok);
    QCOMPARE(getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid))), own);
    // The worker stays for the next save.
    const QList<int> nice = threadNiceValues().values();
    QStringList seen;
    for (const int value : nice)
        seen << QString::number(value);
    QVERIFY2(nice.contains(std::min(own + 5, 19)), qPrintable(seen.join(QLatin1Char(' '))));
}

QUELMONT_TEST_GUILESS_MAIN(TestAsyncDataSaver)
#include "TestAsyncDataSaver.moc"
