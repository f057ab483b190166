/*
 * Checks the order in which the routes over the model refuse a request, with one table of requests
 * and one test body for all of them. init() builds a new store and server for each row, opening()
 * sends the row's request through call() and compares status and error text, and cleanup() drops
 * both objects. QtTest fills the table before init() runs, so the rows cannot know the stored ids
 * and carry placeholders, which target() replaces at the time of the call.
 */
#include "endpointfixture.h"
#include "support/testmain.h"

#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

using namespace EndpointFixture;

// What every route over the model checks before its own work, in this
// order: the model, the body where the route takes one, then the record
// the path names. "{guest}" and "{room}" in a target stand for stored ids.
class TestModelRouteOpening : public QObject
{
    Q_OBJECT

    std::shared_ptr<DataStore> m_model;
    // Declared after the store, so it is destroyed before it; cleanup() keeps the same order.
    std::unique_ptr<RestApiServer> m_server;
    // The ids of the guest and the room stored last, set anew by init() for each row.
    int m_guest = 0;
    int m_room = 0;

    // Works on its own copy of the text; one without placeholders passes unchanged. With m_guest
    // at 2, "/api/v2/guests/{guest}/merge" becomes "/api/v2/guests/2/merge".
    QString target(QString text) const
    {
        return text.replace("{guest}", QString::number(m_guest)).replace("{room}", QString::number(m_room));
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        QCoreApplication::setOrganizationName("QuelmontTest");
        QSettings().setValue("rest_api/rate_limit_tier", 2);
        m_model = std::make_shared<DataStore>();
        // A second guest and room first, so that the ids asked for are no 1.
        for (int i = 0; i < 2; ++i) {
            Guest g;
            g.first_name = "Anna";
            g.last_name = "Berg";
            // Overwritten in each pass, so the second guest and the second room, "102", are the
            // ones the rows ask for.
            m_guest = m_model->guestService().addGuest(g);
            Room room;
            room.name = QString::number(101 + i);
            m_room = m_model->reference().addRoom(room);
        }
        Booking stay;
        stay.room_id = m_room;
        stay.guest_id = m_guest;
        stay.start_date = QDateTime(QDate(2026, 3, 1), QTime(15, 0));
        stay.end_date = QDateTime(QDate(2026, 3, 3), QTime(11, 0));
        // The row that lists a room's bookings expects exactly this one stay, so a refused booking
        // has to stop the test here.
        QVERIFY(m_model->bookingService().addBooking(stay) > 0);
        m_server = std::make_unique<RestApiServer>(m_model);
        m_server->setApiKey("key");
        m_server->setDataReady(true);
    }

    void cleanup()
    {
        m_server.reset();
        m_model.reset();
    }

    void opening_data()
    {
        // Every row has to stream its values in the order of these columns.
        QTest::addColumn<bool>("withModel");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");

        // The model comes first, even before a body that is no JSON.
        QTest::newRow("no model: read") << false << "GET" << "/api/v2/guests/{guest}" << QByteArray() << 500
                                        << "DataStore not available";
        // With a model this body would give 400, so the 500 shows which check comes first.
        QTest::newRow("no model: bad body") << false << "POST" << "/api/v2/guests" << QByteArray("{x") << 500
                                            << "DataStore not available";
        QTest::newRow("no model: v1") << false << "GET" << "/api/v1/rooms" << QByteArray() << 500
                                      << "DataStore not available";
        QTest::newRow("no model: sync") << false << "POST" << "/api/v2/sync" << QByteArray("[]") << 500
                                        << "DataStore not available";
        // Without a model the answer is about the store, even on a route that leads to a payment
        // provider.
        QTest::newRow("no model: before the provider") << false << "POST" << "/api/v2/payments/stripe/intent"
                                                       << QByteArray("{}") << 500 << "DataStore not available";

        // A route that takes a body refuses anything but an object at once.
        QTest::newRow("bad body: booking") << true << "POST" << "/api/v2/bookings" << QByteArray("{x") << 400
                                           << "Invalid JSON body";
        // An empty body is no object either and is refused like broken JSON.
        QTest::newRow("bad body: bulk") << true << "POST" << "/api/v2/bookings/bulk" << QByteArray() << 400
                                        << "Invalid JSON body";
        // Valid JSON, but an array, so being parsable is not enough.
        QTest::newRow("bad body: report") << true << "POST" << "/api/v2/reports" << QByteArray("[1]") << 400
                                          << "Invalid JSON body";
        // A change looks for its record before it looks at the body.
        QTest::newRow("bad body, no record") << true << "PUT" << "/api/v2/guests/999" << QByteArray("[]") << 404
                                             << "Guest not found";
        // The same body as in the row before. With id 999 the missing record answers 404; with a
        // stored guest the check goes on to the body and answers 400.
        QTest::newRow("bad body, record") << true << "PUT" << "/api/v2/guests/{guest}" << QByteArray("[]") << 400
                                          << "Invalid JSON body";
        QTest::newRow("bad body, merge") << true << "POST" << "/api/v2/guests/{guest}/merge" << QByteArray("x")
                                         << 400 << "Invalid JSON body";
        // The reminder takes anything but an object as {}.
        QTest::newRow("reminder body") << true << "POST" << "/api/v2/invoices/999/reminder" << QByteArray("[1]")
                                       << 404 << "Invoice not found";

        // The message names every required field, not just the absent one: first_name is present
        // here.
        QTest::newRow("missing members") << true << "POST" << "/api/v2/guests" << QByteArray(R"({"first_name":"A"})")
                                         << 400 << "Missing required fields: first_name, last_name";
        QTest::newRow("missing member") << true << "POST" << "/api/v2/guests/{guest}/merge" << QByteArray("{}")
                                        << 400 << "Missing required field: source_guest_id";
        // "{}" passes the check for an object, so the check for fields is the one that answers.
        QTest::newRow("missing stay members") << true << "POST" << "/api/v2/bookings" << QByteArray("{}") << 400
                                              << "Missing required fields: room_id, guest_id, start_date, end_date";

        // The handler gets the id the path names, however the path is written.
        QTest::newRow("id") << true << "GET" << "/api/v2/guests/{guest}" << QByteArray() << 200 << "";
        QTest::newRow("id, trailing slash") << true << "GET" << "/api/v2/guests/{guest}/" << QByteArray() << 200 << "";
        QTest::newRow("id, no prefix") << true << "GET" << "/guests/{guest}" << QByteArray() << 200 << "";
        QTest::newRow("id, v1") << true << "GET" << "/api/v1/rooms/{room}" << QByteArray() << 200 << "";
        QTest::newRow("id before a word") << true << "GET" << "/api/v2/rooms/{room}/bookings" << QByteArray() << 200
                                          << "";
        QTest::newRow("unknown id") << true << "GET" << "/api/v1/guests/999" << QByteArray() << 404
                                    << "Guest not found";
    }

    void opening()
    {
        QFETCH(bool, withModel);
        QFETCH(QString, method);
        QFETCH(QString, target);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        // init() has already given the server a store, so the rows without a model take it away
        // again.
        if (!withModel)
            m_server->setDataStore(nullptr);
        // The fetched `target` hides the method of the same name, hence `this->`.
        const Reply reply = call(*m_server, method, this->target(target), body);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.error(), error);
        // Refusals end here, since they carry no record to compare.
        if (status != 200)
            return;
        // The record the path names, not another one.
        if (target.endsWith("/bookings")) {
            QCOMPARE(reply.list().size(), 1);
            QCOMPARE(reply.list().at(0).toObject().value("room_id").toInt(), m_room);
        } else {
            // Looks at the target before replacement: its placeholder tells whether the room's or
            // the guest's id is due.
            QCOMPARE(reply.data().value("id").toInt(), target.contains("{room}") ? m_room : m_guest);
        }
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestModelRouteOpening)
#include "TestModelRouteOpening.moc"
