/*
 * Runs the mobile page in a headless browser and checks what it requests and what it shows. Two
 * tests serve the rendered page and canned JSON lists from a small HTTP server in this process;
 * the third uses the REST server over a filled data store. Each test hands an address, a
 * JavaScript condition and a JavaScript expression to an external Python probe and then compares
 * the JSON that the probe prints. Server and test share one thread, so waiting for the probe has
 * to keep the event loop running. The canned server also records the requests, which lets a test
 * check headers from the receiving side.
 */
#include "api/mobiledashboardpage.h"
#include "api/restapiserver.h"
#include "httpclient.h"
#include "support/testmain.h"

#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// Inserted as HTML this would add an image element and open a dialog, so the tests count both to
// tell markup from text.
const QString kXss = QStringLiteral("<img src=x onerror=alert(1)>");

// Serves the page and the three lists by path and keeps the headers of
// every request. Each list fails its first request when asked to.
class PageServer : public QTcpServer
{
public:
    struct Seen
    {
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // lower-cased names
    };
    // A path without an entry is answered with 404. An entry with an empty body still gives 200,
    // because contains() decides and not the length.
    QMap<QByteArray, QByteArray> bodies; // path -> JSON or HTML
    bool failFirst = false;
    // Kept in order of arrival. It is also the memory that tells whether a request is the first
    // one for its path.
    QList<Seen> seen;

    PageServer()
    {
        // Port 0 lets the system choose a free port, which base() reads back through serverPort().
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

private:
    // Bytes received so far for each socket; an entry is dropped once its header block is
    // complete.
    QHash<QTcpSocket *, QByteArray> m_buffers;

    // Runs on every readyRead and may see only part of a request, so it returns until the blank
    // line after the headers has arrived. A request body is not looked at.
    void answer(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const int end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // The lines are copies, so the buffer entry can be removed next; after that the reference
        // `buffer` must not be used. Splitting at '\n' leaves a '\r' at the line ends, which
        // trimmed() takes off the header values.
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        m_buffers.remove(socket);
        Seen request;
        // "GET /api/v1/rooms?limit=5 HTTP/1.1" gives "/api/v1/rooms": the second word, cut at the
        // question mark.
        request.path = lines.first().split(' ').value(1).split('?').first();
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
        }
        // Has to be worked out before the request is appended, or it would find itself and no
        // request would count as the first.
        const bool firstTime = std::none_of(seen.cbegin(), seen.cend(),
                                            [&](const Seen &s) { return s.path == request.path; });
        seen.append(request);
        QByteArray status = "200 OK";
        QByteArray body = bodies.value(request.path);
        QByteArray type = request.path == "/mobile" ? "text/html; charset=utf-8" : "application/json";
        if (!bodies.contains(request.path)) {
            status = "404 Not Found";
            // The page itself is exempt from the failure, since without it no list would be
            // requested at all.
            body = "{}";
        } else if (failFirst && firstTime && request.path != "/mobile") {
            status = "500 Internal Server Error";
            body = "{\"success\":false}";
        }
        // One answer per connection: the length and "Connection: close" tell the browser not to
        // send another request on this socket. disconnectFromHost() still sends what has been
        // written before it closes.
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }
};

// Builds {"success":true,"data":[...]}, the shape in which the page expects a list; an empty array
// stays as "data":[].
QByteArray envelope(const QJsonArray &data)
{
    return QJsonDocument(QJsonObject{{"success", true}, {"data", data}}).toJson(QJsonDocument::Compact);
}

// Local time without an offset: 1 March 2026 and hour 14 give "2026-03-01T14:00:00".
QString localStamp(const QDate &day, int hour)
{
    return QDateTime(day, QTime(hour, 0)).toString(Qt::ISODate);
}

} // namespace

// The mobile page in headless Chromium, driven over its DevTools pipe by
// tests/api/data/browserprobe.py: what it requests, with which headers, and
// what it shows.
class TestMobilePage : public QObject
{
    Q_OBJECT

    struct Probe
    {
        // Stays empty when the probe prints no JSON object. The accessors then return empty
        // values, so a test has to check "until_met" first.
        QJsonObject out;
        QJsonArray requests() const { return out.value("requests").toArray(); }
        QJsonObject result() const { return out.value("result").toObject(); }
        QStringList list(const char *key) const
        {
            QStringList texts;
            for (const QJsonValue &v : out.value(key).toArray())
                texts.append(v.toString());
            return texts;
        }
        // The headers of the first request whose URL ends in `path`.
        QJsonObject headersOf(const QString &path) const
        {
            // The whole path has to be equal, so "/api/v1/rooms" does not match "/api/v1/rooms/1".
            // Host, port and query are ignored.
            for (const QJsonValue &r : requests())
                if (QUrl(r.toObject().value("url").toString()).path() == path)
                    return r.toObject().value("headers").toObject();
            // Also the result for a request without headers; requested() tells the two cases
            // apart.
            return {};
        }
        bool requested(const QString &path) const
        {
            for (const QJsonValue &r : requests())
                if (QUrl(r.toObject().value("url").toString()).path() == path)
                    return true;
            return false;
        }
    };

    // Runs the probe without blocking this thread, which serves the page.
    Probe probe(const QString &url, const QString &until, const QString &result)
    {
        QProcess process;
        // Created before the process starts, so that the signal cannot be missed.
        QSignalSpy finished(&process, &QProcess::finished);
        process.start("python3", {QStringLiteral(QUELMONT_TEST_DATA_DIR "/browserprobe.py"), url, until, result, "20"});
        if (!process.waitForStarted(5000))
            qFatal("python3 is missing");
        // The spy waits in an event loop, in which the server sockets of this thread are served. A
        // blocking wait would leave the browser without answers until the time ran out.
        if (!finished.wait(90000))
            qFatal("the browser probe did not finish");
        const QByteArray out = process.readAllStandardOutput();
        // Only a warning: the caller goes on with whatever was printed, and "until_met" is false
        // in an empty object.
        if (process.exitCode() != 0)
            qWarning("browser probe: %s", process.readAllStandardError().constData());
        return {QJsonDocument::fromJson(out).object()};
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // The organization name decides which settings QSettings() opens, so it is set before the
        // value is written.
        QCoreApplication::setOrganizationName("QuelmontTest");
        QSettings().setValue("rest_api/rate_limit_tier", 2);
    }

    // The page with its lists, every button pressed once: the key (with a
    // quote in it) goes out as "X-API-Key", names from the API stay text.
    void pageShowsTheListsAsText()
    {
        // Both kinds of quote and a closing script tag: put into the page unescaped, any of them
        // could end the string or the script around the key.
        const QString key = QStringLiteral("it's \"the\" key</script>");
        const QDate today = QDate::currentDate();
        PageServer server;
        QVERIFY(server.isListening());
        // The page therefore starts with failed lists, and the probe waits for the error box
        // instead of the figures.
        server.failFirst = true;
        server.bodies["/mobile"] = MobileDashboardPage::render(server.base(), key).toUtf8();
        server.bodies["/favicon.ico"] = QByteArray(); // the browser asks for it on its own
        const QJsonObject xssGuest{{"full_name", kXss}, {"city", "Bonn"}, {"country", "DE"}, {"booking_count", 2}};
        server.bodies["/api/v1/bookings"] = envelope({
            QJsonObject{{"start_date", localStamp(today, 14)}, {"end_date", localStamp(today.addDays(2), 10)},
                        {"status", "Bestätigt"}, {"guest", xssGuest}, {"room", QJsonObject{{"name", "101"}}},
                        {"room_id", 1}, {"adults", 2}, {"children", 1}, {"nights", 2}, {"total_price", 160.0},
                        {"currency_code", "EUR"}},
            // Cancelled: listed today, but it fills no room.
            QJsonObject{{"start_date", localStamp(today.addDays(-1), 15)}, {"end_date", localStamp(today.addDays(1), 10)},
                        {"status", "Storniert"}, {"guest", QJsonObject{{"display_name", "Kranich GmbH"}}},
                        {"room", QJsonObject{{"name", "102"}}}, {"room_id", 2}, {"nights", 2}}});
        server.bodies["/api/v1/rooms"] = envelope({QJsonObject{{"id", 1}, {"name", "101"}},
                                                   QJsonObject{{"id", 2}, {"name", "102"},
                                                               {"room_type", QJsonObject{{"name", "Suite"}}}}});
        server.bodies["/api/v1/guests"] = envelope({xssGuest, QJsonObject{{"full_name", "Berg Anna Maria"}, {"booking_count", 5}}});

        // The script notes the offline state, presses the retry button and waits for the figures,
        // then opens the other tabs in turn. The guests list needs a retry of its own, as its
        // first request fails as well. Each wait polls every 50 ms because the page redraws only
        // after its fetches have ended.
        const Probe p = probe(server.base() + "/mobile", "document.querySelector('#panel-overview .error')", R"JS(
(async () => {
  const wait = (f) => new Promise((done) => { const t = setInterval(() => { if (f()) { clearInterval(t); done(); } }, 50); });
  const text = (id) => document.getElementById(id).innerText;
  const out = { offline: document.getElementById('status').textContent };
  document.querySelector('#panel-overview .error button').click();
  await wait(() => document.querySelector('#panel-overview .kpi'));
  out.kpis = [...document.querySelectorAll('#panel-overview .kpi .value')].map((e) => e.textContent);
  out.overview = text('panel-overview');
  out.status = document.getElementById('status').textContent;
  for (const tab of ['bookings', 'guests', 'rooms']) {
    document.querySelector('nav button[data-tab="' + tab + '"]').click();
    await wait(() => !document.querySelector('#panel-' + tab + ' .spinner'));
  }
  out.guestsError = text('panel-guests');
  document.querySelector('#panel-guests .error button').click();
  await wait(() => document.querySelector('#panel-guests .avatar'));
  out.bookings = text('panel-bookings');
  out.guests = text('panel-guests');
  out.avatars = [...document.querySelectorAll('#panel-guests .avatar')].map((e) => e.textContent);
  out.rooms = [...document.querySelectorAll('#panel-rooms .room')].map((e) => e.className + ':' + e.innerText);
  out.activePanel = document.querySelector('.panel.active').id;
  out.images = document.querySelectorAll('img').length;
  const install = document.getElementById('install');
  install.classList.add('shown');
  document.getElementById('install-button').click();
  out.installShown = install.classList.contains('shown');
  return out;
})()
)JS");
        QVERIFY2(p.out.value("until_met").toBool(), QJsonDocument(p.out).toJson().constData());
        const QJsonObject r = p.result();
        QCOMPARE(r.value("offline").toString(), QStringLiteral("Offline"));
        // From the data above: one of two rooms is filled, which is 50%; one valid stay starts
        // today and none ends today; two adults and one child make 3.
        QCOMPARE(r.value("kpis").toArray(), (QJsonArray{"50%", "1", "0", "3"}));
        QVERIFY(r.value("status").toString().startsWith(QString::fromUtf8("Verbunden • ")));
        const QString overview = r.value("overview").toString();
        // innerText holds the tag itself only if the page inserted it as text.
        QVERIFY(overview.contains(kXss));
        QVERIFY(overview.contains("Kranich GmbH"));
        QVERIFY(r.value("guestsError").toString().contains("Fehler beim Laden"));
        QVERIFY(r.value("bookings").toString().contains(QString::fromUtf8("2 Nächte • €160.00")));
        QVERIFY(r.value("guests").toString().contains("Bonn, DE"));
        // The initials come from the first two of three words: "Berg Anna Maria" gives "BA". The
        // other guest has 2 bookings against 5 and follows.
        QCOMPARE(r.value("avatars").toArray().first().toString(), QStringLiteral("BA")); // most bookings first
        // Room 102 counts as free although a cancelled booking covers today.
        QCOMPARE(r.value("rooms").toArray(), (QJsonArray{"room busy:101\nBelegt", QString::fromUtf8("room:102\nFrei • Suite")}));
        QCOMPARE(r.value("activePanel").toString(), QStringLiteral("panel-rooms")); // the last tab pressed
        QCOMPARE(r.value("images").toInt(), 0);
        QVERIFY(!r.value("installShown").toBool());
        // The one dialog is the install hint; the guest's markup ran nothing.
        QCOMPARE(p.list("dialogs").size(), 1);
        QVERIFY(p.list("dialogs").first().startsWith(QString::fromUtf8("Tippen Sie auf „Teilen“")));
        QCOMPARE(p.list("console_errors"), QStringList());
        QCOMPARE(p.list("exceptions"), QStringList());
        // Only the failures the server was told to give.
        for (const QString &error : p.list("log_errors"))
            QVERIFY2(error.contains("500"), qPrintable(error));

        // find_if stops at the first request for the path, the one answered with 500, so the key
        // has to be there from the first attempt.
        for (const char *path : {"/api/v1/bookings", "/api/v1/rooms", "/api/v1/guests"}) {
            const auto it = std::find_if(server.seen.cbegin(), server.seen.cend(),
                                         [&](const PageServer::Seen &s) { return s.path == path; });
            QVERIFY2(it != server.seen.cend(), path);
            QCOMPARE(QString::fromUtf8(it->headers.value("x-api-key")), key);
        }
        // Each list fetched twice at most: the first failed, the second is kept.
        QCOMPARE(std::count_if(server.seen.cbegin(), server.seen.cend(),
                               [](const PageServer::Seen &s) { return s.path == "/api/v1/bookings"; }), 2);
    }

    // The guests list has no entry here, as the overview is drawn from bookings and rooms alone.
    void emptyKeySendsNoKeyHeader()
    {
        PageServer server;
        server.bodies["/mobile"] = MobileDashboardPage::render(server.base(), QString()).toUtf8();
        server.bodies["/api/v1/bookings"] = envelope({});
        server.bodies["/api/v1/rooms"] = envelope({});
        const Probe p = probe(server.base() + "/mobile", "document.querySelector('#panel-overview .kpi')",
                              "document.getElementById('panel-overview').innerText");
        QVERIFY(p.out.value("until_met").toBool());
        QVERIFY(p.out.value("result").toString().contains("Keine Buchungen heute"));
        // With no rooms at all the share of filled rooms must still read 0%, not the outcome of a
        // division by zero.
        QVERIFY(p.out.value("result").toString().contains("0%"));
        // Without this the loop below would also pass if the page had asked for no list.
        QVERIFY(p.requested("/api/v1/bookings"));
        for (const PageServer::Seen &s : server.seen)
            QVERIFY(!s.headers.contains("x-api-key"));
    }

    // The real server: the pass opens the page, which asks the version 1
    // list with the key; the pass is gone from the address afterwards.
    void realServerThroughThePass()
    {
        auto model = std::make_shared<DataStore>();
        Room room;
        room.name = "101";
        const int roomId = model->reference().addRoom(room);
        Guest guest;
        guest.last_name = kXss;
        const int guestId = model->guestService().addGuest(guest);
        Booking b;
        b.room_id = roomId;
        b.guest_id = guestId;
        // Starts today, so that the stay belongs in the overview of the current day.
        b.start_date = QDateTime(QDate::currentDate(), QTime(14, 0));
        b.end_date = b.start_date.addDays(2);
        model->bookingService().addBooking(b);

        RestApiServer api(model);
        const QString key = QStringLiteral("o'clock");
        api.setApiKey(key);
        api.setDataReady(true);
        QVERIFY(api.start(TestHttp::freePort()));
        // Kept in a variable because the same address, pass included, is requested a second time
        // at the end.
        const QUrl url = api.mobilePageUrl();
        // The first status text gives way on success and on failure alike, so the condition is met
        // in both cases and the guest is checked only when the page is not offline.
        const Probe p = probe(url.toString(), "document.getElementById('status').textContent !== 'Verbinden...'", R"JS(
({ search: location.search, title: document.title, status: document.getElementById('status').textContent,
   overview: document.getElementById('panel-overview').innerText, images: document.querySelectorAll('img').length })
)JS");
        QVERIFY2(p.out.value("until_met").toBool(), QJsonDocument(p.out).toJson().constData());
        const QJsonObject r = p.result();
        QCOMPARE(r.value("title").toString(), QStringLiteral("Quelmont Mobile"));
        QCOMPARE(r.value("search").toString(), QString());
        // This looks at the headers the probe reports, where the name keeps the spelling the page
        // gave it; the canned server lower-cases its names.
        QCOMPARE(p.headersOf("/api/v1/bookings").value("X-API-Key").toString(), key);
        QCOMPARE(p.list("console_errors"), QStringList());
        QCOMPARE(p.list("exceptions"), QStringList());
        QCOMPARE(p.list("dialogs"), QStringList());
        QCOMPARE(r.value("images").toInt(), 0);
        // Once the version 1 lists answer, the guest shows as text.
        if (r.value("status").toString() != QLatin1String("Offline"))
            QVERIFY(r.value("overview").toString().contains(kXss));
        // The pass worked once.
        QCOMPARE(TestHttp::get(api.port(), url.path() + "?" + url.query(QUrl::FullyEncoded)).status, 401);
    }
};

QUELMONT_TEST_MAIN(TestMobilePage)
#include "TestMobilePage.moc"
