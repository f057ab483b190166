#include "foundation/workthreads.h"

#include <QThreadPool>

#include <algorithm>
#include <array>
#include <atomic>

#ifdef Q_OS_LINUX
#include <pthread.h>
#include <sched.h>
#endif

namespace {

int defaultThreadCount()
{
    return std::max(1, QThreadPool::globalInstance()->maxThreadCount());
}

// The processors the calling thread may run on, and a binding of a thread
// to one of them in turn. Nothing is bound where there is one processor
// or the system keeps its placement to itself.
class Processors
{
public:
    Processors()
    {
#ifdef Q_OS_LINUX
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
            return;
        for (int cpu = 0; cpu < CPU_SETSIZE && m_count < int(m_cpus.size()); ++cpu) {
            if (CPU_ISSET(cpu, &allowed))
                m_cpus[std::size_t(m_count++)] = cpu;
        }
#endif
    }

    // Binds the calling thread to the n-th processor, counted round.
    void bindHere(int n) const
    {
#ifdef Q_OS_LINUX
        if (m_count < 2)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(m_cpus[std::size_t(n % m_count)], &one);
        // A refusal leaves the thread where the system puts it.
        pthread_setaffinity_np(pthread_self(), sizeof one, &one);
#else
        Q_UNUSED(n);
#endif
    }

    // The calling thread bound to the first processor while it lives, and
    // back on all of them after.
    class HereOnFirst
    {
    public:
        explicit HereOnFirst(const Processors *processors) : m_processors(processors)
        {
#ifdef Q_OS_LINUX
            if (!m_processors || m_processors->m_count < 2)
                return;
            CPU_ZERO(&m_before);
            m_bound = pthread_getaffinity_np(pthread_self(), sizeof m_before, &m_before) == 0;
            if (m_bound)
                m_processors->bindHere(0);
#endif
        }
        ~HereOnFirst()
        {
#ifdef Q_OS_LINUX
            if (m_bound)
                pthread_setaffinity_np(pthread_self(), sizeof m_before, &m_before);
#endif
        }
        HereOnFirst(const HereOnFirst &) = delete;
        HereOnFirst &operator=(const HereOnFirst &) = delete;

    private:
        const Processors *m_processors;
#ifdef Q_OS_LINUX
        cpu_set_t m_before;
        bool m_bound = false;
#endif
    };

private:
    std::array<int, 1024> m_cpus{};
    int m_count = 0;
};

void forEachOn(qsizetype count, const std::function<void(qsizetype)> &work, int threads, const Processors *spread)
{
    if (count <= 0)
        return;
    const int wanted = int(std::min<qsizetype>(count, threads > 0 ? threads : defaultThreadCount()));
    std::atomic<qsizetype> next{0};
    std::atomic<bool> stop{false};
    std::mutex failureMutex;
    std::exception_ptr failure;
    const auto drain = [&] {
        try {
            for (qsizetype i = next++; i < count && !stop.load(std::memory_order_relaxed); i = next++)
                work(i);
        } catch (...) {
            stop = true;
            const std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure)
                failure = std::current_exception();
        }
    };
    // Left where it was, the system kept this thread beside two of the
    // helpers on two busy cores, one helper alone on the other.
    const Processors::HereOnFirst here(wanted > 1 ? spread : nullptr);
    std::vector<std::thread> helpers;
    try {
        helpers.reserve(std::size_t(wanted - 1));
    } catch (...) {
        // No room to keep them: this thread does it all.
    }
    while (helpers.size() < helpers.capacity() && int(helpers.size()) < wanted - 1) {
        // Helpers take the processors from the second on: the first is
        // this thread's.
        const int place = int(helpers.size()) + 1;
        const auto helperBody = [&drain, spread, place] {
            if (spread)
                spread->bindHere(place);
            drain();
        };
        std::thread helper;
        if (!WorkThreads::tryStart(helper, helperBody))
            break;
        helpers.push_back(std::move(helper));
    }
    drain();
    for (std::thread &helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

int WorkThreads::threadCount()
{
    return defaultThreadCount();
}

int WorkThreads::startThreadCount()
{
    return std::max(defaultThreadCount(), kStartThreads);
}

void WorkThreads::forEach(qsizetype count, const std::function<void(qsizetype)> &work, int threads)
{
    forEachOn(count, work, threads, nullptr);
}

void WorkThreads::forEachAtStart(qsizetype count, const std::function<void(qsizetype)> &work)
{
    const Processors processors;
    forEachOn(count, work, startThreadCount(), &processors);
}

struct WorkerPool::Task {
    enum class State { Queued, Running, Done };
    std::function<void()> work;
    State state = State::Queued;
    std::exception_ptr failure;
};

WorkerPool::WorkerPool(int maxThreads)
    : m_maxThreads(maxThreads > 0 ? maxThreads : defaultThreadCount())
{
}

WorkerPool::~WorkerPool()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

int WorkerPool::threadCount() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_threads.size());
}

WorkerPool::TaskHandle WorkerPool::post(std::function<void()> work)
{
    auto task = std::make_shared<Task>();
    task->work = std::move(work);
    std::unique_lock<std::mutex> lock(m_mutex);
    // Those their waiters ran, most often in the order they were queued.
    while (!m_queue.empty() && m_queue.front()->state != Task::State::Queued)
        m_queue.pop_front();
    m_queue.push_back(task);
    if (qsizetype(m_queue.size()) > m_idle && int(m_threads.size()) < m_maxThreads) {
        try {
            m_threads.reserve(m_threads.size() + 1);
            std::thread thread;
            if (WorkThreads::tryStart(thread, [this] { serve(); }))
                m_threads.push_back(std::move(thread));
        } catch (...) {
            // Without a new thread: the waiter runs what is left.
        }
    }
    lock.unlock();
    m_wake.notify_one();
    return task;
}

void WorkerPool::runHere(std::unique_lock<std::mutex> &lock, Task &task)
{
    task.state = Task::State::Running;
    lock.unlock();
    try {
        task.work();
    } catch (...) {
        task.failure = std::current_exception();
    }
    task.work = nullptr;
    lock.lock();
    task.state = Task::State::Done;
    m_done.notify_all();
}

void WorkerPool::serve()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        while (!m_stopping && m_queue.empty()) {
            ++m_idle;
            m_wake.wait(lock);
            --m_idle;
        }
        if (m_stopping)
            return;
        const TaskHandle task = std::move(m_queue.front());
        m_queue.pop_front();
        // One its waiter has run or taken back.
        if (task->state == Task::State::Queued)
            runHere(lock, *task);
    }
}

void WorkerPool::wait(const TaskHandle &task)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (task->state == Task::State::Queued)
        runHere(lock, *task);
    while (task->state != Task::State::Done)
        m_done.wait(lock);
    if (task->failure)
        std::rethrow_exception(task->failure);
}

void WorkerPool::drop(const TaskHandle &task) noexcept
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (task->state == Task::State::Queued) {
        task->state = Task::State::Done;
        task->work = nullptr;
        return;
    }
    while (task->state != Task::State::Done)
        m_done.wait(lock);
}
