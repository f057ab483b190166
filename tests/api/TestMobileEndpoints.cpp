/*
 * Checks the booking figures for a day and a month in two ways: computed straight from hand-made
 * ModelData for a fixed day, and fetched through a RestApiServer that reads a shared DataStore.
 * init() builds a fresh store and server before each test, and call() hands requests to the
 * server's handler within the process, without a socket. The page and pass tests also call
 * start(), because the page and its link carry the listening port. Dates are local, under a time
 * zone set once before the first test.
 */
#include "api/apilogger.h"
#include "api/mobiledashboardpage.h"
#include "api/mobilefigures.h"
#include "api/mobiletickets.h"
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
#include <QSettings>
#include <QStandardPaths>
#include <QUrlQuery>
#include <QTest>

#include <ctime>

namespace {

// Accepts one fixed token with admin scope, so a caller can be let in without holding the API key.
// The scopes are filled in for refused tokens as well; `valid` is what tells them apart.
class AdminTokens : public AccessTokenValidator
{
public:
    AccessTokenInfo validateAccessToken(const QString &token) const override
    {
        AccessTokenInfo info;
        info.valid = token == QLatin1String("tok.admin");
        info.scopes = {QStringLiteral("admin"), QStringLiteral("read")};
        return info;
    }
};

// Text without an offset becomes local time, so the moment it names depends on the zone set in
// initTestCase().
QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODate);
}

// Builds a booking without storing it. The default guest 1 is the one february() creates; another
// id gives a stay whose guest cannot be found.
Booking stay(int id, int room, const QString &from, const QString &to, double perNight,
             BookingStatus status = BookingStatus::Confirmed, int guest = 1)
{
    Booking b;
    b.id = id;
    b.room_id = room;
    b.guest_id = guest;
    b.start_date = at(from);
    b.end_date = at(to);
    b.setPricePerNight(perNight);
    b.status = status;
    return b;
}

} // namespace

// The day summary, the month calendar and the page with its one-time
// passes: the figures over a fixed day, the routes over the server's road.
class TestMobileEndpoints : public QObject
{
    Q_OBJECT

    std::shared_ptr<DataStore> m_model;
    std::unique_ptr<RestApiServer> m_server;

    // One response in two forms: `body` is the parsed JSON and stays empty for the HTML page,
    // `raw` keeps the bytes. data() and error() give empty values when the field is missing, so a
    // zero read from them proves little unless `status` is checked too.
    struct Reply
    {
        int status = 0;
        QJsonObject body;
        QByteArray raw;
        QMap<QString, QString> headers;
        QJsonObject data() const { return body.value("data").toObject(); }
        QString error() const { return body.value("error").toString(); }
    };

    // Splits the target at its first question mark, `/mobile?ticket=x` into `/mobile` and
    // `ticket=x`. No parser runs here, so `valid` has to be set by hand. The default headers carry
    // the key from init(); pass {} to send none.
    Reply call(const QString &target, const QMap<QString, QString> &headers = {{"x-api-key", "key"}})
    {
        ApiRequest request;
        request.method = "GET";
        request.target = target;
        request.path = target.section(QLatin1Char('?'), 0, 0);
        request.query = target.section(QLatin1Char('?'), 1);
        request.headers = headers;
        request.valid = true;
        request.peerAddress = "127.0.0.1";
        const ApiResponse response = m_server->handleRequest(request);
        return {response.statusCode, QJsonDocument::fromJson(response.body).object(), response.body,
                response.headers};
    }

    // 2028-02-28 in a house of four rooms.
    static ModelData february()
    {
        ModelData data;
        for (int id = 1; id <= 4; ++id) {
            Room room;
            room.id = id;
            room.name = QStringLiteral("Zimmer %1").arg(id);
            data.rooms.append(room);
        }
        Guest guest;
        guest.id = 1;
        guest.first_name = "Anna";
        guest.last_name = "Berg";
        data.guests.append(guest);
        // The stays that must not earn cost 999, so one slipping into a sum is plain to see. Room
        // 4 has three of them on the same night, and only the no-show 14 still occupies it.
        data.bookings = {
            stay(10, 1, "2028-02-28T15:00:00", "2028-03-02T10:00:00", 80.0),   // arrives today
            stay(11, 2, "2028-02-27T15:00:00", "2028-02-29T10:00:00", 120.5),  // in the house
            stay(12, 3, "2028-02-25T15:00:00", "2028-02-28T10:00:00", 100.0,   // leaves today
                 BookingStatus::CheckedIn),
            stay(13, 4, "2028-02-27T15:00:00", "2028-03-01T10:00:00", 999.0, BookingStatus::Cancelled),
            stay(14, 4, "2028-02-27T15:00:00", "2028-03-01T10:00:00", 999.0, BookingStatus::NoShow),
            stay(15, 4, "2028-02-28T15:00:00", "2028-03-01T10:00:00", 999.0, BookingStatus::CancelledOnline),
        };
        // A flat price over four nights earlier in the month.
        Booking flat = stay(16, 4, "2028-02-01T15:00:00", "2028-02-05T10:00:00", 200.0);
        // With this unit the 200 is for the whole stay: the month gains 200, not 4 x 200 = 800.
        flat.price_unit = QStringLiteral("Pauschale");
        data.bookings.append(flat);

        Invoice open;
        // Amounts are in cents: 10000 - 4000 leaves 6000, reported as 60.00. The cancelled invoice
        // keeps that same open amount, so it has to be left out by its storno_date.
        open.id = 20;
        open.total_amount = 10000;
        open.paid_amount = 4000;
        Invoice paid = open;
        paid.id = 21;
        paid.paid_amount = 10000;
        Invoice cancelled = open;
        cancelled.id = 22;
        cancelled.storno_date = at("2028-02-10T09:00:00");
        data.invoices = {open, paid, cancelled};
        return data;
    }

private slots:
    void initTestCase()
    {
        // Far east of UTC: for half of every day the local date is not the
        // UTC date, so a "today" taken in UTC shows.
        qputenv("TZ", "Pacific/Kiritimati");
        tzset();
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName("QuelmontTest");
    }

    void init()
    {
        QSettings().setValue("rest_api/rate_limit_tier", 2);
        m_model = std::make_shared<DataStore>();
        m_server = std::make_unique<RestApiServer>(m_model);
        m_server->setApiKey("key");
        m_server->setDataReady(true);
    }

    void cleanup()
    {
        m_server.reset();
        m_model.reset();
    }

    void dashboardFigures()
    {
        const QJsonObject d = MobileFigures::dashboard(february(), QDate(2028, 2, 28));
        // The no-show still holds room 4 tonight, as the stay rule has it.
        QCOMPARE(d.value("today_occupied").toInt(), 3);
        // Rooms 1, 2 and 4 are taken, so 4 - 3 = 1 is free and 3 / 4 gives 75 percent. Booking 12
        // leaves room 3 that day.
        QCOMPARE(d.value("today_available").toInt(), 1);
        QCOMPARE(d.value("today_arrivals").toInt(), 1);
        QCOMPARE(d.value("today_departures").toInt(), 1);
        QCOMPARE(d.value("occupancy_rate").toDouble(), 75.0);
        // Bookings 10 and 11 earn 80 + 120.50. The no-show counts in the occupancy but adds none
        // of its 999 here.
        QCOMPARE(d.value("revenue_today").toDouble(), 200.5);
        // Booked nights of February: 2 x 80 + 2 x 120.50 + 3 x 100 + 200 flat.
        QCOMPARE(d.value("revenue_month").toDouble(), 901.0);
        QCOMPARE(d.value("open_invoices").toInt(), 1);
        QCOMPARE(d.value("open_invoices_total").toDouble(), 60.0);
    }

    // A stay over a change of season earns each night's own price.
    void dashboardRevenueNightByNight()
    {
        ModelData data = february();
        data.bookings.clear();
        Booking season = stay(40, 1, "2028-02-27T15:00:00", "2028-03-03T10:00:00", 0.0);
        // Each pair is a number of nights and a price in cents: 27, 28 and 29 February at 105.00,
        // then 1 and 2 March at 140.00. February therefore gets 3 x 105 = 315 and March 2 x 140 =
        // 280, though it is one stay.
        season.setNightRuns({{3, 10500}, {2, 14000}});
        data.bookings.append(season);
        const QJsonObject feb = MobileFigures::dashboard(data, QDate(2028, 2, 28));
        QCOMPARE(feb.value("revenue_today").toDouble(), 105.0);
        QCOMPARE(feb.value("revenue_month").toDouble(), 315.0);
        const QJsonObject march = MobileFigures::dashboard(data, QDate(2028, 3, 1));
        QCOMPARE(march.value("revenue_today").toDouble(), 140.0);
        QCOMPARE(march.value("revenue_month").toDouble(), 280.0);
    }

    void dashboardNeverOverfull()
    {
        ModelData data = february();
        // Older data with two stays in one room, and a stay in a room that
        // is gone: the house is full, not more.
        data.bookings.append(stay(30, 1, "2028-02-27T15:00:00", "2028-02-29T10:00:00", 10.0));
        data.bookings.append(stay(31, 3, "2028-02-28T15:00:00", "2028-02-29T10:00:00", 10.0));
        data.bookings.append(stay(32, 4, "2028-02-28T15:00:00", "2028-02-29T10:00:00", 10.0));
        data.bookings.append(stay(33, 99, "2028-02-28T15:00:00", "2028-02-29T10:00:00", 10.0));
        // Seven stays cover this night (10, 11, 14, 30, 31, 32, 33), but a room counts once and
        // room 99 not at all: 4 occupied, and 4 - 4 = 0 free instead of a negative number.
        const QJsonObject full = MobileFigures::dashboard(data, QDate(2028, 2, 28));
        QCOMPARE(full.value("today_occupied").toInt(), 4);
        QCOMPARE(full.value("today_available").toInt(), 0);
        QCOMPARE(full.value("occupancy_rate").toDouble(), 100.0);

        // A share of zero rooms would be a division by zero; the rate is 0 instead, even with
        // bookings left.
        data.rooms.clear();
        const QJsonObject empty = MobileFigures::dashboard(data, QDate(2028, 2, 28));
        QCOMPARE(empty.value("occupancy_rate").toDouble(), 0.0);
        QCOMPARE(empty.value("today_available").toInt(), 0);
    }

    void calendarDays()
    {
        ModelData data = february();
        // Placed first in the list, so day 1 must give 40 before 16 although its id is higher. Of
        // its nights only that of 1 February falls in this month.
        data.bookings.insert(0, stay(40, 2, "2028-01-30T15:00:00", "2028-02-02T10:00:00", 50.0, BookingStatus::Confirmed,
                                   77)); // its guest was deleted
        data.bookings.append(stay(41, 99, "2028-02-28T12:00:00", "2028-02-29T10:00:00", 50.0)); // room gone
        QJsonObject calendar;
        QVERIFY(MobileFigures::calendar(data, 2028, 2, QDate(2028, 2, 28), &calendar));
        const QJsonArray days = calendar.value("days").toArray();
        QCOMPARE(days.size(), 29);
        const auto ids = [&](int day) {
            QList<int> out;
            for (const QJsonValue &b : days.at(day - 1).toObject().value("bookings").toArray())
                out.append(b.toObject().value("booking_id").toInt());
            return out;
        };
        // The night before the departure day is the last one listed.
        QCOMPARE(ids(1), (QList<int>{40, 16}));
        QCOMPARE(ids(2), QList<int>{16});
        // The model's order; cancelled stays and departures left out.
        QCOMPARE(ids(28), (QList<int>{10, 11, 41}));
        // Bookings 11 and 41 leave on the 29th, so their last night is the 28th. The no-show 14 is
        // absent on both days, although the dashboard counts its room as occupied.
        QCOMPARE(ids(29), QList<int>{10});
        const QJsonObject day28 = days.at(27).toObject();
        QCOMPARE(day28.value("date").toString(), QStringLiteral("2028-02-28"));
        QVERIFY(day28.value("is_today").toBool());
        QVERIFY(!days.at(28).toObject().value("is_today").toBool());
        const QJsonArray entries = day28.value("bookings").toArray();
        QCOMPARE(entries.at(0).toObject().value("guest_name").toString(), QStringLiteral("Berg, Anna"));
        QCOMPARE(entries.at(0).toObject().value("status").toString(), QStringLiteral("Bestätigt"));
        QCOMPARE(entries.at(0).toObject().value("room_name").toString(), QStringLiteral("Zimmer 1"));
        // Entry 2 is booking 41: a missing room or guest leaves the name empty but keeps the stay
        // in the list.
        QCOMPARE(entries.at(2).toObject().value("room_name").toString(), QString());
        QCOMPARE(days.at(0).toObject().value("bookings").toArray().at(0).toObject().value("guest_name").toString(),
                 QString());
    }

    void calendarQueries_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("days"); // 0: refused
        QTest::addColumn<QString>("lastDate"); // refused: the parameter named
        QTest::newRow("leap February") << "year=2028&month=2" << 29 << "2028-02-29";
        QTest::newRow("February") << "year=2027&month=2" << 28 << "2027-02-28";
        // The accepted years run from 1 to 9999, with 0 and 10000 as the first values outside.
        // Short years come back padded to four digits.
        QTest::newRow("year 1") << "year=1&month=1" << 31 << "0001-01-31";
        QTest::newRow("year 9999") << "year=9999&month=12" << 31 << "9999-12-31";
        QTest::newRow("no year") << "month=2" << 0 << "year";
        QTest::newRow("month 13") << "year=2028&month=13" << 0 << "month";
        QTest::newRow("month 0") << "year=2028&month=0" << 0 << "month";
        QTest::newRow("year 0") << "year=0&month=5" << 0 << "year";
        QTest::newRow("year 10000") << "year=10000&month=5" << 0 << "year";
        QTest::newRow("not a number") << "year=20x8&month=2" << 0 << "year";
        QTest::newRow("fraction") << "year=2028&month=2.5" << 0 << "month";
    }

    void calendarQueries()
    {
        QFETCH(QString, query);
        QFETCH(int, days);
        QFETCH(QString, lastDate);
        const Reply reply = call("/api/v2/mobile/calendar?" + query);
        if (days == 0) {
            QCOMPARE(reply.status, 400);
            QCOMPARE(reply.error(), QStringLiteral("Invalid year or month"));
            QCOMPARE(reply.body.value("field").toString(), lastDate);
            return;
        }
        QCOMPARE(reply.status, 200);
        const QJsonArray list = reply.data().value("days").toArray();
        QCOMPARE(list.size(), days);
        QCOMPARE(list.last().toObject().value("date").toString(), lastDate);
    }

    // The routes count by the local date: here far ahead of UTC.
    void routesUseTheLocalDay()
    {
        Room room;
        room.name = "101";
        const int roomId = m_model->reference().addRoom(room);
        Booking b;
        b.room_id = roomId;
        // At 09:00 on 1 March in this zone it is still 19:00 on 29 February in UTC, so a day taken
        // in UTC would miss this arrival.
        const QDate today = QDate::currentDate();
        b.start_date = QDateTime(today, QTime(15, 0));
        b.end_date = QDateTime(today.addDays(1), QTime(10, 0));
        m_model->bookingService().addBooking(b);

        const Reply dashboard = call("/api/v2/mobile/dashboard");
        QCOMPARE(dashboard.status, 200);
        QCOMPARE(dashboard.data().value("today_arrivals").toInt(), 1);
        QCOMPARE(dashboard.data().value("today_occupied").toInt(), 1);
        const Reply calendar = call(QStringLiteral("/api/v2/mobile/calendar?year=%1&month=%2")
                                        .arg(today.year()).arg(today.month()));
        const QJsonObject day = calendar.data().value("days").toArray().at(today.day() - 1).toObject();
        QVERIFY(day.value("is_today").toBool());
        QCOMPARE(day.value("bookings").toArray().size(), 1);

        m_server->setDataStore(nullptr);
        QCOMPARE(call("/api/v2/mobile/dashboard").error(), QStringLiteral("DataStore not available"));
        QCOMPARE(call("/api/v2/mobile/calendar?year=2028&month=2").status, 500);
    }

    void pageCarriesTheKeyOnlyToItsHolder()
    {
        // A key that would end the script or its string if put in as it is.
        const QString key = QStringLiteral("k'e\"y</script><script>alert(1)//{{API_BASE}}");
        m_server->setApiKey(key);
        m_server->setOAuth2Server(std::make_shared<AdminTokens>());
        // The page names the port in API_BASE, so the server has to listen first, though call()
        // itself needs no connection.
        QVERIFY(m_server->start(TestHttp::freePort()));

        const Reply page = call("/mobile", {{"x-api-key", key}});
        QCOMPARE(page.status, 200);
        QCOMPARE(page.headers.value("Content-Type"), QStringLiteral("text/html; charset=utf-8"));
        QCOMPARE(page.headers.value("Cache-Control"), QStringLiteral("no-store"));
        const QString html = QString::fromUtf8(page.raw);
        QVERIFY(html.contains(QStringLiteral("<title>Quelmont Mobile</title>")));
        QVERIFY(!html.contains("{{API_KEY}}"));
        // The one counted is the page's own closing tag; the key's is written as `<\/script>`.
        QCOMPARE(html.count(QStringLiteral("</script>")), 1);
        QVERIFY(html.contains(QStringLiteral("var API_BASE = \"http://127.0.0.1:%1\";").arg(m_server->port())));
        // The key contains the text {{API_BASE}}, which must survive. Filling in the address after
        // the key would replace it inside the key and break this line.
        QVERIFY(html.contains(QStringLiteral("var API_KEY = %1;").arg(MobileDashboardPage::scriptString(key))));
        // The double quote is escaped and `</` becomes `<\/`, which a script reads back as `</`;
        // the apostrophe needs nothing inside double quotes.
        QCOMPARE(MobileDashboardPage::scriptString(key),
                 QStringLiteral("\"k'e\\\"y<\\/script><script>alert(1)//{{API_BASE}}\""));

        const Reply byBearer = call("/mobile", {{"authorization", "Bearer " + key}});
        QVERIFY(QString::fromUtf8(byBearer.raw).contains(MobileDashboardPage::scriptString(key)));
        // An admin token opens the page but does not show that the caller knows the API key, so
        // API_KEY stays empty. The key sent as a bearer, above, counts as holding it.
        const Reply byToken = call("/mobile", {{"authorization", "Bearer tok.admin"}});
        QCOMPARE(byToken.status, 200);
        QVERIFY(QString::fromUtf8(byToken.raw).contains(QStringLiteral("var API_KEY = \"\";")));
        QCOMPARE(call("/mobile", {}).status, 401);
        QCOMPARE(call("/api/v2/mobile", {{"x-api-key", key}}).status, 404);
    }

    void ticketsOpenThePageOnce()
    {
        QVERIFY(m_server->mobilePageUrl().isEmpty()); // not listening
        QVERIFY(m_server->start(TestHttp::freePort()));
        const QUrl url = m_server->mobilePageUrl();
        QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(url.port(), int(m_server->port()));
        QCOMPARE(url.path(), QStringLiteral("/mobile"));
        const QString target = url.path() + "?" + url.query(QUrl::FullyEncoded);
        const QString ticket = QUrlQuery(url).queryItemValue("ticket");

        // No key of its own: the pass admits it and the page gets the key.
        const Reply page = call(target, {});
        QCOMPARE(page.status, 200);
        QVERIFY(QString::fromUtf8(page.raw).contains(QStringLiteral("var API_KEY = \"key\";")));
        QCOMPARE(call(target, {}).status, 401);
        QCOMPARE(call("/mobile?ticket=wrong", {}).status, 401);
        // A pass opens nothing but the page.
        const QUrl other = m_server->mobilePageUrl();
        QCOMPARE(call("/api/v2/mobile/dashboard?" + other.query(), {}).status, 401);
        QCOMPARE(ApiLogger::maskedTarget("/mobile?ticket=" + ticket), QStringLiteral("/mobile?ticket=***"));

        qint64 now = 1000;
        // The clock is a function reading `now`, so the test moves time without waiting. Both
        // passes are issued at 1000.
        MobileTickets tickets([&now] { return now; });
        const QString late = tickets.issue();
        const QString soon = tickets.issue();
        QVERIFY(late != soon);
        // One millisecond before the end `soon` still works, once. At exactly lifetimeMs `late`,
        // not used before, has expired.
        now += MobileTickets::lifetimeMs - 1;
        QVERIFY(tickets.redeem(soon));
        QVERIFY(!tickets.redeem(soon));
        now += 1;
        QVERIFY(!tickets.redeem(late));
        QVERIFY(!tickets.redeem(QString()));
    }
};

QUELMONT_TEST_MAIN(TestMobileEndpoints)
#include "TestMobileEndpoints.moc"
