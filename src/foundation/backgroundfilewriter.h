#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

// Replaces files on a worker thread with the atomic writer, so the thread
// that changes the content never waits for the disk. Only the newest
// content of a file is written: a burst of requests for one path that come
// in before its write starts becomes one write. Every operation may be
// called from any thread.
class BackgroundFileWriter
{
public:
    // Makes the content on the worker thread (a large file is then never
    // put together on the caller's thread).
    using Producer = std::function<QByteArray()>;
    // Called on the worker thread once the write of that content ended;
    // `error` is empty on success.
    using Done = std::function<void(bool ok, const QString &error)>;

    BackgroundFileWriter();
    // Writes what is still pending, then stops the worker.
    ~BackgroundFileWriter();
    BackgroundFileWriter(const BackgroundFileWriter &) = delete;
    BackgroundFileWriter &operator=(const BackgroundFileWriter &) = delete;

    // The newest content of `path`, written no later than `delayMs` after
    // the first request not yet written (a later request does not put the
    // write off; a shorter delay brings it forward).
    void write(const QString &path, const QByteArray &content, int delayMs = 0, Done done = {});
    void write(const QString &path, Producer produce, int delayMs = 0, Done done = {});
    // The newest job under `key`, run on the worker like a write, for a
    // store that writes itself (QSettings, say). The job returns an empty
    // text on success, else the reason.
    using Job = std::function<QString()>;
    void run(const QString &key, Job job, int delayMs = 0, Done done = {});

    // Drops the write or job of `path` that has not started yet, then waits for
    // one that is running.
    void discard(const QString &path);
    // Writes everything requested so far at once and waits for it. False
    // when a write failed since the previous flush (lastError() says why).
    bool flush();
    // The reason of the most recent failed write; empty when none failed.
    QString lastError() const;
    // Writes that ended so far (tests see the coalescing in it).
    int writesDone() const;

    // The program's writer for its small per-user files.
    static BackgroundFileWriter &shared();

private:
    struct Pending
    {
        Job job;
        Done done;
        std::chrono::steady_clock::time_point due;
    };

    void serve();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::map<QString, Pending> m_pending;
    bool m_writing = false;
    bool m_stop = false;
    bool m_failedSinceFlush = false;
    int m_writesDone = 0;
    QString m_lastError;
    std::thread m_thread;
};
