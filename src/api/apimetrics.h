#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QMutex>

// Request counters of the REST server; never reset. Thread-safe.
class ApiMetrics
{
public:
    ApiMetrics();

    // Counts one answer; true when a statistics signal is due (none yet,
    // or at least a second since the last one).
    bool record(int statusCode, qint64 durationMs);
    // Restarts the uptime clock (the server started listening).
    void markStarted();

    qint64 totalRequests() const;
    qint64 totalErrors() const;
    qint64 totalDurationMs() const;
    double averageDurationMs() const;
    // Whole seconds since the server last started (monotonic clock).
    qint64 uptimeSeconds() const;

private:
    mutable QMutex m_mutex;
    qint64 m_requests = 0;
    qint64 m_errors = 0;
    qint64 m_durationMs = 0;
    QElapsedTimer m_lastSignal; // invalid until the first signal
    QElapsedTimer m_uptime;
};
