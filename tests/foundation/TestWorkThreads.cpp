/*
 * Checks the helpers that hand work to threads: a loop over indexes, its variant for the program's
 * start, a single call with a future, and a WorkerPool whose tasks are waited for one by one. Work
 * items write into atomics or containers guarded by a mutex, and the test thread reads them once
 * the call, the wait or the join has returned. Where NoRoomForThreads is held in a scope, the same
 * calls have to finish on the calling thread. The case on processors narrows the affinity of the
 * test thread itself and puts it back on leaving.
 */
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QTest>

#include "foundation/workthreads.h"
#include "support/noroomforthreads.h"
#include "support/testmain.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>

// Work handed to other threads and waited for: it is done, and its
// exception arrives as thrown, also when no thread can be started.
class TestWorkThreads : public QObject
{
    Q_OBJECT

private slots:
    void forEachDoesEveryItemOnce_data();
    void forEachDoesEveryItemOnce();
    void forEachRethrowsTheFirstExceptionAsThrown();
    void startWorkIsSpreadOverTheProcessors_data();
    void startWorkIsSpreadOverTheProcessors();
    void poolTasksAreRunByTheirWaiter();
    void poolDropsWhatNoThreadTook();
    void runDeliversWithoutAThread();
    void runReportsTheEndOnceWhenTheResultIsTaken();
};

void TestWorkThreads::forEachDoesEveryItemOnce_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<bool>("noRoom");
    QTest::addColumn<bool>("atStart");
    QTest::newRow("this thread alone") << 1 << false << false;
    QTest::newRow("four threads") << 4 << false << false;
    QTest::newRow("no thread to be had") << 4 << true << false;
    QTest::newRow("at the start") << WorkThreads::startThreadCount() << false << true;
    QTest::newRow("at the start, no thread to be had") << WorkThreads::startThreadCount() << true << true;
}

void TestWorkThreads::forEachDoesEveryItemOnce()
{
    QFETCH(int, threads);
    QFETCH(bool, noRoom);
    QFETCH(bool, atStart);
    constexpr qsizetype count = 1000;
    // The vector gets its full size at once, since atomics can be neither copied nor moved and it
    // could not grow later.
    std::vector<std::atomic<int>> done(count);
    std::atomic<int> elsewhere{0};
    const std::thread::id here = std::this_thread::get_id();
    {
        // An optional lets the cap exist for the rows that ask for it alone; the block ends it
        // before the results are compared, so the checks below run without it.
        std::optional<NoRoomForThreads> cap;
        if (noRoom) {
            cap.emplace();
            QVERIFY(cap->holds());
        }
        const auto work = [&](qsizetype i) {
            ++done[std::size_t(i)];
            if (std::this_thread::get_id() != here)
                ++elsewhere;
        };
        if (atStart)
            WorkThreads::forEachAtStart(count, work);
        else
            WorkThreads::forEach(count, work, threads);
    }
    // Exactly one is asked for, so an item left out (0) shows as well as one done twice (2).
    for (qsizetype i = 0; i < count; ++i)
        QCOMPARE(done[std::size_t(i)].load(), 1);
    // Just these rows fix where the work runs. With four threads to be had, the caller may still
    // take everything, so nothing is claimed there.
    if (threads == 1 || noRoom)
        QCOMPARE(elsewhere.load(), 0);
}

void TestWorkThreads::forEachRethrowsTheFirstExceptionAsThrown()
{
    // Counts the items entered but not left. The item that throws goes up and never comes down, so
    // once the other threads have stopped the count is exactly 1; a thread still inside an item
    // would make it 2 or more.
    std::atomic<int> running{0};
    std::atomic<int> after{0};
    bool caught = false;
    try {
        WorkThreads::forEach(
            10000,
            [&](qsizetype i) {
                ++running;
                // The throw comes early, at item 10 of 10000, so much work is still open when the
                // other threads have to stop.
                if (i == 10)
                    throw std::bad_alloc();
                --running;
            },
            4);
    } catch (const std::bad_alloc &) {
        caught = true;
        // Read in the handler itself, at the first moment the caller has control again; a later
        // read would give stragglers time to finish and hide them.
        after = running.load();
    }
    QVERIFY(caught);
    // Every thread had stopped before it came here.
    QCOMPARE(after.load(), 1);
}

void TestWorkThreads::startWorkIsSpreadOverTheProcessors_data()
{
    QTest::addColumn<int>("processors");
    QTest::newRow("over two processors") << 2;
    QTest::newRow("on one processor") << 1;
}

// The start's work is spread over the caller's processors, a thread
// bound to each in turn and the caller to the first; the caller is on
// all of them again after. On one processor every thread stays on it.
void TestWorkThreads::startWorkIsSpreadOverTheProcessors()
{
    QFETCH(int, processors);
    cpu_set_t before;
    CPU_ZERO(&before);
    QCOMPARE(pthread_getaffinity_np(pthread_self(), sizeof before, &before), 0);
    // Taken from the mask the thread really has, not from 0 upwards: a process allowed on
    // processors 4 and 5 alone gets {4, 5} here.
    std::vector<int> chosen;
    for (int cpu = 0; cpu < CPU_SETSIZE && int(chosen.size()) < processors; ++cpu) {
        if (CPU_ISSET(cpu, &before))
            chosen.push_back(cpu);
    }
    if (int(chosen.size()) < processors)
        QSKIP("this machine has fewer processors than the row spreads over");
    cpu_set_t pair;
    CPU_ZERO(&pair);
    for (const int cpu : chosen)
        CPU_SET(cpu, &pair);
    // Must come before startThreadCount() and the work, since threads inherit the mask of the
    // thread that starts them and the spread is judged against this narrowed set.
    QCOMPARE(pthread_setaffinity_np(pthread_self(), sizeof pair, &pair), 0);
    // Puts the first mask back on each way out, also when a QCOMPARE below fails and returns
    // early; otherwise the tests after this one would stay on the narrowed processors.
    struct Restore {
        cpu_set_t mask;
        ~Restore() { pthread_setaffinity_np(pthread_self(), sizeof mask, &mask); }
    } restore{before};

    const int threads = WorkThreads::startThreadCount();
    // With three threads or more on two processors, at least one processor has to be shared, which
    // gives the evenness check below something to find.
    QVERIFY(threads >= 3);
    std::mutex mutex;
    std::map<std::thread::id, std::vector<int>> seen; // each thread's processors
    std::vector<std::atomic<int>> done(100);
    WorkThreads::forEachAtStart(qsizetype(done.size()), [&](qsizetype i) {
        cpu_set_t mine;
        CPU_ZERO(&mine);
        pthread_getaffinity_np(pthread_self(), sizeof mine, &mine);
        std::vector<int> cpus;
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &mine))
                cpus.push_back(cpu);
        }
        {
            // The lock is let go before the waiting below; held through it, the other threads
            // could not enter themselves and the count would not rise.
            const std::lock_guard<std::mutex> lock(mutex);
            seen[std::this_thread::get_id()] = cpus;
        }
        ++done[std::size_t(i)];
        // Until every thread has come, so that each takes a share.
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                if (int(seen.size()) == threads)
                    break;
            }
            // Ends the waiting when a thread does not turn up, so that the test fails at the count
            // of threads below and does not hang.
            if (waited.elapsed() > 5000)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (const std::atomic<int> &item : done)
        QCOMPARE(item.load(), 1);
    QCOMPARE(int(seen.size()), threads);
    // Holds one entry per thread, so count() gives the threads on a processor. Five threads on two
    // processors must come out as 3 and 2; on one processor front and back are the same and the
    // difference is 0.
    std::multiset<int> used;
    for (const auto &[thread, cpus] : seen) {
        QCOMPARE(int(cpus.size()), 1);
        QVERIFY(std::find(chosen.cbegin(), chosen.cend(), cpus.front()) != chosen.cend());
        if (thread == std::this_thread::get_id())
            QCOMPARE(cpus.front(), chosen.front());
        used.insert(cpus.front());
    }
    // As even as the count allows.
    QVERIFY(std::abs(int(used.count(chosen.front())) - int(used.count(chosen.back()))) <= 1);
    // Compared with the narrowed mask and not with the first one, because Restore has not run yet
    // at this point.
    cpu_set_t after;
    CPU_ZERO(&after);
    QCOMPARE(pthread_getaffinity_np(pthread_self(), sizeof after, &after), 0);
    QVERIFY(CPU_EQUAL(&after, &pair));
}

void TestWorkThreads::poolTasksAreRunByTheirWaiter()
{
    NoRoomForThreads cap;
    QVERIFY(cap.holds());
    WorkerPool pool(4);
    std::vector<int> results(3, 0);
    std::vector<WorkerPool::TaskHandle> tasks;
    for (int i = 0; i < 3; ++i)
        tasks.push_back(pool.post([&results, i] { results[std::size_t(i)] = i + 1; }));
    // No thread could be started, so the three tasks are still open here, and the waits that
    // follow have to run them on this thread.
    QCOMPARE(pool.threadCount(), 0);
    for (const WorkerPool::TaskHandle &task : tasks)
        pool.wait(task);
    QCOMPARE(results, (std::vector<int>{1, 2, 3}));
    // Run by the waiter as well, so the exception has to come out of wait() with its own type.
    const WorkerPool::TaskHandle failing = pool.post([] { throw std::runtime_error("kaputt"); });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, pool.wait(failing));
}

void TestWorkThreads::poolDropsWhatNoThreadTook()
{
    WorkerPool pool(1);
    std::atomic<bool> release{false};
    std::atomic<bool> ranSecond{false};
    // Keeps the pool's one thread busy until release is set, so the second task is certain to be
    // still waiting when it is dropped.
    const WorkerPool::TaskHandle first = pool.post([&release] {
        while (!release)
            std::this_thread::yield();
    });
    const WorkerPool::TaskHandle second = pool.post([&ranSecond] { ranSecond = true; });
    QCOMPARE(pool.threadCount(), 1);
    // The one thread is busy with the first: the second was not taken.
    pool.drop(second);
    // Has to be set before the wait for the first task, which would otherwise not end.
    release = true;
    pool.wait(first);
    // Waiting for a dropped task has to return, and without running it on this thread.
    pool.wait(second);
    QVERIFY(!ranSecond);
}

void TestWorkThreads::runDeliversWithoutAThread()
{
    QFuture<int> inThread = WorkThreads::run([] { return 6 * 7; });
    QCOMPARE(inThread.result(), 42);
    // The return type is spelled out because a body that only throws would be taken as void, and
    // the future would not be a QFuture<int>.
    QFuture<int> failed = WorkThreads::run([]() -> int { throw std::bad_alloc(); });
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, failed.waitForFinished());

    // Declared outside the block so that the result is read after the cap is gone; inside it the
    // future must be finished already when run() returns.
    QFuture<int> here;
    {
        NoRoomForThreads cap;
        QVERIFY(cap.holds());
        here = WorkThreads::run([] { return 7; });
        QVERIFY(here.isFinished());
    }
    QCOMPARE(here.result(), 7);
}

// A result taken as soon as it is reported leaves the future without
// state; the end of the thread that reported it must not end it again,
// which a watcher would report as a second end (with no result to take).
void TestWorkThreads::runReportsTheEndOnceWhenTheResultIsTaken()
{
    constexpr int Batches = 30;
    constexpr int AtOnce = 100;
    constexpr int Runs = Batches * AtOnce;
    // Copies of a QFuture share one state. These are kept to the end so that their state can be
    // looked at after the takers' copies have given up the results.
    std::vector<QFuture<std::vector<int>>> futures;
    std::atomic<int> taken{0};
    for (int batch = 0; batch < Batches; ++batch) {
        std::vector<std::thread> takers;
        for (int i = 0; i < AtOnce; ++i) {
            futures.push_back(WorkThreads::run([] { return std::vector<int>{1, 2, 3}; }));
            // A copy for each taker, mutable because takeResult() changes the future it is called
            // on. The taker waits at once, so the result is taken as close as possible to the
            // moment it is reported.
            takers.emplace_back([&taken, future = futures.back()]() mutable {
                future.waitForFinished();
                if (future.takeResult().size() == 3)
                    ++taken;
            });
        }
        for (std::thread &taker : takers)
            taker.join();
    }
    QCOMPARE(taken.load(), Runs);
    // The threads that did the work have ended by now.
    QTest::qWait(50);
    const auto endedAgain = std::count_if(futures.cbegin(), futures.cend(),
                                          [](const QFuture<std::vector<int>> &f) { return f.isCanceled(); });
    QCOMPARE(endedAgain, 0);
}

QUELMONT_TEST_GUILESS_MAIN(TestWorkThreads)
#include "TestWorkThreads.moc"
