/*
 * Checks how RestApiServer turns payment requests into gateway calls and gateway results into HTTP
 * answers. init() gives each test a new model with one partly paid invoice and a server holding a
 * fake Stripe and a fake PayPal gateway. Most tests hand a request straight to the server through
 * call() and then read the reply and the calls the fakes have logged. The last two start the
 * server on a port and send requests with curl, with the real Stripe service in place of the fake.
 */
#include "api/paymentgateway.h"
#include "api/providerpaymentgateways.h"
#include "api/resourcejson.h"
#include "api/restapiserver.h"
#include "endpointfixture.h"
#include "fakeprovider.h"
#include "httpclient.h"
#include "support/testmain.h"

#include "model/datastore.h"
#include "model/invoiceservice.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>

namespace {

// Answers as told and remembers what it was asked, and on which thread.
class FakeStripe : public StripeGateway
{
public:
    // Decides the outcome of both intents and refunds; signatures and events have their own
    // settings.
    bool succeed = true;
    bool signatureOk = true;
    // Returned by handleWebhookEvent() just as the test has filled it, whatever event was sent.
    StripePaymentService::WebhookResult webhook;
    // One entry for each call in the order of arrival. An empty list therefore proves that a
    // request was refused before it got here.
    QStringList calls;
    // Kept whole, so that a test can check which invoice the route has put into the charge.
    QList<InvoiceCharge> charges;
    QString currency;
    QByteArray signature;
    QThread *thread = nullptr;

    // The ids and the secret are filled in even on failure, so a route has to go by success and
    // not by whether a field is set. The amount repeats the open cents of the charge, which lets
    // the reply show what the provider was asked for.
    StripePaymentService::PaymentIntentResult createPaymentIntent(const InvoiceCharge &charge,
                                                                  const QString &) override
    {
        calls << "intent";
        charges << charge;
        currency = charge.currency;
        thread = QThread::currentThread();
        StripePaymentService::PaymentIntentResult r;
        r.success = succeed;
        r.error = succeed ? QString() : QStringLiteral("Your card was declined.");
        r.clientSecret = "pi_1_secret";
        r.paymentIntentId = "pi_1";
        r.status = "requires_payment_method";
        r.amountCents = charge.openCents;
        return r;
    }
    // The log entry holds id and amount, so a refund of 3 reads "refund pi_1 3". The amount in the
    // result is a fixed 12.5 whatever was asked.
    StripePaymentService::RefundResult refund(const QString &id, double amount) override
    {
        calls << QStringLiteral("refund %1 %2").arg(id).arg(amount);
        StripePaymentService::RefundResult r;
        r.success = succeed;
        r.error = succeed ? QString() : QStringLiteral("charge already refunded");
        r.refundId = "re_1";
        r.amount = 12.5;
        return r;
    }
    // The header is kept unparsed, so a test can see that the route passes it on unchanged.
    bool verifyWebhookSignature(const QByteArray &, const QByteArray &header) override
    {
        calls << "verify";
        signature = header;
        return signatureOk;
    }
    StripePaymentService::WebhookResult handleWebhookEvent(const QJsonObject &) override
    {
        calls << "event";
        return webhook;
    }
};

// Does for PayPal what FakeStripe does for Stripe, but writes the arguments of an order, capture
// or refund into the log entry itself.
class FakePayPal : public PayPalGateway
{
public:
    bool succeed = true;
    bool signatureOk = true;
    // Becomes the success of handleWebhookEvent(); false stands for an event the service has no
    // use for.
    bool handled = true;
    QStringList calls;
    PayPalPaymentService::WebhookHeaders headers;

    PayPalPaymentService::OrderResult createOrder(const InvoiceCharge &charge, const QString &) override
    {
        // For the invoice from init() this gives its id followed by "20000 EUR", so one comparison
        // covers invoice, open amount and currency.
        calls << QStringLiteral("order %1 %2 %3").arg(charge.invoiceId).arg(charge.openCents).arg(charge.currency);
        PayPalPaymentService::OrderResult r;
        r.success = succeed;
        r.error = succeed ? QString() : QStringLiteral("PayPal did not answer in time");
        r.orderId = "O-1";
        r.status = "CREATED";
        r.approveUrl = "https://paypal.example/approve";
        return r;
    }
    // The amount is a fixed 240, which differs from the 200 still open on the invoice. A reply
    // with 240 therefore has to come from the capture result and not from the model.
    PayPalPaymentService::CaptureResult captureOrder(const QString &orderId) override
    {
        calls << "capture " + orderId;
        PayPalPaymentService::CaptureResult r;
        r.success = succeed;
        r.error = succeed ? QString() : QStringLiteral("ORDER_NOT_APPROVED");
        r.captureId = "C-1";
        r.orderId = orderId;
        r.amount = 240;
        r.currency = "EUR";
        r.status = "COMPLETED";
        return r;
    }
    // Only the capture id is logged; the amount is neither recorded nor returned.
    PayPalPaymentService::RefundResult refundCapture(const QString &captureId, double) override
    {
        calls << "refund " + captureId;
        PayPalPaymentService::RefundResult r;
        r.success = succeed;
        r.refundId = "R-1";
        r.amount = 240;
        r.currency = "EUR";
        return r;
    }
    // Keeps the headers as the route has sorted them, so a test can check that each HTTP header
    // ends up in the right field.
    bool verifyWebhookSignature(const QByteArray &, const PayPalPaymentService::WebhookHeaders &h) override
    {
        calls << "verify";
        headers = h;
        return signatureOk;
    }
    // The type is taken from the event, so the reply shows whether the route passed on the body it
    // received.
    PayPalPaymentService::WebhookResult handleWebhookEvent(const QJsonObject &event) override
    {
        calls << "event";
        PayPalPaymentService::WebhookResult r;
        r.success = handled;
        r.eventType = event.value("event_type").toString();
        return r;
    }
};

} // namespace

// The payment routes over a fake gateway (order of checks, answers, the
// model untouched), and once over HTTP with the real service against a
// fake provider.
class TestPaymentEndpoints : public QObject
{
    Q_OBJECT

    std::shared_ptr<DataStore> m_model;
    // Rebuilt for each test, so failed logins and replaced gateways do not reach the next one.
    std::unique_ptr<RestApiServer> m_server;
    // Held by the test as well as by the server, so its settings can be changed and its log read
    // after the server has been given it.
    std::shared_ptr<FakeStripe> m_stripe;
    std::shared_ptr<FakePayPal> m_payPal;
    // The id the model has assigned, so requests that must find the invoice use this and not a
    // fixed number.
    int m_invoice = 0;

    // A body that is not a JSON object leaves this empty. A missing field then reads as an empty
    // text, 0 or false, so a check against one of these values cannot tell a missing field from a
    // real one.
    struct Reply
    {
        int status = 0;
        QJsonObject body;
        QJsonObject data() const { return body.value("data").toObject(); }
        QString error() const { return body.value("error").toString(); }
    };

    // bearer "-": no credential at all.
    Reply call(const QString &method, const QString &path, const QByteArray &body = {}, const QString &bearer = {},
               const QMap<QString, QString> &headers = {})
    {
        // Built by hand, as no HTTP parser runs here: path, peer, both forms of the body and the
        // valid flag must all be set. The peer is the same address that curl has in the tests over
        // HTTP, so both count as one client.
        ApiRequest request;
        request.method = method;
        request.target = path;
        request.path = path;
        request.peerAddress = "127.0.0.1";
        // The API key is the normal case and opens all the routes tested here. A token is sent
        // instead of the key, never beside it, so the limits of its scope can show.
        if (bearer.isEmpty())
            request.headers.insert("x-api-key", "key");
        else if (bearer != QLatin1String("-"))
            request.headers.insert("authorization", "Bearer " + bearer);
        for (auto it = headers.cbegin(); it != headers.cend(); ++it)
            request.headers.insert(it.key(), it.value());
        request.bodyBytes = body;
        request.body = QString::fromUtf8(body);
        request.valid = true;
        const ApiResponse response = m_server->handleRequest(request);
        return {response.statusCode, QJsonDocument::fromJson(response.body).object()};
    }

    // What a payment must never change: the invoice and the payments.
    QByteArray receivables() const
    {
        // Works on a copy of the whole model, and the result is plain bytes, so one comparison
        // before and after shows a change in any of these values.
        const ResourceJson res(std::make_shared<const ModelData>(m_model->snapshot()));
        QJsonArray all;
        for (const Invoice &invoice : m_model->invoices())
            all.append(QJsonObject{{"json", res.invoice(invoice)},
                                   {"paid", double(invoice.paid_amount)},
                                   {"payments", int(invoice.payments.size())}});
        // Counts the payments of the whole model too, which would catch one that was stored
        // without being attached to an invoice.
        all.append(int(m_model->snapshot().payments.size()));
        return QJsonDocument(all).toJson(QJsonDocument::Compact);
    }

private slots:
    // Moves Qt's standard locations to test directories for the whole process, and so has to run
    // before the first server is built.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // QSettings() without arguments finds its place by the organisation name, so the name has
        // to be set before the next line writes.
        QCoreApplication::setOrganizationName("QuelmontTest");
        QSettings().setValue("rest_api/rate_limit_tier", 2);
        m_model = std::make_shared<DataStore>();
        Invoice invoice;
        invoice.invoice_number = "RE-2026-0001";
        // In cents, like the line below: 24000 less 4000 leaves 20000 open. Total and open amount
        // differ so that a route charging the total would be noticed.
        invoice.total_amount = 24000;
        invoice.paid_amount = 4000;
        m_invoice = m_model->invoicing().addInvoice(invoice);
        m_server = std::make_unique<RestApiServer>(m_model);
        m_server->setApiKey("key");
        m_server->setDataReady(true);
        m_server->setLoggingEnabled(false);
        // Supplies the token "tok.read", which is accepted as a login but lacks the scope that the
        // payment routes ask for.
        m_server->setOAuth2Server(std::make_shared<EndpointFixture::ReadTokens>());
        m_stripe = std::make_shared<FakeStripe>();
        m_payPal = std::make_shared<FakePayPal>();
        // The server is given the gateway interface, so a test can later put the real service or
        // nothing in this place.
        m_server->setStripePaymentService(m_stripe);
        m_server->setPayPalPaymentService(m_payPal);
    }

    // Covers the three Stripe and four PayPal routes, each with the message that names its own
    // provider.
    void withoutServiceAnswers503_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        const QString stripe = "Stripe payment service not configured";
        const QString payPal = "PayPal payment service not configured";
        for (const char *p : {"intent", "webhook", "refund"})
            QTest::newRow(p) << QStringLiteral("/api/v2/payments/stripe/%1").arg(p) << stripe;
        for (const char *p : {"order", "capture", "webhook", "refund"})
            QTest::newRow(p) << QStringLiteral("/api/v2/payments/paypal/%1").arg(p) << payPal;
    }

    void withoutServiceAnswers503()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);
        // Takes back the fakes that init() has set.
        m_server->setStripePaymentService(nullptr);
        m_server->setPayPalPaymentService(nullptr);
        // The service comes before the body.
        const Reply reply = call("POST", path, "not json");
        QCOMPARE(reply.status, 503);
        QCOMPARE(reply.error(), error);
        QVERIFY(!reply.body.contains("request_id"));
        // The method is checked earlier still: a GET gets 405 although there is no service.
        QCOMPARE(call("GET", path).status, 405);
    }

    // Each row breaks one rule, and some break a later one too, to show which is checked first.
    // The order is scope, JSON, the fields, and last the look-up of the invoice. The two
    // providers' routes differ in details that are kept on purpose here, such as the wording of
    // the scope error.
    void checksInOrder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("bearer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        const QString s = "/api/v2/payments/stripe/", p = "/api/v2/payments/paypal/";
        const QString missingId = "Missing or invalid required field: invoice_id";
        // The body "[" is broken as well, so a 403 instead of a 400 proves that the scope comes
        // first.
        QTest::newRow("intent: scope before body") << s + "intent" << QByteArray("[") << "tok.read" << 403 << "Forbidden - insufficient_scope";
        // Valid JSON, but an array; the routes want an object.
        QTest::newRow("intent: body") << s + "intent" << QByteArray("[1]") << "" << 400 << "Invalid JSON body";
        // The intent route treats 0 like a missing id and answers 400. The order route looks 0 up
        // like any other number, finds nothing and answers 404, as a row further down shows.
        QTest::newRow("intent: id 0") << s + "intent" << QByteArray(R"({"invoice_id":0})") << "" << 400 << missingId;
        const QString wholeId = "Invalid invoice_id: must be a whole number";
        QTest::newRow("intent: id as text") << s + "intent" << QByteArray(R"({"invoice_id":"1"})") << "" << 400 << wholeId;
        // Must not be cut down to 1, which could be the id of a real invoice.
        QTest::newRow("intent: id 1.5") << s + "intent" << QByteArray(R"({"invoice_id":1.5})") << "" << 400 << wholeId;
        // One character more than the 10000 allowed; the payment id further down is tested the
        // same way with 501 against 500.
        const QByteArray longText(10001, 'x');
        QTest::newRow("intent: currency as number") << s + "intent" << QByteArray(R"({"invoice_id":1,"currency":978})") << "" << 400 << "Invalid currency: must be a text";
        QTest::newRow("intent: description too long") << s + "intent" << QByteArray("{\"invoice_id\":1,\"description\":\"" + longText + "\"}") << "" << 400 << "Invalid description: must be at most 10000 characters";
        QTest::newRow("intent: unknown invoice") << s + "intent" << QByteArray(R"({"invoice_id":999})") << "" << 404 << "Invoice not found";
        QTest::newRow("refund: scope") << s + "refund" << QByteArray("{}") << "tok.read" << 403 << "Forbidden - insufficient_scope";
        QTest::newRow("refund: id as number") << s + "refund" << QByteArray(R"({"payment_intent_id":5})") << "" << 400 << "Invalid payment_intent_id: must be a text";
        QTest::newRow("refund: no id") << s + "refund" << QByteArray(R"({"payment_intent_id":""})") << "" << 400 << "Missing required field: payment_intent_id";
        QTest::newRow("refund: id too long") << s + "refund" << QByteArray("{\"payment_intent_id\":\"" + QByteArray(501, 'x') + "\"}") << "" << 400 << "Invalid payment_intent_id: must be at most 500 characters";
        // Read as none, a text or a negative amount would refund everything.
        QTest::newRow("refund: amount as text") << s + "refund" << QByteArray(R"({"payment_intent_id":"pi_1","amount":"5"})") << "" << 400 << "Invalid amount: must be a number";
        QTest::newRow("refund: negative amount") << s + "refund" << QByteArray(R"({"payment_intent_id":"pi_1","amount":-5})") << "" << 400 << "Invalid amount: must be from 0 to 1000000";
        QTest::newRow("paypal refund: amount as text") << p + "refund" << QByteArray(R"({"capture_id":"C-1","amount":"5"})") << "" << 400 << "Invalid amount: must be a number";
        // Half a unit above the limit, so a check that first rounded down to a whole number would
        // let it pass.
        QTest::newRow("paypal refund: amount past the limit") << p + "refund" << QByteArray(R"({"capture_id":"C-1","amount":1000000.5})") << "" << 400 << "Invalid amount: must be from 0 to 1000000";
        QTest::newRow("order: scope") << p + "order" << QByteArray("x") << "tok.read" << 403 << "insufficient_scope";
        QTest::newRow("order: body") << p + "order" << QByteArray("x") << "" << 400 << "Invalid JSON body";
        QTest::newRow("order: id missing") << p + "order" << QByteArray("{}") << "" << 400 << "Missing required field: invoice_id";
        QTest::newRow("order: id as text") << p + "order" << QByteArray(R"({"invoice_id":"5"})") << "" << 400 << wholeId;
        QTest::newRow("order: id 0 is looked up") << p + "order" << QByteArray(R"({"invoice_id":0})") << "" << 404 << "Invoice not found";
        QTest::newRow("capture: scope") << p + "capture" << QByteArray("{}") << "tok.read" << 403 << "insufficient_scope";
        QTest::newRow("capture: no order") << p + "capture" << QByteArray(R"({"order_id":""})") << "" << 400 << "Missing required field: order_id";
        QTest::newRow("capture: order as number") << p + "capture" << QByteArray(R"({"order_id":7})") << "" << 400 << "Invalid order_id: must be a text";
        QTest::newRow("refund: no capture") << p + "refund" << QByteArray("{}") << "" << 400 << "Missing required field: capture_id";
    }

    // The fakes are set to succeed, so a request that slipped through would be answered with 200
    // and leave an entry in a log.
    void checksInOrder()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, bearer);
        QFETCH(int, status);
        QFETCH(QString, error);
        const Reply reply = call("POST", path, body, bearer);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.error(), error);
        // A refused request never reaches the provider.
        QVERIFY(m_stripe->calls.isEmpty());
        QVERIFY(m_payPal->calls.isEmpty());
    }

    // A missing model is the server's own trouble and gives 500, not the 404 of an unknown
    // invoice. The id in the body does not matter, as there is nothing to look it up in.
    void intentWithoutModel()
    {
        m_server->setDataStore(nullptr);
        const Reply reply = call("POST", "/api/v2/payments/stripe/intent", R"({"invoice_id":1})");
        QCOMPARE(reply.status, 500);
        QCOMPARE(reply.error(), QStringLiteral("DataStore not available"));
    }

    // Goes through the routes first with willing and then with failing gateways, and compares the
    // receivables after each round. Asking a provider for money, capturing it or refunding it must
    // not book anything in the model.
    void successesAndFailures()
    {
        const QByteArray before = receivables();
        const QByteArray intent = QStringLiteral(R"({"invoice_id":%1})").arg(m_invoice).toUtf8();
        Reply reply = call("POST", "/api/v2/payments/stripe/intent", intent);
        QCOMPARE(reply.status, 200);
        // The request named no currency, so this is the one the route has filled in.
        QCOMPARE(reply.data().value("currency").toString(), QStringLiteral("EUR"));
        QCOMPARE(reply.data().value("payment_intent_id").toString(), QStringLiteral("pi_1"));
        QCOMPARE(reply.data().value("client_secret").toString(), QStringLiteral("pi_1_secret"));
        QCOMPARE(reply.data().value("invoice_id").toInt(), m_invoice);
        // What the provider was asked for: the open rest, not the total.
        QCOMPARE(reply.data().value("amount").toDouble(), 200.0);
        // The number comes from the model, as the request held only the id.
        QCOMPARE(m_stripe->charges.last().invoiceNumber, QStringLiteral("RE-2026-0001"));
        QCOMPARE(m_stripe->currency, QStringLiteral("EUR"));

        // The invoice's currency in any case is echoed as asked; another one
        // is refused before the provider hears of it.
        reply = call("POST", "/api/v2/payments/stripe/intent",
                     QStringLiteral(R"({"invoice_id":%1,"currency":"eur"})").arg(m_invoice).toUtf8());
        QCOMPARE(reply.status, 200);
        QCOMPARE(m_stripe->currency, QStringLiteral("EUR"));
        QCOMPARE(reply.data().value("currency").toString(), QStringLiteral("eur"));
        reply = call("POST", "/api/v2/payments/stripe/intent",
                     QStringLiteral(R"({"invoice_id":%1,"currency":"usd"})").arg(m_invoice).toUtf8());
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.error(), QStringLiteral("Currency USD does not match the invoice currency EUR"));
        // Two accepted intents have been logged, one without a currency and one with "eur"; the
        // refused "usd" must not add a third.
        QCOMPARE(m_stripe->calls.count("intent"), 2);

        reply = call("POST", "/api/v2/payments/stripe/refund", R"({"payment_intent_id":"pi_1","amount":3})");
        QCOMPARE(reply.status, 200);
        QCOMPARE(m_stripe->calls.last(), QStringLiteral("refund pi_1 3"));
        QCOMPARE(reply.data().value("refund_id").toString(), QStringLiteral("re_1"));

        reply = call("POST", "/api/v2/payments/paypal/order",
                     QStringLiteral(R"({"invoice_id":%1})").arg(m_invoice).toUtf8());
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.data().value("approve_url").toString(), QStringLiteral("https://paypal.example/approve"));
        // 24000 less 4000 cents, the same open rest that the Stripe intent was given.
        QCOMPARE(m_payPal->calls.last(), QStringLiteral("order %1 20000 EUR").arg(m_invoice));
        reply = call("POST", "/api/v2/payments/paypal/capture", R"({"order_id":"O-1"})");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.data().value("capture_id").toString(), QStringLiteral("C-1"));
        // The provider's figure is passed on, although only 200 was open.
        QCOMPARE(reply.data().value("amount").toDouble(), 240.0);
        reply = call("POST", "/api/v2/payments/paypal/refund", R"({"capture_id":"C-1"})");
        QCOMPARE(reply.status, 200);
        // The fake's result holds no capture id, so this one is taken from the request.
        QCOMPARE(reply.data().value("capture_id").toString(), QStringLiteral("C-1"));
        QCOMPARE(receivables(), before);

        // From here on the same requests fail at the provider. The server answers 502, as the
        // fault lies behind it, and passes on the provider's text.
        m_stripe->succeed = false;
        m_payPal->succeed = false;
        reply = call("POST", "/api/v2/payments/stripe/intent", intent);
        QCOMPARE(reply.status, 502);
        QCOMPARE(reply.error(), QStringLiteral("Your card was declined."));
        QCOMPARE(call("POST", "/api/v2/payments/stripe/refund", R"({"payment_intent_id":"pi_1"})").status, 502);
        reply = call("POST", "/api/v2/payments/paypal/capture", R"({"order_id":"O-1"})");
        QCOMPARE(reply.status, 502);
        QCOMPARE(reply.error(), QStringLiteral("ORDER_NOT_APPROVED"));
        // A failed call must leave the model as it was, just like a successful one.
        QCOMPARE(receivables(), before);
    }

    // Both routes check the signature first, then the JSON, and only then hand the event to the
    // service. Their differences show in the messages: Stripe's speaks of a payload, PayPal's of a
    // body.
    void webhooks()
    {
        const QString stripe = "/api/v2/payments/stripe/webhook", payPal = "/api/v2/payments/paypal/webhook";
        m_stripe->signatureOk = false;
        Reply reply = call("POST", stripe, "{}", {}, {{"stripe-signature", "t=1,v1=ab"}});
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.error(), QStringLiteral("Invalid webhook signature"));
        QCOMPARE(m_stripe->signature, QByteArray("t=1,v1=ab"));
        m_stripe->signatureOk = true;
        // With the signature accepted, the array is now what gets refused.
        reply = call("POST", stripe, "[]");
        QCOMPARE(reply.error(), QStringLiteral("Invalid JSON payload"));

        // An error in the result turns the answer into a 400, although signature and JSON were in
        // order.
        m_stripe->webhook.error = "Payment failed: card declined";
        reply = call("POST", stripe, R"({"type":"payment_intent.payment_failed"})");
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.error(), QStringLiteral("Payment failed: card declined"));
        // Drops the error from the case before, which would otherwise make this event fail as
        // well.
        m_stripe->webhook = {};
        m_stripe->webhook.eventType = "customer.created";
        reply = call("POST", stripe, R"({"type":"customer.created"})", "tok.read"); // no scope needed
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.data().value("received").toBool(), true);
        QCOMPARE(reply.data().value("event_type").toString(), QStringLiteral("customer.created"));

        // No signature header: refused before the provider is asked.
        reply = call("POST", payPal, R"({"event_type":"X"})");
        QCOMPARE(reply.error(), QStringLiteral("Invalid webhook signature"));
        QVERIFY(!m_payPal->calls.contains("verify"));
        // Each value is different, so a header that landed in the wrong field would be noticed
        // below.
        const QMap<QString, QString> headers{{"paypal-transmission-sig", "sig"},
                                             {"paypal-transmission-time", "2026-12-15T10:00:00Z"},
                                             {"paypal-transmission-id", "tid"},
                                             {"paypal-cert-url", "https://api.paypal.com/cert"},
                                             {"paypal-auth-algo", "SHA256withRSA"}};
        reply = call("POST", payPal, "[]", {}, headers);
        QCOMPARE(reply.error(), QStringLiteral("Invalid JSON body"));
        // The fake has received the headers although the body was refused, which shows that the
        // signature was checked before the JSON.
        QCOMPARE(m_payPal->headers.transmissionId, QByteArray("tid"));
        QCOMPARE(m_payPal->headers.certUrl, QByteArray("https://api.paypal.com/cert"));
        // An event the service does not handle is still answered with 200. PayPal delivers an
        // event again when it gets no 2xx, so an error would bring the same event back over and
        // over.
        m_payPal->handled = false;
        reply = call("POST", payPal, R"({"event_type":"BILLING.PLAN.CREATED"})", {}, headers);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.data().value("handled").toBool(), false);
        QCOMPARE(reply.data().value("event_type").toString(), QStringLiteral("BILLING.PLAN.CREATED"));
    }

    // A provider cannot send our key: its signature alone lets it in, and a
    // bad one is a 400 that locks nobody out. Over HTTP with the real
    // Stripe check; openssl signs as Stripe does.
    void providersNeedOnlyTheirSignature()
    {
        // Takes its time-out in milliseconds. Key and secret are set before the server gets the
        // gateway, so no request can meet a half-configured service.
        auto gateway = std::make_shared<StripeServiceGateway>(1500);
        gateway->service()->setSecretKey("sk_test_x");
        gateway->service()->setWebhookSecret("whsec_x");
        m_server->setStripePaymentService(gateway);
        QVERIFY(m_server->start(TestHttp::freePort()));
        const QByteArray event = R"({"type":"customer.created","data":{"object":{}}})";
        // Stripe's scheme signs the time together with the body, and a receiver refuses old
        // stamps, so a fixed number would not do.
        const QByteArray stamp = QByteArray::number(QDateTime::currentSecsSinceEpoch());
        QProcess openssl;
        // With -r the digest comes first on the line, followed by a space and the input's name, so
        // splitting at the space yields the bare hex text.
        openssl.start("openssl", {"dgst", "-sha256", "-hmac", "whsec_x", "-r"});
        QVERIFY2(openssl.waitForStarted(5000), "openssl is missing");
        // The signed text is the stamp, a dot and the body byte for byte.
        openssl.write(stamp + '.' + event);
        openssl.closeWriteChannel();
        QVERIFY(openssl.waitForFinished(10000));
        const QByteArray mac = openssl.readAllStandardOutput().split(' ').value(0).trimmed();
        // SHA-256 has 32 bytes, hence 64 hex digits. Checking this here keeps a failure of openssl
        // from looking like a bad signature further down.
        QCOMPARE(mac.size(), 64);
        // Returns only the HTTP status; the body is thrown away. curl reports 000 when it got no
        // answer, which becomes 0 and fails the comparison. The body is sent with --data-binary,
        // as any change to its bytes would break the signature.
        const auto post = [&](const QByteArray &signature, const QStringList &extra = {}) {
            QByteArray out;
            TestHttp::run("curl", QStringList{"-s", "-o", "/dev/null", "-w", "%{http_code}", "-H",
                                              "Stripe-Signature: " + QString::fromLatin1(signature),
                                              "--data-binary", QString::fromUtf8(event)}
                                      + extra
                                      + QStringList{QStringLiteral("http://127.0.0.1:%1/api/v2/payments/stripe/webhook")
                                                        .arg(m_server->port())},
                          &out);
            return out.toInt();
        };
        // No key is sent, so the signature alone has let this request in.
        QCOMPARE(post("t=" + stamp + ",v1=" + mac), 200);
        // Bad signatures, also with a wrong key beside them: more than the
        // failed logins a peer may make in a minute.
        for (int i = 0; i <= ApiAuthenticator::maxFailuresPerMinute; ++i)
            QCOMPARE(post("t=" + stamp + ",v1=" + QByteArray(64, 'a'), {"-H", "X-API-Key: wrong"}), 400);
        // Comes from the same address as the bad posts. Had they counted as failed logins, this
        // request would be refused in spite of its valid key.
        QCOMPARE(call("GET", "/api/v2/health").status, 200);
        QCOMPARE(call("GET", "/api/v2/health", {}, "-").status, 401); // counted, not throttled
        // The provider itself is not locked out by the bad requests either.
        QCOMPARE(post("t=" + stamp + ",v1=" + mac), 200);

        // PayPal's check asks PayPal; the route needs no key either.
        const QMap<QString, QString> headers{{"paypal-transmission-sig", "sig"}};
        // The real PayPal check would need the network, so the fake decides here. The same request
        // is sent twice and only the verdict changes, from 400 to 200.
        m_payPal->signatureOk = false;
        QCOMPARE(call("POST", "/api/v2/payments/paypal/webhook", R"({"event_type":"X"})", "-", headers).status, 400);
        m_payPal->signatureOk = true;
        const Reply paid = call("POST", "/api/v2/payments/paypal/webhook", R"({"event_type":"X"})", "-", headers);
        QCOMPARE(paid.status, 200);
        QCOMPARE(paid.data().value("received").toBool(), true);
        // Everything else still wants the key.
        QCOMPARE(call("POST", "/api/v2/payments/paypal/order", "{}", "-").status, 401);
        m_server->stop();
    }

    // Over HTTP: the real service on its own thread asks a fake provider
    // that lives on this (the GUI) thread. It can only answer while this
    // thread keeps running its event loop, so the answer proves the call
    // never blocked it; silence ends in 502 within the time-out.
    void realServiceOverHttp()
    {
        // Lives in this thread and answers only while its event loop runs, which is why the curl
        // helper below must not block.
        FakeProvider provider;
        QVERIFY(provider.listen());
        provider.answer("/v1/payment_intents", 200,
                        R"({"id":"pi_real","client_secret":"pi_real_s","status":"requires_payment_method"})");
        auto gateway = std::make_shared<StripeServiceGateway>(1500);
        gateway->service()->setSecretKey("sk_test_x");
        gateway->service()->setWebhookSecret("whsec_x");
        gateway->service()->setBaseUrl(provider.baseUrl());
        m_server->setStripePaymentService(gateway);
        QVERIFY(m_server->start(TestHttp::freePort()));

        // Counts how often the event loop of this thread gets to run while a request is under way.
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(10);
        // Returns the body followed by a line with the HTTP status. Waiting on the spy keeps the
        // event loop running, whereas QProcess::waitForFinished() would stop it and the provider
        // could not answer.
        const auto curl = [&](const QByteArray &body) {
            QProcess process;
            QSignalSpy finished(&process, &QProcess::finished);
            process.start("curl", {"-s", "-w", "\n%{http_code}", "-H", "X-API-Key: key", "-H",
                                   "Content-Type: application/json", "--data-binary", QString::fromUtf8(body),
                                   QStringLiteral("http://127.0.0.1:%1/api/v2/payments/stripe/intent")
                                       .arg(m_server->port())});
            // QVERIFY cannot be used here: on failure it returns without a value, and this
            // function has to return the output.
            if (!process.waitForStarted(5000))
                qFatal("curl is missing");
            if (!finished.wait(20000))
                qFatal("curl did not finish");
            return process.readAllStandardOutput();
        };
        const QByteArray intent = QStringLiteral(R"({"invoice_id":%1})").arg(m_invoice).toUtf8();
        QByteArray out = curl(intent);
        QVERIFY2(out.endsWith("\n200"), out.constData());
        // Cuts off the status line at the last line break, so only the JSON is parsed.
        QCOMPARE(QJsonDocument::fromJson(out.left(out.lastIndexOf('\n'))).object().value("data").toObject()
                     .value("payment_intent_id").toString(), QStringLiteral("pi_real"));
        // One request from the client leads to exactly one at the provider, with no hidden repeat.
        QCOMPARE(provider.count("/v1/payment_intents"), 1);
        // The invoice's open rest in cents, 24000 less 4000, as it appears in the form body.
        QVERIFY(provider.requests.first().body.contains("amount=20000"));

        // Replaces the answer from above: the connection is accepted, but nothing comes back until
        // the service gives up.
        provider.answer("/v1/payment_intents", FakeProvider::Mode::Silent);
        // The ticker has been running since the first request, so only the difference belongs to
        // the silent one.
        const int ticksBefore = ticks;
        QElapsedTimer clock;
        clock.start();
        out = curl(intent);
        QVERIFY2(out.endsWith("\n502"), out.constData());
        // The time-out is 1.5 s; the rest is room for starting curl on a slow machine.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        // About 150 ticks of 10 ms fit into the 1.5 s wait.
        QVERIFY2(ticks - ticksBefore > 50, qPrintable(QString::number(ticks - ticksBefore)));
        // Stops the server while the provider, a local of this function, still exists.
        m_server->stop();
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestPaymentEndpoints)
#include "TestPaymentEndpoints.moc"
