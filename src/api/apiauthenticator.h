#pragma once

#include "api/accesstokenvalidator.h"
#include "api/apimessage.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <memory>

// Who is calling: the configured API key (in "X-API-Key" or as a bearer
// token) or an access token of an attached OAuth2 server. Thread-safe.
class ApiAuthenticator
{
public:
    enum class Result { Authenticated, Refused, Throttled };

    // Failed attempts a peer may make within a minute before it is refused
    // without looking at its credential.
    static constexpr int maxFailuresPerMinute = 10;

    ApiAuthenticator();

    void setApiKey(const QString &key);
    QString apiKey() const;
    void setValidator(std::shared_ptr<const AccessTokenValidator> validator);
    std::shared_ptr<const AccessTokenValidator> validator() const;

    static QString extractBearerToken(const ApiRequest &request);
    // 32 hex digits of the SHA-256 of the whole credential (bearer token
    // first, else "x-api-key"); empty without one.
    static QString clientId(const ApiRequest &request);

    // Throttled gives the wait until the peer may try again.
    Result authenticate(const ApiRequest &request, qint64 *retryAfterMs = nullptr);
    // API-key clients (or no OAuth2 server attached) hold every scope.
    bool hasScope(const ApiRequest &request, const QString &scope) const;

private:
    bool usableToken(const QString &token, AccessTokenInfo *info) const;
    // Milliseconds until the peer may try again; 0 when it may now.
    qint64 throttled(const QString &peer, qint64 now);
    void noteFailure(const QString &peer, qint64 now);

    mutable QMutex m_mutex;
    QByteArray m_keyDigest; // SHA-256 of the configured key; empty: no key
    QString m_apiKey;
    std::shared_ptr<const AccessTokenValidator> m_validator;
    QHash<QString, QList<qint64>> m_failures; // peer -> failure times (ms)
};
