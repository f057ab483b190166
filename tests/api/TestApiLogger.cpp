#include "api/apilogger.h"
#include "api/restapiserver.h"
#include "httpclient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestApiLogger : public QObject
{
    Q_OBJECT

    static QList<QByteArray> lines(const QString &folder)
    {
        QList<QByteArray> all;
        const QStringList files = QDir(folder).entryList({"api_*.log"}, QDir::Files, QDir::Name);
        for (const QString &name : files) {
            QFile file(folder + "/" + name);
            file.open(QIODevice::ReadOnly);
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    all.append(line);
        }
        return all;
    }

    static ApiLogEntry entry(int status = 200)
    {
        ApiLogEntry e;
        e.timestamp = QDateTime::currentDateTimeUtc();
        e.method = "GET";
        e.path = "/x";
        e.statusCode = status;
        e.apiVersion = "v2";
        return e;
    }

private slots:
    void initTestCase() { QCoreApplication::setOrganizationName("QuelmontTest"); }

    void batchesOfFifty()
    {
        QTemporaryDir dir;
        ApiLogger logger;
        logger.start(dir.path());
        for (int i = 0; i < 49; ++i)
            logger.log(entry());
        QTest::qWait(300);
        QCOMPARE(lines(dir.path()).size(), 0);
        logger.log(entry());
        QTRY_COMPARE(lines(dir.path()).size(), 50);
        logger.log(entry(404));
        logger.stop();
        QCOMPARE(lines(dir.path()).size(), 51);
        QCOMPARE(logger.currentFile().section('/', -1).size(), QStringLiteral("api_2026-01-13_09-45-12.log").size());
    }

    void oldFilesGoAtStart()
    {
        QTemporaryDir dir;
        QFile old(dir.path() + "/api_2000-01-01_00-00-00.log");
        old.open(QIODevice::WriteOnly);
        old.write("{}\n");
        old.close();
        old.open(QIODevice::Append);
        QVERIFY(old.setFileTime(QDateTime::currentDateTimeUtc().addDays(-31), QFileDevice::FileModificationTime));
        old.close();
        ApiLogger logger;
        logger.start(dir.path());
        QVERIFY(!QFile::exists(old.fileName()));
    }

    void maskedTargets()
    {
        QCOMPARE(ApiLogger::maskedTarget("/api/v2/guests?q=M%C3%BCller&page=2&api_key=s3"),
                 QStringLiteral("/api/v2/guests?q=***&page=2&api_key=***"));
        QCOMPARE(ApiLogger::maskedTarget("/api/v2/bookings?page=2"), QStringLiteral("/api/v2/bookings?page=2"));
    }

    // Through the server: one line per request, each read by jq, and
    // neither the key nor the search term in the file.
    void serverLogsEveryRequest()
    {
        QSettings().clear();
        QSettings().setValue("rest_api/rate_limit_tier", 1);
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/api_logs";
        QDir(folder).removeRecursively();
        {
            RestApiServer server(nullptr);
            server.setApiKey("very-secret-key");
            server.setDataReady(true);
            const quint16 port = TestHttp::freePort();
            QVERIFY(server.start(port));
            for (int i = 0; i < 30; ++i)
                TestHttp::get(port, "/api/v2/nothing?q=Zauberwort", {{"X-API-Key", "very-secret-key"}});
            for (int i = 0; i < 30; ++i)
                TestHttp::get(port, "/health", {{"X-API-Key", "very-secret-key"}, {"User-Agent", "probe"}});
        }
        const QList<QByteArray> logged = lines(folder);
        QCOMPARE(logged.size(), 60);
        QByteArray all;
        for (const QByteArray &line : logged) {
            QByteArray out;
            QCOMPARE(TestHttp::run("jq", {"-e", "."}, &out, line), 0);
            all += line + '\n';
        }
        QVERIFY(!all.contains("very-secret-key"));
        QVERIFY(!all.contains("Zauberwort"));
        const QJsonObject notFound = QJsonDocument::fromJson(logged.first()).object();
        QCOMPARE(notFound.value("error").toString(), QStringLiteral("Not Found"));
        QCOMPARE(notFound.value("status_code").toInt(), 404);
        QCOMPARE(notFound.value("path").toString(), QStringLiteral("/api/v2/nothing?q=***"));
        QCOMPARE(notFound.value("client_id").toString().size(), 32);
        const QJsonObject ok = QJsonDocument::fromJson(logged.last()).object();
        QVERIFY(!ok.contains("error"));
        QCOMPARE(ok.value("user_agent").toString(), QStringLiteral("probe"));
        QCOMPARE(ok.keys(), (QStringList{"api_version", "client_id", "duration_ms", "method", "path",
                                         "status_code", "timestamp", "user_agent"}));
    }
};

QTEST_GUILESS_MAIN(TestApiLogger)
#include "TestApiLogger.moc"
