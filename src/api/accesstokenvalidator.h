#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// What the REST server needs of an OAuth2 authorization server: the check of
// a bearer token. Implementations must be safe to call from any thread.
struct AccessTokenInfo
{
    enum class Kind { Access, Refresh, AuthorizationCode };

    bool valid = false;
    Kind kind = Kind::Access;
    QStringList scopes;
    QDateTime expiresAt; // invalid: no expiry known
};

class AccessTokenValidator
{
public:
    virtual ~AccessTokenValidator() = default;
    virtual AccessTokenInfo validateAccessToken(const QString &token) const = 0;
};
