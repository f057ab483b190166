#pragma once

#include "api/providerconnection.h"

#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;
struct InvoiceCharge;

// Card payments through Stripe's REST API: payment intents for invoices,
// refunds, and the signed webhook calls Stripe sends back. Every call waits
// for its answer in a local event loop, at most the wait timeout.
class StripePaymentService : public QObject, public ProviderConnection
{
    Q_OBJECT

public:
    struct PaymentIntentResult
    {
        bool success = false;
        QString clientSecret;
        QString paymentIntentId;
        QString status;
        QString error;
        QJsonObject rawResponse;
        qint64 amountCents = 0; // what was asked for
    };

    struct RefundResult
    {
        bool success = false;
        QString refundId;
        double amount = 0.0;
        QString error;
    };

    struct WebhookResult
    {
        bool success = false;
        QString eventType;
        QString paymentIntentId;
        double amount = 0.0;
        QString currency;
        QString invoiceNumber;
        QString error;
        QJsonObject rawEvent;
    };

    // Events further from now than this are refused, as Stripe's own
    // libraries do.
    static constexpr qint64 SignatureToleranceSecs = 300;

    // Reads the credentials and the base URL from the settings. Without a
    // manager the service makes its own.
    explicit StripePaymentService(QObject *parent = nullptr);
    explicit StripePaymentService(QNetworkAccessManager *manager, QObject *parent = nullptr);

    bool isConfigured() const;
    void setSecretKey(const QString &key);
    void setWebhookSecret(const QString &secret);

    // Charges what the invoice's account says may be charged; a refused
    // charge reaches no provider. attempt numbers the caller's tries: a
    // repeat with the same attempt sends the same idempotency key, so
    // Stripe charges at most once.
    PaymentIntentResult createPaymentIntent(const InvoiceCharge &charge, const QString &description,
                                            int attempt = 1);
    PaymentIntentResult getPaymentIntent(const QString &paymentIntentId);
    // amount in the payment's main unit; 0 or less refunds all of it.
    RefundResult refund(const QString &paymentIntentId, double amount, int attempt = 1);

    // signatureHeader is the whole "Stripe-Signature" value
    // ("t=...,v1=...,v1=..."); nowSecs is the current Unix time.
    bool verifyWebhookSignature(const QByteArray &body, const QByteArray &signatureHeader) const;
    bool verifyWebhookSignature(const QByteArray &body, const QByteArray &signatureHeader, qint64 nowSecs) const;

    WebhookResult handleWebhookEvent(const QJsonObject &event);

    // Form encoding of nested parameters, "a[b]=c" style, keys in order.
    static void appendFormFields(const QString &prefix, const QJsonValue &value, QStringList &fields);
    static QByteArray formEncode(const QJsonObject &parameters);

signals:
    void paymentSucceeded(const QString &invoiceNumber, double amount, const QString &paymentIntentId);
    void paymentFailed(const QString &invoiceNumber, const QString &error);

private:
    struct Credentials
    {
        QString secretKey;
        QString webhookSecret;
        QString baseUrl;
        int timeoutMs = 0;
    };
    Credentials credentials() const;

    QJsonObject postRequest(const QString &path, const QJsonObject &parameters, const QString &idempotencyKey);
    QJsonObject getRequest(const QString &path);

    QString m_secretKey;
    QString m_webhookSecret;
    QNetworkAccessManager *m_networkManager;
};
