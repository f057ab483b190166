#pragma once

#include "api/accesstokenvalidator.h"
#include "api/apimessage.h"
#include "api/failurethrottle.h"

#include <QDateTime>
#include <QHash>
#include <QJsonValue>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QStringList>

#include <memory>

class DataStore;
class HttpServer;
class QTimer;
class UserManager;

struct OAuth2Client
{
    QString id;
    QString secretHash; // "sha256:" and the hex digest; the secret itself is never kept
    QString name;
    QStringList redirectUris;
    QStringList scopes;
    QDateTime createdAt;
    bool active = true;
};

struct OAuth2Token
{
    QString token;
    QString clientId;
    QString userId;
    QStringList scopes;
    QDateTime expiresAt;
    QDateTime createdAt;
    QString type; // "code", "access" or "refresh"
    QString codeChallenge;
    QString redirectUri;          // codes: where the code went
    bool redirectUriSent = false; // codes: whether the request named it
    QString linkedAccessToken;
};

struct OAuth2TokenInfo
{
    bool valid = false;
    QString clientId;
    QString userId;
    QStringList scopes;
    QDateTime expiresAt;
    QString tokenType;
    QString jti;
};

// The OAuth2 authorization server on 127.0.0.1. HTTP is the REST API's
// transport (libmicrohttpd), so handlers run on its pool threads; the
// registry and the token store each have their own lock.
class OAuth2Server : public QObject, public AccessTokenValidator
{
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 18791;
    static constexpr int CodeSeconds = 600;
    static constexpr int AccessSeconds = 900;
    static constexpr int RefreshDays = 30;

    OAuth2Server(DataStore *model, UserManager *users, QObject *parent = nullptr);
    ~OAuth2Server() override;

    bool start(quint16 port = 0);
    void stop();
    bool isListening() const;
    quint16 port() const { return m_port; }
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

    void setJwtSecret(const QString &secret);
    QString jwtSecret() const;

    // False (with a German reason) when a redirect URI is not acceptable.
    bool registerClient(const QString &name, const QStringList &redirectUris,
                        const QStringList &scopes, QString *clientId = nullptr,
                        QString *clientSecret = nullptr, QString *error = nullptr);
    bool removeClient(const QString &clientId);
    QList<OAuth2Client> clients() const;

    // Absolute, no fragment: https, http on a loopback host, or a private scheme.
    static bool isAcceptableRedirectUri(const QString &uri);

    // Only a well-signed, unexpired, not revoked access token.
    OAuth2TokenInfo checkAccessToken(const QString &token) const;
    AccessTokenInfo validateAccessToken(const QString &token) const override;

    // The whole HTTP exchange, also used by the tests without a socket.
    ApiResponse handle(const ApiRequest &request);

    static QMap<QString, QString> parseFormBody(const QString &body);
    static QMap<QString, QString> parseQueryString(const QString &target);
    static ApiResponse jsonResponse(const QJsonValue &value, int status = 200);
    static ApiResponse errorResponse(int status, const QString &error, const QString &description);

    void cleanupExpiredTokens();

signals:
    void clientRegistered(const QString &clientId, const QString &name);
    void clientRemoved(const QString &clientId);
    void tokenIssued(const QString &clientId, const QString &tokenType);
    void tokenRevoked(const QString &clientId);

private:
    struct Caller
    {
        bool ok = false;
        OAuth2Client client;
        ApiResponse refusal;
    };

    ApiResponse route(const ApiRequest &request);
    ApiResponse handleAuthorizeForm(const ApiRequest &request);
    ApiResponse handleAuthorizeSubmit(const ApiRequest &request);
    ApiResponse handleToken(const ApiRequest &request);
    ApiResponse handleAuthorizationCode(const QMap<QString, QString> &form, const ApiRequest &request);
    ApiResponse handleClientCredentials(const ApiRequest &request, const QMap<QString, QString> &form);
    ApiResponse handleRefresh(const ApiRequest &request, const QMap<QString, QString> &form);
    ApiResponse handleRevoke(const ApiRequest &request);
    ApiResponse handleIntrospect(const ApiRequest &request);
    ApiResponse handleListClients(const ApiRequest &request);
    ApiResponse handleRegisterClient(const ApiRequest &request);
    ApiResponse handleDeleteClient(const ApiRequest &request, const QString &clientId);
    ApiResponse adminGate(const ApiRequest &request, bool *ok) const;

    Caller authenticateClient(const ApiRequest &request, const QMap<QString, QString> &form) const;
    // What an authorization request asks for, once it passed the checks the
    // form and its submission share.
    struct Authorization
    {
        bool ok = false;
        OAuth2Client client;
        QString redirectUri;
        QStringList scopes;
        QString challenge;
        ApiResponse refusal;
    };
    Authorization checkAuthorizeRequest(const QMap<QString, QString> &params) const;

    QString createAuthorizationCode(const QString &clientId, const QString &userId,
                                    const QStringList &scopes, const QString &challenge,
                                    const QString &redirectUri, bool redirectUriSent);
    // Keeps a token of that type for the client and user, valid for
    // `lifetimeSecs` from now, and returns it.
    QString keepToken(const QString &token, const QString &type, const QString &clientId, const QString &userId,
                      const QStringList &scopes, qint64 lifetimeSecs);
    QString createAccessToken(const QString &clientId, const QString &userId,
                              const QStringList &scopes, QString *jti);
    QString createRefreshToken(const QString &clientId, const QString &userId,
                               const QStringList &scopes);
    void denyAccessToken(const QString &token);
    ApiResponse tokenResponse(const QString &access, const QString &refresh,
                              const QStringList &scopes) const;

    void persistRegistry();
    QString nextRequestId();

    DataStore *m_model = nullptr;
    UserManager *m_users = nullptr;
    bool m_enabled = false;
    quint16 m_port = 0;
    mutable QMutex m_secretMutex;
    QString m_jwtSecret;
    mutable QMutex m_registryMutex;
    QHash<QString, OAuth2Client> m_clients;
    mutable QMutex m_storeMutex;
    QHash<QString, OAuth2Token> m_store;
    QHash<QString, QDateTime> m_deniedJti;  // revoked access tokens until their exp
    struct UsedCode { QDateTime expiresAt; QString accessToken; QString refreshToken; };
    QHash<QString, UsedCode> m_usedCodes;  // a replayed code revokes what it gave
    mutable FailureThrottle m_clientFailures; // wrong client secrets, like wrong API keys
    QMutex m_requestIdMutex;
    quint64 m_requestCounter = 0;
    QTimer *m_cleanupTimer = nullptr;
    std::unique_ptr<HttpServer> m_http;
};
