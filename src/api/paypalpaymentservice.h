#pragma once

#include "api/providerconnection.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
struct InvoiceCharge;

// Payments through PayPal's REST API (Orders v2): a client-credentials
// token kept until shortly before it expires, checkout orders for
// invoices, captures, refunds, and webhook events whose signature PayPal
// itself confirms. Every call waits in a local event loop.
class PayPalPaymentService : public QObject, public ProviderConnection
{
    Q_OBJECT

public:
    enum Environment { Sandbox = 0, Live = 1 };
    Q_ENUM(Environment)

    struct OrderResult
    {
        bool success = false;
        QString orderId;
        QString approveUrl;
        QString status;
        QString error;
        QJsonObject rawResponse;
    };

    struct CaptureResult
    {
        bool success = false;
        QString captureId;
        QString orderId;
        double amount = 0.0;
        QString currency;
        QString status;
        QString error;
        QJsonObject rawResponse;
    };

    struct RefundResult
    {
        bool success = false;
        QString refundId;
        double amount = 0.0;
        QString currency;
        QString error;
        QJsonObject rawResponse;
    };

    struct WebhookResult
    {
        bool success = false;
        QString eventType;
        QString invoiceNumber;
        QString resourceId;
        QString captureId;
        double amount = 0.0;
        QString currency;
        QString error;
        QJsonObject rawEvent;
    };

    // The headers PayPal sends with a webhook call.
    struct WebhookHeaders
    {
        QByteArray transmissionId;
        QByteArray transmissionTime;
        QByteArray transmissionSig;
        QByteArray certUrl;
        QByteArray authAlgo;
    };

    static constexpr qint64 TransmissionToleranceSecs = 300;
    static constexpr qint64 TokenMarginSecs = 60;

    explicit PayPalPaymentService(QObject *parent = nullptr);
    explicit PayPalPaymentService(QNetworkAccessManager *manager, QObject *parent = nullptr);

    bool isConfigured() const;
    void setClientId(const QString &id);
    void setClientSecret(const QString &secret);
    void setWebhookId(const QString &id);
    void setEnvironment(Environment environment);
    Environment environment() const;
    // An explicit base URL (setBaseUrl) wins over the environment's own.
    QString apiBaseUrl() const;

    QString accessToken();

    // Charges what the invoice's account says may be charged, under the
    // house's name; a refused charge reaches no provider. The same attempt
    // sends the same "PayPal-Request-Id".
    OrderResult createOrder(const InvoiceCharge &charge, const QString &description, int attempt = 1);
    CaptureResult captureOrder(const QString &orderId, int attempt = 1);
    OrderResult getOrder(const QString &orderId);
    RefundResult refundCapture(const QString &captureId, double amount, int attempt = 1);

    // Asks PayPal whether the call is genuine; true only for its
    // "SUCCESS" and a transmission time within five minutes of now.
    bool verifyWebhookSignature(const QByteArray &body, const WebhookHeaders &headers);
    bool verifyWebhookSignature(const QByteArray &body, const WebhookHeaders &headers, const QDateTime &now);

    WebhookResult handleWebhookEvent(const QJsonObject &event);

signals:
    void paymentSucceeded(const QString &invoiceNumber, double amount, const QString &orderId);
    void paymentFailed(const QString &invoiceNumber, const QString &error);
    void refundCompleted(const QString &invoiceNumber, double amount, const QString &refundId);

private:
    void requestAccessToken();
    QJsonObject postRequest(const QString &path, const QJsonObject &body, bool authorized,
                            const QString &requestId = QString());
    QJsonObject getRequest(const QString &path, bool authorized);
    QJsonObject send(const QString &path, const QByteArray &verb, const QByteArray &body, bool authorized,
                     const QString &requestId);

    QNetworkAccessManager *m_networkManager;
    QString m_clientId;
    QString m_clientSecret;
    QString m_webhookId;
    Environment m_environment = Sandbox;
    QString m_cachedToken;
    QDateTime m_tokenExpiry;
};
