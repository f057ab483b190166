#pragma once

#include "api/apimessage.h"

#include <QHostAddress>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

struct HttpLimits
{
    // Half the cores, two to four: the GUI keeps the rest under load.
    static int defaultThreads();
    int threads = defaultThreads();
    int maxConnections = 64;          // more are answered 503
    // Every local client is 127.0.0.1, so one peer may take the whole cap;
    // idle and slow connections of any peer give way to a new one.
    int maxConnectionsPerPeer = 64;
    int hardConnectionLimit = 128;    // beyond this the library drops them
    int idleTimeoutSeconds = 10;      // silence
    int headDeadlineMs = 10000;       // whole request head; then 408
    int requestDeadlineMs = 30000;    // whole exchange
    int maxHeaderBytes = 16384;
    qint64 maxBodyBytes = 1048576;
    qint64 maxUploadBodyBytes = 10485760 + 65536; // photo upload with its multipart frame
};

// The HTTP transport of the REST API: libmicrohttpd with an internal pool
// of threads does the reading, parsing and writing. Added on top: a
// deadline for the whole request head and for the whole exchange (the
// library's time-out only counts silence), limits on header block and
// body size, and a connection cap that answers 503 at once instead of
// leaving clients queued. Every answer closes its connection.
//
// The handler runs on the pool threads and must be thread-safe.
class HttpServer
{
public:

    using Limits = HttpLimits;
    using Handler = std::function<ApiResponse(const ApiRequest &)>;
    // Answers the server gives before a request reaches the handler
    // (status, English message, peer).
    using Refusal = std::function<ApiResponse(int, const QString &, const ApiRequest &)>;

    HttpServer(Handler handler, Refusal refusal, HttpLimits limits = HttpLimits());
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    // False with errorString() when the port cannot be bound.
    bool listen(const QHostAddress &address, quint16 port);
    // Stops accepting; open connections finish their request first.
    void close();
    bool isListening() const;
    quint16 serverPort() const;
    QString errorString() const;
    int openConnections() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
