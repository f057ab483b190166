/*
 * Checks the request log at two levels. The first three cases drive ApiLogger directly in a
 * temporary folder, covering batching, the flush in stop() and the removal of old files by age and
 * by total size. The last two send requests to a RestApiServer and read the log only after the
 * server is destroyed, when the last partial batch must be on disk. Those two share the app data
 * folder and QSettings, so each clears both before it starts.
 */
#include "api/apilogger.h"
#include "api/restapiserver.h"
#include "httpclient.h"
#include "support/testmain.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestApiLogger : public QObject
{
    Q_OBJECT

    static QList<QByteArray> lines(const QString &folder)
    {
        // File names carry their start time, so sorting by name gives the order of writing, also
        // across several files. The server case relies on this when it takes the first and last
        // line.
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
    // QSettings() and the app data folder both depend on this name, so it is set before either is
    // used. The clear() calls further down then wipe only the settings kept under the test name.
    void initTestCase() { QCoreApplication::setOrganizationName("QuelmontTest"); }

    void batchesOfFifty()
    {
        QTemporaryDir dir;
        ApiLogger logger;
        logger.start(dir.path());
        for (int i = 0; i < 49; ++i)
            logger.log(entry());
        // The wait runs the event loop, so a batch written too early has time to show up; checking
        // at once could miss it.
        QTest::qWait(300);
        QCOMPARE(lines(dir.path()).size(), 0);
        logger.log(entry());
        // The fiftieth entry completes the batch. The write may land after log() has returned,
        // hence the polling compare.
        QTRY_COMPARE(lines(dir.path()).size(), 50);
        // This entry opens a new batch. The plain compare after stop() requires that stop() has
        // finished writing before it returns.
        logger.log(entry(404));
        logger.stop();
        QCOMPARE(lines(dir.path()).size(), 51);
        // The time in the name differs on each run, so only the length is compared.
        QCOMPARE(logger.currentFile().section('/', -1).size(), QStringLiteral("api_2026-01-13_09-45-12.log").size());
    }

    void oldFilesGoAtStart()
    {
        QTemporaryDir dir;
        QFile old(dir.path() + "/api_2000-01-01_00-00-00.log");
        old.open(QIODevice::WriteOnly);
        old.write("{}\n");
        old.close();
        // setFileTime() needs an open file. Append keeps the content, and the time is set after
        // the data is written because writing would move it forward again.
        old.open(QIODevice::Append);
        QVERIFY(old.setFileTime(QDateTime::currentDateTimeUtc().addDays(-31), QFileDevice::FileModificationTime));
        old.close();
        ApiLogger logger;
        logger.start(dir.path());
        // Checked straight after start() with no event loop in between, so the removal has to be
        // done by the time start() returns.
        QVERIFY(!QFile::exists(old.fileName()));
    }

    void folderKeepsUnderItsCap()
    {
        QTemporaryDir dir;
        // Five earlier files of 1000 bytes, all within the days kept.
        for (int i = 1; i <= 5; ++i) {
            // Each file is 999 bytes and a newline. Five make 5000 bytes against the cap of 3000
            // set below, so at least two must go.
            QFile file(dir.path() + QStringLiteral("/api_2026-01-0%1_00-00-00.log").arg(i));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(999, 'x') + '\n');
        }
        ApiLogger logger;
        // No rotation while the case writes: a rotation between two batches
        // would trim again, by how the flushes happened to fall.
        logger.setSizeLimits(1000000, 3000);
        logger.start(dir.path());
        // Sixty entries are one full batch and ten left over, which stop() writes.
        for (int i = 0; i < 60; ++i)
            logger.log(entry(401));
        logger.stop();
        const QFileInfoList files = QDir(dir.path()).entryInfoList({"api_*.log"}, QDir::Files, QDir::Name);
        qint64 total = 0;
        for (const QFileInfo &info : files)
            total += info.size();
        // The cap holds but for the file being written; the oldest went first.
        QVERIFY2(total <= 3000 + QFileInfo(logger.currentFile()).size(), qPrintable(QString::number(total)));
        // Only the oldest and the newest of the earlier files are pinned; how many in between stay
        // is left open.
        QVERIFY(!QFile::exists(dir.path() + "/api_2026-01-01_00-00-00.log"));
        QVERIFY(QFile::exists(dir.path() + "/api_2026-01-05_00-00-00.log"));
        QVERIFY(QFile::exists(logger.currentFile()));
    }

    void maskedTargets()
    {
        // The values of q and api_key are replaced whole, percent escapes included, while names,
        // order and other parameters stay as sent.
        QCOMPARE(ApiLogger::maskedTarget("/api/v2/guests?q=M%C3%BCller&page=2&api_key=s3"),
                 QStringLiteral("/api/v2/guests?q=***&page=2&api_key=***"));
        QCOMPARE(ApiLogger::maskedTarget("/api/v2/bookings?page=2"), QStringLiteral("/api/v2/bookings?page=2"));
    }

    // Through the server: one line per request, each read by jq, and
    // neither the key nor the search term in the file.
    void serverLogsEveryRequest()
    {
        QSettings().clear();
        // Stored after clear(), which would wipe it, and before the server is built.
        QSettings().setValue("rest_api/rate_limit_tier", 1);
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/api_logs";
        // Lines left from an earlier run would spoil the count of 60.
        QDir(folder).removeRecursively();
        {
            // No data model is needed, as the requests go to an unknown path and to the health
            // check.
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
            // With -e, jq fails on broken JSON and also on null or false, so each line must be a
            // full JSON value by itself.
            QCOMPARE(TestHttp::run("jq", {"-e", "."}, &out, line), 0);
            all += line + '\n';
        }
        QVERIFY(!all.contains("very-secret-key"));
        QVERIFY(!all.contains("Zauberwort"));
        // The unknown path was requested first and "/health" last, so the first line is a 404 and
        // the last one a plain success.
        const QJsonObject notFound = QJsonDocument::fromJson(logged.first()).object();
        QCOMPARE(notFound.value("error").toString(), QStringLiteral("Not Found"));
        QCOMPARE(notFound.value("status_code").toInt(), 404);
        QCOMPARE(notFound.value("path").toString(), QStringLiteral("/api/v2/nothing?q=***"));
        // The key sent has 15 characters, so an id of 32 cannot be the bare key.
        QCOMPARE(notFound.value("client_id").toString().size(), 32);
        const QJsonObject ok = QJsonDocument::fromJson(logged.last()).object();
        QVERIFY(!notFound.contains("repeated"));
        QVERIFY(!ok.contains("error"));
        QCOMPARE(ok.value("user_agent").toString(), QStringLiteral("probe"));
        // The exact key list also rules out error and repeated on a successful request.
        QCOMPARE(ok.keys(), (QStringList{"api_version", "client_id", "duration_ms", "method", "path",
                                         "status_code", "timestamp", "user_agent"}));
    }

    // A flood without any key leaves a line a second, not one per request;
    // a wrong key and a good one are still logged each time.
    void keylessFloodIsSummed()
    {
        QSettings().clear();
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/api_logs";
        QDir(folder).removeRecursively();
        QElapsedTimer timer;
        qint64 flood = 0;
        {
            RestApiServer server(nullptr);
            server.setApiKey("very-secret-key");
            server.setDataReady(true);
            const quint16 port = TestHttp::freePort();
            QVERIFY(server.start(port));
            timer.start();
            // Accepts 401 and anything above it, so the case holds if the status changes while
            // refusals pile up.
            for (int i = 0; i < 40; ++i)
                QVERIFY(TestHttp::get(port, "/health").status >= 401);
            // Read before the two calls with a key, so that they do not widen the bound on keyless
            // lines.
            flood = timer.elapsed();
            TestHttp::get(port, "/health", {{"X-API-Key", "wrong"}});
            TestHttp::get(port, "/health", {{"X-API-Key", "very-secret-key"}});
        }
        int keyless = 0;
        int counted = 0;
        int keyed = 0;
        for (const QByteArray &line : lines(folder)) {
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            if (object.value("client_id").toString().isEmpty()) {
                ++keyless;
                // A line stands for itself and the refusals left out before it: repeated 7 counts
                // as 8. Without the member toInt() gives 0, so the line counts as 1.
                counted += 1 + object.value("repeated").toInt();
            } else {
                ++keyed;
            }
        }
        // One line for the wrong key and one for the good one.
        QCOMPARE(keyed, 2);
        QVERIFY(keyless >= 1);
        // Integer division: a flood of 400 ms allows 2 lines, one of 1500 ms allows 3.
        QVERIFY2(keyless <= 2 + flood / 1000, qPrintable(QString::number(keyless)));
        // Left-out refusals are told on the peer's next line, never more than came.
        QVERIFY(counted <= 40);
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestApiLogger)
#include "TestApiLogger.moc"
