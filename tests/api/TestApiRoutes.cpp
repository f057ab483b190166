/*
 * Holds the route table in ApiRoutes against what RestApiServer answers. init() builds a small
 * model and a fresh server, and call() passes requests straight to handleRequest() without a
 * socket and returns the status and the parsed body. The cases walk the table to check access,
 * crawl the links found in replies, compare replies with the OpenAPI schemas and compare the table
 * with the "/info" listing. A new route in the table is thus picked up by the access and listing
 * checks by itself. allowed() states the access rules a second time, apart from the server, so a
 * change of rule has to be made here too.
 */
#include "api/apipaths.h"
#include "api/apiroutes.h"
#include "api/openapidocument.h"
#include "api/restapiserver.h"
#include "endpointfixture.h"
#include "support/testmain.h"

#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QTest>

using ApiRoutes::Access;

namespace {

// "tok.<scopes>" holds the scopes joined by "+"; "tok.none" holds none.
class RouteTokens : public AccessTokenValidator
{
public:
    // The token text is its own record: "tok.write" is valid with the scope write,
    // "tok.read+admin" would carry two scopes. Any text without the "tok." prefix is invalid.
    AccessTokenInfo validateAccessToken(const QString &token) const override
    {
        AccessTokenInfo info;
        info.valid = token.startsWith(QLatin1String("tok."));
        const QString scopes = token.mid(4);
        // "tok.none" stays valid with an empty scope list, which tells a caller without rights
        // apart from an unknown token.
        if (scopes != QLatin1String("none"))
            info.scopes = scopes.split(QLatin1Char('+'));
        return info;
    }
};

} // namespace

// The route table drives the gate of every route and the links of the
// answers: each route against each kind of caller, and every link of a
// small hotel followed to its answer.
class TestApiRoutes : public QObject
{
    Q_OBJECT

    std::shared_ptr<DataStore> m_model;
    // Declared after m_model, so it is destroyed before it.
    std::unique_ptr<RestApiServer> m_server;
    // Runs on through all cases and is never set back.
    int m_peer = 0;
    // Ids of the records made in init(), renewed for each run. m_booking ends up as the later of
    // the two bookings, the one the invoice belongs to.
    int m_booking = 0, m_guest = 0, m_other = 0, m_room = 0, m_invoice = 0;

    struct Reply
    {
        int status = 0;
        // Empty when the answer is no JSON object, such as a PDF.
        QJsonObject body;
    };

    // credential: "" none, "key", or a token.
    Reply call(const QString &method, const QString &target, const QString &credential, const QByteArray &body = {})
    {
        ApiRequest request = EndpointFixture::request(method, target, body);
        // Every keyless call from a peer of its own, so no lockout blurs the answers.
        request.peerAddress = QStringLiteral("10.9.%1.%2").arg(m_peer / 250).arg(m_peer % 250 + 1);
        ++m_peer;
        if (credential == QLatin1String("key"))
            request.headers.insert("x-api-key", "key");
        else if (!credential.isEmpty())
            request.headers.insert("authorization", "Bearer " + credential);
        const ApiResponse response = m_server->handleRequest(request);
        return {response.statusCode, QJsonDocument::fromJson(response.body).object()};
    }

    // A path of the route with ids that name no record.
    static QString probePath(const ApiRoutes::Route &route)
    {
        // One value for each placeholder, in the order of the path, as ApiRoutes::path() receives
        // them as a plain list. {code} gets letters, the others a number far above the ids of this
        // small model.
        QStringList values;
        for (const QString &segment : QString::fromUtf8(route.path).split('/'))
            if (segment.startsWith('{'))
                values << (segment == QLatin1String("{code}") ? QStringLiteral("abc") : QStringLiteral("999999"));
        return ApiRoutes::path(route.id, values);
    }

    static bool allowed(Access access, const QString &credential)
    {
        // Neither kind is expected to answer 401 or 403, not even without a credential.
        if (access == Access::Public || access == Access::ProviderSignature)
            return true;
        // Has to come before the next test, which would otherwise let a caller without a
        // credential into Authenticated routes.
        if (credential.isEmpty())
            return false;
        // The key opens every route. For Authenticated a valid token is enough, even "tok.none"
        // with no scope.
        if (credential == QLatin1String("key") || access == Access::Authenticated)
            return true;
        // "tok.none" becomes the one word "none", which matches no case below.
        const QStringList scopes = credential.mid(4).split('+');
        switch (access) {
        // Neither write nor admin includes read: "tok.admin" is refused on a Read route.
        case Access::Read:
            return scopes.contains("read");
        // Admin does include write, unlike read.
        case Access::Write:
            return scopes.contains("write") || scopes.contains("admin");
        case Access::Admin:
            return scopes.contains("admin");
        // Public, ProviderSignature and Authenticated have returned above; a kind added later
        // counts as refused until it gets a case here.
        default:
            return false;
        }
    }

    // The members and types a schema of the document declares, checked
    // against an answer; "where" names the place of the first misfit.
    static QString misfit(const QJsonObject &schemas, QJsonObject schema, const QJsonValue &value,
                          const QString &where)
    {
        // A reference is looked up by its last part, so "#/components/schemas/X" finds "X". A name
        // the document does not define is itself a misfit.
        const QString ref = schema.value("$ref").toString();
        if (!ref.isEmpty() && !schemas.contains(ref.section('/', -1)))
            return where + ": no schema " + ref;
        if (!ref.isEmpty())
            schema = schemas.value(ref.section('/', -1)).toObject();
        const QString type = schema.value("type").toString();
        // JSON has a single number type, so "integer" means a double without a fraction: 3.0 fits,
        // 3.5 does not. A schema without a type accepts any value, while null fits none of the
        // named types.
        const bool fits = type.isEmpty() || (type == "object" && value.isObject())
                          || (type == "array" && value.isArray()) || (type == "string" && value.isString())
                          || (type == "boolean" && value.isBool()) || (type == "number" && value.isDouble())
                          || (type == "integer" && value.isDouble() && value.toDouble() == qint64(value.toDouble()));
        if (!fits)
            return where + " is no " + type;
        if (value.isArray()) {
            const QJsonArray items = value.toArray();
            for (int i = 0; i < items.size(); ++i) {
                // An array schema without "items" passes an empty schema down, which accepts every
                // element.
                const QString inner = misfit(schemas, schema.value("items").toObject(), items.at(i),
                                             where + QStringLiteral("[%1]").arg(i));
                if (!inner.isEmpty())
                    return inner;
            }
        }
        if (value.isObject()) {
            const QJsonObject object = value.toObject();
            // Required members are checked before the properties, so the loop below can skip
            // absent ones as optional.
            for (const QJsonValue &name : schema.value("required").toArray())
                if (!object.contains(name.toString()))
                    return where + " lacks " + name.toString();
            // The walk goes over the declared properties, so members the answer has beyond them
            // are not reported.
            const QJsonObject properties = schema.value("properties").toObject();
            for (auto it = properties.begin(); it != properties.end(); ++it) {
                if (!object.contains(it.key()))
                    continue;
                // The place grows with each level, so a message reads like "/api/v2/x.data[0].id
                // is no integer".
                const QString inner = misfit(schemas, it.value().toObject(), object.value(it.key()),
                                             where + '.' + it.key());
                if (!inner.isEmpty())
                    return inner;
            }
        }
        // Empty means that the value fits; the callers test for that.
        return QString();
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName("QuelmontTest");
        // Needs the organisation name set above, since QSettings() takes its place from it, and
        // must come before init() builds the first server.
        QSettings().setValue("rest_api/rate_limit_tier", 2);
    }

    void init()
    {
        // Qt Test calls init() before each test function and each data row, so what one row
        // changes, such as a merge or a delete, does not reach the next.
        m_model = std::make_shared<DataStore>();
        Room room;
        room.name = "Seeblick";
        m_room = m_model->reference().addRoom(room);
        Guest guest;
        guest.first_name = "Anna";
        guest.last_name = "Berg";
        m_guest = m_model->guestService().addGuest(guest);
        // The same struct gives a second guest who differs only in the first name. The link crawl
        // later uses this one as the source of the merge.
        guest.first_name = "Anne";
        m_other = m_model->guestService().addGuest(guest);
        // 1 to 4 July and 6 to 9 July, so the two do not overlap in their one room. Two bookings
        // are also what makes a list with page_size=1 carry paging links.
        for (int i = 0; i < 2; ++i) {
            Booking b;
            b.room_id = m_room;
            b.guest_id = m_guest;
            b.start_date = QDateTime(QDate(2026, 7, 1 + 5 * i), QTime(15, 0));
            b.end_date = QDateTime(QDate(2026, 7, 4 + 5 * i), QTime(10, 0));
            b.adults = 2;
            m_booking = m_model->bookingService().addBooking(b);
        }
        Invoice invoice;
        invoice.invoice_number = "RE-2026-0001";
        invoice.booking_id = m_booking;
        invoice.issue_date = QDateTime(QDate(2026, 7, 9), QTime(12, 0));
        invoice.due_date = QDateTime(QDate(2026, 7, 23), QTime(12, 0));
        // Far above the payment of 1 sent in the link crawl, so that payment does not settle the
        // invoice.
        invoice.total_amount = 24000;
        m_invoice = m_model->invoicing().addInvoice(invoice);
        m_server = std::make_unique<RestApiServer>(m_model);
        m_server->setApiKey("key");
        m_server->setDataReady(true);
        m_server->setLoggingEnabled(false);
        // Puts the made-up tokens above in place of a real OAuth server, so no case needs a login
        // flow.
        m_server->setOAuth2Server(std::make_shared<RouteTokens>());
    }

    void cleanup() { m_server.reset(); }

    void everyRouteGatesAsItsAccessSays_data()
    {
        QTest::addColumn<int>("index");
        const QList<ApiRoutes::Route> &routes = ApiRoutes::all();
        // Each row is named by method and full path, so a failure names its route. The column
        // holds an index, as an int needs no metatype declaration of its own.
        for (int i = 0; i < routes.size(); ++i)
            QTest::newRow(qPrintable(QString::fromLatin1(routes[i].method) + ' ' + ApiRoutes::fullPath(routes[i])))
                << i;
    }

    void everyRouteGatesAsItsAccessSays()
    {
        QFETCH(int, index);
        const ApiRoutes::Route &route = ApiRoutes::all().at(index);
        const QString target = probePath(route);
        // The table finds the route again from its own path.
        const ApiRoutes::Match found = ApiRoutes::match(QString::fromLatin1(route.method), target);
        // Must come before the next line, which dereferences the route.
        QVERIFY(found.route);
        QCOMPARE(int(found.route->id), int(route.id));

        // All six callers go to the same server within one row, so each answer has to hold
        // whatever the earlier calls did.
        for (const QString credential : {"", "key", "tok.none", "tok.read", "tok.write", "tok.admin"}) {
            const Reply reply = call(QString::fromLatin1(route.method), target, credential);
            const QString what = QStringLiteral("%1 with '%2': %3 %4")
                                     .arg(target, credential).arg(reply.status)
                                     .arg(reply.body.value("error").toString());
            if (allowed(route.access, credential)) {
                // Passing the gate is all that is asked: an answer such as 400 for the empty body
                // is fine here.
                QVERIFY2(reply.status != 401 && reply.status != 403, qPrintable(what));
                // The bare text "Not Found" is what an unknown path answers. A 404 with another
                // text comes from a handler that missed its record, which the made-up ids lead to.
                QVERIFY2(reply.status != 404 || reply.body.value("error").toString() != QLatin1String("Not Found"),
                         qPrintable(what));
            } else if (credential.isEmpty()) {
                // No credential gives 401; a valid token that lacks the scope gives 403.
                QVERIFY2(reply.status == 401, qPrintable(what));
            } else {
                QVERIFY2(reply.status == 403, qPrintable(what));
                // The ending shows that the scope check refused the call and not some other rule
                // that also answers 403.
                QVERIFY2(reply.body.value("error").toString().endsWith(QLatin1String("insufficient_scope")),
                         qPrintable(what));
            }
        }
    }

    // Bulk deletes and cancellations need admin on top of write, checked
    // before the body is looked at any further.
    void bulkDeletesNeedAdmin_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("refused");
        QTest::newRow("cancel, write") << QByteArray(R"({"operation":"cancel","items":[999999]})") << "tok.write" << true;
        // Capitals must not get round the admin rule, and an empty item list is refused just the
        // same, so the check comes before the items are looked at.
        QTest::newRow("DELETE, write") << QByteArray(R"({"operation":"DELETE","items":[]})") << "tok.write" << true;
        QTest::newRow("cancel, admin") << QByteArray(R"({"operation":"cancel","items":[999999]})") << "tok.admin" << false;
        QTest::newRow("update, write") << QByteArray(R"({"operation":"update","items":[{"id":999999}]})") << "tok.write" << false;
        // Without JSON there is no operation to refuse, so the answer must be something other than
        // 403.
        QTest::newRow("no JSON, write") << QByteArray("cancel") << "tok.write" << false;
    }

    void bulkDeletesNeedAdmin()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, token);
        QFETCH(bool, refused);
        const Reply reply = call("POST", "/api/v2/bookings/bulk", token, body);
        // Only 403 or not is compared; the status of admitted calls stays open, since their ids
        // name no record.
        QCOMPARE(reply.status == 403, refused);
        // No row names this booking, so it must keep its status in each of them, admitted or
        // refused.
        QCOMPARE(m_model->bookingService().bookingById(m_booking)->status, BookingStatus::Confirmed);
    }

    // Every link in the answers leads to a route of the table that answers
    // 2xx; links to POST routes are followed with a body that fits.
    void everyLinkAnswers()
    {
        // The server is not started here; its port only serves to build the prefix that absolute
        // links carry.
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(m_server->port());
        // Starting points of a breadth-first crawl. With two bookings, page_size=1 gives two
        // pages, so the first answer has next and last links to follow.
        QStringList queue{QStringLiteral("/api/v2/bookings?page_size=1"),
                          QStringLiteral("/api/v2/bookings/%1").arg(m_booking),
                          QStringLiteral("/api/v2/invoices")};
        QSet<QString> seen;
        QSet<QString> relations;
        // A lambda declared with auto cannot name itself in its own body, so it gets itself as the
        // second argument in order to recurse.
        const auto collect = [&](const QJsonValue &value, const auto &self) -> void {
            if (value.isArray()) {
                for (const QJsonValue &item : value.toArray())
                    self(item, self);
                return;
            }
            const QJsonObject object = value.toObject();
            for (auto it = object.begin(); it != object.end(); ++it) {
                if (it.key() == QLatin1String("_links")) {
                    const QJsonObject links = it.value().toObject();
                    for (auto link = links.begin(); link != links.end(); ++link) {
                        // Absolute at the loopback address, or a path of this server.
                        QString href = link.value().toString();
                        if (href.startsWith(base))
                            href = href.mid(base.size());
                        // On failure this leaves only the lambda. The case is marked as failed,
                        // but the crawl goes on with the links gathered so far.
                        QVERIFY2(href.startsWith("/api/v2/"), qPrintable(href));
                        relations.insert(link.key());
                        queue << href;
                    }
                } else if (it.value().isObject() || it.value().isArray()) {
                    self(it.value(), self);
                }
            }
        };
        // Keyed by route id; for routes not listed, value() returns an empty body.
        const QMap<ApiRoutes::Id, QByteArray> bodies{
            {ApiRoutes::Id::MergeGuests, QStringLiteral(R"({"source_guest_id":%1})").arg(m_other).toUtf8()},
            {ApiRoutes::Id::InvoicePayment, R"({"amount":1})"},
            {ApiRoutes::Id::InvoiceReminder, "{}"}};
        int followed = 0;
        while (!queue.isEmpty()) {
            const QString target = queue.takeFirst();
            // Self links and links back to a parent would otherwise keep the queue filled for
            // ever. It also means that each POST link is sent only once.
            if (seen.contains(target))
                continue;
            seen.insert(target);
            // GET where the table has it, else the one method of the path.
            ApiRoutes::Match found = ApiRoutes::match("GET", target.section('?', 0, 0));
            QString method = QStringLiteral("GET");
            for (const char *other : {"POST", "PUT", "DELETE"}) {
                // Tested at the top so that method keeps the verb that matched. For a merge path
                // GET misses, POST matches, and the next turn stops with method still "POST".
                if (found.route)
                    break;
                found = ApiRoutes::match(other, target.section('?', 0, 0));
                method = QString::fromLatin1(other);
            }
            QVERIFY2(found.route, qPrintable(target + " is no route"));
            const Reply reply = call(method, target, "key", bodies.value(found.route->id));
            // Links to POST routes really change the model, so later answers show the state after
            // the merge and the payment.
            QVERIFY2(reply.status >= 200 && reply.status < 300,
                     qPrintable(QStringLiteral("%1 %2: %3 %4").arg(method, target).arg(reply.status)
                                    .arg(reply.body.value("error").toString())));
            ++followed;
            collect(reply.body, collect);
        }
        // The kinds the representations carry, paging included.
        for (const char *relation : {"self", "guest", "room", "invoices", "merge", "bookings", "pdf", "payment",
                                     "reminder", "next", "last"})
            QVERIFY2(relations.contains(relation), relation);
        // Keeps the case from passing on a crawl that hardly went anywhere.
        QVERIFY(followed > 10);
    }

    // The answers of the reading routes fit the schemas the document gives.
    void answersFitTheirSchemas()
    {
        const QJsonObject doc = OpenApiDocument::build("127.0.0.1", m_server->port(), 18791);
        const QJsonObject schemas = doc.value("components").toObject().value("schemas").toObject();
        // The segment before the placeholder decides whose id goes in, so "{id}" after "/guests/"
        // becomes the guest and after "/rooms/" the room.
        const QMap<QString, QString> ids{{"/bookings/", QString::number(m_booking)},
                                         {"/guests/", QString::number(m_guest)},
                                         {"/rooms/", QString::number(m_room)},
                                         {"/invoices/", QString::number(m_invoice)},
                                         {"/guest/booking/", QString::number(m_booking)}};
        int checked = 0;
        for (const ApiRoutes::Route &route : ApiRoutes::all()) {
            if (QLatin1String(route.method) != QLatin1String("GET"))
                continue;
            QString path = QString::fromUtf8(route.path);
            for (auto it = ids.begin(); it != ids.end(); ++it)
                path.replace(it.key() + "{id}", it.key() + it.value()).replace(it.key() + "{bookingId}", it.key() + it.value());
            // A placeholder that is still there belongs to a kind of record the fixture does not
            // have.
            if (path.contains('{'))
                continue;
            // The document lists V2 routes by their bare path and the others by their full path.
            const QString docPath = route.base == ApiRoutes::Base::V2 ? QString::fromUtf8(route.path)
                                                                      : ApiRoutes::fullPath(route);
            // A step missing on the way down yields an empty object, so a route without a JSON
            // schema for its success status ends as empty media and is skipped.
            const QJsonObject media = doc.value("paths").toObject().value(docPath).toObject().value("get").toObject()
                                          .value("responses").toObject().value(QString::number(route.success))
                                          .toObject().value("content").toObject().value("application/json").toObject();
            const QString target = route.base == ApiRoutes::Base::V2 ? "/api/v2" + path
                                   : route.base == ApiRoutes::Base::V1 ? "/api/v1" + path : path;
            const Reply reply = call("GET", target, "key");
            // Services this fixture leaves out answer 500 or 503.
            if (media.isEmpty() || route.id == ApiRoutes::Id::Metrics || reply.status != route.success)
                continue;
            const QString wrong = misfit(schemas, media.value("schema").toObject(), reply.body, target);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
            // Skipped routes leave no trace, so the count has to show that at least 16 answers
            // were really compared.
            ++checked;
        }
        QVERIFY(checked > 15);
    }

    // "/info" names every route of the table with its methods.
    void infoListsTheTable()
    {
        const QJsonArray lines = call("GET", "/api/v2/info", "key").body.value("data").toObject()
                                     .value("endpoints").toArray();
        QStringList listed;
        for (const QJsonValue &line : lines) {
            const QString text = line.toString();
            // One entry may join several methods: "GET|POST /x" becomes "GET /x" and "POST /x",
            // the form the table side is written in.
            for (const QString &method : text.section(' ', 0, 0).split('|'))
                listed << method + ' ' + text.section(' ', 1);
        }
        QStringList table;
        for (const ApiRoutes::Route &route : ApiRoutes::all())
            table << QString::fromLatin1(route.method) + ' ' + ApiRoutes::fullPath(route);
        // Order does not matter, but these are lists and not sets, so a route listed twice or left
        // out makes the comparison fail.
        listed.sort();
        table.sort();
        QCOMPARE(listed, table);
    }
};

QUELMONT_TEST_MAIN(TestApiRoutes)
#include "TestApiRoutes.moc"
