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

    // Failed attempts one peer may make within a minute, whatever it
    // presented, before it waits. A guesser brings a new credential each
    // time, so they count together; every local client shares the wait.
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

    // Throttled gives the wait until the peer may try again; within it no
    // credential is looked at, not even a right one.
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
