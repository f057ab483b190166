/*
 * Keeps one pending job per path in a map and runs the jobs one at a time on a single worker
 * thread. Both write() forms wrap their content into a job for run(), which queues or merges it
 * and wakes serve(), where the earliest due entry is taken out and executed. One mutex guards all
 * shared state; m_wake tells the worker of new work, m_idle tells flush() and discard() that a job
 * ended.
 */
#include "foundation/backgroundfilewriter.h"

#include "foundation/atomicfile.h"

#include <QDebug>

// The worker starts here, and m_thread is declared last so that the mutex, map and flags it uses
// already exist.
BackgroundFileWriter::BackgroundFileWriter()
    : m_thread([this] { serve(); })
{
}

BackgroundFileWriter::~BackgroundFileWriter()
{
    flush();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // serve() looks at this only when the map is empty, so a request that slips in after the
        // flush is still carried out.
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

BackgroundFileWriter &BackgroundFileWriter::shared()
{
    static BackgroundFileWriter writer;
    return writer;
}

void BackgroundFileWriter::write(const QString &path, const QByteArray &content, int delayMs, Done done)
{
    write(path, Producer([content] { return content; }), delayMs, std::move(done));
}

void BackgroundFileWriter::write(const QString &path, Producer produce, int delayMs, Done done)
{
    run(path, Job([path, produce = std::move(produce)] {
            QString error;
            if (AtomicFile::write(path, produce(), &error))
                return QString();
            // An empty text means success to serve(), so a failure without a reason needs a text
            // of its own.
            return error.isEmpty() ? QStringLiteral("Die Datei konnte nicht geschrieben werden.") : error;
        }),
        delayMs, std::move(done));
}

void BackgroundFileWriter::run(const QString &path, Job job, int delayMs, Done done)
{
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(qMax(0, delayMs));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_pending.find(path);
        if (it == m_pending.end()) {
            m_pending.emplace(path, Pending{std::move(job), std::move(done), due});
        } else {
            // The older content is never written; its caller learns how
            // the newer one went.
            Done older = std::move(it->second.done);
            Done newer = std::move(done);
            it->second.job = std::move(job);
            it->second.done = [older, newer](bool ok, const QString &error) {
                if (older)
                    older(ok, error);
                if (newer)
                    newer(ok, error);
            };
            // With 500 ms asked at time 0, a request at 100 ms with a delay of 1000 leaves it due
            // at 500; one with a delay of 20 moves it to 120.
            it->second.due = std::min(it->second.due, due);
        }
    }
    m_wake.notify_all();
}

void BackgroundFileWriter::serve()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_pending.empty()) {
            m_idle.notify_all();
            if (m_stop)
                return;
            m_wake.wait(lock);
            continue;
        }
        auto next = m_pending.begin();
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (it->second.due < next->second.due)
                next = it;
        }
        if (next->second.due > std::chrono::steady_clock::now()) {
            // A copy: the entry may be discarded or replaced while we wait.
            const auto due = next->second.due;
            m_wake.wait_until(lock, due);
            continue;
        }
        const QString path = next->first;
        Pending work = std::move(next->second);
        // Taken out before it runs, so a request for the same path made meanwhile becomes a new
        // entry.
        m_pending.erase(next);
        m_writing = true;
        // Job and callback run unlocked and may queue more work, but must not call flush() or
        // discard(): those wait for m_writing, which stays set until the callback returns.
        lock.unlock();

        const QString error = work.job();
        const bool ok = error.isEmpty();
        if (!ok)
            qWarning() << "Cannot write" << path << error;
        if (work.done)
            work.done(ok, error);

        lock.lock();
        m_writing = false;
        ++m_writesDone;
        m_idle.notify_all();
        if (!ok) {
            // Still under the lock, so a flush() woken just above sees the failure.
            m_failedSinceFlush = true;
            m_lastError = error;
        }
    }
}

bool BackgroundFileWriter::flush()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    for (auto &entry : m_pending)
        entry.second.due = std::min(entry.second.due, now);
    m_wake.notify_all();
    m_idle.wait(lock, [this] { return m_pending.empty() && !m_writing; });
    const bool ok = !m_failedSinceFlush;
    m_failedSinceFlush = false;
    return ok;
}

void BackgroundFileWriter::discard(const QString &path)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The dropped entry's callback is never called.
    m_pending.erase(path);
    m_idle.wait(lock, [this] { return !m_writing; });
}

QString BackgroundFileWriter::lastError() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastError;
}

int BackgroundFileWriter::writesDone() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_writesDone;
}
