// The syncs made while a copy is written: one each time a step more has
// been written, and a failed one reported at the end, since the closing sync
// of the same file would no longer hear of it. A pipe stands in for a file
// that cannot be synced. Without a thread to be had, nothing is synced on
// the way and nothing fails: the closing sync, the caller's, then does it all.

#include "foundation/backgroundsync.h"
#include "support/noroomforthreads.h"
#include "support/testmain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>

#include <unistd.h>

class TestBackgroundSync : public QObject
{
    Q_OBJECT

private slots:
    void syncsEachStepAndReportsAFailure_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::addColumn<QList<qint64>>("written");
        QTest::addColumn<bool>("synced");
        QTest::addColumn<bool>("noThread");
        QTest::newRow("file, several steps") << false << QList<qint64>{1000, 2500, 2600, 4000} << true << false;
        QTest::newRow("file, nothing written") << false << QList<qint64>{} << true << false;
        // Short of a step nothing is synced, so nothing can fail.
        QTest::newRow("pipe, short of a step") << true << QList<qint64>{400, 999} << true << false;
        QTest::newRow("pipe, a step") << true << QList<qint64>{400, 1000} << false << false;
        QTest::newRow("pipe, a step and more") << true << QList<qint64>{1500, 3000, 4500} << false << false;
        QTest::newRow("file, several steps, no thread") << false << QList<qint64>{1000, 2500, 4000} << true << true;
        QTest::newRow("pipe, a step and more, no thread") << true << QList<qint64>{1500, 3000, 4500} << true << true;
    }
    void syncsEachStepAndReportsAFailure()
    {
        QFETCH(bool, pipe);
        QFETCH(QList<qint64>, written);
        QFETCH(bool, synced);
        QFETCH(bool, noThread);
        QTemporaryDir work;
        QFile file(work.filePath(QStringLiteral("copy")));
        int ends[2] = {-1, -1};
        if (pipe)
            QCOMPARE(::pipe(ends), 0);
        else
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const int handle = pipe ? ends[1] : file.handle();
        {
            auto cap = noThread ? std::make_unique<NoRoomForThreads>() : nullptr;
            QVERIFY(!cap || cap->holds());
            BackgroundSync background(handle, 1000);
            cap.reset();
            for (const qint64 total : written) {
                if (!pipe)
                    QVERIFY(file.write(QByteArray(int(total - file.size()), 'x')) >= 0);
                background.written(total);
            }
            errno = 0;
            QCOMPARE(background.finish(), synced);
            QCOMPARE(errno, synced ? 0 : EINVAL);
            // Asked again, it says the same.
            QCOMPARE(background.finish(), synced);
        }
        if (pipe) {
            ::close(ends[0]);
            ::close(ends[1]);
        }
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestBackgroundSync)
#include "TestBackgroundSync.moc"
