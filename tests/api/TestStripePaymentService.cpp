/*
 * Checks what StripePaymentService sends, returns and signals. Payment intents and refunds go to a
 * FakeProvider, which records the requests in order and plays back the answer set for a path, so
 * tests can compare exact bodies and headers. Webhooks come in without it: signatures and events
 * are handed straight to the service. The expected signatures come from python3 and are compared
 * once with openssl, so both programs must be installed. init() builds a fresh fake, network
 * manager and service, and cleanup() takes them down.
 */
#include "api/stripepaymentservice.h"
#include "fakeprovider.h"
#include "model/documents.h"
#include "paymentinvoice.h"
#include "settings/paymentproviderkeys.h"
#include "support/testmain.h"
#include "users/secretprotector.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

namespace {

const QByteArray Secret = "whsec_test_5fJ2";
const QByteArray SecretKey = "sk_test_9kP";

using PaymentInvoice::charge;
using PaymentInvoice::invoice;

// Returns the program's standard output without surrounding white space. If the program cannot be
// started, a text such as "python3 is missing" takes the place of the output, so the caller's
// comparison fails.
QString run(const QString &program, const QStringList &args, const QByteArray &input = {})
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(5000))
        return QStringLiteral("%1 is missing").arg(program);
    // The programs read standard input to its end, so the channel must be closed after writing;
    // otherwise they would wait for more until the 20 seconds are over.
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(20000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The documented scheme, signed by python3's hmac rather than by us.
QByteArray pythonSignature(const QByteArray &secret, const QByteArray &signedText)
{
    return run(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import hmac,hashlib,sys; print(hmac.new(sys.argv[1].encode(), sys.stdin.buffer.read(), "
                               "hashlib.sha256).hexdigest())"),
                QString::fromLatin1(secret)},
               signedText).toLatin1();
}

} // namespace

class TestStripePaymentService : public QObject
{
    Q_OBJECT

    FakeProvider *fake = nullptr;
    QNetworkAccessManager *manager = nullptr;
    StripePaymentService *service = nullptr;

private slots:
    // Qt Test calls this before each test function, and before each row of a function with data,
    // so recorded requests and changed keys do not carry over.
    void init()
    {
        fake = new FakeProvider(this);
        QVERIFY(fake->listen());
        manager = new QNetworkAccessManager(this);
        service = new StripePaymentService(manager, this);
        // A new service reads its keys and base URL from QSettings, as defaultsAndSettings()
        // shows. These calls replace whatever is stored there.
        service->setSecretKey(QString::fromLatin1(SecretKey));
        service->setWebhookSecret(QString::fromLatin1(Secret));
        service->setBaseUrl(fake->baseUrl());
        fake->answer("/v1/payment_intents", 200, R"({"id":"pi_1","client_secret":"pi_1_secret","status":"requires_payment_method"})");
        // The amount is fixed at 1234 cents whatever a test asks for; refundAmounts() counts on
        // this.
        fake->answer("/v1/refunds", 200, R"({"id":"re_1","amount":1234})");
    }

    // The service goes before the manager it was given. Deleting a child also takes it off its
    // parent's list, so the test object does not delete it a second time.
    void cleanup()
    {
        delete service;
        delete manager;
        delete fake;
    }

    // Covers both forms of a stored secret: the secret key is protected, the webhook secret is
    // plain text. The Bearer header shows that the key was unprotected before use.
    void defaultsAndSettings()
    {
        const QString protectedKey = SecretProtector().protect(QStringLiteral("sk_from_settings"));
        QVERIFY(SecretProtector::isProtected(protectedKey));
        {
            QSettings settings(PaymentProviderKeys::organisation, PaymentProviderKeys::application);
            settings.setValue(PaymentProviderKeys::stripeSecretKey, protectedKey);
            settings.setValue(PaymentProviderKeys::stripeWebhookSecret, QStringLiteral("legacy_plain"));
            settings.setValue(PaymentProviderKeys::stripeBaseUrl, fake->baseUrl());
        }
        StripePaymentService fromSettings(manager);
        QCOMPARE(fromSettings.timeoutMs(), 30000);
        QVERIFY(fromSettings.isConfigured());
        QCOMPARE(fromSettings.baseUrl(), fake->baseUrl());
        // createPaymentIntent() needs both secrets (see notConfigured()), so its success shows
        // that the plain webhook secret was read as well.
        QVERIFY(fromSettings.createPaymentIntent(charge(invoice(1, "R-1", 1000), "EUR"), {}).success);
        QCOMPARE(fake->requests.last().headers.value("authorization"), QByteArray("Bearer sk_from_settings"));
        // Clears the stored values so that the next service has to show its built-in defaults.
        QSettings(PaymentProviderKeys::organisation, PaymentProviderKeys::application).clear();

        StripePaymentService empty(manager);
        QVERIFY(!empty.isConfigured());
        QCOMPARE(empty.baseUrl(), QStringLiteral("https://api.stripe.com"));
    }

    void notConfigured_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("secret");
        QTest::newRow("secret key only") << QStringLiteral("sk") << QString();
        QTest::newRow("webhook secret only") << QString() << QStringLiteral("wh");
    }

    void notConfigured()
    {
        QFETCH(QString, key);
        QFETCH(QString, secret);
        service->setSecretKey(key);
        service->setWebhookSecret(secret);
        QCOMPARE(service->createPaymentIntent(charge(invoice(1, "R-1", 1000), "EUR"), {}).error, QStringLiteral("Stripe not configured"));
        QCOMPARE(service->refund(QStringLiteral("pi_1"), 0).error, QStringLiteral("Stripe not configured"));
        QCOMPARE(service->getPaymentIntent(QStringLiteral("pi_1")).error, QStringLiteral("Stripe not configured"));
        // The refusal comes before the network: none of the three calls reached the fake.
        QVERIFY(fake->requests.isEmpty());
    }

    // invoice() takes the total and the paid amount in cents. The currency is passed in lower case
    // and still matches the invoice's EUR.
    void intentChargesTheOpenAmount()
    {
        // 123.45 € total, 23.45 € paid: 100.00 € is what is charged.
        const StripePaymentService::PaymentIntentResult result =
            service->createPaymentIntent(charge(invoice(7, "R-7", 12345, 2345), QStringLiteral("eur")), {});
        QVERIFY2(result.success, qPrintable(result.error));
        QCOMPARE(result.paymentIntentId, QStringLiteral("pi_1"));
        QCOMPARE(result.clientSecret, QStringLiteral("pi_1_secret"));
        QCOMPARE(result.status, QStringLiteral("requires_payment_method"));
        // The fake's answer carries no amount, so this figure is the service's own: 12345 - 2345.
        QCOMPARE(result.amountCents, 10000);

        QCOMPARE(fake->requests.size(), 1);
        const FakeProvider::Request &request = fake->requests.first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(request.headers.value("authorization"), "Bearer " + SecretKey);
        // Compared as one string, so the order of the fields counts: they are sorted by name.
        // Brackets stay as they are, a space becomes %20. The empty description passed above is
        // replaced by "Invoice " and the number.
        QCOMPARE(request.body, QByteArray("amount=10000&automatic_payment_methods[enabled]=true&currency=eur"
                                          "&description=Invoice%20R-7&metadata[invoice_id]=7"
                                          "&metadata[invoice_number]=R-7&metadata[source]=Quelmont"));
        // Read back by python's own form parser.
        const QString parsed = run(QStringLiteral("python3"),
            {QStringLiteral("-c"), QStringLiteral("import sys,urllib.parse,json; q=urllib.parse.parse_qs(sys.stdin.read()); "
                                                  "print(json.dumps([q['amount'],q['currency'],q['metadata[invoice_id]'],q['description']]))")},
            request.body);
        QCOMPARE(parsed, QStringLiteral(R"([["10000"], ["eur"], ["7"], ["Invoice R-7"]])"));
    }

    // A bare & or = would end the field and start another. The ä becomes its two UTF-8 bytes, C3
    // A4. The currency is empty here, which the service accepts.
    void descriptionIsEncoded()
    {
        QVERIFY(service->createPaymentIntent(charge(invoice(2, "R-2", 500), {}), QStringLiteral("a&b=c ä")).success);
        QVERIFY(fake->requests.first().body.contains("&description=a%26b%3Dc%20%C3%A4&"));
    }

    // The invoice totals 12345 cents. Paid 12345 leaves 0 and paid 20000 leaves -7655; both count
    // as nothing open and are refused before a request is made.
    void intentRefusals_data()
    {
        QTest::addColumn<qint64>("paid");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("error");
        QTest::newRow("nothing open") << qint64(12345) << QStringLiteral("EUR") << QStringLiteral("Invoice R-9 has no open amount");
        QTest::newRow("overpaid") << qint64(20000) << QStringLiteral("EUR") << QStringLiteral("Invoice R-9 has no open amount");
        QTest::newRow("other currency") << qint64(0) << QStringLiteral("USD")
                                        << QStringLiteral("Currency USD does not match the invoice currency EUR");
    }

    void intentRefusals()
    {
        QFETCH(qint64, paid);
        QFETCH(QString, currency);
        QFETCH(QString, error);
        const auto result = service->createPaymentIntent(charge(invoice(9, "R-9", 12345, paid), currency), {});
        QVERIFY(!result.success);
        QCOMPARE(result.error, error);
        QVERIFY(fake->requests.isEmpty());
    }

    // The key lets the provider recognise a repeated request, so it must stay equal for the same
    // invoice and attempt and change with either. Invoices 3 and 4 have the same amount, so the
    // amount alone cannot make up the key.
    void idempotencyKeys()
    {
        const Invoice inv = invoice(3, "R-3", 5000);
        service->createPaymentIntent(charge(inv, "EUR"), {});
        service->createPaymentIntent(charge(inv, "EUR"), {});      // a retry
        service->createPaymentIntent(charge(inv, "EUR"), {}, 2);   // a new attempt
        service->createPaymentIntent(charge(invoice(4, "R-4", 5000), "EUR"), {});
        service->refund(QStringLiteral("pi_1"), 12.34);
        service->refund(QStringLiteral("pi_1"), 12.34);
        // Repeats are sent too, not swallowed by the service. keys[0] to keys[3] belong to the
        // intents, keys[4] and keys[5] to the refunds.
        QCOMPARE(fake->requests.size(), 6);
        QList<QByteArray> keys;
        for (const auto &r : std::as_const(fake->requests))
            keys.append(r.headers.value("idempotency-key"));
        // Without this check two missing headers would pass as equal keys.
        QVERIFY(!keys[0].isEmpty());
        QCOMPARE(keys[1], keys[0]);
        QVERIFY(keys[2] != keys[0]);
        QVERIFY(keys[3] != keys[0] && keys[3] != keys[2]);
        QVERIFY(!keys[4].isEmpty());
        QCOMPARE(keys[5], keys[4]);
    }

    // An amount of 0 refunds the whole payment and leaves the field out. 0.125 is 12.5 cents and
    // becomes 13; the value is exact in binary, so the row tests the rounding and not a
    // representation error.
    void refundAmounts_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("whole") << 0.0 << QByteArray("payment_intent=pi_%2F1");
        QTest::newRow("half cent up") << 0.125 << QByteArray("amount=13&payment_intent=pi_%2F1");
        QTest::newRow("part") << 12.34 << QByteArray("amount=1234&payment_intent=pi_%2F1");
    }

    void refundAmounts()
    {
        QFETCH(double, amount);
        QFETCH(QByteArray, body);
        const auto result = service->refund(QStringLiteral("pi_/1"), amount);
        QVERIFY(result.success);
        QCOMPARE(result.refundId, QStringLiteral("re_1"));
        // Taken from the provider's answer and not from the amount asked for, so it is 12.34 in
        // the rows for 0 and 0.125 too.
        QCOMPARE(result.amount, 12.34);
        QCOMPARE(fake->requests.first().body, body);
    }

    // The id is part of the path here. Its slash must go out as %2F, or the request would name
    // another path than the one answered.
    void readsIntentBack()
    {
        fake->answer("/v1/payment_intents/pi_%2Fx", 200, R"({"id":"pi_/x","status":"succeeded"})");
        const auto result = service->getPaymentIntent(QStringLiteral("pi_/x"));
        QVERIFY2(result.success, qPrintable(result.error));
        QCOMPARE(result.status, QStringLiteral("succeeded"));
        QCOMPARE(fake->requests.first().method, QByteArray("GET"));
    }

    // An empty error column accepts any text that is not empty, as every string starts with an
    // empty one. status and body are used in Reply mode alone.
    void providerFaults_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("silence") << int(FakeProvider::Mode::Silent) << 0 << QByteArray() << QStringLiteral("Stripe did not answer in time");
        QTest::newRow("non-JSON 200") << int(FakeProvider::Mode::Reply) << 200 << QByteArray("<html>ok</html>")
                                      << QStringLiteral("Invalid answer from Stripe: no JSON object");
        QTest::newRow("JSON array 200") << int(FakeProvider::Mode::Reply) << 200 << QByteArray("[]")
                                        << QStringLiteral("Invalid answer from Stripe: no JSON object");
        QTest::newRow("4xx error") << int(FakeProvider::Mode::Reply) << 402
                                   << QByteArray(R"({"error":{"message":"Your card was declined."}})")
                                   << QStringLiteral("Your card was declined.");
        QTest::newRow("5xx without JSON") << int(FakeProvider::Mode::Reply) << 503 << QByteArray("busy") << QString();
        QTest::newRow("reset") << int(FakeProvider::Mode::Reset) << 0 << QByteArray() << QString();
    }

    void providerFaults()
    {
        QFETCH(int, mode);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        if (FakeProvider::Mode(mode) == FakeProvider::Mode::Reply)
            fake->answer("/v1/payment_intents", status, body);
        else
            fake->answer("/v1/payment_intents", FakeProvider::Mode(mode));
        // Lets the silent row end well inside the 5 second bound below; the default of 30000 ms
        // would not.
        service->setTimeoutMs(400);

        QStringList logged;
        // Qt takes a plain function pointer as handler, so the lambda cannot capture the list and
        // reaches it through a static pointer. The pointer is set anew for each row because the
        // list lives on this call's stack.
        static QStringList *sink = nullptr;
        sink = &logged;
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &m) { sink->append(m); });
        int ticks = 0; // the event loop keeps running while we wait
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start(20);
        QElapsedTimer clock;
        clock.start();
        const auto result = service->createPaymentIntent(charge(invoice(5, "R-5", 999), "EUR"), {});
        // Put back before the first check: a failing check returns from the function, and the
        // handler would then write into a list that no longer exists.
        qInstallMessageHandler(previous);

        QVERIFY(!result.success);
        QVERIFY(!result.error.isEmpty());
        QVERIFY2(result.error.startsWith(error), qPrintable(result.error));
        QVERIFY(clock.elapsed() < 5000);
        // A wait of 400 ms gives about 20 ticks of 20 ms; 5 leaves room for a slow machine. The
        // other rows may end before the ticker fires at all.
        if (FakeProvider::Mode(mode) == FakeProvider::Mode::Silent)
            QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
        for (const QString &line : std::as_const(logged))
            QVERIFY(!line.contains(QString::fromLatin1(SecretKey)) && !line.contains(QString::fromLatin1(Secret)));
    }

    // Checks the helper and not the service: python3 and openssl must agree before
    // webhookSignature() uses python3 as its measure.
    void signatureMatchesOutsideTools()
    {
        const QByteArray signedText = "1765800000.{\"id\":\"evt_1\"}";
        const QByteArray ours = pythonSignature(Secret, signedText);
        // 32 bytes in hex. This must hold before the comparison below, because any output ends
        // with an empty string and would match if python3 gave nothing.
        QCOMPARE(ours.size(), 64);
        const QString openssl = run(QStringLiteral("openssl"),
                                    {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-hmac"),
                                     QString::fromLatin1(Secret)},
                                    signedText);
        QVERIFY2(openssl.endsWith(QString::fromLatin1(ours)), qPrintable(openssl));
    }

    // Qt Test runs this before init() has built the objects for the first row, so it must not
    // touch fake or service.
    void webhookSignature_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        // Above 0: signed that long ago when the row runs (the rows are made
        // long before the last one runs, and the checks near the 300 s bound
        // must not drift across it); 0: the header as given.
        QTest::addColumn<int>("signedSecondsAgo");
        const qint64 clock = QDateTime::currentSecsSinceEpoch();
        const QByteArray body = R"({"id":"evt_1","type":"payment_intent.succeeded"})";
        const QByteArray t = QByteArray::number(clock - 10);
        // What is signed is the time, a dot and the raw body, so a change to either part breaks
        // the digest.
        const QByteArray good = pythonSignature(Secret, t + "." + body);
        const QByteArray other = pythonSignature("whsec_other", t + "." + body);
        QTest::newRow("valid") << "t=" + t + ",v1=" + good << body << true << 0;
        // One matching v1 is enough, even behind one that does not match.
        QTest::newRow("second v1 matches") << "t=" + t + ",v1=" + other + ",v1=" + good << body << true << 0;
        QTest::newRow("with v0 element") << "t=" + t + ",v0=abc,v1=" + good << body << true << 0;
        QTest::newRow("upper-case digest") << "t=" + t + ",v1=" + good.toUpper() << body << false << 0;
        QTest::newRow("tampered body") << "t=" + t + ",v1=" + good << QByteArray(body).replace("evt_1", "evt_2") << false << 0;
        QTest::newRow("63 characters") << "t=" + t + ",v1=" + good.left(63) << body << false << 0;
        QTest::newRow("wrong secret") << "t=" + t + ",v1=" + other << body << false << 0;
        QTest::newRow("blank before v1") << "t=" + t + ", v1=" + good << body << false << 0;
        QTest::newRow("no t") << "v1=" + good << body << false << 0;
        QTest::newRow("empty header") << QByteArray() << body << false << 0;
        // The sign gives the direction: 320 signs for now - 320, -320 for now + 320. Against the
        // 300 s bound the three rows keep 20 s of distance, which covers the run of python3
        // between signing and checking.
        QTest::newRow("320 s old") << QByteArray() << body << false << 320;
        QTest::newRow("320 s ahead") << QByteArray() << body << false << -320;
        QTest::newRow("280 s old") << QByteArray() << body << true << 280;
    }

    void webhookSignature()
    {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        QFETCH(int, signedSecondsAgo);
        if (signedSecondsAgo != 0) {
            const QByteArray t = QByteArray::number(QDateTime::currentSecsSinceEpoch() - signedSecondsAgo);
            header = "t=" + t + ",v1=" + pythonSignature(Secret, t + "." + body);
        }
        service->setSecretKey(QString()); // the check needs the webhook secret alone
        QCOMPARE(service->verifyWebhookSignature(body, header), valid);
        // Without a webhook secret even a header that has just passed is refused.
        service->setWebhookSecret(QString());
        QVERIFY(!service->verifyWebhookSignature(body, header));
    }

    // Amounts arrive in cents and leave as decimals: 5000 becomes 50.0. amount_received counts
    // unless it is 0, then amount steps in. The invoice number comes from the metadata; without it
    // the description is taken whole, "Invoice R-7" and not "R-7".
    void webhookEvents_data()
    {
        QTest::addColumn<QByteArray>("event");
        QTest::addColumn<bool>("success");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("invoiceNumber");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("succeededSignals");
        QTest::addColumn<int>("failedSignals");
        QTest::newRow("succeeded, amount fallback")
            << QByteArray(R"({"type":"payment_intent.succeeded","data":{"object":{"id":"pi_1","currency":"eur","amount_received":0,"amount":5000,"metadata":{"invoice_number":"R-1"}}}})")
            << true << 50.0 << QStringLiteral("R-1") << QString() << 1 << 0;
        QTest::newRow("succeeded, received wins")
            << QByteArray(R"({"type":"payment_intent.succeeded","data":{"object":{"id":"pi_1","currency":"eur","amount_received":2500,"amount":5000,"metadata":{"invoice_number":"R-1"}}}})")
            << true << 25.0 << QStringLiteral("R-1") << QString() << 1 << 0;
        QTest::newRow("invoice.paid, description")
            << QByteArray(R"({"type":"invoice.paid","data":{"object":{"id":"in_1","currency":"eur","amount_received":100,"description":"Invoice R-7"}}})")
            << true << 1.0 << QStringLiteral("Invoice R-7") << QString() << 1 << 0;
        QTest::newRow("failed")
            << QByteArray(R"({"type":"payment_intent.payment_failed","data":{"object":{"id":"pi_2","currency":"eur","last_payment_error":{"message":"declined"},"metadata":{"invoice_number":"R-2"}}}})")
            << false << 0.0 << QStringLiteral("R-2") << QStringLiteral("declined") << 0 << 1;
        // A type outside the handled ones gives success false without a signal; the empty error
        // tells it apart from a failed payment.
        QTest::newRow("other type")
            << QByteArray(R"({"type":"charge.refunded","data":{"object":{"id":"ch_1"}}})")
            << false << 0.0 << QString() << QString() << 0 << 0;
    }

    void webhookEvents()
    {
        QFETCH(QByteArray, event);
        QFETCH(bool, success);
        QFETCH(double, amount);
        QFETCH(QString, invoiceNumber);
        QFETCH(QString, error);
        QFETCH(int, succeededSignals);
        QFETCH(int, failedSignals);
        // The spies must exist before the event is handled, as they miss what was emitted earlier.
        QSignalSpy succeeded(service, &StripePaymentService::paymentSucceeded);
        QSignalSpy failedSpy(service, &StripePaymentService::paymentFailed);
        const auto result = service->handleWebhookEvent(QJsonDocument::fromJson(event).object());
        QCOMPARE(result.success, success);
        QCOMPARE(result.amount, amount);
        QCOMPARE(result.invoiceNumber, invoiceNumber);
        QCOMPARE(result.error, error);
        QCOMPARE(succeeded.size(), succeededSignals);
        QCOMPARE(failedSpy.size(), failedSignals);
        if (success)
            QCOMPARE(result.currency, QStringLiteral("EUR"));
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestStripePaymentService)
#include "TestStripePaymentService.moc"
