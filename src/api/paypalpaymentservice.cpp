/*
 * Sends orders, captures, refunds, order lookups and webhook checks to PayPal's REST interface and
 * turns the JSON answers into result structs. These calls all go through send(), which adds a
 * bearer token that accessToken() fetches with the client credentials and caches until shortly
 * before it expires. One mutex guards the settings and the token, and it is released before a
 * network wait. handleWebhookEvent() reads an event without checking its signature, so
 * verifyWebhookSignature() has to come first.
 */
#include "api/paypalpaymentservice.h"

#include "api/guarded.h"
#include "api/paymentsettings.h"
#include "api/invoicecharge.h"
#include "api/providerrequest.h"
#include "foundation/money.h"
#include "settings/paymentproviderkeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

namespace {

const QString NotConfigured = QStringLiteral("PayPal not configured");

// Percent-encodes an id for use as one path segment, so a slash or question mark inside it cannot
// change the route: "a/b" becomes "a%2Fb".
QString segment(const QString &id)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// Works on whole cents to keep floating-point rounding out of the amount, and pads the remainder
// to two digits: 1905 splits into 19 and 5 and gives "19.05", not "19.5".
QString twoDecimals(qint64 cents)
{
    const qint64 whole = cents / 100;
    const qint64 rest = cents % 100;
    return QStringLiteral("%1.%2").arg(whole).arg(rest < 0 ? -rest : rest, 2, 10, QLatin1Char('0'));
}

// Looks only for the presence of the two top-level keys, whatever their values. PayPal's REST
// errors carry "name", its OAuth errors carry "error".
bool failed(const QJsonObject &answer)
{
    return answer.contains(QStringLiteral("error")) || answer.contains(QStringLiteral("name"));
}

// Tries three shapes in turn: a top-level message, a message inside an error object, and the OAuth
// form, where "error" is only a code and the readable text sits in "error_description". The result
// can still be empty if none of them fits.
QString errorText(const QJsonObject &answer)
{
    QString text = answer.value(QStringLiteral("message")).toString();
    if (text.isEmpty() && answer.value(QStringLiteral("error")).isObject())
        text = answer.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
    if (text.isEmpty() && answer.value(QStringLiteral("error")).isString())
        text = answer.value(QStringLiteral("error_description")).toString();
    return text;
}

// PayPal writes amounts as JSON strings, so "12.50" gives 12.5. A missing value, a JSON number or
// unreadable text gives 0.0, which callers cannot tell from a real zero.
double amountValue(const QJsonObject &amount)
{
    bool ok = false;
    const double value = amount.value(QStringLiteral("value")).toString().toDouble(&ok);
    return ok ? value : 0.0;
}

} // namespace

PayPalPaymentService::PayPalPaymentService(QObject *parent)
    : PayPalPaymentService(nullptr, parent)
{
}

// A manager passed in keeps its owner, while one created here is a child of this object and goes
// with it. The settings are read once, at construction; later changes to them reach this object
// only through the setters.
PayPalPaymentService::PayPalPaymentService(QNetworkAccessManager *manager, QObject *parent)
    : QObject(parent)
    , m_networkManager(manager ? manager : new QNetworkAccessManager(this))
{
    const PaymentSettings::PayPal settings = PaymentSettings::loadPayPal();
    m_clientId = settings.clientId;
    m_clientSecret = settings.clientSecret;
    m_webhookId = settings.webhookId;
    m_environment = settings.live ? Live : Sandbox;
    m_baseUrl = settings.baseUrl;
}

bool PayPalPaymentService::isConfigured() const
{
    return bothSet(m_clientId, m_clientSecret);
}

void PayPalPaymentService::setClientId(const QString &id)
{
    setGuarded(m_clientId, id);
}

void PayPalPaymentService::setClientSecret(const QString &secret)
{
    setGuarded(m_clientSecret, secret);
}

void PayPalPaymentService::setWebhookId(const QString &id)
{
    setGuarded(m_webhookId, id);
}

void PayPalPaymentService::setEnvironment(Environment environment)
{
    setGuarded(m_environment, environment);
}

PayPalPaymentService::Environment PayPalPaymentService::environment() const
{
    return guardedRead(m_mutex, m_environment);
}

QString PayPalPaymentService::apiBaseUrl() const
{
    QMutexLocker lock(&m_mutex);
    // A configured base URL wins over the environment, so setEnvironment() changes the address
    // only while this one is empty.
    if (!m_baseUrl.isEmpty())
        return m_baseUrl;
    return QString::fromLatin1(m_environment == Live ? PaymentProviderKeys::paypalLiveBaseUrl
                                                     : PaymentProviderKeys::paypalSandboxBaseUrl);
}

QString PayPalPaymentService::accessToken()
{
    {
        // The cached token is reused only with more than TokenMarginSecs left, so that it does not
        // run out while a request carrying it is under way. The lock ends with this block, because
        // requestAccessToken() takes the same mutex.
        QMutexLocker lock(&m_mutex);
        if (!m_cachedToken.isEmpty() && m_tokenExpiry.isValid()
            && QDateTime::currentDateTimeUtc().secsTo(m_tokenExpiry) > TokenMarginSecs)
            return m_cachedToken;
    }
    // No lock while waiting: an overlapping call may fetch a token too.
    requestAccessToken();
    // Reads whatever the latest fetch has stored; after a failed request that is an empty string.
    QMutexLocker lock(&m_mutex);
    return m_cachedToken;
}

void PayPalPaymentService::requestAccessToken()
{
    QString id;
    QString secret;
    int timeout = 0;
    {
        // Takes copies and lets go of the lock: apiBaseUrl() below locks the same mutex, and the
        // request may wait for the whole time-out.
        QMutexLocker lock(&m_mutex);
        id = m_clientId;
        secret = m_clientSecret;
        timeout = m_timeoutMs;
    }
    QNetworkRequest request(QUrl(apiBaseUrl() + QStringLiteral("/v1/oauth2/token")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // HTTP Basic authentication: the Base64 form of "id:secret". This is the one request that
    // sends the client secret; the others carry the token it returns.
    request.setRawHeader("Authorization", "Basic " + (id + QLatin1Char(':') + secret).toUtf8().toBase64());
    const ProviderRequest::Reply reply =
        ProviderRequest::send(m_networkManager, request, "POST", "grant_type=client_credentials", timeout);

    QMutexLocker lock(&m_mutex);
    // A failed fetch also drops the previous token, so accessToken() returns an empty string and
    // not an outdated token.
    if (!reply.ok) {
        m_cachedToken.clear();
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(reply.body);
    if (!document.isObject())
        return;
    const QJsonObject answer = document.object();
    m_cachedToken = answer.value(QStringLiteral("access_token")).toString();
    // The lifetime is in seconds and counts from the arrival of the answer; without "expires_in"
    // one hour is assumed. An answer of 32400 sets the expiry nine hours ahead.
    const qint64 lifetime = answer.contains(QStringLiteral("expires_in"))
        ? qint64(answer.value(QStringLiteral("expires_in")).toDouble())
        : 3600;
    m_tokenExpiry = QDateTime::currentDateTimeUtc().addSecs(lifetime);
}

QJsonObject PayPalPaymentService::send(const QString &path, const QByteArray &verb, const QByteArray &body,
                                       bool authorized, const QString &requestId)
{
    QNetworkRequest request(QUrl(apiBaseUrl() + path));
    if (verb == "POST")
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // accessToken() may make a request of its own first, so one call here can last for two
    // time-outs.
    if (authorized)
        request.setRawHeader("Authorization", "Bearer " + accessToken().toUtf8());
    // PayPal treats a repeated request with the same id as the one it already handled, which keeps
    // a retry from charging or refunding twice.
    if (!requestId.isEmpty())
        request.setRawHeader("PayPal-Request-Id", requestId.toUtf8());
    const ProviderRequest::Reply reply = ProviderRequest::send(m_networkManager, request, verb, body, timeoutMs());
    return ProviderRequest::answerObject(reply, QStringLiteral("PayPal"));
}

QJsonObject PayPalPaymentService::postRequest(const QString &path, const QJsonObject &body, bool authorized,
                                              const QString &requestId)
{
    // An empty object is sent as no bytes at all, not as "{}"; captureOrder() uses this for its
    // call without a body.
    const QByteArray bytes = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    return send(path, "POST", bytes, authorized, requestId);
}

QJsonObject PayPalPaymentService::getRequest(const QString &path, bool authorized)
{
    return send(path, "GET", QByteArray(), authorized, QString());
}

PayPalPaymentService::OrderResult PayPalPaymentService::createOrder(const InvoiceCharge &charge,
                                                                    const QString &description, int attempt)
{
    OrderResult result;
    if (!mayCall(isConfigured(), result, NotConfigured))
        return result;
    // A charge that already carries an error ends here, before any request goes out.
    if (!charge.error.isEmpty()) {
        result.error = charge.error;
        return result;
    }

    // The invoice travels twice: its number as "invoice_id" and its numeric id as "custom_id".
    // handleWebhookEvent() reads these two fields back to find out which invoice was paid.
    const QJsonObject unit{
        {QStringLiteral("amount"), QJsonObject{{QStringLiteral("currency_code"), charge.currency},
                                               {QStringLiteral("value"), twoDecimals(charge.openCents)}}},
        {QStringLiteral("description"), charge.description(description)},
        {QStringLiteral("invoice_id"), charge.invoiceNumber},
        {QStringLiteral("custom_id"), QString::number(charge.invoiceId)}};
    const QJsonObject body{
        {QStringLiteral("intent"), QStringLiteral("CAPTURE")},
        {QStringLiteral("purchase_units"), QJsonArray{unit}},
        {QStringLiteral("application_context"),
         QJsonObject{{QStringLiteral("brand_name"), charge.brandName},
                     {QStringLiteral("landing_page"), QStringLiteral("BILLING")},
                     {QStringLiteral("user_action"), QStringLiteral("PAY_NOW")},
                     {QStringLiteral("return_url"), QStringLiteral("https://payments.quelmont.invalid/paypal/success")},
                     {QStringLiteral("cancel_url"), QStringLiteral("https://payments.quelmont.invalid/paypal/cancel")}}}};
    // Repeating the same invoice, open amount, currency and attempt gives the same id and so no
    // second order. Invoice 7 with 1905 cents open in EUR at attempt 1 gives
    // "quelmont-order-7-1905-EUR-1"; a part payment changes the cents and with them the id.
    const QString requestId = QStringLiteral("quelmont-order-%1-%2-%3-%4")
                                  .arg(charge.invoiceId).arg(charge.openCents).arg(charge.currency).arg(attempt);
    result.rawResponse = postRequest(QStringLiteral("/v2/checkout/orders"), body, true, requestId);
    if (failed(result.rawResponse)) {
        result.error = errorText(result.rawResponse);
        // Validation errors may explain themselves only in the first entry of "details". With an
        // empty array at(0) yields an undefined value, so the text just stays empty.
        if (result.error.isEmpty())
            result.error = result.rawResponse.value(QStringLiteral("details")).toArray().at(0).toObject()
                               .value(QStringLiteral("description")).toString();
        return result;
    }
    result.success = true;
    result.orderId = result.rawResponse.value(QStringLiteral("id")).toString();
    result.status = result.rawResponse.value(QStringLiteral("status")).toString();
    const QJsonArray links = result.rawResponse.value(QStringLiteral("links")).toArray();
    // The "approve" link is the page where the payer confirms the order. The first match is taken;
    // without one the order still counts as created.
    for (const QJsonValue &link : links) {
        if (link.toObject().value(QStringLiteral("rel")).toString() == QLatin1String("approve")) {
            result.approveUrl = link.toObject().value(QStringLiteral("href")).toString();
            break;
        }
    }
    return result;
}

PayPalPaymentService::CaptureResult PayPalPaymentService::captureOrder(const QString &orderId, int attempt)
{
    CaptureResult result;
    if (!mayCall(isConfigured(), result, NotConfigured))
        return result;
    // The request id depends on the order and the attempt, so repeating a capture with the same
    // attempt does not take the money again. A deliberate new try needs another attempt number.
    result.rawResponse = postRequest(QStringLiteral("/v2/checkout/orders/%1/capture").arg(segment(orderId)),
                                     QJsonObject(), true,
                                     QStringLiteral("quelmont-capture-%1-%2").arg(orderId).arg(attempt));
    if (failed(result.rawResponse)) {
        result.error = errorText(result.rawResponse);
        return result;
    }
    // Success means that PayPal accepted the request, not that the money has arrived; callers need
    // the status for that.
    result.success = true;
    result.orderId = orderId;
    result.status = result.rawResponse.value(QStringLiteral("status")).toString();
    const QJsonArray units = result.rawResponse.value(QStringLiteral("purchase_units")).toArray();
    // Reads the first capture of the first unit, which fits createOrder() as it sends a single
    // unit. The order's status set above is replaced by the capture's own, since an order can be
    // completed while its capture is still pending. Without a capture the order's status remains.
    if (!units.isEmpty()) {
        const QJsonArray captures = units.at(0).toObject().value(QStringLiteral("payments")).toObject()
                                        .value(QStringLiteral("captures")).toArray();
        if (!captures.isEmpty()) {
            const QJsonObject capture = captures.at(0).toObject();
            const QJsonObject amount = capture.value(QStringLiteral("amount")).toObject();
            result.captureId = capture.value(QStringLiteral("id")).toString();
            result.amount = amountValue(amount);
            result.currency = amount.value(QStringLiteral("currency_code")).toString();
            result.status = capture.value(QStringLiteral("status")).toString();
        }
    }
    return result;
}

PayPalPaymentService::OrderResult PayPalPaymentService::getOrder(const QString &orderId)
{
    OrderResult result;
    if (!mayCall(isConfigured(), result, NotConfigured))
        return result;
    result.rawResponse = getRequest(QStringLiteral("/v2/checkout/orders/%1").arg(segment(orderId)), true);
    if (failed(result.rawResponse)) {
        result.error = errorText(result.rawResponse);
        return result;
    }
    result.success = true;
    result.orderId = result.rawResponse.value(QStringLiteral("id")).toString();
    result.status = result.rawResponse.value(QStringLiteral("status")).toString();
    return result;
}

PayPalPaymentService::RefundResult PayPalPaymentService::refundCapture(const QString &captureId, double amount,
                                                                       int attempt)
{
    RefundResult result;
    if (!mayCall(isConfigured(), result, NotConfigured))
        return result;
    QJsonObject body{{QStringLiteral("invoice_id"), QStringLiteral("refund-%1").arg(captureId)}};
    // An amount of zero or less, or one that comes to no whole cent, leaves "amount" out of the
    // body, and PayPal then refunds all that remains of the capture. Callers must therefore not
    // pass 0 to mean "nothing".
    const qint64 cents = amount > 0 ? Money::fromEuros(amount) : 0;
    if (cents > 0)
        body.insert(QStringLiteral("amount"), QJsonObject{{QStringLiteral("value"), twoDecimals(cents)}});
    // The cents are part of the request id, so refunds of 5.00 and 7.00 on one capture are
    // separate requests. Two refunds of the same amount need different attempt numbers, or the
    // second counts as a repeat of the first.
    result.rawResponse = postRequest(QStringLiteral("/v2/payments/captures/%1/refund").arg(segment(captureId)), body,
                                     true, QStringLiteral("quelmont-refund-%1-%2-%3").arg(captureId).arg(cents).arg(attempt));
    if (failed(result.rawResponse)) {
        result.error = errorText(result.rawResponse);
        return result;
    }
    result.success = true;
    result.refundId = result.rawResponse.value(QStringLiteral("id")).toString();
    const QJsonObject refunded = result.rawResponse.value(QStringLiteral("amount")).toObject();
    result.amount = amountValue(refunded);
    result.currency = refunded.value(QStringLiteral("currency_code")).toString();
    return result;
}

bool PayPalPaymentService::verifyWebhookSignature(const QByteArray &body, const WebhookHeaders &headers)
{
    return verifyWebhookSignature(body, headers, QDateTime::currentDateTimeUtc());
}

// Takes the current time as a parameter, so the age check can run against a chosen clock. The
// local checks come before the request to PayPal, so an incomplete, outdated or malformed delivery
// is turned down without network traffic.
bool PayPalPaymentService::verifyWebhookSignature(const QByteArray &body, const WebhookHeaders &headers,
                                                  const QDateTime &now)
{
    const QString webhookId = guardedRead(m_mutex, m_webhookId);
    if (webhookId.isEmpty() || !isConfigured())
        return false;
    if (headers.transmissionId.isEmpty() || headers.transmissionSig.isEmpty() || headers.certUrl.isEmpty()
        || headers.authAlgo.isEmpty() || headers.transmissionTime.isEmpty())
        return false;
    const QDateTime sent = QDateTime::fromString(QString::fromUtf8(headers.transmissionTime), Qt::ISODateWithMs);
    // The absolute difference limits both directions: a time too far in the future is refused like
    // one too far in the past.
    if (!sent.isValid() || qAbs(sent.secsTo(now)) > TransmissionToleranceSecs)
        return false;
    QJsonParseError parseError;
    const QJsonDocument event = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !event.isObject())
        return false;

    const QJsonObject request{
        {QStringLiteral("auth_algo"), QString::fromUtf8(headers.authAlgo)},
        {QStringLiteral("cert_url"), QString::fromUtf8(headers.certUrl)},
        {QStringLiteral("transmission_id"), QString::fromUtf8(headers.transmissionId)},
        {QStringLiteral("transmission_sig"), QString::fromUtf8(headers.transmissionSig)},
        {QStringLiteral("transmission_time"), QString::fromUtf8(headers.transmissionTime)},
        {QStringLiteral("webhook_id"), webhookId},
        {QStringLiteral("webhook_event"), event.object()}};
    const QJsonObject answer = postRequest(QStringLiteral("/v1/notifications/verify-webhook-signature"), request, true);
    // PayPal makes the actual signature check; any answer other than exactly "SUCCESS" counts as
    // not verified.
    return !failed(answer) && answer.value(QStringLiteral("verification_status")).toString() == QLatin1String("SUCCESS");
}

PayPalPaymentService::WebhookResult PayPalPaymentService::handleWebhookEvent(const QJsonObject &event)
{
    WebhookResult result;
    result.eventType = event.value(QStringLiteral("event_type")).toString();
    result.rawEvent = event;
    const QJsonObject resource = event.value(QStringLiteral("resource")).toObject();
    result.resourceId = resource.value(QStringLiteral("id")).toString();

    // The resource of this event is the capture itself, so its id is the one that refundCapture()
    // expects.
    if (result.eventType == QLatin1String("PAYMENT.CAPTURE.COMPLETED")) {
        const QJsonObject amount = resource.value(QStringLiteral("amount")).toObject();
        result.captureId = result.resourceId;
        result.amount = amountValue(amount);
        result.currency = amount.value(QStringLiteral("currency_code")).toString().toUpper();
        result.invoiceNumber = resource.value(QStringLiteral("invoice_id")).toString();
        // The fallback is the value createOrder() stored as "custom_id", so this field can hold
        // the invoice's numeric id in place of its number.
        if (result.invoiceNumber.isEmpty())
            result.invoiceNumber = resource.value(QStringLiteral("custom_id")).toString();
        result.success = true;
        // Emitted for each call with such an event. PayPal may deliver an event more than once and
        // repeats are not filtered here, so receivers have to cope with the same capture id
        // arriving again.
        emit paymentSucceeded(result.invoiceNumber, result.amount, result.resourceId);
    } else if (result.eventType == QLatin1String("PAYMENT.CAPTURE.DENIED")
               || result.eventType == QLatin1String("CHECKOUT.ORDER.APPROVED")) {
        // Success here says only that the event type is a known one. No payment is signalled: a
        // denied capture brings no money, and an approved order still has to be captured.
        result.success = true;
    }
    return result;
}
