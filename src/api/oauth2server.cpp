/*
 * Runs an OAuth2 server on the loopback address and keeps its client registry and signing secret
 * in QSettings. The constructor loads both, then hands HttpServer a request callback that leads
 * through handle() and route() to one handler per endpoint. Client administration over HTTP passes
 * adminGate first and then uses the same registerClient, removeClient and clients methods that are
 * open to direct callers. The registry, the token store, the signing secret and the request
 * counter each have their own mutex; where the registry and store locks are both needed, the
 * registry lock is taken first.
 */
#include "api/oauth2server.h"

#include "api/guarded.h"
#include "api/httpserver.h"
#include "api/oauth2jwt.h"
#include "users/secretprotector.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <QtDebug>

namespace {

const QString JwtSecretKey = QStringLiteral("oauth2/jwt_secret");

QString hashSecret(const QString &secret)
{
    // The prefix marks a value as already hashed; the constructor tests for it to tell such
    // entries from older ones, so it must stay the same in both places.
    return QStringLiteral("sha256:")
        + QString::fromLatin1(QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Gives an empty string both when nothing is stored and when the stored value can't be
// unprotected; the constructor answers either case by generating a new secret.
QString readProtected(const QSettings &settings, const QString &key)
{
    const QString stored = settings.value(key).toString();
    bool ok = true;
    const QString plain = SecretProtector().unprotect(stored, &ok);
    return ok ? plain : QString();
}

void writeProtected(QSettings &settings, const QString &key, const QString &plain)
{
    bool ok = false;
    const QString stored = SecretProtector().protect(plain, &ok);
    // Never fall back to the clear: without a key the secret lives in memory only.
    if (ok)
        settings.setValue(key, stored);
    else
        qWarning() << "OAuth2 signing secret could not be protected; not stored";
}

HttpLimits oauthLimits()
{
    HttpLimits limits;
    // The head may take 16 KiB and the body 64 KiB. Uploads get the same 64 KiB, so they have no
    // larger allowance than other bodies.
    limits.maxHeaderBytes = 16384;
    limits.maxBodyBytes = 65536;
    limits.maxUploadBodyBytes = 65536;
    return limits;
}

} // namespace

OAuth2Server::OAuth2Server(DataStore *model, UserManager *users, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_users(users)
{
    QSettings settings;
    m_enabled = settings.value(QStringLiteral("oauth2/enabled"), false).toBool();
    m_port = quint16(settings.value(QStringLiteral("oauth2/port"), 0).toUInt());
    m_jwtSecret = readProtected(settings, JwtSecretKey);
    // A fresh secret means that tokens signed with an earlier one no longer pass verifyJwt.
    if (m_jwtSecret.isEmpty()) {
        m_jwtSecret = OAuth2Jwt::randomString(64);
        writeProtected(settings, JwtSecretKey, m_jwtSecret);
    } else if (!SecretProtector::isProtected(settings.value(JwtSecretKey).toString())) {
        // Reached when a usable secret was read but its stored form isn't protected; writing it
        // back replaces that form.
        writeProtected(settings, JwtSecretKey, m_jwtSecret);
    }

    bool migrate = false;
    const int count = settings.beginReadArray(QStringLiteral("oauth2/clients"));
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        OAuth2Client client;
        client.id = settings.value(QStringLiteral("id")).toString();
        client.secretHash = settings.value(QStringLiteral("secret")).toString();
        if (!client.secretHash.startsWith(QLatin1String("sha256:"))) {
            // An older entry kept the secret itself; only its hash stays.
            bool ok = true;
            client.secretHash = hashSecret(SecretProtector().unprotect(client.secretHash, &ok));
            migrate = true;
        }
        client.name = settings.value(QStringLiteral("name")).toString();
        client.redirectUris = settings.value(QStringLiteral("redirect_uris")).toStringList();
        client.scopes = settings.value(QStringLiteral("scopes")).toStringList();
        client.createdAt = settings.value(QStringLiteral("created_at")).toDateTime();
        client.active = settings.value(QStringLiteral("active"), true).toBool();
        // The map is keyed by id, so of two stored entries with the same id the later one remains.
        m_clients.insert(client.id, client);
    }
    settings.endArray();
    // Rewriting waits until the array has been read to its end, because persistRegistry removes
    // the whole group before writing it. One pass then covers however many entries were converted.
    if (migrate) {
        QMutexLocker locker(&m_registryMutex);
        persistRegistry();
    }

    m_http = std::make_unique<HttpServer>(
        [this](const ApiRequest &request) { return handle(request); },
        [this](int status, const QString &message, const ApiRequest &) {
            // An oversized head counts as too large a request here, like the body.
            if (status == 431)
                status = 413;
            // A 503 tells the client that a retry may succeed; other statuses passed in here are
            // reported as a problem with the request.
            ApiResponse response = errorResponse(status, status == 503 ? QStringLiteral("temporarily_unavailable")
                                                                       : QStringLiteral("invalid_request"),
                                                 message);
            // This response doesn't go through handle(), so the three headers that handle() adds
            // to routed responses are set here as well.
            response.headers.insert(QStringLiteral("X-Request-ID"), nextRequestId());
            response.headers.insert(QStringLiteral("Cache-Control"), QStringLiteral("no-store"));
            response.headers.insert(QStringLiteral("Pragma"), QStringLiteral("no-cache"));
            return response;
        },
        oauthLimits());

    m_cleanupTimer = new QTimer(this);
    connect(m_cleanupTimer, &QTimer::timeout, this, &OAuth2Server::cleanupExpiredTokens);
    // The interval is in milliseconds: 300000 is five minutes. The timer belongs to this object
    // and needs a running event loop in its thread.
    m_cleanupTimer->start(300000);
}

OAuth2Server::~OAuth2Server()
{
    // The listener is closed and the HTTP server destroyed explicitly, while the other members
    // still exist, because its callbacks capture this and reach into them.
    stop();
    m_http.reset();
}

bool OAuth2Server::start(quint16 port)
{
    // When already listening, the requested port is ignored and the call still reports success;
    // changing the port takes a stop() first.
    if (m_http->isListening())
        return true;
    // An explicit port wins, then the remembered one, then DefaultPort. With port 0 and m_port
    // 9000, for example, 9000 is used.
    const quint16 use = port ? port : (m_port ? m_port : DefaultPort);
    if (!m_http->listen(QHostAddress::LocalHost, use)) {
        qWarning() << "OAuth2 server failed to start on port" << use << ":" << m_http->errorString();
        return false;
    }
    // Remembers the port actually bound, so a later start(0) after stop() asks for the same one.
    // It isn't written to the settings here.
    m_port = m_http->serverPort();
    qInfo() << "OAuth2 server started on" << QHostAddress(QHostAddress::LocalHost).toString() << ":" << m_port;
    return true;
}

void OAuth2Server::stop()
{
    if (!m_http || !m_http->isListening())
        return;
    m_http->close();
    qInfo() << "OAuth2 server stopped";
}

bool OAuth2Server::isListening() const
{
    return m_http->isListening();
}

void OAuth2Server::setEnabled(bool enabled)
{
    // The choice is stored whether or not the listener can be started, and start()'s result isn't
    // passed on; isListening() tells the real state.
    m_enabled = enabled;
    QSettings().setValue(QStringLiteral("oauth2/enabled"), enabled);
    if (enabled)
        start(0);
    else
        stop();
}

void OAuth2Server::setJwtSecret(const QString &secret)
{
    {
        // The lock covers just the assignment, so readers of the secret don't wait for the
        // protection and settings work below.
        QMutexLocker locker(&m_secretMutex);
        m_jwtSecret = secret;
    }
    QSettings settings;
    writeProtected(settings, JwtSecretKey, secret);
}

QString OAuth2Server::jwtSecret() const
{
    return guardedRead(m_secretMutex, m_jwtSecret);
}

bool OAuth2Server::isAcceptableRedirectUri(const QString &uri)
{
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.hasFragment() || uri.contains(QLatin1Char('#')))
        return false;
    const QString scheme = url.scheme().toLower();
    static const QStringList refused = {
        QStringLiteral("javascript"), QStringLiteral("data"), QStringLiteral("file"),
        QStringLiteral("vbscript"), QStringLiteral("about"), QStringLiteral("blob")};
    if (refused.contains(scheme))
        return false;
    if (scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("http")) {
        const QString host = url.host().toLower();
        return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost")
            || host == QLatin1String("::1");
    }
    return true; // a private scheme of a native app
}

bool OAuth2Server::registerClient(const QString &name, const QStringList &redirectUris,
                                  const QStringList &scopes, QString *clientId,
                                  QString *clientSecret, QString *error)
{
    // All URIs are checked before anything is created, so one bad entry leaves the registry
    // unchanged. An empty list passes.
    for (const QString &uri : redirectUris) {
        if (!isAcceptableRedirectUri(uri)) {
            if (error)
                *error = QStringLiteral("Ungültige Weiterleitungs-URI: %1").arg(uri);
            return false;
        }
    }
    OAuth2Client client;
    client.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The clear secret exists only in this local and in the caller's output; the registry keeps
    // its hash, so it can't be shown again later.
    const QString secret = OAuth2Jwt::randomString(32);
    client.secretHash = hashSecret(secret);
    client.name = name;
    client.redirectUris = redirectUris;
    client.scopes = scopes.isEmpty() ? QStringList{QStringLiteral("read")} : scopes;
    client.createdAt = QDateTime::currentDateTimeUtc();
    client.active = true;
    {
        // Inserting and persisting under one lock keeps the stored list in step with the map when
        // several threads change it. The block ends before the signal, so a directly connected
        // slot may call clients().
        QMutexLocker locker(&m_registryMutex);
        m_clients.insert(client.id, client);
        persistRegistry();
    }
    if (clientId)
        *clientId = client.id;
    if (clientSecret)
        *clientSecret = secret;
    emit clientRegistered(client.id, name);
    return true;
}

bool OAuth2Server::removeClient(const QString &clientId)
{
    // An unknown id returns false before the token store or the settings are touched.
    QMutexLocker locker(&m_registryMutex);
    if (!m_clients.remove(clientId))
        return false;
    {
        QMutexLocker storeLocker(&m_storeMutex);
        // Drops every stored token of this client. Access tokens are also passed to
        // denyAccessToken, since a signed token still verifies by itself after its entry is gone.
        // erase() returns the next position, so the iterator advances in the other branch only.
        for (auto it = m_store.begin(); it != m_store.end();) {
            if (it->clientId == clientId) {
                if (it->type == QLatin1String("access"))
                    denyAccessToken(it->token);
                it = m_store.erase(it);
            } else {
                ++it;
            }
        }
    }
    persistRegistry();
    // Released by hand before the signal, so slots that run directly don't meet a registry lock
    // held by their own thread.
    locker.unlock();
    emit clientRemoved(clientId);
    return true;
}

QList<OAuth2Client> OAuth2Server::clients() const
{
    // Returns a copy taken under the lock, so callers can iterate it while the registry changes.
    QMutexLocker locker(&m_registryMutex);
    return m_clients.values();
}

// Writes the whole registry anew. The caller must hold m_registryMutex, as this method walks
// m_clients without locking.
void OAuth2Server::persistRegistry()
{
    QSettings settings;
    // Clearing the group first removes leftovers: going from three clients to two would otherwise
    // leave the third entry's keys behind.
    settings.remove(QStringLiteral("oauth2/clients"));
    settings.beginWriteArray(QStringLiteral("oauth2/clients"), int(m_clients.size()));
    int i = 0;
    for (const OAuth2Client &client : std::as_const(m_clients)) {
        settings.setArrayIndex(i++);
        settings.setValue(QStringLiteral("id"), client.id);
        settings.setValue(QStringLiteral("secret"), client.secretHash);
        settings.setValue(QStringLiteral("name"), client.name);
        settings.setValue(QStringLiteral("redirect_uris"), client.redirectUris);
        settings.setValue(QStringLiteral("scopes"), client.scopes);
        settings.setValue(QStringLiteral("created_at"), client.createdAt);
        settings.setValue(QStringLiteral("active"), client.active);
    }
    settings.endArray();
}

// Combines the UTC time with a counter that is padded to six digits, so the 7th request ends in
// "_000007". The counter tells apart requests within the same second; beyond 999999 the number
// simply grows wider.
QString OAuth2Server::nextRequestId()
{
    QMutexLocker locker(&m_requestIdMutex);
    ++m_requestCounter;
    return QStringLiteral("oauth_%1_%2")
        .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")))
        .arg(m_requestCounter, 6, 10, QLatin1Char('0'));
}

QMap<QString, QString> OAuth2Server::parseFormBody(const QString &body)
{
    QMap<QString, QString> out;
    // Splitting comes before percent-decoding, so an encoded "%26" or "%3D" stays part of its name
    // or value. A pair without "=" gets an empty value, and a repeated name keeps its last value.
    for (const QString &pair : body.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const int eq = pair.indexOf(QLatin1Char('='));
        QString name = eq < 0 ? pair : pair.left(eq);
        QString value = eq < 0 ? QString() : pair.mid(eq + 1);
        // Form encoding: "+" is a blank.
        name.replace(QLatin1Char('+'), QLatin1Char(' '));
        value.replace(QLatin1Char('+'), QLatin1Char(' '));
        // Decoding has to follow the replacement of "+": "a%2Bb+c" becomes "a+b c", whereas the
        // reverse order would turn the encoded plus into a blank too.
        out.insert(QUrl::fromPercentEncoding(name.toUtf8()), QUrl::fromPercentEncoding(value.toUtf8()));
    }
    return out;
}

QMap<QString, QString> OAuth2Server::parseQueryString(const QString &target)
{
    const int question = target.indexOf(QLatin1Char('?'));
    if (question < 0)
        return {};
    // A query has the same syntax as a form body, so it shares the parser and its rules on
    // duplicates and blanks.
    return parseFormBody(target.mid(question + 1));
}

ApiResponse OAuth2Server::jsonResponse(const QJsonValue &value, int status)
{
    ApiResponse response;
    response.statusCode = status;
    response.headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json; charset=utf-8"));
    QJsonDocument doc;
    if (value.isObject())
        doc = QJsonDocument(value.toObject());
    else if (value.isArray())
        doc = QJsonDocument(value.toArray());
    else
        doc = QJsonDocument(QJsonObject{{QStringLiteral("data"), value}});
    response.body = doc.toJson(QJsonDocument::Compact);
    return response;
}

ApiResponse OAuth2Server::errorResponse(int status, const QString &error, const QString &description)
{
    QJsonObject object{{QStringLiteral("error"), error}};
    if (!description.isEmpty())
        object.insert(QStringLiteral("error_description"), description);
    return jsonResponse(object, status);
}

ApiResponse OAuth2Server::handle(const ApiRequest &request)
{
    const QString id = nextRequestId();
    if (!request.valid)
        return errorResponse(400, QStringLiteral("invalid_request"), QStringLiteral("Malformed request"));
    // Handlers return bare responses and the common headers are added here, on routed errors too.
    // no-store matters because bodies can carry tokens or a client secret.
    ApiResponse response = route(request);
    response.headers.insert(QStringLiteral("X-Request-ID"), id);
    response.headers.insert(QStringLiteral("Cache-Control"), QStringLiteral("no-store"));
    response.headers.insert(QStringLiteral("Pragma"), QStringLiteral("no-cache"));
    return response;
}

ApiResponse OAuth2Server::route(const ApiRequest &request)
{
    QString path = request.path;
    // One trailing slash is dropped, so "/oauth/token/" reaches the same handler as
    // "/oauth/token".
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QString method = request.method.toUpper();
    const QMap<QString, QString> form = parseFormBody(request.body);
    // Another method on this path matches nothing below and ends in the 404, as an unknown path
    // does.
    if (path == QLatin1String("/oauth/authorize")) {
        if (method == QLatin1String("GET"))
            return handleAuthorizeForm(request);
        if (method == QLatin1String("POST"))
            return handleAuthorizeSubmit(request);
    }
    if (method == QLatin1String("POST")) {
        if (path == QLatin1String("/oauth/token"))
            return handleToken(request);
        if (path == QLatin1String("/oauth/refresh"))
            return handleRefresh(request, form);
        if (path == QLatin1String("/oauth/revoke"))
            return handleRevoke(request);
        if (path == QLatin1String("/oauth/introspect"))
            return handleIntrospect(request);
        if (path == QLatin1String("/oauth/clients"))
            return handleRegisterClient(request);
    }
    if (method == QLatin1String("GET") && path == QLatin1String("/oauth/clients"))
        return handleListClients(request);
    const QString prefix = QStringLiteral("/oauth/clients/");
    // The size test keeps out an empty id: "/oauth/clients//" loses one slash above and then
    // equals the bare prefix, so it gets a 404.
    if (method == QLatin1String("DELETE") && path.startsWith(prefix) && path.size() > prefix.size())
        return handleDeleteClient(request, path.mid(prefix.size()));
    return errorResponse(404, QStringLiteral("not_found"), QStringLiteral("Endpoint not found"));
}

// Demands a valid access token with the admin scope. Callers must look at *ok and not at the
// response, which is merely a default object on success.
ApiResponse OAuth2Server::adminGate(const ApiRequest &request, bool *ok) const
{
    *ok = false;
    const QString header = request.header(QStringLiteral("authorization"));
    if (!header.startsWith(QLatin1String("Bearer "), Qt::CaseInsensitive))
        return errorResponse(401, QStringLiteral("invalid_token"), QString());
    // "Bearer " has 7 characters, and the scheme was matched without regard to case. A token that
    // fails gets 401, while a valid one lacking the scope gets 403, which a new token of equal
    // scope wouldn't cure.
    const OAuth2TokenInfo info = checkAccessToken(header.mid(7).trimmed());
    if (!info.valid)
        return errorResponse(401, QStringLiteral("invalid_token"), QString());
    if (!info.scopes.contains(QLatin1String("admin")))
        return errorResponse(403, QStringLiteral("insufficient_scope"), QString());
    *ok = true;
    return {};
}

ApiResponse OAuth2Server::handleListClients(const ApiRequest &request)
{
    bool ok = false;
    ApiResponse refusal = adminGate(request, &ok);
    if (!ok)
        return refusal;
    QJsonArray array;
    for (const OAuth2Client &client : clients()) {
        // secretHash is left out on purpose of this listing, so keep it out when adding fields. A
        // client without a valid creation time gets an empty string.
        array.append(QJsonObject{
            {QStringLiteral("id"), client.id},
            {QStringLiteral("name"), client.name},
            {QStringLiteral("redirect_uris"), QJsonArray::fromStringList(client.redirectUris)},
            {QStringLiteral("scopes"), QJsonArray::fromStringList(client.scopes)},
            {QStringLiteral("created_at"), client.createdAt.isValid()
                 ? client.createdAt.toUTC().toString(Qt::ISODate) : QString()},
            {QStringLiteral("active"), client.active}});
    }
    return jsonResponse(array, 200);
}

ApiResponse OAuth2Server::handleRegisterClient(const ApiRequest &request)
{
    bool ok = false;
    ApiResponse refusal = adminGate(request, &ok);
    if (!ok)
        return refusal;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body.toUtf8());
    if (!doc.isObject())
        return errorResponse(400, QStringLiteral("invalid_request"), QStringLiteral("JSON body required"));
    const QJsonObject object = doc.object();
    const QString name = object.value(QStringLiteral("name")).toString();
    if (name.isEmpty())
        return errorResponse(400, QStringLiteral("invalid_request"), QStringLiteral("name is required"));
    QStringList uris, scopes;
    // Entries that aren't strings turn into empty text, which the URI check below refuses. A
    // missing or non-array value gives an empty list.
    for (const QJsonValue &v : object.value(QStringLiteral("redirect_uris")).toArray())
        uris.append(v.toString());
    for (const QJsonValue &v : object.value(QStringLiteral("scopes")).toArray())
        scopes.append(v.toString());
    // registerClient applies the same default, but filling it in here lets the reply name the
    // scope that was really registered.
    if (scopes.isEmpty())
        scopes.append(QStringLiteral("read"));
    // registerClient repeats this check; doing it here first answers a bad URI with 400 and its
    // text rather than the generic 500 below.
    for (const QString &uri : uris) {
        if (!isAcceptableRedirectUri(uri))
            return errorResponse(400, QStringLiteral("invalid_request"),
                                 QStringLiteral("Validation Error: redirect_uri not acceptable: ") + uri);
    }
    QString id, secret;
    if (!registerClient(name, uris, scopes, &id, &secret))
        return errorResponse(500, QStringLiteral("server_error"), QStringLiteral("Failed to register client"));
    // This reply carries the clear secret, and the client must keep it, since handleListClients
    // doesn't return it.
    return jsonResponse(QJsonObject{{QStringLiteral("client_id"), id},
                                    {QStringLiteral("client_secret"), secret},
                                    {QStringLiteral("name"), name},
                                    {QStringLiteral("redirect_uris"), QJsonArray::fromStringList(uris)},
                                    {QStringLiteral("scopes"), QJsonArray::fromStringList(scopes)}},
                        201);
}

ApiResponse OAuth2Server::handleDeleteClient(const ApiRequest &request, const QString &clientId)
{
    bool ok = false;
    ApiResponse refusal = adminGate(request, &ok);
    if (!ok)
        return refusal;
    // Removal also drops the client's stored tokens. Deleting the same id again finds nothing and
    // gives 404.
    if (!removeClient(clientId))
        return errorResponse(404, QStringLiteral("not_found"), QStringLiteral("Client not found"));
    return jsonResponse(QJsonObject(), 200);
}
