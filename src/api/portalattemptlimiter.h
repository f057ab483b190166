#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>

// Counts wrong guest-portal codes per peer address: once a peer has used up
// its failures within the window, it is refused until the oldest of them
// leaves the window. Safe on any thread.
class PortalAttemptLimiter
{
public:
    static constexpr int DefaultMaxFailures = 5;
    static constexpr qint64 DefaultWindowMs = 60000;

    // clock: milliseconds of a steady clock; the process's own when empty.
    explicit PortalAttemptLimiter(int maxFailures = DefaultMaxFailures, qint64 windowMs = DefaultWindowMs,
                                  std::function<qint64()> clock = {});

    bool isBlocked(const QString &peer);
    void recordFailure(const QString &peer);

private:
    qint64 now() const;
    void pruneLocked(qint64 now);

    int m_maxFailures;
    qint64 m_windowMs;
    std::function<qint64()> m_clock;
    QMutex m_mutex;
    QHash<QString, QList<qint64>> m_failures;
};
