#include "documents/invoicelinebuilder.h"
#include "model/booking.h"
#include "model/bookingitems.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guest.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "model/room.h"

#include <QtTest>

namespace {

Booking stay(int roomId, int guestId, double perNight, int groupId = 0)
{
    Booking b;
    b.room_id = roomId;
    b.guest_id = guestId;
    b.group_id = groupId;
    b.start_date = QDateTime(QDate(2024, 7, 1), QTime(15, 0));
    b.end_date = QDateTime(QDate(2024, 7, 3), QTime(10, 0));
    b.adults = 2;
    b.setPricePerNight(perNight);
    b.vat_rate = 7.0;
    return b;
}

Service service(int bookingId, const QString &description, const char *category, double rate)
{
    Service s;
    s.booking_id = bookingId;
    s.description = description;
    s.category = QLatin1String(category);
    s.quantity = 2;
    s.setUnitPrice(10.0);
    s.vat_rate = rate;
    return s;
}

} // namespace

// Invoice lines of a booking and its group, as the documents take them.
class TestInvoiceLineBuilder : public QObject
{
    Q_OBJECT

private slots:
    void linesOfOneBooking();
    void linesOfAGroup();
    void withoutStore();
};

void TestInvoiceLineBuilder::linesOfOneBooking()
{
    DataStore store;
    Guest guest;
    guest.discount = 10.0;
    store.guestService().addGuest(guest);
    Booking b = stay(0, guest.id, 100.0);
    store.bookingService().addBooking(b);
    store.records().addService(service(b.id, QStringLiteral("Frühstück"), "extra", 19.0));
    store.records().addService(service(b.id, QString(), "extra", 0.0));
    store.records().addService(service(b.id, QStringLiteral("Kurtaxe"), "tax", 0.0));
    store.records().addService(service(b.id, QStringLiteral("Nacht"), "accommodation", 0.0));

    const QList<InvoicePosition> lines = InvoiceLineBuilder::fromBooking(&store, b);
    QCOMPARE(lines.size(), 3);
    // The discount comes off the totals; unit prices stay full.
    QCOMPARE(lines.at(0).label, QStringLiteral("Unterkunft"));
    QCOMPARE(lines.at(0).total_amount, 18000);
    QCOMPARE(lines.at(0).unit_price, 10000);
    QCOMPARE(lines.at(0).amount, 2);
    QCOMPARE(lines.at(0).people_count, 2);
    QCOMPARE(lines.at(0).date_from, QDate(2024, 7, 1));
    QCOMPARE(lines.at(1).total_amount, 1800);
    QCOMPARE(lines.at(1).unit_price, 1000);
    QCOMPARE(lines.at(1).vat_rate, 19.0);
    // No description: the stay's label; no rate: the stay's.
    QCOMPARE(lines.at(2).label, QStringLiteral("Unterkunft"));
    QCOMPARE(lines.at(2).vat_rate, 7.0);
    QCOMPARE(InvoiceLineBuilder::bookingTotal(&store, b), 216.0);

    const QList<OfferPosition> positions = InvoiceLineBuilder::positionsFromBooking(&store, b);
    QCOMPARE(positions.size(), 3);
    QCOMPARE(positions.at(0).amount(), 2.0);
    QCOMPARE(positions.at(0).totalAmount(), 180.0);
    QCOMPARE(positions.at(0).unitPrice(), 100.0);

    // A stay without a price gives no accommodation line.
    b.setPricePerNight(0.0);
    QCOMPARE(InvoiceLineBuilder::fromBooking(&store, b).size(), 2);
}

void TestInvoiceLineBuilder::linesOfAGroup()
{
    DataStore store;
    Room room;
    room.name = QStringLiteral("Seeblick");
    store.reference().addRoom(room);
    Booking first = stay(room.id, 0, 50.0, 4);
    Booking second = stay(0, 0, 70.0, 4);
    Booking other = stay(room.id, 0, 90.0, 0);
    for (Booking *b : {&first, &other, &second})
        store.bookingService().addBooking(*b);

    const QList<InvoicePosition> lines = InvoiceLineBuilder::fromBooking(&store, second);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).label, QStringLiteral("Seeblick"));
    QCOMPARE(lines.at(1).label, QStringLiteral("Unterkunft"));
    QCOMPARE(InvoiceLineBuilder::bookingTotal(&store, first), 240.0);
    QCOMPARE(InvoiceLineBuilder::bookingsOfGroup(&store, second).size(), 2);
    QCOMPARE(InvoiceLineBuilder::bookingsOfGroup(&store, other).size(), 1);
}

void TestInvoiceLineBuilder::withoutStore()
{
    const Booking b = stay(1, 0, 50.0, 3);
    QVERIFY(InvoiceLineBuilder::fromBooking(nullptr, b).isEmpty());
    QVERIFY(InvoiceLineBuilder::positionsFromBooking(nullptr, b).isEmpty());
    QCOMPARE(InvoiceLineBuilder::bookingTotal(nullptr, b), 0.0);
    QCOMPARE(InvoiceLineBuilder::bookingsOfGroup(nullptr, b).size(), 1);
}

QTEST_MAIN(TestInvoiceLineBuilder)
#include "TestInvoiceLineBuilder.moc"
