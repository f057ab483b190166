#pragma once

#include "api/paymentgateway.h"

#include <memory>

class QThread;

// The real payment services behind the gateways. Each service lives on a
// thread of its own, where its calls wait for the provider in a local event
// loop; a caller on any other thread waits at most the time-out and gets a
// failed result after that, so neither the GUI thread nor an HTTP thread is
// held longer.
// A payment service on its own thread, built with the time-out of its
// calls to the provider.
template<typename Service>
class ServiceThread
{
public:
    // The service's own time-out stays below the HTTP exchange deadline.
    static constexpr int DefaultTimeoutMs = 25000;

    ServiceThread(const ServiceThread &) = delete;
    ServiceThread &operator=(const ServiceThread &) = delete;

    Service *service() const { return m_service; }

protected:
    ServiceThread(int timeoutMs, const char *threadName);
    ~ServiceThread();

    // What the service answers to `call` on its thread, or `timedOut`.
    template<typename Result, typename Call>
    Result callService(Call call, Result timedOut) const;

private:
    int m_waitMs;
    QThread *m_thread;
    Service *m_service;
};

class StripeServiceGateway : public StripeGateway, public ServiceThread<StripePaymentService>
{
public:
    explicit StripeServiceGateway(int timeoutMs = DefaultTimeoutMs);

    StripePaymentService::PaymentIntentResult createPaymentIntent(const InvoiceCharge &charge,
                                                                  const QString &description) override;
    StripePaymentService::RefundResult refund(const QString &paymentIntentId, double amount) override;
    bool verifyWebhookSignature(const QByteArray &body, const QByteArray &signatureHeader) override;
    StripePaymentService::WebhookResult handleWebhookEvent(const QJsonObject &event) override;
};

class PayPalServiceGateway : public PayPalGateway, public ServiceThread<PayPalPaymentService>
{
public:
    explicit PayPalServiceGateway(int timeoutMs = DefaultTimeoutMs);

    PayPalPaymentService::OrderResult createOrder(const InvoiceCharge &charge, const QString &description) override;
    PayPalPaymentService::CaptureResult captureOrder(const QString &orderId) override;
    PayPalPaymentService::RefundResult refundCapture(const QString &captureId, double amount) override;
    bool verifyWebhookSignature(const QByteArray &body, const PayPalPaymentService::WebhookHeaders &headers) override;
    PayPalPaymentService::WebhookResult handleWebhookEvent(const QJsonObject &event) override;
};
