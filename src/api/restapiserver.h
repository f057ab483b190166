#pragma once

#include "api/accesstokenvalidator.h"
#include "api/apiauthenticator.h"
#include "api/apimessage.h"
#include "api/apimetrics.h"
#include "api/apiroutes.h"
#include "api/bookingtextcache.h"
#include "api/idpositioncache.h"
#include "api/modelcall.h"
#include "api/ratelimiter.h"
#include "api/refusalsummary.h"

struct Booking;

#include <QHostAddress>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

class ApiLogger;
class DataStore;
class ReportJobRunner;
class FileStorageBackend;
class GuestPhotoUpload;
class PayPalGateway;
class PortalAttemptLimiter;
class PushNotificationManager;
class StripeGateway;
class HttpServer;
class MobileTickets;
class ResourceJson;
class WebhookEventSink;
class WebhooksManager;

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
    // Takes over key, switch, port and rate tier as the preferences now
    // hold them; restarts the listener only when it has to.
    void reloadSettings();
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

    // Sync, push devices and the guest photo upload (restapiserver_sync.cpp).
    ApiResponse handleSync(const ModelCall &call);
    ApiResponse handlePushRegister(const ApiRequest &request);
    ApiResponse handlePushUnregister(const ApiRequest &request);
    ApiResponse handlePushDevices(const ApiRequest &request);
    ApiResponse handleGuestPhotoUpload(const ModelCall &call);
    // Null refuses the push routes.
    void setPushNotificationManager(std::shared_ptr<PushNotificationManager> manager);
    std::shared_ptr<PushNotificationManager> pushNotificationManager() const;
    // Where uploaded photos go; null (the default) is the "uploads" folder
    // of the application data folder.
    void setPhotoStorage(std::shared_ptr<FileStorageBackend> storage);

    // The guest portal (restapiserver_portal.cpp).
    ApiResponse handleGuestBookingHint(const ApiRequest &request, int bookingId);
    ApiResponse handleGuestBookingAccess(const ApiRequest &request, int bookingId, const QString &code);
    PortalAttemptLimiter &portalAttempts() { return *m_portalAttempts; }

    // Payments (restapiserver_payments.cpp); null answers 503.
    void setStripePaymentService(std::shared_ptr<StripeGateway> service);
    std::shared_ptr<StripeGateway> stripePaymentService() const;
    void setPayPalPaymentService(std::shared_ptr<PayPalGateway> service);
    std::shared_ptr<PayPalGateway> payPalPaymentService() const;
    ApiResponse handleStripeCreatePaymentIntent(const ModelCall &call);
    ApiResponse handleStripeWebhook(const ApiRequest &request);
    ApiResponse handleStripeRefund(const ApiRequest &request);
    ApiResponse handlePayPalCreateOrder(const ApiRequest &request);
    ApiResponse handlePayPalCaptureOrder(const ApiRequest &request);
    ApiResponse handlePayPalWebhook(const ApiRequest &request);
    ApiResponse handlePayPalRefund(const ApiRequest &request);

    // Where webhook events go; null (the default) raises none.
    void setWebhookSink(std::shared_ptr<WebhookEventSink> sink);
    std::shared_ptr<WebhookEventSink> webhookSink() const;

    // The booking routes (restapiserver_bookings.cpp).
    ApiResponse handleListBookings(const ModelCall &call);
    ApiResponse handleGetBooking(const ModelCall &call);
    ApiResponse handleCreateBooking(const ModelCall &call);
    ApiResponse handleUpdateBooking(const ModelCall &call);
    ApiResponse handleDeleteBooking(const ModelCall &call);
    ApiResponse handleBulkBookings(const ModelCall &call);

    // The guest routes (restapiserver_guests.cpp).
    ApiResponse handleListGuests(const ModelCall &call);
    ApiResponse handleCreateGuest(const ModelCall &call);
    ApiResponse handleGetGuest(const ModelCall &call);
    ApiResponse handleUpdateGuest(const ModelCall &call);
    ApiResponse handleDeleteGuest(const ModelCall &call);
    ApiResponse handleMergeGuests(const ModelCall &call);
    ApiResponse handleExportGuestsCsv(const ModelCall &call);
    // Quoted when it holds a comma, quote, CR or LF; a text a spreadsheet
    // would run as a formula gets a leading apostrophe.
    static QString escapeCsvField(const QString &value);

    // The room routes (restapiserver_rooms.cpp).
    ApiResponse handleListRooms(const ModelCall &call);
    ApiResponse handleGetRoom(const ModelCall &call);
    ApiResponse handleRoomBookings(const ModelCall &call);

    // The invoice routes (restapiserver_invoices.cpp).
    ApiResponse handleListInvoices(const ModelCall &call);
    ApiResponse handleGetInvoice(const ModelCall &call);
    ApiResponse handleInvoicePdf(const ModelCall &call);
    ApiResponse handleInvoicePayment(const ModelCall &call);
    ApiResponse handleInvoiceReminder(const ModelCall &call);

    // Version 1, read-only (restapiserver_v1.cpp).
    ApiResponse handleV1Health(const ApiRequest &request);
    ApiResponse handleV1ListBookings(const ModelCall &call);
    ApiResponse handleV1GetBooking(const ModelCall &call);
    ApiResponse handleV1ListGuests(const ModelCall &call);
    ApiResponse handleV1GetGuest(const ModelCall &call);
    ApiResponse handleV1GetRoom(const ModelCall &call);
    ApiResponse handleV1RoomBookings(const ModelCall &call);
    // Report and export jobs (restapiserver_reports.cpp). Only the client
    // that created a job sees its state and file.
    ApiResponse handleCreateReport(const ModelCall &call);
    ApiResponse handleReportJobStatus(const ModelCall &call);
    ApiResponse handleReportDownload(const ApiRequest &request);
    ApiResponse handleCreateBookingExport(const ModelCall &call);
    ApiResponse handleCreateGuestExport(const ModelCall &call);
    ApiResponse handleExportStatus(const ModelCall &call);
    ApiResponse handleExportDownload(const ModelCall &call);
    // Enters a job over one snapshot of the model and answers 202.
    ApiResponse createReportJob(const QJsonObject &params, const ModelCall &call);
    ReportJobRunner &reportJobs() const { return *m_reports; }
    // The subscription routes use this manager, which also becomes the event
    // sink. It must outlive the server (a child of it does).
    void setWebhooksManager(WebhooksManager *manager);
    WebhooksManager *webhooksManager() const;
    // The webhook routes (restapiserver_webhooks.cpp).
    ApiResponse handleListWebhooks(const ApiRequest &request);
    ApiResponse handleCreateWebhook(const ApiRequest &request);
    ApiResponse handleDeleteWebhook(const ApiRequest &request);

    // The mobile routes (restapiserver_mobile.cpp).
    ApiResponse handleMobileDashboard(const ModelCall &call);
    ApiResponse handleMobileCalendar(const ModelCall &call);
    ApiResponse handleMobilePage(const ApiRequest &request);
    // A one-time pass that opens "/mobile" in a browser, and the address
    // with it; empty while the server does not listen.
    QString issueMobileTicket();
    QUrl mobilePageUrl();

signals:
    void statsUpdated(const QJsonObject &stats);
    void listeningChanged(bool listening, quint16 port);

private:
    // How the dispatcher takes a model route's body: not at all; refused
    // with 400 unless it is a JSON object; or read and left to the handler,
    // which refuses it only once it has found its record.
    enum class Body { Unread, Required, Read };
    using ModelHandler = ApiResponse (RestApiServer::*)(const ModelCall &);
    // The opening every model route shares: 500 without a model, then the
    // body as the route takes it; the handler does only its own work.
    ApiResponse onModel(ModelHandler handler, const ApiRequest &request, const QStringList &parameters,
                        Body body = Body::Unread);
    ApiResponse runRoute(ApiRoutes::Id id, const ApiRequest &request, const QStringList &parameters);
    ApiResponse dispatch(const ApiRequest &request, const QString &requestId, const ApiRoutes::Match &found);
    ApiResponse refuseEarly(int status, const QString &message, const ApiRequest &request);
    void finish(const ApiRequest &request, const ApiResponse &response, qint64 startMs);
    void logRequest(const ApiRequest &request, const ApiResponse &response, qint64 durationMs);
    // The representations over a fresh snapshot of the model.
    ResourceJson resources(const std::shared_ptr<DataStore> &model) const;
    QJsonObject bookingWithLinks(const ResourceJson &resources, const Booking &booking) const;
    struct BookingForms;
    // One booking's answer and webhook forms, under the model's read lock.
    BookingForms bookingForms(const std::shared_ptr<DataStore> &model, int id) const;
    // The copy of a stored booking its forms are written from, under the
    // model's read lock; false when there is none.
    bool storedRow(const std::shared_ptr<DataStore> &model, int id, ResourceJson::BookingRow &row) const;
    // Any thread; the sink is called on the server's own.
    void raise(const QString &event, const QJsonObject &payload);

    mutable QMutex m_mutex; // model, flags, port
    std::shared_ptr<DataStore> m_model;
    std::shared_ptr<WebhookEventSink> m_webhooks;
    QPointer<WebhooksManager> m_webhooksManager; // tells us when it is gone first
    std::unique_ptr<MobileTickets> m_mobileTickets;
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
    RefusalSummary m_keylessRefusals;
    std::unique_ptr<ReportJobRunner> m_reports;

    // Services of the sync, portal and payment routes, guarded by m_mutex.
    std::shared_ptr<PushNotificationManager> m_push;
    std::shared_ptr<FileStorageBackend> m_photoStorage;
    std::shared_ptr<StripeGateway> m_stripe;
    std::shared_ptr<PayPalGateway> m_payPal;
    // One upload at a time: each holds a decoded picture in memory.
    QMutex m_photoMutex;
    std::unique_ptr<GuestPhotoUpload> m_photoUpload;
    std::unique_ptr<PortalAttemptLimiter> m_portalAttempts;

    mutable IdPositionCache m_guestPositions;
    BookingTextCache m_bookingTexts;
    std::unique_ptr<HttpServer> m_http;
};
