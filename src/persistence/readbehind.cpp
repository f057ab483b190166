/*
 * Sums a file on a worker thread that trails the writer. written() moves the target forward under
 * m_mutex and wakes run(), which sums up to it. finish() joins the worker first and then carries
 * on from m_summed to the end of the file.
 */
#include "persistence/readbehind.h"

#include "foundation/fileerrortext.h"

#include <QFile>

#include <system_error>

ReadBehind::ReadBehind(int handle)
    : m_handle(handle)
{
    if (m_handle < 0)
        return;
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error &) {
        // No thread to be had: finish() reads it all.
    }
}

ReadBehind::~ReadBehind()
{
    stop();
}

void ReadBehind::written(qint64 total)
{
    if (!m_thread.joinable())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The target lags one call behind: after written(100) and written(250) the worker may sum up
    // to 100, and the rest waits for the next call or finish().
    m_passed = m_latest;
    m_latest = total;
    m_wake.notify_one();
}

void ReadBehind::stop()
{
    // Also makes a second stop() harmless, as when the destructor follows finish().
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_wake.notify_one();
    }
    m_thread.join();
}

void ReadBehind::run()
{
    // Only a head start: whatever stops it here is read again by finish().
    try {
        for (;;) {
            qint64 target = 0;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                // The condition is tested under the lock, so a wake-up sent before the wait is not
                // lost, and several calls of written() can merge into one range.
                m_wake.wait(lock, [this] { return m_stopping || m_passed > m_summed; });
                if (m_stopping)
                    return;
                target = m_passed;
            }
            // addRange() may fail with part of the range already added. Working on a copy keeps
            // m_bytes in step with m_summed, so finish() counts no byte twice.
            WrittenBytes more = m_bytes;
            if (!more.addRange(m_handle, m_summed, target))
                return;
            m_bytes = more;
            m_summed = target;
        }
    } catch (...) {
    }
}

bool ReadBehind::finish(WrittenBytes *bytes, QString *reason)
{
    stop();
    QFile file;
    if (!file.open(m_handle, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle)
        || !file.seek(m_summed)) {
        if (reason)
            *reason = FileErrorText::of(file);
        return false;
    }
    WrittenBytes read = m_bytes;
    if (!read.addRest(file, reason))
        return false;
    *bytes = read;
    return true;
}
