/*
 * Connects invoices with the payment providers Stripe and PayPal: starting a charge, capturing an
 * order, refunding, and receiving webhooks. Each handler fetches the provider's service first and
 * answers 503 if none is set. Charges pass through readCharge, InvoiceCharge::of and chargeRefusal
 * before the provider is asked, and providerAnswer turns its result into the response. Webhooks
 * take another path: the signature is checked against the raw body before that body is parsed. The
 * services are shared state behind m_mutex and may be swapped while requests run.
 */
#include "api/restapiserver.h"

#include "api/apienvelope.h"
#include "api/guarded.h"
#include "api/invoicecharge.h"
#include "api/paymentgateway.h"
#include "api/requestinput.h"
#include "api/resthandlerkit.h"

#include "model/datastore.h"

#include <limits>
#include <optional>

namespace {

using RestHandlerKit::fail;
using RestHandlerKit::onServiceWithBody;

// Handed on as a function, like its PayPal counterpart, so the response is built just when the
// service is missing.
ApiResponse stripeMissing()
{
    return fail(503, QStringLiteral("Stripe payment service not configured"));
}

ApiResponse payPalMissing()
{
    return fail(503, QStringLiteral("PayPal payment service not configured"));
}

// Used by the webhooks, which need the signature check to come between fetching the service and
// parsing the body; the other handlers leave parsing to onServiceWithBody.
std::optional<QJsonObject> bodyObject(const ApiRequest &request)
{
    QJsonObject body;
    if (!RestHandlerKit::parseObject(request, body))
        return std::nullopt;
    return body;
}

QByteArray headerBytes(const ApiRequest &request, const char *lowerName)
{
    return request.header(QLatin1String(lowerName)).toUtf8();
}

// What may be charged for the invoice, or why not: 404 without the
// invoice, 400 for a currency it is not in, 409 when its account leaves
// nothing to charge. A refused charge never reaches the provider.
std::optional<ApiResponse> chargeRefusal(const std::optional<InvoiceCharge> &charge)
{
    if (!charge)
        return fail(404, QStringLiteral("Invoice not found"));
    // The result reads the other way round from a success flag: no value means the charge may go
    // ahead, a value is the finished refusal. The handlers may dereference the charge only after
    // this has returned no value, since that also rules out a missing invoice.
    switch (charge->refusal) {
    case InvoiceCharge::Refusal::None:
        return std::nullopt;
    case InvoiceCharge::Refusal::CurrencyMismatch:
        return fail(400, charge->error);
    case InvoiceCharge::Refusal::Cancelled:
    case InvoiceCharge::Refusal::NothingOpen:
        break;
    }
    return fail(409, charge->error);
}

// A route that names one provider object by a required text member.
template<typename Service, typename Call>
ApiResponse providerCallFor(const std::shared_ptr<Service> &service, ApiResponse (*missing)(),
                            const ApiRequest &request, const char *key, Call call)
{
    // The lambda holds call by reference, so onServiceWithBody has to run it before returning. The
    // handlers further down rely on the same thing.
    return onServiceWithBody(service, missing, request, [key, &call](Service &provider, const QJsonObject &body) {
        QString id;
        BodyInput in(body);
        in.text(QLatin1String(key), id);
        // An id of the wrong type is refused in the reader's words; one that is missing or empty
        // is reported as a missing member. The provider call is made only with a non-empty id.
        if (in.failed())
            return in.refusal().response();
        if (id.isEmpty())
            return RestHandlerKit::missingMembers({QLatin1String(key)});
        return call(provider, body, id);
    });
}

// What an invoice's charge is asked with: the invoice, a currency (empty:
// the invoice's own) and a description for the provider.
struct ChargeInput
{
    // With 0 as the start value, a body without an invoice fails Stripe's test for a positive id.
    // PayPal's handler sets -1 instead, to tell a missing id from a given 0.
    int invoiceId = 0;
    QString currency;
    QString description;
};

std::optional<InputRefusal> readCharge(const QJsonObject &body, ChargeInput &input)
{
    BodyInput in(body);
    // The low bound lets negative ids through to the handler, which refuses them with a text of
    // its own.
    in.wholeNumber(QStringLiteral("invoice_id"), input.invoiceId, std::numeric_limits<int>::min());
    in.text(QStringLiteral("currency"), input.currency);
    in.text(QStringLiteral("description"), input.description);
    // One check covers the three members, and no value means they were read. A refusal leaves
    // input possibly half filled, so the callers return at once.
    if (in.failed())
        return in.refusal();
    return std::nullopt;
}

// A part of the payment in euros; 0 or none refunds the whole payment.
std::optional<InputRefusal> readRefundAmount(const QJsonObject &body, double &amount)
{
    // The caller presets amount to 0, which stays in place when the body names none and so asks
    // for a full refund. A negative amount is refused by the lower bound.
    BodyInput in(body);
    in.number(QStringLiteral("amount"), amount, 0.0, BodyInput::MaxEuros);
    if (in.failed())
        return in.refusal();
    return std::nullopt;
}

// The provider's answer: its fields on success, else 502 with its error.
template<typename Result, typename Fields>
ApiResponse providerAnswer(const Result &result, Fields fields)
{
    // Generic, because each provider call has a result type of its own; they share the members
    // success and error. The callback that picks the fields runs only on success, so a failed
    // result's other fields are not read.
    if (!result.success)
        return fail(502, result.error);
    return ApiEnvelope::successResponse(fields(result));
}

} // namespace

void RestApiServer::setStripePaymentService(std::shared_ptr<StripeGateway> service)
{
    // Takes the same mutex as the getter. Requests already under way keep the service they
    // fetched, and later ones see the new one.
    guardedWrite(m_mutex, m_stripe, std::move(service));
}

std::shared_ptr<StripeGateway> RestApiServer::stripePaymentService() const
{
    // Returns a shared pointer of its own, so the service stays alive for the whole request even
    // if another is set in the meantime. The mutex is held for the copy and not during the slow
    // provider call.
    return guardedRead(m_mutex, m_stripe);
}

void RestApiServer::setPayPalPaymentService(std::shared_ptr<PayPalGateway> service)
{
    guardedWrite(m_mutex, m_payPal, std::move(service));
}

std::shared_ptr<PayPalGateway> RestApiServer::payPalPaymentService() const
{
    return guardedRead(m_mutex, m_payPal);
}

// The provider calls run on the connection's thread (the service itself
// waits on a thread of its own), never on the GUI thread. The charge they
// get is a copy taken here from the invoice's account: the model may
// change while the provider thinks.
ApiResponse RestApiServer::handleStripeCreatePaymentIntent(const ModelCall &call)
{
    return onServiceWithBody(stripePaymentService(), stripeMissing, call.request,
                             [&call](StripeGateway &stripe, const QJsonObject &body) {
                                 // The cheap tests come first: the body, then the invoice id, then
                                 // the invoice's account. The request to Stripe is made last, once
                                 // nothing on this side stands against it.
                                 ChargeInput input;
                                 if (const std::optional<InputRefusal> refused = readCharge(body, input))
                                     return refused->response();
                                 const int invoiceId = input.invoiceId;
                                 if (invoiceId <= 0)
                                     return fail(400, QStringLiteral("Missing or invalid required field: invoice_id"));
                                 // Without a currency the invoice's own.
                                 const std::optional<InvoiceCharge> charge =
                                     InvoiceCharge::of(*call.model, invoiceId, input.currency);
                                 if (const std::optional<ApiResponse> refused = chargeRefusal(charge))
                                     return *refused;
                                 // The answer names the currency as the client wrote it, or the
                                 // one of the charge if none was given.
                                 const QString currency = input.currency.isEmpty() ? charge->currency : input.currency;
                                 // What was asked of the provider: what the account leaves open.
                                 return providerAnswer(
                                     stripe.createPaymentIntent(*charge, input.description),
                                     [&](const auto &result) {
                                         // Stripe's amount is in cents and the API answers in
                                         // euros, so 12345 is returned as 123.45.
                                         return QJsonObject{
                                             {QStringLiteral("client_secret"), result.clientSecret},
                                             {QStringLiteral("payment_intent_id"), result.paymentIntentId},
                                             {QStringLiteral("status"), result.status},
                                             {QStringLiteral("amount"), double(result.amountCents) / 100.0},
                                             {QStringLiteral("currency"), currency},
                                             {QStringLiteral("invoice_id"), invoiceId},
                                         };
                                     });
                             });
}

ApiResponse RestApiServer::handleStripeWebhook(const ApiRequest &request)
{
    // Held in a local so that the service that checks the signature is also the one that handles
    // the event, even if another is set in between.
    const std::shared_ptr<StripeGateway> stripe = stripePaymentService();
    if (!stripe)
        return stripeMissing();
    // The timestamp travels inside "Stripe-Signature" as its "t=" element.
    if (!stripe->verifyWebhookSignature(request.bodyBytes, headerBytes(request, "stripe-signature")))
        return fail(400, QStringLiteral("Invalid webhook signature"));
    // Parsed only after the check above, which needs the bytes exactly as they arrived: JSON that
    // has been read and written again may differ in spacing or order and would no longer match its
    // signature.
    const std::optional<QJsonObject> body = bodyObject(request);
    if (!body)
        return fail(400, QStringLiteral("Invalid JSON payload"));
    const StripePaymentService::WebhookResult result = stripe->handleWebhookEvent(*body);
    // A failure with an error text is answered with 400. One without a text still gets a 200,
    // which tells Stripe the event has arrived and need not be delivered again.
    if (!result.success && !result.error.isEmpty())
        return fail(400, result.error);
    return ApiEnvelope::successResponse(QJsonObject{
        {QStringLiteral("received"), true},
        {QStringLiteral("event_type"), result.eventType},
        {QStringLiteral("payment_intent_id"), result.paymentIntentId},
        {QStringLiteral("amount_received"), result.amount},
        {QStringLiteral("invoice_number"), result.invoiceNumber},
    });
}

ApiResponse RestApiServer::handleStripeRefund(const ApiRequest &request)
{
    // The amount is read inside the call, after the payment's id has been found valid, so a body
    // lacking both is reported for the id. The amount in the answer is the one the provider gives
    // back, not the one requested.
    return providerCallFor(stripePaymentService(), stripeMissing, request, "payment_intent_id",
                           [](StripeGateway &stripe, const QJsonObject &body, const QString &intentId) {
                               double amount = 0.0;
                               if (const std::optional<InputRefusal> refused = readRefundAmount(body, amount))
                                   return refused->response();
                               return providerAnswer(
                                   stripe.refund(intentId, amount), [&intentId](const auto &result) {
                                       return QJsonObject{{QStringLiteral("refund_id"), result.refundId},
                                                          {QStringLiteral("amount"), result.amount},
                                                          {QStringLiteral("payment_intent_id"), intentId}};
                                   });
                           });
}

ApiResponse RestApiServer::handlePayPalCreateOrder(const ApiRequest &request)
{
    return onServiceWithBody(payPalPaymentService(), payPalMissing, request,
                             [this](PayPalGateway &payPal, const QJsonObject &body) {
                                 ChargeInput input;
                                 // Marks the id as not given. Only negative values are refused
                                 // below, so a 0 goes on to the invoice look-up and is judged
                                 // there.
                                 input.invoiceId = -1;
                                 if (const std::optional<InputRefusal> refused = readCharge(body, input))
                                     return refused->response();
                                 const int invoiceId = input.invoiceId;
                                 if (invoiceId < 0)
                                     return fail(400, QStringLiteral("Missing required field: invoice_id"));
                                 // This handler receives the bare request and not a ModelCall, so
                                 // it fetches the store itself and has to deal with there being
                                 // none. The shared pointer keeps the store alive until the order
                                 // has been created.
                                 const std::shared_ptr<DataStore> model = dataStore();
                                 if (!model)
                                     return fail(500, QStringLiteral("DataStore not available"));
                                 const std::optional<InvoiceCharge> charge =
                                     InvoiceCharge::of(*model, invoiceId, input.currency);
                                 if (const std::optional<ApiResponse> refused = chargeRefusal(charge))
                                     return *refused;
                                 // The charge carries what the account leaves open, so the client
                                 // has no say in the amount. The answer passes on the address
                                 // where the payer approves the order; the money is taken in a
                                 // separate step, by handlePayPalCaptureOrder.
                                 return providerAnswer(payPal.createOrder(*charge, input.description),
                                     [invoiceId](const auto &result) {
                                         return QJsonObject{{QStringLiteral("order_id"), result.orderId},
                                                            {QStringLiteral("status"), result.status},
                                                            {QStringLiteral("approve_url"), result.approveUrl},
                                                            {QStringLiteral("invoice_id"), invoiceId}};
                                     });
                             });
}

ApiResponse RestApiServer::handlePayPalCaptureOrder(const ApiRequest &request)
{
    // Completes an order that handlePayPalCreateOrder has started. Nothing but the order id is
    // read from the body, and the amount and currency in the answer are what PayPal reports as
    // captured. The capture id is the one handlePayPalRefund asks for later.
    return providerCallFor(payPalPaymentService(), payPalMissing, request, "order_id",
                           [](PayPalGateway &payPal, const QJsonObject &, const QString &orderId) {
                               return providerAnswer(payPal.captureOrder(orderId), [](const auto &result) {
                                   return QJsonObject{{QStringLiteral("capture_id"), result.captureId},
                                                      {QStringLiteral("order_id"), result.orderId},
                                                      {QStringLiteral("amount"), result.amount},
                                                      {QStringLiteral("currency"), result.currency},
                                                      {QStringLiteral("status"), result.status}};
                               });
                           });
}

ApiResponse RestApiServer::handlePayPalWebhook(const ApiRequest &request)
{
    const std::shared_ptr<PayPalGateway> payPal = payPalPaymentService();
    if (!payPal)
        return payPalMissing();
    // PayPal spreads what its signature check needs over several headers, where Stripe uses one,
    // so they are collected before the service is asked.
    PayPalPaymentService::WebhookHeaders headers;
    headers.transmissionId = headerBytes(request, "paypal-transmission-id");
    headers.transmissionTime = headerBytes(request, "paypal-transmission-time");
    headers.transmissionSig = headerBytes(request, "paypal-transmission-sig");
    headers.certUrl = headerBytes(request, "paypal-cert-url");
    headers.authAlgo = headerBytes(request, "paypal-auth-algo");
    // A request without a signature is refused at once, without calling the service. As with
    // Stripe, the check uses the raw body and comes before parsing.
    if (headers.transmissionSig.isEmpty() || !payPal->verifyWebhookSignature(request.bodyBytes, headers))
        return fail(400, QStringLiteral("Invalid webhook signature"));
    const std::optional<QJsonObject> body = bodyObject(request);
    if (!body)
        return RestHandlerKit::invalidBody();
    // Whatever becomes of the event, the answer is a 200, with "handled" telling whether it
    // succeeded. The Stripe handler differs here, as it answers 400 to a failure that has an error
    // text.
    const PayPalPaymentService::WebhookResult result = payPal->handleWebhookEvent(*body);
    return ApiEnvelope::successResponse(QJsonObject{{QStringLiteral("received"), true},
                                                    {QStringLiteral("event_type"), result.eventType},
                                                    {QStringLiteral("handled"), result.success}});
}

ApiResponse RestApiServer::handlePayPalRefund(const ApiRequest &request)
{
    // Refunds go by the id of the capture, not of the order, since an order that was never
    // captured has no payment to return.
    return providerCallFor(payPalPaymentService(), payPalMissing, request, "capture_id",
                           [](PayPalGateway &payPal, const QJsonObject &body, const QString &captureId) {
                               double amount = 0.0;
                               if (const std::optional<InputRefusal> refused = readRefundAmount(body, amount))
                                   return refused->response();
                               // As with Stripe, 0 is passed on for a full refund, and the
                               // answer's amount and currency come from PayPal's result. The
                               // capture id is the client's own, repeated so it can match the
                               // answer to its request.
                               return providerAnswer(
                                   payPal.refundCapture(captureId, amount),
                                   [&captureId](const auto &result) {
                                       return QJsonObject{{QStringLiteral("refund_id"), result.refundId},
                                                          {QStringLiteral("amount"), result.amount},
                                                          {QStringLiteral("currency"), result.currency},
                                                          {QStringLiteral("capture_id"), captureId}};
                                   });
                           });
}
