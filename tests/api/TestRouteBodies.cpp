/*
 * Holds the server's routes against its own OpenAPI document. bodyRoutes and queryRoutes walk the
 * document and turn its operations into test rows, so a newly documented route is tested without a
 * row written by hand. Two tests let BodyInput record the names a route asks for and compare them
 * with the documented ones; two others spoil one member of an accepted body and expect a 400 that
 * names it. init gives each row a new model with fixed ids, on which the paths and sample bodies
 * rely, and payment gateways that answer at once without a network.
 */
#include "api/openapidocument.h"
#include "api/paymentgateway.h"
#include "api/pushnotificationmanager.h"
#include "api/requestinput.h"
#include "api/restapiserver.h"
#include "api/storedregistry.h"
#include "api/webhooksmanager.h"
#include "endpointfixture.h"
#include "support/testmain.h"

#include "model/datastore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Reports success whatever it is asked, so the Stripe routes can accept their sample bodies
// without a call to the service.
class AnsweringStripe : public StripeGateway
{
public:
    StripePaymentService::PaymentIntentResult createPaymentIntent(const InvoiceCharge &, const QString &) override
    {
        StripePaymentService::PaymentIntentResult r;
        r.success = true;
        r.paymentIntentId = "pi_1";
        return r;
    }
    StripePaymentService::RefundResult refund(const QString &, double) override
    {
        StripePaymentService::RefundResult r;
        r.success = true;
        return r;
    }
    // bodyRoutes skips the provider events, so no test here needs a signature that holds.
    bool verifyWebhookSignature(const QByteArray &, const QByteArray &) override { return false; }
    StripePaymentService::WebhookResult handleWebhookEvent(const QJsonObject &) override { return {}; }
};

// The PayPal counterpart: orders, captures and refunds succeed for any id and amount.
class AnsweringPayPal : public PayPalGateway
{
public:
    PayPalPaymentService::OrderResult createOrder(const InvoiceCharge &, const QString &) override
    {
        PayPalPaymentService::OrderResult r;
        r.success = true;
        return r;
    }
    PayPalPaymentService::CaptureResult captureOrder(const QString &) override
    {
        PayPalPaymentService::CaptureResult r;
        r.success = true;
        return r;
    }
    PayPalPaymentService::RefundResult refundCapture(const QString &, double) override
    {
        PayPalPaymentService::RefundResult r;
        r.success = true;
        return r;
    }
    bool verifyWebhookSignature(const QByteArray &, const PayPalPaymentService::WebhookHeaders &) override
    {
        return false;
    }
    PayPalPaymentService::WebhookResult handleWebhookEvent(const QJsonObject &) override { return {}; }
};

// A body every route takes, by its schema: the members a caller must give
// (ids of the fixture's records).
QJsonObject acceptedBody(const QString &schema)
{
    // The values depend on init: room 1, guests 1 and 2, booking 1 and invoice 1 exist there. The
    // merge names guest 2 as its source because {id} in a path becomes 1. The new booking lies in
    // March 2027, clear of the existing one in May.
    const QHash<QString, QByteArray> bodies{
        {"BookingInput", R"({"room_id":1,"guest_id":1,"start_date":"2027-03-01T14:00:00","end_date":"2027-03-03T10:00:00"})"},
        {"BookingChange", R"({"notes":"Spätanreise"})"},
        {"BulkRequest", R"({"operation":"update","items":[{"id":1,"notes":"Spätanreise"}]})"},
        {"GuestInput", R"({"first_name":"Eva","last_name":"Kern"})"},
        {"MergeRequest", R"({"source_guest_id":2})"},
        {"PaymentRequest", R"({"amount":10})"},
        {"ReportRequest", R"({"report_type":"vat","format":"csv"})"},
        {"WebhookInput", R"({"url":"https://hooks.example/in"})"},
        {"PushDevice", R"({"token":"tok-1","platform":"web"})"},
        {"PushToken", R"({"token":"tok-1"})"},
        {"InvoiceRef", R"({"invoice_id":1})"},
        {"StripeRefund", R"({"payment_intent_id":"pi_1"})"},
        {"PayPalCapture", R"({"order_id":"O-1"})"},
        {"PayPalRefund", R"({"capture_id":"C-1"})"},
    };
    // A schema missing from the table gets an empty object. If its route needs more than that,
    // readsWhatTheSchemaLists fails until an entry is added.
    return QJsonDocument::fromJson(bodies.value(schema, "{}")).object();
}

// Carries the schema itself beside its name: the name finds the accepted body, the schema gives
// the members and limits to test.
struct BodyRoute
{
    QString method;
    QString path; // ids filled in
    QString schemaName;
    QJsonObject schema;
};

// The routes with a JSON body, as the OpenAPI document gives them. The
// provider events are the provider's own form and are checked by signature.
QList<BodyRoute> bodyRoutes()
{
    // The document is built by a static function, so the rows can be made before any server
    // exists.
    const QJsonObject document = OpenApiDocument::build("127.0.0.1", 8080, 8081);
    const QJsonObject schemas = document.value("components").toObject().value("schemas").toObject();
    const QJsonObject paths = document.value("paths").toObject();
    QList<BodyRoute> routes;
    for (auto path = paths.begin(); path != paths.end(); ++path) {
        const QJsonObject item = path.value().toObject();
        for (auto op = item.begin(); op != item.end(); ++op) {
            // Each missing step of this chain yields an empty object, so an operation without a
            // JSON body ends up with an empty reference and is skipped below. The same holds for
            // entries of the path item that are not operations.
            const QString ref = op.value().toObject().value("requestBody").toObject().value("content").toObject()
                                    .value("application/json").toObject().value("schema").toObject()
                                    .value("$ref").toString();
            // Takes the last part of the reference: #/components/schemas/GuestInput gives
            // GuestInput.
            const QString name = ref.section('/', -1);
            if (name.isEmpty() || name == QLatin1String("ProviderEvent"))
                continue;
            QString target = "/api/v2" + path.key();
            // 1 is the id init gives to the room, the first guest, the booking and the invoice, so
            // /guests/{id} becomes /api/v2/guests/1.
            target.replace("{id}", "1");
            routes.append({op.key().toUpper(), target, name, schemas.value(name).toObject()});
        }
    }
    return routes;
}

// The target is ready to send, while the parameter names are kept apart and sorted for the
// comparison with what was read.
struct QueryRoute
{
    QString method;
    QString target; // with every parameter the route documents
    QStringList parameters;
    QString bodySchema;
};

// A value each query parameter takes, by its schema.
QString sampleValue(const QJsonObject &schema)
{
    const QString type = schema.value("type").toString();
    // At least 1, or the minimum if that is higher: a minimum of 10 gives 10, while a minimum of 0
    // or none gives 1.
    if (type == QLatin1String("integer"))
        return QString::number(std::max(1, schema.value("minimum").toInt()));
    if (type == QLatin1String("boolean"))
        return QStringLiteral("false");
    if (schema.value("format").toString() == QLatin1String("date"))
        return QStringLiteral("2027-01-01");
    // Strings with an enum end here too and get a value they may not allow. That is enough, as
    // readsTheDocumentedQuery checks the names that were read and not the status.
    return QStringLiteral("x");
}

QSet<QString> memberNames(const QJsonObject &schema);

// Every operation, with a target holding each query parameter it lists.
QList<QueryRoute> queryRoutes()
{
    const QJsonObject paths = OpenApiDocument::build("127.0.0.1", 8080, 8081).value("paths").toObject();
    QList<QueryRoute> routes;
    for (auto path = paths.begin(); path != paths.end(); ++path) {
        const QJsonObject item = path.value().toObject();
        for (auto op = item.begin(); op != item.end(); ++op) {
            // A path item can hold shared parameters and its own servers beside the operations;
            // neither is an HTTP method.
            if (!op.value().isObject() || op.key() == QLatin1String("parameters") || op.key() == QLatin1String("servers"))
                continue;
            // A path with its own servers entry lies outside /api/v2 and is used as it stands. The
            // two empty members are filled in below.
            QueryRoute route{op.key().toUpper(), (item.contains("servers") ? QString() : QStringLiteral("/api/v2")) + path.key(),
                             {}, QString()};
            // Stays empty for an operation without a JSON body, which later gives an empty set of
            // body members.
            route.bodySchema = op.value().toObject().value("requestBody").toObject().value("content").toObject()
                                   .value("application/json").toObject().value("schema").toObject()
                                   .value("$ref").toString().section('/', -1);
            route.target.replace("{id}", "1");
            QStringList pairs;
            for (const QJsonValue &p : op.value().toObject().value("parameters").toArray()) {
                const QJsonObject parameter = p.toObject();
                // Path and header parameters are documented in the same list but do not belong in
                // the query string.
                if (parameter.value("in").toString() != QLatin1String("query"))
                    continue;
                route.parameters << parameter.value("name").toString();
                // last() is the name added one line up, so an integer parameter page without a
                // minimum becomes page=1.
                pairs << route.parameters.last() + '=' + sampleValue(parameter.value("schema").toObject());
            }
            if (!pairs.isEmpty())
                route.target += '?' + pairs.join('&');
            // Sorted because the names that were read are sorted before the two lists are
            // compared. The target keeps the order of the document.
            route.parameters.sort();
            routes.append(route);
        }
    }
    return routes;
}

// The members of a schema and of the objects its lists hold.
QSet<QString> memberNames(const QJsonObject &schema)
{
    QSet<QString> names;
    const QJsonObject properties = schema.value("properties").toObject();
    for (auto it = properties.begin(); it != properties.end(); ++it) {
        names.insert(it.key());
        // Names from list entries land in the same flat set: a list named items whose objects have
        // id and notes gives items, id and notes. Objects nested outside a list and $ref entries
        // are not followed.
        const QJsonObject items = it.value().toObject().value("items").toObject();
        // Entries may take one of several forms; the names of all forms are gathered.
        for (const QJsonValue &choice : items.value("oneOf").toArray())
            names.unite(memberNames(choice.toObject()));
        // For a member that is not a list this is an empty object, which adds nothing and ends the
        // recursion.
        names.unite(memberNames(items));
    }
    return names;
}

// A value of another JSON type than the member's.
QJsonValue wrongType(const QJsonObject &member)
{
    const QString type = member.value("type").toString();
    if (type == QLatin1String("string"))
        return 42;
    // The number is given as text, so a route that quietly converted "1" to 1 would be caught.
    if (type == QLatin1String("integer") || type == QLatin1String("number"))
        return QStringLiteral("1");
    if (type == QLatin1String("boolean"))
        return QStringLiteral("yes");
    if (type == QLatin1String("array"))
        return QStringLiteral("x");
    // Undefined tells the caller to make no row. It is what objects and members without a stated
    // type get.
    return QJsonValue::Undefined;
}

} // namespace

Q_DECLARE_METATYPE(QJsonObject)

// Every route with a JSON body against its request schema: the members
// it reads are those the schema lists, and each is refused with 400 naming
// it when of the wrong type or past the limit the schema states.
class TestRouteBodies : public QObject
{
    Q_OBJECT

    std::shared_ptr<DataStore> m_model;
    // Also owns the webhooks manager, which is created with the server as its parent and goes when
    // the server is reset.
    std::unique_ptr<RestApiServer> m_server;
    // A member and not a local of init, because QTemporaryDir removes its directory when destroyed
    // and the webhook key file has its path inside.
    std::unique_ptr<QTemporaryDir> m_dir;

    EndpointFixture::Reply send(const QString &method, const QString &path, const QJsonObject &body)
    {
        return EndpointFixture::call(*m_server, method, path, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }

    // The three tests that work on body routes share these columns. Rows must stream their values
    // in this order, and the tests fetch them by these names.
    static void addRouteColumns()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("schemaName");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("member");
    }

    // Starts from a body the route accepts, so the changed member is the only reason left to
    // refuse it. Setting first_name to 42 in GuestInput gives first_name 42 beside the valid
    // last_name Kern. A member the accepted body lacks is added.
    static void addRow(const BodyRoute &route, const QString &member, const QString &what, const QJsonValue &value)
    {
        QJsonObject body = acceptedBody(route.schemaName);
        body.insert(member, value);
        // The row name holds method, path, member and kind of fault, so a failure can be placed
        // without looking up the data.
        QTest::addRow("%s %s: %s %s", qPrintable(route.method), qPrintable(route.path), qPrintable(member),
                      qPrintable(what))
            << route.method << route.path << route.schemaName << body << member;
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        QCoreApplication::setOrganizationName("QuelmontTest");
        QSettings().setValue("rest_api/rate_limit_tier", 2);
        // Outstanding writes have to finish before the group is removed, or a late one could put
        // old entries back.
        StoredRegistryWriter::waitForWrites();
        QSettings().remove("push_notifications");
        m_dir = std::make_unique<QTemporaryDir>();

        // The content is put together by hand instead of through the services, so the ids are
        // fixed and can be written into paths and sample bodies.
        ModelData data;
        Room room;
        room.id = 1;
        room.name = "Zimmer 1";
        data.rooms << room;
        // Two guests, since a merge needs a source besides its target.
        for (int id : {1, 2}) {
            Guest guest;
            guest.id = id;
            guest.first_name = id == 1 ? "Anna" : "Otto";
            guest.last_name = "Berg";
            data.guests << guest;
        }
        Booking booking;
        booking.id = 1;
        booking.room_id = 1;
        booking.guest_id = 1;
        booking.start_date = QDateTime(QDate(2027, 5, 1), QTime(15, 0));
        booking.end_date = QDateTime(QDate(2027, 5, 4), QTime(10, 0));
        data.bookings << booking;
        Invoice invoice;
        invoice.id = 1;
        invoice.booking_id = 1;
        invoice.invoice_number = "RE-2027-0001";
        invoice.total_amount = 24000;
        invoice.issue_date = QDateTime(QDate(2027, 5, 4), QTime(10, 0));
        invoice.due_date = QDateTime(QDate(2027, 5, 18), QTime(10, 0));
        data.invoices << invoice;
        // Lies above the ids used here, so records the tests create cannot take one of them.
        data.next_id = 100;
        m_model = std::make_shared<DataStore>();
        m_model->replaceContent(std::move(data));

        m_server = std::make_unique<RestApiServer>(m_model);
        m_server->setApiKey("key");
        m_server->setDataReady(true);
        m_server->setLoggingEnabled(false);
        m_server->setStripePaymentService(std::make_shared<AnsweringStripe>());
        m_server->setPayPalPaymentService(std::make_shared<AnsweringPayPal>());
        m_server->setPushNotificationManager(std::make_shared<PushNotificationManager>());
        WebhooksManager::Options options;
        // One hour, 3,600,000 ms, so no retry falls due while a test runs.
        options.retryIntervalMs = 3600 * 1000;
        options.secretKeyFile = m_dir->filePath("secret.key");
        // Gives the same address for any host name, so the URL in the WebhookInput sample needs no
        // name lookup.
        options.resolve = [](const QString &) { return QList<QHostAddress>{QHostAddress("203.0.113.10")}; };
        m_server->setWebhooksManager(new WebhooksManager(options, m_server.get()));
    }

    void cleanup()
    {
        // The recorder is given a pointer to a list local to a test. Clearing it here covers a
        // test that ended with it still set.
        BodyInput::recordReads(nullptr);
        // The server goes first, so nothing can start a new write after the wait that follows;
        // only then is the group removed.
        m_server.reset();
        StoredRegistryWriter::waitForWrites();
        QSettings().remove("push_notifications");
    }

    void readsWhatTheSchemaLists_data()
    {
        addRouteColumns();
        // Here the body column carries the schema of the route, not a body to send, and the member
        // column stays empty.
        for (const BodyRoute &route : bodyRoutes())
            QTest::addRow("%s %s", qPrintable(route.method), qPrintable(route.path))
                << route.method << route.path << route.schemaName << route.schema << QString();
    }

    // An empty body and an accepted one between them reach every member
    // a route reads; the accepted one is taken.
    void readsWhatTheSchemaLists()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, schemaName);
        QFETCH(QJsonObject, body);
        const QJsonObject &schema = body;
        QStringList read;
        BodyInput::recordReads(&read);
        // The reply is dropped, as a route with required members refuses this body. What counts is
        // which names it asks for on the way.
        send(method, path, QJsonObject());
        const EndpointFixture::Reply accepted = send(method, path, acceptedBody(schemaName));
        BodyInput::recordReads(nullptr);
        // A refusal here mostly points at acceptedBody, whose entry must keep up with what the
        // route requires; the message gives the status and the error text.
        QVERIFY2(accepted.status < 400, qPrintable(QString::number(accepted.status) + " " + accepted.error()));
        QSet<QString> readSet(read.cbegin(), read.cend());
        // subtract changes readSet itself and leaves the names read but not listed: a, b and c
        // read against a schema with a and b leaves c.
        QStringList unlisted = QStringList(readSet.subtract(memberNames(schema)).values());
        unlisted.sort();
        QVERIFY2(unlisted.isEmpty(), qPrintable("read, not in the schema: " + unlisted.join(", ")));
        // The opposite direction needs a new set from read, because readSet has already been cut
        // down above.
        QSet<QString> unread = memberNames(schema).subtract(QSet<QString>(read.cbegin(), read.cend()));
        QStringList unreadList = unread.values();
        // A set has no fixed order; sorting keeps the failure message the same from run to run.
        unreadList.sort();
        QVERIFY2(unreadList.isEmpty(), qPrintable("in the schema, never read: " + unreadList.join(", ")));
    }

    void readsTheDocumentedQuery_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<QStringList>("bodyMembers");
        const QJsonObject schemas = OpenApiDocument::build("127.0.0.1", 8080, 8081)
                                        .value("components").toObject().value("schemas").toObject();
        for (const QueryRoute &route : queryRoutes()) {
            // A route without a body schema looks up an empty name here and gets an empty set.
            const QSet<QString> body = memberNames(schemas.value(route.bodySchema).toObject());
            // The row is named after the path alone; the query string is cut off at the question
            // mark.
            QTest::addRow("%s %s", qPrintable(route.method), qPrintable(route.target.section('?', 0, 0)))
                << route.method << route.target << route.parameters << QStringList(body.cbegin(), body.cend());
        }
    }

    // Each route reads the query parameters its operation lists, no more.
    void readsTheDocumentedQuery()
    {
        QFETCH(QString, method);
        QFETCH(QString, target);
        QFETCH(QStringList, parameters);
        QFETCH(QStringList, bodyMembers);
        // The request goes straight into handleRequest, so the key has to be put into its headers
        // by hand.
        ApiRequest request = EndpointFixture::request(method, target);
        request.headers.insert("x-api-key", "key");
        // An upload names its guest after the form's boundary.
        request.headers.insert("content-type", "multipart/form-data; boundary=b");
        QStringList read;
        BodyInput::recordReads(&read);
        // The answer is not looked at: a route may refuse the sample values or the missing body,
        // as long as it has read the documented parameters.
        m_server->handleRequest(request);
        BodyInput::recordReads(nullptr);
        // A route may ask for a name more than once. Then the body members are dropped unless a
        // parameter shares their name: notes and page read, with notes in the body schema and page
        // documented, leaves page.
        read.removeDuplicates();
        // No body is sent; what a route asks of one is its body schema's business.
        for (const QString &member : bodyMembers)
            if (!parameters.contains(member))
                read.removeAll(member);
        read.sort();
        QCOMPARE(read, parameters);
    }

    void refusesTheWrongType_data()
    {
        addRouteColumns();
        for (const BodyRoute &route : bodyRoutes()) {
            const QJsonObject properties = route.schema.value("properties").toObject();
            for (auto it = properties.begin(); it != properties.end(); ++it) {
                const QJsonValue wrong = wrongType(it.value().toObject());
                // Members for which wrongType has no value are left out instead of being sent
                // unchanged.
                if (!wrong.isUndefined())
                    addRow(route, it.key(), "wrong type", wrong);
            }
        }
    }

    void refusesTheWrongType()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(QString, member);
        const EndpointFixture::Reply reply = send(method, path, body);
        QCOMPARE(reply.status, 400);
        // The status alone could come from another member, so the answer must also name the spoilt
        // one.
        QCOMPARE(reply.body.value("field").toString(), member);
    }

    void refusesWhatPassesTheLimit_data()
    {
        addRouteColumns();
        for (const BodyRoute &route : bodyRoutes()) {
            const QJsonObject properties = route.schema.value("properties").toObject();
            for (auto it = properties.begin(); it != properties.end(); ++it) {
                const QJsonObject member = it.value().toObject();
                // Each limit makes its own row, so one member can give several. The text is one
                // character too long: a maxLength of 200 is tested with 201.
                if (member.contains("maxLength"))
                    addRow(route, it.key(), "too long", QString(member.value("maxLength").toInt() + 1, 'x'));
                if (member.contains("enum"))
                    addRow(route, it.key(), "not named", QStringLiteral("bogus"));
                // The list itself has the right type and a single entry, so only the unknown value
                // can be the reason for the refusal.
                if (member.value("items").toObject().contains("enum"))
                    addRow(route, it.key(), "not named", QJsonArray{QStringLiteral("bogus")});
                // One above the limit: a maximum of 100 is tested with 101. Whole limits stay
                // whole, so an integer member is not refused for its type instead.
                if (member.contains("maximum"))
                    addRow(route, it.key(), "over", member.value("maximum").toDouble() + 1);
                // One below the limit: a minimum of 1 is tested with 0.
                if (member.contains("minimum"))
                    addRow(route, it.key(), "under", member.value("minimum").toDouble() - 1);
            }
        }
    }

    void refusesWhatPassesTheLimit()
    {
        // QFETCH reads from the row of the running test, so the shared check works on this test's
        // own data. It relies on both tables having the columns of addRouteColumns.
        refusesTheWrongType();
    }
};

QUELMONT_TEST_MAIN(TestRouteBodies)
#include "TestRouteBodies.moc"
