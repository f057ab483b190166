/*
 * Runs the guest portal of RestApiServer against a DataStore filled afresh for each test function
 * and data row. init() creates a room, a guest, one booking with an access code and one without,
 * and then a server on top of them. Most tests go through get(), which hands a request straight to
 * handleRequest() and so can pretend to come from any peer address. limiterWindow() tests
 * PortalAttemptLimiter alone with a clock it sets itself, and sameAnswerOverHttp() starts the
 * server and asks it with curl.
 */
#include "api/portalattemptlimiter.h"
#include "api/restapiserver.h"
#include "httpclient.h"
#include "support/testmain.h"

#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"

#include <QJsonDocument>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

// The guest portal: hint and details, the one 404 for every refusal, and
// the limit on wrong codes per peer; curl compares the refusals over HTTP.
class TestGuestPortal : public QObject
{
    Q_OBJECT

    std::shared_ptr<DataStore> m_model;
    // Replaced in init(), so neither a changed data store nor counted wrong codes reach the next
    // test.
    std::unique_ptr<RestApiServer> m_server;
    int m_booking = 0, m_noCode = 0, m_guest = 0;
    // Leading zeros and lower-case letters are deliberate test material: a code read as a number
    // or compared without regard to case would show up in the refusals.
    const QString m_code = QStringLiteral("00a1b2c3d4e5f6");

    // Missing members come back as an empty object or string, so a test on an unexpected reply
    // fails in its comparison and does not crash.
    struct Reply
    {
        int status = 0;
        QJsonObject body;
        QJsonObject data() const { return body.value("data").toObject(); }
        QString error() const { return body.value("error").toString(); }
    };

    // No socket and no HTTP parser are involved, so whatever they would fill in is set by hand
    // here, including valid and the peer address that the limiter counts by.
    Reply get(const QString &path, const QString &peer = QStringLiteral("127.0.0.1"), const QString &method = "GET")
    {
        ApiRequest request;
        request.method = method;
        request.target = path;
        request.path = path;
        request.peerAddress = peer;
        // Must equal the key given to setApiKey() in init().
        request.headers.insert("x-api-key", "key");
        request.valid = true;
        const ApiResponse response = m_server->handleRequest(request);
        return {response.statusCode, QJsonDocument::fromJson(response.body).object()};
    }

    QString access(int id, const QString &code) const
    {
        return QStringLiteral("/api/v2/guest/booking/%1/%2").arg(id).arg(code);
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // Has to come before the QSettings below, because a default-constructed QSettings takes
        // its location from the organisation name.
        QCoreApplication::setOrganizationName("QuelmontTest");
        QSettings().setValue("rest_api/rate_limit_tier", 2);
        m_model = std::make_shared<DataStore>();
        Room room;
        room.name = "Seeblick";
        const int roomId = m_model->reference().addRoom(room);
        Guest guest;
        guest.first_name = "Anna";
        guest.last_name = "Berg";
        guest.standard_language = "en";
        m_guest = m_model->guestService().addGuest(guest);
        Booking b;
        b.room_id = roomId;
        b.guest_id = m_guest;
        b.start_date = QDateTime(QDate(2026, 7, 1), QTime(15, 0));
        b.end_date = QDateTime(QDate(2026, 7, 4), QTime(10, 0));
        b.adults = 2;
        b.children = 1;
        // In cents: details() expects 9550 to come out as 95.5.
        b.price_per_night = 9550;
        b.notes = "Gast beschwert sich gern";
        b.portal_access_code = m_code;
        m_booking = m_model->bookingService().addBooking(b);
        Booking other = b;
        other.id = 0;
        // Starts at the moment the first booking ends, 4 July at 10:00, so the two stays in the
        // same room do not overlap.
        other.start_date = b.end_date;
        other.end_date = b.end_date.addDays(2);
        m_noCode = m_model->bookingService().addBooking(other);
        // The second booking was added as a copy and carries the first one's code. It is emptied
        // by changing a copy of the stored booking and writing that back.
        m_model->bookingService().updateBooking([&] {
            Booking stored = *m_model->bookingService().bookingById(m_noCode);
            stored.portal_access_code.clear();
            return stored;
        }());
        // If the empty code did not last, the row "booking without code" would quietly test
        // something else.
        QVERIFY(m_model->bookingService().bookingById(m_noCode)->portal_access_code.isEmpty());
        m_server = std::make_unique<RestApiServer>(m_model);
        m_server->setApiKey("key");
        m_server->setDataReady(true);
        m_server->setLoggingEnabled(false);
    }

    void hint()
    {
        for (const QString suffix : {"", "/"}) {
            const Reply reply = get(QStringLiteral("/api/v2/guest/booking/%1%2").arg(m_booking).arg(suffix));
            // Comparing the whole object in the next check means that an added member fails the
            // test as well, not just a changed one.
            QCOMPARE(reply.status, 200);
            // No dates: the id alone must not tell when the guest is away.
            QCOMPARE(reply.data(),
                     (QJsonObject{{"portal_url_pattern",
                                   QStringLiteral("/api/v2/guest/booking/%1/{access_code}").arg(m_booking)},
                                  {"message", "Please provide your access code (sent with the booking "
                                              "confirmation email)."}}));
        }
        // A missing booking and an id that is no number are different cases here: the first gives
        // "Booking not found", the second status 400.
        QCOMPARE(get("/api/v2/guest/booking/999").error(), QStringLiteral("Booking not found"));
        const Reply letters = get("/api/v2/guest/booking/abc");
        QCOMPARE(letters.status, 400);
        QCOMPARE(letters.error(), QStringLiteral("Invalid booking id"));
        QCOMPARE(get(QStringLiteral("/api/v2/guest/booking/%1").arg(m_booking), "127.0.0.1", "POST").status, 405);
        // Without a data store both the hint and the details answer 503, even though the code is
        // right. init() gives the next test a new server with data.
        m_server->setDataStore(nullptr);
        const Reply none = get(QStringLiteral("/api/v2/guest/booking/%1").arg(m_booking));
        QCOMPARE(none.status, 503);
        QCOMPARE(none.error(), QStringLiteral("Service unavailable"));
        QCOMPARE(get(access(m_booking, m_code)).status, 503);
    }

    void details()
    {
        Reply reply = get(access(m_booking, m_code));
        QCOMPARE(reply.status, 200);
        const QJsonObject d = reply.data();
        QCOMPARE(d.value("booking_id").toInt(), m_booking);
        // The status is sent as text holding the number of the enum value, not its name.
        QCOMPARE(d.value("status").toString(), QString::number(int(BookingStatus::Confirmed)));
        QCOMPARE(d.value("arrival").toString(), QStringLiteral("2026-07-01T15:00:00"));
        // Nights are counted by date. From 1 July 15:00 to 4 July 10:00 is 67 hours, so dividing
        // by 24 and rounding down would give 2.
        QCOMPARE(d.value("nights").toInt(), 3);
        QCOMPARE(d.value("adults").toInt(), 2);
        QCOMPARE(d.value("children").toInt(), 1);
        // Names are joined to one display name, and the comparison of the whole object shows that
        // nothing else about the guest is given out.
        QCOMPARE(d.value("guest").toObject(), (QJsonObject{{"display_name", "Anna Berg"}, {"language", "en"}}));
        QCOMPARE(d.value("room").toObject(), (QJsonObject{{"name", "Seeblick"}}));
        QCOMPARE(d.value("price").toObject().value("per_night").toDouble(), 95.5);
        QCOMPARE(d.value("price").toObject().value("currency").toString(), QStringLiteral("EUR"));
        // The house's own notes stay in the house.
        QVERIFY(!d.contains("notes"));
        QVERIFY(!d.contains("portal_access_code"));

        // A booking outlives its guest: the page still opens, and the member "guest" is left out
        // altogether while the room stays.
        QVERIFY(m_model->guestService().deleteGuest(m_guest));
        reply = get(access(m_booking, m_code));
        QCOMPARE(reply.status, 200);
        QVERIFY(!reply.data().contains("guest"));
        QCOMPARE(reply.data().value("room").toObject().value("name").toString(), QStringLiteral("Seeblick"));
    }

    void everyRefusalIsTheSame404_data()
    {
        QTest::addColumn<QString>("path");
        // %1 stands for the booking with a code, n for the one without.
        QTest::newRow("wrong code") << QStringLiteral("%1/00a1b2c3d4e5f7");
        // The right code in capitals, so the comparison must respect case.
        QTest::newRow("upper case") << QStringLiteral("%1/00A1B2C3D4E5F6");
        // The first 12 of the 14 characters; a comparison that stops at the shorter text would let
        // it in.
        QTest::newRow("prefix of the code") << QStringLiteral("%1/00a1b2c3d4e5");
        // This row and the next differ by one letter in length, and the answer must not reveal
        // whether a code was too long or merely wrong.
        QTest::newRow("33 letters") << QStringLiteral("%1/") + QString(33, 'a');
        QTest::newRow("32 letters, compared") << QStringLiteral("%1/") + QString(32, 'a');
        QTest::newRow("hyphen") << QStringLiteral("%1/00a1-b2c3d4e5f6");
        // The slash splits the code into two path segments, which must not lead to a different
        // answer from the router.
        QTest::newRow("slash") << QStringLiteral("%1/00a1b2c3/d4e5f6");
        // The code is right but belongs to another booking.
        QTest::newRow("missing booking") << QStringLiteral("999/00a1b2c3d4e5f6");
        QTest::newRow("id 0") << QStringLiteral("0/00a1b2c3d4e5f6");
        QTest::newRow("negative id") << QStringLiteral("-4/00a1b2c3d4e5f6");
        // The code this booking had before init() cleared it, so a removed code must no longer
        // open it.
        QTest::newRow("booking without code") << QStringLiteral("n/00a1b2c3d4e5f6");
    }

    void everyRefusalIsTheSame404()
    {
        QFETCH(QString, path);
        // The ids are known after init() has run, not when the table is built, so the rows carry
        // placeholders. No other row starts with n.
        path.replace(QLatin1String("%1"), QString::number(m_booking));
        if (path.startsWith('n'))
            path = QString::number(m_noCode) + path.mid(1);
        // All rows come from the same peer. This works because init() builds a new server for
        // each; with one shared server the sixth refusal would be 429 instead of 404.
        const Reply reply = get("/api/v2/guest/booking/" + path);
        QCOMPARE(reply.status, 404);
        QJsonObject body = reply.body;
        // The time differs from call to call. Everything else is compared as a whole, so a member
        // that betrays the reason would fail the test.
        body.remove("timestamp");
        QCOMPARE(body, (QJsonObject{{"success", false}, {"error", "Booking not found"}, {"code", 404}}));
    }

    void wrongCodesArePerPeerLimited()
    {
        // The five wrong codes are themselves still answered with 404; the block takes effect from
        // the sixth request on.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(get(access(m_booking, "guess" + QString::number(i)), "10.0.0.5").status, 404);
        // Blocked now, even with the right code; another peer is not.
        QCOMPARE(get(access(m_booking, m_code), "10.0.0.5").status, 429);
        QCOMPARE(get(access(m_booking, m_code), "10.0.0.6").status, 200);
        // The hint gives no code away, so it is not limited.
        QCOMPARE(get(QStringLiteral("/api/v2/guest/booking/%1").arg(m_booking), "10.0.0.5").status, 200);
    }

    void limiterWindow()
    {
        // The limiter reads this variable through the lambda, so the test moves time by assigning
        // to it and needs no waiting.
        qint64 now = 0;
        // Five failures within 60000 ms block a peer.
        PortalAttemptLimiter limiter(5, 60000, [&] { return now; });
        for (int i = 0; i < 4; ++i)
            limiter.recordFailure("p");
        now = 30000;
        QVERIFY(!limiter.isBlocked("p"));
        // The fifth failure, 30 seconds after the first four, reaches the limit.
        limiter.recordFailure("p");
        QVERIFY(limiter.isBlocked("p"));
        // The first four are now 59999 ms old and still count. One millisecond later they do not,
        // so a failure expires when its age reaches the full window.
        now = 59999;
        QVERIFY(limiter.isBlocked("p"));
        // The first four leave the window; one failure remains.
        now = 60000;
        QVERIFY(!limiter.isBlocked("p"));
        // With the failure from 30000 these make four, one short of the limit; the next one blocks
        // again.
        for (int i = 0; i < 3; ++i)
            limiter.recordFailure("p");
        QVERIFY(!limiter.isBlocked("p"));
        limiter.recordFailure("p");
        QVERIFY(limiter.isBlocked("p"));
        // Failures are counted per key, and "q" has none.
        QVERIFY(!limiter.isBlocked("q"));
    }

    // Over HTTP: curl sees one answer for a wrong code and a missing booking.
    void sameAnswerOverHttp()
    {
        QVERIFY(m_server->start(TestHttp::freePort()));
        const auto fetch = [&](const QString &path) {
            QByteArray out;
            // -w puts the status on a line of its own after the body. The last line break in the
            // output is therefore the border between the two, even if the body contains others.
            TestHttp::run("curl", {"-s", "-H", "X-API-Key: key", "-w", "\n%{http_code}",
                                   QStringLiteral("http://127.0.0.1:%1%2").arg(m_server->port()).arg(path)},
                          &out);
            // The time stamp is the only member allowed to differ.
            QJsonObject body = QJsonDocument::fromJson(out.left(out.lastIndexOf('\n'))).object();
            body.remove("timestamp");
            // Writing the parsed object out again gives a fixed order and spacing, so the results
            // can be compared as plain bytes.
            return QJsonDocument(body).toJson(QJsonDocument::Compact) + out.mid(out.lastIndexOf('\n'));
        };
        const QByteArray wrong = fetch(access(m_booking, "ffffffffffff"));
        // Checked first because two failed curl runs would also be equal to each other.
        QVERIFY2(wrong.endsWith("\n404"), wrong.constData());
        QCOMPARE(fetch(access(424242, "ffffffffffff")), wrong);
        m_server->stop();
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestGuestPortal)
#include "TestGuestPortal.moc"
