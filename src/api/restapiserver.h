#pragma once

#include "api/accesstokenvalidator.h"
#include "api/apiauthenticator.h"
#include "api/apimessage.h"
#include "api/apimetrics.h"
#include "api/bookingtextcache.h"
#include "api/idpositioncache.h"
#include "api/ratelimiter.h"

struct Booking;

#include <QHostAddress>
#include <QJsonObject>
#include <QMutex>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class ApiLogger;
class DataStore;
class HttpServer;
class ResourceJson;
class WebhookEventSink;

// The local REST API: listens on 127.0.0.1 (another address only when the
// preferences name one), authenticates, rate-limits and dispatches every
// request. Requests are handled on the HTTP pool threads, never on the GUI
// thread: reads take copies under the model's read lock, changes go
// through runOnOwnerThread.
class RestApiServer : public QObject
{
    Q_OBJECT

public:
    explicit RestApiServer(std::shared_ptr<DataStore> model, QObject *parent = nullptr);
    ~RestApiServer() override;

    // 0: the stored port, else 18790. True when listening afterwards.
    bool start(quint16 port = 0);
    // Stops accepting; open connections still get their answer.
    void stop();
    bool isListening() const;
    quint16 port() const;
    QString lastError() const;

    // The model every later request sees; a request already running keeps
    // the one it started with.
    void setDataStore(std::shared_ptr<DataStore> model);
    std::shared_ptr<DataStore> dataStore() const;
    // Until the data are loaded every authenticated request answers 503.
    void setDataReady(bool ready);
    bool isDataReady() const;

    void setApiKey(const QString &key);
    QString apiKey() const;
    void setEnabled(bool enabled);
    bool isEnabled() const;
    void setRateLimitTier(int tier);
    int rateLimitTier() const;
    // An OAuth2 server's token check; null detaches it.
    void setOAuth2Server(std::shared_ptr<const AccessTokenValidator> validator);
    std::shared_ptr<const AccessTokenValidator> oauth2Server() const;
    void setLoggingEnabled(bool enabled);
    bool isLoggingEnabled() const;
    ApiLogger *logger() const { return m_logger.get(); }

    QString nextRequestId();
    bool hasScope(const ApiRequest &request, const QString &scope) const;
    QJsonObject status() const;
    const ApiMetrics &metrics() const { return m_metrics; }

    // The whole road of one request; safe on any thread.
    ApiResponse handleRequest(const ApiRequest &request);
    // Runs work on the server's own (GUI) thread and waits for it; 503
    // when that thread does not answer within the time or the server stops.
    ApiResponse runOnOwnerThread(const std::function<ApiResponse()> &work, int timeoutMs = 10000);

    // The meta routes.
    ApiResponse handleHealth(const ApiRequest &request);
    ApiResponse handleInfo(const ApiRequest &request);
    ApiResponse handleMetrics(const ApiRequest &request);
    ApiResponse handleOpenApi(const ApiRequest &request);

    // Where webhook events go; null (the default) raises none.
    void setWebhookSink(std::shared_ptr<WebhookEventSink> sink);
    std::shared_ptr<WebhookEventSink> webhookSink() const;

    // The booking routes (restapiserver_bookings.cpp).
    ApiResponse handleListBookings(const ApiRequest &request);
    ApiResponse handleGetBooking(const ApiRequest &request);
    ApiResponse handleCreateBooking(const ApiRequest &request);
    ApiResponse handleUpdateBooking(const ApiRequest &request);
    ApiResponse handleDeleteBooking(const ApiRequest &request);
    ApiResponse handleBulkBookings(const ApiRequest &request);

signals:
    void statsUpdated(const QJsonObject &stats);
    void listeningChanged(bool listening, quint16 port);

private:
    using Operation = ApiResponse (RestApiServer::*)(const ApiRequest &);
    struct Route;
    ApiResponse runRoute(const Route &route, const ApiRequest &request, const QString &requestId);
    ApiResponse dispatch(const ApiRequest &request, const QString &requestId);
    ApiResponse refuseEarly(int status, const QString &message, const ApiRequest &request);
    void finish(const ApiRequest &request, const ApiResponse &response, qint64 startMs);
    void logRequest(const ApiRequest &request, const ApiResponse &response, qint64 durationMs);
    // The representations over a fresh snapshot of the model.
    ResourceJson resources(const std::shared_ptr<DataStore> &model) const;
    QJsonObject bookingWithLinks(const ResourceJson &resources, const Booking &booking) const;
    struct BookingForms;
    // One booking's answer and webhook forms, under the model's read lock.
    BookingForms bookingForms(const std::shared_ptr<DataStore> &model, int id) const;
    void raise(const QString &event, const QJsonObject &payload) const;

    mutable QMutex m_mutex; // model, flags, port
    std::shared_ptr<DataStore> m_model;
    std::shared_ptr<WebhookEventSink> m_webhooks;
    std::atomic<bool> m_dataReady{false};
    bool m_enabled = false;
    quint16 m_port = 0;
    QHostAddress m_bindAddress;
    QString m_lastError;
    std::atomic<bool> m_loggingEnabled{true};
    std::atomic<bool> m_stopping{false};

    ApiAuthenticator m_auth;
    RateLimiter m_rateLimiter;
    ApiMetrics m_metrics;
    std::atomic<quint64> m_requestCounter{0};

    std::unique_ptr<ApiLogger> m_logger;
    mutable IdPositionCache m_guestPositions;
    BookingTextCache m_bookingTexts;
    std::unique_ptr<HttpServer> m_http;
};
