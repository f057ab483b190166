/*
 * Checks a token bucket on its own and then the rate limiter that answers API calls from such
 * buckets. The bucket tests drain and refill one bucket against the real clock, so their time
 * checks leave room for slow runs. The limiter test sends calls under a client name and reads the
 * status, body and headers left in the response.
 */
#include "api/ratelimiter.h"
#include "api/tokenbucket.h"
#include "support/testmain.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

class TestTokenBucket : public QObject
{
    Q_OBJECT

private slots:
    void tiers_data()
    {
        QTest::addColumn<int>("tier");
        QTest::addColumn<int>("capacity");
        QTest::newRow("0") << 0 << 100;
        QTest::newRow("1") << 1 << 1000;
        QTest::newRow("2") << 2 << 999999;
    }

    void tiers()
    {
        QFETCH(int, tier);
        QFETCH(int, capacity);
        TokenBucket bucket(tier);
        QCOMPARE(bucket.capacity(), capacity);
        QCOMPARE(bucket.availableTokens(), capacity);
        // A full bucket has nothing to refill, so its reset time is now, give or take 50 ms.
        QVERIFY(qAbs(bucket.resetTime() - QDateTime::currentMSecsSinceEpoch()) < 50);
    }

    void emptiesAndRefills()
    {
        TokenBucket bucket(0);
        for (int i = 0; i < 100; ++i)
            QVERIFY(bucket.tryConsume(1));
        QVERIFY(!bucket.tryConsume(1));
        QCOMPARE(bucket.availableTokens(), 0);
        const qint64 reset = bucket.resetTime() - QDateTime::currentMSecsSinceEpoch();
        // The reset time is when the bucket is full again: 100 tokens at 600 ms each make 60000
        // ms. The lower bound leaves a second for the loop above.
        QVERIFY2(reset > 59000 && reset <= 60000, qPrintable(QString::number(reset)));
        // After 650 ms one token is back and the second is due only at 1200 ms, so one call passes
        // and the next fails.
        QTest::qWait(650); // 100 a minute: one token every 600 ms
        QVERIFY(bucket.tryConsume(1));
        QVERIFY(!bucket.tryConsume(1));
    }

    void limiterAnswers429()
    {
        RateLimiter limiter;
        ApiResponse response;
        for (int i = 0; i < 100; ++i) {
            // A new response for each call, so the headers read after the loop come from the
            // hundredth call alone.
            response = ApiResponse();
            QVERIFY(limiter.checkRateLimit("client", response));
        }
        QCOMPARE(response.headers.value("X-RateLimit-Limit"), QStringLiteral("100"));
        QCOMPARE(response.headers.value("X-RateLimit-Remaining"), QStringLiteral("0"));
        response = ApiResponse();
        QVERIFY(!limiter.checkRateLimit("client", response));
        QCOMPARE(response.statusCode, 429);
        QCOMPARE(response.body, QByteArray(R"({"code":429,"error":"Rate limit exceeded","success":false})"));
        QCOMPARE(response.headers.value("X-RateLimit-Remaining"), QStringLiteral("0"));
        // One token comes back every 600 ms.
        QCOMPARE(response.headers.value("Retry-After"), QStringLiteral("1"));
        const qint64 reset = response.headers.value("X-RateLimit-Reset").toLongLong();
        QVERIFY(reset >= QDateTime::currentSecsSinceEpoch() + 58);

        // Another client has its own bucket; a tier change leaves old buckets.
        limiter.setTier(1);
        response = ApiResponse();
        QVERIFY(limiter.checkRateLimit("other", response));
        QCOMPARE(response.headers.value("X-RateLimit-Limit"), QStringLiteral("1000"));
        QVERIFY(!limiter.checkRateLimit("client", response));
        // A tier above the highest is brought down to 2.
        limiter.setTier(7);
        QCOMPARE(limiter.tier(), 2);
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestTokenBucket)
#include "TestTokenBucket.moc"
