#pragma once

#include "api/apimessage.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <memory>

class TokenBucket;

// One token bucket per client key; a new bucket takes the current tier and
// keeps it. Thread-safe.
class RateLimiter
{
public:
    RateLimiter();
    ~RateLimiter();

    void setTier(int tier); // clamped to 0..2
    int tier() const;

    // True when the request may go on. Either way the response gets the
    // three X-RateLimit headers; on false it is the 429 answer.
    bool checkRateLimit(const QString &key, ApiResponse &response);
    // The "Retry-After" value of a 429 for a wait in milliseconds.
    static QString retryAfterText(qint64 waitMs);

private:
    mutable QMutex m_mutex;
    QHash<QString, std::shared_ptr<TokenBucket>> m_buckets;
    int m_tier = 0;
};
