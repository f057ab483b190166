/*
 * Tests a writer that takes requests on the calling thread and carries them out on a worker.
 * Requests are kept by path: a newer one replaces the content still waiting, a delay holds one
 * back, and a discard removes it. Each test has its own folder and writer. Most use flush() as the
 * meeting point, after which files, counts and callback results are settled enough to check; where
 * a write must happen without it, the file is polled or the writer destroyed.
 */
#include "foundation/backgroundfilewriter.h"
#include "support/testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

// A missing file gives the same empty array as an empty one, so it can be polled before the file
// exists. Where absence itself matters, the tests ask QFile::exists().
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestBackgroundFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void burstBecomesOneWriteOfTheNewest()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.json");
        BackgroundFileWriter writer;
        QSemaphore started;
        QSemaphore release;
        // The worker is held inside the first write while the burst comes.
        writer.write(path, BackgroundFileWriter::Producer([&] {
            started.release();
            release.acquire();
            return QByteArray("first");
        }));
        // The burst must not begin before the worker has taken the first request. Otherwise that
        // request could be replaced while still waiting, and there would be one write instead of
        // two.
        QVERIFY(started.tryAcquire(1, 10000));
        // Atomic, since the callbacks may run on a thread other than the one that reads the
        // counts.
        std::atomic<int> doneCalls{0};
        std::atomic<int> okCalls{0};
        for (int i = 0; i < 20; ++i)
            writer.write(path, QByteArray("burst ") + QByteArray::number(i), 0, [&](bool ok, const QString &) {
                ++doneCalls;
                okCalls += ok ? 1 : 0;
            });
        // Made on the calling thread, it never waits for the held worker.
        QCOMPARE(writer.writesDone(), 0);
        // Has to come before flush(), which waits for the held write as well and would never
        // return.
        release.release();
        QVERIFY(writer.flush());
        // 21 requests make two writes: "first", already under way, and "burst 19", which replaced
        // the nineteen before it.
        QCOMPARE(writer.writesDone(), 2);
        QCOMPARE(contentOf(path), QByteArray("burst 19"));
        // Every caller of the burst learns the outcome.
        QCOMPARE(doneCalls.load(), 20);
        QCOMPARE(okCalls.load(), 20);
        QVERIFY(writer.lastError().isEmpty());
    }

    void delayedWriteWaitsUntilFlushed()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("b.json");
        const QString other = dir.filePath("c.json");
        BackgroundFileWriter writer;
        // A minute is far beyond the ten seconds of polling below, so this content cannot turn up
        // merely by waiting.
        writer.write(path, QByteArray("later"), 60000);
        writer.write(other, QByteArray("now"));
        QTRY_COMPARE_WITH_TIMEOUT(contentOf(other), QByteArray("now"), 10000);
        // The other path was written while this one still waits: a delay holds back its own path
        // only.
        QVERIFY(!QFile::exists(path));
        // A later request does not put the first one off; a sooner one
        // brings it forward.
        writer.write(path, QByteArray("sooner"), 0);
        QTRY_COMPARE_WITH_TIMEOUT(contentOf(path), QByteArray("sooner"), 10000);
        // The two are "now" and "sooner". "later" was replaced before it fell due and never
        // counted.
        QCOMPARE(writer.writesDone(), 2);

        writer.write(path, QByteArray("at flush"), 60000);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(writer.flush());
        // Well under the minute asked for, so flush() wrote at once and did not sit out the delay.
        QVERIFY(clock.elapsed() < 30000);
        QCOMPARE(contentOf(path), QByteArray("at flush"));
    }

    void discardedWriteNeverHappens()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("g.json");
        BackgroundFileWriter writer;
        writer.write(path, QByteArray("dropped"), 60000);
        // Dropped while the worker waits for it to fall due.
        QThread::msleep(50);
        writer.discard(path);
        // flush() writes even what is not yet due, so a file still missing after it means the
        // request is gone, not just waiting. With nothing left to write it reports success.
        QVERIFY(writer.flush());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(writer.writesDone(), 0);
    }

    void destructionWritesWhatIsPending()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("d.json");
        {
            // No flush here: leaving the block destroys the writer, and that alone must bring the
            // delayed content to disk.
            BackgroundFileWriter writer;
            writer.write(path, QByteArray("kept"), 60000);
        }
        QCOMPARE(contentOf(path), QByteArray("kept"));
    }

    void failedWriteIsReported()
    {
        QTemporaryDir dir;
        // A plain file where the folder should be: the write cannot open.
        QFile blocker(dir.filePath("notafolder"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString path = dir.filePath("notafolder/e.json");
        BackgroundFileWriter writer;
        std::atomic<bool> reported{false};
        QString reason;
        writer.write(path, QByteArray("lost"), 0, [&](bool ok, const QString &error) {
            if (!ok) {
                // reason is a plain QString, so it is set before the atomic flag. The test reads
                // it only after seeing the flag true.
                reason = error;
                reported = true;
            }
        });
        QVERIFY(!writer.flush());
        QVERIFY(reported.load());
        QVERIFY(reason.contains(QStringLiteral("notafolder")));
        QCOMPARE(writer.lastError(), reason);
        // The failure is told once; a good write afterwards flushes clean.
        writer.write(dir.filePath("f.json"), QByteArray("fine"));
        QVERIFY(writer.flush());
        QCOMPARE(contentOf(dir.filePath("f.json")), QByteArray("fine"));
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestBackgroundFileWriter)
#include "TestBackgroundFileWriter.moc"
