/*
 * Creates and looks up Stripe payment intents, makes refunds, and checks and reads Stripe's
 * webhook events. An outgoing call first passes mayCall(), then copies the credentials, sends a
 * form-encoded POST or a GET and turns the JSON answer into a result struct, where an "error"
 * member means failure. Incoming events take two steps: verifyWebhookSignature() works on the raw
 * body, and handleWebhookEvent() reads the parsed event and emits a signal for a payment that
 * succeeded or failed. The second step does not check the signature itself, so the caller must run
 * the first one before it.
 */
#include "api/stripepaymentservice.h"

#include "api/paymentsettings.h"
#include "api/invoicecharge.h"
#include "api/providerrequest.h"
#include "api/webhooksignature.h"
#include "foundation/money.h"

#include <QDateTime>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

#include <cmath>

namespace {

const QString NotConfigured = QStringLiteral("Stripe not configured");

QString valueText(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (std::floor(d) == d && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    return value.toString();
}

// Each missing step yields an empty value, so an error without a message gives an empty string
// rather than a failure.
QString errorMessage(const QJsonObject &answer)
{
    return answer.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
}

// Stripe's answer about one payment intent, created or looked up.
void readIntent(const QJsonObject &answer, StripePaymentService::PaymentIntentResult &result)
{
    // Kept before the error test, so a refused call still carries Stripe's full answer.
    result.rawResponse = answer;
    if (answer.contains(QStringLiteral("error"))) {
        result.error = errorMessage(answer);
        return;
    }
    result.success = true;
    result.paymentIntentId = answer.value(QStringLiteral("id")).toString();
    result.clientSecret = answer.value(QStringLiteral("client_secret")).toString();
    result.status = answer.value(QStringLiteral("status")).toString();
}

} // namespace

StripePaymentService::StripePaymentService(QObject *parent)
    : StripePaymentService(nullptr, parent)
{
}

// A manager passed in stays with its owner; one made here is a child of this service and is
// destroyed with it.
StripePaymentService::StripePaymentService(QNetworkAccessManager *manager, QObject *parent)
    : QObject(parent)
    , m_networkManager(manager ? manager : new QNetworkAccessManager(this))
{
    // The settings are read once, here. Later changes to the two secrets reach a running service
    // through the setters.
    const PaymentSettings::Stripe settings = PaymentSettings::loadStripe();
    m_secretKey = settings.secretKey;
    m_webhookSecret = settings.webhookSecret;
    m_baseUrl = settings.baseUrl;
}

bool StripePaymentService::isConfigured() const
{
    // The webhook secret is required as well, although outgoing requests send only the secret key.
    return bothSet(m_secretKey, m_webhookSecret);
}

void StripePaymentService::setSecretKey(const QString &key)
{
    setGuarded(m_secretKey, key);
}

void StripePaymentService::setWebhookSecret(const QString &secret)
{
    setGuarded(m_webhookSecret, secret);
}

StripePaymentService::Credentials StripePaymentService::credentials() const
{
    // All four values are copied under one lock, so it is not held during the network call that
    // uses them.
    QMutexLocker lock(&m_mutex);
    return {m_secretKey, m_webhookSecret, m_baseUrl, m_timeoutMs};
}

// Flattens nested JSON into Stripe's bracket notation by recursion. The member invoice_id with
// value 7 inside metadata becomes metadata[invoice_id]=7, and the first element of a list gets the
// suffix [0]. An empty object or array adds no field at all.
void StripePaymentService::appendFormFields(const QString &prefix, const QJsonValue &value, QStringList &fields)
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            appendFormFields(prefix + QLatin1Char('[') + it.key() + QLatin1Char(']'), it.value(), fields);
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i)
            appendFormFields(prefix + QLatin1Char('[') + QString::number(i) + QLatin1Char(']'), array.at(i), fields);
    } else {
        // Encoding the value keeps a & or = inside it from splitting the form: "a&b" is sent as
        // a%26b.
        fields.append(prefix + QLatin1Char('=')
                      + QString::fromLatin1(QUrl::toPercentEncoding(valueText(value))));
    }
}

// Joins the flattened fields into one body, for example amount=1250&currency=eur. No parameters
// give an empty body.
QByteArray StripePaymentService::formEncode(const QJsonObject &parameters)
{
    QStringList fields;
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        appendFormFields(it.key(), it.value(), fields);
    return fields.join(QLatin1Char('&')).toUtf8();
}

QJsonObject StripePaymentService::postRequest(const QString &path, const QJsonObject &parameters,
                                              const QString &idempotencyKey)
{
    const Credentials c = credentials();
    QNetworkRequest request(QUrl(c.baseUrl + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("Authorization", "Bearer " + c.secretKey.toUtf8());
    // Stripe answers a repeated key with the result of the first request instead of carrying the
    // operation out again, so a resend after a lost reply does not charge or refund twice.
    if (!idempotencyKey.isEmpty())
        request.setRawHeader("Idempotency-Key", idempotencyKey.toUtf8());
    const ProviderRequest::Reply reply =
        ProviderRequest::send(m_networkManager, request, "POST", formEncode(parameters), c.timeoutMs);
    return ProviderRequest::answerObject(reply, QStringLiteral("Stripe"));
}

QJsonObject StripePaymentService::getRequest(const QString &path)
{
    const Credentials c = credentials();
    QNetworkRequest request(QUrl(c.baseUrl + path));
    request.setRawHeader("Authorization", "Bearer " + c.secretKey.toUtf8());
    const ProviderRequest::Reply reply = ProviderRequest::send(m_networkManager, request, "GET", {}, c.timeoutMs);
    return ProviderRequest::answerObject(reply, QStringLiteral("Stripe"));
}

StripePaymentService::PaymentIntentResult StripePaymentService::createPaymentIntent(
    const InvoiceCharge &charge, const QString &description, int attempt)
{
    PaymentIntentResult result;
    if (!mayCall(isConfigured(), result, NotConfigured))
        return result;
    // A charge that carries an error is passed back with that text, and nothing is sent.
    if (!charge.error.isEmpty()) {
        result.error = charge.error;
        return result;
    }

    QJsonObject parameters;
    // JSON numbers are doubles; valueText() turns the cents back into plain digits, so 1250 is
    // sent as "1250" and not as a fraction.
    parameters.insert(QStringLiteral("amount"), double(charge.openCents));
    parameters.insert(QStringLiteral("currency"), charge.currency.toLower());
    parameters.insert(QStringLiteral("automatic_payment_methods"), QJsonObject{{QStringLiteral("enabled"), true}});
    parameters.insert(QStringLiteral("description"), charge.description(description));
    // Stripe returns the metadata with its events, and handleWebhookEvent() reads invoice_number
    // from it to find the invoice again.
    parameters.insert(QStringLiteral("metadata"),
                      QJsonObject{{QStringLiteral("invoice_number"), charge.invoiceNumber},
                                  {QStringLiteral("invoice_id"), QString::number(charge.invoiceId)},
                                  {QStringLiteral("source"), QStringLiteral("Quelmont")}});
    // Built from invoice, open amount, currency and attempt, for example ending in 7-1250-EUR-1.
    // Repeating the same attempt therefore reuses the key, while a changed amount or a higher
    // attempt asks for a new intent.
    const QString key = QStringLiteral("quelmont-pi-%1-%2-%3-%4")
                            .arg(charge.invoiceId).arg(charge.openCents).arg(charge.currency).arg(attempt);
    // Set before the request, so the amount is known to the caller even when Stripe refuses.
    result.amountCents = charge.openCents;
    readIntent(postRequest(QStringLiteral("/v1/payment_intents"), parameters, key), result);
    return result;
}

StripePaymentService::PaymentIntentResult StripePaymentService::getPaymentIntent(const QString &paymentIntentId)
{
    PaymentIntentResult result;
    if (!mayCall(isConfigured(), result, NotConfigured))
        return result;
    // The id is encoded so that a slash or question mark in it cannot change the path of the
    // request.
    readIntent(getRequest(QStringLiteral("/v1/payment_intents/")
                          + QString::fromLatin1(QUrl::toPercentEncoding(paymentIntentId))),
               result);
    return result;
}

StripePaymentService::RefundResult StripePaymentService::refund(const QString &paymentIntentId, double amount,
                                                                int attempt)
{
    RefundResult result;
    if (!mayCall(isConfigured(), result, NotConfigured))
        return result;
    QJsonObject parameters{{QStringLiteral("payment_intent"), paymentIntentId}};
    // Euros become cents, 12.50 giving 1250. An amount of zero or less sends no amount field, and
    // Stripe then refunds all that is left of the payment.
    const qint64 cents = amount > 0 ? Money::fromEuros(amount) : 0;
    if (cents > 0)
        parameters.insert(QStringLiteral("amount"), double(cents));
    // Two equal partial refunds of one payment need different attempt numbers; with the same one,
    // Stripe would answer the second with the result of the first.
    const QString key = QStringLiteral("quelmont-refund-%1-%2-%3").arg(paymentIntentId).arg(cents).arg(attempt);
    const QJsonObject answer = postRequest(QStringLiteral("/v1/refunds"), parameters, key);
    if (answer.contains(QStringLiteral("error"))) {
        result.error = errorMessage(answer);
        return result;
    }
    result.success = true;
    result.refundId = answer.value(QStringLiteral("id")).toString();
    // Taken from Stripe's answer, not from the argument, so a full refund also reports its real
    // sum: 1250 becomes 12.5.
    result.amount = answer.value(QStringLiteral("amount")).toDouble() / 100.0;
    return result;
}

bool StripePaymentService::verifyWebhookSignature(const QByteArray &body, const QByteArray &signatureHeader) const
{
    // Uses the current time; the overload below takes the clock as an argument, so its result
    // depends on its inputs and the stored secret alone.
    return verifyWebhookSignature(body, signatureHeader, QDateTime::currentSecsSinceEpoch());
}

bool StripePaymentService::verifyWebhookSignature(const QByteArray &body, const QByteArray &signatureHeader,
                                                  qint64 nowSecs) const
{
    const QString secret = credentials().webhookSecret;
    if (secret.isEmpty() || signatureHeader.isEmpty())
        return false;
    QByteArray timestamp;
    QList<QByteArray> signatures;
    // The header is a list such as t=1700000000,v1=abcd. Elements without a name or an equals sign
    // are skipped, and so are names other than t and v1.
    for (const QByteArray &element : signatureHeader.split(',')) {
        const qsizetype eq = element.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray name = element.left(eq);
        const QByteArray value = element.mid(eq + 1);
        // The first timestamp counts and later ones are ignored, but every v1 value is kept:
        // Stripe sends several while a secret is being rolled over.
        if (name == "t" && timestamp.isEmpty())
            timestamp = value;
        else if (name == "v1" && !value.isEmpty())
            signatures.append(value);
    }
    bool numeric = false;
    const qint64 sentAt = timestamp.toLongLong(&numeric);
    // A missing timestamp is an empty text, which does not parse as a number and so ends here too.
    if (!numeric || signatures.isEmpty())
        return false;
    // Limits how long a captured event can be replayed. The window reaches equally far into the
    // past and the future, and both ends still pass.
    if (sentAt < nowSecs - SignatureToleranceSecs || sentAt > nowSecs + SignatureToleranceSecs)
        return false;
    // The signed text is the timestamp exactly as received, a dot and the raw body. The body must
    // be the bytes that arrived, since JSON parsed and written again may differ and no longer
    // match.
    const QByteArray expected =
        WebhookSignature::hmacSha256(secret.toUtf8(), timestamp + '.' + body).toHex();
    if (expected.isEmpty())
        return false;
    bool matched = false;
    // No early exit: every candidate is compared, so the time taken does not show which one
    // matched.
    for (const QByteArray &candidate : std::as_const(signatures))
        matched |= WebhookSignature::constantTimeEquals(expected, candidate);
    return matched;
}

// Event types other than those handled below come back with type, id, currency and raw event
// filled in, and emit no signal.
StripePaymentService::WebhookResult StripePaymentService::handleWebhookEvent(const QJsonObject &event)
{
    WebhookResult result;
    result.eventType = event.value(QStringLiteral("type")).toString();
    result.rawEvent = event;
    const QJsonObject object =
        event.value(QStringLiteral("data")).toObject().value(QStringLiteral("object")).toObject();
    result.paymentIntentId = object.value(QStringLiteral("id")).toString();
    result.currency = object.value(QStringLiteral("currency")).toString().toUpper();
    const QJsonObject metadata = object.value(QStringLiteral("metadata")).toObject();

    if (result.eventType == QLatin1String("invoice.paid")
        || result.eventType == QLatin1String("payment_intent.succeeded")) {
        result.amount = object.value(QStringLiteral("amount_received")).toDouble() / 100.0;
        // Falls back to "amount" when the received sum is missing or zero: no amount_received and
        // an amount of 1250 give 12.5.
        if (result.amount <= 0 && object.contains(QStringLiteral("amount")))
            result.amount = object.value(QStringLiteral("amount")).toDouble() / 100.0;
        result.invoiceNumber = metadata.value(QStringLiteral("invoice_number")).toString();
        if (result.invoiceNumber.isEmpty())
            result.invoiceNumber = object.value(QStringLiteral("description")).toString();
        result.success = true;
        // Emitted after the result is complete; directly connected receivers run before this
        // method returns.
        emit paymentSucceeded(result.invoiceNumber, result.amount, result.paymentIntentId);
    } else if (result.eventType == QLatin1String("payment_intent.payment_failed")) {
        result.error = object.value(QStringLiteral("last_payment_error")).toObject()
                           .value(QStringLiteral("message")).toString();
        result.invoiceNumber = metadata.value(QStringLiteral("invoice_number")).toString();
        // The invoice number comes from the metadata alone here, so it is empty for a payment
        // created without it.
        emit paymentFailed(result.invoiceNumber, result.error);
    }
    return result;
}
