// Backup copies of the data file: names, keep count, auto-save interval,
// pruning, and the restore of the newest copy that holds data.

#include "jsoncheck.h"
#include "model/referencedata.h"
#include "support/testmain.h"

#include "persistence/asyncdatasaver.h"
#include "persistence/backuprotation.h"
#include "persistence/writtenbytes.h"
#include "persistence/jsonpersistence.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "../foundation/filesizelimit.h"

#include <algorithm>
#include <limits>

// The tests on copies work on real files in a temporary folder of their own: the helpers lay out
// copies with chosen names and ages, writeRotatingBackup() adds one, and the folder is then listed
// and read back. The hook given to setBeforeReadBack() outlives the call it is meant for, so a
// test that sets it clears it right after that call, before any check that could end the test
// early.
class TestBackupRotation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fileName();
    void autoSaveInterval_data();
    void autoSaveInterval();
    void keepCount_data();
    void keepCount();
    void foldersFromSettings();
    void keepsNewestCopiesUpToLimit();
    void sameSecondGetsANameOfItsOwn();
    void unreadableSaveFileMakesNoCopy();
    void failedCopySaysWhy();
    void copyThatReadsBackOtherwiseIsDropped_data();
    void copyThatReadsBackOtherwiseIsDropped();
    void saveFileChangedSinceWritingIsNeverCopied_data();
    void saveFileChangedSinceWritingIsNeverCopied();
    void sumDoesNotDependOnPieces_data();
    void sumDoesNotDependOnPieces();
    void fileSumOverSeveralWindows();
    void largeCopyIsWholeAndNamedOnceChecked();
    void autoSaveCopyIsCheckedAgainstItsWriter_data();
    void autoSaveCopyIsCheckedAgainstItsWriter();
    void emptyModelNeverPrunesCopiesWithData();
    void restoreSkipsUnreadableAndEmptyCopies();
    void restoreLooksInConfiguredFolder();
    void restoreWithoutCopiesLeavesModel();

private:
    static QByteArray modelJson(const QString &roomName);
    static void writeFile(const QString &path, const QByteArray &bytes, int ageSeconds);
    static QStringList names(const QString &folder);
    static void addChangeRows();
    static void change(const QString &path, const QString &how);
};

void TestBackupRotation::initTestCase()
{
    // Sends the standard paths to test locations, so that no test reads or writes the user's own
    // data folder.
    QStandardPaths::setTestModeEnabled(true);
}

// An empty name gives a model without rooms, which the tests use as a copy that holds no data;
// with a name it holds exactly one room.
QByteArray TestBackupRotation::modelJson(const QString &roomName)
{
    DataStore store;
    if (!roomName.isEmpty()) {
        Room room;
        room.name = roomName;
        store.reference().addRoom(room);
    }
    return JsonPersistence::serialize(store);
}

// The file is dated ageSeconds into the past: 300 makes it five minutes old. A QVERIFY that fails
// here leaves only this helper; the calling test is marked as failed but runs on.
void TestBackupRotation::writeFile(const QString &path, const QByteArray &bytes, int ageSeconds)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // setFileTime() needs an open file, and WriteOnly would empty it again. The time is set after
    // the first close, because bytes flushed later would date the file to now.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                             QFileDevice::FileModificationTime));
}

// Keeps the order of listBackups(), so a comparison with a fixed list also checks that the newest
// copy comes first.
QStringList TestBackupRotation::names(const QString &folder)
{
    QStringList result;
    for (const QFileInfo &info : BackupRotation::listBackups(folder))
        result << info.fileName();
    return result;
}

void TestBackupRotation::fileName()
{
    // Month, day, hour, minute and second are padded to two digits (7 March, 14:05:09 becomes
    // 03-07_14-05-09), so names sort as text in the order of their times.
    QCOMPARE(BackupRotation::backupFileName(QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9))),
             QStringLiteral("Quelmont_data_2025-03-07_14-05-09.json"));
    QCOMPARE(BackupRotation::backupFileName(QDateTime(QDate(2025, 12, 31), QTime(23, 0, 0))),
             QStringLiteral("Quelmont_data_2025-12-31_23-00-00.json"));
}

// The setting is in minutes, the result in milliseconds. Anything that is no positive number falls
// back to five minutes, 5 * 60000 = 300000, while 0 is kept as the answer for switched off.
void TestBackupRotation::autoSaveInterval_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<int>("expected");
    QTest::newRow("defaults") << QVariantMap{} << 300000;
    QTest::newRow("one minute") << QVariantMap{{"backup_interval", 1}} << 60000;
    QTest::newRow("zero") << QVariantMap{{"backup_interval", 0}} << 300000;
    QTest::newRow("negative") << QVariantMap{{"backup_interval", -4}} << 300000;
    QTest::newRow("no number") << QVariantMap{{"backup_interval", "oft"}} << 300000;
    // Settings may hold the number as a string: 15 * 60000 = 900000.
    QTest::newRow("number as text") << QVariantMap{{"backup_interval", "15"}} << 900000;
    // The switch wins over a valid interval.
    QTest::newRow("off") << QVariantMap{{"auto_backup", false}, {"backup_interval", 1}} << 0;
    // 40000 * 60000 = 2400000000 is more than an int can hold (2147483647), so the result stops at
    // the largest int instead of wrapping to a negative interval.
    QTest::newRow("beyond a timer") << QVariantMap{{"backup_interval", 40000}}
                                    << std::numeric_limits<int>::max();
}

void TestBackupRotation::autoSaveInterval()
{
    QFETCH(QVariantMap, settings);
    QFETCH(int, expected);
    QCOMPARE(BackupRotation::autoSaveIntervalMs(settings), expected);
}

// Zero and negative limits count as not set and give the default of 10; taken literally, a limit
// of 0 would leave no copy at all.
void TestBackupRotation::keepCount_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("missing") << QVariant() << 10;
    QTest::newRow("three") << QVariant(3) << 3;
    QTest::newRow("zero") << QVariant(0) << 10;
    QTest::newRow("negative") << QVariant(-2) << 10;
}

void TestBackupRotation::keepCount()
{
    QFETCH(QVariant, value);
    QFETCH(int, expected);
    QVariantMap settings;
    // An invalid QVariant stands for a key that is not there. Inserting it would test a key with
    // an empty value instead.
    if (value.isValid())
        settings.insert(QStringLiteral("max_backups"), value);
    QCOMPARE(BackupRotation::keepCount(settings), expected);
}

void TestBackupRotation::foldersFromSettings()
{
    QCOMPARE(BackupRotation::backupFolder("/d", {}), QStringLiteral("/d/backups"));
    // A configured path replaces the default folder for writing.
    QCOMPARE(BackupRotation::backupFolder("/d", {{"backup_path", "/elsewhere"}}), QStringLiteral("/elsewhere"));
    QCOMPARE(BackupRotation::restoreFolders("/d", {}), QStringList{"/d/backups"});
    // For restoring, the configured folder is searched in addition to the default one, so copies
    // made before the setting was changed are still found.
    QCOMPARE(BackupRotation::restoreFolders("/d", {{"backup_path", "/elsewhere"}}),
             (QStringList{"/d/backups", "/elsewhere"}));
    // The trailing slash does not make it another folder: the path is normalised first and the
    // folder is listed once.
    QCOMPARE(BackupRotation::restoreFolders("/d", {{"backup_path", "/d/backups/"}}), QStringList{"/d/backups"});
}

void TestBackupRotation::keepsNewestCopiesUpToLimit()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("copies");
    QDir().mkpath(folder);
    const QByteArray data = modelJson("101");
    // Names and file times agree on the order here: 01 is the oldest, 03 the newest.
    writeFile(folder + "/Quelmont_data_2020-01-01_00-00-01.json", data, 300);
    writeFile(folder + "/Quelmont_data_2020-01-01_00-00-02.json", data, 200);
    writeFile(folder + "/Quelmont_data_2020-01-01_00-00-03.json", data, 100);
    // Other names, in the folder and beside it, are never touched.
    writeFile(folder + "/notes.json", data, 1000);
    writeFile(dir.filePath("Quelmont_data_2019-01-01_00-00-00.json"), data, 1000);
    const QString saved = dir.filePath("quelmon_data.json.tmp");
    // The saved file lies outside the folder of copies, so it does not count towards the limit.
    writeFile(saved, data, 0);

    // A fixed time makes the name of the new copy predictable.
    const QDateTime now(QDate(2025, 3, 7), QTime(14, 5, 9));
    const BackupRotation::Result result = BackupRotation::writeRotatingBackup(saved, folder, 3, now);
    QVERIFY2(result.ok, qPrintable(result.error));
    // Three copies and the new one make four. With a limit of 3 exactly one goes, the oldest, 01.
    QCOMPARE(result.removed.size(), 1);
    QCOMPARE(names(folder), (QStringList{"Quelmont_data_2025-03-07_14-05-09.json",
                                         "Quelmont_data_2020-01-01_00-00-03.json",
                                         "Quelmont_data_2020-01-01_00-00-02.json"}));
    QVERIFY(QFile::exists(folder + "/notes.json"));
    QVERIFY(QFile::exists(dir.filePath("Quelmont_data_2019-01-01_00-00-00.json")));
    QFile copy(result.copyPath);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), data);
    JSONCHECK_VERIFY(JsonCheck::validateWithJsonTool(result.copyPath));

    // The folder is made when missing.
    const BackupRotation::Result fresh =
        BackupRotation::writeRotatingBackup(saved, dir.filePath("new/sub"), 10, now);
    // Neither "new" nor "new/sub" existed, so both levels have to be created.
    QVERIFY(fresh.ok);
    QCOMPARE(names(dir.filePath("new/sub")).size(), 1);
}

void TestBackupRotation::sameSecondGetsANameOfItsOwn()
{
    // Two more saves in the second of an existing copy: each gets the next
    // sequence number, the first copy stays as it was, pruning goes on.
    QTemporaryDir dir;
    const QString folder = dir.path() + "/b";
    const QByteArray data = modelJson("101");
    const QDateTime now(QDate(2025, 3, 7), QTime(14, 5, 9));
    QVERIFY(QDir().mkpath(folder));
    // Content that differs from the saved file, so that overwriting this copy would show in the
    // last checks.
    writeFile(folder + "/" + BackupRotation::backupFileName(now), "older", 10);
    writeFile(folder + "/Quelmont_data_2020-01-01_00-00-01.json", data, 300);
    const QString saved = dir.filePath("save.tmp");
    writeFile(saved, data, 0);

    const BackupRotation::Result second = BackupRotation::writeRotatingBackup(saved, folder, 3, now);
    QVERIFY2(second.ok, qPrintable(second.error));
    // The numbering starts at 2: the copy without a suffix counts as the first of its second.
    QCOMPARE(QFileInfo(second.copyPath).fileName(), QStringLiteral("Quelmont_data_2025-03-07_14-05-09_2.json"));
    // After the second save the folder holds three copies, just the limit, and nothing is pruned.
    // This one is the fourth, so the copy from 2020 has to go.
    const BackupRotation::Result third = BackupRotation::writeRotatingBackup(saved, folder, 3, now);
    QVERIFY2(third.ok, qPrintable(third.error));
    QCOMPARE(QFileInfo(third.copyPath).fileName(), QStringLiteral("Quelmont_data_2025-03-07_14-05-09_3.json"));
    QCOMPARE(third.removed, QStringList{folder + "/Quelmont_data_2020-01-01_00-00-01.json"});
    QCOMPARE(names(folder).size(), 3);
    QFile same(folder + "/" + BackupRotation::backupFileName(now));
    QVERIFY(same.open(QIODevice::ReadOnly));
    QCOMPARE(same.readAll(), QByteArray("older"));
    QFile copy(third.copyPath);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), data);
}

void TestBackupRotation::failedCopySaysWhy()
{
    // A file-size limit stops the copy part way, as a full disk would.
    QTemporaryDir dir;
    const QString folder = dir.filePath("b");
    const QString saved = dir.filePath("save.tmp");
    QByteArray data = modelJson("101");
    // The blanks go in after the first character, where JSON allows white space. The file still
    // parses, so only its size can make the copy fail.
    data.insert(1, QByteArray(64 * 1024, ' '));
    // Written before the limit applies, since at over 64 KB this file would break the limit of
    // 4096 bytes itself.
    writeFile(saved, data, 0);

    BackupRotation::Result result;
    {
        // The inner block keeps the limit to this one call; the checks below run after its end.
        FileSizeLimit limit(4096);
        // Without an active limit the copy would succeed and the test would say nothing about a
        // failed write.
        QVERIFY(limit.isActive());
        result = BackupRotation::writeRotatingBackup(saved, folder, 10);
    }

    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains("erlaubte Dateigröße"), qPrintable(result.error));
    // The part written before the failure must not stay behind, where it could be mistaken for a
    // copy.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList());
}

// Changes of one file that keep or cut its length, each one a checksum
// or a size comparison must see.
void TestBackupRotation::addChangeRows()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a byte in the middle") << "middle";
    QTest::newRow("the first byte") << "first";
    QTest::newRow("the last byte") << "last";
    QTest::newRow("two bytes swapped") << "swap";
    QTest::newRow("cut short") << "cut";
    QTest::newRow("one space more") << "longer";
}

// Rewrites the file with one small change. Each branch makes sure that the content really differs,
// since a change without effect would let a test expect an error that rightly never comes.
void TestBackupRotation::change(const QString &path, const QString &how)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The branches below use offset 40 and search from offset 10, so shorter files are turned down
    // here.
    QVERIFY(bytes.size() > 50);
    if (how == "middle") {
        // Writes 'x', or 'y' if an 'x' is already there.
        bytes[40] = bytes[40] == 'x' ? 'y' : 'x';
    } else if (how == "first") {
        bytes[0] = ' ';
    } else if (how == "last") {
        // Swaps one kind of white space for another. On content padded with blanks the result is
        // still valid JSON of the same length, so only a comparison of the bytes can notice it.
        bytes[bytes.size() - 1] = bytes.back() == ' ' ? '\n' : ' ';
    } else if (how == "swap") {
        // Two neighbours that differ: the same bytes in another order.
        qsizetype at = 10;
        // Skips equal neighbours, whose swap would change nothing: in "aab" the pair "ab" is
        // taken. The content must have a differing pair after offset 10, as the JSON of a model
        // does.
        while (bytes[at] == bytes[at + 1])
            ++at;
        std::swap(bytes[at], bytes[at + 1]);
    } else if (how == "cut") {
        bytes.chop(1);
    } else if (how == "longer") {
        // Still one whole JSON object.
        bytes.append(' ');
    }
    // readAll() left the position at the end; resize(0) moves it back to the start, so the write
    // replaces the whole content. Without it the changed bytes would be appended to the old ones.
    QVERIFY(file.resize(0));
    QCOMPARE(file.write(bytes), bytes.size());
}

void TestBackupRotation::copyThatReadsBackOtherwiseIsDropped_data()
{
    addChangeRows();
}

// The copy as it lies on the disk is compared with the saved file, not
// with itself: a copy that reads back otherwise is no backup.
void TestBackupRotation::copyThatReadsBackOtherwiseIsDropped()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString folder = dir.filePath("b");
    QDir().mkpath(folder);
    const QString older = folder + "/Quelmont_data_2020-01-01_00-00-01.json";
    writeFile(older, modelJson("1"), 300);
    const QString saved = dir.filePath("save.tmp");
    // The padding makes the file long enough for change(). It also means that cutting or altering
    // the last byte leaves valid JSON, so a check that only parsed the copy would miss it.
    const QByteArray data = modelJson("101") + QByteArray(100, ' ');
    writeFile(saved, data, 0);

    // The hook runs after the copy is written and before it is read back, and gets the path of the
    // file under check. It stands in for a disk that returns other bytes than were written.
    BackupRotation::setBeforeReadBack([how](const QString &copyPath) { change(copyPath, how); });
    // With a limit of 1 an accepted copy would push out the older one, so the older one still
    // being there proves that pruning did not run.
    const BackupRotation::Result result = BackupRotation::writeRotatingBackup(saved, folder, 1);
    BackupRotation::setBeforeReadBack({});

    QVERIFY(!result.ok);
    QVERIFY2(result.error.startsWith("Backup-Kopie stimmt nicht mit der gespeicherten Datei überein: "),
             qPrintable(result.error));
    QVERIFY(result.copyPath.isEmpty());
    // Dropped, and the older copy is not pruned for it.
    QCOMPARE(names(folder), QStringList{QFileInfo(older).fileName()});
    // The hook changed only the copy; the saved file must come through a failed backup untouched.
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), data);

    // Without the change the same copy is taken.
    const BackupRotation::Result taken = BackupRotation::writeRotatingBackup(saved, folder, 1);
    QVERIFY2(taken.ok, qPrintable(taken.error));
}

void TestBackupRotation::saveFileChangedSinceWritingIsNeverCopied_data()
{
    addChangeRows();
}

// The copy is made of the bytes the writer wrote, by their size and sum:
// a save file cut off or changed after it was written becomes no backup,
// and no copy of it is left in the folder.
void TestBackupRotation::saveFileChangedSinceWritingIsNeverCopied()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString folder = dir.filePath("b");
    QDir().mkpath(folder);
    const QString older = folder + "/Quelmont_data_2020-01-01_00-00-01.json";
    writeFile(older, modelJson("1"), 300);
    const QString saved = dir.filePath("save.tmp");
    const QByteArray data = modelJson("101") + QByteArray(100, ' ');
    writeFile(saved, data, 0);
    // Built from the bytes in memory, as a writer would record them, and not from the file. So it
    // still describes the original content after the file is changed.
    BackupRotation::Saved written;
    written.bytes.add(data.constData(), data.size());
    written.holdsData = true;

    change(saved, how);
    // This overload is given the size and sum to expect. The one without them has only the file to
    // go by and could not tell that it changed before the call.
    const BackupRotation::Result result = BackupRotation::writeRotatingBackup(saved, written, folder, 1);
    QVERIFY(!result.ok);
    QCOMPARE(result.error, "Gespeicherte Datei hat sich seit dem Schreiben verändert: " + saved);
    QVERIFY(result.copyPath.isEmpty());
    // Hidden files are listed too, so that a leftover temporary file with a leading dot would
    // show.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(older).fileName()});

    // With the original bytes back in place the same record fits again, which shows that the
    // refusal came from the change alone.
    writeFile(saved, data, 0);
    const BackupRotation::Result taken = BackupRotation::writeRotatingBackup(saved, written, folder, 1);
    QVERIFY2(taken.ok, qPrintable(taken.error));
    // The limit is 1 and the record says the file holds data, so the older copy is pruned this
    // time.
    QCOMPARE(names(folder), QStringList{QFileInfo(taken.copyPath).fileName()});
}

void TestBackupRotation::sumDoesNotDependOnPieces_data()
{
    // Size of each write in bytes; 0 stands for everything in one write.
    QTest::addColumn<int>("piece");
    QTest::newRow("bytes") << 1;
    QTest::newRow("odd pieces") << 13;
    QTest::newRow("words") << 8;
    QTest::newRow("a page and one") << 4097;
    QTest::newRow("three streams, least") << 3 * 4096;
    QTest::newRow("three streams and an odd end") << 3 * 4096 + 13;
    QTest::newRow("whole") << 0;
}

// The writer sums many small writes, the copy large pieces: the sums of
// the same bytes must agree however they were cut, and a device that sums
// passes every byte on unchanged.
void TestBackupRotation::sumDoesNotDependOnPieces()
{
    QFETCH(int, piece);
    // The length is no multiple of any piece size above 1, so those runs end with a short piece:
    // 100003 bytes in pieces of 13 leave 7 at the end.
    QByteArray bytes(100003, Qt::Uninitialized);
    // A linear congruential generator with a fixed seed: the bytes look random but are the same in
    // each run, so a failure can be repeated. The top byte is taken because the low bits of such a
    // generator repeat after short periods.
    quint32 state = 12345;
    for (char &c : bytes) {
        state = state * 1103515245u + 12345u;
        c = char(state >> 24);
    }
    WrittenBytes whole;
    whole.add(bytes.constData(), bytes.size());

    QBuffer target;
    QVERIFY(target.open(QIODevice::WriteOnly));
    WrittenBytes summed;
    {
        // The device is gone before its target and its sum are compared.
        ChecksummingDevice device(target, summed);
        const qsizetype step = piece > 0 ? piece : bytes.size();
        for (qsizetype at = 0; at < bytes.size(); at += step)
            QCOMPARE(device.write(bytes.constData() + at, std::min(step, bytes.size() - at)),
                     std::min(step, bytes.size() - at));
    }
    QCOMPARE(target.data(), bytes);
    QCOMPARE(summed.size, whole.size);
    QCOMPARE(summed.checksum, whole.checksum);

    WrittenBytes other;
    // Flips a single bit and keeps the length, so the two records can differ only in the checksum.
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
    other.add(bytes.constData(), bytes.size());
    QVERIFY(other != whole);
}

// A large file is read a mapped window at a time: the pieces across the
// windows' borders and the odd end sum as the bytes do.
void TestBackupRotation::fileSumOverSeveralWindows()
{
    // 70 MB and an odd rest, 73412665 bytes. Varied bytes are needed: in a file of equal bytes,
    // windows read twice or in the wrong order could go unnoticed.
    QByteArray bytes(70 * 1024 * 1024 + 12345, Qt::Uninitialized);
    quint32 state = 99;
    for (char &c : bytes) {
        state = state * 1103515245u + 12345u;
        c = char(state >> 24);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("large.json");
    writeFile(path, bytes, 0);
    WrittenBytes whole;
    whole.add(bytes.constData(), bytes.size());
    WrittenBytes read;
    // The sum taken from the file must match the one taken from memory in a single piece.
    QVERIFY(WrittenBytes::ofFile(path, &read));
    QCOMPARE(read.size, whole.size);
    QCOMPARE(read.checksum, whole.checksum);
}

// A copy of many pieces and an odd end holds every byte, and stands in
// the folder under its name only once it read back right: while it is
// read back, the folder shows nothing of it.
void TestBackupRotation::largeCopyIsWholeAndNamedOnceChecked()
{
    // These bytes are no JSON. A copy made with a record from the writer is judged by size and
    // sum, so its content does not have to parse.
    QByteArray bytes(20 * 1024 * 1024 + 12345, Qt::Uninitialized);
    quint32 state = 7;
    for (char &c : bytes) {
        state = state * 1103515245u + 12345u;
        c = char(state >> 24);
    }
    QTemporaryDir dir;
    const QString folder = dir.filePath("b");
    QVERIFY(QDir().mkpath(folder));
    const QString saved = dir.filePath("large.json");
    writeFile(saved, bytes, 0);
    BackupRotation::Saved written;
    written.bytes.add(bytes.constData(), bytes.size());
    written.holdsData = true;

    // Filled beforehand, so that a hook that never runs fails the comparison with an empty list
    // below.
    QStringList seenWhileChecked{"hook not run"};
    // The lambda holds references to locals of this test, one more reason to clear the hook before
    // they go out of scope.
    BackupRotation::setBeforeReadBack([&](const QString &) {
        seenWhileChecked = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    });
    const BackupRotation::Result result = BackupRotation::writeRotatingBackup(saved, written, folder, 3);
    BackupRotation::setBeforeReadBack({});

    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(seenWhileChecked, QStringList());
    // The same filters as in the hook, so no temporary file is left beside the named copy either.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList{QFileInfo(result.copyPath).fileName()});
    QFile copy(result.copyPath);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QVERIFY(copy.readAll() == bytes);
}

void TestBackupRotation::autoSaveCopyIsCheckedAgainstItsWriter_data()
{
    QTest::addColumn<bool>("withData");
    QTest::newRow("a house") << true;
    QTest::newRow("an empty model") << false;
}

// The auto-save's own writer gives the sum: a file of many pieces is
// copied and taken, and whether it holds data decides the pruning.
void TestBackupRotation::autoSaveCopyIsCheckedAgainstItsWriter()
{
    QFETCH(bool, withData);
    QTemporaryDir dir;
    const QString folder = dir.filePath("b");
    QDir().mkpath(folder);
    const QString older = folder + "/Quelmont_data_2020-01-01_00-00-01.json";
    writeFile(older, modelJson("1"), 300);

    ModelData content;
    if (withData) {
        // Over 2 MB, so that the copy takes several pieces.
        for (int i = 0; i < 2100; ++i) {
            Room room;
            // The model is filled directly and not through a DataStore, so the ids are given here,
            // counted from 1.
            room.id = i + 1;
            room.name = QString::number(i) + QString(1000, QChar(u'ä'));
            content.rooms << room;
        }
    }
    AsyncDataSaver::Request request;
    request.targetPath = dir.filePath("quelmon_data.json");
    request.withBackup = true;
    request.backupFolder = folder;
    // A limit of 1 makes pruning visible: the older copy stays only if something holds the pruning
    // back.
    request.backupLimit = 1;
    // Writes the file and its copy and returns the outcome, so neither a saver object nor waiting
    // for its signal is needed.
    const AsyncDataSaver::Outcome outcome = AsyncDataSaver::writeNow(content, request);
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    QVERIFY2(outcome.backup.ok, qPrintable(outcome.backup.error));
    QFile target(request.targetPath);
    QVERIFY(target.open(QIODevice::ReadOnly));
    const QByteArray savedBytes = target.readAll();
    // Makes sure that the content really grew past 2 MB; a smaller file would no longer test a
    // copy in several pieces.
    QVERIFY(!withData || savedBytes.size() > 2 * 1024 * 1024);
    QFile copy(outcome.backup.copyPath);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QVERIFY(copy.readAll() == savedBytes);
    // An empty model never pushes out a copy with data.
    QCOMPARE(QFile::exists(older), !withData);
}

void TestBackupRotation::unreadableSaveFileMakesNoCopy()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("b");
    QDir().mkpath(folder);
    writeFile(folder + "/Quelmont_data_2020-01-01_00-00-01.json", modelJson("1"), 300);
    // JSON that breaks off. No record of the writer is passed, so the file's own content has to
    // show that it is no data file.
    writeFile(dir.filePath("save.tmp"), "{ half", 0);
    const BackupRotation::Result broken = BackupRotation::writeRotatingBackup(dir.filePath("save.tmp"), folder, 1);
    QVERIFY(!broken.ok);
    QVERIFY(!broken.error.isEmpty());
    // The limit of 1 is deliberate here too: had either attempt been accepted, the existing copy
    // would have been pruned and the name check at the end would see another file count or none.
    const BackupRotation::Result missing = BackupRotation::writeRotatingBackup(dir.filePath("none.tmp"), folder, 1);
    QVERIFY(!missing.ok);
    QCOMPARE(missing.error, "Gespeicherte Datei kann nicht gelesen werden: " + dir.filePath("none.tmp")
                                + " (Der Ordner oder die Datei ist nicht vorhanden)");
    // A folder that cannot be made says why.
    writeFile(dir.filePath("plain"), "x", 0);
    // "plain" is a file, so no folder can be made below it. save.tmp still holds the broken JSON,
    // yet the folder is what gets reported, so that problem is found first.
    const BackupRotation::Result noFolder
        = BackupRotation::writeRotatingBackup(dir.filePath("save.tmp"), dir.filePath("plain/b"), 1);
    QCOMPARE(noFolder.error, "Backup-Ordner konnte nicht angelegt werden: " + dir.filePath("plain/b")
                                 + " (Ein Teil des Pfads ist kein Ordner)");
    QCOMPARE(names(folder).size(), 1);
}

void TestBackupRotation::emptyModelNeverPrunesCopiesWithData()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/b";
    QDir().mkpath(folder);
    // Copies 01 and 03 hold a room, 02 is an empty model. By age alone 01 would be the first to
    // go.
    writeFile(folder + "/Quelmont_data_2020-01-01_00-00-01.json", modelJson("1"), 500);
    writeFile(folder + "/Quelmont_data_2020-01-01_00-00-02.json", modelJson(QString()), 400);
    writeFile(folder + "/Quelmont_data_2020-01-01_00-00-03.json", modelJson("3"), 300);
    const QString saved = dir.filePath("save.tmp");
    writeFile(saved, modelJson(QString()), 0);

    // With an empty model saved, only the copy without data may go.
    const BackupRotation::Result empty = BackupRotation::writeRotatingBackup(saved, folder, 1);
    QVERIFY(empty.ok);
    // The folder then held 01, 02, 03 and the new empty copy. A limit of 1 asks for three
    // removals, but 01 and 03 hold data, so only 02 goes and three files stay, over the limit.
    QCOMPARE(empty.removed, QStringList{QFileInfo(folder + "/Quelmont_data_2020-01-01_00-00-02.json").absoluteFilePath()});
    QCOMPARE(names(folder).size(), 3);

    // A save with data prunes normally again.
    writeFile(saved, modelJson("9"), 0);
    // The time is moved five seconds ahead so that this copy gets a later name than the one just
    // made, which may fall in the same second.
    const BackupRotation::Result full =
        BackupRotation::writeRotatingBackup(saved, folder, 1, QDateTime::currentDateTime().addSecs(5));
    QVERIFY(full.ok);
    // All three older copies are gone, those with data too, because the newest one now holds data
    // itself.
    QCOMPARE(names(folder), QStringList{QFileInfo(full.copyPath).fileName()});
}

void TestBackupRotation::restoreSkipsUnreadableAndEmptyCopies()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("backups");
    QDir().mkpath(folder);
    // Newest first, the search meets a file that does not parse, then an empty model, and only
    // then the oldest copy with a room.
    writeFile(folder + "/Quelmont_data_2020-01-01_00-00-03.json", "not json", 100);
    writeFile(folder + "/Quelmont_data_2020-01-01_00-00-02.json", modelJson(QString()), 200);
    writeFile(folder + "/Quelmont_data_2020-01-01_00-00-01.json", modelJson("Oldest"), 300);

    DataStore store;
    const QString restored = BackupRotation::restoreNewestReadable(store, {folder});
    QCOMPARE(restored, QFileInfo(folder + "/Quelmont_data_2020-01-01_00-00-01.json").absoluteFilePath());
    // Just the one room: nothing of the skipped copies may have reached the model.
    QCOMPARE(store.rooms().size(), 1);
    QCOMPARE(store.rooms().first().name, QStringLiteral("Oldest"));
}

void TestBackupRotation::restoreLooksInConfiguredFolder()
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("data/backups"));
    QDir().mkpath(dir.filePath("elsewhere"));
    writeFile(dir.filePath("data/backups/Quelmont_data_2020-01-01_00-00-01.json"), modelJson("Default"), 300);
    // The default folder comes first in the search list but holds the older copy. The newer one
    // must win, so the age counts across all folders and not the order of the folders.
    writeFile(dir.filePath("elsewhere/Quelmont_data_2020-01-01_00-00-02.json"), modelJson("Configured"), 100);

    const QVariantMap settings{{"backup_path", dir.filePath("elsewhere")}};
    DataStore store;
    const QString restored =
        BackupRotation::restoreNewestReadable(store, BackupRotation::restoreFolders(dir.filePath("data"), settings));
    QVERIFY(restored.endsWith("elsewhere/Quelmont_data_2020-01-01_00-00-02.json"));
    QCOMPARE(store.rooms().first().name, QStringLiteral("Configured"));
}

void TestBackupRotation::restoreWithoutCopiesLeavesModel()
{
    QTemporaryDir dir;
    // Readable and with data, but not named like a backup copy, so the search must pass over it.
    writeFile(dir.filePath("other.json"), modelJson("X"), 10);
    DataStore store;
    Room room;
    room.name = QStringLiteral("Mine");
    store.reference().addRoom(room);
    // The second folder does not exist, which counts as a folder without copies. An empty path is
    // the answer when nothing was restored.
    QVERIFY(BackupRotation::restoreNewestReadable(store, {dir.path(), dir.filePath("missing")}).isEmpty());
    // The room added before the call is still there: the model is replaced only once a usable copy
    // is found.
    QCOMPARE(store.rooms().first().name, QStringLiteral("Mine"));
}

// The class with its Q_OBJECT is defined in this .cpp file, so the moc output has to be included
// after it; without that the test would not link.
QUELMONT_TEST_GUILESS_MAIN(TestBackupRotation)
#include "TestBackupRotation.moc"
