/*
 * Checks the JSON API for bookings against a small model of two rooms, two guests and three stays.
 * Before each test function, and each row of a data table, init() builds a new model, server and
 * recording sink. A test sends its request through call() and then compares up to three places:
 * the answer, the booking in the model and the events in the sink. Data tables are filled before
 * init() has run for their rows, so they write ids as markers such as %r1, which the test function
 * replaces. Two tests send requests from elsewhere, a second thread and outside programs, and need
 * this thread's event loop running meanwhile.
 */
#include "api/apiauthenticator.h"
#include "api/resourcejson.h"
#include "api/restapiserver.h"
#include "api/webhookeventsink.h"
#include "endpointfixture.h"
#include "httpclient.h"
#include "support/testmain.h"

#include "documents/invoicelinebuilder.h"
#include "fixtures/stays.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "users/auditlogger.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <thread>
#include <tuple>

namespace {

// Keeps what the server would send to webhooks, so a test can count and read the events. It takes
// no lock: trigger() is expected on the thread that runs the tests, which
// createFromAnotherThread() checks.
class RecordingSink : public WebhookEventSink
{
public:
    QList<QPair<QString, QJsonObject>> events;
    // Runs parallel to events: entry i is the thread on which event i arrived. Append to both or
    // the indexes drift apart.
    QList<QThread *> threads;
    void trigger(const QString &event, const QJsonObject &payload) override
    {
        events.append({event, payload});
        threads.append(QThread::currentThread());
    }
};

// The text carries no offset, so Qt::ISODate reads it as local time. A text that does not parse
// gives an invalid QDateTime and no error.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

} // namespace

// The booking routes, called through the server's whole road; the outside
// checks go over HTTP with curl, jq and python3.
class TestBookingEndpoints : public QObject
{
    Q_OBJECT

    std::shared_ptr<DataStore> m_model;
    // Built on m_model in init() and released before it in cleanup().
    std::unique_ptr<RestApiServer> m_server;
    // Shared with the server, so a test reads the same lists the server fills. init() puts a new
    // one in place, which is why each test starts with no events.
    std::shared_ptr<RecordingSink> m_sink;
    // Ids as the model handed them out in init(). Tests use these instead of fixed numbers; 999
    // and 9999 stand for ids that do not exist.
    int m_room1 = 0, m_room2 = 0, m_guest1 = 0, m_guest2 = 0;
    int m_stay1 = 0, m_stay2 = 0, m_cancelled = 0;

    // An answer taken apart for comparing. A body that is not a JSON object becomes an empty
    // object, so a check on a member then fails on its value and does not crash.
    struct Reply
    {
        int status = 0;
        QJsonObject body;
        // Empty when the answer has no "data", as with a refusal; reading members from it then
        // gives defaults such as 0 or an empty text. For that reason tests compare the status as
        // well.
        QJsonObject data() const { return body.value("data").toObject(); }
        QString error() const { return body.value("error").toString(); }
    };

    // Hands a request to handleRequest() on this thread, without a socket. The target is split by
    // hand, since no HTTP parser runs here: "/api/v2/bookings?page=9" gives the path
    // "/api/v2/bookings" and the query "page=9"; with no question mark the query is empty.
    Reply call(const QString &method, const QString &target, const QByteArray &body = {},
               const QString &bearer = {})
    {
        ApiRequest request;
        request.method = method;
        request.target = target;
        request.path = target.section(QLatin1Char('?'), 0, 0);
        request.query = target.section(QLatin1Char('?'), 1);
        // One credential or the other, not both: with a bearer token the API key is left out, so
        // the answer depends on the rights of the token alone.
        if (bearer.isEmpty())
            request.headers.insert("x-api-key", "key");
        else
            request.headers.insert("authorization", "Bearer " + bearer);
        // The body goes in twice, as raw bytes and as text, because ApiRequest has a field for
        // each and they have to agree.
        request.bodyBytes = body;
        request.body = QString::fromUtf8(body);
        request.valid = true;
        const ApiResponse response = m_server->handleRequest(request);
        return {response.statusCode, QJsonDocument::fromJson(response.body).object()};
    }

    // Writes to the model directly, past the routes and their checks, and returns the new id.
    // Guest 0 means the default guest, so m_guest1 must be set before the first call.
    int addBooking(int room, const char *from, const char *to, BookingStatus status = BookingStatus::Confirmed,
                   int guest = 0)
    {
        Booking b;
        b.room_id = room;
        b.guest_id = guest ? guest : m_guest1;
        b.start_date = at(from);
        b.end_date = at(to);
        b.status = status;
        return m_model->bookingService().addBooking(b);
    }

    // Runs a program without blocking this thread, which serves the writes.
    QByteArray runOutside(const QString &program, const QStringList &arguments, const QByteArray &input = {})
    {
        QProcess process;
        // Made before start(), so the end of a quick program cannot be missed.
        QSignalSpy finished(&process, &QProcess::finished);
        process.start(program, arguments);
        if (!process.waitForStarted(5000))
            qFatal("%s is missing", qPrintable(program));
        process.write(input);
        // Closing the channel gives the program its end of input. jq and "python3 -" read standard
        // input to the end and would otherwise wait until the time limit.
        process.closeWriteChannel();
        // QSignalSpy::wait() runs an event loop, unlike QProcess::waitForFinished(). The server's
        // changes are carried out on this thread, so a blocking wait would hold up the very
        // request the program is waiting on.
        if (!finished.wait(30000))
            qFatal("%s did not finish", qPrintable(program));
        return process.readAllStandardOutput();
    }

private slots:
    // Runs once, before the first init(), and turns QStandardPaths to its test locations so that
    // files found through it are kept apart from a user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // A default QSettings finds its store by the organisation name, so the name has to be set
        // before the next line writes.
        QCoreApplication::setOrganizationName("QuelmontTest");
        QSettings().setValue("rest_api/rate_limit_tier", 2);
        m_model = std::make_shared<DataStore>();
        Room r1; r1.name = "101";
        Room r2; r2.name = "102";
        m_room1 = m_model->reference().addRoom(r1);
        m_room2 = m_model->reference().addRoom(r2);
        Guest g1; g1.first_name = "Anna"; g1.last_name = "Berg";
        Guest g2; g2.is_company = true; g2.company_name = "Kranich GmbH";
        m_guest1 = m_model->guestService().addGuest(g1);
        m_guest2 = m_model->guestService().addGuest(g2);
        // The stays that the expected numbers below rest on. Room 101 has Anna from 5 to 10 March
        // and a cancelled stay of hers from 1 to 5 April; room 102 has the company, checked in,
        // from 11 to 14 March. Changing a date, room or guest here shifts the totals in
        // listFilters_data() and the conflicts in create_data(), update() and outsideClients().
        m_stay1 = addBooking(m_room1, "2026-03-05T15:00:00", "2026-03-10T11:00:00");
        m_stay2 = addBooking(m_room2, "2026-03-11T15:00:00", "2026-03-14T11:00:00", BookingStatus::CheckedIn, m_guest2);
        m_cancelled = addBooking(m_room1, "2026-04-01T15:00:00", "2026-04-05T11:00:00", BookingStatus::Cancelled);
        m_server = std::make_unique<RestApiServer>(m_model);
        // The same text that call() sends as x-api-key; the two must match or the requests are not
        // let in.
        m_server->setApiKey("key");
        m_server->setDataReady(true);
        // Set after the three bookings are in place, so the setup leaves no trace in the sink and
        // a test can compare its event count from 0.
        m_sink = std::make_shared<RecordingSink>();
        m_server->setWebhookSink(m_sink);
    }

    void cleanup()
    {
        // The server goes first because it was built on the model.
        m_server.reset();
        m_model.reset();
    }

    void bookingRepresentation()
    {
        const Reply reply = call("GET", QStringLiteral("/api/v2/bookings/%1").arg(m_stay2));
        QCOMPARE(reply.status, 200);
        const QJsonObject b = reply.data();
        // Answers carry the display name of a status, while requests take its key, such as
        // checked_in. update() and create_data() show what happens when the display name is sent
        // back.
        QCOMPARE(b.value("status").toString(), QStringLiteral("Eingecheckt"));
        QCOMPARE(b.value("start_date").toString(), QStringLiteral("2026-03-11T15:00:00"));
        // Nights are counted by date, not by full days: from 11 March 15:00 to 14 March 11:00 is
        // less than three times 24 hours, yet makes 3.
        QCOMPARE(b.value("nights").toInt(), 3);
        // The model gave the booking a portal code; it stays out of answers.
        QVERIFY(!m_model->bookingService().bookingById(m_stay2)->portal_access_code.isEmpty());
        QVERIFY(!b.contains("portal_access_code"));
        const QJsonObject guest = b.value("guest").toObject();
        QCOMPARE(guest.value("display_name").toString(), QStringLiteral("Kranich GmbH"));
        QVERIFY(!guest.contains("email")); // compact
        QCOMPARE(b.value("room").toObject().value("name").toString(), QStringLiteral("102"));
        const QJsonObject links = b.value("_links").toObject();
        QVERIFY(links.contains("guest") && links.contains("room") && links.contains("invoices"));

        QCOMPARE(call("GET", "/api/v2/bookings/999").error(), QStringLiteral("Booking not found"));

        // A compact booking and the full guest.
        const ResourceJson res(std::make_shared<const ModelData>(m_model->snapshot()));
        QVERIFY(!res.booking(*res.findBooking(m_stay1), true).contains("guest"));
        const QJsonObject anna = res.guest(*res.findGuest(m_guest1));
        QCOMPARE(anna.value("full_name").toString(), QStringLiteral("Berg, Anna"));
        QCOMPARE(anna.value("display_name").toString(), QStringLiteral("Anna Berg"));
        QCOMPARE(anna.value("booking_count").toInt(), 2); // the cancelled one counts
        // toString() gives an empty text for an empty member as well as for a missing one, so this
        // only rules out a made-up date.
        QCOMPARE(anna.value("birthday").toString(), QString());
        QCOMPARE(res.room(*res.findRoom(m_room1)).value("booking_count").toInt(), 2);
    }

    // Rows for the order in which an invoice's status is decided. The total is 119.00, held as
    // 11900 cents, and dueInDays counts from today. The first row meets three conditions at once
    // and must come out as cancelled; the second is past its due date with nothing paid, and the
    // flag alone makes it paid.
    void invoiceRepresentation_data()
    {
        QTest::addColumn<bool>("storno");
        QTest::addColumn<bool>("paidFlag");
        QTest::addColumn<int>("paidCents");
        QTest::addColumn<int>("dueInDays");
        QTest::addColumn<QString>("status");
        QTest::newRow("cancelled beats paid and overdue") << true << true << 11900 << -3 << "cancelled";
        QTest::newRow("paid flag") << false << true << 0 << -3 << "paid";
        QTest::newRow("paid in full") << false << false << 11900 << -3 << "paid";
        // The model lets a cent of rounding count as paid.
        QTest::newRow("one cent short") << false << false << 11899 << -1 << "paid";
        // 11900 - 11898 leaves 2 cents, more than the one cent let through in the row above, so
        // the past due date decides.
        QTest::newRow("two cents short, due yesterday") << false << false << 11898 << -1 << "overdue";
        QTest::newRow("due today") << false << false << 0 << 0 << "sent";
    }

    void invoiceRepresentation()
    {
        QFETCH(bool, storno);
        QFETCH(bool, paidFlag);
        QFETCH(int, paidCents);
        QFETCH(int, dueInDays);
        QFETCH(QString, status);
        Invoice invoice;
        invoice.total_amount = 11900;
        invoice.is_paid = paidFlag;
        invoice.paid_amount = paidCents;
        // Due dates lie at noon. The row "due today" therefore expects "sent" in the afternoon
        // too, which holds only if days are compared and not times.
        invoice.due_date = QDateTime(QDate::currentDate().addDays(dueInDays), QTime(12, 0));
        if (storno)
            invoice.storno_date = QDateTime::currentDateTime();
        // Position prices include VAT: 107.00 + 12.00 gives the gross 119.00, and 119.00 / 1.07 =
        // 111.2149 gives the net 111.21 after rounding. Both lines share one rate, so the invoice
        // can name it.
        invoice.positions.append(InvoicePosition("Zimmer", 107.0, 7.0, 1));
        invoice.positions.append(InvoicePosition("Frühstück", 12.0, 7.0, 1));
        // A ResourceJson without a model is enough here, as the invoice is handed in whole and
        // belongs to no stored booking.
        const QJsonObject o = ResourceJson().invoice(invoice);
        QCOMPARE(o.value("status").toString(), status);
        QCOMPARE(o.value("total_gross").toDouble(), 119.0);
        QCOMPARE(o.value("total_net").toDouble(), 111.21);
        QCOMPARE(o.value("vat_rate").toDouble(), 7.0);
        QVERIFY(!o.contains("updated_at"));
    }

    void invoiceWithMixedRates()
    {
        Invoice invoice;
        invoice.positions.append(InvoicePosition("Zimmer", 107.0, 7.0, 1));
        invoice.positions.append(InvoicePosition("Minibar", 11.9, 19.0, 1));
        const QJsonObject o = ResourceJson().invoice(invoice);
        // With 7 and 19 percent on one invoice there is no single rate to give. isNull() is false
        // for a missing member, so the answer must hold vat_rate with an explicit null.
        QVERIFY(o.value("vat_rate").isNull());
        // Each position is taken net at its own rate: 107.00 / 1.07 = 100.00 and 11.90 / 1.19 =
        // 10.00, together 110.00.
        QCOMPARE(o.value("total_net").toDouble(), 110.0);
        QCOMPARE(o.value("status").toString(), QStringLiteral("overdue")); // no due date
    }

    // total counts the matches over all pages, onPage the items in this answer. The two part on
    // "page size 0", where 3 bookings match but the size is raised to 1, and on "page beyond",
    // where page 9 is empty and still reports 3. A size of 500 is lowered to 100.
    void listFilters_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("onPage");
        QTest::newRow("none") << "" << 3 << 25 << 3;
        QTest::newRow("page size 0") << "?page_size=0" << 3 << 1 << 1;
        QTest::newRow("page size 500") << "?page_size=500" << 3 << 100 << 3;
        QTest::newRow("page beyond") << "?page=9" << 3 << 25 << 0;
        QTest::newRow("display name") << "?status=Eingecheckt" << 1 << 25 << 1;
        QTest::newRow("key is no display name") << "?status=checked_in" << 0 << 25 << 0;
        QTest::newRow("guest") << "?guest_id=%g1" << 2 << 25 << 2;
        QTest::newRow("guest 0 does not filter") << "?guest_id=0" << 3 << 25 << 3;
        QTest::newRow("room") << "?room_id=%r2" << 1 << 25 << 1;
        // from is held against the departure and to against the arrival. Room 101's stay leaves on
        // 10 March, so from=2026-03-10 keeps it and from=2026-03-11 drops it.
        QTest::newRow("from is inclusive") << "?from=2026-03-10" << 3 << 25 << 3;
        QTest::newRow("from after departure") << "?from=2026-03-11" << 2 << 25 << 2;
        // The stay in room 102 arrives on 11 March at 15:00 and still matches, so the whole day of
        // to counts, not just its midnight.
        QTest::newRow("to is inclusive") << "?to=2026-03-11" << 2 << 25 << 2;
        QTest::newRow("empty filter does not filter") << "?guest_id=&from=" << 3 << 25 << 3;
    }

    // A filter that is not what it takes answers 400 naming it, never the
    // whole list.
    void listRefusesBadFilters_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("field");
        QTest::newRow("guest as text") << "?guest_id=abc" << "guest_id";
        QTest::newRow("guest with SQL") << "?guest_id=1%20OR%201%3D1" << "guest_id";
        QTest::newRow("negative room") << "?room_id=-1" << "room_id";
        // 99999999999 lies beyond 2147483647, the largest int. It has to be refused, since cutting
        // it down to an int would filter by some other room.
        QTest::newRow("room beyond int") << "?room_id=99999999999" << "room_id";
        QTest::newRow("to no date") << "?to=x" << "to";
        QTest::newRow("from no date") << "?from=2026-13-01" << "from";
        QTest::newRow("search too long") << "?q=" + QString(501, 'a') << "q";
        QTest::newRow("status too long") << "?status=" + QString(501, 'a') << "status";
    }

    void listRefusesBadFilters()
    {
        QFETCH(QString, query);
        QFETCH(QString, field);
        const Reply reply = call("GET", "/api/v2/bookings" + query);
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.body.value("field").toString(), field);
        QVERIFY2(reply.error().contains(field), qPrintable(reply.error()));
        // Without this a refusal could still carry bookings along with its error.
        QVERIFY(!reply.body.contains("data"));
    }

    void listFilters()
    {
        QFETCH(QString, query);
        QFETCH(int, total);
        QFETCH(int, pageSize);
        QFETCH(int, onPage);
        // Replaced before the request is built, so the server sees plain ids. A marker misspelt in
        // a row would reach it as text.
        query.replace("%g1", QString::number(m_guest1)).replace("%r2", QString::number(m_room2));
        const Reply reply = call("GET", "/api/v2/bookings" + query);
        QCOMPARE(reply.status, 200);
        // The list is wrapped twice: the answer's "data" holds an object with "meta", "_links" and
        // a second "data", which is the array of bookings.
        const QJsonObject meta = reply.data().value("meta").toObject();
        QCOMPARE(meta.value("total").toInt(), total);
        QCOMPARE(meta.value("page_size").toInt(), pageSize);
        // Holds for the empty page as well as for the full ones.
        QVERIFY(meta.value("total_pages").toInt() >= 1);
        const QJsonArray items = reply.data().value("data").toArray();
        QCOMPARE(items.size(), onPage);
        for (const QJsonValue &item : items)
            QVERIFY(item.toObject().value("_links").toObject().contains("self"));
        QVERIFY(reply.data().value("_links").toObject().contains("self"));
    }

    void create_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        // %r1, %g1: room 101 and Anna; room 101 holds 5.-10. March and a
        // cancelled 1.-5. April.
        QTest::newRow("back to back") << R"({"room_id":%r1,"guest_id":%g1,"start_date":"2026-03-10T15:00:00","end_date":"2026-03-12T11:00:00"})" << 201 << "";
        // Lies inside the cancelled stay of 1 to 5 April, which no longer holds the room.
        QTest::newRow("on a cancelled stay") << R"({"room_id":%r1,"guest_id":%g1,"start_date":"2026-04-02T15:00:00","end_date":"2026-04-03T11:00:00"})" << 201 << "";
        QTest::newRow("overlap") << R"({"room_id":%r1,"guest_id":%g1,"start_date":"2026-03-09T15:00:00","end_date":"2026-03-12T11:00:00"})" << 409 << "Room is not available for the requested period";
        QTest::newRow("end equals start") << R"({"room_id":%r1,"guest_id":%g1,"start_date":"2026-05-01T15:00:00","end_date":"2026-05-01T15:00:00"})" << 400 << "start_date must be before end_date";
        QTest::newRow("room as text") << R"({"room_id":"%r1","guest_id":%g1,"start_date":"2026-05-01T15:00:00","end_date":"2026-05-02T11:00:00"})" << 400 << "Invalid room_id: must be a whole number";
        // 2147483648 is one more than the largest int, so it fails on its range and not as an
        // unknown room.
        QTest::newRow("room beyond int") << R"({"room_id":2147483648,"guest_id":%g1,"start_date":"2026-05-01T15:00:00","end_date":"2026-05-02T11:00:00"})" << 400 << "Invalid room_id: must be from 0 to 2147483647";
        // 0 is inside the range the row above names, but counts as not given: the error is the one
        // for missing fields, not "Room not found".
        QTest::newRow("room 0") << R"({"room_id":0,"guest_id":%g1,"start_date":"2026-05-01T15:00:00","end_date":"2026-05-02T11:00:00"})" << 400 << "Missing required fields: room_id, guest_id, start_date, end_date";
        QTest::newRow("bad date") << R"({"room_id":%r1,"guest_id":%g1,"start_date":"1. Mai","end_date":"2026-05-02T11:00:00"})" << 400 << "Invalid date format. Use ISO 8601 (YYYY-MM-DDTHH:MM:SS)";
        QTest::newRow("no room") << R"({"room_id":9999,"guest_id":%g1,"start_date":"2026-05-01T15:00:00","end_date":"2026-05-02T11:00:00"})" << 404 << "Room not found";
        QTest::newRow("no guest") << R"({"room_id":%r1,"guest_id":9999,"start_date":"2026-05-01T15:00:00","end_date":"2026-05-02T11:00:00"})" << 404 << "Guest not found";
        QTest::newRow("display name as status") << R"({"room_id":%r1,"guest_id":%g1,"start_date":"2026-05-01T15:00:00","end_date":"2026-05-02T11:00:00","status":"Storniert"})" << 400 << "Invalid status";
        QTest::newRow("status not a text") << R"({"room_id":%r1,"guest_id":%g1,"start_date":"2026-05-01T15:00:00","end_date":"2026-05-02T11:00:00","status":6})" << 400 << "Invalid status";
        // Well-formed JSON, but an array; the route needs an object.
        QTest::newRow("array body") << "[]" << 400 << "Invalid JSON body";
        // 10000 characters of notes are still taken; badValuesAreRefused() sends 10001 and expects
        // a refusal. arg() fills %1 only, since %r1 and %g1 have no digit right after the percent
        // sign, so they stay for create() to replace.
        QTest::newRow("notes at their limit, currency in small letters")
            << QStringLiteral(R"({"room_id":%r1,"guest_id":%g1,"start_date":"2026-05-01T15:00:00","end_date":"2026-05-02T11:00:00","currency_code":"chf","notes":"%1"})")
                   .arg(QString(10000, QLatin1Char('n')))
            << 201 << "";
    }

    // A body without a price: the booking is stored at its rates, each
    // night at its own, and its invoice bills them so.
    void createWithoutAPriceTakesTheRates()
    {
        const int room = Fixtures::seasonChangeRoom(*m_model);
        const QString body = QStringLiteral(R"({"room_id":%1,"guest_id":%2,"start_date":"2026-03-29T15:00:00","end_date":"2026-04-03T11:00:00"})")
                                 .arg(room)
                                 .arg(m_guest1);
        const Reply reply = call("POST", "/api/v2/bookings", body.toUtf8());
        QCOMPARE(reply.status, 201);
        const Booking *stored = m_model->bookingService().bookingById(reply.data().value("id").toInt());
        QVERIFY(stored);
        // Five nights: 29, 30 and 31 March at 105.00 and 1 and 2 April at 140.00. 3 x 105 + 2 x
        // 140 = 595.00, stored as 59500 cents.
        QCOMPARE(stored->stayPriceCents(), qint64(59500));
        // The average, 59500 / 5 = 11900 cents, a price that no single night has. Billing five
        // nights from it would give the right sum but hide the two rates, so the lines below are
        // checked one by one.
        QCOMPARE(stored->price_per_night, qint64(11900));
        const QList<InvoicePosition> lines = InvoiceLineBuilder::fromBooking(m_model.get(), *stored);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).amount, 3.0);
        QCOMPARE(lines.at(0).unitPrice(), 105.0);
        QCOMPARE(lines.at(1).amount, 2.0);
        QCOMPARE(lines.at(1).unitPrice(), 140.0);
        QCOMPARE(lines.at(1).totalAmount(), 280.0);
    }

    void create()
    {
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        body.replace("%r1", QString::number(m_room1)).replace("%g1", QString::number(m_guest1));
        // Taken before the call so that the test sees a refusal that stores a booking anyway.
        const int before = m_model->bookingCount();
        const Reply reply = call("POST", "/api/v2/bookings", body.toUtf8());
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.error(), error);
        QCOMPARE(m_model->bookingCount(), before + (status == 201 ? 1 : 0));
        // Compared at once, without waiting: for a request made on this thread the event must be
        // in the sink by the time call() returns.
        QCOMPARE(m_sink->events.size(), status == 201 ? 1 : 0);
        if (status == 201) {
            QCOMPARE(m_sink->events.first().first, QStringLiteral("booking.created"));
            QVERIFY(!m_sink->events.first().second.contains("portal_access_code"));
            QVERIFY(!reply.data().contains("portal_access_code"));
            // Picks out the one row that sends a currency; "chf" must be stored in capitals.
            if (body.contains("currency_code"))
                QCOMPARE(m_model->bookingService().bookingById(reply.data().value("id").toInt())->currency_code,
                         QStringLiteral("CHF"));
        }
    }

    // From a connection's thread the change runs on this one and the
    // answer is written on the caller's: the bytes of the booking's own read
    // (but the status), and the event reaches the sink on this thread.
    void createFromAnotherThread()
    {
        ApiRequest request;
        request.method = "POST";
        request.target = request.path = "/api/v2/bookings";
        request.headers.insert("x-api-key", "key");
        // Only bodyBytes is filled here, not the text form that call() sets too, so the create has
        // to read its JSON from the bytes.
        request.bodyBytes = QStringLiteral(R"({"room_id":%1,"guest_id":%2,"start_date":"2026-07-01T15:00:00","end_date":"2026-07-03T11:00:00"})")
                                .arg(m_room1).arg(m_guest2).toUtf8();
        request.valid = true;
        ApiResponse created;
        std::atomic<bool> done{false};
        // created is written by the worker and read here only after done is seen and the thread is
        // joined, so it needs no lock.
        std::thread worker([&] {
            created = m_server->handleRequest(request);
            done = true;
        });
        // Must come before join(). QTRY_VERIFY keeps handling events while it waits, and the
        // worker's change needs this thread to do so; joining first would leave each thread
        // waiting for the other.
        QTRY_VERIFY(done);
        worker.join();
        QCOMPARE(created.statusCode, 201);
        // The event may arrive after the answer does, so this waits for it, where create()
        // compares directly.
        QTRY_COMPARE(m_sink->events.size(), 1);
        QCOMPARE(m_sink->threads.first(), QThread::currentThread());

        const int id = QJsonDocument::fromJson(created.body).object().value("data").toObject().value("id").toInt();
        request.method = "GET";
        request.target = request.path = QStringLiteral("/api/v2/bookings/%1").arg(id);
        request.bodyBytes.clear();
        const ApiResponse read = m_server->handleRequest(request);
        QCOMPARE(read.statusCode, 200);
        // Byte for byte, so a created booking has to be written with the same members in the same
        // order as one that is read. A member added to only one of the two paths fails here.
        QCOMPARE(created.body, read.body);
        QCOMPARE(created.headers.value("Content-Type"), read.headers.value("Content-Type"));
        QJsonObject payload = QJsonDocument::fromJson(read.body).object().value("data").toObject();
        // An event holds what a read holds, less the links.
        payload.remove("_links");
        QCOMPARE(m_sink->events.first().first, QStringLiteral("booking.created"));
        QCOMPARE(m_sink->events.first().second, payload);
        QCOMPARE(payload.value("guest").toObject().value("display_name").toString(), QStringLiteral("Kranich GmbH"));
    }

    void createReadsMembers()
    {
        // Values that are put right and not refused: the status is trimmed and read without regard
        // to case, and 0 adults becomes 1. A negative number of adults is refused, see
        // badValuesAreRefused_data().
        const QString body = QStringLiteral(R"({"room_id":%1,"guest_id":%2,"start_date":"2026-06-01T15:00:00","end_date":"2026-06-03T11:00:00","status":" CHECKED_IN ","adults":0,"children":2,"price_per_night":80.5})")
                                 .arg(m_room2).arg(m_guest1);
        const Reply reply = call("POST", "/api/v2/bookings", body.toUtf8());
        QCOMPARE(reply.status, 201);
        const Booking *b = m_model->bookingService().bookingById(reply.data().value("id").toInt());
        QVERIFY(b);
        QCOMPARE(b->status, BookingStatus::CheckedIn);
        QCOMPARE(b->adults, 1);
        QCOMPARE(b->children, 2);
        QCOMPARE(b->price_per_night, qint64(8050));
        // Two nights at 80.50 make 161.00. The price comes in and goes out in whole units with
        // decimals, while the model keeps it as 8050 cents.
        QCOMPARE(reply.data().value("total_price").toDouble(), 161.0);
    }

    void update()
    {
        const QString path = QStringLiteral("/api/v2/bookings/%1").arg(m_cancelled);
        // GET then PUT the same object back: still cancelled.
        const QJsonObject got = call("GET", path).data();
        Reply reply = call("PUT", path, QJsonDocument(got).toJson());
        QCOMPARE(reply.status, 400); // its "status" is a display name
        QCOMPARE(reply.error(), QStringLiteral("Invalid status"));
        // The object still has members that only an answer uses, such as nights, guest and _links.
        // PUT must pass over them, so that a client can read, edit and send back.
        QJsonObject sentBack = got;
        // null means "leave as it is". The booking therefore stays cancelled, while the notes
        // beside it change.
        sentBack.insert("status", QJsonValue::Null);
        sentBack.insert("notes", "neu");
        reply = call("PUT", path, QJsonDocument(sentBack).toJson());
        QCOMPARE(reply.status, 200);
        QCOMPARE(m_model->bookingService().bookingById(m_cancelled)->status, BookingStatus::Cancelled);
        QCOMPARE(m_model->bookingService().bookingById(m_cancelled)->notes, QStringLiteral("neu"));

        const QString stay2 = QStringLiteral("/api/v2/bookings/%1").arg(m_stay2);
        // Onto the days of another stay of room 101.
        reply = call("PUT", stay2, QStringLiteral(R"({"room_id":%1,"start_date":"2026-03-08T15:00:00"})").arg(m_room1).toUtf8());
        QCOMPARE(reply.status, 409);
        reply = call("PUT", stay2, R"({"end_date":"morgen"})");
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.error(), QStringLiteral("Invalid date format. Use ISO 8601 (YYYY-MM-DDTHH:MM:SS)"));
        // Compared with the stored start, 11 March 15:00, as the body has none. The same day at
        // 10:00 is earlier, so the order is wrong.
        reply = call("PUT", stay2, R"({"end_date":"2026-03-11T10:00:00"})");
        QCOMPARE(reply.error(), QStringLiteral("start_date must be before end_date"));
        QCOMPARE(call("PUT", "/api/v2/bookings/999", "{}").error(), QStringLiteral("Booking not found"));
        // A good member ahead of a bad one. The body is taken whole or not at all: adults must
        // still be 1 afterwards, though 3 was a valid value.
        reply = call("PUT", stay2, R"({"adults":3,"room_id":"x"})");
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.body.value("field").toString(), QStringLiteral("room_id"));
        QCOMPARE(m_model->bookingService().bookingById(m_stay2)->adults, 1);
        reply = call("PUT", stay2, R"({"adults":3,"room_id":null})");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.data().value("adults").toInt(), 3);
        QCOMPARE(reply.data().value("room_id").toInt(), m_room2);
        // Two changes went through above and neither raised an event. Cancelling through DELETE
        // does raise one, see cancelAndRemove().
        QVERIFY(m_sink->events.isEmpty());
    }

    // A value of the wrong type or out of range is a 400 naming the member,
    // on every route that takes a booking body, and nothing is stored.
    void badValuesAreRefused_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("members");
        QTest::addColumn<QString>("field");
        // Each case holds the members as JSON text and the field the refusal must name. With the
        // long notes they run on four routes, 4 x 11 = 44 rows, and the four single rows at the
        // end make 48.
        const QList<std::tuple<const char *, const char *, const char *>> cases{
            {"negative adults", R"("adults":-5)", "adults"},
            {"adults as text", R"("adults":"two")", "adults"},
            {"adults with a fraction", R"("adults":1.5)", "adults"},
            {"negative price", R"("price_per_night":-100)", "price_per_night"},
            {"price as text", R"("price_per_night":"abc")", "price_per_night"},
            {"a million children", R"("children":1000000)", "children"},
            {"over the room's capacity", R"("adults":2,"children":2)", "children"},
            {"date as number", R"("end_date":20260702)", "end_date"},
            {"date that does not parse", R"("start_date":"2026-02-30T15:00:00")", "start_date"},
            {"notes as number", R"("notes":5)", "notes"},
        };
        // Texts are held to a length, as only the body's size held them before.
        const QString longNotes = QStringLiteral(R"("notes":"%1")").arg(QString(10001, QLatin1Char('x')));
        const QString longCurrency = QStringLiteral(R"("currency_code":"%1")").arg(QString(4000, QLatin1Char('E')));
        for (const char *route : {"create", "change", "bulk create", "bulk change"}) {
            for (const auto &[name, members, field] : cases)
                QTest::addRow("%s: %s", route, name) << route << members << field;
            QTest::addRow("%s: notes of 10001 characters", route) << route << longNotes << "notes";
        }
        QTest::newRow("create: currency of 4000 letters") << "create" << longCurrency << "currency_code";
        QTest::newRow("change: currency not a code") << "change" << R"("currency_code":"E1")" << "currency_code";
        QTest::newRow("create: negative agent") << "create" << R"("agent_id":-1)" << "agent_id";
        QTest::newRow("change: commission as percent") << "change" << R"("commission_rate":15)" << "commission_rate";
    }

    void badValuesAreRefused()
    {
        QFETCH(QString, route);
        QFETCH(QString, members);
        QFETCH(QString, field);
        // Room 102 sleeps three.
        RoomType type;
        type.name = "Dreibett";
        type.max_capacity = 3;
        // A copy is changed and handed back through updateRoom(). The type must be added first,
        // since the room refers to it by the id that addRoomType() returns.
        Room room = *m_model->reference().roomById(m_room2);
        room.room_type_id = m_model->reference().addRoomType(type);
        QVERIFY(m_model->reference().updateRoom(room));
        // A copy and not the pointer, as the pointer would show the booking after the request and
        // the comparison would prove nothing.
        const Booking before = *m_model->bookingService().bookingById(m_stay2);
        const int count = m_model->bookingCount();

        const QString stay = QStringLiteral(R"("room_id":%1,"guest_id":%2,"start_date":"2026-07-01T15:00:00","end_date":"2026-07-03T11:00:00")")
                                 .arg(m_room2).arg(m_guest1);
        // The bad member comes last, so it replaces the good one before it.
        const QString item = (route.contains("create") ? "{" + stay + "," : QStringLiteral(R"({"id":%1,)").arg(m_stay2)) + members + "}";
        Reply reply;
        if (route == "create")
            reply = call("POST", "/api/v2/bookings", item.toUtf8());
        else if (route == "change")
            reply = call("PUT", QStringLiteral("/api/v2/bookings/%1").arg(m_stay2), item.toUtf8());
        else
            reply = call("POST", "/api/v2/bookings/bulk",
                         QStringLiteral(R"({"operation":"%1","items":[%2]})")
                             .arg(route == "bulk create" ? "create" : "update", item).toUtf8());
        QCOMPARE(reply.status, 400);
        // A single route puts the error at the top of the answer, a bulk route in its list of
        // errors by item. The bulk status is 400 here because its one item failed.
        const QJsonObject error = route.startsWith("bulk")
            ? reply.data().value("errors").toArray().first().toObject() : reply.body;
        QCOMPARE(error.value("field").toString(), field);
        // The date message is the same for start_date and end_date and names neither, so for dates
        // only the "field" member tells which one was wrong.
        if (!error.value("error").toString().startsWith("Invalid date format"))
            QVERIFY2(error.value("error").toString().contains(field), qPrintable(error.value("error").toString()));
        QCOMPARE(m_model->bookingCount(), count);
        const Booking *after = m_model->bookingService().bookingById(m_stay2);
        QCOMPARE(after->adults, before.adults);
        QCOMPARE(after->children, before.children);
        QCOMPARE(after->price_per_night, before.price_per_night);
        QCOMPARE(after->notes, before.notes);
        QCOMPARE(after->end_date, before.end_date);
        QVERIFY(m_sink->events.isEmpty());
    }

    void cancelAndRemove()
    {
        // Attached just before the DELETE, so it counts the signals of that one request: a
        // cancellation must tell the model's listeners once, not once per step.
        QSignalSpy changed(m_model.get(), &DataStore::changed);
        Reply reply = call("DELETE", QStringLiteral("/api/v2/bookings/%1").arg(m_stay1));
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.data().value("cancelled").toBool(), true);
        QCOMPARE(m_model->bookingService().bookingById(m_stay1)->status, BookingStatus::Cancelled);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(m_sink->events.size(), 1);
        QCOMPARE(m_sink->events.first().first, QStringLiteral("booking.updated"));
        QCOMPARE(m_sink->events.first().second.value("cancelled").toBool(), true);
        QCOMPARE(m_sink->events.first().second.value("status").toString(), QStringLiteral("Storniert"));
        // The trail names the API client, not whoever sits at the window.
        const QList<AuditLogEntry> trail = AuditLogger::instance().entriesForEntity(AuditEntity::Booking, m_stay1);
        QVERIFY(!trail.isEmpty());
        QCOMPARE(trail.last().action, AuditAction::Cancel);
        QVERIFY(trail.last().username.startsWith("api:"));
        // 4 is the length of "api:".
        QCOMPARE(trail.last().username.size(), 4 + 32);

        Invoice invoice;
        // An invoice on the booking that is about to be removed, to see that it outlives the
        // booking.
        invoice.booking_id = m_stay2;
        const int invoiceId = m_model->invoicing().addInvoice(invoice);
        // The value is compared with case, so TRUE falls back to cancelling and the booking is
        // still there for the next call.
        reply = call("DELETE", QStringLiteral("/api/v2/bookings/%1?force=TRUE").arg(m_stay2));
        QVERIFY(reply.data().value("cancelled").toBool()); // only "true" removes
        reply = call("DELETE", QStringLiteral("/api/v2/bookings/%1?force=true").arg(m_stay2));
        QCOMPARE(reply.data().value("deleted").toBool(), true);
        QVERIFY(!m_model->bookingService().bookingById(m_stay2));
        // The invoice stays and its link is set to 0, so it does not point to a booking that is
        // gone.
        QCOMPARE(m_model->invoicing().invoiceById(invoiceId)->booking_id, 0);
        // One event from the first stay and one more from the two requests on the second, so
        // cancelling and then removing does not raise two.
        QCOMPARE(m_sink->events.size(), 2);
        QCOMPARE(call("DELETE", "/api/v2/bookings/999").status, 404);

        // Set last, since the calls above use the API key. The same token is refused with 403 for
        // DELETE and for a bulk cancel, but an update gets past that check and ends in 400, so the
        // right needed depends on the operation inside the bulk body.
        m_server->setOAuth2Server(std::make_shared<EndpointFixture::Tokens>());
        QCOMPARE(call("DELETE", QStringLiteral("/api/v2/bookings/%1").arg(m_stay1), {}, "tok.write").status, 403);
        QCOMPARE(call("POST", "/api/v2/bookings/bulk", R"({"operation":"cancel","items":[1]})", "tok.write").status, 403);
        QCOMPARE(call("POST", "/api/v2/bookings/bulk", R"({"operation":"update","items":[{"id":1}]})", "tok.write").status, 400);
    }

    void bulk_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("successes");
        QTest::addColumn<QStringList>("errors");
        // The operation is read without regard to case. The second item lacks its end_date and
        // fails alone; the third still goes in, arriving on the day the first one leaves. Some
        // items passed and some failed, hence 207.
        QTest::newRow("three creates, one bad")
            << R"({"operation":"CREATE","items":[{"room_id":%r2,"guest_id":%g1,"start_date":"2026-07-01T15:00:00","end_date":"2026-07-03T11:00:00"},{"room_id":%r2,"guest_id":%g1,"start_date":"2026-07-05T15:00:00"},{"room_id":%r2,"guest_id":%g1,"start_date":"2026-07-03T15:00:00","end_date":"2026-07-04T11:00:00"}]})"
            << 207 << 2 << QStringList{"Missing required fields"};
        // Items are handled in order and each is checked against those stored before it: the
        // second, from 2 July, meets the first, which runs to 3 July.
        QTest::newRow("overlap with an earlier item")
            << R"({"operation":"create","items":[{"room_id":%r2,"guest_id":%g1,"start_date":"2026-07-01T15:00:00","end_date":"2026-07-03T11:00:00"},{"room_id":%r2,"guest_id":%g1,"start_date":"2026-07-02T15:00:00","end_date":"2026-07-04T11:00:00"}]})"
            << 207 << 1 << QStringList{"Room is not available for the requested period"};
        // Four items, four errors, in the order of the items. None went through, so the answer is
        // 400 and not 207. The last item, 7, is no object.
        QTest::newRow("create checks like the single route")
            << R"({"operation":"create","items":[{"room_id":9999,"guest_id":%g1,"start_date":"2026-07-01T15:00:00","end_date":"2026-07-03T11:00:00"},{"room_id":%r2,"guest_id":%g1,"start_date":"2026-07-03T15:00:00","end_date":"2026-07-01T11:00:00"},{"room_id":%r2,"guest_id":%g1,"start_date":"x","end_date":"2026-07-01T11:00:00"},7]})"
            << 400 << 0 << QStringList{"Room not found", "start_date must be before end_date", "Invalid date format. Use ISO 8601 (YYYY-MM-DDTHH:MM:SS)", "Invalid item format"};
        QTest::newRow("update: room as text")
            << R"({"operation":"update","items":[{"id":%s1,"room_id":"%r2"},{"id":%s1,"notes":"ok"},{"id":999}]})"
            << 207 << 1 << QStringList{"Invalid room_id: must be a whole number", "Booking not found"};
        // For delete an item may be a bare id or an object with one. The first item removes the
        // booking, so the second no longer finds it; "7" is a text and is refused, and an id of 0
        // counts as not given.
        QTest::newRow("delete twice, mixed forms")
            << R"({"operation":"delete","items":[%s1,{"id":%s1},"7",{"id":0}]})"
            << 207 << 1 << QStringList{"Failed to delete booking", "Invalid id: must be a whole number", "Missing booking id"};
        QTest::newRow("update: id as text")
            << R"({"operation":"update","items":[{"id":"%s1","notes":"x"},{"id":1.5},{"notes":"x"}]})"
            << 400 << 0 << QStringList{"Invalid id: must be a whole number", "Invalid id: must be a whole number", "Missing booking id"};
        QTest::newRow("cancel") << R"({"operation":"cancel","items":[%s1,999]})"
            << 207 << 1 << QStringList{"Booking not found"};
    }

    void bulk()
    {
        QFETCH(QString, body);
        QFETCH(int, status);
        QFETCH(int, successes);
        QFETCH(QStringList, errors);
        body.replace("%r2", QString::number(m_room2)).replace("%g1", QString::number(m_guest1))
            .replace("%s1", QString::number(m_stay1));
        const Reply reply = call("POST", "/api/v2/bookings/bulk", body.toUtf8());
        QCOMPARE(reply.status, status);
        // A mixed result of 207 still says success; only the rows in which no item went through
        // say false.
        QCOMPARE(reply.body.value("success").toBool(), status != 400);
        QCOMPARE(reply.data().value("success_count").toInt(), successes);
        QCOMPARE(reply.data().value("error_count").toInt(), errors.size());
        QStringList got;
        for (const QJsonValue &e : reply.data().value("errors").toArray())
            got << e.toObject().value("error").toString();
        // Compares the whole list, so both the texts and their order have to match the items.
        QCOMPARE(got, errors);
        // The row that sends "CREATE" must get "create" back; for the others the comparison holds
        // as they were sent.
        QCOMPARE(reply.data().value("operation").toString(), reply.data().value("operation").toString().toLower());
        // Bulk changes raise no events, even for items that went through, unlike the single create
        // and cancel.
        QVERIFY(m_sink->events.isEmpty());
    }

    void bulkRefusals()
    {
        // Wrong in two ways: 101 items and an unknown operation. The expected error is the one
        // about the count, so the count is checked first.
        QString many = R"({"operation":"nothing","items":[)";
        for (int i = 0; i < 101; ++i)
            many += i ? ",1" : "1";
        many += "]}";
        QCOMPARE(call("POST", "/api/v2/bookings/bulk", many.toUtf8()).error(), QStringLiteral("Bulk operations require 1-100 items"));
        // Missing items count as none and get the same message as too many.
        QCOMPARE(call("POST", "/api/v2/bookings/bulk", R"({"operation":"create"})").error(), QStringLiteral("Bulk operations require 1-100 items"));
        QCOMPARE(call("POST", "/api/v2/bookings/bulk", R"({"operation":"move","items":[1]})").error(),
                 QStringLiteral("Invalid operation. Supported: create, update, delete, cancel"));
        // A member of the wrong type is named, not read as empty.
        const struct
        {
            const char *body;
            const char *field;
            const char *error;
        } wrong[] = {
            {R"({"operation":["delete"],"items":[1]})", "operation", "Invalid operation. Supported: create, update, delete, cancel"},
            {R"({"items":[1]})", "operation", "Invalid operation. Supported: create, update, delete, cancel"},
            {R"({"operation":"delete","items":{"id":1}})", "items", "Bulk operations require 1-100 items"},
            {R"({"operation":"delete","items":"1"})", "items", "Bulk operations require 1-100 items"},
        };
        for (const auto &row : wrong) {
            const Reply reply = call("POST", "/api/v2/bookings/bulk", row.body);
            QCOMPARE(reply.status, 400);
            QCOMPARE(reply.body.value("field").toString(), QString::fromLatin1(row.field));
            QCOMPARE(reply.error(), QString::fromLatin1(row.error));
        }
        // The model stays untouched by the refusals.
        QCOMPARE(m_model->bookingCount(), 3);
    }

    // Outside clients over HTTP: curl and python3's http.client, jq on the
    // answers.
    void outsideClients()
    {
        const quint16 port = TestHttp::freePort();
        QVERIFY(m_server->start(port));
        const QString base = QStringLiteral("http://127.0.0.1:%1/api/v2").arg(port);
        const QString create = QStringLiteral(R"({"room_id":%1,"guest_id":%2,"start_date":"2026-03-10T15:00:00","end_date":"2026-03-11T11:00:00"})")
                                   .arg(m_room1).arg(m_guest1);
        QByteArray out = runOutside("curl", {"-s", "-o", "/dev/null", "-w", "%{http_code}", "-H", "X-API-Key: key",
                                             "-H", "Content-Type: application/json", "-d", create, base + "/bookings"});
        QCOMPARE(out, QByteArray("201"));
        // No wait is needed: runOutside() ran the event loop until curl had its answer, and the
        // event came in during that time.
        QCOMPARE(m_sink->events.size(), 1);

        // Moves the stay of room 102 to room 101 from 6 to 8 March, inside the stay of 5 to 10
        // March, so the answer must be 409. Unlike curl above, it sends no Content-Type header.
        const QByteArray script = QStringLiteral(R"PY(
import http.client, json
c = http.client.HTTPConnection("127.0.0.1", %1)
c.request("PUT", "/api/v2/bookings/%2", body=json.dumps({"room_id": %3, "start_date": "2026-03-06T15:00:00", "end_date": "2026-03-08T11:00:00"}), headers={"X-API-Key": "key"})
r = c.getresponse(); print(r.status, json.loads(r.read())["error"])
)PY").arg(port).arg(m_stay2).arg(m_room1).toUtf8();
        out = runOutside("python3", {"-"}, script);
        QCOMPARE(out.trimmed(), QByteArray("409 Room is not available for the requested period"));

        // No answer of the list carries an access code.
        const QByteArray list = runOutside("curl", {"-s", "-H", "X-API-Key: key", base + "/bookings?page_size=100"});
        // ".." walks through the whole answer at any depth, so a code inside a nested guest or
        // room object would be counted too.
        out = runOutside("jq", {"[.. | objects | select(has(\"portal_access_code\"))] | length"}, list);
        QCOMPARE(out.trimmed(), QByteArray("0"));
        out = runOutside("jq", {".data.meta.total"}, list);
        // The three stays from init() and the one curl created; the refused PUT added none.
        QCOMPARE(out.trimmed(), QByteArray("4"));
        m_server->stop();
    }
};

// Q_OBJECT stands in a .cpp file here, so the .moc file has to be included at its end; without it
// the class has no meta-object and the test slots cannot be found by name.
QUELMONT_TEST_GUILESS_MAIN(TestBookingEndpoints)
#include "TestBookingEndpoints.moc"
