/*
 * Owns the HTTP transport and takes each request from arrival to a logged answer. handleRequest
 * checks validity, version, ticket or key, loaded data and rate limit in that order before it
 * dispatches, and its exits all pass through finish, which feeds the log and the metrics. Port,
 * address, last error and the store pointer are shared under m_mutex, which is held just for the
 * copy and is released before start, stop or a signal. Work that belongs to the object's own
 * thread goes through runOnOwnerThread. On destruction m_stopping is set first, so that waiting
 * requests give up.
 */
#include "api/restapiserver.h"

#include "api/apienvelope.h"
#include "api/apilogger.h"
#include "api/apipaths.h"
#include "api/apisettings.h"
#include "api/filestoragebackend.h"
#include "api/guarded.h"
#include "api/guestphotoupload.h"
#include "api/httpserver.h"
#include "api/reportjobrunner.h"
#include "api/requestinput.h"
#include "api/paymentgateway.h"
#include "api/portalattemptlimiter.h"
#include "api/pushnotificationmanager.h"
#include "api/mobiletickets.h"
#include "users/auditlogger.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QThread>

#include <condition_variable>
#include <mutex>

RestApiServer::RestApiServer(std::shared_ptr<DataStore> model, QObject *parent)
    : QObject(parent)
    , m_model(std::move(model))
    , m_mobileTickets(std::make_unique<MobileTickets>())
    , m_logger(std::make_unique<ApiLogger>())
    , m_reports(std::make_unique<ReportJobRunner>())
    , m_portalAttempts(std::make_unique<PortalAttemptLimiter>())
{
    // The key and the rate limit are in place before the transport exists, so no request can meet
    // a server without them. Nothing listens yet: that takes a call to start().
    const ApiSettings::Values values = ApiSettings::load();
    m_enabled = values.enabled;
    m_port = values.port;
    m_bindAddress = values.bindAddress;
    m_auth.setApiKey(values.apiKey);
    m_rateLimiter.setTier(values.rateLimitTier);

    // Both callbacks hold a plain this, so the transport must be gone before the members they use.
    // The first answers complete requests, the second those the transport turns down itself.
    m_http = std::make_unique<HttpServer>(
        [this](const ApiRequest &request) { return handleRequest(request); },
        [this](int status, const QString &message, const ApiRequest &request) {
            return refuseEarly(status, message, request);
        });

    m_logger->start(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                    + QStringLiteral("/api_logs"));
}

RestApiServer::~RestApiServer()
{
    // Must come before the transport is released. A request waiting in runOnOwnerThread for this
    // very thread sees the flag within about 50 ms and gives up; without it, both sides would wait
    // for each other until the timeout. isListening also stops touching m_http from here on.
    m_stopping = true;
    // Connections end before the log's last flush, so it holds them all.
    m_http.reset();
    // The manager may outlive us: it no longer asks where we listen.
    setWebhooksManager(nullptr);
    // Waits for the running jobs and removes every job file.
    m_reports.reset();
    m_logger->stop();
}

// Returns true at once if the server already listens, even when another port is asked for;
// changing the port takes a stop() first. Port 0 means the configured port, or the default if none
// is set.
bool RestApiServer::start(quint16 port)
{
    if (m_http->isListening())
        return true;
    QHostAddress address;
    quint16 use = port;
    {
        // Address and port are copied under the lock and listen runs without it, so readers such
        // as port() are not held up by the socket work.
        QMutexLocker locker(&m_mutex);
        address = m_bindAddress;
        if (use == 0)
            use = m_port != 0 ? m_port : ApiSettings::defaultPort;
    }
    m_stopping = false;
    if (!m_http->listen(address, use)) {
        const QString error = m_http->errorString();
        {
            QMutexLocker locker(&m_mutex);
            m_lastError = error;
        }
        qWarning("REST API server failed to start on port %u: %s", unsigned(use), qPrintable(error));
        return false;
    }
    // The port is read back from the transport, so m_port and the signal name the one really in
    // use.
    const quint16 bound = m_http->serverPort();
    {
        QMutexLocker locker(&m_mutex);
        m_port = bound;
        m_lastError.clear();
    }
    m_metrics.markStarted();
    qInfo("REST API server started on %s:%u", qPrintable(address.toString()), unsigned(bound));
    qInfo("API v2 available at /api/v2/ (v1 deprecated at /api/v1/)");
    emit listeningChanged(true, bound);
    return true;
}

void RestApiServer::stop()
{
    if (!m_http->isListening())
        return;
    m_http->close();
    qInfo("REST API server stopped");
    // m_port keeps its value after the close, so the signal can still name a port and a later
    // start() without an argument uses it again.
    emit listeningChanged(false, port());
}

bool RestApiServer::isListening() const
{
    // The transport's watchdog may still answer a late head (408) while
    // the destructor lets go of the transport.
    if (m_stopping)
        return false;
    const HttpServer *http = m_http.get();
    return http && http->isListening();
}

quint16 RestApiServer::port() const
{
    return guardedRead(m_mutex, m_port);
}

QString RestApiServer::lastError() const
{
    return guardedRead(m_mutex, m_lastError);
}

void RestApiServer::setDataStore(std::shared_ptr<DataStore> model)
{
    guardedWrite(m_mutex, m_model, std::move(model));
}

std::shared_ptr<DataStore> RestApiServer::dataStore() const
{
    // The caller gets its own shared pointer, so a store replaced by setDataStore during a request
    // lives on until that request lets go of it.
    return guardedRead(m_mutex, m_model);
}

void RestApiServer::setDataReady(bool ready)
{
    // Until this is true, requests that pass the key check are answered with 503. The transport
    // may therefore listen while the data is still loading.
    m_dataReady = ready;
}

bool RestApiServer::isDataReady() const
{
    return m_dataReady;
}

void RestApiServer::setApiKey(const QString &key)
{
    // The new key applies at once. If it cannot be stored, that is logged and the key still holds
    // for this run, but the next load of the settings will not bring it.
    m_auth.setApiKey(key);
    QString error;
    if (!ApiSettings::storeApiKey(key, &error))
        qWarning("REST API key not stored: it cannot be protected (%s)", qPrintable(error));
}

QString RestApiServer::apiKey() const
{
    return m_auth.apiKey();
}

void RestApiServer::setEnabled(bool enabled)
{
    {
        // The lock ends with this block because start() and stop() take m_mutex themselves.
        QMutexLocker locker(&m_mutex);
        m_enabled = enabled;
    }
    ApiSettings::storeEnabled(enabled);
    if (enabled)
        start();
    else
        stop();
}

void RestApiServer::reloadSettings()
{
    const ApiSettings::Values values = ApiSettings::load();
    m_auth.setApiKey(values.apiKey);
    m_rateLimiter.setTier(values.rateLimitTier);
    const quint16 wanted = values.port != 0 ? values.port : ApiSettings::defaultPort;
    bool moved = false;
    {
        QMutexLocker locker(&m_mutex);
        m_enabled = values.enabled;
        // Compared before the fields are overwritten. With the server on 8080 and 9090 in the
        // settings, moved becomes true, the server is stopped, and start() then picks up 9090 from
        // m_port.
        moved = m_port != wanted || m_bindAddress != values.bindAddress;
        m_port = wanted;
        m_bindAddress = values.bindAddress;
    }
    if (isListening() && (!values.enabled || moved))
        stop();
    // Does nothing if the server is still listening on an unchanged address. That way a new key or
    // rate limit takes effect without cutting connections.
    if (values.enabled)
        start();
}

bool RestApiServer::isEnabled() const
{
    return guardedRead(m_mutex, m_enabled);
}

void RestApiServer::setRateLimitTier(int tier)
{
    // Used for the next request on and stored as well; no restart is needed.
    m_rateLimiter.setTier(tier);
    ApiSettings::storeRateLimitTier(tier);
}

int RestApiServer::rateLimitTier() const
{
    return m_rateLimiter.tier();
}

void RestApiServer::setOAuth2Server(std::shared_ptr<const AccessTokenValidator> validator)
{
    m_auth.setValidator(std::move(validator));
}

std::shared_ptr<const AccessTokenValidator> RestApiServer::oauth2Server() const
{
    return m_auth.validator();
}

void RestApiServer::setLoggingEnabled(bool enabled)
{
    m_loggingEnabled = enabled;
}

bool RestApiServer::isLoggingEnabled() const
{
    return m_loggingEnabled;
}

QString RestApiServer::nextRequestId()
{
    // The counter keeps ids of the same second apart. Number 42 becomes 000042 at the end of the
    // id; from 1000000 on the number simply gets longer.
    const quint64 number = ++m_requestCounter;
    return QStringLiteral("req_%1_%2")
        .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")))
        .arg(number, 6, 10, QLatin1Char('0'));
}

bool RestApiServer::hasScope(const ApiRequest &request, const QString &scope) const
{
    return m_auth.hasScope(request, scope);
}

// Goes through port(), which locks m_mutex, so it must not be called with that lock held.
QJsonObject RestApiServer::status() const
{
    QJsonObject stats;
    stats.insert(QStringLiteral("totalRequests"), m_metrics.totalRequests());
    stats.insert(QStringLiteral("totalErrors"), m_metrics.totalErrors());
    stats.insert(QStringLiteral("avgDurationMs"), m_metrics.averageDurationMs());
    stats.insert(QStringLiteral("uptime"), m_metrics.uptimeSeconds());
    stats.insert(QStringLiteral("port"), int(port()));
    stats.insert(QStringLiteral("running"), isListening());
    return stats;
}

ApiResponse RestApiServer::refuseEarly(int status, const QString &message, const ApiRequest &request)
{
    const qint64 startMs = QDateTime::currentMSecsSinceEpoch();
    ApiRequest logged = request;
    // The client id is filled in here because this request never reached handleRequest; logRequest
    // needs it to tell callers with a credential from those without.
    logged.clientId = ApiAuthenticator::clientId(request);
    const ApiResponse response = ApiEnvelope::errorResponse(status, message, nextRequestId());
    finish(logged, response, startMs);
    return response;
}

ApiResponse RestApiServer::handleRequest(const ApiRequest &incoming)
{
    const qint64 startMs = QDateTime::currentMSecsSinceEpoch();
    const QString requestId = nextRequestId();
    ApiRequest request = incoming;
    // Set before the first check, so that early refusals are logged with their client too.
    request.clientId = ApiAuthenticator::clientId(request);
    // HEAD is GET without the body, which the transport leaves out.
    if (request.method == QLatin1String("HEAD"))
        request.method = QStringLiteral("GET");

    // For refusals that need no extra header. It captures the request by reference, so finish sees
    // the changes made up to that moment.
    const auto early = [&](int status, const QString &message) {
        const ApiResponse response = ApiEnvelope::errorResponse(status, message, requestId);
        finish(request, response, startMs);
        return response;
    };

    if (!request.valid)
        return early(400, QStringLiteral("Bad Request"));
    // HEAD has already become GET above, so it is allowed on v1 as well.
    if (request.apiVersion == ApiVersion::V1 && request.method != QLatin1String("GET"))
        return early(405, QStringLiteral("Method Not Allowed (v1 is read-only)"));
    const ApiRoutes::Match found = ApiRoutes::match(request.method, request.path);
    // A path without a route counts as protected, so a caller without a key gets 401 for it and
    // not a hint that the path does not exist.
    const ApiRoutes::Access access = found.route ? found.route->access : ApiRoutes::Access::Authenticated;
    // A provider proves itself by its signature, which its route checks; it
    // cannot send our key, and a bad signature counts toward no lockout.
    const bool keyless = access == ApiRoutes::Access::ProviderSignature || access == ApiRoutes::Access::Public;
    // A browser opening the mobile page brings a one-time pass instead of
    // the key; a wrong pass falls through to the key check and counts there.
    if (found.route && found.route->id == ApiRoutes::Id::MobilePage) {
        QString ticket;
        QueryInput(ApiPaths::parseQueryParams(request.target)).text(QStringLiteral("ticket"), ticket);
        // An admitted ticket replaces the key check but not the checks after it: loaded data and
        // rate limit still apply.
        request.admittedByTicket = !ticket.isEmpty() && m_mobileTickets->redeem(ticket);
    } else {
        // Cleared explicitly, so whatever the incoming request carried in this field has no
        // effect.
        request.admittedByTicket = false;
    }
    if (!request.admittedByTicket && !keyless) {
        qint64 waitMs = 0;
        switch (m_auth.authenticate(request, &waitMs)) {
        case ApiAuthenticator::Result::Authenticated:
            break;
        // Built by hand and not through early, because the answer also tells the caller how long
        // to wait.
        case ApiAuthenticator::Result::Throttled: {
            ApiResponse response = ApiEnvelope::errorResponse(429, QStringLiteral("Too many failed authentication attempts"), requestId);
            response.headers.insert(QStringLiteral("Retry-After"), RateLimiter::retryAfterText(waitMs));
            finish(request, response, startMs);
            return response;
        }
        case ApiAuthenticator::Result::Refused:
            return early(401, QStringLiteral("Unauthorized - Invalid or missing API key"));
        }
    }
    // Placed after the key check, so a caller with a wrong key learns nothing about the loading
    // state.
    if (!isDataReady())
        return early(503, QStringLiteral("Service Unavailable - data not loaded yet"));

    ApiResponse response;
    // Keyless callers have a bucket of their own per peer, apart from the
    // local clients that share the peer's address.
    const QString rateKey = keyless ? QStringLiteral("keyless:") + request.peerAddress
                            : request.clientId.isEmpty() ? request.peerAddress : request.clientId;
    // On refusal the limiter has already filled response with the answer. On success the same
    // object is used further down, so headers it was given here reach the client too.
    if (!m_rateLimiter.checkRateLimit(rateKey, response)) {
        response.headers.insert(QStringLiteral("X-Request-ID"), requestId);
        finish(request, response, startMs);
        return response;
    }

    ApiResponse answer;
    try {
        answer = dispatch(request, requestId, found);
    } catch (...) {
        // An exception from a handler ends here as a 500. The request id, the log entry and the
        // metrics still follow as for any other answer.
        answer = ApiEnvelope::errorResponse(500, QStringLiteral("Internal Server Error"), requestId);
    }
    // Copied piece by piece, since assigning answer as a whole would drop the headers the rate
    // limiter left in response.
    response.statusCode = answer.statusCode;
    response.body = answer.body;
    for (auto it = answer.headers.cbegin(); it != answer.headers.cend(); ++it)
        response.headers.insert(it.key(), it.value());
    response.headers.insert(QStringLiteral("X-Request-ID"), requestId);
    response.headers.insert(QStringLiteral("X-API-Version"),
                            request.apiVersion == ApiVersion::V1 ? QStringLiteral("1.0.0 (deprecated)")
                                                                 : QStringLiteral("2.0.0"));
    finish(request, response, startMs);
    return response;
}

// Called once for each answered request, as the last step before the answer is returned. The start
// time comes from the caller, so the duration covers the checks as well as the handler.
void RestApiServer::finish(const ApiRequest &request, const ApiResponse &response, qint64 startMs)
{
    const qint64 duration = QDateTime::currentMSecsSinceEpoch() - startMs;
    logRequest(request, response, duration);
    if (m_metrics.record(response.statusCode, duration))
        emit statsUpdated(status());
}

void RestApiServer::logRequest(const ApiRequest &request, const ApiResponse &response, qint64 durationMs)
{
    if (!m_loggingEnabled || !m_logger)
        return;
    int repeated = 0;
    // Callers without any credential that are turned away (also the extra
    // connections of one peer) can come by the thousand a second; they get
    // a summary line instead of one each.
    const bool keylessRefusal = request.clientId.isEmpty()
        && (response.statusCode == 401 || response.statusCode == 429 || response.statusCode == 503);
    // admit is asked for keyless refusals alone. Other requests skip it, are logged one by one and
    // keep a repeat count of 0.
    if (keylessRefusal
        && !m_keylessRefusals.admit(request.peerAddress, QDateTime::currentMSecsSinceEpoch(), &repeated))
        return;
    ApiLogEntry entry;
    entry.repeated = repeated;
    entry.timestamp = QDateTime::currentDateTimeUtc();
    entry.method = request.method;
    // The target goes into the log through the masking function, because a query can carry values
    // such as the one-time ticket.
    entry.path = ApiLogger::maskedTarget(request.target);
    entry.statusCode = response.statusCode;
    entry.durationMs = durationMs;
    entry.clientId = request.clientId;
    entry.userAgent = request.header(QStringLiteral("user-agent"));
    entry.apiVersion = ApiPaths::versionText(request.apiVersion);
    if (response.statusCode >= 400) {
        // The reason is taken from the finished body, so callers need not pass it separately. A
        // body that is no JSON object, or whose "error" is not a string, leaves the field empty.
        const QJsonDocument doc = QJsonDocument::fromJson(response.body);
        if (doc.isObject()) {
            const QJsonValue error = doc.object().value(QStringLiteral("error"));
            if (error.isString())
                entry.error = error.toString();
        }
    }
    m_logger->log(entry);
}

// Runs work on the thread this object lives in and waits for its answer, up to timeoutMs. Work
// that has already begun when the time runs out is carried through, so a 503 does not prove that
// nothing changed, and what work refers to has to stay valid beyond this call.
ApiResponse RestApiServer::runOnOwnerThread(const std::function<ApiResponse()> &work, int timeoutMs)
{
    // Already on the right thread: a queued call would wait for an event loop that this very wait
    // is blocking.
    if (QThread::currentThread() == thread())
        return work();
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool abandoned = false;
        ApiResponse response;
        AuditLogger::Ticket audited = 0; // the entries the work made
    };
    // Held by both the waiting request and the queued call, because either may finish first. After
    // a timeout the call still finds a valid object to write to.
    auto shared = std::make_shared<Shared>();
    QMetaObject::invokeMethod(this, [shared, work] {
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            // The caller has given up before the work began, so it is dropped and no change is
            // made behind a 503.
            if (shared->abandoned)
                return;
        }
        // Comparing the tickets before and after shows whether the work wrote audit entries. If it
        // did, the later ticket is the one to wait for; 0 means there is nothing to wait for.
        const AuditLogger::Ticket before = AuditLogger::instance().ticket();
        ApiResponse response = work();
        const AuditLogger::Ticket after = AuditLogger::instance().ticket();
        // The lock is taken after the work, not around it; otherwise the waiting side could not
        // wake up to notice its deadline or a stop.
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->response = std::move(response);
        shared->audited = after != before ? after : 0;
        shared->finished = true;
        shared->done.notify_all();
    }, Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(shared->mutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Woken now and then, so a stopping server never waits on its own thread.
    while (!shared->finished && !m_stopping && std::chrono::steady_clock::now() < deadline)
        shared->done.wait_for(lock, std::chrono::milliseconds(50));
    if (shared->finished) {
        // The answer goes out once the entries of the change are on disk;
        // the GUI thread is already free for the next request.
        const AuditLogger::Ticket audited = shared->audited;
        ApiResponse response = shared->response;
        // Released before the wait for the journal, which can take a while and no longer needs the
        // shared state.
        lock.unlock();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The journal gets the rest of the time, but at least a second. With a timeout of 5000 ms
        // and work that took 4800, 200 are left and 1000 are used. If it fails, the answer is 500
        // although the work itself has run.
        if (audited != 0 && !AuditLogger::instance().waitForJournal(audited, int(qMax<qint64>(1000, left.count()))))
            return ApiEnvelope::errorResponse(500, QStringLiteral("Audit trail could not be written"));
        return response;
    }
    // Set with the lock still held from the wait, so the queued call either sees it before
    // starting or has already begun its work.
    shared->abandoned = true;
    return ApiEnvelope::errorResponse(503, QStringLiteral("Service Unavailable"));
}
