/*
 * Takes one invoice per data row through the REST routes for status, Stripe, PayPal, reminder and
 * payment, and compares each reply with the expected open amount or with the InvoiceAccount read
 * from the model. init() builds a fresh store with one booking, a fake provider on a local port,
 * the two payment gateways pointed at it and the server over all of them. The steps within a row
 * depend on their order: the provider's request log grows from call to call, and the payment comes
 * last because it changes the figures the earlier steps rely on.
 */
#include "api/paymentgateway.h"
#include "api/resourcejson.h"
#include "api/restapiserver.h"
#include "endpointfixture.h"
#include "fakeprovider.h"
#include "support/testmain.h"

#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QUrlQuery>

using namespace EndpointFixture;

namespace {

// The real services, called on this thread: their wait for the provider
// runs an event loop here, in which the fake provider answers.
class DirectStripe : public StripeGateway
{
public:
    // Public so that init() can set the keys and the base URL on the service itself, which the
    // gateway interface is not used for.
    StripePaymentService service;
    explicit DirectStripe(QNetworkAccessManager *manager) : service(manager) {}
    StripePaymentService::PaymentIntentResult createPaymentIntent(const InvoiceCharge &charge,
                                                                  const QString &description) override
    {
        return service.createPaymentIntent(charge, description);
    }
    StripePaymentService::RefundResult refund(const QString &id, double amount) override
    {
        return service.refund(id, amount);
    }
    // No row sends a webhook: the signature check answers false and the event handler returns an
    // empty result.
    bool verifyWebhookSignature(const QByteArray &, const QByteArray &) override { return false; }
    StripePaymentService::WebhookResult handleWebhookEvent(const QJsonObject &) override { return {}; }
};

// Built like DirectStripe: each call goes straight to the real service on the calling thread, and
// the webhook calls are stubs.
class DirectPayPal : public PayPalGateway
{
public:
    PayPalPaymentService service;
    explicit DirectPayPal(QNetworkAccessManager *manager) : service(manager) {}
    PayPalPaymentService::OrderResult createOrder(const InvoiceCharge &charge, const QString &description) override
    {
        return service.createOrder(charge, description);
    }
    PayPalPaymentService::CaptureResult captureOrder(const QString &id) override { return service.captureOrder(id); }
    PayPalPaymentService::RefundResult refundCapture(const QString &id, double amount) override
    {
        return service.refundCapture(id, amount);
    }
    bool verifyWebhookSignature(const QByteArray &, const PayPalPaymentService::WebhookHeaders &) override
    {
        return false;
    }
    PayPalPaymentService::WebhookResult handleWebhookEvent(const QJsonObject &) override { return {}; }
};

} // namespace

// One invoice at a time through the REST routes that ask about its money:
// its status, the Stripe intent and the PayPal order (against a provider on
// 127.0.0.1), the reminder and a payment. Every figure is the account's.
class TestInvoiceAccountRoutes : public QObject
{
    Q_OBJECT

    std::shared_ptr<DataStore> m_model;
    // Keeps the gateways alive after init() returns; their services use the manager in m_network
    // through a plain pointer.
    std::unique_ptr<RestApiServer> m_server;
    std::unique_ptr<FakeProvider> m_provider;
    std::unique_ptr<QNetworkAccessManager> m_network;
    // The booking that every row's invoice belongs to, and on which a row can have an earlier
    // payment.
    int m_booking = 0;

    Reply call(const QString &method, const QString &target, const QByteArray &body = {})
    {
        // The qualified name is needed: inside the class the member of the same name hides the
        // fixture's function.
        return EndpointFixture::call(*m_server, method, target, body);
    }

    // The extra text goes inside the object right after the number, so it has to begin with a
    // comma: id 7 with ,"a":1 gives {"invoice_id":7,"a":1}.
    QByteArray invoiceBody(int id, const QString &extra = {}) const
    {
        return QStringLiteral(R"({"invoice_id":%1%2})").arg(id).arg(extra).toUtf8();
    }

private slots:
    // Sends standard paths to Qt's test locations, before any store is created, so that a run does
    // not touch the user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // Must come before the QSettings below, which picks its storage by the organization name.
        QCoreApplication::setOrganizationName("QuelmontTest");
        QSettings().setValue("rest_api/rate_limit_tier", 2);
        m_model = std::make_shared<DataStore>();
        Room room;
        room.name = "Zimmer 1";
        Booking booking;
        // The room is added first because the booking refers to it by the id that addRoom()
        // returns.
        booking.room_id = m_model->reference().addRoom(room);
        booking.start_date = QDateTime(QDate(2026, 1, 5), QTime(15, 0));
        booking.end_date = QDateTime(QDate(2026, 1, 8), QTime(11, 0));
        m_booking = m_model->bookingService().addBooking(booking);

        m_provider = std::make_unique<FakeProvider>();
        // The provider has to be listening before its base URL is handed to the services further
        // down.
        QVERIFY(m_provider->listen());
        m_provider->answer("/v1/payment_intents", 200,
                           R"({"id":"pi_1","client_secret":"pi_1_s","status":"requires_payment_method"})");
        // The PayPal service asks for an access token before it places an order, so both paths
        // need an answer.
        m_provider->answer("/v1/oauth2/token", 200, R"({"access_token":"T","expires_in":3600})");
        m_provider->answer("/v2/checkout/orders", 201, R"({"id":"ORD-1","status":"CREATED","links":[]})");
        m_network = std::make_unique<QNetworkAccessManager>();
        auto stripe = std::make_shared<DirectStripe>(m_network.get());
        stripe->service.setSecretKey("sk_test_x");
        stripe->service.setWebhookSecret("whsec_x");
        // Points the real service at the local provider, so that its requests end up in
        // m_provider->requests, where the rows inspect them.
        stripe->service.setBaseUrl(m_provider->baseUrl());
        auto payPal = std::make_shared<DirectPayPal>(m_network.get());
        payPal->service.setClientId("client");
        payPal->service.setClientSecret("secret");
        payPal->service.setBaseUrl(m_provider->baseUrl());

        m_server = std::make_unique<RestApiServer>(m_model);
        m_server->setApiKey("key");
        m_server->setDataReady(true);
        m_server->setStripePaymentService(stripe);
        m_server->setPayPalPaymentService(payPal);
    }

    void cleanup()
    {
        // The server goes first, as it holds the gateways that use the network manager. The
        // manager in turn goes before the provider it has connections to.
        m_server.reset();
        m_model.reset();
        m_network.reset();
        m_provider.reset();
    }

    // The open amount is written out per row and not computed, so the rows state the rules of the
    // account independently of its code. Sums are in cents.
    void invoiceCases_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QList<qint64>>("entries");     // paid on the invoice
        QTest::addColumn<qint64>("atBooking");          // paid on its booking before it
        QTest::addColumn<bool>("markedPaid");           // paid flag, no amount
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<qint64>("open");               // cents
        QTest::addColumn<QString>("status");
        using L = QList<qint64>;
        QTest::newRow("open") << qint64(10000) << L{} << qint64(0) << false << false << "EUR" << qint64(10000) << "sent";
        QTest::newRow("partly paid") << qint64(10000) << L{4000} << qint64(0) << false << false << "EUR" << qint64(6000) << "sent";
        QTest::newRow("paid exactly") << qint64(10000) << L{4000, 6000} << qint64(0) << false << false << "EUR" << qint64(0) << "paid";
        // 9999 of 10000 leaves one cent, which counts as settled: nothing is open and the status
        // is paid.
        QTest::newRow("paid within a cent") << qint64(10000) << L{9999} << qint64(0) << false << false << "EUR" << qint64(0) << "paid";
        // 2000 cents too much do not give a negative open amount; it stops at zero.
        QTest::newRow("overpaid") << qint64(10000) << L{12000} << qint64(0) << false << false << "EUR" << qint64(0) << "paid";
        QTest::newRow("marked paid without an amount") << qint64(10000) << L{} << qint64(0) << true << false << "EUR" << qint64(0) << "paid";
        QTest::newRow("paid on the booking before") << qint64(10000) << L{} << qint64(10000) << false << false << "EUR" << qint64(0) << "paid";
        // 220,00 stay taken at the booking, 10,00 city tax on the invoice.
        QTest::newRow("city tax on the invoice") << qint64(23000) << L{} << qint64(22000) << false << false << "EUR" << qint64(1000) << "sent";
        QTest::newRow("cancelled") << qint64(10000) << L{} << qint64(0) << false << true << "EUR" << qint64(0) << "cancelled";
        // 6000 cents are unpaid, but a cancelled invoice asks for nothing, whatever was paid on it
        // before.
        QTest::newRow("cancelled after a partial payment") << qint64(10000) << L{4000} << qint64(0) << false << true << "EUR" << qint64(0) << "cancelled";
        // 10000 less 2500 leaves 7500. The currency has to reach both providers unchanged, apart
        // from Stripe's lower case.
        QTest::newRow("Swiss francs") << qint64(10000) << L{2500} << qint64(0) << false << false << "CHF" << qint64(7500) << "sent";
    }

    void invoiceCases()
    {
        QFETCH(qint64, total);
        QFETCH(QList<qint64>, entries);
        QFETCH(qint64, atBooking);
        QFETCH(bool, markedPaid);
        QFETCH(bool, cancelled);
        QFETCH(QString, currency);
        QFETCH(qint64, open);
        QFETCH(QString, status);

        // Stored before the invoice exists and dated three days before its issue, so the money was
        // already taken at the booking when the invoice is written.
        if (atBooking > 0) {
            Payment payment;
            payment.booking_id = m_booking;
            payment.payment_date = QDateTime(QDate(2026, 1, 5), QTime(16, 0));
            payment.amount_cents = atBooking;
            m_model->records().addPayment(payment);
        }
        Invoice stored;
        stored.invoice_number = "R7/2026";
        stored.booking_id = m_booking;
        stored.total_amount = total;
        stored.currency_code = currency;
        stored.issue_date = QDateTime(QDate(2026, 1, 8), QTime(9, 0));
        // Counted from today, unlike the fixed dates around it, so the invoice is not past due
        // however late the test is run.
        stored.due_date = QDateTime(QDate::currentDate().addDays(14), QTime(12, 0));
        stored.is_paid = markedPaid;
        const int id = m_model->invoicing().addInvoice(stored);
        InvoiceService &invoicing = m_model->invoicing();
        // Entries go through the service and not straight into the record, so its own checks
        // apply. An overpayment such as 12000 on 10000 has to be accepted too.
        for (qint64 cents : std::as_const(entries))
            QCOMPARE(invoicing.recordInvoicePayment(id, cents, QDate(2026, 1, 9)), InvoiceAccount::Refusal::None);
        // Comes after the entries, because a cancelled invoice refuses payments. The change is
        // made on a copy and handed back through updateInvoice().
        if (cancelled) {
            Invoice copy = *invoicing.invoiceById(id);
            copy.storno_date = QDateTime(QDate(2026, 1, 12), QTime(10, 0));
            QVERIFY(invoicing.updateInvoice(copy));
        }
        const InvoiceAccount account = invoicing.account(id);
        // Settles the account's figure before the routes are tried, so a failure here points to
        // the model and one further down to a route.
        QCOMPARE(account.openCents(), open);

        // The REST invoice and the list filter by status.
        Reply reply = call("GET", QStringLiteral("/api/v2/invoices/%1").arg(id));
        QCOMPARE(reply.data().value("status").toString(), status);
        reply = call("GET", "/api/v2/invoices?status=" + status);
        // The store holds just this one invoice, so the filter must return it and nothing else.
        QCOMPARE(reply.page().size(), 1);

        // Stripe and PayPal charge exactly what is open, in the invoice's
        // currency, or nothing reaches the provider.
        const QString refusal = cancelled ? QStringLiteral("Invoice R7/2026 is cancelled")
                                          : QStringLiteral("Invoice R7/2026 has no open amount");
        reply = call("POST", "/api/v2/payments/stripe/intent", invoiceBody(id));
        if (open > 0) {
            QVERIFY2(reply.status == 200, qPrintable(reply.error()));
            // The same sum in two units: with 6000 cents open the reply says 60.0, while the form
            // sent to Stripe carries 6000.
            QCOMPARE(reply.data().value("amount").toDouble(), open / 100.0);
            QCOMPARE(reply.data().value("currency").toString(), currency);
            QCOMPARE(m_provider->count("/v1/payment_intents"), 1);
            // Stripe gets a form-encoded body, so it is taken apart as a query string.
            const QUrlQuery form(QString::fromUtf8(m_provider->requests.last().body));
            QCOMPARE(form.queryItemValue("amount"), QString::number(open));
            QCOMPARE(form.queryItemValue("currency"), currency.toLower());
        } else {
            // Cancelled and settled invoices both have nothing open and share the 409; the text
            // tells which of the two it was.
            QCOMPARE(reply.status, 409);
            QCOMPARE(reply.error(), refusal);
        }
        reply = call("POST", "/api/v2/payments/paypal/order", invoiceBody(id));
        if (open > 0) {
            QCOMPARE(reply.status, 200);
            // The last request is the order itself, as any token request goes out before it.
            const QJsonObject order = QJsonDocument::fromJson(m_provider->requests.last().body).object();
            const QJsonObject amount =
                order.value("purchase_units").toArray().at(0).toObject().value("amount").toObject();
            QCOMPARE(amount.value("currency_code").toString(), currency);
            // PayPal takes the amount as a decimal string with two places, so 6000 cents become
            // "60.00".
            QCOMPARE(amount.value("value").toString(), QString::number(open / 100.0, 'f', 2));
            // No house name set: the program's.
            QCOMPARE(order.value("application_context").toObject().value("brand_name").toString(),
                     QStringLiteral("Quelmont"));
        } else {
            QCOMPARE(reply.status, 409);
            QCOMPARE(reply.error(), refusal);
            // The log is not cleared within a row, so this covers the Stripe call as well, and
            // shows that not even a token was fetched for the refused order.
            QVERIFY(m_provider->requests.isEmpty());
        }

        // The reminder asks for what is open, or is refused.
        reply = call("POST", QStringLiteral("/api/v2/invoices/%1/reminder").arg(id));
        // Only an invoice with something open can be reminded of; the other two states are
        // refused, each with its own message.
        if (status == QLatin1String("sent"))
            QCOMPARE(reply.data().value("outstanding_amount").toDouble(), open / 100.0);
        else
            QCOMPARE(reply.error(), cancelled ? QStringLiteral("Invoice is cancelled")
                                              : QStringLiteral("Invoice is already paid"));

        // A payment of 10,00: the window's operation, the account's figures.
        const int entriesBefore = int(invoicing.invoiceById(id)->payments.size());
        reply = call("POST", QStringLiteral("/api/v2/invoices/%1/payment").arg(id),
                     R"({"amount":10,"payment_date":"2026-02-01"})");
        // Read again after the call, since the account fetched earlier holds the figures from
        // before the payment.
        const InvoiceAccount after = invoicing.account(id);
        // Nothing may have been stored for a refused payment. The figures checked below exist only
        // for an accepted one, so the row ends here.
        if (cancelled) {
            QCOMPARE(reply.status, 409);
            QCOMPARE(reply.error(), InvoiceAccount::refusalMessage(InvoiceAccount::Refusal::Cancelled));
            QCOMPARE(invoicing.invoiceById(id)->payments.size(), entriesBefore);
            return;
        }
        // An invoice that is already paid still accepts a payment, unlike a cancelled one.
        QCOMPARE(reply.status, 200);
        // Marked paid without an amount: that sum becomes an entry first.
        QCOMPARE(invoicing.invoiceById(id)->payments.size(), entriesBefore + (markedPaid ? 2 : 1));
        QCOMPARE(reply.data().value("remaining").toDouble(), after.openAmount());
        QCOMPARE(reply.data().value("total_paid").toDouble(), after.paidAmount());
        QCOMPARE(reply.data().value("is_fully_paid").toBool(), after.isPaid());
        // The payment is 1000 cents: 6000 open become 5000, the city tax row goes from 1000 to 0,
        // and rows with nothing open stay at 0 instead of falling to -1000.
        QCOMPARE(after.openCents(), std::max<qint64>(0, open - 1000));
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestInvoiceAccountRoutes)
#include "TestInvoiceAccountRoutes.moc"
