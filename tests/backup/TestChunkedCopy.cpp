// The copy loop on its own: pieces and progress, and sources that fail or
// end early, as a vanished network share does; file to file also from
// another file system, where the kernel refuses to copy by itself.

#include "backup/chunkedcopy.h"
#include "support/testmain.h"

#include "backuptesting.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

using namespace BackupTesting;

namespace {

// Delivers `good` bytes, then fails (read error) or claims more is coming
// but gives nothing (short source).
class BrokenSource : public QIODevice
{
public:
    // ReadError makes readData return -1 once the good bytes are gone, EndsEarly makes it return
    // 0.
    enum class Mode { ReadError, EndsEarly };
    BrokenSource(qint64 good, Mode mode)
        : m_good(good)
        , m_mode(mode)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    // With atEnd always false and one byte always announced, a loop that waits for the end of the
    // source would never stop. The copy has to judge by what its reads return.
    bool atEnd() const override { return false; }
    qint64 bytesAvailable() const override { return 1; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_done >= m_good)
            return m_mode == Mode::ReadError ? -1 : 0;
        // Never hands out more than is left of m_good, so the break comes at exactly that byte
        // however large the reads are.
        const qint64 n = qMin(maxSize, m_good - m_done);
        memset(data, 'x', size_t(n));
        m_done += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 m_good;
    qint64 m_done = 0;
    Mode m_mode;
};

} // namespace

// Covers both ways in: copy between two open devices and copyFiles between two files. Both report
// the running total after each piece of at most 65536 bytes, and both return false when the source
// does not deliver the size the caller named. The tables therefore list the exact reports
// expected, not just the result.
class TestChunkedCopy : public QObject
{
    Q_OBJECT

private slots:
    void copiesInPiecesWithProgress_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QList<qint64>>("reports");
        // Nothing to copy counts as success and gives no report at all, not one of zero.
        QTest::newRow("empty") << qint64(0) << QList<qint64>{};
        QTest::newRow("one byte") << qint64(1) << QList<qint64>{1};
        QTest::newRow("one piece") << qint64(65536) << QList<qint64>{65536};
        // The reports are running totals: the second piece holds a single byte and is reported as
        // 65537.
        QTest::newRow("a byte more") << qint64(65537) << QList<qint64>{65536, 65537};
    }
    void copiesInPiecesWithProgress()
    {
        QFETCH(qint64, size);
        QFETCH(QList<qint64>, reports);
        QByteArray bytes(int(size), 'a');
        // The last byte differs from the others, so a lost or misplaced tail shows. The size check
        // keeps the index from becoming -1 for the empty row.
        if (size > 0)
            bytes[int(size) - 1] = 'z';
        QBuffer source(&bytes);
        source.open(QIODevice::ReadOnly);
        QByteArray copied;
        QBuffer destination(&copied);
        destination.open(QIODevice::WriteOnly);
        QList<qint64> seen;
        QVERIFY(ChunkedCopy::copy(source, destination, size, [&](qint64 done, qint64 total) {
            // A failed QCOMPARE in here returns from the callback only; the copy goes on, but the
            // test is still marked as failed.
            QCOMPARE(total, size);
            seen << done;
        }));
        QCOMPARE(seen, reports);
        QCOMPARE(copied, bytes);
    }

    void failsOnABrokenSource_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("read error") << int(BrokenSource::Mode::ReadError);
        QTest::newRow("ends before its size") << int(BrokenSource::Mode::EndsEarly);
    }
    void failsOnABrokenSource()
    {
        QFETCH(int, mode);
        BrokenSource source(70000, BrokenSource::Mode(mode));
        QByteArray copied;
        QBuffer destination(&copied);
        destination.open(QIODevice::WriteOnly);
        int reports = 0;
        // Returns at all (never waits for the missing bytes), and with false.
        QVERIFY(!ChunkedCopy::copy(source, destination, 200000, [&](qint64, qint64) { ++reports; }));
        // 70000 bytes make one full piece of 65536 and one of 4464, hence two reports before the
        // break.
        QCOMPARE(reports, 2);
        // What arrived before the break stays in the destination; the copy does not take it back.
        QCOMPARE(copied.size(), 70000);
    }

    void failsWhenTheDestinationRefuses()
    {
        QByteArray bytes(1000, 'a');
        QBuffer source(&bytes);
        source.open(QIODevice::ReadOnly);
        QBuffer destination; // not open for writing
        destination.open(QIODevice::ReadOnly);
        // The source holds all 1000 bytes, so the false can only come from the refused write. An
        // empty callback is allowed.
        QVERIFY(!ChunkedCopy::copy(source, destination, bytes.size(), {}));
    }

    void copiesFileToFile_data()
    {
        QTest::addColumn<bool>("acrossDisks");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("claimed");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<QList<qint64>>("reports");
        // Four full pieces reach 262144, and the remaining 37856 bytes make up 300000.
        const QList<qint64> several{65536, 131072, 196608, 262144, 300000};
        for (const bool across : {false, true}) {
            const char *where = across ? "across disks" : "same disk";
            QTest::addRow("%s: several pieces", where) << across << qint64(300000) << qint64(300000) << true << several;
            QTest::addRow("%s: empty", where) << across << qint64(0) << qint64(0) << true << QList<qint64>{};
            // The file is shorter than it was said to be, or has grown since.
            QTest::addRow("%s: ends early", where)
                << across << qint64(100000) << qint64(300000) << false << QList<qint64>{65536, 100000};
            // Exactly the 200000 claimed bytes are written, the last piece being 3392 bytes, yet
            // the result is false because the source holds more than was claimed.
            QTest::addRow("%s: grew", where) << across << qint64(300000) << qint64(200000) << false
                                             << QList<qint64>{65536, 131072, 196608, 200000};
        }
    }
    void copiesFileToFile()
    {
        QFETCH(bool, acrossDisks);
        QFETCH(qint64, size);
        QFETCH(qint64, claimed);
        QFETCH(bool, copied);
        QFETCH(QList<qint64>, reports);
        // Declared before the files so that it is destroyed after them: the source is closed
        // before its disk goes away. Rows on the same disk do not need the mount, so only the
        // others insist on it.
        Tmpfs disk;
        QTemporaryDir work;
        if (acrossDisks)
            QVERIFY2(disk.isMounted(), "mounting a tmpfs needs root");
        const QString sourcePath = (acrossDisks ? disk.path() : work.path()) + QStringLiteral("/source");
        const QByteArray bytes = pattern(size);
        QVERIFY(writeBytes(sourcePath, bytes));
        QFile source(sourcePath);
        QFile destination(work.filePath(QStringLiteral("copy")));
        // Unbuffered on both sides, so QFile keeps no bytes of its own that the file underneath
        // does not have yet.
        QVERIFY(source.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        QVERIFY(destination.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        QList<qint64> seen;
        QCOMPARE(ChunkedCopy::copyFiles(source, destination, claimed,
                                        [&](qint64 done, qint64 total) {
                                            QCOMPARE(total, claimed);
                                            seen << done;
                                        }),
                 copied);
        QCOMPARE(seen, reports);
        // The last report is the number of bytes written, also after a failure: 100000 for the
        // source that ends early, 200000 for the one that grew.
        const qint64 written = reports.isEmpty() ? 0 : reports.last();
        // The destination's position must match the bytes written, whichever way they were copied.
        QCOMPARE(destination.pos(), written);
        destination.close();
        QCOMPARE(readBytes(destination.fileName()), bytes.left(written));
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestChunkedCopy)
#include "TestChunkedCopy.moc"
