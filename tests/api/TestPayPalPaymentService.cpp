/*
 * Exercises PayPalPaymentService against a FakeProvider, which returns a canned answer for each
 * path and records what it receives. Provider, network manager and service are built afresh before
 * every test and data row, with a token answer and an order answer already in place. A test
 * replaces the answers it cares about, calls the service, then checks the parsed result and the
 * recorded request. Where the service must refuse by itself, the recorded requests show that
 * nothing was sent. Data-driven tests take their rows from the slot of the same name ending in
 * _data.
 */
#include "api/paypalpaymentservice.h"
#include "fakeprovider.h"
#include "model/documents.h"
#include "paymentinvoice.h"
#include "settings/paymentproviderkeys.h"
#include "support/testmain.h"
#include "users/secretprotector.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {

using PaymentInvoice::charge;
using PaymentInvoice::invoice;

// A negative expiresIn leaves the field out, which is how a test gets an answer without a
// lifetime: token(-1) holds only the access token and its type, token(3600) adds
// "expires_in":3600.
QByteArray token(int expiresIn)
{
    QJsonObject answer{{"access_token", "A21-token"}, {"token_type", "Bearer"}};
    if (expiresIn >= 0)
        answer.insert("expires_in", expiresIn);
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

// Broken JSON or a top-level array gives an empty object, not an error, so a later check on a
// field fails by comparing with an empty value.
QJsonObject json(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

// The values follow the order of the struct's fields: id, time, signature, certificate address,
// algorithm. webhookVerification() looks for all but the time under their own names in the
// request, so a swapped pair would show there.
PayPalPaymentService::WebhookHeaders headersAt(const QDateTime &time)
{
    // ISODate writes whole seconds and, for a UTC time, a trailing Z.
    return {"b2a1-id", time.toString(Qt::ISODate).toUtf8(), "c2lnbmF0dXJl",
            "https://api.paypal.com/v1/notifications/certs/CERT-1", "SHA256withRSA"};
}

} // namespace

class TestPayPalPaymentService : public QObject
{
    Q_OBJECT

    FakeProvider *fake = nullptr;
    // Shared by the service from init() and by those the settings tests build for themselves.
    QNetworkAccessManager *manager = nullptr;
    // A child of the test object, as the other two are, yet deleted by hand in cleanup(), because
    // the test object outlives the single test.
    PayPalPaymentService *service = nullptr;

private slots:
    // Runs again for each data row, so neither a cached token nor a recorded request carries over
    // from one row to the next.
    void init()
    {
        fake = new FakeProvider(this);
        QVERIFY(fake->listen());
        manager = new QNetworkAccessManager(this);
        service = new PayPalPaymentService(manager, this);
        // Setting the credentials by hand keeps the tests independent of whatever the stored
        // settings hold.
        service->setClientId(QStringLiteral("client-1"));
        service->setClientSecret(QStringLiteral("s3cr3t"));
        service->setWebhookId(QStringLiteral("WH-77"));
        service->setBaseUrl(fake->baseUrl());
        // An hour's lifetime lets one token serve a whole test; the tests about the cache replace
        // this answer.
        fake->answer("/v1/oauth2/token", 200, token(3600));
        fake->answer("/v2/checkout/orders", 201,
                     R"({"id":"ORD-1","status":"CREATED","links":[{"rel":"self","href":"https:\/\/x/self"},{"rel":"approve","href":"https:\/\/x/approve"}]})");
    }

    void cleanup()
    {
        // The service goes first because it was given the manager to work with. Deleting a child
        // also takes it off its parent, so the test object does not delete it a second time.
        delete service;
        delete manager;
        delete fake;
    }

    // An unknown word ends in the sandbox just as a missing value does, so a misspelt setting does
    // not lead to the live address.
    void environmentFromSettings_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("environment");
        QTest::addColumn<QString>("base");
        QTest::newRow("LIVE") << QVariant(QStringLiteral("LIVE")) << int(PayPalPaymentService::Live)
                              << QStringLiteral("https://api-m.paypal.com");
        QTest::newRow("sandbox") << QVariant(QStringLiteral("sandbox")) << int(PayPalPaymentService::Sandbox)
                                 << QStringLiteral("https://api-m.sandbox.paypal.com");
        QTest::newRow("other word") << QVariant(QStringLiteral("production")) << int(PayPalPaymentService::Sandbox)
                                    << QStringLiteral("https://api-m.sandbox.paypal.com");
        // An invalid QVariant tells the test to leave the key unwritten, which differs from
        // storing an empty word.
        QTest::newRow("absent") << QVariant() << int(PayPalPaymentService::Sandbox)
                                << QStringLiteral("https://api-m.sandbox.paypal.com");
    }

    void environmentFromSettings()
    {
        QFETCH(QVariant, value);
        QFETCH(int, environment);
        QFETCH(QString, base);
        QSettings settings(PaymentProviderKeys::organisation, PaymentProviderKeys::application);
        // Values left by an earlier row would otherwise still be there, and "absent" would read
        // the word of the row before it.
        settings.clear();
        if (value.isValid())
            settings.setValue(PaymentProviderKeys::paypalEnvironment, value);
        settings.setValue(PaymentProviderKeys::paypalClientId, QStringLiteral("id"));
        settings.setValue(PaymentProviderKeys::paypalClientSecret, SecretProtector().protect(QStringLiteral("sec")));
        // The values have to be stored before the next line, because the service reads them in its
        // constructor.
        settings.sync();
        PayPalPaymentService loaded(manager);
        QCOMPARE(int(loaded.environment()), environment);
        QCOMPARE(loaded.apiBaseUrl(), base);
        // No time-out was stored, so this is the service's own default of 30 seconds.
        QCOMPARE(loaded.timeoutMs(), 30000);
        QVERIFY(loaded.isConfigured());
        settings.clear();
    }

    // Follows the secret from the settings to the wire. It is stored in protected form, and the
    // Basic header must hold the plain text again, joined to the id by a colon and encoded as
    // Base64.
    void secretFromSettingsReachesTheProvider()
    {
        QSettings settings(PaymentProviderKeys::organisation, PaymentProviderKeys::application);
        settings.setValue(PaymentProviderKeys::paypalClientId, QStringLiteral("id-9"));
        settings.setValue(PaymentProviderKeys::paypalClientSecret, SecretProtector().protect(QStringLiteral("sec-9")));
        settings.setValue(PaymentProviderKeys::paypalBaseUrl, fake->baseUrl());
        settings.sync();
        PayPalPaymentService loaded(manager);
        // Clearing here means the order below can only use what the constructor has read. It also
        // comes before the checks, which leave the function when they fail and would skip a later
        // clean-up.
        settings.clear();
        QVERIFY(loaded.createOrder(charge(invoice(1, "R-1", 1000), "EUR"), {}).success);
        // The first request is the one for the token, which carries the Basic credentials; the
        // order after it carries the token instead.
        QCOMPARE(fake->requests.first().headers.value("authorization"),
                 "Basic " + QByteArray("id-9:sec-9").toBase64());
    }

    // A missing secret alone is enough to refuse, although client id and webhook id are still set.
    // The refusal comes before the token is fetched, so the provider sees no request at all.
    void notConfigured()
    {
        service->setClientSecret(QString());
        QCOMPARE(service->createOrder(charge(invoice(1, "R-1", 100), "EUR"), {}).error, QStringLiteral("PayPal not configured"));
        QCOMPARE(service->captureOrder(QStringLiteral("O")).error, QStringLiteral("PayPal not configured"));
        QCOMPARE(service->getOrder(QStringLiteral("O")).error, QStringLiteral("PayPal not configured"));
        QCOMPARE(service->refundCapture(QStringLiteral("C"), 0).error, QStringLiteral("PayPal not configured"));
        QVERIFY(fake->requests.isEmpty());
    }

    // A token is only reused while it has more than about a minute left, so that it does not run
    // out on the way to the provider.
    void tokenCache_data()
    {
        QTest::addColumn<int>("expiresIn");
        QTest::addColumn<int>("tokenRequests");
        // The spare second or so allows for the time that passes between the two orders.
        QTest::newRow("61 s left: reused") << 62 << 1;
        QTest::newRow("60 s left: fetched again") << 60 << 2;
        // The minus one makes token() leave the field out, so the service has to fall back on a
        // lifetime of its own.
        QTest::newRow("no expires_in: an hour") << -1 << 1;
    }

    // Places the same order twice and counts the token requests: one means that the second order
    // reused the token, two that it was fetched again.
    void tokenCache()
    {
        QFETCH(int, expiresIn);
        QFETCH(int, tokenRequests);
        fake->answer("/v1/oauth2/token", 200, token(expiresIn));
        QVERIFY(service->createOrder(charge(invoice(1, "R-1", 100), "EUR"), {}).success);
        QVERIFY(service->createOrder(charge(invoice(1, "R-1", 100), "EUR"), {}).success);
        QCOMPARE(fake->count("/v1/oauth2/token"), tokenRequests);
        // The token is fetched before the first order and the second order is sent last, so
        // first() and last() pick the same kinds of request in each row.
        const FakeProvider::Request &first = fake->requests.first();
        QCOMPARE(first.path, QByteArray("/v1/oauth2/token"));
        QCOMPARE(first.body, QByteArray("grant_type=client_credentials"));
        QCOMPARE(first.headers.value("authorization"), "Basic " + QByteArray("client-1:s3cr3t").toBase64());
        QCOMPARE(fake->requests.last().headers.value("authorization"), QByteArray("Bearer A21-token"));
    }

    void orderForTheOpenAmount()
    {
        // 200.00 total, 76.60 paid: 123.40 open.
        const auto result =
            service->createOrder(charge(invoice(7, "7", 20000, 7660), QStringLiteral("eur"), "Pension Seeblick"), {});
        // The provider's error is printed on failure, since a bare false would not say what went
        // wrong.
        QVERIFY2(result.success, qPrintable(result.error));
        QCOMPARE(result.orderId, QStringLiteral("ORD-1"));
        QCOMPARE(result.status, QStringLiteral("CREATED"));
        QCOMPARE(result.approveUrl, QStringLiteral("https://x/approve"));
        const FakeProvider::Request &request = fake->requests.last();
        QCOMPARE(request.path, QByteArray("/v2/checkout/orders"));
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
        // Only its presence matters here; requestIdsRepeatOnRetry() checks how the ids relate to
        // each other.
        QVERIFY(!request.headers.value("paypal-request-id").isEmpty());
        // A parser other than Qt's reads the body, so the test does not rely on the library that
        // wrote it. It also shows that the amount is sent as text: a JSON number 123.40 would be
        // printed as 123.4.
        QProcess python;
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"), QStringLiteral("import sys,json; o=json.load(sys.stdin); u=o['purchase_units'][0]; "
                                                           "print(o['intent'], u['amount']['currency_code'], u['amount']['value'], "
                                                           "u['invoice_id'], u['custom_id'], u['description'])")});
        QVERIFY2(python.waitForStarted(5000), "python3 is missing");
        python.write(request.body);
        // json.load() reads to the end of its input, so without closing the channel python would
        // wait until the time-out.
        python.closeWriteChannel();
        QVERIFY(python.waitForFinished(20000));
        QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).trimmed(),
                 QStringLiteral("CAPTURE EUR 123.40 7 7 Invoice 7"));
        const QJsonObject context = json(request.body).value("application_context").toObject();
        // The house's name, not the program's.
        QCOMPARE(context.value("brand_name").toString(), QStringLiteral("Pension Seeblick"));
        QVERIFY(context.value("return_url").toString().endsWith("/paypal/success"));
    }

    // Both refusals come from comparing the charge with the invoice. With 12345 cents billed and
    // 12345 paid nothing is open, and "usd" differs from the invoice's EUR in more than its case.
    void orderRefusals_data()
    {
        QTest::addColumn<qint64>("paid");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("error");
        // The casts give each value exactly the type of its column; Qt Test does not convert a
        // plain int to qint64 here.
        QTest::newRow("nothing open") << qint64(12345) << QStringLiteral("EUR") << QStringLiteral("Invoice R-9 has no open amount");
        QTest::newRow("other currency") << qint64(0) << QStringLiteral("usd")
                                        << QStringLiteral("Currency USD does not match the invoice currency EUR");
    }

    void orderRefusals()
    {
        QFETCH(qint64, paid);
        QFETCH(QString, currency);
        QFETCH(QString, error);
        QCOMPARE(service->createOrder(charge(invoice(9, "R-9", 12345, paid), currency), {}).error, error);
        // Not even a token may be fetched for an order that is refused.
        QVERIFY(fake->requests.isEmpty());
    }

    // PayPal treats a repeated request id as the same request, so a retry must send the old id or
    // the guest could be charged or refunded twice.
    void requestIdsRepeatOnRetry()
    {
        fake->answer("/v2/checkout/orders/ORD-1/capture", 201, R"({"status":"COMPLETED"})");
        fake->answer("/v2/payments/captures/CAP-1/refund", 201, R"({"id":"RF-1"})");
        const Invoice inv = invoice(3, "R-3", 5000);
        service->createOrder(charge(inv, "EUR"), {});
        service->createOrder(charge(inv, "EUR"), {});
        // Same invoice, but the extra argument makes it a new request with an id of its own.
        service->createOrder(charge(inv, "EUR"), {}, 2);
        service->captureOrder(QStringLiteral("ORD-1"));
        service->captureOrder(QStringLiteral("ORD-1"));
        service->refundCapture(QStringLiteral("CAP-1"), 5);
        service->refundCapture(QStringLiteral("CAP-1"), 5);
        QList<QByteArray> ids;
        for (const auto &r : std::as_const(fake->requests)) {
            // The token request is left out, so the indexes below depend on the order of the calls
            // alone: 0 to 2 are orders, 3 and 4 captures, 5 and 6 refunds.
            if (r.path != "/v1/oauth2/token")
                ids.append(r.headers.value("paypal-request-id"));
        }
        QCOMPARE(ids.size(), 7);
        for (const QByteArray &id : std::as_const(ids))
            QVERIFY(!id.isEmpty());
        QCOMPARE(ids[1], ids[0]);
        QVERIFY(ids[2] != ids[0]);
        QCOMPARE(ids[4], ids[3]);
        QCOMPARE(ids[6], ids[5]);
        // The kinds of call must not share an id either, or one could be taken for a repeat of
        // another.
        QVERIFY(ids[3] != ids[0] && ids[5] != ids[3]);
    }

    // An order without an "approve" link still counts as created, so a caller has to expect an
    // empty address in a successful result.
    void approveLinkIsOptional()
    {
        fake->answer("/v2/checkout/orders", 201, R"({"id":"ORD-2","status":"CREATED","links":[{"rel":"self","href":"s"}]})");
        const auto result = service->createOrder(charge(invoice(1, "R-1", 100), "EUR"), {});
        QVERIFY(result.success);
        QCOMPARE(result.approveUrl, QString());
    }

    // An empty message is treated like a missing one, and the description inside "details" is
    // reported in its place.
    void createErrorFallsBackToDetails()
    {
        fake->answer("/v2/checkout/orders", 422,
                     R"({"name":"UNPROCESSABLE_ENTITY","message":"","details":[{"issue":"X","description":"Currency not supported."}]})");
        QCOMPARE(service->createOrder(charge(invoice(1, "R-1", 100), "EUR"), {}).error, QStringLiteral("Currency not supported."));
    }

    // The capture's own status wins over the order's: the first row has a COMPLETED order with a
    // PENDING capture and must report PENDING. Without a capture the order's status is used, with
    // amount 0 and no capture id, and the call still succeeds.
    void captures_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("captureId");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("status");
        QTest::newRow("with capture")
            << QByteArray(R"({"status":"COMPLETED","purchase_units":[{"payments":{"captures":[{"id":"CAP-1","status":"PENDING","amount":{"currency_code":"EUR","value":"123.40"}}]}}]})")
            << QStringLiteral("CAP-1") << 123.4 << QStringLiteral("PENDING");
        QTest::newRow("no captures") << QByteArray(R"({"status":"COMPLETED","purchase_units":[]})") << QString() << 0.0
                                     << QStringLiteral("COMPLETED");
    }

    void captures()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, captureId);
        QFETCH(double, amount);
        QFETCH(QString, status);
        // The slash in "O/1" has to be sent as %2F, as it would otherwise split the id into two
        // path segments and miss this answer. The result keeps the id as the caller wrote it.
        fake->answer("/v2/checkout/orders/O%2F1/capture", 201, answer);
        const auto result = service->captureOrder(QStringLiteral("O/1"));
        QVERIFY2(result.success, qPrintable(result.error));
        QCOMPARE(result.orderId, QStringLiteral("O/1"));
        QCOMPARE(result.captureId, captureId);
        QCOMPARE(result.amount, amount);
        QCOMPARE(result.status, status);
        QCOMPARE(fake->requests.last().body, QByteArray());
    }

    // An amount of 0 means the whole capture and leaves "amount" out of the body. Any part is sent
    // as text with two decimals, so 12.3 becomes "12.30".
    void refunds_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("whole") << 0.0 << QByteArray(R"({"invoice_id":"refund-CAP-1"})");
        QTest::newRow("part") << 12.3 << QByteArray(R"({"amount":{"value":"12.30"},"invoice_id":"refund-CAP-1"})");
    }

    void refunds()
    {
        QFETCH(double, amount);
        QFETCH(QByteArray, body);
        fake->answer("/v2/payments/captures/CAP-1/refund", 201,
                     R"({"id":"RF-1","amount":{"currency_code":"EUR","value":"12.30"}})");
        const auto result = service->refundCapture(QStringLiteral("CAP-1"), amount);
        QVERIFY2(result.success, qPrintable(result.error));
        QCOMPARE(result.refundId, QStringLiteral("RF-1"));
        // Read from the provider's answer, not from the argument: the row "whole" passes 0 and
        // still gets 12.3.
        QCOMPARE(result.amount, 12.3);
        QCOMPARE(result.currency, QStringLiteral("EUR"));
        // Comparing raw bytes works because QJsonObject writes its keys in sorted order, "amount"
        // before "invoice_id".
        QCOMPARE(fake->requests.last().body, body);
    }

    // The error column holds the beginning of the expected text. Silence and a reset need no
    // status or body, so those columns are ignored for them.
    void providerFaults_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("silence") << int(FakeProvider::Mode::Silent) << 0 << QByteArray() << QStringLiteral("PayPal did not answer in time");
        QTest::newRow("non-JSON 200") << int(FakeProvider::Mode::Reply) << 200 << QByteArray("OK")
                                      << QStringLiteral("Invalid answer from PayPal: no JSON object");
        QTest::newRow("4xx error") << int(FakeProvider::Mode::Reply) << 404
                                   << QByteArray(R"({"name":"RESOURCE_NOT_FOUND","message":"The specified resource does not exist."})")
                                   << QStringLiteral("The specified resource does not exist.");
        // The text of a reset is left open; the test then only demands that there is one.
        QTest::newRow("reset") << int(FakeProvider::Mode::Reset) << 0 << QByteArray() << QString();
    }

    void providerFaults()
    {
        QFETCH(int, mode);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        if (FakeProvider::Mode(mode) == FakeProvider::Mode::Reply)
            fake->answer("/v2/checkout/orders/O1", status, body);
        else
            fake->answer("/v2/checkout/orders/O1", FakeProvider::Mode(mode));
        // Keeps the silent row short, which would otherwise last the default 30 seconds.
        service->setTimeoutMs(400);
        const auto result = service->getOrder(QStringLiteral("O1"));
        QVERIFY(!result.success);
        QVERIFY(!result.error.isEmpty());
        QVERIFY2(result.error.startsWith(error), qPrintable(result.error));
    }

    // A refused token request must not leave the former token in use. The second call asks again
    // because ten seconds are too few to reuse, and the 401 then gives an empty token.
    void failedTokenEmptiesTheCache()
    {
        fake->answer("/v1/oauth2/token", 200, token(10)); // too short to be reused
        QCOMPARE(service->accessToken(), QStringLiteral("A21-token"));
        fake->answer("/v1/oauth2/token", 401, R"({"error":"invalid_client"})");
        QCOMPARE(service->accessToken(), QString());
        // The call still goes out and fails with PayPal's own answer.
        fake->answer("/v2/checkout/orders/O1", 401, R"({"error":"invalid_token","error_description":"Token is empty"})");
        const auto result = service->getOrder(QStringLiteral("O1"));
        QVERIFY(!result.success);
        // This answer has no "message", so the text comes from "error_description".
        QCOMPARE(result.error, QStringLiteral("Token is empty"));
    }

    // Only SUCCESS counts as valid; an answer without a verification status is as bad as FAILURE.
    // The time stamp is judged first and in both directions, so the two rows at 320 seconds expect
    // no request even though the provider would say SUCCESS.
    void webhookVerification_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("ageSecs");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("verifyCalls");
        QTest::newRow("SUCCESS") << QByteArray(R"({"verification_status":"SUCCESS"})") << 5 << true << 1;
        QTest::newRow("FAILURE") << QByteArray(R"({"verification_status":"FAILURE"})") << 5 << false << 1;
        QTest::newRow("error answer") << QByteArray(R"({"name":"VALIDATION_ERROR","message":"x"})") << 5 << false << 1;
        QTest::newRow("320 s old") << QByteArray(R"({"verification_status":"SUCCESS"})") << 320 << false << 0;
        QTest::newRow("320 s ahead") << QByteArray(R"({"verification_status":"SUCCESS"})") << -320 << false << 0;
    }

    void webhookVerification()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, ageSecs);
        QFETCH(bool, valid);
        QFETCH(int, verifyCalls);
        fake->answer("/v1/notifications/verify-webhook-signature", 200, answer);
        const QByteArray body = R"({"id":"WH-EV-1","event_type":"PAYMENT.CAPTURE.COMPLETED","resource":{"id":"CAP-1"}})";
        // One moment serves both the header and the check, so a slow run cannot change the age.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QCOMPARE(service->verifyWebhookSignature(body, headersAt(now.addSecs(-ageSecs)), now), valid);
        QCOMPARE(fake->count("/v1/notifications/verify-webhook-signature"), verifyCalls);
        // Without a verification call the list of requests is empty, and last() must not be used
        // on it.
        if (verifyCalls) {
            const QJsonObject sent = json(fake->requests.last().body);
            QCOMPARE(sent.value("webhook_id").toString(), QStringLiteral("WH-77"));
            QCOMPARE(sent.value("transmission_id").toString(), QStringLiteral("b2a1-id"));
            QCOMPARE(sent.value("transmission_sig").toString(), QStringLiteral("c2lnbmF0dXJl"));
            QCOMPARE(sent.value("auth_algo").toString(), QStringLiteral("SHA256withRSA"));
            QVERIFY(sent.value("cert_url").toString().startsWith("https://"));
            QCOMPARE(sent.value("webhook_event").toObject().value("id").toString(), QStringLiteral("WH-EV-1"));
            QCOMPARE(fake->requests.last().headers.value("authorization"), QByteArray("Bearer A21-token"));
        }
    }

    // The provider is set to say SUCCESS, so a true result would show that one of these cases got
    // through. Each lacks something the check needs: a signature, a JSON object as event, or the
    // webhook id.
    void webhookRefusedWithoutAsking()
    {
        fake->answer("/v1/notifications/verify-webhook-signature", 200, R"({"verification_status":"SUCCESS"})");
        const QByteArray body = R"({"id":"E"})";
        const QDateTime now = QDateTime::currentDateTimeUtc();
        PayPalPaymentService::WebhookHeaders noSig = headersAt(now);
        noSig.transmissionSig.clear();
        QVERIFY(!service->verifyWebhookSignature(body, noSig, now));
        QVERIFY(!service->verifyWebhookSignature("[1]", headersAt(now), now));
        // Comes last, as it would make the two cases above fail for this reason instead of their
        // own.
        service->setWebhookId(QString());
        QVERIFY(!service->verifyWebhookSignature(body, headersAt(now), now));
        QVERIFY(fake->requests.isEmpty());
    }

    // Success means that the event type is known, not that money has arrived: a denied capture and
    // an approved order succeed without a signal. Only a completed capture emits paymentSucceeded.
    void webhookEvents_data()
    {
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("invoiceNumber");
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("signalCount");
        // Both ids are present and invoice_id wins over custom_id; the next row shows custom_id
        // stepping in.
        QTest::newRow("completed")
            << QByteArray(R"({"event_type":"PAYMENT.CAPTURE.COMPLETED","resource":{"id":"CAP-1","invoice_id":"R-5","custom_id":"5","amount":{"currency_code":"eur","value":"123.40"}}})")
            << true << QStringLiteral("R-5") << 123.4 << 1;
        QTest::newRow("completed, custom id")
            << QByteArray(R"({"event_type":"PAYMENT.CAPTURE.COMPLETED","resource":{"id":"CAP-1","custom_id":"5","amount":{"currency_code":"EUR","value":"1.00"}}})")
            << true << QStringLiteral("5") << 1.0 << 1;
        QTest::newRow("denied") << QByteArray(R"({"event_type":"PAYMENT.CAPTURE.DENIED","resource":{"id":"CAP-2"}})")
                                << true << QString() << 0.0 << 0;
        QTest::newRow("approved") << QByteArray(R"({"event_type":"CHECKOUT.ORDER.APPROVED","resource":{"id":"O-1"}})")
                                  << true << QString() << 0.0 << 0;
        QTest::newRow("other") << QByteArray(R"({"event_type":"PAYMENT.CAPTURE.REFUNDED","resource":{"id":"C"}})")
                               << false << QString() << 0.0 << 0;
    }

    void webhookEvents()
    {
        QFETCH(QByteArray, event);
        QFETCH(bool, success);
        QFETCH(QString, invoiceNumber);
        QFETCH(double, amount);
        QFETCH(int, signalCount);
        // The spy has to exist before the call, since the signal is expected by the time it
        // returns.
        QSignalSpy spy(service, &PayPalPaymentService::paymentSucceeded);
        const auto result = service->handleWebhookEvent(json(event));
        QCOMPARE(result.success, success);
        QCOMPARE(result.invoiceNumber, invoiceNumber);
        QCOMPARE(result.amount, amount);
        QCOMPARE(spy.size(), signalCount);
        // The other events carry no currency, and first() needs at least one recorded signal.
        if (signalCount) {
            QCOMPARE(result.currency, QStringLiteral("EUR"));
            QCOMPARE(spy.first().at(2).toString(), QStringLiteral("CAP-1"));
        }
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestPayPalPaymentService)
#include "TestPayPalPaymentService.moc"
