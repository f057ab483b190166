/*
 * Serves the approval page, trades codes, refresh tokens and client credentials for tokens, and
 * answers revocation and introspection. A code starts in handleAuthorizeSubmit(), and
 * handleAuthorizationCode() spends it for an access and a refresh token. Codes and both token
 * kinds share one map, m_store, told apart by type; access tokens are also signed JWTs, checked by
 * signature and denied ids rather than by m_store. m_storeMutex guards m_store, m_usedCodes and
 * m_deniedJti, and m_registryMutex guards the clients. The functions that create or check tokens
 * lock m_storeMutex themselves, so call them without holding it.
 */
#include "api/oauth2jwt.h"
#include "api/oauth2server.h"
#include "api/ratelimiter.h"

#include "users/usermanager.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace {

QString percentEncode(const QString &text)
{
    // Keeps a value inside its own query parameter: an "&" in a state becomes "%26" instead of
    // starting another one.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString secretHashOf(const QString &secret)
{
    // This has to match the stored secretHash character for character: the prefix plus 64
    // lowercase hex digits. Changing the form would lock out clients registered with it.
    return QStringLiteral("sha256:")
        + QString::fromLatin1(QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString withQuery(const QString &uri, const QString &query)
{
    // A registered address may carry a query already: "/cb?x=1" with "code=A" becomes
    // "/cb?x=1&code=A", and "/cb" becomes "/cb?code=A".
    return uri + (uri.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + query;
}

QStringList splitScopes(const QString &text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// Finds the client named by the Basic header or the form and checks its secret against the stored
// hash. On failure ok is left unset and refusal holds the answer, so callers must test ok before
// they use client.
OAuth2Server::Caller OAuth2Server::authenticateClient(const ApiRequest &request,
                                                      const QMap<QString, QString> &form) const
{
    QString id = form.value(QStringLiteral("client_id"));
    QString secret = form.value(QStringLiteral("client_secret"));
    const QString header = request.header(QStringLiteral("authorization"));
    // A usable Basic header takes the place of both form values. If the decoded text has no colon,
    // or nothing before it, the form values stay.
    if (header.startsWith(QLatin1String("Basic "), Qt::CaseInsensitive)) {
        const QString pair = QString::fromUtf8(QByteArray::fromBase64(header.mid(6).trimmed().toLatin1()));
        // The split comes before the decoding, so an encoded colon stays in the id: "a%3Ab:s"
        // splits at index 5 into "a:b" and "s".
        const int colon = pair.indexOf(QLatin1Char(':'));
        if (colon > 0) {
            // RFC 6749 2.3.1: both halves are form-encoded.
            id = QUrl::fromPercentEncoding(pair.left(colon).toUtf8());
            secret = QUrl::fromPercentEncoding(pair.mid(colon + 1).toUtf8());
        }
    }
    Caller caller;
    // A peer that failed too often waits, whatever id and secret it sends
    // now: a guesser varies the secret, and a right one let in within the
    // wait would end the guessing. So none is tried until it has passed.
    const QString key = FailureThrottle::keyFor(request.peerAddress, QString());
    if (const qint64 wait = m_clientFailures.waitMs(key)) {
        caller.refusal = errorResponse(429, QStringLiteral("invalid_client"), QStringLiteral("Too many failed attempts"));
        caller.refusal.headers.insert(QStringLiteral("Retry-After"), RateLimiter::retryAfterText(wait));
        return caller;
    }
    const auto refuse = [&](const QString &description) {
        m_clientFailures.noteFailure(key);
        caller.refusal = errorResponse(400, QStringLiteral("invalid_client"), description);
        return caller;
    };
    {
        QMutexLocker locker(&m_registryMutex);
        const auto it = m_clients.constFind(id);
        if (it == m_clients.constEnd() || !it->active) {
            locker.unlock();
            return refuse(QStringLiteral("Unknown or inactive client"));
        }
        caller.client = *it;
    }
    // An empty secret is refused before hashing, so a client cannot get in by leaving it out,
    // whatever hash is stored.
    if (secret.isEmpty()
        || !OAuth2Jwt::equalSecrets(secretHashOf(secret).toLatin1(), caller.client.secretHash.toLatin1()))
        return refuse(QStringLiteral("Invalid client credentials"));
    caller.ok = true;
    return caller;
}

// Checks the parameters for both the page and its submission, since the hidden fields come back
// from the browser and may have been changed. Refusals are plain 400 answers and are not sent to
// redirect_uri, which may itself be the part that is wrong.
OAuth2Server::Authorization OAuth2Server::checkAuthorizeRequest(const QMap<QString, QString> &params) const
{
    Authorization asked;
    const auto refuse = [&asked](const QString &error, const QString &description) {
        asked.refusal = errorResponse(400, error, description);
        return asked;
    };
    if (params.value(QStringLiteral("response_type")) != QLatin1String("code"))
        return refuse(QStringLiteral("unsupported_response_type"), QStringLiteral("Only 'code' response type is supported"));
    {
        QMutexLocker locker(&m_registryMutex);
        const auto it = m_clients.constFind(params.value(QStringLiteral("client_id")));
        if (it == m_clients.constEnd() || !it->active)
            return refuse(QStringLiteral("invalid_client"), QStringLiteral("Unknown or inactive client"));
        asked.client = *it;
    }
    // Only an exact match with a registered address passes. Without redirect_uri the first
    // registered one is used; value(0) is empty when there is none, and the next check refuses
    // that.
    const QString uri = params.value(QStringLiteral("redirect_uri"));
    if (!uri.isEmpty() && !asked.client.redirectUris.contains(uri))
        return refuse(QStringLiteral("invalid_request"), QStringLiteral("Redirect URI not registered"));
    asked.redirectUri = uri.isEmpty() ? asked.client.redirectUris.value(0) : uri;
    // A code must go somewhere registered.
    if (asked.redirectUri.isEmpty())
        return refuse(QStringLiteral("invalid_request"), QStringLiteral("Redirect URI not registered"));
    asked.scopes = splitScopes(params.contains(QStringLiteral("scope")) ? params.value(QStringLiteral("scope"))
                                                                        : QStringLiteral("read"));
    for (const QString &scope : std::as_const(asked.scopes)) {
        if (!asked.client.scopes.contains(scope))
            return refuse(QStringLiteral("invalid_scope"), QStringLiteral("Scope not allowed: ") + scope);
    }
    const QString sent = params.value(QStringLiteral("code_challenge"));
    const QString method = params.value(QStringLiteral("code_challenge_method"), QStringLiteral("plain"));
    if (!sent.isEmpty() && method != QLatin1String("S256") && method != QLatin1String("plain"))
        return refuse(QStringLiteral("invalid_request"), QStringLiteral("Unsupported code_challenge_method"));
    // A plain challenge is stored as its S256 form, so the exchange has one comparison for both
    // methods: it hashes the verifier and compares. An empty result means no PKCE was asked for.
    asked.challenge = sent.isEmpty() ? QString() : (method == QLatin1String("S256") ? sent : OAuth2Jwt::pkceS256(sent));
    asked.ok = true;
    return asked;
}

ApiResponse OAuth2Server::handleAuthorizeForm(const ApiRequest &request)
{
    const QMap<QString, QString> params = parseQueryString(request.target);
    const Authorization asked = checkAuthorizeRequest(params);
    if (!asked.ok)
        return asked.refusal;
    // Sign-in and approval page; the same parameters come back by POST.
    QString hidden;
    // The values come from the request, so they are escaped before they go into the HTML. arg()
    // with several arguments replaces them in one pass, so a "%2" inside a value is left as it is.
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        hidden += QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">\n")
                      .arg(it.key().toHtmlEscaped(), it.value().toHtmlEscaped());
    const QString page = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\"><title>Zugriff erlauben</title></head><body>\n"
        "<h1>Zugriff erlauben</h1>\n<p>Die Anwendung „%1“ möchte Zugriff: %2</p>\n"
        "<form method=\"post\" action=\"/oauth/authorize\">\n%3"
        "<label>Benutzername <input name=\"username\" autocomplete=\"username\"></label>\n"
        "<label>Passwort <input type=\"password\" name=\"password\" autocomplete=\"current-password\"></label>\n"
        "<label>Einmalcode <input name=\"totp\" autocomplete=\"one-time-code\"></label>\n"
        "<button name=\"approve\" value=\"yes\">Erlauben</button>\n"
        "<button name=\"approve\" value=\"no\">Ablehnen</button>\n</form></body></html>\n")
        .arg(asked.client.name.toHtmlEscaped(), asked.scopes.join(QLatin1Char(' ')).toHtmlEscaped(), hidden);
    ApiResponse response;
    response.headers.insert(QStringLiteral("Content-Type"), QStringLiteral("text/html; charset=utf-8"));
    response.headers.insert(QStringLiteral("X-Frame-Options"), QStringLiteral("DENY"));
    response.body = page.toUtf8();
    return response;
}

ApiResponse OAuth2Server::handleAuthorizeSubmit(const ApiRequest &request)
{
    const QMap<QString, QString> params = parseFormBody(request.body);
    const Authorization asked = checkAuthorizeRequest(params);
    if (!asked.ok)
        return asked.refusal;
    const QString state = params.value(QStringLiteral("state"));
    const QString stateSuffix = state.isEmpty() ? QString() : QStringLiteral("&state=") + percentEncode(state);
    ApiResponse response;
    response.statusCode = 302;
    // Refusing needs no sign-in, so this comes before the password is looked at. Anything but
    // "yes" counts as a refusal, a missing field included.
    if (params.value(QStringLiteral("approve")) != QLatin1String("yes")) {
        response.headers.insert(QStringLiteral("Location"), withQuery(asked.redirectUri, QStringLiteral("error=access_denied") + stateSuffix));
        return response;
    }
    // The accounts' own guarded path: the window may change them meanwhile.
    const QString userName = m_users ? m_users->signIn(params.value(QStringLiteral("username")),
                                                       params.value(QStringLiteral("password")),
                                                       params.value(QStringLiteral("totp")))
                                     : QString();
    if (userName.isEmpty())
        return errorResponse(401, QStringLiteral("access_denied"), QStringLiteral("Anmeldung fehlgeschlagen"));
    // The code remembers whether redirect_uri was sent, because the exchange must then repeat it.
    // The page passes on only parameters it was given, so contains() still tells this after the
    // form.
    const QString code = createAuthorizationCode(asked.client.id, userName, asked.scopes, asked.challenge,
                                                 asked.redirectUri, params.contains(QStringLiteral("redirect_uri")));
    response.headers.insert(QStringLiteral("Location"), withQuery(asked.redirectUri, QStringLiteral("code=") + percentEncode(code) + stateSuffix));
    return response;
}

// Picks the handler by grant_type; each of the three authenticates the client itself.
ApiResponse OAuth2Server::handleToken(const ApiRequest &request)
{
    const QMap<QString, QString> form = parseFormBody(request.body);
    const QString grant = form.value(QStringLiteral("grant_type"));
    if (grant == QLatin1String("authorization_code"))
        return handleAuthorizationCode(form, request);
    if (grant == QLatin1String("refresh_token"))
        return handleRefresh(request, form);
    if (grant == QLatin1String("client_credentials"))
        return handleClientCredentials(request, form);
    return errorResponse(400, QStringLiteral("unsupported_grant_type"),
                         QStringLiteral("Supported: authorization_code, refresh_token, client_credentials"));
}

// Trades a code for an access and a refresh token. The code is read first and removed only after
// the checks, so a wrong client or redirect_uri leaves it usable by its owner. The lock is let go
// in between, because createAccessToken() and createRefreshToken() take it themselves.
ApiResponse OAuth2Server::handleAuthorizationCode(const QMap<QString, QString> &form, const ApiRequest &request)
{
    const QString code = form.value(QStringLiteral("code"));
    const Caller caller = authenticateClient(request, form);
    if (!caller.ok)
        return caller.refusal;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    OAuth2Token record;
    {
        QMutexLocker locker(&m_storeMutex);
        // m_store also holds access and refresh tokens under their own text, so the type must be
        // checked. A code counts as expired from the moment of expiresAt on.
        const auto it = m_store.constFind(code);
        if (it == m_store.constEnd() || it->type != QLatin1String("code") || it->expiresAt <= now) {
            // A replayed code takes back what its first use gave (RFC 6749 4.1.2).
            const auto used = m_usedCodes.constFind(code);
            if (!code.isEmpty() && used != m_usedCodes.constEnd() && used->expiresAt > now) {
                const UsedCode spent = *used;
                m_usedCodes.remove(code);
                m_store.remove(spent.refreshToken);
                // Removing the access token from m_store would not stop it, because
                // checkAccessToken() does not look there; denying its jti does.
                denyAccessToken(spent.accessToken);
                m_store.remove(spent.accessToken);
            }
            return errorResponse(400, QStringLiteral("invalid_grant"), QStringLiteral("Invalid or expired authorization code"));
        }
        record = *it;
    }
    if (record.clientId != caller.client.id)
        return errorResponse(400, QStringLiteral("invalid_grant"), QStringLiteral("Authorization code was not issued to this client"));
    const QString uri = form.value(QStringLiteral("redirect_uri"));
    // A redirect_uri sent with the authorize request must be repeated exactly. If none was sent,
    // the exchange may leave it out or name the address that was used.
    if (uri != record.redirectUri && !(uri.isEmpty() && !record.redirectUriSent))
        return errorResponse(400, QStringLiteral("invalid_grant"), QStringLiteral("redirect_uri does not match"));
    if (!record.codeChallenge.isEmpty()
        && !OAuth2Jwt::equalSecrets(record.codeChallenge.toLatin1(),
                                    OAuth2Jwt::pkceS256(form.value(QStringLiteral("code_verifier"))).toLatin1())) {
        // One guess per code: a failed check uses it up.
        QMutexLocker locker(&m_storeMutex);
        m_store.remove(code);
        return errorResponse(400, QStringLiteral("invalid_grant"), QStringLiteral("PKCE verification failed"));
    }
    {
        QMutexLocker locker(&m_storeMutex);
        // Two exchanges racing: only the one that removes the code goes on.
        if (!m_store.remove(code))
            return errorResponse(400, QStringLiteral("invalid_grant"), QStringLiteral("Invalid or expired authorization code"));
    }
    QString jti;
    const QString access = createAccessToken(record.clientId, record.userId, record.scopes, &jti);
    const QString refresh = createRefreshToken(record.clientId, record.userId, record.scopes);
    {
        QMutexLocker locker(&m_storeMutex);
        // The link lets handleRevoke() end the access token together with its refresh token. The
        // spent code is kept until its own expiry, so a second use up to then can still take both
        // tokens back.
        auto it = m_store.find(refresh);
        if (it != m_store.end())
            it->linkedAccessToken = access;
        m_usedCodes.insert(code, UsedCode{record.expiresAt, access, refresh});
    }
    // Sent with no lock held, so a directly connected slot may call back into this class.
    emit tokenIssued(record.clientId, QStringLiteral("access"));
    emit tokenIssued(record.clientId, QStringLiteral("refresh"));
    return tokenResponse(access, refresh, record.scopes);
}

ApiResponse OAuth2Server::handleClientCredentials(const ApiRequest &request, const QMap<QString, QString> &form)
{
    const Caller caller = authenticateClient(request, form);
    if (!caller.ok)
        return caller.refusal;
    // No user takes part, so the user id is empty. The token gets the client's full scope list,
    // whatever scope the form names, and no refresh token goes with it.
    const QString access = createAccessToken(caller.client.id, QString(), caller.client.scopes, nullptr);
    emit tokenIssued(caller.client.id, QStringLiteral("access"));
    return tokenResponse(access, QString(), caller.client.scopes);
}

ApiResponse OAuth2Server::handleRefresh(const ApiRequest &request, const QMap<QString, QString> &form)
{
    const QString token = form.value(QStringLiteral("refresh_token"));
    // Checked before the client, so a request without a token does not count as a failed sign-in.
    if (token.isEmpty())
        return errorResponse(400, QStringLiteral("invalid_request"), QStringLiteral("refresh_token is required"));
    const Caller caller = authenticateClient(request, form);
    if (!caller.ok)
        return caller.refusal;
    OAuth2Token record;
    {
        QMutexLocker locker(&m_storeMutex);
        const auto it = m_store.constFind(token);
        if (it == m_store.constEnd() || it->type != QLatin1String("refresh")
            || it->expiresAt <= QDateTime::currentDateTimeUtc())
            return errorResponse(400, QStringLiteral("invalid_grant"), QStringLiteral("Invalid or expired refresh token"));
        record = *it;
    }
    if (record.clientId != caller.client.id)
        return errorResponse(400, QStringLiteral("invalid_grant"), QStringLiteral("Token was not issued to this client"));
    {
        QMutexLocker locker(&m_storeMutex);
        if (!m_store.remove(token))
            return errorResponse(400, QStringLiteral("invalid_grant"), QStringLiteral("Invalid or expired refresh token"));
    }
    const QString access = createAccessToken(record.clientId, record.userId, record.scopes, nullptr);
    const QString refresh = createRefreshToken(record.clientId, record.userId, record.scopes);
    emit tokenIssued(record.clientId, QStringLiteral("access"));
    return tokenResponse(access, refresh, record.scopes);
}

ApiResponse OAuth2Server::handleRevoke(const ApiRequest &request)
{
    const QMap<QString, QString> form = parseFormBody(request.body);
    const Caller caller = authenticateClient(request, form);
    if (!caller.ok)
        return caller.refusal;
    const QString token = form.value(QStringLiteral("token"));
    bool revoked = false;
    // Must come before the lock below, because checkAccessToken() takes m_storeMutex too and would
    // wait for itself.
    const OAuth2TokenInfo info = checkAccessToken(token);
    {
        QMutexLocker locker(&m_storeMutex);
        if (info.valid && info.clientId == caller.client.id) {
            denyAccessToken(token);
            m_store.remove(token);
            revoked = true;
        } else {
            // Not a valid access token of this client, so the text is looked up as stored, such as
            // a refresh token or a code. Another client's entry is left alone.
            const auto it = m_store.constFind(token);
            if (!token.isEmpty() && it != m_store.constEnd() && it->clientId == caller.client.id) {
                const QString linked = it->linkedAccessToken;
                m_store.erase(it);
                if (!linked.isEmpty()) {
                    denyAccessToken(linked);
                    m_store.remove(linked);
                }
                revoked = true;
            }
        }
    }
    if (revoked)
        emit tokenRevoked(caller.client.id);
    // The answer is the same whether or not something was revoked, so a client cannot learn about
    // tokens that are not its own.
    return jsonResponse(QJsonObject(), 200);
}

ApiResponse OAuth2Server::handleIntrospect(const ApiRequest &request)
{
    const QMap<QString, QString> form = parseFormBody(request.body);
    const Caller caller = authenticateClient(request, form);
    if (!caller.ok)
        return caller.refusal;
    const QString token = form.value(QStringLiteral("token"));
    OAuth2TokenInfo info = checkAccessToken(token);
    if (!info.valid && !token.isEmpty()) {
        QMutexLocker locker(&m_storeMutex);
        const auto it = m_store.constFind(token);
        if (it != m_store.constEnd() && it->type == QLatin1String("refresh")
            && it->expiresAt > QDateTime::currentDateTimeUtc()) {
            info.valid = true;
            info.clientId = it->clientId;
            info.userId = it->userId;
            info.scopes = it->scopes;
            info.expiresAt = it->expiresAt;
            info.tokenType = it->type;
        }
    }
    // Starts as inactive, and stays just that for an unknown token and for one of another client,
    // so neither can be told from the other.
    QJsonObject object{{QStringLiteral("active"), false}};
    if (info.valid && info.clientId == caller.client.id) {
        object.insert(QStringLiteral("active"), true);
        object.insert(QStringLiteral("client_id"), info.clientId);
        object.insert(QStringLiteral("username"), info.userId);
        object.insert(QStringLiteral("scope"), info.scopes.join(QLatin1Char(' ')));
        object.insert(QStringLiteral("token_type"), info.tokenType);
        object.insert(QStringLiteral("exp"), info.expiresAt.toSecsSinceEpoch());
    }
    return jsonResponse(object, 200);
}

OAuth2TokenInfo OAuth2Server::checkAccessToken(const QString &token) const
{
    OAuth2TokenInfo info;
    QJsonObject claims;
    if (!OAuth2Jwt::verifyJwt(jwtSecret(), token, &claims))
        return info;
    const QString jti = claims.value(QStringLiteral("jti")).toString();
    {
        QMutexLocker locker(&m_storeMutex);
        // A token without a jti is refused, because it could not be denied later. m_storeMutex
        // guards m_deniedJti as well.
        if (jti.isEmpty() || m_deniedJti.contains(jti))
            return info;
    }
    info.valid = true;
    // The subject is the client, not the user; "uid" holds the user and is empty for client
    // credentials.
    info.clientId = claims.value(QStringLiteral("sub")).toString();
    info.userId = claims.value(QStringLiteral("uid")).toString();
    info.scopes = splitScopes(claims.value(QStringLiteral("scope")).toString());
    info.expiresAt = QDateTime::fromSecsSinceEpoch(qint64(claims.value(QStringLiteral("exp")).toDouble()), Qt::UTC);
    info.tokenType = QStringLiteral("access");
    info.jti = jti;
    return info;
}

AccessTokenInfo OAuth2Server::validateAccessToken(const QString &token) const
{
    const OAuth2TokenInfo info = checkAccessToken(token);
    AccessTokenInfo out;
    if (!info.valid)
        return out;
    out.valid = true;
    out.kind = AccessTokenInfo::Kind::Access;
    out.scopes = info.scopes;
    out.expiresAt = info.expiresAt;
    return out;
}

// Store lock held by the caller.
void OAuth2Server::denyAccessToken(const QString &token)
{
    // Reads the payload, the middle of the three parts, without checking the signature, so pass
    // only tokens this server made or has verified. The exp is kept with the jti so that
    // cleanupExpiredTokens() can drop the entry when the token has run out. Text without exactly
    // three parts is ignored.
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return;
    const QJsonObject claims = QJsonDocument::fromJson(OAuth2Jwt::base64UrlDecode(parts.at(1))).object();
    const QString jti = claims.value(QStringLiteral("jti")).toString();
    if (!jti.isEmpty())
        m_deniedJti.insert(jti, QDateTime::fromSecsSinceEpoch(qint64(claims.value(QStringLiteral("exp")).toDouble()), Qt::UTC));
}

// Stores a new code in m_store with what the exchange will check later; challenge has to be in
// S256 form already, or empty. Takes m_storeMutex.
QString OAuth2Server::createAuthorizationCode(const QString &clientId, const QString &userId,
                                              const QStringList &scopes, const QString &challenge,
                                              const QString &redirectUri, bool redirectUriSent)
{
    OAuth2Token record;
    record.token = OAuth2Jwt::randomString(32);
    record.clientId = clientId;
    record.userId = userId;
    record.scopes = scopes;
    record.createdAt = QDateTime::currentDateTimeUtc();
    record.expiresAt = record.createdAt.addSecs(CodeSeconds);
    record.type = QStringLiteral("code");
    record.codeChallenge = challenge;
    record.redirectUri = redirectUri;
    record.redirectUriSent = redirectUriSent;
    QMutexLocker locker(&m_storeMutex);
    m_store.insert(record.token, record);
    return record.token;
}

QString OAuth2Server::createAccessToken(const QString &clientId, const QString &userId,
                                        const QStringList &scopes, QString *jti)
{
    // createJwt() is given whole minutes while the store and expires_in use seconds, so
    // AccessSeconds should stay a multiple of 60: 90 would give a JWT of 1 minute and an entry of
    // 90 seconds.
    return keepToken(OAuth2Jwt::createJwt(jwtSecret(), clientId, userId, scopes, AccessSeconds / 60, jti),
                     QStringLiteral("access"), clientId, userId, scopes, AccessSeconds);
}

QString OAuth2Server::createRefreshToken(const QString &clientId, const QString &userId,
                                         const QStringList &scopes)
{
    // The cast makes the product 64-bit; 30 days, say, would be 2592000 seconds.
    return keepToken(OAuth2Jwt::randomString(64), QStringLiteral("refresh"), clientId, userId, scopes,
                     qint64(RefreshDays) * 24 * 3600);
}

// Shared last step for both token kinds: the type given here is what later lookups test. Takes
// m_storeMutex, so it must not be called with the lock held.
QString OAuth2Server::keepToken(const QString &token, const QString &type, const QString &clientId,
                                const QString &userId, const QStringList &scopes, qint64 lifetimeSecs)
{
    OAuth2Token record;
    record.token = token;
    record.clientId = clientId;
    record.userId = userId;
    record.scopes = scopes;
    record.createdAt = QDateTime::currentDateTimeUtc();
    record.expiresAt = record.createdAt.addSecs(lifetimeSecs);
    record.type = type;
    QMutexLocker locker(&m_storeMutex);
    m_store.insert(record.token, record);
    return record.token;
}

ApiResponse OAuth2Server::tokenResponse(const QString &access, const QString &refresh,
                                        const QStringList &scopes) const
{
    QJsonObject object{{QStringLiteral("access_token"), access},
                       {QStringLiteral("expires_in"), AccessSeconds},
                       {QStringLiteral("scope"), scopes.join(QLatin1Char(' '))},
                       {QStringLiteral("token_type"), QStringLiteral("Bearer")}};
    if (!refresh.isEmpty())
        object.insert(QStringLiteral("refresh_token"), refresh);
    return jsonResponse(object, 200);
}

// Drops expired entries from the three maps under one lock. The "<=" matches the lookups of codes
// and refresh tokens, so those removed here were already refused there. erase() returns the next
// entry, which lets the loops go on after a removal.
void OAuth2Server::cleanupExpiredTokens()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QMutexLocker locker(&m_storeMutex);
    for (auto it = m_store.begin(); it != m_store.end();)
        it = it->expiresAt <= now ? m_store.erase(it) : std::next(it);
    for (auto it = m_deniedJti.begin(); it != m_deniedJti.end();)
        it = it.value() <= now ? m_deniedJti.erase(it) : std::next(it);
    for (auto it = m_usedCodes.begin(); it != m_usedCodes.end();)
        it = it->expiresAt <= now ? m_usedCodes.erase(it) : std::next(it);
}
