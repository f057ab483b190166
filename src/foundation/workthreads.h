#pragma once

#include <QFuture>
#include <QFutureInterface>
#include <QtGlobal>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

// Threads for work that someone waits for. A thread that cannot be started
// (no room for its stack, the process's limit reached) never leaves work
// waiting: the work then runs on a thread that asked for it or waits for it.
// Qt's pools are not used for such work: QThreadPool::start and tryStart
// do not tell when a thread failed to start, and what was handed to it
// then never runs (and the pool's waitForDone never returns).
namespace WorkThreads {

// Starts a copy of `work` on `thread`. False when no thread can be had;
// `work` itself is untouched, so the caller can run it.
template<typename Work>
bool tryStart(std::thread &thread, const Work &work) noexcept
{
    try {
        thread = std::thread(work);
        return true;
    } catch (...) {
        return false;
    }
}

// The threads forEach runs on unless told otherwise.
int threadCount();

// Threads for the work a start waits for: the data file's read and its
// indexes. Never fewer than kStartThreads, so more than the cores of a
// small machine: the processor is shared out by threads, and with other
// programs keeping every core busy the start then gets more than one
// core's share. On a calm machine the extra threads only take turns. Not
// more: each thread ready to run also makes the window wait longer for
// its turn (eight held it up to 100 ms on two busy cores, four under 50).
constexpr int kStartThreads = 4;
int startThreadCount();

// Runs work(i) for every i in [0, count) on up to `threads` threads, this
// one among them (0: as many as the global pool would use). Threads that
// cannot be started leave their share to the others. The first exception
// thrown is rethrown here as it was, once every thread has stopped.
void forEach(qsizetype count, const std::function<void(qsizetype)> &work, int threads = 0);

// forEach on startThreadCount() threads, for the work a start waits for.
// Its threads are bound to the processors this thread may run on, one
// each in turn, this thread to the first until the call returns. Left to
// the system, the read's threads, started together and held back together
// while the window drew, stayed on one core of two busy ones for most of a
// second: the read then had 0.8 of a core instead of its threads' share
// of both.
void forEachAtStart(qsizetype count, const std::function<void(qsizetype)> &work);

// `work` on a thread of its own, or here, before this returns, when none
// can be started. Its exception reaches the future unwrapped.
template<typename Work>
QFuture<std::invoke_result_t<Work>> run(Work work)
{
    using Result = std::invoke_result_t<Work>;
    // Not a QPromise: one that ends after its future's result was taken
    // (which clears the future's state) would end that future a second
    // time, and its watcher would report a second end with no result.
    struct State {
        QFutureInterface<Result> promise;
        std::unique_ptr<Work> work;
    };
    auto state = std::make_shared<State>();
    state->work = std::make_unique<Work>(std::move(work));
    state->promise.reportStarted();
    QFuture<Result> future = state->promise.future();
    const auto body = [state] {
        try {
            if constexpr (std::is_void_v<Result>)
                (*state->work)();
            else
                state->promise.reportAndMoveResult((*state->work)());
        } catch (...) {
            state->promise.reportException(std::current_exception());
        }
        // What the work holds goes before anyone is told it is done.
        state->work.reset();
        state->promise.reportFinished();
    };
    std::thread thread;
    if (tryStart(thread, body))
        thread.detach();
    else
        body();
    return future;
}

} // namespace WorkThreads

// A few threads kept for tasks whose results are waited for one by one.
// A task no thread has taken yet is run by the one that waits for it, so
// with no thread at all (none could be started) the waiter does it all.
class WorkerPool
{
public:
    struct Task;
    using TaskHandle = std::shared_ptr<Task>;

    // 0: as many threads as the global pool would use.
    explicit WorkerPool(int maxThreads = 0);
    // Lets the running tasks end; the ones never taken are not run.
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    int maxThreadCount() const { return m_maxThreads; }
    // Threads started so far; 0 when none could be.
    int threadCount() const;

    // Queues the task and starts a thread for it when none is free.
    TaskHandle post(std::function<void()> work);
    // Until the task has run, here when no thread has taken it; rethrows
    // its exception.
    void wait(const TaskHandle &task);
    // Takes the task back when no thread has started it, else waits for it.
    void drop(const TaskHandle &task) noexcept;

private:
    void serve();
    void runHere(std::unique_lock<std::mutex> &lock, Task &task);

    const int m_maxThreads;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake; // a task was queued, or the pool ends
    std::condition_variable m_done; // a task has run
    std::deque<TaskHandle> m_queue;
    std::vector<std::thread> m_threads;
    int m_idle = 0;
    bool m_stopping = false;
};
