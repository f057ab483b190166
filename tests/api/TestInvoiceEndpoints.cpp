/*
 * Drives the invoice routes of a RestApiServer and checks three things after a request: the reply,
 * the invoice in the model and the webhook events. Before each test, init() builds a store with
 * one booking and five invoices in different payment states, then a server on that same store with
 * a RecordingSink attached. Most tests hand their request straight to the server through call();
 * the last two open a real port and use curl. Expected values rest on the fixture: invoices of 100
 * €, issued on 2026-01-10, with due dates counted from today.
 */
#include "endpointfixture.h"
#include "httpclient.h"
#include "support/testmain.h"

#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "users/auditlogger.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace EndpointFixture;

// The invoice routes through the server's whole road. The PDF is checked
// by qpdf and pdftotext, the payment and reminder road over HTTP by curl.
class TestInvoiceEndpoints : public QObject
{
    Q_OBJECT

    std::shared_ptr<DataStore> m_model;
    // Built on the same store as m_model, so a test sees at once what a request changed, and the
    // server sees what a test changes in the model.
    std::unique_ptr<RestApiServer> m_server;
    // Shared with the server, which reports into it. Each entry of its events is a pair: first the
    // event name, then the payload.
    std::shared_ptr<RecordingSink> m_sink;
    // Id of the booking init() creates; addInvoice() falls back to it when no booking is given.
    int m_booking = 0;
    // Ids of the invoices R1 to R5, set anew by init(). m_paid carries both the flag and the full
    // sum, m_paidByAmount the sum without the flag, so the two ways of being paid can be tested
    // apart.
    int m_open = 0, m_paid = 0, m_paidByAmount = 0, m_cancelled = 0, m_dueToday = 0;

    // This member hides the free function of the same name, so the call inside must stay
    // qualified; otherwise lookup would find the member itself and the arguments would not fit.
    Reply call(const QString &method, const QString &target, const QByteArray &body = {})
    {
        return EndpointFixture::call(*m_server, method, target, body);
    }

    // 100 € unless said otherwise; issued on 2026-01-10.
    int addInvoice(const QString &number, int dueInDays, qint64 paidCents = 0, bool paidFlag = false,
                   bool cancelled = false, int booking = 0)
    {
        Invoice inv;
        inv.invoice_number = number;
        // A booking of 0 stands for the fixture's booking, so this helper cannot make an invoice
        // without one.
        inv.booking_id = booking ? booking : m_booking;
        // Amounts in the model are whole cents: 10000 is 100.00 €. The JSON side speaks in euros,
        // so the same sum shows there as 100.0.
        inv.total_amount = 10000;
        inv.issue_date = QDateTime(QDate(2026, 1, 10), QTime(9, 0));
        // Counted from today so that the state does not depend on the day of the run: -3 stays
        // three days overdue, which reminder() expects as days_overdue 3.
        inv.due_date = QDateTime(QDate::currentDate().addDays(dueInDays), QTime(12, 0));
        // The sum and the flag are set independently and no payment entry is added, so an invoice
        // can be paid here while its payments list is empty.
        inv.paid_amount = paidCents;
        inv.is_paid = paidFlag;
        // A storno date is all that marks an invoice as cancelled in this fixture.
        if (cancelled)
            inv.storno_date = QDateTime::currentDateTime();
        return m_model->invoicing().addInvoice(inv);
    }

    // Dereferences the lookup without a check, so the id must exist. The refusal tests skip this
    // call for id 999 for that reason.
    const Invoice &stored(int id) { return *m_model->invoicing().invoiceById(id); }

    // The second argument is appended to the path, not sent as content; JSON goes to call() as its
    // own argument.
    QString pay(int id, const QString &body) { return QStringLiteral("/api/v2/invoices/%1/payment").arg(id) + body; }

private slots:
    // Runs once before the first init(), so that standard paths already point to Qt's test
    // locations when the first store is created.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Qt Test runs this before every test function and every data row, so a payment made in one
    // row cannot be seen in the next.
    void init()
    {
        // Must come before the QSettings object below, whose default constructor picks its storage
        // by the organization name.
        QCoreApplication::setOrganizationName("QuelmontTest");
        QSettings().setValue("rest_api/rate_limit_tier", 2);
        m_model = std::make_shared<DataStore>();
        Room room;
        room.name = "Zimmer Seeblick";
        // Room and guest come first because the booking needs both ids.
        const int roomId = m_model->reference().addRoom(room);
        Guest guest;
        guest.first_name = "Anna";
        guest.last_name = "Berg";
        const int guestId = m_model->guestService().addGuest(guest);
        Booking b;
        b.room_id = roomId;
        b.guest_id = guestId;
        b.start_date = QDateTime(QDate(2026, 1, 5), QTime(15, 0));
        b.end_date = QDateTime(QDate(2026, 1, 8), QTime(11, 0));
        m_booking = m_model->bookingService().addBooking(b);
        m_open = addInvoice("R1/2026", -3);
        // Has the same past due date as R1, as have R3 and R4. The overdue filter must therefore
        // look at payment and cancellation too, not at the date alone.
        m_paid = addInvoice("R2/2026", -3, 10000, true);
        m_paidByAmount = addInvoice("R3/2026", -3, 10000, false);
        m_cancelled = addInvoice("R4/2026", -3, 0, false, true);
        // Booking 4242 is never created. The id only gives the booking_id filter a value that
        // matches exactly one invoice.
        m_dueToday = addInvoice("R5/2026", 0, 0, false, false, 4242);
        m_server = std::make_unique<RestApiServer>(m_model);
        // The curl tests send this same text in their X-API-Key header; change both together.
        m_server->setApiKey("key");
        m_server->setDataReady(true);
        // A new sink for each test, so event counts start at zero.
        m_sink = std::make_shared<RecordingSink>();
        m_server->setWebhookSink(m_sink);
    }

    void cleanup()
    {
        // The server goes before the test lets go of the store it was built on.
        m_server.reset();
        m_model.reset();
    }

    // A row holds a query without its question mark and the invoice numbers in the order they must
    // come back, since list() compares whole lists.
    void list_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("numbers");
        // The empty query also switches on the extra checks of total and links in list().
        QTest::newRow("all") << "" << QStringList{"R1/2026", "R2/2026", "R3/2026", "R4/2026", "R5/2026"};
        // Paid by the amount alone counts as paid.
        QTest::newRow("PAID in capitals") << "status=PAID" << QStringList{"R2/2026", "R3/2026"};
        QTest::newRow("overdue") << "status=overdue" << QStringList{"R1/2026"};
        // R5 is due at noon today, yet it must count as sent in an afternoon run as well: lateness
        // goes by the day, not the hour.
        QTest::newRow("due today is sent") << "status=sent" << QStringList{"R5/2026"};
        QTest::newRow("cancelled") << "status=cancelled" << QStringList{"R4/2026"};
        // A short status nobody knows is an empty page with 200, not an error.
        QTest::newRow("unknown status") << "status=offen" << QStringList{};
        QTest::newRow("booking") << "booking_id=4242" << QStringList{"R5/2026"};
        // The invoices are issued at 09:00, so a bare date in the to filter has to cover the whole
        // day; read as midnight it would drop them all. All five match, and page_size=2 cuts the
        // list to the first two.
        QTest::newRow("from and to on the issue day") << "from=2026-01-10&to=2026-01-10&page_size=2" << QStringList{"R1/2026", "R2/2026"};
        QTest::newRow("to before the issue day") << "to=2026-01-09" << QStringList{};
    }

    // A filter that is not what it takes is a 400 naming it.
    void listRefusals_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("field");
        // The paging values beside it are fine, so the error must name only the field that is
        // wrong.
        QTest::newRow("from not a date") << "from=gestern&page=2&page_size=4" << "from";
        QTest::newRow("booking as text") << "booking_id=abc" << "booking_id";
        // Decodes to "1 OR 1=1". The whole text has to be refused; reading just the leading 1 as
        // the id would let it pass.
        QTest::newRow("booking with SQL") << "booking_id=1%20OR%201%3D1" << "booking_id";
        // Length alone makes the difference here: 501 characters give a 400, while the short
        // unknown status in list_data() gives an empty page.
        QTest::newRow("status too long") << "status=" + QString(501, 'p') << "status";
    }

    void listRefusals()
    {
        QFETCH(QString, query);
        QFETCH(QString, field);
        const Reply reply = call("GET", "/api/v2/invoices?" + query);
        QCOMPARE(reply.status, 400);
        // The field is checked twice, as a value a program can read and as part of the error text
        // for people.
        QCOMPARE(reply.body.value("field").toString(), field);
        QVERIFY(reply.error().contains(field));
    }

    void list()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, numbers);
        const Reply reply = call("GET", "/api/v2/invoices?" + query);
        QCOMPARE(reply.status, 200);
        QStringList got;
        for (const QJsonValue &v : reply.page())
            got << v.toObject().value("invoice_number").toString();
        QCOMPARE(got, numbers);
        // Done for the unfiltered row only, where the total of 5 and R1 as first item are certain.
        if (query.isEmpty()) {
            QCOMPARE(reply.pagination().value("total").toInt(), 5);
            const QJsonObject links = reply.page().first().toObject().value("_links").toObject();
            // QJsonObject returns its keys sorted, so the expected names must be listed
            // alphabetically.
            QCOMPARE(links.keys(), (QStringList{"payment", "pdf", "reminder", "self"}));
        }
    }

    void read()
    {
        const Reply reply = call("GET", QStringLiteral("/api/v2/invoices/%1").arg(m_open));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.data().value("status").toString(), QStringLiteral("overdue"));
        // Only the end of the link is compared, so the check does not depend on host and port.
        QVERIFY(reply.data().value("_links").toObject().value("pdf").toString().endsWith(
            QStringLiteral("/invoices/%1/pdf").arg(m_open)));
        // No invoice has id 999. The plain route and the PDF route must give the same message for
        // it.
        QCOMPARE(call("GET", "/api/v2/invoices/999").error(), QStringLiteral("Invoice not found"));
        QCOMPARE(call("GET", "/api/v2/invoices/999/pdf").error(), QStringLiteral("Invoice not found"));
    }

    // Follows one invoice of 100 € through payments of 50, 50 and 20. The remaining sum goes 50,
    // 0, 0, and the event is sent only by the payment that closes the invoice.
    void partialThenFullPayment()
    {
        Reply reply = call("POST", pay(m_open, ""), R"({"amount":50,"payment_date":"2026-02-01"})");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.data().value("total_paid").toDouble(), 50.0);
        QCOMPARE(reply.data().value("remaining").toDouble(), 50.0);
        QCOMPARE(reply.data().value("is_fully_paid").toBool(), false);
        // A bare date is taken as midnight and given back with its time part.
        QCOMPARE(reply.data().value("payment_date").toString(), QStringLiteral("2026-02-01T00:00:00"));
        // 50 € are still open, so nothing has been announced yet.
        QVERIFY(m_sink->events.isEmpty());
        QCOMPARE(stored(m_open).payments.size(), 1);
        QCOMPARE(stored(m_open).payments.first().payment_date, QDateTime(QDate(2026, 2, 1), QTime(0, 0)));

        reply = call("POST", pay(m_open, ""), R"({"amount":50,"payment_date":"2026-02-03T10:30:00","notes":"Rest"})");
        QCOMPARE(reply.data().value("is_fully_paid").toBool(), true);
        QCOMPARE(reply.data().value("remaining").toDouble(), 0.0);
        QCOMPARE(m_sink->events.size(), 1);
        QCOMPARE(m_sink->events.first().first, QStringLiteral("invoice.paid"));
        QCOMPARE(m_sink->events.first().second.value("status").toString(), QStringLiteral("paid"));
        // The event carries the sum of this payment, 50, not the 100 paid in total.
        QCOMPARE(m_sink->events.first().second.value("payment_amount").toDouble(), 50.0);
        // The model keeps the day of a payment.
        QCOMPARE(m_model->invoicing().account(m_open).paidDate(), QDate(2026, 2, 3));
        QCOMPARE(reply.data().value("payment_date").toString(), QStringLiteral("2026-02-03T00:00:00"));

        // More money on a paid invoice: recorded, no new event.
        reply = call("POST", pay(m_open, ""), R"({"amount":20,"payment_date":"2026-03-01"})");
        QCOMPARE(reply.status, 200);
        // 120 € have now been paid on 100 €; the remaining sum stops at 0 instead of turning to
        // -20.
        QCOMPARE(reply.data().value("remaining").toDouble(), 0.0);
        QCOMPARE(reply.data().value("is_fully_paid").toBool(), true);
        QCOMPARE(stored(m_open).payments.size(), 3);
        QCOMPARE(m_sink->events.size(), 1);

        // The logger is one instance for the whole process and init() does not renew it. Looking
        // at the last entry rather than counting keeps the check independent of earlier ones.
        const QList<AuditLogEntry> trail = AuditLogger::instance().entriesForEntity(AuditEntity::Invoice, m_open);
        QVERIFY(!trail.isEmpty());
        QCOMPARE(trail.last().action, AuditAction::PaymentReceived);
        QVERIFY(trail.last().username.startsWith("api:"));
    }

    void paymentOnPaidWithoutEntries()
    {
        // Marked paid with no entry behind it: the sum it was marked paid
        // with becomes its entry, the new money comes on top, it stays paid
        // and no event goes out.
        const Reply reply = call("POST", pay(m_paid, ""), R"({"amount":10})");
        QCOMPARE(reply.status, 200);
        // R2 starts with 10000 paid cents and an empty list, so the two entries are the 100 € from
        // before and the new 10 €.
        QCOMPARE(stored(m_paid).payments.size(), 2);
        const InvoiceAccount account = m_model->invoicing().account(m_paid);
        QVERIFY(account.isPaid());
        QCOMPARE(account.openCents(), 0);
        // The reply is compared with the account the model works out, so the two cannot drift
        // apart unnoticed.
        QCOMPARE(reply.data().value("is_fully_paid").toBool(), account.isPaid());
        QCOMPARE(reply.data().value("remaining").toDouble(), account.openAmount());
        QVERIFY(m_sink->events.isEmpty());
    }

    void paymentRounding()
    {
        const Reply reply = call("POST", pay(m_open, ""), R"({"amount":12.3456})");
        // The reply repeats the amount as it was sent, while the model keeps cents: 12.3456 € is
        // 1234.56 cents, rounded to 1235. The entry and the invoice's paid sum must agree on that
        // rounded value.
        QCOMPARE(reply.data().value("amount_paid").toDouble(), 12.3456);
        QCOMPARE(stored(m_open).payments.first().amount_cents, qint64(1235));
        QCOMPARE(stored(m_open).paid_amount, qint64(1235));
    }

    void paymentRefusals_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        const QString amount = "Missing or invalid required field: amount";
        // The body is broken as well, yet the answer is 404: the invoice is looked up before the
        // body is judged.
        QTest::newRow("unknown invoice") << "none" << QByteArray("{oops") << 404 << "Invoice not found";
        QTest::newRow("not an object") << "open" << QByteArray("[50]") << 400 << "Invalid JSON body";
        QTest::newRow("no amount") << "open" << QByteArray("{}") << 400 << amount;
        QTest::newRow("amount as text") << "open" << QByteArray(R"({"amount":"50"})") << 400 << amount;
        QTest::newRow("negative") << "open" << QByteArray(R"({"amount":-5})") << 400 << amount;
        // 0.001 € is a tenth of a cent and rounds to 0. It is above zero as sent, so a check made
        // before rounding would let an empty payment through.
        QTest::newRow("rounds to no cent") << "open" << QByteArray(R"({"amount":0.001})") << 400 << amount;
        // One cent above the largest amount accepted.
        QTest::newRow("above a million") << "open" << QByteArray(R"({"amount":1000000.01})") << 400 << amount;
        // JSON cannot carry an infinite amount; the parser refuses it.
        QTest::newRow("beyond double") << "open" << QByteArray(R"({"amount":1e400})") << 400 << "Invalid JSON body";
        QTest::newRow("German date") << "open" << QByteArray(R"({"amount":5,"payment_date":"15.01.2026"})") << 400 << "Invalid payment_date format. Use ISO 8601";
        QTest::newRow("date as number") << "open" << QByteArray(R"({"amount":5,"payment_date":20260115})") << 400 << "Invalid payment_date: must be a text";
        QTest::newRow("method as text") << "open" << QByteArray(R"({"amount":5,"payment_method_id":"bar"})") << 400 << "Invalid payment_method_id: must be a whole number";
        QTest::newRow("negative method") << "open" << QByteArray(R"({"amount":5,"payment_method_id":-1})") << 400 << "Invalid payment_method_id: must be at least 0";
        QTest::newRow("notes as number") << "open" << QByteArray(R"({"amount":5,"notes":42})") << 400 << "Invalid notes: must be a text";
        QTest::newRow("notes of 10,001 characters")
            << "open" << QStringLiteral(R"({"amount":5,"notes":"%1"})").arg(QString(10001, QLatin1Char('n'))).toUtf8()
            << 400 << "Invalid notes: must be at most 10000 characters";
        // The body is valid; it is the state of the invoice that stands against it, hence 409 and
        // not 400.
        QTest::newRow("cancelled") << "cancelled" << QByteArray(R"({"amount":5})") << 409 << "Invoice is cancelled";
    }

    void paymentRefusals()
    {
        QFETCH(QString, which);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        // Every name other than "open" and "cancelled" ends up as 999, the id without an invoice.
        const int id = which == "open" ? m_open : which == "cancelled" ? m_cancelled : 999;
        const Reply reply = call("POST", pay(id, ""), body);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.error(), error);
        if (id != 999)
            QVERIFY(stored(id).payments.isEmpty());
        // A refused payment must leave no trace: no entry on the invoice and no event.
        QVERIFY(m_sink->events.isEmpty());
    }

    void reminder()
    {
        const QString path = QStringLiteral("/api/v2/invoices/%1/reminder").arg(m_open);
        // Sent without a body. The level is then one above the stored one, here 1.
        Reply reply = call("POST", path);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.data().value("reminder_level").toInt(), 1);
        QCOMPARE(reply.data().value("days_overdue").toInt(), 3);
        QCOMPARE(reply.data().value("outstanding_amount").toDouble(), 100.0);
        // Without a message the key is left out altogether, not sent as an empty text.
        QVERIFY(!reply.data().contains("custom_message"));
        QCOMPARE(reply.data().value("_links").toObject().value("payment").toString(),
                 QStringLiteral("/api/v2/invoices/%1/payment").arg(m_open));
        // The reply to a reminder does not link back to the reminder route, unlike the items of
        // the list.
        QVERIFY(!reply.data().value("_links").toObject().contains("reminder"));

        // The same level twice leaves two history entries.
        reply = call("POST", path, R"({"level":3,"message":"Letzte Mahnung"})");
        // The request went from level 1 straight to 3, so a given level need not follow the stored
        // one.
        QCOMPARE(reply.data().value("custom_message").toString(), QStringLiteral("Letzte Mahnung"));
        QCOMPARE(call("POST", path, R"({"level":3})").status, 200);
        QCOMPARE(stored(m_open).dunning_level, 3);
        // One entry per accepted request: levels 1, 3 and 3.
        QCOMPARE(stored(m_open).reminder_history.size(), 3);
        QVERIFY(stored(m_open).last_reminder_date.isValid());
        // Raising the level does not charge anything by itself, not even at level 3.
        QCOMPARE(stored(m_open).dunning_fees, qint64(0));

        // Without a level the next one would be 4.
        QCOMPARE(call("POST", path, "not json").error(), QStringLiteral("Invalid reminder level. Must be 1, 2 or 3"));
        // The refused request added no fourth entry. Its text was not JSON, yet the error spoke of
        // the level: such a body counts as none given, and 3 plus 1 is out of range.
        QCOMPARE(stored(m_open).reminder_history.size(), 3);
        QVERIFY(m_sink->events.isEmpty());
    }

    void reminderRefusals_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("paid flag") << "paid" << QByteArray() << 409 << "Invoice is already paid";
        // Paid up without the flag is paid as well.
        QTest::newRow("paid by amount") << "paidByAmount" << QByteArray() << 409 << "Invoice is already paid";
        QTest::newRow("cancelled") << "cancelled" << QByteArray() << 409 << "Invoice is cancelled";
        // 0 must not be mistaken for a missing level, which would send reminder 1 instead of
        // refusing.
        QTest::newRow("level 0") << "open" << QByteArray(R"({"level":0})") << 400 << "Invalid reminder level. Must be 1, 2 or 3";
        QTest::newRow("level 4") << "open" << QByteArray(R"({"level":4})") << 400 << "Invalid reminder level. Must be 1, 2 or 3";
        // A level of the wrong type is not taken for none given.
        QTest::newRow("level as text") << "open" << QByteArray(R"({"level":"x"})") << 400 << "Invalid level: must be a whole number";
        // A fraction is refused, not cut down to 1.
        QTest::newRow("level 1.5") << "open" << QByteArray(R"({"level":1.5})") << 400 << "Invalid level: must be a whole number";
        QTest::newRow("message as number") << "open" << QByteArray(R"({"message":42})") << 400 << "Invalid message: must be a text";
        QTest::newRow("message of 10,001 characters")
            << "open" << QStringLiteral(R"({"message":"%1"})").arg(QString(10001, QLatin1Char('m'))).toUtf8()
            << 400 << "Invalid message: must be at most 10000 characters";
        QTest::newRow("unknown") << "none" << QByteArray() << 404 << "Invoice not found";
    }

    void reminderRefusals()
    {
        QFETCH(QString, which);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        const QMap<QString, int> ids{{"paid", m_paid}, {"paidByAmount", m_paidByAmount},
                                     {"cancelled", m_cancelled}, {"open", m_open}, {"none", 999}};
        // A name missing from the map gives id 0 here, so a new row with a new name needs an entry
        // above.
        const int id = ids.value(which);
        const Reply reply = call("POST", QStringLiteral("/api/v2/invoices/%1/reminder").arg(id), body);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.error(), error);
        if (id != 999)
            QVERIFY(stored(id).reminder_history.isEmpty());
    }

    void pdfFileName_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("filename");
        QTest::newRow("slash") << "R1/2026" << "Rechnung_R1_2026.pdf";
        // The number is ..\R1. Only the backslash is replaced; the dots stay, since without a
        // separator they lead to no other folder.
        QTest::newRow("back slash and dots") << "..\\R1" << "Rechnung_.._R1.pdf";
        // Newline and tab are replaced one by one, which gives two underscores.
        QTest::newRow("control characters") << "R1\n\t2" << "Rechnung_R1__2.pdf";
    }

    void pdfFileName()
    {
        QFETCH(QString, number);
        QFETCH(QString, filename);
        // Works on a copy, because stored() hands out a const reference; the change takes effect
        // through updateInvoice().
        Invoice inv = stored(m_open);
        inv.invoice_number = number;
        QVERIFY(m_model->invoicing().updateInvoice(inv));
        const Reply reply = call("GET", QStringLiteral("/api/v2/invoices/%1/pdf").arg(m_open));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.data().value("filename").toString(), filename);
        // Only the file name is cleaned up; the invoice number itself comes back unchanged.
        QCOMPARE(reply.data().value("invoice_number").toString(), number);
    }

    // Over HTTP, so the page is laid out on a connection thread; qpdf and
    // pdftotext read what comes back.
    void pdfOutside()
    {
        const quint16 port = TestHttp::freePort();
        QVERIFY(m_server->start(port));
        // The -s switch keeps curl's progress output away, so that just the JSON is left to parse.
        const QByteArray json = runOutside("curl", {"-s", "-H", "X-API-Key: key",
                                                    QStringLiteral("http://127.0.0.1:%1/api/v2/invoices/%2/pdf").arg(port).arg(m_open)});
        // Stopped before the first comparison, because a failing QCOMPARE leaves the function at
        // once.
        m_server->stop();
        const QJsonObject data = QJsonDocument::fromJson(json).object().value("data").toObject();
        QCOMPARE(data.value("status").toString(), QStringLiteral("pdf_ready"));
        QCOMPARE(data.value("content_type").toString(), QStringLiteral("application/pdf"));
        QCOMPARE(data.value("filename").toString(), QStringLiteral("Rechnung_R1_2026.pdf"));
        QVERIFY(data.value("generated_at").toString().endsWith('Z'));

        QTemporaryDir dir;
        const QString pdf = dir.filePath("r.pdf");
        // Starts at -1 so that a program that sets no exit code is not taken for a success.
        int code = -1;
        // The shell is needed for the redirection into the file. The PDF text from the reply goes
        // in as input, so the decoding is done by a tool outside Qt.
        runOutside("sh", {"-c", QStringLiteral("base64 -d > '%1'").arg(pdf)}, data.value("pdf_base64").toString().toLatin1(), &code);
        QCOMPARE(code, 0);
        // size_bytes is the size of the decoded file, not of the longer base64 text.
        QCOMPARE(QFileInfo(pdf).size(), qint64(data.value("size_bytes").toInteger()));
        runOutside("qpdf", {"--check", pdf}, {}, &code);
        QCOMPARE(code, 0);
        // The dash makes pdftotext write to standard output instead of a file beside the PDF.
        const QByteArray text = runOutside("pdftotext", {pdf, "-"}, {}, &code);
        QCOMPARE(code, 0);
        QVERIFY2(text.contains("R1/2026"), text.constData());
        // The stay has no price to list; its period and guest still stand.
        QVERIFY(text.contains("Leistungszeitraum: 05.01.2026"));
        QVERIFY(text.contains("Anna Berg"));
    }

    // The road a client takes with curl: two halves of a payment, a date
    // in another form, a reminder past the last level.
    void paymentRoadWithCurl()
    {
        const quint16 port = TestHttp::freePort();
        QVERIFY(m_server->start(port));
        const QString base = QStringLiteral("http://127.0.0.1:%1/api/v2/invoices/%2").arg(port).arg(m_open);
        // The -d switch makes curl send a POST, so no method has to be named here.
        const auto post = [&](const QString &path, const QString &body) {
            return QJsonDocument::fromJson(runOutside("curl", {"-s", "-H", "X-API-Key: key", "-H",
                                                               "Content-Type: application/json", "-d", body, base + path}))
                .object();
        };
        QJsonObject answer = post("/payment", R"({"amount":50})");
        QCOMPARE(answer.value("data").toObject().value("remaining").toDouble(), 50.0);
        QCOMPARE(answer.value("data").toObject().value("is_fully_paid").toBool(), false);
        QVERIFY(m_sink->events.isEmpty());
        answer = post("/payment", R"({"amount":50})");
        QCOMPARE(answer.value("data").toObject().value("is_fully_paid").toBool(), true);
        QCOMPARE(m_sink->events.size(), 1);
        QCOMPARE(m_sink->events.first().first, QStringLiteral("invoice.paid"));

        // Throws the answer's body away and prints just the HTTP status, which is then the whole
        // output.
        const QByteArray status = runOutside("curl", {"-s", "-o", "/dev/null", "-w", "%{http_code}", "-H", "X-API-Key: key",
                                                      "-d", R"({"amount":5,"payment_date":"15.01.2026"})", base + "/payment"});
        QCOMPARE(status, QByteArray("400"));

        Invoice inv = stored(m_dueToday);
        // Sets the stored level to the last one, so the reminder below, sent without a level,
        // would have to be number 4.
        inv.dunning_level = 3;
        QVERIFY(m_model->invoicing().updateInvoice(inv));
        // Without -d curl would send a GET, so the method is given explicitly.
        answer = QJsonDocument::fromJson(runOutside("curl", {"-s", "-X", "POST", "-H", "X-API-Key: key",
                                                             QStringLiteral("http://127.0.0.1:%1/api/v2/invoices/%2/reminder").arg(port).arg(m_dueToday)}))
                     .object();
        QCOMPARE(answer.value("code").toInt(), 400);
        QCOMPARE(answer.value("error").toString(), QStringLiteral("Invalid reminder level. Must be 1, 2 or 3"));
        m_server->stop();
    }
};

QUELMONT_TEST_MAIN(TestInvoiceEndpoints)
#include "TestInvoiceEndpoints.moc"
