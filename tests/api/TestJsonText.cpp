/*
 * Holds the server's JSON text for booking and guest lists to the exact bytes Qt's own writer
 * gives. Small tests pass single strings, numbers and dates to JsonText and compare with qtText().
 * The page tests fetch a body with listed() and compare it with one built from QJsonObject values
 * over a new snapshot of the same store. Both sides must see the same data, so a test changes the
 * model only between two comparisons. init() provides two rooms and seven guests; the tests add
 * their bookings themselves.
 */
#include "api/apienvelope.h"
#include "api/apiroutes.h"
#include "api/apipaths.h"
#include "api/jsontext.h"
#include "api/resourcejson.h"
#include "api/restapiserver.h"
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
#include <QTimeZone>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// What QJsonDocument writes for one value.
QByteArray qtText(const QJsonValue &value)
{
    // A QJsonDocument takes only an array or an object at its top, so the value is wrapped in an
    // array and the two brackets are cut off again: 7 becomes [7] and then 7.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

// The hand-written JSON of the booking list against Qt's own writer: every
// byte of the page must be the one the QJsonObject road gave.
class TestJsonText : public QObject
{
    Q_OBJECT

    std::shared_ptr<DataStore> m_model;
    std::unique_ptr<RestApiServer> m_server;
    // Ids in the order init() adds the guests; the index here is the position the guest tests use.
    QList<int> m_guests;
    QList<int> m_rooms;

    // The query is either empty or starts with a question mark. Only the body is returned, so an
    // error reply shows up as a mismatch of bytes.
    QByteArray listed(const QString &query, const QString &path = "/api/v2/bookings")
    {
        ApiRequest request;
        request.method = "GET";
        request.target = path + query;
        request.path = path;
        request.apiVersion = ApiPaths::detectApiVersion(path);
        // Drops the question mark; an empty query stays empty.
        request.query = query.mid(1);
        // The request is filled in by hand instead of being parsed, so the header name is written
        // in lower case and the valid flag is set here.
        request.headers.insert("x-api-key", "key");
        request.valid = true;
        const ApiResponse response = m_server->handleRequest(request);
        return response.body;
    }

    // The guests (by position in the model's list) with their counts.
    QJsonArray guestItems(const QList<int> &positions)
    {
        // Takes a new snapshot on every call, so the expected items show the model as it is now.
        const ResourceJson res(std::make_shared<const ModelData>(m_model->snapshot()));
        QJsonArray items;
        for (int at : positions) {
            const Guest &g = res.data()->guests.at(at);
            // A guest without bookings is not required in the result: value() then gives 0.
            items.append(res.guestWithCount(g, m_model->bookingService().bookingCountsForGuests({g.id}).value(g.id)));
        }
        return items;
    }

    // Contact data, a birthday, a fractional discount, odd notes and some
    // bookings for the guests of init().
    void fillGuests()
    {
        const auto edit = [&](int at, const std::function<void(Guest &)> &change) {
            Guest g = *m_model->guestService().guestById(m_guests[at]);
            change(g);
            QVERIFY(m_model->guestService().updateGuest(g));
        };
        // Guests 0 and 3 both get Bonn as their city, so that a search finds two people who are
        // not neighbours in the list. The two timestamps differ on purpose in their time spec,
        // local and UTC.
        edit(0, [](Guest &g) {
            g.email = "anna@example.org";
            g.city = "Bonn";
            g.birthday = QDate(1980, 2, 29);
            g.discount = 12.5;
            g.created_at = QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5));
            g.updated_at = QDateTime(QDate(2021, 1, 2), QTime(3, 4, 5), Qt::UTC);
        });
        // The notes hold quotes, a newline, a tab and a character outside the basic plane, all in
        // one text. The e-mail address is what the search for "seeblick" finds.
        edit(1, [](Guest &g) {
            g.email = "buchung@seeblick.example";
            g.phone = "+49 30 1234";
            g.street = "Am Ufer 1";
            g.country = "DE";
            g.notes = "sagt \"Stammgast\"\nZeile\t2 \U0001F6CF";
            g.discount = 5;
        });
        edit(3, [](Guest &g) {
            g.city = "Bonn";
            g.zip = "10115";
            g.discount = 0.1;
        });
        const QDateTime day(QDate(2026, 5, 1), QTime(15, 0));
        // Gives guest 0 two bookings and guest 1 one; the others stay at zero, so the counts
        // differ between rows.
        addBooking(m_rooms[0], m_guests[0], day, day.addDays(2), {}, 80);
        addBooking(m_rooms[1], m_guests[0], day.addDays(3), day.addDays(4), {}, 80);
        addBooking(m_rooms[1], m_guests[1], day, day.addDays(1), {}, 80);
    }

    // The page as the QJsonObject forms and Qt's writer give it.
    QByteArray reference(const QList<int> &bookingIds, int page, int pageSize, qint64 total)
    {
        const ResourceJson res(std::make_shared<const ModelData>(m_model->snapshot()));
        const quint16 port = m_server->port();
        QJsonArray items;
        // The ids must exist, as the lookup is dereferenced unchecked; their order is the order
        // expected on the page.
        for (int id : bookingIds)
            items.append(ApiRoutes::withBookingLinks(res.booking(*res.findBooking(id), false), port));
        // The page count is rounded up and is at least 1: 9 bookings at 2 per page give (9 + 1) /
        // 2 = 5, and an empty list still has one page. QJsonObject sorts its keys, so the order
        // written here does not affect the bytes.
        QJsonObject result{
            {"data", items},
            {"meta", QJsonObject{{"page", page}, {"page_size", pageSize}, {"total", total},
                                 {"total_pages", qMax<qint64>(1, (total + pageSize - 1) / pageSize)}}},
        };
        result = ApiEnvelope::addLinks(result, "/bookings", {}, port);
        result = ApiEnvelope::addPaginationLinks(result, "/bookings", page, pageSize, total, port);
        return ApiEnvelope::successResponse(result).body;
    }

    // Room and guest may be ids that do not exist; pageMatchesQtWriter() uses this for rows whose
    // guest or room is gone.
    int addBooking(int room, int guest, const QDateTime &from, const QDateTime &to, const QString &notes,
                   double price, BookingStatus status = BookingStatus::Confirmed)
    {
        Booking b;
        b.room_id = room;
        b.guest_id = guest;
        b.start_date = from;
        b.end_date = to;
        b.notes = notes;
        b.status = status;
        b.currency_code = "EUR";
        b.setPricePerNight(price);
        return m_model->bookingService().addBooking(b);
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void strings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("plain") << QStringLiteral("Zimmer 101 / Haupthaus");
        QTest::newRow("quote and backslash") << QStringLiteral("sagt \"hallo\" C:\\temp");
        QTest::newRow("controls") << QString::fromUtf16(u"a\u0001b\nc\td\re\bf\fg\u001fh\u007fi");
        QTest::newRow("german") << QStringLiteral("Spätanreise, Grüße aus Straße");
        QTest::newRow("pair") << QString::fromUtf16(u"Bett \U0001F6CF und \u20AC");
        // Half of a surrogate pair followed by an ordinary letter. The next row has the other half
        // at the very end, where nothing follows to look at.
        QTest::newRow("lone high") << QString(QChar(0xD83D)) + QStringLiteral("x");
        QTest::newRow("lone low at end") << QStringLiteral("x") + QChar(0xDE00);
    }

    void strings()
    {
        QFETCH(QString, text);
        JsonText out(1);
        out.raw("[");
        out.string(text);
        out.raw("]");
        QCOMPARE(out.take(), "[" + qtText(text) + "]");
    }

    void numbers_data()
    {
        QTest::addColumn<double>("value");
        // Several values sit around 2^53 = 9007199254740992, above which a double no longer holds
        // every whole number, and around the sizes where the notation may change. NaN and infinity
        // have no JSON number, so Qt writes null. The row names use 17 digits, which keeps close
        // neighbours apart.
        for (double v : {0.0, -0.0, 1.0, -1.0, 100.0, 89.5, 0.1, 79.99, -79.99, 1e-7, 1e14, 123456789012345.0, 1e15,
                         1e15 + 1, 1e16, 9007199254740992.0, 9007199254740994.0, -9007199254740992.0, 1e21, 1e300, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()})
            QTest::newRow(qPrintable(QString::number(v, 'g', 17))) << v;
    }

    void numbers()
    {
        QFETCH(double, value);
        JsonText out;
        out.number(value);
        QCOMPARE(out.take(), qtText(value));
    }

    void integers()
    {
        // The largest value lies far above 2^53, so a detour through double would change its last
        // digits.
        for (qint64 v : {qint64(0), qint64(7), qint64(-42), std::numeric_limits<qint64>::max(),
                         std::numeric_limits<qint64>::min() + 1}) {
            JsonText out;
            out.integer(v);
            QCOMPARE(out.take(), qtText(v));
        }
    }

    void dateTimes_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::newRow("local") << QDateTime(QDate(2026, 3, 5), QTime(15, 0));
        QTest::newRow("local with ms") << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 999));
        QTest::newRow("utc") << QDateTime(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC);
        QTest::newRow("offset") << QDateTime(QDate(2026, 3, 5), QTime(15, 0), Qt::OffsetFromUTC, 3600);
        // A date in July, so Berlin is on summer time and its offset is two hours, not one.
        QTest::newRow("zone") << QDateTime(QDate(2026, 7, 1), QTime(8, 5), QTimeZone("Europe/Berlin"));
        // This year and the next row's lie just outside the four-digit range, on either side.
        QTest::newRow("year 999") << QDateTime(QDate(999, 1, 2), QTime(3, 4, 5));
        QTest::newRow("year 10000") << QDateTime(QDate(10000, 1, 1), QTime(0, 0));
        QTest::newRow("invalid") << QDateTime();
    }

    void dateTimes()
    {
        QFETCH(QDateTime, value);
        JsonText out;
        out.dateTime(value);
        // The reference is the text ResourceJson makes of the date, put through Qt's writer, so
        // the invalid date is covered by the same comparison.
        QCOMPARE(out.take(), qtText(ResourceJson::dateTimeText(value)));
    }

    void init()
    {
        // Set before QSettings is used, since the default constructor chooses its storage by this
        // name.
        QCoreApplication::setOrganizationName("QuelmontTest");
        QSettings().setValue("rest_api/rate_limit_tier", 2);
        m_model = std::make_shared<DataStore>();
        // One test object serves all functions, so ids of an earlier store would otherwise stay at
        // the front of both lists.
        m_rooms.clear();
        m_guests.clear();
        // The quotes in the second room name have to be escaped wherever the name appears in a
        // row.
        for (const char *name : {"101", "Suite \"Seeblick\""}) {
            Room room;
            room.name = QString::fromUtf8(name);
            m_rooms << m_model->reference().addRoom(room);
        }
        Guest anna;
        anna.first_name = "Anna";
        anna.last_name = "Bürger";
        Guest firm;
        firm.is_company = true;
        firm.company_name = "Kranich & Söhne";
        Guest lone;
        lone.last_name = "Nur\tNachname";
        Guest given;
        given.first_name = "Nur Vorname";
        // Has no name of any kind, neither person nor company.
        Guest nobody;
        Guest flagOnly; // a company without its name: the person's names
        flagOnly.is_company = true;
        flagOnly.first_name = "Jan";
        flagOnly.last_name = "Falk";
        Guest firmOnly; // a company name without the flag
        firmOnly.company_name = "Pension Alpenblick";
        // This order fixes positions 0 to 6. Guest tests refer to them by number, so a new guest
        // belongs at the end.
        for (Guest *g : {&anna, &firm, &lone, &given, &nobody, &flagOnly, &firmOnly})
            m_guests << m_model->guestService().addGuest(*g);
        m_server = std::make_unique<RestApiServer>(m_model);
        m_server->setApiKey("key");
        m_server->setDataReady(true);
    }

    void cleanup()
    {
        // The server goes first, then the test's hold on the store.
        m_server.reset();
        m_model.reset();
    }

    // Odd texts, time specs, fractional and whole prices, a guest and a
    // room that are gone: page by page the same bytes as before.
    void pageMatchesQtWriter()
    {
        const QDateTime day(QDate(2026, 5, 1), QTime(15, 0));
        QList<int> ids;
        ids << addBooking(m_rooms[0], m_guests[0], day, day.addDays(3), QStringLiteral("Spätanreise \"22 Uhr\"\n"), 79.99);
        // Start and end are in UTC here, in local time above, and the next row mixes a fixed
        // offset with local time; each must be written in its own form.
        ids << addBooking(m_rooms[1], m_guests[1], day.toUTC(), day.addDays(1).toUTC(), QString(), 80.0,
                          BookingStatus::CheckedIn);
        ids << addBooking(m_rooms[0], m_guests[2], day.addDays(5).toOffsetFromUtc(7200), day.addDays(9), "\U0001F6CF",
                          0.0, BookingStatus::Cancelled);
        // No guest has id 99999, so the row must be written without a guest to take the name from.
        // The next row does the same with room 4242 and also has a status made from a bare number.
        ids << addBooking(m_rooms[1], 99999, day.addDays(20), day.addDays(21), "Gast fehlt", 120.5);
        ids << addBooking(4242, m_guests[0], day.addDays(30), day.addDays(32), "Zimmer fehlt", 1e-2,
                          BookingStatus(42));
        // Each branch of the two name forms.
        for (int i = 3; i < m_guests.size(); ++i)
            ids << addBooking(m_rooms[0], m_guests[i], day.addDays(40 + 2 * i), day.addDays(41 + 2 * i), {}, 75);

        // Nine bookings exist by now: five made singly and one each for guests 3 to 6.
        QCOMPARE(listed("?page_size=100"), reference(ids, 1, 100, ids.size()));
        QCOMPARE(listed(""), reference(ids, 1, 25, ids.size()));
        QCOMPARE(listed("?page=2&page_size=2"), reference(ids.mid(2, 2), 2, 2, ids.size()));
        // A page past the end is empty but keeps its number and the full total.
        QCOMPARE(listed("?page=9&page_size=2"), reference({}, 9, 2, ids.size()));
        QCOMPARE(listed("?page_size=2"), reference(ids.mid(0, 2), 1, 2, ids.size()));
        // Page 0 shows the rows of the first page, while the meta block repeats the 0 as it was
        // asked for; the same holds for -3 below.
        QCOMPARE(listed("?page=0&page_size=2"), reference(ids.mid(0, 2), 0, 2, ids.size()));
        QCOMPARE(listed("?page=-3&page_size=3"), reference(ids.mid(0, 3), -3, 3, ids.size()));
        // The last page: mid(8, 2) finds just one booking of the nine.
        QCOMPARE(listed("?page=5&page_size=2"), reference(ids.mid(8, 2), 5, 2, ids.size()));
        QVERIFY(listed("").contains("\"Unbekannt\""));
        // Guest 0 has the first and the fifth booking. The fifth counts although its room does not
        // exist.
        QCOMPARE(listed("?guest_id=" + QString::number(m_guests[0])), reference({ids[0], ids[4]}, 1, 25, 2));
        // The filter takes the German label of the status, and one booking is cancelled.
        QCOMPARE(listed("?status=Storniert"), reference({ids[2]}, 1, 25, 1));
        QCOMPARE(listed("?status=Nichts"), reference({}, 1, 25, 0));
    }

    void guestPageMatchesQtWriter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("positions");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("total");
        const QList<int> all{0, 1, 2, 3, 4, 5, 6};
        QTest::newRow("no query") << "" << all << 1 << 25 << 7;
        QTest::newRow("page size 100") << "?page_size=100" << all << 1 << 100 << 7;
        // The guest is stored as Falk, so the search must ignore case.
        QTest::newRow("q name") << "?q=FALK" << QList<int>{5} << 1 << 25 << 1;
        QTest::newRow("q company") << "?q=kranich" << QList<int>{1} << 1 << 25 << 1;
        QTest::newRow("q e-mail") << "?q=seeblick" << QList<int>{1} << 1 << 25 << 1;
        QTest::newRow("q city") << "?q=bonn" << QList<int>{0, 3} << 1 << 25 << 2;
        QTest::newRow("q zip") << "?q=10115" << QList<int>{3} << 1 << 25 << 1;
        // Two guests match and each page holds one, so page 2 shows the second match, guest 3. The
        // total counts matches, not rows on the page.
        QTest::newRow("q second page") << "?q=bonn&page=2&page_size=1" << QList<int>{3} << 2 << 1 << 2;
        QTest::newRow("q no match") << "?q=zzz" << QList<int>{} << 1 << 25 << 0;
        QTest::newRow("middle page") << "?page=2&page_size=3" << QList<int>{3, 4, 5} << 2 << 3 << 7;
        QTest::newRow("last page") << "?page=3&page_size=3" << QList<int>{6} << 3 << 3 << 7;
        QTest::newRow("beyond the end") << "?page=9&page_size=3" << QList<int>{} << 9 << 3 << 7;
        QTest::newRow("page 0") << "?page=0&page_size=2" << QList<int>{0, 1} << 0 << 2 << 7;
        QTest::newRow("page -3") << "?page=-3&page_size=2" << QList<int>{0, 1} << -3 << 2 << 7;
    }

    // The guest list against the QJsonObject forms and Qt's writer.
    void guestPageMatchesQtWriter()
    {
        QFETCH(QString, query);
        QFETCH(QList<int>, positions);
        QFETCH(int, page);
        QFETCH(int, pageSize);
        QFETCH(int, total);
        // Has to run before either side is built, since init() leaves the guests without contact
        // data or bookings.
        fillGuests();
        QCOMPARE(listed(query, "/api/v2/guests"),
                 ApiEnvelope::paginatedResponse(guestItems(positions), page, pageSize, total).body);
    }

    void v1GuestsMatchQtWriter()
    {
        fillGuests();
        // Version 1 answers with all guests at once as a plain list, so the reference uses
        // successResponse() without any paging.
        QCOMPARE(listed("", "/api/v1/guests"),
                 ApiEnvelope::successResponse(guestItems({0, 1, 2, 3, 4, 5, 6})).body);
    }

    // Guest positions and row texts are kept between requests: a renamed
    // guest, a changed stay, a renamed room, a removed guest and one added
    // in its place must show as they are now.
    void guestChangesBetweenPages()
    {
        const QDateTime day(QDate(2026, 5, 1), QTime(15, 0));
        QList<int> ids;
        ids << addBooking(m_rooms[0], m_guests[0], day, day.addDays(2), {}, 80);
        ids << addBooking(m_rooms[1], m_guests[1], day, day.addDays(2), {}, 80);
        // This first request also fills whatever the server keeps, so the later comparisons would
        // show a stale row.
        QCOMPARE(listed("?page_size=100"), reference(ids, 1, 100, 2));

        Guest renamed = *m_model->guestService().guestById(m_guests[0]);
        renamed.last_name = "Umbenannt";
        QVERIFY(m_model->guestService().updateGuest(renamed));
        QCOMPARE(listed("?page_size=100"), reference(ids, 1, 100, 2));
        // Equal bytes alone would not prove the change arrived if both sides missed it, so the new
        // name is looked for as well.
        QVERIFY(listed("?page_size=100").contains("Umbenannt"));

        // A changed stay and a renamed room are written again, not reused.
        Booking moved = *m_model->bookingService().bookingById(ids[0]);
        moved.notes = "verlegt";
        moved.end_date = moved.end_date.addDays(1);
        QVERIFY(m_model->bookingService().updateBooking(moved));
        Room room = *m_model->reference().roomById(m_rooms[1]);
        room.name = "Turmzimmer";
        QVERIFY(m_model->reference().updateRoom(room));
        QCOMPARE(listed("?page_size=100"), reference(ids, 1, 100, 2));
        QVERIFY(listed("?page_size=100").contains("Turmzimmer"));

        // Removing guest 1 moves those behind it forward by one, so a position kept from before
        // would now point to another person.
        QVERIFY(m_model->guestService().deleteGuest(m_guests[1]));
        Guest later;
        later.first_name = "Neu";
        later.last_name = "Gast";
        const int laterId = m_model->guestService().addGuest(later);
        ids << addBooking(m_rooms[0], laterId, day.addDays(3), day.addDays(4), {}, 80);
        // The booking of the removed guest is still listed, which makes the total 3.
        QCOMPARE(listed("?page_size=100"), reference(ids, 1, 100, 3));
        QVERIFY(listed("?page_size=100").contains("\"Neu Gast\""));
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the .moc include has to follow it here at
// the end.
QUELMONT_TEST_GUILESS_MAIN(TestJsonText)
#include "TestJsonText.moc"
