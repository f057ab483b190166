#include "api/openapidocument.h"
#include "httpclient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

class TestOpenApiDocument : public QObject
{
    Q_OBJECT

private slots:
    void operations()
    {
        const QJsonObject paths = OpenApiDocument::build("127.0.0.1", 18790).value("paths").toObject();
        const QJsonObject health = paths.value("/health").toObject().value("get").toObject();
        QCOMPARE(health.value("summary").toString(), QStringLiteral("Health check"));
        QVERIFY(!health.contains("x-required-scope"));
        QCOMPARE(health.value("security").toArray().size(), 2);
        QCOMPARE(health.value("responses").toObject().keys(), (QStringList{"200", "401", "403", "404"}));
        QCOMPARE(paths.value("/guests/{id}").toObject().value("delete").toObject().value("x-required-scope").toString(),
                 QStringLiteral("admin"));
        QCOMPARE(paths.value("/webhooks").toObject().value("get").toObject().value("x-required-scope").toString(),
                 QStringLiteral("read"));
    }

    void serverAndSchemesFollowThePort()
    {
        const QJsonObject doc = OpenApiDocument::build("127.0.0.1", 18790);
        QCOMPARE(doc.value("servers").toArray().at(0).toObject().value("url").toString(),
                 QStringLiteral("http://127.0.0.1:18790/api/v2"));
        const QJsonObject schemes = doc.value("components").toObject().value("securitySchemes").toObject();
        QCOMPARE(schemes.keys(), (QStringList{"apiKey", "bearerAuth"}));
        QCOMPARE(schemes.value("apiKey").toObject().value("name").toString(), QStringLiteral("X-API-Key"));
        QCOMPARE(OpenApiDocument::render("127.0.0.1", 1), OpenApiDocument::render("127.0.0.1", 1));
        QVERIFY(OpenApiDocument::render("127.0.0.1", 1) != OpenApiDocument::render("127.0.0.1", 2));
    }

    // Outside check: swagger-parser (npm) validates the document against
    // the OpenAPI 3.0 schema and resolves every path parameter.
    void swaggerParserAcceptsIt()
    {
        const QString parser = QStringLiteral(QUELMONT_NODE_TOOLS_DIR) + "/node_modules/@apidevtools/swagger-parser";
        QVERIFY2(QFile::exists(parser + "/package.json"), "swagger-parser missing: run scripts/test.sh");
        QTemporaryDir dir;
        QFile file(dir.path() + "/openapi.json");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(OpenApiDocument::render("127.0.0.1", 18790));
        file.close();
        const QString script = QStringLiteral(
            "require(process.argv[1]).validate(process.argv[2])"
            ".then(api => console.log('valid ' + api.info.title))"
            ".catch(e => { console.log(e.message); process.exit(1); });");
        QByteArray out;
        const int code = TestHttp::run("node", {"-e", script, parser, file.fileName()}, &out);
        QVERIFY2(code == 0, out.constData());
        QCOMPARE(out.trimmed(), QByteArray("valid Quelmont REST API"));
    }
};

QTEST_GUILESS_MAIN(TestOpenApiDocument)
#include "TestOpenApiDocument.moc"
