#pragma once

#include "api/paymentgateway.h"

#include <memory>

class QThread;

// The real payment services behind the gateways. Each service lives on a
// thread of its own, where its calls wait for the provider in a local event
// loop; a caller on any other thread waits at most the time-out and gets a
// failed result after that, so neither the GUI thread nor an HTTP thread is
// held longer.
class StripeServiceGateway : public StripeGateway
{
public:
    // The service's own time-out stays below the HTTP exchange deadline.
    static constexpr int DefaultTimeoutMs = 25000;

    explicit StripeServiceGateway(int timeoutMs = DefaultTimeoutMs);
    ~StripeServiceGateway() override;
    StripeServiceGateway(const StripeServiceGateway &) = delete;
    StripeServiceGateway &operator=(const StripeServiceGateway &) = delete;

    StripePaymentService *service() const { return m_service; }

    StripePaymentService::PaymentIntentResult createPaymentIntent(const Invoice &invoice, const QString &currency,
                                                                  const QString &description) override;
    StripePaymentService::RefundResult refund(const QString &paymentIntentId, double amount) override;
    bool verifyWebhookSignature(const QByteArray &body, const QByteArray &signatureHeader) override;
    StripePaymentService::WebhookResult handleWebhookEvent(const QJsonObject &event) override;

private:
    int m_waitMs;
    QThread *m_thread;
    StripePaymentService *m_service;
};

class PayPalServiceGateway : public PayPalGateway
{
public:
    static constexpr int DefaultTimeoutMs = 25000;

    explicit PayPalServiceGateway(int timeoutMs = DefaultTimeoutMs);
    ~PayPalServiceGateway() override;
    PayPalServiceGateway(const PayPalServiceGateway &) = delete;
    PayPalServiceGateway &operator=(const PayPalServiceGateway &) = delete;

    PayPalPaymentService *service() const { return m_service; }

    PayPalPaymentService::OrderResult createOrder(const Invoice &invoice, const QString &currency,
                                                  const QString &description) override;
    PayPalPaymentService::CaptureResult captureOrder(const QString &orderId) override;
    PayPalPaymentService::RefundResult refundCapture(const QString &captureId, double amount) override;
    bool verifyWebhookSignature(const QByteArray &body, const PayPalPaymentService::WebhookHeaders &headers) override;
    PayPalPaymentService::WebhookResult handleWebhookEvent(const QJsonObject &event) override;

private:
    int m_waitMs;
    QThread *m_thread;
    PayPalPaymentService *m_service;
};
