#include "api/providerpaymentgateways.h"

#include "model/documents.h"

#include <QThread>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace {

const QString TimedOut = QStringLiteral("Payment provider did not answer in time");

// Runs work on the context's thread and waits at most waitMs for it. What
// is left running after that finishes on its own and is dropped.
template <typename Result>
Result callOn(QObject *context, std::function<Result()> work, int waitMs, Result timedOut)
{
    if (QThread::currentThread() == context->thread())
        return work();
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        Result value;
    };
    auto shared = std::make_shared<Shared>();
    QMetaObject::invokeMethod(context, [shared, work = std::move(work)] {
        Result value = work();
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->value = std::move(value);
        shared->finished = true;
        shared->done.notify_all();
    }, Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(shared->mutex);
    if (shared->done.wait_for(lock, std::chrono::milliseconds(waitMs), [&] { return shared->finished; }))
        return shared->value;
    return timedOut;
}

template <typename Result>
Result failed()
{
    Result result;
    result.error = TimedOut;
    return result;
}

QThread *startThread(QObject *service, const char *name)
{
    auto *thread = new QThread;
    thread->setObjectName(QString::fromLatin1(name));
    service->moveToThread(thread);
    // Deleted on its own thread, before the thread ends.
    QObject::connect(thread, &QThread::finished, service, &QObject::deleteLater);
    thread->start();
    return thread;
}

void stopThread(QThread *thread)
{
    thread->quit();
    thread->wait();
    delete thread;
}

} // namespace

// The service's own wait ends first; the margin covers the hop between threads.
constexpr int WaitMarginMs = 1000;

StripeServiceGateway::StripeServiceGateway(int timeoutMs)
    : m_waitMs(timeoutMs + WaitMarginMs)
    , m_service(new StripePaymentService)
{
    m_service->setTimeoutMs(timeoutMs);
    m_thread = startThread(m_service, "StripePayments");
}

StripeServiceGateway::~StripeServiceGateway()
{
    stopThread(m_thread);
}

StripePaymentService::PaymentIntentResult StripeServiceGateway::createPaymentIntent(const Invoice &invoice,
                                                                                    const QString &currency,
                                                                                    const QString &description)
{
    using R = StripePaymentService::PaymentIntentResult;
    StripePaymentService *service = m_service;
    return callOn<R>(service, [service, invoice, currency, description] {
        return service->createPaymentIntent(invoice, currency, description);
    }, m_waitMs, failed<R>());
}

StripePaymentService::RefundResult StripeServiceGateway::refund(const QString &paymentIntentId, double amount)
{
    using R = StripePaymentService::RefundResult;
    StripePaymentService *service = m_service;
    return callOn<R>(service, [service, paymentIntentId, amount] { return service->refund(paymentIntentId, amount); },
                     m_waitMs, failed<R>());
}

bool StripeServiceGateway::verifyWebhookSignature(const QByteArray &body, const QByteArray &signatureHeader)
{
    // A local HMAC check: no provider call, no wait.
    return m_service->verifyWebhookSignature(body, signatureHeader);
}

StripePaymentService::WebhookResult StripeServiceGateway::handleWebhookEvent(const QJsonObject &event)
{
    using R = StripePaymentService::WebhookResult;
    StripePaymentService *service = m_service;
    return callOn<R>(service, [service, event] { return service->handleWebhookEvent(event); }, m_waitMs,
                     failed<R>());
}

PayPalServiceGateway::PayPalServiceGateway(int timeoutMs)
    : m_waitMs(timeoutMs + WaitMarginMs)
    , m_service(new PayPalPaymentService)
{
    m_service->setTimeoutMs(timeoutMs);
    m_thread = startThread(m_service, "PayPalPayments");
}

PayPalServiceGateway::~PayPalServiceGateway()
{
    stopThread(m_thread);
}

PayPalPaymentService::OrderResult PayPalServiceGateway::createOrder(const Invoice &invoice, const QString &currency,
                                                                    const QString &description)
{
    using R = PayPalPaymentService::OrderResult;
    PayPalPaymentService *service = m_service;
    return callOn<R>(service, [service, invoice, currency, description] {
        return service->createOrder(invoice, currency, description);
    }, m_waitMs, failed<R>());
}

PayPalPaymentService::CaptureResult PayPalServiceGateway::captureOrder(const QString &orderId)
{
    using R = PayPalPaymentService::CaptureResult;
    PayPalPaymentService *service = m_service;
    return callOn<R>(service, [service, orderId] { return service->captureOrder(orderId); }, m_waitMs, failed<R>());
}

PayPalPaymentService::RefundResult PayPalServiceGateway::refundCapture(const QString &captureId, double amount)
{
    using R = PayPalPaymentService::RefundResult;
    PayPalPaymentService *service = m_service;
    return callOn<R>(service, [service, captureId, amount] { return service->refundCapture(captureId, amount); },
                     m_waitMs, failed<R>());
}

bool PayPalServiceGateway::verifyWebhookSignature(const QByteArray &body,
                                                  const PayPalPaymentService::WebhookHeaders &headers)
{
    PayPalPaymentService *service = m_service;
    return callOn<bool>(service, [service, body, headers] { return service->verifyWebhookSignature(body, headers); },
                        m_waitMs, false);
}

PayPalPaymentService::WebhookResult PayPalServiceGateway::handleWebhookEvent(const QJsonObject &event)
{
    using R = PayPalPaymentService::WebhookResult;
    PayPalPaymentService *service = m_service;
    return callOn<R>(service, [service, event] { return service->handleWebhookEvent(event); }, m_waitMs,
                     failed<R>());
}
