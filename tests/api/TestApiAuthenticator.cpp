/*
 * Tests how ApiAuthenticator judges a request: by API key, by OAuth2 token and scope, and by how
 * often its peer has failed before. Requests are built in memory and tokens come from a fake
 * validator, so no server is involved. The throttling tests replace the clock with a local
 * millisecond counter, so waits can be checked exactly and without sleeping. Each test makes its
 * own authenticator, because failures are remembered from one call to the next.
 */
#include "api/apiauthenticator.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// Stands in for the OAuth2 server: tokens by name.
class FakeValidator : public AccessTokenValidator
{
public:
    QHash<QString, AccessTokenInfo> tokens;
    // Mutable because validateAccessToken() is const. The count shows whether a token was looked
    // at, which the result alone cannot tell.
    mutable int calls = 0;
    AccessTokenInfo validateAccessToken(const QString &token) const override
    {
        ++calls;
        // An unknown name gives a default-constructed AccessTokenInfo.
        return tokens.value(token);
    }
};

// The default peer matters for throttling: requests made without one share the failure count of
// 127.0.0.1.
ApiRequest request(const QMap<QString, QString> &headers, const QString &peer = "127.0.0.1")
{
    ApiRequest r;
    r.valid = true;
    r.headers = headers;
    r.peerAddress = peer;
    return r;
}

// A negative lifetime makes a token that has already expired. The expiry is based on the system
// time, not on the clock a test sets.
AccessTokenInfo token(QStringList scopes, AccessTokenInfo::Kind kind = AccessTokenInfo::Kind::Access,
                      int expiresInSeconds = 3600)
{
    AccessTokenInfo info;
    info.valid = true;
    info.kind = kind;
    info.scopes = scopes;
    info.expiresAt = QDateTime::currentDateTimeUtc().addSecs(expiresInSeconds);
    return info;
}

} // namespace

class TestApiAuthenticator : public QObject
{
    Q_OBJECT

    using R = ApiAuthenticator::Result;

private slots:
    // Qt Test runs this first and then calls apiKey() once for each row.
    void apiKey_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("ok");
        QTest::newRow("x-api-key") << "secret" << "x-api-key" << "secret" << true;
        QTest::newRow("bearer lower case") << "secret" << "authorization" << "bearer secret" << true;
        // Differs from the key only in the case of its last letter, so the comparison has to be
        // case-sensitive.
        QTest::newRow("wrong key") << "secret" << "x-api-key" << "secreT" << false;
        QTest::newRow("prefix of key") << "secret" << "x-api-key" << "secre" << false;
        QTest::newRow("no key configured") << "" << "x-api-key" << "" << false;
        QTest::newRow("no credential") << "secret" << "user-agent" << "curl" << false;
        // Carries the right key under the wrong scheme: only a bearer credential counts in this
        // header.
        QTest::newRow("basic scheme") << "secret" << "authorization" << "Basic secret" << false;
    }

    void apiKey()
    {
        QFETCH(QString, configured);
        QFETCH(QString, header);
        QFETCH(QString, value);
        QFETCH(bool, ok);
        ApiAuthenticator auth;
        auth.setApiKey(configured);
        // One attempt on a fresh authenticator, so no row can be throttled by the failures of
        // another. The comparison only asks whether the request got in, not how it was turned
        // down.
        QCOMPARE(auth.authenticate(request({{header, value}})) == R::Authenticated, ok);
    }

    void clientIds()
    {
        // The id depends on the credential, not on the header that brought it, so a client keeps
        // its id when it switches between the two forms. The key itself must not show in it.
        const QString viaHeader = ApiAuthenticator::clientId(request({{"x-api-key", "k1"}}));
        QCOMPARE(viaHeader, ApiAuthenticator::clientId(request({{"authorization", "Bearer k1"}})));
        QCOMPARE(viaHeader.size(), 32);
        QVERIFY(!viaHeader.contains("k1"));
        QVERIFY(ApiAuthenticator::clientId(request({})).isEmpty());
        // Two tokens of one issuer share their first 32 characters.
        const QString head = "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.";
        // The two tokens differ only in their last character, so the id has to depend on the whole
        // token and not just on its beginning.
        QVERIFY(ApiAuthenticator::clientId(request({{"authorization", "Bearer " + head + "a"}}))
                != ApiAuthenticator::clientId(request({{"authorization", "Bearer " + head + "b"}})));
        // The bearer token wins over the header.
        QCOMPARE(ApiAuthenticator::clientId(request({{"x-api-key", "k1"}, {"authorization", "Bearer t"}})),
                 ApiAuthenticator::clientId(request({{"x-api-key", "t"}})));
    }

    void oauthTokens()
    {
        auto validator = std::make_shared<FakeValidator>();
        validator->tokens.insert("a.rw", token({"read", "write"}));
        validator->tokens.insert("a.admin", token({"admin"}));
        validator->tokens.insert("a.old", token({"read"}, AccessTokenInfo::Kind::Access, -10));
        validator->tokens.insert("a.refresh", token({"read"}, AccessTokenInfo::Kind::Refresh));
        validator->tokens.insert("a.code", token({"read"}, AccessTokenInfo::Kind::AuthorizationCode));
        ApiAuthenticator auth;
        auth.setApiKey("secret");
        const auto bearer = [](const QString &t) { return request({{"authorization", "Bearer " + t}}); };

        // Without a server every scope is held and dotted tokens are keys.
        QCOMPARE(auth.authenticate(bearer("a.rw")), R::Refused);
        // The same request was refused just above: hasScope() does not say whether a request may
        // enter, so authenticate() has to be asked for that.
        QVERIFY(auth.hasScope(bearer("a.rw"), "admin"));

        auth.setValidator(validator);
        QCOMPARE(auth.authenticate(bearer("a.rw")), R::Authenticated);
        QVERIFY(auth.hasScope(bearer("a.rw"), "read"));
        QVERIFY(auth.hasScope(bearer("a.rw"), "write"));
        QVERIFY(!auth.hasScope(bearer("a.rw"), "admin"));
        QVERIFY(!auth.hasScope(bearer("a.rw"), "other"));
        // The admin scope includes write but not read, so the scopes are no simple ladder in which
        // the highest covers the rest.
        QVERIFY(auth.hasScope(bearer("a.admin"), "write"));
        QVERIFY(!auth.hasScope(bearer("a.admin"), "read"));
        for (const QString &t : {QStringLiteral("a.old"), QStringLiteral("a.refresh"), QStringLiteral("a.code")}) {
            // Each of these tokens lists "read" and is marked valid; the first fails by its expiry
            // and the other two by their kind. The scope check has to turn them down as well, not
            // only authenticate().
            QCOMPARE(auth.authenticate(bearer(t)), R::Refused);
            QVERIFY(!auth.hasScope(bearer(t), "read"));
        }
        // The key as a bearer token: let in with the key's own rights.
        QCOMPARE(auth.authenticate(bearer("secret")), R::Authenticated);
        for (const char *scope : {"read", "write", "admin"})
            QVERIFY2(auth.hasScope(bearer("secret"), scope), scope);
        // The header key lets in even beside a foreign bearer token.
        QCOMPARE(auth.authenticate(request({{"x-api-key", "secret"}, {"authorization", "Bearer other"}})),
                 R::Authenticated);
    }

    void failuresAreThrottledPerPeer()
    {
        auto validator = std::make_shared<FakeValidator>();
        validator->tokens.insert("a.rw", token({"read", "write"}));
        qint64 clock = 1000000;
        ApiAuthenticator auth;
        // Captured by reference, so adding to `clock` is all it takes to let time pass for the
        // authenticator.
        auth.setClock([&clock] { return clock; });
        auth.setApiKey("secret");
        auth.setValidator(validator);
        const QString local = "127.0.0.1";
        // Every guess a new key, none twice: they still count together.
        int guess = 0;
        const auto next = [&guess] { return request({{"x-api-key", QString::number(++guess)}}, "127.0.0.1"); };
        // Exactly the permitted number of failures, 100 ms apart; each is still tried and refused,
        // and only the next request meets the wait.
        for (int i = 0; i < ApiAuthenticator::maxFailuresPerMinute; ++i) {
            QCOMPARE(auth.authenticate(next()), R::Refused);
            clock += 100;
        }
        qint64 waitMs = 0;
        QCOMPARE(auth.authenticate(next(), &waitMs), R::Throttled);
        // The wait is 1000 ms counted from the last failure, and the loop moved the clock on by
        // 100 after it, so 900 are left.
        QCOMPARE(waitMs, 1000 - 100);
        // Even a request without any credential is throttled, since the wait belongs to the peer
        // and not to what it sends.
        QCOMPARE(auth.authenticate(request({}, local)), R::Throttled);
        // Within the wait nothing is tried: a right key or token would tell
        // the guesser it found one.
        const int validated = validator->calls;
        QCOMPARE(auth.authenticate(request({{"x-api-key", "secret"}}, local)), R::Throttled);
        QCOMPARE(auth.authenticate(request({{"authorization", "Bearer a.rw"}}, local)), R::Throttled);
        // An unchanged count proves that the token was turned away before the validator was asked.
        QCOMPARE(validator->calls, validated);
        // Another peer counts apart.
        QCOMPARE(auth.authenticate(request({{"x-api-key", "guess"}}, "10.0.0.6")), R::Refused);
        // Each guess that gets through doubles the wait for the next one.
        QList<qint64> waits;
        // Each round reads the wait, lets exactly that much time pass and fails once more. The
        // first is still 900 because the clock has stood still and throttled requests add nothing.
        // The guess at its end is tried and refused, which sets the next wait to 2000, then 4000,
        // up to 32000 in the sixth round.
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(auth.authenticate(next(), &waitMs), R::Throttled);
            waits << waitMs;
            clock += waitMs;
            QCOMPARE(auth.authenticate(next()), R::Refused);
        }
        QCOMPARE(waits, (QList<qint64>{900, 2000, 4000, 8000, 16000, 32000}));
        // A quiet minute forgives.
        clock += 60000;
        // Plain doubling would now ask for 64000 ms, more than the 60000 that have passed. Refused
        // instead of Throttled means that the guess was tried, so the earlier failures no longer
        // count.
        QCOMPARE(auth.authenticate(next()), R::Refused);
    }

    // A guesser as fast as it can go: inside the wait every guess is
    // refused untried, the right key among them; after it the key holds.
    void guessesInsideTheWaitAreNotTried()
    {
        auto validator = std::make_shared<FakeValidator>();
        validator->tokens.insert("a.rw", token({"read", "write"}));
        qint64 clock = 1000000;
        ApiAuthenticator auth;
        auth.setClock([&clock] { return clock; });
        auth.setApiKey("secret");
        auth.setValidator(validator);
        // The clock stands still here, so the wait that follows starts at its full length.
        for (int i = 0; i < ApiAuthenticator::maxFailuresPerMinute; ++i)
            QCOMPARE(auth.authenticate(request({{"x-api-key", QStringLiteral("g%1").arg(i)}})), R::Refused);
        qint64 firstWait = 0;
        for (int i = 0; i < 300; ++i) {
            // The right key sits in the middle of the run and must get the same answer as its
            // neighbours, down to the remaining wait.
            const QString guess = i == 150 ? QStringLiteral("secret") : QStringLiteral("h%1").arg(i);
            qint64 waitMs = 0;
            QCOMPARE(auth.authenticate(request({{"x-api-key", guess}}), &waitMs), R::Throttled);
            QVERIFY(waitMs > 0);
            firstWait = i == 0 ? waitMs : firstWait;
            // The clock moves 1 ms per guess, so the wait shrinks by 1 each time: from a first
            // wait of 1000 it is 850 at guess 150 and 701 at guess 299.
            QCOMPARE(waitMs, firstWait - i); // nothing tried, so the wait does not grow
            clock += 1;
        }
        // The token is good, so only the wait can turn it away; the count of 0 below confirms that
        // the validator was never asked.
        QCOMPARE(auth.authenticate(request({{"authorization", "Bearer a.rw"}})), R::Throttled);
        QCOMPARE(validator->calls, 0);
        // The 300 guesses have used up 300 ms already; another 1000 carry the clock past the end
        // of the wait.
        clock += 1000;
        QCOMPARE(auth.authenticate(request({{"x-api-key", "secret"}})), R::Authenticated);
        QCOMPARE(auth.authenticate(request({{"authorization", "Bearer a.rw"}})), R::Authenticated);
    }

    void manyGuessesStayBounded()
    {
        qint64 clock = 0;
        ApiAuthenticator auth;
        // The clock never moves in this test, so no failure grows old and drops out of the table
        // that way.
        auth.setClock([&clock] { return clock; });
        auth.setApiKey("secret");
        // From more addresses than the table holds.
        const auto peer = [](int i) { return QStringLiteral("10.%1.%2.1").arg(i / 256).arg(i % 256); };
        for (int i = 0; i < ApiAuthenticator::maxTrackedPairs + 100; ++i)
            QCOMPARE(auth.authenticate(request({{"x-api-key", QString::number(i)}}, peer(i))), R::Refused);
        QCOMPARE(auth.authenticate(request({{"x-api-key", "secret"}})), R::Authenticated);
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included below, after the class.
QUELMONT_TEST_GUILESS_MAIN(TestApiAuthenticator)
#include "TestApiAuthenticator.moc"
