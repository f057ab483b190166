#include "api/apiauthenticator.h"

#include "api/guarded.h"

#include <algorithm>

#include "users/cryptoutil.h"

#include <QDateTime>

ApiAuthenticator::ApiAuthenticator() = default;

void ApiAuthenticator::setClock(std::function<qint64()> clock)
{
    m_failures.setClock(std::move(clock));
}

void ApiAuthenticator::setApiKey(const QString &key)
{
    QMutexLocker locker(&m_mutex);
    m_apiKey = key;
    m_keyDigest = key.isEmpty() ? QByteArray() : CryptoUtil::tokenDigest(key);
}

QString ApiAuthenticator::apiKey() const
{
    return guardedRead(m_mutex, m_apiKey);
}

void ApiAuthenticator::setValidator(std::shared_ptr<const AccessTokenValidator> validator)
{
    guardedWrite(m_mutex, m_validator, std::move(validator));
}

std::shared_ptr<const AccessTokenValidator> ApiAuthenticator::validator() const
{
    return guardedRead(m_mutex, m_validator);
}

QString ApiAuthenticator::extractBearerToken(const ApiRequest &request)
{
    const QString authorization = request.header(QStringLiteral("authorization"));
    if (authorization.left(7).compare(QLatin1String("Bearer "), Qt::CaseInsensitive) != 0)
        return QString();
    return authorization.mid(7);
}

QString ApiAuthenticator::clientId(const ApiRequest &request)
{
    QString credential = extractBearerToken(request);
    if (credential.isEmpty())
        credential = request.header(QStringLiteral("x-api-key"));
    if (credential.isEmpty())
        return QString();
    return QString::fromLatin1(CryptoUtil::tokenDigest(credential).toHex().left(32));
}

bool ApiAuthenticator::usableToken(const QString &token, AccessTokenInfo *info) const
{
    const auto validator = this->validator();
    if (!validator)
        return false;
    const AccessTokenInfo result = validator->validateAccessToken(token);
    if (info)
        *info = result;
    // Codes and refresh tokens are no access; neither is an expired token.
    return result.valid && result.kind == AccessTokenInfo::Kind::Access
        && (!result.expiresAt.isValid() || result.expiresAt > QDateTime::currentDateTimeUtc());
}

ApiAuthenticator::Result ApiAuthenticator::authenticate(const ApiRequest &request, qint64 *retryAfterMs)
{
    // Asked before any credential is tried: a right key answered inside the
    // wait would end the guessing at once. Failures count per address,
    // whatever was tried: a guesser gains nothing by a new key each time.
    const QString peer = FailureThrottle::keyFor(request.peerAddress, QString());
    if (const qint64 wait = m_failures.waitMs(peer)) {
        if (retryAfterMs)
            *retryAfterMs = wait;
        return Result::Throttled;
    }

    const QString bearer = extractBearerToken(request);
    if (!bearer.isEmpty() && bearer.contains(QLatin1Char('.')) && usableToken(bearer, nullptr))
        return Result::Authenticated;

    QString presented = request.header(QStringLiteral("x-api-key"));
    if (presented.isEmpty())
        presented = bearer;
    if (isApiKey(presented))
        return Result::Authenticated;

    m_failures.noteFailure(peer);
    return Result::Refused;
}

bool ApiAuthenticator::isApiKey(const QString &credential) const
{
    QByteArray keyDigest;
    {
        QMutexLocker locker(&m_mutex);
        keyDigest = m_keyDigest;
    }
    // Digests of equal length, compared without an early exit: the time
    // tells neither the key's length nor where the texts differ.
    return !keyDigest.isEmpty() && !credential.isEmpty()
           && CryptoUtil::constantTimeEquals(CryptoUtil::tokenDigest(credential), keyDigest);
}

bool ApiAuthenticator::hasScope(const ApiRequest &request, const QString &scope) const
{
    const QString bearer = extractBearerToken(request);
    // The API key has every right, sent in its header or as a bearer token.
    if (bearer.isEmpty() || !validator() || isApiKey(bearer))
        return true;
    AccessTokenInfo info;
    if (!usableToken(bearer, &info))
        return false;
    if (scope == QLatin1String("read"))
        return info.scopes.contains(QLatin1String("read"));
    if (scope == QLatin1String("write"))
        return info.scopes.contains(QLatin1String("write")) || info.scopes.contains(QLatin1String("admin"));
    if (scope == QLatin1String("admin"))
        return info.scopes.contains(QLatin1String("admin"));
    return false;
}
