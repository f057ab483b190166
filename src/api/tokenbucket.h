#pragma once

#include <QObject>
#include <QRecursiveMutex>

// Requests a client may make: capacity tokens, refilled continuously.
// Tier 0: 100 a minute, 1: 1000 a minute, 2: 999999 a minute.
class TokenBucket : public QObject
{
    Q_OBJECT

public:
    explicit TokenBucket(int tier = 0, QObject *parent = nullptr);
    ~TokenBucket() override;

    void setTier(int tier);
    void refill();
    bool tryConsume(int n = 1);
    int availableTokens();
    int capacity();
    // Milliseconds since the epoch (UTC) when the bucket is full again.
    qint64 resetTime();

    struct Outcome
    {
        bool admitted = false;
        int capacity = 0;
        int remaining = 0;
        qint64 resetTime = 0;
        qint64 retryAfterMs = 0; // refused: until the tokens asked for are back
    };
    // tryConsume and the figures after it, under one lock.
    Outcome consume(int n = 1);

private:
    QRecursiveMutex m_lock;
    double m_tokens = 0;
    double m_capacity = 0;
    double m_refillRate = 0; // tokens per second
    qint64 m_lastRefill = 0;
    int m_tier = -1;
};
