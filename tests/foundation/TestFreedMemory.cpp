#include <QTest>

#include "foundation/freedmemory.h"
#include "support/noroomforthreads.h"
#include "support/testmain.h"

#include <QFile>
#include <QScopeGuard>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

// What worker threads freed is resident until it is handed back: the
// allocator keeps it in their arenas. After a load or a save it goes back.
class TestFreedMemory : public QObject
{
    Q_OBJECT

private slots:
    void freedPagesGoBack_data();
    void freedPagesGoBack();
    void aLoweredThreadsRequestRunsAtTheProgramsPriority();
};

namespace {

int niceOf(long thread)
{
    return getpriority(PRIO_PROCESS, id_t(thread));
}

int niceHere()
{
    return niceOf(syscall(SYS_gettid));
}

std::atomic<int> s_trimmedAtNice{INT_MIN};

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

constexpr int kThreads = 4;
constexpr int kBlocks = 32768; // of 1,000 bytes: 32 MB a thread
constexpr int kKeptEvery = 128; // one block kept in 128 KB, so no page of them stays whole

// Blocks allocated and mostly freed on threads of their own, as a load's
// threads leave them: the kept ones hold the free space between them in place.
std::vector<std::vector<void *>> fragmentOnThreads()
{
    std::vector<std::vector<void *>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&kept, t] {
            std::vector<void *> blocks(kBlocks);
            for (void *&block : blocks) {
                block = std::malloc(1000);
                static_cast<char *>(block)[0] = 1; // touched: resident
                for (int i = 0; i < 1000; i += 256)
                    static_cast<char *>(block)[i] = 1;
            }
            for (int i = 0; i < kBlocks; ++i) {
                if (i % kKeptEvery == 0)
                    kept[std::size_t(t)].push_back(blocks[std::size_t(i)]);
                else
                    std::free(blocks[std::size_t(i)]);
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    return kept;
}

} // namespace

void TestFreedMemory::freedPagesGoBack_data()
{
    QTest::addColumn<bool>("noThreadAtFirst");
    QTest::newRow("a thread to be had") << false;
    // A request that found no thread must not stop the next one.
    QTest::newRow("no thread at the first request") << true;
}

void TestFreedMemory::freedPagesGoBack()
{
    QFETCH(bool, noThreadAtFirst);
    const qint64 base = residentBytes();
    const std::vector<std::vector<void *>> kept = fragmentOnThreads();
    const qint64 before = residentBytes();
    // About 127 MB were freed, and they are still resident.
    QVERIFY2(before - base >= qint64(96) << 20, qPrintable(QStringLiteral("%1 -> %2").arg(base).arg(before)));
    if (noThreadAtFirst) {
        NoRoomForThreads cap;
        QVERIFY(cap.holds());
        FreedMemory::giveBack();
    }
    FreedMemory::giveBack();
    // Most of it must leave.
    QTRY_VERIFY2_WITH_TIMEOUT(before - residentBytes() >= (before - base) / 2,
                              qPrintable(QStringLiteral("%1 -> %2 -> %3").arg(base).arg(before).arg(residentBytes())),
                              10000);
    for (const std::vector<void *> &blocks : kept) {
        for (void *block : blocks)
            std::free(block);
    }
}

// A save's thread gives way to the window; the hand-back it asks for holds
// the allocator's locks, which the window's thread needs too, so it must not
// give way with it.
void TestFreedMemory::aLoweredThreadsRequestRunsAtTheProgramsPriority()
{
    const int program = niceOf(getpid());
    s_trimmedAtNice = INT_MIN;
    FreedMemory::setTrimForTest([] { s_trimmedAtNice = niceHere(); });
    const auto restore = qScopeGuard([] { FreedMemory::setTrimForTest(nullptr); });
    int lowered = INT_MIN;
    std::thread asker([&lowered, program] {
        setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), std::min(program + 5, 19));
        lowered = niceHere();
        FreedMemory::giveBack();
    });
    asker.join();
    QVERIFY2(lowered > program, "the asking thread could not be lowered");
    QTRY_VERIFY_WITH_TIMEOUT(s_trimmedAtNice != INT_MIN, 5000);
    QCOMPARE(s_trimmedAtNice.load(), program);
}

QUELMONT_TEST_GUILESS_MAIN(TestFreedMemory)
#include "TestFreedMemory.moc"
