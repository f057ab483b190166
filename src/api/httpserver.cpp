#include "api/httpserver.h"

#include <microhttpd.h>

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString peerText(const sockaddr *address)
{
    if (!address)
        return QString();
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET) {
        const auto *in = reinterpret_cast<const sockaddr_in *>(address);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    } else if (address->sa_family == AF_INET6) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(address);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    }
    return QString::fromLatin1(text);
}

struct RequestState;

// One TCP connection, from accept to close.
struct ConnState
{
    RequestState *pending = nullptr; // the request on it, until it completes
    MHD_socket fd = MHD_INVALID_SOCKET;
    MHD_Daemon *daemon = nullptr;
    QString peer;
    quint64 serial = 0; // tells a connection from a later one at the same address
    qint64 startMs = 0;
    std::atomic<bool> headDone{false};
    // Set under the server's mutex: at accept, or later when a newer
    // connection of the same peer takes its place.
    std::atomic<bool> overLimit{false};
    bool shut = false; // guarded by the server's mutex
    bool timingOut = false; // its 408 is being written; guarded likewise
    // Its slot under the caps is given back; guarded likewise. Every
    // answer closes the connection, so that happens once the answer is
    // queued, before the library gets round to closing: a client that
    // reconnects at once is not counted twice.
    bool released = false;
};

// One request on a connection.
struct RequestState
{
    QByteArray rawTarget;
    bool started = false;
    bool tooLarge = false;
    qint64 bodyLimit = 0;
    QByteArray body;
    ApiRequest request;
};

bool isDecimal(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

struct HttpServer::Impl
{
    Handler handler;
    Refusal refusal;
    Limits limits;

    mutable std::mutex mutex;
    MHD_Daemon *daemon = nullptr;       // the listening one
    // A closed daemon, finishing its connections, and the listening socket
    // it handed back: the library's threads may still use that socket, so
    // it is closed only once the daemon has stopped.
    struct Draining {
        MHD_Daemon *daemon = nullptr;
        MHD_socket listenSocket = MHD_INVALID_SOCKET;
    };
    std::vector<Draining> draining;
    QSet<ConnState *> connections;
    QHash<QString, int> perPeer; // admitted connections of each peer
    int admitted = 0; // open connections within the caps
    quint64 nextSerial = 0;
    quint16 port = 0;
    QString error;

    std::thread watchdog;
    std::condition_variable wake;
    bool quit = false;

    void runWatchdog();
    void stopDaemons(std::vector<Draining> daemons);

    static void onConnection(void *cls, MHD_Connection *connection, void **socketContext,
                             MHD_ConnectionNotificationCode code);
    static void *onUri(void *cls, const char *uri, MHD_Connection *connection);
    static MHD_Result onRequest(void *cls, MHD_Connection *connection, const char *url,
                                const char *method, const char *version, const char *uploadData,
                                size_t *uploadDataSize, void **requestContext);
    static void onCompleted(void *cls, MHD_Connection *connection, void **requestContext,
                            MHD_RequestTerminationCode code);

    // Of the peer, or of any when empty.
    ConnState *oldestIdle(const QString &peer) const;
    // Gives the connection's slot back; under the mutex, once only.
    void release(ConnState *conn);
    MHD_Result queue(MHD_Connection *connection, const ApiResponse &response);
    MHD_Result refuse(MHD_Connection *connection, int status, const QString &message,
                      const ApiRequest &request);
    MHD_Result startRequest(MHD_Connection *connection, RequestState *state, const char *method);
};

void HttpServer::Impl::onConnection(void *cls, MHD_Connection *connection, void **socketContext,
                                    MHD_ConnectionNotificationCode code)
{
    auto *self = static_cast<Impl *>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        auto *state = new ConnState;
        if (const auto *info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD))
            state->fd = info->connect_fd;
        if (const auto *info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
            state->peer = peerText(info->client_addr);
        state->startMs = nowMs();
        std::lock_guard<std::mutex> lock(self->mutex);
        // The pool's workers report themselves; the one to drain is the
        // daemon that was listening when the connection came.
        state->daemon = self->daemon;
        state->serial = ++self->nextSerial;
        // A share full of idle connections must not shut out the next
        // client: every local client is the same peer, and other loopback
        // addresses are as cheap to take. The oldest connection that has
        // sent no request gives way, of the same peer when its share is
        // full, of any when the whole cap is.
        const auto full = [self, &state] {
            return self->perPeer.value(state->peer) >= self->limits.maxConnectionsPerPeer
                || self->admitted >= self->limits.maxConnections;
        };
        bool evicted = false;
        if (full()) {
            const bool peerFull = self->perPeer.value(state->peer) >= self->limits.maxConnectionsPerPeer;
            if (ConnState *idle = self->oldestIdle(peerFull ? state->peer : QString())) {
                self->release(idle);
                idle->overLimit = true;
                evicted = true;
            }
        }
        const bool overLimit = full();
        state->overLimit = overLimit;
        if (!overLimit) {
            ++self->perPeer[state->peer];
            ++self->admitted;
        }
        self->connections.insert(state);
        *socketContext = state;
        // Refused at once rather than left open: idle extra connections of
        // one peer would otherwise still fill the library's table.
        if (overLimit || evicted)
            self->wake.notify_one();
        return;
    }
    auto *state = static_cast<ConnState *>(*socketContext);
    if (!state)
        return;
    {
        // The library closes the socket after this returns, so the watchdog
        // never shuts down a descriptor that was handed out again.
        std::lock_guard<std::mutex> lock(self->mutex);
        self->connections.remove(state);
        self->release(state);
    }
    *socketContext = nullptr;
    // A request whose head never completed may not be reported as done.
    delete state->pending;
    delete state;
    self->wake.notify_all();
}

void HttpServer::Impl::release(ConnState *conn)
{
    if (conn->released)
        return;
    conn->released = true;
    if (conn->overLimit)
        return;
    --admitted;
    auto it = perPeer.find(conn->peer);
    if (it != perPeer.end() && --it.value() <= 0)
        perPeer.erase(it);
}

ConnState *HttpServer::Impl::oldestIdle(const QString &peer) const
{
    ConnState *oldest = nullptr;
    for (ConnState *conn : connections) {
        if ((!peer.isEmpty() && conn->peer != peer) || conn->overLimit || conn->released || conn->headDone || conn->shut
            || conn->timingOut)
            continue;
        if (!oldest || conn->serial < oldest->serial)
            oldest = conn;
    }
    return oldest;
}

namespace {

ConnState *connectionState(MHD_Connection *connection)
{
    const MHD_ConnectionInfo *info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<ConnState *>(info->socket_context) : nullptr;
}

} // namespace

void *HttpServer::Impl::onUri(void *, const char *uri, MHD_Connection *connection)
{
    auto *state = new RequestState;
    state->rawTarget = QByteArray(uri ? uri : "");
    if (ConnState *conn = connectionState(connection)) {
        delete conn->pending;
        conn->pending = state;
    }
    return state;
}

void HttpServer::Impl::onCompleted(void *cls, MHD_Connection *connection, void **requestContext,
                                   MHD_RequestTerminationCode code)
{
    auto *self = static_cast<Impl *>(cls);
    auto *state = static_cast<RequestState *>(*requestContext);
    ConnState *conn = connectionState(connection);
    if (conn && conn->pending == state)
        conn->pending = nullptr;
    if (conn && code == MHD_REQUEST_TERMINATED_COMPLETED_OK) {
        std::lock_guard<std::mutex> lock(self->mutex);
        self->release(conn);
    }
    delete state;
    *requestContext = nullptr;
}

MHD_Result HttpServer::Impl::queue(MHD_Connection *connection, const ApiResponse &response)
{
    // The body is handed over shared, not copied: a list page is tens of
    // kilobytes. The library frees it once the answer is sent.
    auto *held = new QByteArray(response.body);
    MHD_Response *answer = MHD_create_response_from_buffer_with_free_callback_cls(
        size_t(held->size()), const_cast<char *>(held->constData()),
        [](void *cls) { delete static_cast<QByteArray *>(cls); }, held);
    if (!answer) {
        delete held;
        return MHD_NO;
    }
    for (auto it = response.headers.cbegin(); it != response.headers.cend(); ++it) {
        if (it.key().compare(QLatin1String("Content-Length"), Qt::CaseInsensitive) == 0
            || it.key().compare(QLatin1String("Connection"), Qt::CaseInsensitive) == 0)
            continue;
        MHD_add_response_header(answer, it.key().toUtf8().constData(), it.value().toUtf8().constData());
    }
    MHD_add_response_header(answer, "Connection", "close");
    const MHD_Result result = MHD_queue_response(connection, unsigned(response.statusCode), answer);
    MHD_destroy_response(answer);
    // Answered: the connection only ends now, so its slot is free for the
    // client's next one (the library's own limit still counts it).
    if (result == MHD_YES) {
        if (ConnState *conn = connectionState(connection)) {
            std::lock_guard<std::mutex> lock(mutex);
            release(conn);
        }
    }
    return result;
}

MHD_Result HttpServer::Impl::refuse(MHD_Connection *connection, int status, const QString &message,
                                    const ApiRequest &request)
{
    return queue(connection, refusal(status, message, request));
}

MHD_Result HttpServer::Impl::startRequest(MHD_Connection *connection, RequestState *state,
                                          const char *method)
{
    ConnState *conn = connectionState(connection);
    if (conn)
        conn->headDone = true;

    ApiRequest &request = state->request;
    request.peerAddress = conn ? conn->peer : QString();
    request.method = QString::fromLatin1(method).toUpper();
    request.target = QString::fromUtf8(state->rawTarget);
    const int question = request.target.indexOf(QLatin1Char('?'));
    request.path = question < 0 ? request.target : request.target.left(question);
    request.query = question < 0 ? QString() : request.target.mid(question + 1);
    request.valid = !request.method.isEmpty() && !request.target.isEmpty();
    request.apiVersion = request.path.startsWith(QLatin1String("/api/v1/")) ? ApiVersion::V1 : ApiVersion::V2;

    struct Scan
    {
        ApiRequest *request = nullptr;
        qint64 headerBytes = 0;
        int contentLengths = 0;
        QString contentLength;
    } scan;
    scan.request = &request;
    scan.headerBytes = qint64(std::strlen(method)) + state->rawTarget.size() + 12;
    MHD_get_connection_values_n(
        connection, MHD_HEADER_KIND,
        [](void *cls, MHD_ValueKind, const char *key, size_t keySize, const char *value,
           size_t valueSize) -> MHD_Result {
            auto *s = static_cast<Scan *>(cls);
            s->headerBytes += qint64(keySize + valueSize + 4);
            const QString name = QString::fromLatin1(key, int(keySize)).trimmed().toLower();
            const QString text = value ? QString::fromUtf8(value, int(valueSize)).trimmed() : QString();
            if (name == QLatin1String("content-length")) {
                ++s->contentLengths;
                s->contentLength = text;
            }
            s->request->headers.insert(name, text);
            return MHD_YES;
        },
        &scan);

    if (conn && conn->overLimit)
        return refuse(connection, 503, QStringLiteral("Service Unavailable - too many connections"), request);
    if (scan.headerBytes > limits.maxHeaderBytes)
        return refuse(connection, 431, QStringLiteral("Request Header Fields Too Large"), request);
    if (scan.contentLengths > 1 || (scan.contentLengths == 1 && !isDecimal(scan.contentLength)))
        return refuse(connection, 400, QStringLiteral("Bad Request"), request);

    const QString dispatchPath = request.path.startsWith(QLatin1String("/api/v2/"))
        ? request.path.mid(7) : request.path;
    state->bodyLimit = dispatchPath == QLatin1String("/uploads/guest-photos")
            || dispatchPath == QLatin1String("/uploads/guest-photos/")
        ? limits.maxUploadBodyBytes : limits.maxBodyBytes;
    if (scan.contentLengths == 1) {
        bool ok = false;
        const qint64 announced = scan.contentLength.toLongLong(&ok);
        if (!ok || announced > state->bodyLimit)
            return refuse(connection, 413, QStringLiteral("Payload Too Large"), request);
        state->body.reserve(int(announced));
    }
    return MHD_YES;
}

MHD_Result HttpServer::Impl::onRequest(void *cls, MHD_Connection *connection, const char *,
                                       const char *method, const char *, const char *uploadData,
                                       size_t *uploadDataSize, void **requestContext)
{
    auto *self = static_cast<Impl *>(cls);
    auto *state = static_cast<RequestState *>(*requestContext);
    if (!state) {
        state = new RequestState;
        *requestContext = state;
        if (ConnState *conn = connectionState(connection)) {
            delete conn->pending;
            conn->pending = state;
        }
    }
    if (!state->started) {
        state->started = true;
        return self->startRequest(connection, state, method);
    }
    if (*uploadDataSize > 0) {
        if (!state->tooLarge && state->body.size() + qint64(*uploadDataSize) <= state->bodyLimit)
            state->body.append(uploadData, int(*uploadDataSize));
        else {
            state->tooLarge = true;
            state->body.clear();
        }
        *uploadDataSize = 0;
        return MHD_YES;
    }
    if (state->tooLarge)
        return self->refuse(connection, 413, QStringLiteral("Payload Too Large"), state->request);

    ApiRequest &request = state->request;
    request.bodyBytes = state->body;
    request.body = QString::fromUtf8(state->body);
    ApiResponse response;
    try {
        response = self->handler(request);
    } catch (...) {
        response = self->refusal(500, QStringLiteral("Internal Server Error"), request);
    }
    return self->queue(connection, response);
}

void HttpServer::Impl::stopDaemons(std::vector<Draining> daemons)
{
    for (const Draining &d : daemons) {
        MHD_stop_daemon(d.daemon);
        if (d.listenSocket != MHD_INVALID_SOCKET)
            ::close(d.listenSocket);
    }
}

namespace {

// The whole answer as it goes on the wire; the watchdog writes it itself,
// as the library has no request to answer while the head is incomplete.
QByteArray wireText(const ApiResponse &response, const QByteArray &reason)
{
    QByteArray text = "HTTP/1.1 " + QByteArray::number(response.statusCode) + ' ' + reason + "\r\n";
    for (auto it = response.headers.cbegin(); it != response.headers.cend(); ++it) {
        if (it.key().compare(QLatin1String("Content-Length"), Qt::CaseInsensitive) == 0
            || it.key().compare(QLatin1String("Connection"), Qt::CaseInsensitive) == 0)
            continue;
        text += it.key().toUtf8() + ": " + it.value().toUtf8() + "\r\n";
    }
    text += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    return text + response.body;
}

} // namespace

void HttpServer::Impl::runWatchdog()
{
    struct Late
    {
        quint64 serial;
        QString peer;
        int status;
    };
    std::unique_lock<std::mutex> lock(mutex);
    while (!quit) {
        wake.wait_for(lock, std::chrono::milliseconds(100));
        if (quit)
            break;
        const qint64 now = nowMs();
        QSet<MHD_Daemon *> busy;
        std::vector<Late> late;
        for (ConnState *conn : std::as_const(connections)) {
            busy.insert(conn->daemon);
            if (conn->shut || conn->timingOut)
                continue;
            const qint64 age = now - conn->startMs;
            if (!conn->headDone && conn->overLimit) {
                conn->timingOut = true;
                late.push_back({conn->serial, conn->peer, 503});
            } else if (!conn->headDone && age > limits.headDeadlineMs) {
                conn->timingOut = true;
                late.push_back({conn->serial, conn->peer, 408});
            } else if (age > limits.requestDeadlineMs) {
                // The library sees the end of the stream and closes it.
                ::shutdown(conn->fd, SHUT_RDWR);
                conn->shut = true;
            }
        }
        if (!late.empty()) {
            // The answer is built without the lock (the refusal logs and
            // counts); the socket is written under it, while the library
            // cannot have closed it yet.
            lock.unlock();
            std::vector<std::pair<quint64, QByteArray>> answers;
            for (const Late &l : late) {
                ApiRequest request;
                request.peerAddress = l.peer;
                if (l.status == 503)
                    answers.emplace_back(l.serial, wireText(refusal(503, QStringLiteral("Service Unavailable - too many connections"), request),
                                                            "Service Unavailable"));
                else
                    answers.emplace_back(l.serial, wireText(refusal(408, QStringLiteral("Request Timeout"), request), "Request Timeout"));
            }
            lock.lock();
            for (const auto &[serial, text] : answers) {
                for (ConnState *conn : std::as_const(connections)) {
                    if (conn->serial != serial || conn->shut)
                        continue;
                    conn->timingOut = false;
                    // The head came in meanwhile: the request goes on.
                    if (conn->headDone)
                        break;
                    ::send(conn->fd, text.constData(), size_t(text.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
                    ::shutdown(conn->fd, SHUT_RDWR);
                    conn->shut = true;
                    break;
                }
            }
        }
        std::vector<Draining> idle;
        for (auto it = draining.begin(); it != draining.end();) {
            if (!busy.contains(it->daemon)) {
                idle.push_back(*it);
                it = draining.erase(it);
            } else {
                ++it;
            }
        }
        if (!idle.empty()) {
            lock.unlock();
            stopDaemons(idle);
            lock.lock();
        }
    }
}

int HttpLimits::defaultThreads()
{
    return std::clamp(int(std::thread::hardware_concurrency()) / 2, 2, 4);
}

HttpServer::HttpServer(Handler handler, Refusal refusal, Limits limits)
    : d(std::make_unique<Impl>())
{
    d->handler = std::move(handler);
    d->refusal = std::move(refusal);
    d->limits = limits;
    d->watchdog = std::thread([this] { d->runWatchdog(); });
}

HttpServer::~HttpServer()
{
    std::vector<Impl::Draining> all;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->quit = true;
        all = d->draining;
        d->draining.clear();
        if (d->daemon)
            all.push_back({d->daemon, MHD_INVALID_SOCKET});
        d->daemon = nullptr;
    }
    d->wake.notify_all();
    d->watchdog.join();
    d->stopDaemons(all);
}

bool HttpServer::listen(const QHostAddress &address, quint16 port)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->daemon)
        return true;
    sockaddr_storage storage{};
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_AUTO | MHD_USE_ITC
        | MHD_USE_SUPPRESS_DATE_NO_CLOCK;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR raw = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, &raw, sizeof raw);
        flags |= MHD_USE_IPv6;
    } else {
        auto *in = reinterpret_cast<sockaddr_in *>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        in->sin_addr.s_addr = htonl(address.toIPv4Address());
    }
    errno = 0;
    MHD_Daemon *daemon = MHD_start_daemon(
        flags, port, nullptr, nullptr, &Impl::onRequest, d.get(),
        MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr *>(&storage),
        MHD_OPTION_THREAD_POOL_SIZE, unsigned(d->limits.threads),
        MHD_OPTION_CONNECTION_LIMIT, unsigned(d->limits.hardConnectionLimit),
        MHD_OPTION_CONNECTION_TIMEOUT, unsigned(d->limits.idleTimeoutSeconds),
        // Room for a header block a little over the limit, so that ours
        // answers 431 rather than the library cutting it short; 32 KiB at
        // most: above that the library maps and unmaps memory for every
        // connection, and the unmapping stalled all pool threads.
        MHD_OPTION_CONNECTION_MEMORY_LIMIT, std::min<size_t>(size_t(d->limits.maxHeaderBytes) * 3, 32 * 1024),
        MHD_OPTION_LISTEN_BACKLOG_SIZE, unsigned(d->limits.hardConnectionLimit),
        MHD_OPTION_NOTIFY_CONNECTION, &Impl::onConnection, d.get(),
        MHD_OPTION_NOTIFY_COMPLETED, &Impl::onCompleted, d.get(),
        MHD_OPTION_URI_LOG_CALLBACK, &Impl::onUri, d.get(),
        MHD_OPTION_END);
    if (!daemon) {
        const int code = errno;
        d->error = code ? QString::fromLocal8Bit(std::strerror(code))
                        : QStringLiteral("The address cannot be bound");
        return false;
    }
    const MHD_DaemonInfo *info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
    d->port = info ? info->port : port;
    d->daemon = daemon;
    d->error.clear();
    return true;
}

void HttpServer::close()
{
    MHD_Daemon *daemon = nullptr;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        daemon = d->daemon;
        d->daemon = nullptr;
        if (!daemon)
            return;
        // New connections are refused from now on; the socket itself is
        // closed after the daemon stops, as the library asks.
        const MHD_socket listenSocket = MHD_quiesce_daemon(daemon);
        if (listenSocket != MHD_INVALID_SOCKET)
            ::shutdown(listenSocket, SHUT_RDWR);
        // The watchdog stops it once its last connection is gone.
        d->draining.push_back({daemon, listenSocket});
    }
    d->wake.notify_all();
}

bool HttpServer::isListening() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->daemon != nullptr;
}

quint16 HttpServer::serverPort() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->port;
}

QString HttpServer::errorString() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->error;
}

int HttpServer::openConnections() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->connections.size();
}
