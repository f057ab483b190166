/*
 * Sends requests for guest routes to a RestApiServer and checks the reply together with what is
 * left behind in the model, the audit trail and the recording webhook sink. Qt Test runs init()
 * and cleanup() around every test function and every data row, so each row starts from the same
 * four guests and three bookings, and the expected totals and names follow from that seed. A slot
 * ending in _data fills the table which the slot of the same name fetches row by row. Requests go
 * through call(), while set-up and after-checks talk to the model directly.
 */
#include "endpointfixture.h"
#include "api/resourcejson.h"
#include "httpclient.h"
#include "support/testmain.h"

#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "users/auditlogger.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

using namespace EndpointFixture;

// The guest routes through the server's whole road; the CSV is read back
// by python3's csv module.
class TestGuestEndpoints : public QObject
{
    Q_OBJECT

    std::shared_ptr<DataStore> m_model;
    // Built on m_model, and therefore released before it in cleanup().
    std::unique_ptr<RestApiServer> m_server;
    // The server gets the same object through setWebhookSink(), so the tests read here what the
    // server emitted. A new one per init() means the event list starts empty.
    std::shared_ptr<RecordingSink> m_sink;
    // Ids as the model handed them out in init(). Tests use these instead of literal numbers, so
    // they do not depend on how ids are assigned.
    int m_room = 0, m_anna = 0, m_kranich = 0, m_otto = 0, m_lone = 0;

    // The namespace has to be spelled out in the body: this member hides the fixture's function of
    // the same name, and an unqualified call would find only the member.
    Reply call(const QString &method, const QString &target, const QByteArray &body = {}, const QString &bearer = {})
    {
        return EndpointFixture::call(*m_server, method, target, body, bearer);
    }

    // Takes a copy, so the caller's Guest keeps the values it was written with and can serve as
    // the expected side of a comparison. The id to go on with is the returned one.
    int addGuest(Guest g) { return m_model->guestService().addGuest(g); }

    // Books two days in the one seeded room, starting at an ISO date and time. The calls here
    // start on the first of different months, so no two stays in that room overlap; keep that when
    // adding more.
    int addBooking(int guest, const char *from, BookingStatus status = BookingStatus::Confirmed)
    {
        Booking b;
        b.room_id = m_room;
        b.guest_id = guest;
        b.start_date = QDateTime::fromString(QString::fromLatin1(from), Qt::ISODate);
        b.end_date = b.start_date.addDays(2);
        b.status = status;
        return m_model->bookingService().addBooking(b);
    }

    // Walks the entries from the back, so the last matching one in the list wins. The logger is a
    // shared instance that init() does not clear, and guest ids may come up again with each new
    // model. With no match the result is empty, which makes the callers' startsWith("api:") checks
    // fail.
    QString lastAuditUser(int guestId, AuditAction action)
    {
        const QList<AuditLogEntry> trail = AuditLogger::instance().entriesForEntity(AuditEntity::Guest, guestId);
        for (auto it = trail.crbegin(); it != trail.crend(); ++it)
            if (it->action == action)
                return it->username;
        return {};
    }

private slots:
    // Runs once, ahead of the first init(), so that code asking QStandardPaths for a folder gets a
    // test location and not the user's own data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // Must precede the QSettings() below, since a default-constructed QSettings takes its
        // storage place from the application's organization name. The value is written before the
        // server is constructed further down.
        QCoreApplication::setOrganizationName("QuelmontTest");
        QSettings().setValue("rest_api/rate_limit_tier", 2);
        m_model = std::make_shared<DataStore>();
        Room room;
        room.name = "101";
        m_room = m_model->reference().addRoom(room);
        // The search rows in list_data() lean on these values: "berg" occurs in two last names,
        // while the postal code, the city, the company name and the phone number each belong to
        // one guest. Giving another guest a similar value changes the expected totals.
        Guest anna; anna.first_name = "Anna"; anna.last_name = "Berg"; anna.email = "anna@example.org";
        anna.zip = "10115"; anna.city = "Berlin"; anna.birthday = QDate(1980, 5, 4);
        Guest kranich; kranich.is_company = true; kranich.company_name = "Kranich GmbH"; kranich.city = "Köln";
        Guest otto; otto.first_name = "Otto"; otto.last_name = "Berger"; otto.phone = "+49 30 123";
        // Stays without a booking, which is what lets deletion() see a real removal.
        Guest lone; lone.first_name = "Lea"; lone.last_name = "Solo";
        m_anna = addGuest(anna);
        m_kranich = addGuest(kranich);
        m_otto = addGuest(otto);
        m_lone = addGuest(lone);
        // Anna ends up with one confirmed and one cancelled stay, Otto with a cancelled one alone.
        // That separates "has bookings" from "has bookings that are still on" in the count and
        // deletion tests.
        addBooking(m_anna, "2026-03-01T15:00:00");
        addBooking(m_anna, "2026-04-01T15:00:00", BookingStatus::Cancelled);
        addBooking(m_otto, "2026-05-01T15:00:00", BookingStatus::Cancelled);
        m_server = std::make_unique<RestApiServer>(m_model);
        m_server->setApiKey("key");
        m_server->setDataReady(true);
        m_server->setOAuth2Server(std::make_shared<Tokens>());
        m_sink = std::make_shared<RecordingSink>();
        m_server->setWebhookSink(m_sink);
    }

    // Also runs after a failed check, because QCOMPARE and QVERIFY merely return from the test
    // function.
    void cleanup()
    {
        m_server.reset();
        m_model.reset();
    }

    // "total" counts all matches, whereas "lastNames" lists just the page that comes back, in
    // order. The empty name in these lists is the company, which was seeded without a last name.
    void list_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QStringList>("lastNames");
        QTest::newRow("all") << "" << 4 << 25 << QStringList{"Berg", "", "Berger", "Solo"};
        QTest::newRow("case-insensitive") << "q=BERG" << 2 << 25 << QStringList{"Berg", "Berger"};
        QTest::newRow("postal code alone") << "q=10115" << 1 << 25 << QStringList{"Berg"};
        // The percent-encoded bytes are the UTF-8 form of "ö", so this row covers both decoding
        // and matching "köln" against "Köln".
        QTest::newRow("city") << "q=k%C3%B6ln" << 1 << 25 << QStringList{""};
        QTest::newRow("company as display name") << "q=kranich" << 1 << 25 << QStringList{""};
        // The plus is sent as %2B, because a bare one in a query can be read as a space.
        QTest::newRow("phone") << "q=%2B49" << 1 << 25 << QStringList{"Berger"};
        // An oversized page is cut to 100, while the default is 25. In the next row a text that is
        // no number gives a page size of 1, not the default.
        QTest::newRow("page size 1000") << "page_size=1000" << 4 << 100 << QStringList{"Berg", "", "Berger", "Solo"};
        QTest::newRow("page size no number") << "page_size=x" << 4 << 1 << QStringList{"Berg"};
        QTest::newRow("page 0 is the first") << "page=0&page_size=2" << 4 << 2 << QStringList{"Berg", ""};
        // Four guests at three per page leave one for page 2: the fourth, Solo.
        QTest::newRow("second page") << "page=2&page_size=3" << 4 << 3 << QStringList{"Solo"};
    }

    // Comparing the whole name list also pins the order, which is the order in which init() added
    // the guests. The first row sends a bare "?" with nothing behind it.
    void list()
    {
        QFETCH(QString, query);
        QFETCH(int, total);
        QFETCH(int, pageSize);
        QFETCH(QStringList, lastNames);
        const Reply reply = call("GET", "/api/v2/guests?" + query);
        QCOMPARE(reply.status, 200);
        const QJsonObject pagination = reply.pagination();
        QCOMPARE(pagination.value("total").toInt(), total);
        QCOMPARE(pagination.value("page_size").toInt(), pageSize);
        QStringList got;
        for (const QJsonValue &g : reply.page())
            got << g.toObject().value("last_name").toString();
        QCOMPARE(got, lastNames);
    }

    void readWithCountsAndLinks()
    {
        const Reply reply = call("GET", QStringLiteral("/api/v2/guests/%1").arg(m_anna));
        QCOMPARE(reply.status, 200);
        // The cancelled stay counts as well.
        QCOMPARE(reply.data().value("booking_count").toInt(), 2);
        QCOMPARE(reply.data().value("birthday").toString(), QStringLiteral("1980-05-04"));
        const QJsonObject links = reply.data().value("_links").toObject();
        QVERIFY(links.value("self").toString().endsWith(QStringLiteral("/api/v2/guests/%1").arg(m_anna)));
        QVERIFY(links.value("merge").toString().endsWith("/merge"));
        // The list takes its counts from the same index.
        QCOMPARE(call("GET", "/api/v2/guests?q=anna").page().first().toObject().value("booking_count").toInt(), 2);
        QCOMPARE(call("GET", "/api/v2/guests/999").error(), QStringLiteral("Guest not found"));
    }

    // The list, its CSV and its export job refuse a filter past its limit alike.
    void filtersAreHeldToTheirLimits_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("field");
        // Three paths times two filters give six rows. The text is 501 characters long, one past
        // the limit of 500, and its letter differs by filter so that the test can find and shorten
        // it again.
        for (const char *path : {"/api/v2/guests", "/api/v2/guests/export/csv", "/api/v2/guests/export"}) {
            QTest::addRow("%s q", path) << QStringLiteral("%1?q=%2").arg(path, QString(501, 'a')) << "q";
            QTest::addRow("%s country", path) << QStringLiteral("%1?country=%2").arg(path, QString(501, 'D')) << "country";
        }
    }

    void filtersAreHeldToTheirLimits()
    {
        QFETCH(QString, target);
        QFETCH(QString, field);
        const Reply reply = call("GET", target);
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.body.value("field").toString(), field);
        QCOMPARE(reply.error(), QStringLiteral("Invalid %1: must be at most 500 characters").arg(field));
        // Sends the same request with the long text cut to "x", which shows that the length alone
        // caused the refusal. "/export?" matches only the job route, whose answer is 202; the CSV
        // path continues with "/csv" after "export" and answers 200 like the list.
        QCOMPARE(call("GET", QString(target).replace(QString(501, field == "q" ? 'a' : 'D'), "x")).status,
                 target.contains("/export?") ? 202 : 200);
    }

    void create()
    {
        // "id" and "salutation" are included to be ignored: the checks below want an id other than
        // 77 and an empty salutation in the model, although the request as a whole succeeds.
        const QByteArray body = R"({"first_name":"Mia","last_name":"Kurz","birthday":"1990-02-01","discount":12.5,"is_company":false,"id":77,"salutation":"Frau"})";
        const Reply first = call("POST", "/api/v2/guests", body);
        QCOMPARE(first.status, 201);
        const QJsonObject g = first.data();
        QVERIFY(g.value("id").toInt() != 77);
        QCOMPARE(g.value("birthday").toString(), QStringLiteral("1990-02-01"));
        QCOMPARE(g.value("discount").toDouble(), 12.5);
        QCOMPARE(g.value("is_company").toBool(), false);
        // A new guest's reply links to itself only, unlike the read and update replies, which also
        // offer "merge".
        QCOMPARE(g.value("_links").toObject().keys(), QStringList{"self"});
        QVERIFY(m_model->guestService().guestById(g.value("id").toInt())->salutation.isEmpty());
        // Has to be checked before the second POST below, as the count covers every event since
        // init().
        QCOMPARE(m_sink->events.size(), 1);
        QCOMPARE(m_sink->events.first().first, QStringLiteral("guest.created"));
        QCOMPARE(m_sink->events.first().second.value("id"), g.value("id"));

        // The same names again make a second guest.
        const Reply second = call("POST", "/api/v2/guests", body);
        QCOMPARE(second.status, 201);
        QVERIFY(second.data().value("id").toInt() != g.value("id").toInt());
    }

    // Bodies are mostly valid apart from one fault, so the expected message names that fault. An
    // empty first name counts as missing, while a number in its place is a type error.
    void createRefusals_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("first name a number") << QByteArray(R"({"first_name":5,"last_name":"Kurz"})") << 400 << "Invalid first_name: must be a text";
        QTest::newRow("first name empty") << QByteArray(R"({"first_name":"","last_name":"Kurz"})") << 400 << "Missing required fields: first_name, last_name";
        QTest::newRow("negative discount") << QByteArray(R"({"first_name":"Mia","last_name":"Kurz","discount":-5})") << 400 << "Invalid discount: must be from 0 to 100";
        QTest::newRow("discount as text") << QByteArray(R"({"first_name":"Mia","last_name":"Kurz","discount":"abc"})") << 400 << "Invalid discount: must be a number";
        QTest::newRow("company flag as text") << QByteArray(R"({"first_name":"Mia","last_name":"Kurz","is_company":"yes"})") << 400 << "Invalid is_company: must be true or false";
        // Well-formed but not a real day: February has no 30th, so a check of the pattern alone
        // would let it through.
        QTest::newRow("birthday that does not parse") << QByteArray(R"({"first_name":"Mia","last_name":"Kurz","birthday":"1990-02-30"})") << 400 << "Invalid birthday: must be an ISO 8601 date (YYYY-MM-DD)";
        QTest::newRow("last name of 200,000 characters")
            << QStringLiteral(R"({"first_name":"Mia","last_name":"%1"})").arg(QString(200000, QLatin1Char('K'))).toUtf8()
            << 400 << "Invalid last_name: must be at most 200 characters";
        // One character over the limit of 200. The notes row below likewise uses 10,001 against
        // 10,000.
        QTest::newRow("company of 201 characters")
            << QStringLiteral(R"({"first_name":"Mia","last_name":"Kurz","company_name":"%1"})").arg(QString(201, QLatin1Char('c'))).toUtf8()
            << 400 << "Invalid company_name: must be at most 200 characters";
        QTest::newRow("e-mail of 10,000 characters")
            << QStringLiteral(R"({"first_name":"Mia","last_name":"Kurz","email":"%1@example.com"})").arg(QString(10000, QLatin1Char('m'))).toUtf8()
            << 400 << "Invalid email: must be at most 254 characters";
        QTest::newRow("e-mail not an address") << QByteArray(R"({"first_name":"Mia","last_name":"Kurz","email":"not an address"})") << 400 << "Invalid email: must be an e-mail address";
        QTest::newRow("e-mail with an empty domain label") << QByteArray(R"({"first_name":"Mia","last_name":"Kurz","email":"a@example..org"})") << 400 << "Invalid email: must be an e-mail address";
        QTest::newRow("notes of 10,001 characters")
            << QStringLiteral(R"({"first_name":"Mia","last_name":"Kurz","notes":"%1"})").arg(QString(10001, QLatin1Char('n'))).toUtf8()
            << 400 << "Invalid notes: must be at most 10000 characters";
        QTest::newRow("last name missing") << QByteArray(R"({"first_name":"Mia"})") << 400 << "Missing required fields: first_name, last_name";
        // The route wants a JSON object. An array is refused even though its one element would
        // make a valid guest.
        QTest::newRow("array") << QByteArray(R"([{"first_name":"Mia","last_name":"Kurz"}])") << 400 << "Invalid JSON body";
        QTest::newRow("empty") << QByteArray() << 400 << "Invalid JSON body";
    }

    // Besides status and text, a refusal must leave no trace: the model still holds the four
    // seeded guests and no webhook event was recorded.
    void createRefusals()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        const Reply reply = call("POST", "/api/v2/guests", body);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.error(), error);
        QVERIFY(!reply.body.contains("request_id"));
        QCOMPARE(m_model->guestCount(), 4);
        QVERIFY(m_sink->events.isEmpty());
    }

    // "birthday" and "email" are what the model must hold after the request. In refused rows they
    // are therefore Anna's seeded values.
    void update_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QDate>("birthday");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("refusedField"); // empty: stored
        QTest::newRow("empty birthday clears") << QByteArray(R"({"birthday":""})") << QDate() << "anna@example.org" << "";
        QTest::newRow("null clears") << QByteArray(R"({"birthday":null})") << QDate() << "anna@example.org" << "";
        // An empty text or null clears the date, but a text that cannot be read as an ISO date is
        // an error and leaves the old date standing.
        QTest::newRow("other date form is refused") << QByteArray(R"({"birthday":"01.02.1990"})") << QDate(1980, 5, 4) << "anna@example.org" << "birthday";
        QTest::newRow("ISO date sets") << QByteArray(R"({"birthday":"1990-02-01"})") << QDate(1990, 2, 1) << "anna@example.org" << "";
        QTest::newRow("wrong type is refused") << QByteArray(R"({"email":7})") << QDate(1980, 5, 4) << "anna@example.org" << "email";
        // The e-mail is valid and the discount of 101 is over the maximum of 100. Since the old
        // e-mail must survive, an update is stored as a whole or not at all.
        QTest::newRow("refused takes nothing") << QByteArray(R"({"email":"neu@example.org","discount":101})") << QDate(1980, 5, 4) << "anna@example.org" << "discount";
        QTest::newRow("text replaces") << QByteArray(R"({"email":"neu@example.org"})") << QDate(1980, 5, 4) << "neu@example.org" << "";
    }

    void update()
    {
        QFETCH(QByteArray, body);
        QFETCH(QDate, birthday);
        QFETCH(QString, email);
        QFETCH(QString, refusedField);
        // Copies the time stamp before the request, as the guest may be changed in place by the
        // update.
        const QDateTime before = m_model->guestService().guestById(m_anna)->updated_at;
        // QDateTime counts in milliseconds. Without a pause the update could fall into the same
        // one as the creation, and the "greater than" check below would fail now and then.
        QTest::qWait(5);
        const Reply reply = call("PUT", QStringLiteral("/api/v2/guests/%1").arg(m_anna), body);
        // Looked up again after the request; the field checks that follow apply to stored and
        // refused rows alike.
        const Guest *g = m_model->guestService().guestById(m_anna);
        QCOMPARE(g->birthday, birthday);
        QCOMPARE(g->email, email);
        if (!refusedField.isEmpty()) {
            QCOMPARE(reply.status, 400);
            QCOMPARE(reply.body.value("field").toString(), refusedField);
            QVERIFY(reply.error().contains(refusedField));
            QCOMPARE(g->updated_at, before);
            return;
        }
        QCOMPARE(reply.status, 200);
        QVERIFY(g->updated_at > before);
        QVERIFY(reply.data().value("_links").toObject().contains("merge"));
    }

    void updateRefusals()
    {
        // The look-up comes before the body.
        QCOMPARE(call("PUT", "/api/v2/guests/999", "{oops").status, 404);
        QCOMPARE(call("PUT", QStringLiteral("/api/v2/guests/%1").arg(m_anna), "{oops").error(),
                 QStringLiteral("Invalid JSON body"));
    }

    // "who" is a name because data slots run before init(), when the ids for the row do not exist
    // yet. "outcome" serves twice: it picks the branch in deletion(), and for the 200 rows it is
    // also the key expected to be true in the reply.
    void deletion_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("force");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("bookings, not forced") << "anna" << "" << 409 << "refused";
        QTest::newRow("TRUE is not forced") << "anna" << "?force=TRUE" << 409 << "refused";
        QTest::newRow("only a cancelled booking") << "otto" << "" << 409 << "refused";
        QTest::newRow("forced: anonymised") << "anna" << "?force=true" << 200 << "anonymized";
        QTest::newRow("no bookings, forced: deleted") << "lone" << "?force=true" << 200 << "deleted";
        QTest::newRow("no bookings: deleted") << "lone" << "" << 200 << "deleted";
    }

    void deletion()
    {
        QFETCH(QString, who);
        QFETCH(QString, force);
        QFETCH(int, status);
        QFETCH(QString, outcome);
        const int id = who == "anna" ? m_anna : who == "otto" ? m_otto : m_lone;
        // Taken before the DELETE, so the reply's count and ids, and the bookings left afterwards,
        // can be held against the earlier state.
        const QList<Booking> bookings = m_model->bookingService().bookingsForGuest(id);
        const Reply reply = call("DELETE", QStringLiteral("/api/v2/guests/%1%2").arg(id).arg(force));
        QCOMPARE(reply.status, status);

        if (outcome == "refused") {
            // QJsonObject returns its keys sorted, so the expected list has to be alphabetical.
            // Comparing all keys also catches an extra field.
            QCOMPARE(reply.body.keys(), (QStringList{"booking_count", "booking_ids", "code", "error", "success"}));
            QCOMPARE(reply.error(), QStringLiteral("Guest has active bookings. Use ?force=true to anonymize (GDPR)."));
            QCOMPARE(reply.body.value("booking_count").toInt(), bookings.size());
            QJsonArray ids;
            for (const Booking &b : bookings)
                ids.append(b.id);
            QCOMPARE(reply.body.value("booking_ids").toArray(), ids);
            QCOMPARE(reply.headers.value("Content-Type"), QStringLiteral("application/json; charset=utf-8"));
            QVERIFY(m_model->guestService().guestById(id));
            return;
        }
        QVERIFY(reply.data().value(outcome).toBool());
        QCOMPARE(reply.data().value("guest_id").toInt(), id);
        // Anonymising keeps the record and its id, with the last name made from that id: guest 7
        // would become "ID-7". The bookings stay attached, two for Anna, and the audit trail shows
        // an Update, not a Delete.
        if (outcome == "anonymized") {
            const Guest *g = m_model->guestService().guestById(id);
            QCOMPARE(g->first_name, QStringLiteral("Anonym"));
            QCOMPARE(g->last_name, QStringLiteral("ID-%1").arg(id));
            QCOMPARE(g->notes, QStringLiteral("[GDPR anonymized]"));
            QVERIFY(g->email.isEmpty() && g->zip.isEmpty() && g->city.isEmpty() && !g->birthday.isValid());
            QCOMPARE(reply.data().value("reason").toString(), QStringLiteral("GDPR deletion request"));
            QCOMPARE(m_model->bookingService().bookingsForGuest(id).size(), bookings.size());
            QVERIFY(lastAuditUser(id, AuditAction::Update).startsWith("api:"));
        } else {
            QVERIFY(!m_model->guestService().guestById(id));
            QVERIFY(lastAuditUser(id, AuditAction::Delete).startsWith("api:"));
        }
        // Neither deleting nor anonymising sends a webhook event, in contrast to creating.
        QVERIFY(m_sink->events.isEmpty());
    }

    void scopes()
    {
        // A write-only token may change but not delete, and not export.
        QCOMPARE(call("DELETE", QStringLiteral("/api/v2/guests/%1").arg(m_lone), {}, "tok.write").status, 403);
        QCOMPARE(call("GET", "/api/v2/guests/export/csv", {}, "tok.write").status, 403);
        // An empty object is a valid update that changes no named field, so this tests the scope
        // and nothing else.
        QCOMPARE(call("PUT", QStringLiteral("/api/v2/guests/%1").arg(m_lone), "{}", "tok.write").status, 200);
        // Reading guests' data needs read, which write does not hold.
        QCOMPARE(call("GET", "/api/v2/guests", {}, "tok.write").status, 403);
        QCOMPARE(call("GET", QStringLiteral("/api/v2/guests/%1").arg(m_lone), {}, "tok.write").status, 403);
        // Confirms that the refused DELETE at the top really left the guest in place.
        QVERIFY(m_model->guestService().guestById(m_lone));
    }

    // The expected 5 in the reply is 2 + 3, the same number the target holds afterwards. The
    // source record must be gone, and the Merge entry is looked up under the target's id.
    void merge()
    {
        // Target with 2 bookings, source with 3.
        Guest source; source.first_name = "Doppel"; source.last_name = "Gast";
        const int sourceId = addGuest(source);
        for (const char *from : {"2026-06-01T15:00:00", "2026-07-01T15:00:00", "2026-08-01T15:00:00"})
            addBooking(sourceId, from);
        const Reply reply = call("POST", QStringLiteral("/api/v2/guests/%1/merge").arg(m_anna),
                                 QStringLiteral(R"({"source_guest_id":%1})").arg(sourceId).toUtf8());
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.data().value("bookings_transferred").toInt(), 5);
        QCOMPARE(reply.data().value("source_guest_id").toInt(), sourceId);
        QVERIFY(!m_model->guestService().guestById(sourceId));
        QCOMPARE(m_model->bookingService().bookingsForGuest(m_anna).size(), 5);
        QVERIFY(lastAuditUser(m_anna, AuditAction::Merge).startsWith("api:"));
        QVERIFY(m_sink->events.isEmpty());
    }

    // "anna", %a and %o are placeholders which mergeRefusals() swaps for real ids, because this
    // slot runs before init() has created the guests.
    void mergeRefusals_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("no target") << "999" << QByteArray(R"({"source_guest_id":1})") << 404 << "Target guest not found";
        QTest::newRow("bad body") << "anna" << QByteArray("[]") << 400 << "Invalid JSON body";
        // The quoted placeholder becomes Otto's id, an existing guest, so the JSON type is the
        // only thing wrong with it.
        QTest::newRow("source as text") << "anna" << QByteArray(R"({"source_guest_id":"%o"})") << 400 << "Invalid source_guest_id: must be a whole number";
        QTest::newRow("source 0") << "anna" << QByteArray(R"({"source_guest_id":0})") << 400 << "Invalid source_guest_id: must be at least 1";
        // Null is treated as not given, whereas 0 in the row above is a given value below the
        // minimum.
        QTest::newRow("no source given") << "anna" << QByteArray(R"({"source_guest_id":null})") << 400 << "Missing required field: source_guest_id";
        QTest::newRow("no source") << "anna" << QByteArray(R"({"source_guest_id":999})") << 404 << "Source guest not found";
        QTest::newRow("into itself") << "anna" << QByteArray(R"({"source_guest_id":%a})") << 400 << "Cannot merge a guest into itself";
    }

    void mergeRefusals()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        if (target == "anna")
            target = QString::number(m_anna);
        // Works on the fetched copy of the row; bodies without a placeholder pass through
        // unchanged.
        body.replace("%o", QByteArray::number(m_otto)).replace("%a", QByteArray::number(m_anna));
        const Reply reply = call("POST", QStringLiteral("/api/v2/guests/%1/merge").arg(target), body);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.error(), error);
        // No refusal may remove either guest, so the four from init() must remain.
        QCOMPARE(m_model->guestCount(), 4);
    }

    void csvExport()
    {
        // The fields carry what a CSV writer can trip over: a comma, double quotes, a line feed, a
        // lone carriage return, and the leading characters "=", "+" and "@" that a spreadsheet
        // would take for a formula.
        Guest tricky;
        tricky.first_name = "Komma, Anna";
        tricky.last_name = "Sag \"Hallo\"";
        tricky.street = "Zeile 1\nZeile 2";
        tricky.city = "Wagen\rRücklauf";
        tricky.notes = "=1+1";
        tricky.phone = "+49 30 1";
        tricky.company_name = "@firma";
        tricky.discount = 12.5;
        tricky.created_at = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5));
        const int id = addGuest(tricky);
        // The model stamps creations itself; the export writes what it holds.
        const QString created = ResourceJson::dateTimeText(m_model->guestService().guestById(id)->created_at);

        const Reply reply = call("GET", "/api/v2/guests/export/csv");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.headers.value("Content-Type"), QStringLiteral("text/csv; charset=utf-8"));
        QCOMPARE(reply.headers.value("Content-Disposition"), QStringLiteral("attachment; filename=\"Quelmont_guests.csv\""));
        // No byte order mark, which a plain UTF-8 decode would leave stuck to the first header
        // cell, and records end in a bare line feed.
        QVERIFY(!reply.raw.startsWith("\xEF\xBB\xBF"));
        QVERIFY(!reply.raw.contains("\r\n"));

        // python3's csv module reads every record with 15 fields and gives
        // back the texts, the formula ones behind an apostrophe.
        const QByteArray script = R"PY(
import csv, io, json, sys
rows = list(csv.reader(io.StringIO(sys.stdin.buffer.read().decode("utf-8"), newline="")))
print(json.dumps({"widths": sorted({len(r) for r in rows}), "count": len(rows), "last": rows[-1], "head": rows[0]}))
)PY";
        // The raw reply goes to the script's standard input. Its newline="" keeps line breaks
        // inside quoted fields untranslated, which the street and city comparisons below need.
        const QByteArray out = runOutside("python3", {"-c", QString::fromUtf8(script)}, reply.raw);
        const QJsonObject parsed = QJsonDocument::fromJson(out).object();
        // "widths" holds the distinct record lengths, so a single 15 means that no record was
        // split or joined by a stray separator.
        QCOMPARE(parsed.value("widths").toArray(), QJsonArray{15});
        // The header, the four seeded guests and the one added here.
        QCOMPARE(parsed.value("count").toInt(), 6);
        QCOMPARE(parsed.value("head").toArray().at(14).toString(), QStringLiteral("Created At"));
        // The guest added last comes last. The indexes follow the header: 4 is the phone, 9 the
        // company, 13 the notes.
        const QJsonArray last = parsed.value("last").toArray();
        QCOMPARE(last.at(0).toString(), QString::number(id));
        QCOMPARE(last.at(1).toString(), tricky.first_name);
        QCOMPARE(last.at(2).toString(), tricky.last_name);
        QCOMPARE(last.at(4).toString(), QStringLiteral("'+49 30 1"));
        QCOMPARE(last.at(5).toString(), tricky.street);
        QCOMPARE(last.at(7).toString(), tricky.city);
        QCOMPARE(last.at(9).toString(), QStringLiteral("'@firma"));
        // A company name alone does not make the guest a company; the flag was never set, so the
        // column reads "no".
        QCOMPARE(last.at(10).toString(), QStringLiteral("no"));
        QCOMPARE(last.at(12).toString(), QStringLiteral("12.5"));
        QCOMPARE(last.at(13).toString(), QStringLiteral("'=1+1"));
        QCOMPARE(last.at(14).toString(), created);

        // "q" selects as the list does; an empty model gives the header.
        QCOMPARE(call("GET", "/api/v2/guests/export/csv?q=berger").raw.count('\n'), 2);
        // Swaps only the server's store; m_model still points to the seeded one. This has to stay
        // at the end, as every request after it sees no guests.
        m_server->setDataStore(std::make_shared<DataStore>());
        QCOMPARE(call("GET", "/api/v2/guests/export/csv").raw,
                 QByteArray("ID,First Name,Last Name,Email,Phone,Street,ZIP,City,Country,Company,Is Company,"
                            "Birthday,Discount,Notes,Created At\n"));
    }

    // Two separate rules show here. A comma, a quote or a carriage return puts the field in
    // quotes, with inner quotes doubled: a"b becomes "a""b". A leading "=", tab or minus gets an
    // apostrophe in front and, in these rows, no quotes.
    void escapeField_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "Anna" << "Anna";
        QTest::newRow("comma") << "a,b" << "\"a,b\"";
        QTest::newRow("quote") << "a\"b" << "\"a\"\"b\"";
        QTest::newRow("lone CR") << "a\rb" << "\"a\rb\"";
        QTest::newRow("formula") << "=SUM(A1)" << "'=SUM(A1)";
        QTest::newRow("tab") << "\tx" << "'\tx";
        QTest::newRow("minus text") << "-x" << "'-x";
    }

    // Calls the static function directly, so exact output is compared without a request or a CSV
    // reader in between.
    void escapeField()
    {
        QFETCH(QString, value);
        QFETCH(QString, written);
        QCOMPARE(RestApiServer::escapeCsvField(value), written);
    }
};

// The class with Q_OBJECT lives in a .cpp, so the generated .moc has to be included after it, once
// the class is complete.
QUELMONT_TEST_GUILESS_MAIN(TestGuestEndpoints)
#include "TestGuestEndpoints.moc"
