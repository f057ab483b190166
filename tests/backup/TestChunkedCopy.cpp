// The copy loop on its own: pieces and progress, and sources that fail or
// end early, as a vanished network share does.

#include "backup/chunkedcopy.h"

#include <QBuffer>
#include <QTest>

namespace {

// Delivers `good` bytes, then fails (read error) or claims more is coming
// but gives nothing (short source).
class BrokenSource : public QIODevice
{
public:
    enum class Mode { ReadError, EndsEarly };
    BrokenSource(qint64 good, Mode mode)
        : m_good(good)
        , m_mode(mode)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    bool atEnd() const override { return false; }
    qint64 bytesAvailable() const override { return 1; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_done >= m_good)
            return m_mode == Mode::ReadError ? -1 : 0;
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

class TestChunkedCopy : public QObject
{
    Q_OBJECT

private slots:
    void copiesInPiecesWithProgress_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QList<qint64>>("reports");
        QTest::newRow("empty") << qint64(0) << QList<qint64>{};
        QTest::newRow("one byte") << qint64(1) << QList<qint64>{1};
        QTest::newRow("one piece") << qint64(65536) << QList<qint64>{65536};
        QTest::newRow("a byte more") << qint64(65537) << QList<qint64>{65536, 65537};
    }
    void copiesInPiecesWithProgress()
    {
        QFETCH(qint64, size);
        QFETCH(QList<qint64>, reports);
        QByteArray bytes(int(size), 'a');
        if (size > 0)
            bytes[int(size) - 1] = 'z';
        QBuffer source(&bytes);
        source.open(QIODevice::ReadOnly);
        QByteArray copied;
        QBuffer destination(&copied);
        destination.open(QIODevice::WriteOnly);
        QList<qint64> seen;
        QVERIFY(ChunkedCopy::copy(source, destination, size, [&](qint64 done, qint64 total) {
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
        QCOMPARE(reports, 2);
        QCOMPARE(copied.size(), 70000);
    }

    void failsWhenTheDestinationRefuses()
    {
        QByteArray bytes(1000, 'a');
        QBuffer source(&bytes);
        source.open(QIODevice::ReadOnly);
        QBuffer destination; // not open for writing
        destination.open(QIODevice::ReadOnly);
        QVERIFY(!ChunkedCopy::copy(source, destination, bytes.size(), {}));
    }
};

QTEST_GUILESS_MAIN(TestChunkedCopy)
#include "TestChunkedCopy.moc"
