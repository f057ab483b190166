/*
 * Keeps a sliding window of failure times for each peer. Checking and recording both drop expired
 * times first, so a block ends by itself as time passes.
 */
#include "api/portalattemptlimiter.h"

#include <QElapsedTimer>

namespace {

qint64 steadyMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

} // namespace

PortalAttemptLimiter::PortalAttemptLimiter(int maxFailures, qint64 windowMs, std::function<qint64()> clock)
    : m_maxFailures(maxFailures)
    , m_windowMs(windowMs)
    , m_clock(std::move(clock))
{
}

qint64 PortalAttemptLimiter::now() const
{
    return m_clock ? m_clock() : steadyMs();
}

void PortalAttemptLimiter::pruneLocked(qint64 time)
{
    for (auto it = m_failures.begin(); it != m_failures.end();) {
        QList<qint64> &times = it.value();
        // Times are appended in clock order, so the oldest comes first. With a window of 60000 ms,
        // a failure at 1000 still counts at 60999 and is dropped at 61000.
        while (!times.isEmpty() && time - times.first() >= m_windowMs)
            times.removeFirst();
        if (times.isEmpty())
            it = m_failures.erase(it);
        else
            ++it;
    }
}

bool PortalAttemptLimiter::isBlocked(const QString &peer)
{
    QMutexLocker lock(&m_mutex);
    pruneLocked(now());
    return m_failures.value(peer).size() >= m_maxFailures;
}

void PortalAttemptLimiter::recordFailure(const QString &peer)
{
    QMutexLocker lock(&m_mutex);
    const qint64 time = now();
    pruneLocked(time);
    m_failures[peer].append(time);
}
