/*
 * Adds up answers, errors and durations under one mutex and tells the caller of record() at most
 * once a second that statistics are due.
 */
#include "api/apimetrics.h"

#include "api/guarded.h"

ApiMetrics::ApiMetrics()
{
    m_uptime.start();
}

bool ApiMetrics::record(int statusCode, qint64 durationMs)
{
    QMutexLocker locker(&m_mutex);
    ++m_requests;
    m_durationMs += durationMs;
    if (statusCode >= 400)
        ++m_errors;
    // With answers at 0, 400 and 1100 ms, the first and third return true; the second is counted
    // but returns false.
    if (m_lastSignal.isValid() && m_lastSignal.elapsed() < 1000)
        return false;
    m_lastSignal.start();
    return true;
}

void ApiMetrics::markStarted()
{
    QMutexLocker locker(&m_mutex);
    m_uptime.start();
}

qint64 ApiMetrics::totalRequests() const
{
    return guardedRead(m_mutex, m_requests);
}

qint64 ApiMetrics::totalErrors() const
{
    return guardedRead(m_mutex, m_errors);
}

qint64 ApiMetrics::totalDurationMs() const
{
    return guardedRead(m_mutex, m_durationMs);
}

double ApiMetrics::averageDurationMs() const
{
    QMutexLocker locker(&m_mutex);
    // Before the first request there is nothing to divide by.
    return m_requests == 0 ? 0.0 : double(m_durationMs) / double(m_requests);
}

qint64 ApiMetrics::uptimeSeconds() const
{
    QMutexLocker locker(&m_mutex);
    return m_uptime.elapsed() / 1000;
}
