/*
 * Checks the OpenAPI description that OpenApiDocument produces, first by reading single values out
 * of the built JSON, then by handing the rendered text to a Node validator. The two in-process
 * tests walk nested objects and compare security, schema references, server addresses and ports.
 * The last one writes the text to a temporary file, has a script list the operations it finds, and
 * compares that list with ApiRoutes::all(), so a route missing on either side fails.
 */
#include "api/apiroutes.h"
#include "api/openapidocument.h"
#include "httpclient.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

// QtTest runs each private slot as a test of its own. The slots share no members, and each builds
// or renders the document it needs.
class TestOpenApiDocument : public QObject
{
    Q_OBJECT

private slots:
    // Security and schemas as the route table declares them.
    void operations()
    {
        const QJsonObject doc = OpenApiDocument::build("127.0.0.1", 18790, 18791);
        const QJsonObject paths = doc.value("paths").toObject();
        // A missing path or method gives an empty object here, not an error, so a check that
        // something is empty would also pass for an operation that isn't there.
        const auto op = [&](const char *path, const char *method) {
            return paths.value(path).toObject().value(method).toObject();
        };
        // Flattens the oauth2 scopes of all alternative requirements into one list; requirements
        // under other schemes add nothing.
        const auto scopes = [&](const QJsonObject &operation) {
            QStringList names;
            for (const QJsonValue &requirement : operation.value("security").toArray())
                for (const QJsonValue &scope : requirement.toObject().value("oauth2").toArray())
                    names << scope.toString();
            return names;
        };
        // The count of two proves that the operation exists and has requirements, which the empty
        // scope list on the next line could not show alone.
        QCOMPARE(op("/health", "get").value("security").toArray().size(), 2);
        QVERIFY(scopes(op("/health", "get")).isEmpty());
        // Reading guests' data needs read, as the server checks it.
        QCOMPARE(scopes(op("/bookings", "get")), QStringList{"read"});
        QCOMPARE(scopes(op("/rooms/{id}/bookings", "get")), QStringList{"read"});
        QCOMPARE(scopes(op("/guests/{id}", "delete")), QStringList{"admin"});
        QCOMPARE(scopes(op("/api/v1/guests", "get")), QStringList{"read"});
        // The provider routes need no credential of ours, only their signature.
        const QJsonObject stripe = op("/payments/stripe/webhook", "post");
        QVERIFY(stripe.value("security").toArray().isEmpty());
        // Also proves that the webhook operation was found, since the checks for no security and
        // no 401 would hold for an empty object too.
        QCOMPARE(stripe.value("parameters").toArray().at(0).toObject().value("name").toString(),
                 QStringLiteral("Stripe-Signature"));
        QVERIFY(!stripe.value("responses").toObject().contains("401"));

        QCOMPARE(op("/bookings", "post").value("requestBody").toObject().value("content").toObject()
                     .value("application/json").toObject().value("schema").toObject().value("$ref").toString(),
                 QStringLiteral("#/components/schemas/BookingInput"));
        // The answer wraps the record in a "data" property, so its reference sits deeper than the
        // one in the request body.
        const QJsonObject created = op("/bookings", "post").value("responses").toObject().value("201").toObject();
        QCOMPARE(created.value("content").toObject().value("application/json").toObject().value("schema")
                     .toObject().value("properties").toObject().value("data").toObject().value("$ref").toString(),
                 QStringLiteral("#/components/schemas/Booking"));
        QVERIFY(op("/guests/export/csv", "get").value("responses").toObject().value("200").toObject()
                    .value("content").toObject().contains("text/csv"));
        // Paths outside "/api/v2" name the server's root.
        QCOMPARE(paths.value("/mobile").toObject().value("servers").toArray().at(0).toObject().value("url")
                     .toString(), QStringLiteral("http://127.0.0.1:18790"));
        const QJsonObject flow = doc.value("components").toObject().value("securitySchemes").toObject()
                                     .value("oauth2").toObject().value("flows").toObject()
                                     .value("authorizationCode").toObject();
        // The token address takes the third argument, 18791, while the server addresses take the
        // second, 18790.
        QCOMPARE(flow.value("tokenUrl").toString(), QStringLiteral("http://127.0.0.1:18791/oauth/token"));
    }

    void serverAndSchemesFollowThePort()
    {
        const QJsonObject doc = OpenApiDocument::build("127.0.0.1", 18790, 18791);
        QCOMPARE(doc.value("servers").toArray().at(0).toObject().value("url").toString(),
                 QStringLiteral("http://127.0.0.1:18790/api/v2"));
        const QJsonObject schemes = doc.value("components").toObject().value("securitySchemes").toObject();
        // QJsonObject returns its keys sorted, so the expected names must stand in alphabetical
        // order.
        QCOMPARE(schemes.keys(), (QStringList{"apiKey", "bearerAuth", "oauth2"}));
        QCOMPARE(schemes.value("apiKey").toObject().value("name").toString(), QStringLiteral("X-API-Key"));
        // Equal arguments must render the same text; the next line changes only the second
        // argument and expects a different one.
        QCOMPARE(OpenApiDocument::render("127.0.0.1", 1, 3), OpenApiDocument::render("127.0.0.1", 1, 3));
        QVERIFY(OpenApiDocument::render("127.0.0.1", 1, 3) != OpenApiDocument::render("127.0.0.1", 2, 3));
    }

    // Outside check: swagger-parser (npm) validates the document against
    // the OpenAPI 3.0 schema and resolves every reference; its operations,
    // each under its server's path, are the route table's routes, and each
    // has an answer with a schema.
    void swaggerParserAcceptsIt()
    {
        const QString parser = QStringLiteral(QUELMONT_NODE_TOOLS_DIR) + "/node_modules/@apidevtools/swagger-parser";
        QVERIFY2(QFile::exists(parser + "/package.json"), "swagger-parser missing: run scripts/test.sh");
        QTemporaryDir dir;
        QFile file(dir.path() + "/openapi.json");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(OpenApiDocument::render("127.0.0.1", 18790, 18791));
        // Closing flushes the buffered text to disk before node opens the file by name.
        file.close();
        // With "node -e" there is no script path in argv, so argv[1] is the parser's directory and
        // argv[2] the document. A path item's own server outranks the global one. The trailing
        // slash is cut from the prefix: "/api/v2" plus "/bookings" gives "/api/v2/bookings", while
        // a root server gives "" and "/mobile" stays as it is. An empty security list passes, an
        // absent one throws. Errors go to standard output so that the test can show them.
        const QString script = QStringLiteral(R"JS(
const parser = require(process.argv[1]);
parser.validate(process.argv[2]).then(api => {
  const lines = [];
  for (const [path, item] of Object.entries(api.paths)) {
    const server = (item.servers || api.servers)[0].url;
    const prefix = new URL(server).pathname.replace(/\/$/, '');
    for (const method of ['get', 'put', 'post', 'delete', 'patch', 'head', 'options', 'trace']) {
      const op = item[method];
      if (!op) continue;
      const ok = Object.entries(op.responses).find(([code]) => code.startsWith('2'));
      if (!ok || !ok[1].content || !Object.values(ok[1].content).every(m => m.schema))
        throw new Error('no answer schema: ' + method + ' ' + path);
      if (op.requestBody && !Object.values(op.requestBody.content).every(m => m.schema))
        throw new Error('no body schema: ' + method + ' ' + path);
      if (!Array.isArray(op.security)) throw new Error('no security: ' + method + ' ' + path);
      lines.push(method.toUpperCase() + ' ' + prefix + path);
    }
  }
  console.log('valid ' + api.info.title);
  console.log(lines.sort().join('\n'));
}).catch(e => { console.log(e.message); process.exit(1); });
)JS");
        QByteArray out;
        const int code = TestHttp::run("node", {"-e", script, parser, file.fileName()}, &out);
        QVERIFY2(code == 0, out.constData());
        // Trimming drops the final newline of console.log, which would otherwise leave an empty
        // last entry.
        QStringList lines = QString::fromUtf8(out).trimmed().split('\n');
        // Taking the title line off leaves only "METHOD /path" lines for the comparison below.
        QCOMPARE(lines.takeFirst(), QStringLiteral("valid Quelmont REST API"));
        QStringList table;
        for (const ApiRoutes::Route &route : ApiRoutes::all())
            table << QString::fromLatin1(route.method) + ' ' + ApiRoutes::fullPath(route);
        // Both sides sort by UTF-16 code units, so equal sets of routes line up whatever order the
        // table has.
        table.sort();
        QCOMPARE(lines, table);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it.
QUELMONT_TEST_GUILESS_MAIN(TestOpenApiDocument)
#include "TestOpenApiDocument.moc"
