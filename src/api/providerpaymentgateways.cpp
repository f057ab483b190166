/*
 * Lets callers on other threads use the payment services as if they were plain blocking functions.
 * Each gateway call packs its arguments into a lambda, callService() queues it on the service's
 * thread, and the caller sleeps on a condition variable until the answer or the deadline comes.
 * The Stripe signature check is the exception and runs on the calling thread. Destroying a gateway
 * stops the thread, which also deletes the service.
 */
#include "api/providerpaymentgateways.h"

#include "api/invoicecharge.h"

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
    // Queuing to the own thread and then blocking it would keep the work from ever starting, so it
    // runs directly here, without the waitMs limit.
    if (QThread::currentThread() == context->thread())
        return work();
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        Result value;
    };
    // Owned jointly by the caller and the queued lambda: after a time-out the late result still
    // has a valid place to be written to.
    auto shared = std::make_shared<Shared>();
    QMetaObject::invokeMethod(context, [shared, work = std::move(work)] {
        Result value = work();
        // Locked only once the work is done. Holding the mutex during the work would keep
        // wait_for() from returning at its deadline, since it has to take the mutex again first.
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->value = std::move(value);
        shared->finished = true;
        shared->done.notify_all();
    }, Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(shared->mutex);
    // The predicate also covers an answer that arrives before the wait begins, and wake-ups
    // without a cause.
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

// The service must have no parent, because moveToThread() refuses an object that has one. The
// returned thread belongs to the caller, who ends it with stopThread().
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
    // The order matters: quit() ends the event loop, wait() lets the thread finish and delete the
    // service, and only then may the QThread object go.
    thread->quit();
    thread->wait();
    delete thread;
}

} // namespace

// The service's own wait ends first; the margin covers the hop between threads.
constexpr int WaitMarginMs = 1000;

// With the default of 25000 ms as the service's own time-out, a caller on another thread waits up
// to 26000 ms.
template<typename Service>
ServiceThread<Service>::ServiceThread(int timeoutMs, const char *threadName)
    : m_waitMs(timeoutMs + WaitMarginMs)
    , m_service(new Service)
{
    m_service->setTimeoutMs(timeoutMs);
    m_thread = startThread(m_service, threadName);
}

template<typename Service>
ServiceThread<Service>::~ServiceThread()
{
    stopThread(m_thread);
}

template<typename Service>
template<typename Result, typename Call>
Result ServiceThread<Service>::callService(Call call, Result timedOut) const
{
    // The lambda captures the service pointer and not the gateway, so a call still running after a
    // time-out does not reach back into this object.
    Service *service = m_service;
    return callOn<Result>(service, [service, call] { return call(service); }, m_waitMs, timedOut);
}

// The member templates are defined in this source file, so other files can link only against the
// services instantiated here; a further service needs its own line.
template class ServiceThread<StripePaymentService>;
template class ServiceThread<PayPalPaymentService>;

StripeServiceGateway::StripeServiceGateway(int timeoutMs)
    : ServiceThread(timeoutMs, "StripePayments")
{
}

StripePaymentService::PaymentIntentResult StripeServiceGateway::createPaymentIntent(const InvoiceCharge &charge,
                                                                                    const QString &description)
{
    // Captured by value: after a time-out the call may still run when the caller's charge and
    // description are gone.
    return callService([charge, description](StripePaymentService *stripe) {
        return stripe->createPaymentIntent(charge, description);
    }, failed<StripePaymentService::PaymentIntentResult>());
}

// A timed-out result says only that no answer came in time; the refund may still go through
// afterwards.
StripePaymentService::RefundResult StripeServiceGateway::refund(const QString &paymentIntentId, double amount)
{
    return callService([paymentIntentId, amount](StripePaymentService *stripe) {
        return stripe->refund(paymentIntentId, amount);
    }, failed<StripePaymentService::RefundResult>());
}

bool StripeServiceGateway::verifyWebhookSignature(const QByteArray &body, const QByteArray &signatureHeader)
{
    // A local HMAC check: no provider call, no wait.
    return service()->verifyWebhookSignature(body, signatureHeader);
}

StripePaymentService::WebhookResult StripeServiceGateway::handleWebhookEvent(const QJsonObject &event)
{
    return callService([event](StripePaymentService *stripe) { return stripe->handleWebhookEvent(event); },
                       failed<StripePaymentService::WebhookResult>());
}

PayPalServiceGateway::PayPalServiceGateway(int timeoutMs)
    : ServiceThread(timeoutMs, "PayPalPayments")
{
}

PayPalPaymentService::OrderResult PayPalServiceGateway::createOrder(const InvoiceCharge &charge,
                                                                    const QString &description)
{
    return callService([charge, description](PayPalPaymentService *payPal) {
        return payPal->createOrder(charge, description);
    }, failed<PayPalPaymentService::OrderResult>());
}

PayPalPaymentService::CaptureResult PayPalServiceGateway::captureOrder(const QString &orderId)
{
    return callService([orderId](PayPalPaymentService *payPal) { return payPal->captureOrder(orderId); },
                       failed<PayPalPaymentService::CaptureResult>());
}

PayPalPaymentService::RefundResult PayPalServiceGateway::refundCapture(const QString &captureId, double amount)
{
    return callService([captureId, amount](PayPalPaymentService *payPal) {
        return payPal->refundCapture(captureId, amount);
    }, failed<PayPalPaymentService::RefundResult>());
}

// PayPal itself is asked, so this goes through the service's thread, and a time-out counts as not
// verified.
bool PayPalServiceGateway::verifyWebhookSignature(const QByteArray &body,
                                                  const PayPalPaymentService::WebhookHeaders &headers)
{
    return callService([body, headers](PayPalPaymentService *payPal) {
        return payPal->verifyWebhookSignature(body, headers);
    }, false);
}

PayPalPaymentService::WebhookResult PayPalServiceGateway::handleWebhookEvent(const QJsonObject &event)
{
    return callService([event](PayPalPaymentService *payPal) { return payPal->handleWebhookEvent(event); },
                       failed<PayPalPaymentService::WebhookResult>());
}
