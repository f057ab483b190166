#include "foundation/backgroundsync.h"

#include <cerrno>
#include <system_error>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

BackgroundSync::BackgroundSync(int handle, qint64 step)
    : m_handle(handle)
    , m_step(step)
{
#ifdef Q_OS_LINUX
    if (m_handle < 0)
        return;
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error &) {
        // No thread to be had: the closing sync then does it all.
    }
#endif
}

BackgroundSync::~BackgroundSync()
{
    finish();
}

void BackgroundSync::written(qint64 total)
{
    if (!m_thread.joinable()) {
        m_behind.written(m_handle, total);
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_written = total;
    m_wake.notify_one();
}

bool BackgroundSync::finish()
{
    if (m_thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
            m_wake.notify_one();
        }
        m_thread.join();
    }
    if (m_error == 0)
        return true;
    errno = m_error;
    return false;
}

void BackgroundSync::run()
{
#ifdef Q_OS_LINUX
    qint64 synced = 0;
    for (;;) {
        qint64 target = 0;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            const auto due = [this, synced] { return m_written - synced >= m_step; };
            m_wake.wait(lock, [this, &due] { return m_finished || due(); });
            // A sync that fell due is made even when the copy has ended.
            if (!due())
                return;
            target = m_written;
        }
        if (::fdatasync(m_handle) != 0) {
            // One failure decides; the copy is not worth syncing further.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_error = errno;
            return;
        }
        synced = target;
    }
#endif
}
