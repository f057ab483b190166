// The atomic writer: owner-only new files and folders, kept rights on replace, and a
// failed write that names its cause (a full disk, a size limit).

#include "foundation/atomicfile.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "filesizelimit.h"
#include "fulldevice.h"

#include <cerrno>
#include <optional>
#include <cstring>
#include <sys/stat.h>

namespace {

// Yields the nine permission bits, or -1 if the path cannot be looked up. No expected mode is
// negative, so a missing file fails the comparison instead of passing by chance.
int modeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data sets up.
// Tests that touch the disk make a QTemporaryDir of their own, so no file carries over from one
// row or test to the next.
class TestAtomicFile : public QObject
{
    Q_OBJECT

private slots:
    void newFileAndFolderAreOwnerOnly_data();
    void newFileAndFolderAreOwnerOnly();
    void replacedFileKeepsItsRights_data();
    void replacedFileKeepsItsRights();
    void failedWriteNamesTheCause_data();
    void failedWriteNamesTheCause();
    void sizeLimitKeepsOldContentAndSaysWhy();
    void producerThatGivesUpKeepsOldFile();
    void largeStreamedFile_data();
    void largeStreamedFile();
};

void TestAtomicFile::newFileAndFolderAreOwnerOnly_data()
{
    // With mask 022 an ordinary 0666 file would come out as 0644, with mask 0 as 0666. The same
    // 0600 and 0700 are expected in both rows, so the rights must not depend on the caller's mask.
    QTest::addColumn<int>("mask");
    QTest::newRow("umask 022") << 022;
    QTest::newRow("umask 000") << 0;
}

void TestAtomicFile::newFileAndFolderAreOwnerOnly()
{
    QFETCH(int, mask);
    QTemporaryDir dir;
    // The mask belongs to the whole process. It is put back before the first check, because a
    // failing QVERIFY returns at once and would leave the changed mask to the tests that follow.
    const mode_t previous = ::umask(mode_t(mask));
    const QString path = dir.filePath(QStringLiteral("sub/deeper/users.json"));
    const bool written = AtomicFile::write(path, "{}");
    ::umask(previous);
    QVERIFY(written);
    QCOMPARE(modeOf(path), 0600);
    QCOMPARE(modeOf(dir.filePath(QStringLiteral("sub"))), 0700);
    QCOMPARE(modeOf(dir.filePath(QStringLiteral("sub/deeper"))), 0700);
}

void TestAtomicFile::replacedFileKeepsItsRights_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("owner only") << 0600;
    // A new file gets 0600, so the row above would pass even if the old rights were ignored. Only
    // 0640 shows that they are carried over.
    QTest::newRow("group may read") << 0640;
}

void TestAtomicFile::replacedFileKeepsItsRights()
{
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("audit_log.json"));
    QVERIFY(AtomicFile::write(path, "old"));
    // chmod is not subject to the umask, so the file has exactly the mode of the row before it is
    // replaced.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
    QVERIFY(AtomicFile::write(path, "new"));
    QCOMPARE(modeOf(path), mode);
}

void TestAtomicFile::failedWriteNamesTheCause_data()
{
    // Room is how much the device takes before it fails with the given code: with 5, the 64 bytes
    // sent below break off after a first part, with 0 nothing gets through.
    QTest::addColumn<qint64>("room");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("disk full at once") << qint64(0) << ENOSPC << QStringLiteral("Nicht genug Speicherplatz");
    QTest::newRow("disk full part way") << qint64(5) << ENOSPC << QStringLiteral("Nicht genug Speicherplatz");
    QTest::newRow("quota") << qint64(5) << EDQUOT << QStringLiteral("Nicht genug Speicherplatz");
    QTest::newRow("other error in German too")
        << qint64(5) << EIO << QStringLiteral("Ein- oder Ausgabefehler des Datenträgers");
}

void TestAtomicFile::failedWriteNamesTheCause()
{
    QFETCH(qint64, room);
    QFETCH(int, code);
    QFETCH(QString, expected);
    FullDevice device(room, code);
    QString reason;
    QVERIFY(!AtomicFile::writeAll(device, QByteArray(64, 'x'), &reason));
    // Only the beginning is compared, since a reason may go on after it. That lets the quota row
    // share its expected text with the full disk.
    QVERIFY2(reason.startsWith(expected), qPrintable(reason));
}

void TestAtomicFile::sizeLimitKeepsOldContentAndSaysWhy()
{
    // A file-size limit cuts the write off part way, like a full disk.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.json"));
    QVERIFY(AtomicFile::write(path, "old"));

    QString error;
    // Declared outside the block so that the result outlives the limit, which is gone before the
    // checks open files or print anything.
    bool written = false;
    {
        FileSizeLimit limit(4096);
        QVERIFY(limit.isActive());
        // 64 KiB is sixteen times the limit of 4096 bytes, so the write cannot fit.
        written = AtomicFile::write(path, QByteArray(64 * 1024, 'x'), &error);
    }

    QVERIFY(!written);
    QVERIFY2(error.contains(QStringLiteral("erlaubte Dateigröße")), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old"));
}

void TestAtomicFile::producerThatGivesUpKeepsOldFile()
{
    // No I/O error here: the producer itself says it failed half-way (a
    // serialiser that ran out of memory, say), so only the writer's own
    // decision keeps the half-written copy from replacing the good file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.json"));
    const QByteArray old("{\"bookings\": [1, 2, 3]}");
    QVERIFY(AtomicFile::write(path, old));

    QString error;
    const bool written = AtomicFile::writeStreamed(
        path,
        [](QIODevice &device, QString *reason) {
            // Some bytes are handed over before giving up, so there is a half-written copy that
            // has to be thrown away.
            device.write("{\"bookings\": [");
            *reason = QStringLiteral("abgebrochen");
            return false;
        },
        &error);

    QVERIFY(!written);
    QVERIFY2(error.contains(QStringLiteral("abgebrochen")), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old);
    // QDir::Hidden also lists names with a leading dot, so a temporary file left behind under such
    // a name would be noticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.json")});
}

void TestAtomicFile::largeStreamedFile_data()
{
    // Zero stands for no limit. 20 << 20 is 20,971,520 bytes, about two thirds of the content.
    QTest::addColumn<qint64>("sizeLimit");
    // Written in pieces past the points where the disk is started on what
    // the file holds so far: all of it arrives, and a limit met after those
    // points still keeps the old file and names itself.
    QTest::newRow("whole") << qint64(0);
    QTest::newRow("cut off by a size limit") << qint64(20 << 20);
}

void TestAtomicFile::largeStreamedFile()
{
    QFETCH(qint64, sizeLimit);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.json"));
    QVERIFY(AtomicFile::write(path, "old"));
    QByteArray content;
    // The running numbers "0,1,2," never repeat as a pattern, so a piece lost, doubled or out of
    // place changes the content. The loop ends at 31,457,287 bytes or a few more.
    for (int i = 0; content.size() < (30 << 20) + 7; ++i)
        content += QByteArray::number(i) + ',';

    QString error;
    bool written = false;
    {
        // The optional sets a limit for one row only, yet keeps it alive to the end of the block.
        // Made inside the if, it would be gone before the write.
        std::optional<FileSizeLimit> limit;
        if (sizeLimit > 0) {
            limit.emplace(sizeLimit);
            QVERIFY(limit->isActive());
        }
        written = AtomicFile::writeStreamed(
            path,
            [&content](QIODevice &device, QString *reason) {
                // Pieces of an odd size, as a serialiser hands them over.
                for (qsizetype at = 0; at < content.size(); at += 777777) {
                    // Stopping at the first failure keeps its cause in reason, which has to reach
                    // the caller's error text.
                    if (!AtomicFile::writeAll(device, content.mid(at, 777777), reason))
                        return false;
                }
                return true;
            },
            &error);
    }

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    if (sizeLimit > 0) {
        QVERIFY(!written);
        QVERIFY2(error.contains(QStringLiteral("erlaubte Dateigröße")), qPrintable(error));
        QCOMPARE(file.readAll(), QByteArray("old"));
    } else {
        QVERIFY2(written, qPrintable(error));
        QVERIFY(file.readAll() == content);
    }
}

QUELMONT_TEST_GUILESS_MAIN(TestAtomicFile)
#include "TestAtomicFile.moc"
