/*
 * Decides for each client key whether a request may go on and writes the result into the response.
 * checkRateLimit finds or creates the key's bucket under m_mutex, takes one token from it and
 * turns the outcome into headers, plus a 429 answer on refusal. An admitted response keeps its
 * status and body.
 */
#include "api/ratelimiter.h"

#include "api/apienvelope.h"
#include "api/guarded.h"
#include "api/tokenbucket.h"

#include <algorithm>

// The wait is rounded up and is at least 1: 0 and 1000 ms both give "1", 1001 ms gives "2".
QString RateLimiter::retryAfterText(qint64 waitMs)
{
    // Whole seconds, rounded up: asking again sooner is refused again.
    return QString::number(std::max<qint64>(1, (waitMs + 999) / 1000));
}

RateLimiter::RateLimiter() = default;
RateLimiter::~RateLimiter() = default;

void RateLimiter::setTier(int tier)
{
    QMutexLocker locker(&m_mutex);
    m_tier = std::clamp(tier, 0, 2);
}

int RateLimiter::tier() const
{
    return guardedRead(m_mutex, m_tier);
}

bool RateLimiter::checkRateLimit(const QString &key, ApiResponse &response)
{
    std::shared_ptr<TokenBucket> bucket;
    {
        QMutexLocker locker(&m_mutex);
        // The lock covers the map and m_tier only. The shared pointer lets consume run outside it,
        // so the bucket itself must cope with simultaneous calls for one key.
        auto &slot = m_buckets[key];
        if (!slot)
            slot = std::make_shared<TokenBucket>(m_tier);
        bucket = slot;
    }
    const TokenBucket::Outcome outcome = bucket->consume(1);
    const bool admitted = outcome.admitted;
    const QString limit = QString::number(outcome.capacity);
    const QString reset = QString::number(outcome.resetTime / 1000);
    if (!admitted) {
        response.statusCode = 429;
        response.headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json; charset=utf-8"));
        QJsonObject body;
        body.insert(QStringLiteral("success"), false);
        body.insert(QStringLiteral("error"), QStringLiteral("Rate limit exceeded"));
        body.insert(QStringLiteral("code"), 429);
        response.body = ApiEnvelope::compact(body);
        response.headers.insert(QStringLiteral("Retry-After"), retryAfterText(outcome.retryAfterMs));
    }
    response.headers.insert(QStringLiteral("X-RateLimit-Limit"), limit);
    response.headers.insert(QStringLiteral("X-RateLimit-Remaining"),
                            admitted ? QString::number(outcome.remaining) : QStringLiteral("0"));
    response.headers.insert(QStringLiteral("X-RateLimit-Reset"), reset);
    return admitted;
}
