/*
 * Builds and checks signed tokens and supplies the encoding, hashing and random text they rest on.
 * createJwt joins an encoded header and payload with a dot, signs that text through hmacSha256 and
 * appends the encoded signature. verifyJwt goes the other way: it compares the header, recomputes
 * the signature over the received text, and parses the claims after that. The functions share no
 * mutable state, so the secret comes in with each call.
 */
#include "api/oauth2jwt.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace OAuth2Jwt {

namespace {
const QByteArray HeaderJson = QByteArrayLiteral("{\"alg\":\"HS256\",\"typ\":\"JWT\"}");
}

QByteArray base64UrlEncode(const QByteArray &bytes)
{
    // Without padding the text has no "=", so it fits into URLs unescaped; a 32-byte digest
    // becomes 43 characters.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray base64UrlDecode(const QString &text)
{
    return QByteArray::fromBase64(text.toUtf8(), QByteArray::Base64UrlEncoding);
}

QString pkceS256(const QString &verifier)
{
    // The raw 32 digest bytes are encoded, not their hex form; hex would give a different and
    // longer challenge.
    return QString::fromLatin1(base64UrlEncode(
        QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)));
}

QString randomString(int length)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString out;
    out.reserve(qMax(0, length));
    for (int i = 0; i < length; ++i)
        out.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(62)]));
    return out;
}

QByteArray hmacSha256(const QByteArray &key, const QByteArray &message)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int outLength = 0;
    if (!HMAC(EVP_sha256(), key.constData(), key.size(),
              reinterpret_cast<const unsigned char *>(message.constData()),
              size_t(message.size()), out, &outLength))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(out), int(outLength));
}

bool equalSecrets(const QByteArray &a, const QByteArray &b)
{
    // CRYPTO_memcmp takes a single length for both buffers, so unequal sizes must be settled
    // first.
    if (a.size() != b.size())
        return false;
    return a.isEmpty() || CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

QString createJwt(const QString &secret, const QString &clientId, const QString &userId,
                  const QStringList &scopes, int lifetimeMinutes, QString *jti)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString id = randomString(16);
    if (jti)
        *jti = id;
    QJsonObject payload;
    payload.insert(QStringLiteral("aud"), QLatin1String(Audience));
    // Widening to 64 bits before multiplying keeps a long lifetime from overflowing int. With now
    // = 1000 and 60 minutes, exp is 1000 + 3600 = 4600.
    payload.insert(QStringLiteral("exp"), now + qint64(lifetimeMinutes) * 60);
    payload.insert(QStringLiteral("iat"), now);
    payload.insert(QStringLiteral("iss"), QLatin1String(Issuer));
    payload.insert(QStringLiteral("jti"), id);
    payload.insert(QStringLiteral("scope"), scopes.join(QLatin1Char(' ')));
    payload.insert(QStringLiteral("sub"), clientId);
    payload.insert(QStringLiteral("uid"), userId);
    // The signature covers the encoded text, not the JSON, so verifyJwt can check the received
    // characters without having to reproduce the serialisation.
    const QByteArray input = base64UrlEncode(HeaderJson) + '.'
        + base64UrlEncode(QJsonDocument(payload).toJson(QJsonDocument::Compact));
    return QString::fromLatin1(input + '.' + base64UrlEncode(hmacSha256(secret.toUtf8(), input)));
}

bool verifyJwt(const QString &secret, const QString &token, QJsonObject *claims)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3 || secret.isEmpty())
        return false;
    if (parts.at(0).toLatin1() != base64UrlEncode(HeaderJson))
        return false;
    const QByteArray input = (parts.at(0) + QLatin1Char('.') + parts.at(1)).toUtf8();
    const QByteArray expected = base64UrlEncode(hmacSha256(secret.toUtf8(), input));
    if (!equalSecrets(parts.at(2).toUtf8(), expected))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(base64UrlDecode(parts.at(1)));
    if (!doc.isObject())
        return false;
    const QJsonObject payload = doc.object();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // A missing or non-numeric exp reads as 0 and is refused. The end is exclusive: with exp =
    // 4600 a token passes at 4599 and fails at 4600.
    const double exp = payload.value(QStringLiteral("exp")).toDouble(0);
    if (exp <= 0 || double(now) >= exp)
        return false;
    // nbf is optional, and createJwt doesn't write it; when present it must be a number that isn't
    // in the future.
    const QJsonValue nbf = payload.value(QStringLiteral("nbf"));
    if (!nbf.isUndefined() && (!nbf.isDouble() || double(now) < nbf.toDouble()))
        return false;
    if (payload.value(QStringLiteral("iss")).toString() != QLatin1String(Issuer)
        || payload.value(QStringLiteral("aud")).toString() != QLatin1String(Audience))
        return false;
    // Written after the last check, so the caller's object stays untouched when verification
    // fails.
    if (claims)
        *claims = payload;
    return true;
}

} // namespace OAuth2Jwt
