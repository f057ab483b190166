#pragma once

#include "api/accesstokenvalidator.h"
#include "api/apimessage.h"
#include "api/failurethrottle.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

// Who is calling: the configured API key (in "X-API-Key" or as a bearer
// token) or an access token of an attached OAuth2 server. Thread-safe.
class ApiAuthenticator
{
public:
    enum class Result { Authenticated, Refused, Throttled };

    // Failed attempts one credential may make from one peer within a minute
    // before it is refused. Keyed by credential as well, since every local
    // client shares the peer address.
    static constexpr int maxFailuresPerMinute = FailureThrottle::maxFailuresPerMinute;
    static constexpr int maxTrackedPairs = FailureThrottle::maxTrackedKeys;

    ApiAuthenticator();

    void setApiKey(const QString &key);
    QString apiKey() const;
    void setValidator(std::shared_ptr<const AccessTokenValidator> validator);
    std::shared_ptr<const AccessTokenValidator> validator() const;

    // Milliseconds since the epoch; tests set their own.
    void setClock(std::function<qint64()> clock);

    static QString extractBearerToken(const ApiRequest &request);
    // 32 hex digits of the SHA-256 of the whole credential (bearer token
    // first, else "x-api-key"); empty without one.
    static QString clientId(const ApiRequest &request);

    // Throttled (a failing credential only) gives the wait until it may be tried again.
    Result authenticate(const ApiRequest &request, qint64 *retryAfterMs = nullptr);
    // API-key clients (the key in "x-api-key" or as a bearer token) and,
    // without an OAuth2 server attached, every client hold every scope.
    bool hasScope(const ApiRequest &request, const QString &scope) const;

private:
    bool usableToken(const QString &token, AccessTokenInfo *info) const;
    bool isApiKey(const QString &credential) const;

    mutable QMutex m_mutex;
    QByteArray m_keyDigest; // SHA-256 of the configured key; empty: no key
    QString m_apiKey;
    std::shared_ptr<const AccessTokenValidator> m_validator;
    FailureThrottle m_failures;
};
