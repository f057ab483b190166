#pragma once

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>

// Counts failed attempts by a key (a peer, or a peer and the credential it
// presented) and holds a key back once it failed too often within a
// minute: after that each further failure that gets through doubles the
// wait before the next one (1 s, 2 s, 4 s ... up to the minute). Callers
// ask before they look at a credential: within the wait none is tried,
// the right one neither, or its answer would tell the guesser. The table
// is bounded, so a flood of different keys cannot grow it. Thread-safe.
class FailureThrottle
{
public:
    static constexpr int maxFailuresPerMinute = 10;
    static constexpr int maxTrackedKeys = 4096;
    static constexpr qint64 windowMs = 60000;
    static constexpr qint64 firstDelayMs = 1000;

    // Milliseconds since the epoch; tests set their own.
    void setClock(std::function<qint64()> clock);

    // Milliseconds until the key may try again; 0 when it may now.
    qint64 waitMs(const QString &key);
    void noteFailure(const QString &key);

    // "<peer>|<32 hex digits of the credential's SHA-256>", "-" for none.
    static QString keyFor(const QString &peer, const QString &credential);

private:
    qint64 now() const;

    mutable QMutex m_mutex;
    std::function<qint64()> m_clock;
    QHash<QString, QList<qint64>> m_failures; // key -> failure times of the last minute (ms)
};
