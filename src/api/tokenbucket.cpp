/*
 * Admits or refuses requests against a token balance that grows with elapsed time rather than on a
 * timer: refill works out what has come in since m_lastRefill, and tryConsume then takes from it.
 * The lock is recursive because consume, tryConsume and availableTokens call other locking methods
 * while holding it.
 */
#include "api/tokenbucket.h"

#include <cmath>

#include <QDateTime>

#include <algorithm>

namespace {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

TokenBucket::TokenBucket(int tier, QObject *parent)
    : QObject(parent)
{
    setTier(tier);
}

TokenBucket::~TokenBucket() = default;

void TokenBucket::setTier(int tier)
{
    QMutexLocker locker(&m_lock);
    m_tier = tier;
    switch (tier) {
    case 0: m_capacity = 100; m_refillRate = 100.0 / 60.0; break;
    case 1: m_capacity = 1000; m_refillRate = 1000.0 / 60.0; break;
    case 2: m_capacity = 999999; m_refillRate = 999999.0 / 60.0; break;
    // An unknown tier keeps the capacity and rate already set, which are 0 on a new bucket.
    default: break;
    }
    m_tokens = m_capacity;
    m_lastRefill = nowMs();
}

void TokenBucket::refill()
{
    QMutexLocker locker(&m_lock);
    const qint64 now = nowMs();
    // A clock that was set back counts as no time passed, so a refill cannot lower the balance.
    const qint64 elapsed = std::max<qint64>(0, now - m_lastRefill);
    m_tokens = std::min(m_capacity, m_tokens + m_refillRate * double(elapsed) / 1000.0);
    m_lastRefill = now;
}

bool TokenBucket::tryConsume(int n)
{
    QMutexLocker locker(&m_lock);
    refill();
    if (m_tokens >= n) {
        m_tokens -= n;
        return true;
    }
    return false;
}

int TokenBucket::availableTokens()
{
    QMutexLocker locker(&m_lock);
    refill();
    return int(m_tokens);
}

int TokenBucket::capacity()
{
    QMutexLocker locker(&m_lock);
    return int(m_capacity);
}

qint64 TokenBucket::resetTime()
{
    QMutexLocker locker(&m_lock);
    if (m_tokens >= m_capacity || m_refillRate <= 0)
        return nowMs();
    return m_lastRefill + qint64((m_capacity - m_tokens) / m_refillRate * 1000.0);
}

TokenBucket::Outcome TokenBucket::consume(int n)
{
    QMutexLocker locker(&m_lock);
    Outcome outcome;
    outcome.admitted = tryConsume(n);
    outcome.capacity = int(m_capacity);
    outcome.remaining = int(m_tokens);
    outcome.resetTime = resetTime();
    // Tier 0 with 0.5 tokens left and n = 1 lacks 0.5, which takes about 300 ms at 100/60 a
    // second.
    if (!outcome.admitted && m_refillRate > 0)
        outcome.retryAfterMs = qint64(std::ceil((n - m_tokens) / m_refillRate * 1000.0));
    return outcome;
}
