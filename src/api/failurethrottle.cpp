/*
 * Keeps the times of recent failures for each key and tells how long that key must still wait.
 * noteFailure() adds a time, and waitMs() derives the delay from their number and the last of
 * them. Both hold m_mutex and drop times that have left the window.
 */
#include "api/failurethrottle.h"

#include "api/guarded.h"

#include <QCryptographicHash>
#include <QDateTime>

#include <algorithm>

void FailureThrottle::setClock(std::function<qint64()> clock)
{
    guardedWrite(m_mutex, m_clock, std::move(clock));
}

qint64 FailureThrottle::now() const
{
    // Reads m_clock without locking, so the caller must already hold m_mutex.
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

QString FailureThrottle::keyFor(const QString &peer, const QString &credential)
{
    // Half of the SHA-256 hex digits stand in for the credential, so its plain text is not kept in
    // the table.
    const QString id = credential.isEmpty()
        ? QStringLiteral("-")
        : QString::fromLatin1(QCryptographicHash::hash(credential.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
    return peer + QLatin1Char('|') + id;
}

qint64 FailureThrottle::waitMs(const QString &key)
{
    QMutexLocker locker(&m_mutex);
    const qint64 now = this->now();
    auto it = m_failures.find(key);
    if (it == m_failures.end())
        return 0;
    QList<qint64> &times = it.value();
    while (!times.isEmpty() && now - times.first() >= windowMs)
        times.removeFirst();
    if (times.isEmpty()) {
        m_failures.erase(it);
        return 0;
    }
    if (times.size() < maxFailuresPerMinute)
        return 0;
    // A guesser that keeps coming waits longer after every try it got.
    const int beyond = std::min<int>(int(times.size()) - maxFailuresPerMinute, 6);
    // The delay doubles with each failure beyond the limit: firstDelayMs at the limit, four times
    // that two failures later, at most 64 times, and never more than windowMs.
    const qint64 delay = std::min(windowMs, firstDelayMs << beyond);
    const qint64 wait = times.constLast() + delay - now;
    return wait > 0 ? wait : 0;
}

void FailureThrottle::noteFailure(const QString &key)
{
    QMutexLocker locker(&m_mutex);
    const qint64 now = this->now();
    // A key already tracked needs no new place. If no entry has expired, whichever comes first in
    // the hash gives way.
    if (m_failures.size() >= maxTrackedKeys && !m_failures.contains(key)) {
        // Many different guesses: forget the keys whose minute has passed.
        for (auto it = m_failures.begin(); it != m_failures.end();)
            it = now - it.value().constLast() >= windowMs ? m_failures.erase(it) : std::next(it);
        if (m_failures.size() >= maxTrackedKeys)
            m_failures.erase(m_failures.begin());
    }
    QList<qint64> &times = m_failures[key];
    times.append(now);
    while (!times.isEmpty() && now - times.first() >= windowMs)
        times.removeFirst();
    // Enough for the longest wait; more would only cost memory.
    while (times.size() > maxFailuresPerMinute + 6)
        times.removeFirst();
}
