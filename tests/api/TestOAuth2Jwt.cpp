/*
 * Checks how tokens are made and verified, along with the PKCE challenge, Base64url, random
 * strings and the comparison of secrets. sign() puts a token together from any header, claims and
 * key, so the tests can present tokens that createJwt() would not produce. Most rows of the
 * refusal table change one thing in an otherwise good token, so a failing row points at the check
 * concerned.
 */
#include "api/oauth2jwt.h"
#include "support/testmain.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

using namespace OAuth2Jwt;

namespace {
const QString Key = QStringLiteral("k3y-for-tests");

// The signature covers the two encoded parts with the dot between them. The header is taken as raw
// bytes, so that its exact spelling reaches the verifier.
QString sign(const QByteArray &header, const QJsonObject &payload, const QString &key = Key)
{
    const QByteArray input = base64UrlEncode(header) + '.'
        + base64UrlEncode(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    return QString::fromLatin1(input + '.' + base64UrlEncode(hmacSha256(key.toUtf8(), input)));
}

QJsonObject goodClaims()
{
    // The table is filled once before its rows run, so its tokens stay valid for 600 seconds from
    // then on.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    return QJsonObject{{"aud", "Quelmont-api"}, {"exp", now + 600}, {"iat", now},
                       {"iss", "Quelmont-oauth2"}, {"jti", "abc"}, {"scope", "read"},
                       {"sub", "c1"}, {"uid", "anna"}};
}
const QByteArray Hs256 = "{\"alg\":\"HS256\",\"typ\":\"JWT\"}";
}

class TestOAuth2Jwt : public QObject
{
    Q_OBJECT
private slots:
    void pkceVectorOfRfc7636()
    {
        QCOMPARE(pkceS256("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
                 QString("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
    }

    void createdTokenVerifiesWithItsClaims()
    {
        QString jti;
        const QString token = createJwt(Key, "client-1", "anna", {"read", "write"}, 15, &jti);
        QJsonObject claims;
        QVERIFY(verifyJwt(Key, token, &claims));
        QCOMPARE(claims.value("sub").toString(), QString("client-1"));
        QCOMPARE(claims.value("uid").toString(), QString("anna"));
        QCOMPARE(claims.value("scope").toString(), QString("read write"));
        QCOMPARE(claims.value("jti").toString(), jti);
        QCOMPARE(jti.size(), 16);
        // 15 minutes times 60 are 900 seconds.
        QCOMPARE(claims.value("exp").toInteger() - claims.value("iat").toInteger(), 900);
        QVERIFY(!token.contains('+') && !token.contains('/') && !token.contains('='));
        QCOMPARE(token.section('.', 0, 0), QString::fromLatin1(base64UrlEncode(Hs256)));
        QVERIFY(!verifyJwt("another key", token));
    }

    void refusedTokens_data()
    {
        QTest::addColumn<QString>("token");
        const QJsonObject good = goodClaims();
        const QString valid = sign(Hs256, good);
        QTest::newRow("control is accepted") << QString(); // replaced below
        QJsonObject c = good;
        // Keeps header and payload and adds a dot, which leaves three parts with an empty
        // signature.
        QTest::newRow("alg none") << sign("{\"alg\":\"none\",\"typ\":\"JWT\"}", good).section('.', 0, 1) + ".";
        // The signature is correct here, so only the header can be the reason for the refusal.
        QTest::newRow("alg none signed") << sign("{\"alg\":\"none\",\"typ\":\"JWT\"}", good);
        QTest::newRow("HS512 header") << sign("{\"alg\":\"HS512\",\"typ\":\"JWT\"}", good);
        // The same JSON in other bytes has to be refused as well.
        QTest::newRow("header with blanks") << sign("{\"alg\": \"HS256\", \"typ\": \"JWT\"}", good);
        c.insert("exp", QDateTime::currentSecsSinceEpoch() - 1);
        QTest::newRow("expired") << sign(Hs256, c);
        // Starts from the good claims again, so that the faults do not add up.
        c = good; c.remove("exp");
        QTest::newRow("no exp") << sign(Hs256, c);
        c = good; c.insert("nbf", QDateTime::currentSecsSinceEpoch() + 100);
        QTest::newRow("not yet valid") << sign(Hs256, c);
        c = good; c.insert("iss", "someone");
        QTest::newRow("other issuer") << sign(Hs256, c);
        c = good; c.insert("aud", "other");
        QTest::newRow("other audience") << sign(Hs256, c);
        QTest::newRow("other key") << sign(Hs256, good, "wrong");
        QTest::newRow("two parts") << valid.section('.', 0, 1);
        QTest::newRow("four parts") << valid + ".x";
        // A signature of 32 bytes takes 43 characters without padding; this row has 44 and the
        // next one 42.
        QTest::newRow("signature one longer") << valid + "A";
        QTest::newRow("signature one shorter") << valid.left(valid.size() - 1);
        QString last = valid;
        // 43 characters carry 258 bits for the 256 of the signature, so the last one has two spare
        // bits. Going from 'A' to 'B' changes only a spare bit, and the token must be refused all
        // the same.
        last[last.size() - 1] = last.endsWith('A') ? 'B' : 'A';
        QTest::newRow("last character differs") << last;
        c = good; c.insert("scope", "admin");
        QTest::newRow("altered payload")
            << valid.section('.', 0, 0) + "." + QString::fromLatin1(base64UrlEncode(QJsonDocument(c).toJson(QJsonDocument::Compact)))
                   + "." + valid.section('.', 2, 2);
    }

    void refusedTokens()
    {
        QFETCH(QString, token);
        // The empty row is the control: a verifier that refused everything would pass all the
        // other rows.
        if (token.isEmpty()) {
            QVERIFY(verifyJwt(Key, sign(Hs256, goodClaims())));
            return;
        }
        QVERIFY(!verifyJwt(Key, token));
    }

    void randomStringsAndBase64Url()
    {
        const QString a = randomString(32), b = randomString(32);
        QVERIFY(QRegularExpression("^[A-Za-z0-9]{32}$").match(a).hasMatch());
        QVERIFY(a != b);
        QCOMPARE(randomString(0), QString());
        // Lengths 1, 2 and 3 cover the padding cases. The bytes fb ff fe encode to "-__-", the two
        // characters in which Base64url differs from Base64.
        for (const QByteArray &bytes : {QByteArray("a"), QByteArray("ab"), QByteArray("abc"), QByteArray("\xfb\xff\xfe", 3)})
            QCOMPARE(base64UrlDecode(QString::fromLatin1(base64UrlEncode(bytes))), bytes);
        QVERIFY(equalSecrets("abc", "abc"));
        QVERIFY(!equalSecrets("abc", "abd"));
        QVERIFY(!equalSecrets("abc", "abcd"));
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestOAuth2Jwt)
#include "TestOAuth2Jwt.moc"
