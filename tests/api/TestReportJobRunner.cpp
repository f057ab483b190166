#include "api/accesstokenvalidator.h"
#include "api/apiauthenticator.h"
#include "api/reportjobrunner.h"
#include "api/restapiserver.h"
#include "httpclient.h"
#include "support/testmain.h"

#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QTest>

namespace {

// Every scope, so only the client id tells the callers apart.
class AllScopes : public AccessTokenValidator
{
public:
    AccessTokenInfo validateAccessToken(const QString &token) const override
    {
        AccessTokenInfo info;
        info.valid = token.startsWith(QLatin1String("other-client"));
        info.scopes = {QStringLiteral("read"), QStringLiteral("write"), QStringLiteral("admin")};
        return info;
    }
};

} // namespace

// The report and export jobs through the server's whole road: creation,
// polling, downloads, the owner check, the sweep and the private folder.
class TestReportJobRunner : public QObject
{
    Q_OBJECT

    std::shared_ptr<DataStore> m_model;
    std::unique_ptr<RestApiServer> m_server;

    struct Reply
    {
        int status = 0;
        QMap<QString, QString> headers;
        QByteArray raw;
        QJsonObject body;
        QJsonObject data() const { return body.value("data").toObject(); }
        QString error() const { return body.value("error").toString(); }
    };

    Reply call(const QString &method, const QString &target, const QByteArray &body = {},
               const QString &bearer = {})
    {
        ApiRequest request;
        request.method = method;
        request.target = target;
        request.path = target.section(QLatin1Char('?'), 0, 0);
        request.query = target.section(QLatin1Char('?'), 1);
        if (bearer.isEmpty())
            request.headers.insert("x-api-key", "key");
        else
            request.headers.insert("authorization", "Bearer " + bearer);
        request.bodyBytes = body;
        request.body = QString::fromUtf8(body);
        request.valid = true;
        const ApiResponse response = m_server->handleRequest(request);
        return {response.statusCode, response.headers, response.body,
                QJsonDocument::fromJson(response.body).object()};
    }

    QString createReport(const QByteArray &body)
    {
        const Reply reply = call("POST", "/api/v2/reports", body);
        if (reply.status != 202)
            qWarning("create answered %d: %s", reply.status, reply.raw.constData());
        return reply.data().value("job_id").toString();
    }

    QJsonObject finished(const QString &id)
    {
        if (!m_server->reportJobs().waitForIdle())
            qWarning("jobs did not finish");
        return call("GET", "/api/v2/reports/jobs/" + id).data();
    }

    static QString statMode(const QString &path)
    {
        QByteArray out;
        if (TestHttp::run("stat", {"-c", "%a", path}, &out) != 0)
            return QStringLiteral("stat failed");
        return QString::fromLatin1(out.trimmed());
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        QCoreApplication::setOrganizationName("QuelmontTest");
        QSettings().setValue("rest_api/rate_limit_tier", 2);
        m_model = std::make_shared<DataStore>();
        Room room;
        room.name = "101";
        const int roomId = m_model->reference().addRoom(room);
        Guest guest;
        guest.first_name = "Anna";
        guest.last_name = "Berg";
        const int guestId = m_model->guestService().addGuest(guest);
        Booking stay;
        stay.room_id = roomId;
        stay.guest_id = guestId;
        stay.start_date = QDateTime(QDate::currentDate().addDays(-3), QTime(15, 0));
        stay.end_date = QDateTime(QDate::currentDate(), QTime(11, 0));
        stay.price_per_night = 8550;
        m_model->bookingService().addBooking(stay);
        m_server = std::make_unique<RestApiServer>(m_model);
        m_server->setApiKey("key");
        m_server->setDataReady(true);
        m_server->setLoggingEnabled(false);
    }

    void cleanup() { m_server.reset(); }

    void createdJobDownloadsAsItsFormat_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("magic");
        const QString xlsx = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
        QTest::newRow("mixed case excel") << QByteArray(R"({"report_type":"Occupancy","format":"EXCEL"})")
                                          << "occupancy" << "excel" << xlsx << "Quelmont_occupancy_report.xlsx"
                                          << QByteArray("PK");
        QTest::newRow("unknown format is pdf") << QByteArray(R"({"report_type":"revenue","format":"docx"})")
                                               << "revenue" << "pdf" << "application/pdf"
                                               << "Quelmont_revenue_report.pdf" << QByteArray("%PDF");
        QTest::newRow("no format is pdf") << QByteArray(R"({"report_type":"vat"})") << "vat" << "pdf"
                                          << "application/pdf" << "Quelmont_vat_report.pdf" << QByteArray("%PDF");
        QTest::newRow("csv") << QByteArray(R"({"report_type":"booking_list","format":"csv"})") << "booking_list"
                             << "csv" << "text/csv; charset=utf-8" << "Quelmont_booking_list_report.csv"
                             << QByteArray("\xEF\xBB\xBF" "ID,Guest");
    }

    void createdJobDownloadsAsItsFormat()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, type);
        QFETCH(QString, format);
        QFETCH(QString, contentType);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, magic);

        const QString id = createReport(body);
        QVERIFY(QUuid::fromString(id).toString(QUuid::WithoutBraces) == id);
        const QJsonObject job = finished(id);
        QCOMPARE(job.value("report_type").toString(), type);
        QCOMPARE(job.value("format").toString(), format);
        QCOMPARE(job.value("status").toString(), QStringLiteral("completed"));
        QCOMPARE(job.value("progress").toInt(), 100);
        QVERIFY(job.value("error").isNull());
        QVERIFY(job.value("completed_at").toString() >= job.value("created_at").toString());
        QCOMPARE(job.value("download_url").toString(),
                 QStringLiteral("http://127.0.0.1:%1/api/v2/reports/download/%2").arg(m_server->port()).arg(id));

        const Reply file = call("GET", "/api/v2/reports/download/" + id);
        QCOMPARE(file.status, 200);
        QCOMPARE(file.headers.value("Content-Type"), contentType);
        QCOMPARE(file.headers.value("Content-Disposition"), "attachment; filename=\"" + fileName + "\"");
        QVERIFY2(file.raw.startsWith(magic), file.raw.left(20).constData());

        // The export download names the file after the job and keeps its
        // real type.
        const Reply asExport = call("GET", "/api/v2/exports/" + id + "/download");
        QCOMPARE(asExport.status, 200);
        QCOMPARE(asExport.headers.value("Content-Type"), contentType);
        QCOMPARE(asExport.headers.value("Content-Disposition"),
                 QStringLiteral("attachment; filename=\"Quelmont_export_%1.%2\"").arg(id, fileName.section('.', -1)));
        QCOMPARE(asExport.raw, file.raw);

        // Outside check of the file as downloaded.
        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(file.raw) == file.raw.size());
        out.close();
        QByteArray output;
        if (format == "pdf") {
            QCOMPARE(TestHttp::run("qpdf", {"--check", path}, &output), 0);
        } else {
            const QString python = QStandardPaths::findExecutable("python3", {"/usr/bin"});
            const QString script = format == "excel"
                ? "import openpyxl,sys; print(openpyxl.load_workbook(sys.argv[1]).sheetnames[0])"
                : "import csv,sys; print(next(csv.reader(open(sys.argv[1], encoding='utf-8-sig')))[0])";
            QCOMPARE(TestHttp::run(python.isEmpty() ? "python3" : python, {"-c", script, path}, &output), 0);
            QCOMPARE(output.trimmed(), format == "excel" ? type.toUtf8() : QByteArray("ID"));
        }
    }

    void createRefusals_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        const QString types = "Invalid report_type. Valid: occupancy, revenue, guest_origin, vat, payment_methods, "
                              "city_tax, open_invoices, booking_list";
        QTest::newRow("array") << QByteArray("[1]") << 400 << "Invalid JSON body";
        QTest::newRow("not json") << QByteArray("{x") << 400 << "Invalid JSON body";
        QTest::newRow("no type") << QByteArray("{}") << 400 << types;
        QTest::newRow("export type") << QByteArray(R"({"report_type":"bookings_export"})") << 400 << types;
        QTest::newRow("type not text") << QByteArray(R"({"report_type":7})") << 400 << types;
        QTest::newRow("type null") << QByteArray(R"({"report_type":null})") << 400 << types;
        QTest::newRow("format not text") << QByteArray(R"({"report_type":"vat","format":["csv"]})") << 400
                                         << "Invalid format: must be a text";
        QTest::newRow("format too long") << QByteArray("{\"report_type\":\"vat\",\"format\":\"" + QByteArray(501, 'x') + "\"}")
                                         << 400 << "Invalid format: must be at most 500 characters";
    }

    void createRefusals()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        const Reply reply = call("POST", "/api/v2/reports", body);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.error(), error);
        if (error != QLatin1String("Invalid JSON body"))
            QCOMPARE(reply.body.value("field").toString(), error.contains("format") ? "format" : "report_type");
        QCOMPARE(m_server->reportJobs().jobCount(), 0);
    }

    void queuedJobIsNotReady()
    {
        m_server->reportJobs().setHeld(true);
        const Reply created = call("POST", "/api/v2/reports", R"({"report_type":"occupancy"})");
        QCOMPARE(created.status, 202);
        QCOMPARE(created.body.value("success").toBool(), true);
        const QJsonObject job = created.data();
        QCOMPARE(job.value("status").toString(), QStringLiteral("queued"));
        QCOMPARE(job.value("progress").toInt(), 0);
        QVERIFY(job.value("completed_at").isNull());
        QVERIFY(job.value("download_url").isNull());
        QVERIFY(job.value("error").isNull());
        const QString id = job.value("job_id").toString();

        const Reply report = call("GET", "/api/v2/reports/download/" + id);
        QCOMPARE(report.status, 400);
        QCOMPARE(report.error(), QStringLiteral("Report not ready. Status: queued"));
        const Reply exportFile = call("GET", "/api/v2/exports/" + id + "/download");
        QCOMPARE(exportFile.status, 400);
        QCOMPARE(exportFile.error(), QStringLiteral("Export not ready. Status: queued"));

        m_server->reportJobs().setHeld(false);
        QCOMPARE(finished(id).value("status").toString(), QStringLiteral("completed"));
    }

    void jobWithoutModelFails()
    {
        ReportJobRunner &jobs = m_server->reportJobs();
        ApiRequest keyed;
        keyed.headers.insert("x-api-key", "key");
        const QString id =
            jobs.create("revenue", "csv", {}, ApiAuthenticator::clientId(keyed), nullptr, 0).value("job_id").toString();
        const QJsonObject job = finished(id);
        QCOMPARE(job.value("status").toString(), QStringLiteral("failed"));
        QCOMPARE(job.value("progress").toInt(), 0);
        QCOMPARE(job.value("error").toString(), QStringLiteral("DataStore not available"));
        QVERIFY(job.value("completed_at").isNull());
        QVERIFY(job.value("download_url").isNull());
        QCOMPARE(QDir(jobs.directory()).entryList(QDir::Files).size(), 0);
        const Reply download = call("GET", "/api/v2/exports/" + id + "/download");
        QCOMPARE(download.status, 400);
        QCOMPARE(download.error(), QStringLiteral("Export not ready. Status: failed"));
    }

    void unknownAndForeignJobsAreNotFound()
    {
        const QString id = createReport(R"({"report_type":"vat","format":"csv"})");
        QCOMPARE(finished(id).value("status").toString(), QStringLiteral("completed"));
        m_server->setOAuth2Server(std::make_shared<AllScopes>());
        const QString other = "other-client.token-0123456789abcdef";
        struct Case { QString target; QString error; };
        const QList<Case> cases{
            {"/api/v2/reports/jobs/", "Report job not found"},
            {"/api/v2/reports/download/", "Report job not found"},
            {"/api/v2/exports/", "Export job not found"},
            {"/api/v2/exports/%1/download", "Export job not found"},
        };
        for (const Case &c : cases) {
            const QString target = c.target.contains("%1") ? c.target.arg(id) : c.target + id;
            const Reply foreign = call("GET", target, {}, other);
            QCOMPARE(foreign.status, 404);
            QCOMPARE(foreign.error(), c.error);
            const QString unknown = c.target.contains("%1") ? c.target.arg("nope") : c.target + "nope";
            QCOMPARE(call("GET", unknown).status, 404);
            QCOMPARE(call("GET", target).status, 200);
        }
        // A job created by the other client is its own.
        const Reply created = call("POST", "/api/v2/guests/export", {}, other);
        QCOMPARE(created.status, 202);
        const QString theirs = created.data().value("job_id").toString();
        m_server->reportJobs().waitForIdle();
        QCOMPARE(call("GET", "/api/v2/exports/" + theirs, {}, other).status, 200);
        QCOMPARE(call("GET", "/api/v2/exports/" + theirs).status, 404);
    }

    void exportEndpoints()
    {
        // GET and POST, with and without "/async" or a trailing "/".
        const QStringList targets{"/api/v2/bookings/export?from=2026-01-01&q=Berg", "/api/v2/bookings/export/async",
                                  "/api/v2/bookings/export/"};
        for (const QString &target : targets) {
            for (const char *method : {"GET", "POST"}) {
                const Reply reply = call(method, target);
                QCOMPARE(reply.status, 202);
                QCOMPARE(reply.data().value("report_type").toString(), QStringLiteral("bookings_export"));
                QCOMPARE(reply.data().value("format").toString(), QStringLiteral("csv"));
            }
        }
        QCOMPARE(call("PUT", "/api/v2/bookings/export").status, 405);
        QCOMPARE(call("DELETE", "/api/v2/guests/export/async").status, 405);
        QCOMPARE(call("GET", "/api/v2/exports//download").error(), QStringLiteral("Missing export job id"));

        const Reply guests = call("POST", "/api/v2/guests/export/async");
        QCOMPARE(guests.status, 202);
        const QString id = guests.data().value("job_id").toString();
        m_server->reportJobs().waitForIdle();
        const Reply status = call("GET", "/api/v2/exports/" + id);
        QCOMPARE(status.data().value("status").toString(), QStringLiteral("completed"));
        QCOMPARE(status.data().value("report_type").toString(), QStringLiteral("guests_export"));

        const Reply file = call("GET", "/api/v2/exports/" + id + "/download");
        QCOMPARE(file.status, 200);
        QCOMPARE(file.headers.value("Content-Type"), QStringLiteral("text/csv; charset=utf-8"));
        QCOMPARE(file.headers.value("Content-Disposition"),
                 QStringLiteral("attachment; filename=\"Quelmont_export_%1.csv\"").arg(id));
        QVERIFY(file.raw.startsWith("\xEF\xBB\xBF" "ID,First Name,Last Name,Email,Phone,Street,ZIP,City,Country,"
                                    "Company,Is Company,Birthday,Discount,Language,Notes,Created\r\n"));

        // The file is gone from the folder: the job says so.
        QVERIFY(QFile::remove(m_server->reportJobs().directory() + "/Quelmont_report_" + id + ".csv"));
        const Reply gone = call("GET", "/api/v2/exports/" + id + "/download");
        QCOMPARE(gone.status, 500);
        QCOMPARE(gone.error(), QStringLiteral("Export file not found on server"));
        QCOMPARE(call("GET", "/api/v2/reports/download/" + id).error(),
                 QStringLiteral("Report file not found on server"));
    }

    // An export with filters holds exactly the records the list of the same
    // filters shows; python3's csv reads the file.
    void filteredExportEqualsFilteredList_data()
    {
        QTest::addColumn<QString>("records");
        QTest::addColumn<QString>("query");
        QTest::newRow("bookings, no filter") << "bookings" << "";
        QTest::newRow("bookings of one month") << "bookings" << "from=2026-03-01&to=2026-03-31";
        QTest::newRow("cancelled bookings") << "bookings" << "status=Storniert";
        QTest::newRow("bookings by guest name") << "bookings" << "q=KURZ";
        QTest::newRow("bookings of one room and month") << "bookings" << "room_id=%r2&from=2026-03-01&to=2026-04-30";
        QTest::newRow("all filters") << "bookings" << "from=2026-01-01&to=2026-12-31&status=Storniert&q=kurz";
        QTest::newRow("guests by name") << "guests" << "q=berg";
        QTest::newRow("guests of one country") << "guests" << "country=at";
        QTest::newRow("guests by name and country") << "guests" << "q=a&country=DE";
    }

    void filteredExportEqualsFilteredList()
    {
        QFETCH(QString, records);
        QFETCH(QString, query);
        Room second;
        second.name = "102";
        const int room2 = m_model->reference().addRoom(second);
        const int room1 = m_model->snapshot().bookings.first().room_id;
        const auto guest = [&](const char *first, const char *last, const char *country) {
            Guest g;
            g.first_name = first;
            g.last_name = last;
            g.country = country;
            return m_model->guestService().addGuest(g);
        };
        const int mia = guest("Mia", "Kurz", "AT");
        const int ole = guest("Ole", "Bergmann", "DE");
        guest("Lars", "Holm", "de");
        const auto stay = [&](int room, int who, const char *from, const char *to, BookingStatus status) {
            Booking b;
            b.room_id = room;
            b.guest_id = who;
            b.start_date = QDateTime::fromString(QString::fromLatin1(from), Qt::ISODate);
            b.end_date = QDateTime::fromString(QString::fromLatin1(to), Qt::ISODate);
            b.status = status;
            QVERIFY(m_model->bookingService().addBooking(b) > 0);
        };
        stay(room1, mia, "2026-02-27T15:00:00", "2026-03-02T11:00:00", BookingStatus::Confirmed);
        stay(room2, mia, "2026-03-10T15:00:00", "2026-03-12T11:00:00", BookingStatus::Cancelled);
        stay(room2, ole, "2026-04-01T15:00:00", "2026-04-03T11:00:00", BookingStatus::Confirmed);
        stay(room1, ole, "2026-05-01T15:00:00", "2026-05-03T11:00:00", BookingStatus::Cancelled);
        stay(room2, mia, "2025-12-30T15:00:00", "2026-01-02T11:00:00", BookingStatus::Cancelled);
        query.replace("%r2", QString::number(room2));
        const QString suffix = query.isEmpty() ? QString() : "?" + query;

        QStringList listed;
        const Reply list = call("GET", "/api/v2/" + records + suffix + (suffix.isEmpty() ? "?" : "&") + "page_size=100");
        QCOMPARE(list.status, 200);
        for (const QJsonValue &item : list.data().value("data").toArray())
            listed << QString::number(item.toObject().value("id").toInt());
        QVERIFY(!listed.isEmpty());

        const Reply created = call("POST", "/api/v2/" + records + "/export" + suffix);
        QCOMPARE(created.status, 202);
        const QString id = created.data().value("job_id").toString();
        QVERIFY(m_server->reportJobs().waitForIdle());
        const Reply file = call("GET", "/api/v2/exports/" + id + "/download");
        QCOMPARE(file.status, 200);
        QByteArray ids;
        QCOMPARE(TestHttp::run("python3", {"-c", "import csv,io,sys\n"
                                                 "rows = list(csv.reader(io.StringIO(sys.stdin.buffer.read().decode('utf-8-sig'))))\n"
                                                 "print(' '.join(r[0] for r in rows[1:]))"},
                               &ids, file.raw), 0);
        QCOMPARE(QString::fromUtf8(ids.trimmed()).split(' ', Qt::SkipEmptyParts), listed);
    }

    // The export refuses the filters the list refuses, before any job.
    void exportRefusesBadFilters()
    {
        for (const char *target : {"/api/v2/bookings?guest_id=abc", "/api/v2/bookings/export?guest_id=abc"}) {
            const Reply reply = call("GET", target);
            QCOMPARE(reply.status, 400);
            QCOMPARE(reply.body.value("field").toString(), QStringLiteral("guest_id"));
        }
        QCOMPARE(call("POST", "/api/v2/bookings/export?from=Montag").body.value("field").toString(), QStringLiteral("from"));
        QVERIFY(m_server->reportJobs().waitForIdle());
        QCOMPARE(QDir(m_server->reportJobs().directory()).entryList(QDir::Files), QStringList{});
    }

    void sweepRemovesDayOldJobsWithTheirFiles()
    {
        ReportJobRunner &jobs = m_server->reportJobs();
        const QString young = createReport(R"({"report_type":"vat","format":"csv"})");
        const QString old = createReport(R"({"report_type":"vat","format":"csv"})");
        jobs.waitForIdle();
        const QString oldFile = jobs.directory() + "/Quelmont_report_" + old + ".csv";
        QVERIFY(QFile::exists(oldFile));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        jobs.setCreatedAt(young, now.addSecs(-(24 * 3600 - 60)));
        jobs.setCreatedAt(old, now.addSecs(-24 * 3600));
        jobs.sweep(now);
        QCOMPARE(call("GET", "/api/v2/reports/jobs/" + young).status, 200);
        const Reply swept = call("GET", "/api/v2/reports/jobs/" + old);
        QCOMPARE(swept.status, 404);
        QCOMPARE(swept.error(), QStringLiteral("Report job not found"));
        QVERIFY(!QFile::exists(oldFile));

        // A job swept before its generator ran still runs, and leaves no
        // file behind.
        jobs.setHeld(true);
        const QString late = createReport(R"({"report_type":"booking_list","format":"excel"})");
        jobs.setCreatedAt(late, now.addSecs(-25 * 3600));
        jobs.sweep(now);
        jobs.setHeld(false);
        QVERIFY(jobs.waitForIdle());
        QCOMPARE(call("GET", "/api/v2/reports/jobs/" + late).status, 404);
        QCOMPARE(QDir(jobs.directory()).entryList(QDir::Files),
                 QStringList{"Quelmont_report_" + young + ".csv"});
    }

    void filesArePrivateAndGoAtShutdown()
    {
        const QString id = createReport(R"({"report_type":"guest_origin","format":"excel"})");
        QCOMPARE(finished(id).value("status").toString(), QStringLiteral("completed"));
        const QString folder = m_server->reportJobs().directory();
        const QString file = folder + "/Quelmont_report_" + id + ".xlsx";
        QVERIFY(!folder.isEmpty());
        QVERIFY2(!QFileInfo(folder).fileName().contains(id), "the folder name is no job id");
        QCOMPARE(statMode(folder), QStringLiteral("700"));
        QCOMPARE(statMode(file), QStringLiteral("600"));

        // A job still queued at shutdown never runs; nothing stays behind.
        m_server->reportJobs().setHeld(true);
        createReport(R"({"report_type":"occupancy"})");
        m_server.reset();
        QVERIFY(!QFileInfo::exists(file));
        QVERIFY(!QFileInfo::exists(folder));
    }

    void replacedModelKeepsRunningJob()
    {
        m_server->reportJobs().setHeld(true);
        const QString id = createReport(R"({"report_type":"booking_list","format":"csv"})");
        // The window replaces its model; the old one is gone before the job runs.
        m_server->setDataStore(std::make_shared<DataStore>());
        m_model.reset();
        m_server->reportJobs().setHeld(false);
        QCOMPARE(finished(id).value("status").toString(), QStringLiteral("completed"));
        const QByteArray csv = call("GET", "/api/v2/reports/download/" + id).raw;
        QVERIFY2(csv.contains("\"Berg, Anna\",\"101\""), csv.constData());
    }

    void modelMissing()
    {
        m_server->setDataStore(nullptr);
        QCOMPARE(call("POST", "/api/v2/reports", R"({"report_type":"vat"})").error(),
                 QStringLiteral("DataStore not available"));
        QCOMPARE(call("GET", "/api/v2/bookings/export").status, 500);
        QCOMPARE(call("GET", "/api/v2/exports/x").status, 500);
    }
};

QUELMONT_TEST_MAIN(TestReportJobRunner)
#include "TestReportJobRunner.moc"
