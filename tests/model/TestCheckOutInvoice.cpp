/*
 * Bills finished stays through CheckOutInvoice::create() and compares the invoice with fixed
 * lines, totals and tax shares. CheckOutHouse sets up one such stay in the order its ids require:
 * property, room, guest, booking, then the services that carry the booking's id. A test may add
 * services, settings or a down payment to the store before it calls checkOut(), which hands back
 * the stored invoice. lineTexts() turns the positions into one string each, so that a whole
 * invoice is compared at once.
 */
#include "fixtures/stays.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/checkoutinvoice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/invoicevat.h"
#include "model/referencedata.h"
#include "support/testmain.h"

#include <QTest>

namespace {

const QDate Arrival(2026, 12, 14);

// The booking the check-out bills: 5 nights at 249,90 € (7 %), ten
// breakfasts at 14,50 € and five days of parking at 9,00 € (19 %).
struct CheckOutHouse {
    DataStore store;
    int bookingId = 0;

    explicit CheckOutHouse(const QString &currency = QStringLiteral("EUR"))
    {
        Property property;
        property.name = QStringLiteral("Haus am Meer");
        property.city = QStringLiteral("Ostseebad");
        Room room;
        room.name = QStringLiteral("Zimmer 101");
        room.property_id = store.reference().addProperty(property);
        const int roomId = store.reference().addRoom(room);
        Guest guest = Fixtures::namedGuest(QStringLiteral("Clara"), QStringLiteral("Vogt"));
        store.guestService().addGuest(guest);
        Booking booking = Fixtures::stay(roomId, Arrival, 5, BookingStatus::CheckedOut);
        booking.guest_id = guest.id;
        booking.adults = 2;
        booking.setPricePerNight(249.90);
        booking.vat_rate = 7.0;
        booking.currency_code = currency;
        // addBooking() returns the id that addService() writes into each service, so the booking
        // has to be stored before the two services.
        bookingId = store.bookingService().addBooking(booking);
        addService(QStringLiteral("Frühstück"), 10, 14.50);
        addService(QStringLiteral("Parkplatz"), 5, 9.00);
    }

    void addService(const QString &description, int quantity, double unitPrice)
    {
        Service s;
        s.booking_id = bookingId;
        s.description = description;
        s.quantity = quantity;
        s.setUnitPrice(unitPrice);
        s.vat_rate = 19.0;
        store.records().addService(s);
    }

    // The reference comes from the pointer the store hands out, so callers keep the house in a
    // named local while they read the invoice.
    const Invoice &checkOut()
    {
        const Invoice *invoice = store.invoicing().invoiceById(CheckOutInvoice::create(store, bookingId));
        // Ends the whole run: QVERIFY returns without a value and cannot stand in a function that
        // returns a reference.
        if (!invoice)
            qFatal("no check-out invoice");
        return *invoice;
    }
};

// "label | quantity × unit price = total | rate" in cents, one per line.
QStringList lineTexts(const Invoice &invoice)
{
    // Prices and totals are whole cents and print without a decimal point; arg() writes the rate
    // in its shortest form, so 7.0 becomes 7.
    QStringList texts;
    for (const InvoicePosition &line : invoice.positions)
        texts << QStringLiteral("%1 | %2 x %3 = %4 | %5")
                     .arg(line.label)
                     .arg(line.amount)
                     .arg(line.unit_price)
                     .arg(line.total_amount)
                     .arg(line.vat_rate);
    return texts;
}

// The stay comes first, then the services in the order they were added. 5 x 249,90 € is 1249,50 €,
// hence 124950.
const QStringList IssueLines{QStringLiteral("Zimmer 101 | 5 x 24990 = 124950 | 7"),
                             QStringLiteral("Frühstück | 10 x 1450 = 14500 | 19"),
                             QStringLiteral("Parkplatz | 5 x 900 = 4500 | 19")};

} // namespace

// The invoice a check-out makes bills each service with its quantity and
// unit price and the stay with room, nights and the price of a night, in
// the booking's currency.
class TestCheckOutInvoice : public QObject
{
    Q_OBJECT

private slots:
    void linesOfTheStay_data();
    void linesOfTheStay();
    void servicesByTheirUnits_data();
    void servicesByTheirUnits();
    void stayOverAPriceChange();
    void cityTaxAndDownPaymentKeepTheTotal();
};

void TestCheckOutInvoice::linesOfTheStay_data()
{
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("expected");
    QTest::newRow("euro booking") << "EUR" << "EUR";
    QTest::newRow("franc booking") << "CHF" << "CHF";
    // The invoice has to carry the code in capitals even if the booking does not.
    QTest::newRow("code in lower case") << "chf" << "CHF";
    QTest::newRow("no code") << "" << "EUR";
}

void TestCheckOutInvoice::linesOfTheStay()
{
    QFETCH(QString, currency);
    QFETCH(QString, expected);
    CheckOutHouse house(currency);
    const Invoice &invoice = house.checkOut();
    QCOMPARE(lineTexts(invoice), IssueLines);
    const InvoicePosition &stay = invoice.positions.first();
    QCOMPARE(stay.people_count, 2);
    QCOMPARE(stay.date_from, Arrival);
    // The departure day, 19 December, not the last night on the 18th.
    QCOMPARE(stay.date_to, Arrival.addDays(5));
    QCOMPARE(invoice.total_amount, 143950);
    QCOMPARE(invoice.currency_code, expected);

    // Prices include VAT, so a share is gross x rate / (100 + rate), rounded to the cent: 124950 x
    // 7 / 107 = 8174.3 gives 8174. Breakfast and parking fall into one 19 % share of 19000, and
    // 19000 x 19 / 119 = 3033.6 gives 3034.
    const QList<InvoiceVat::RateShare> shares = InvoiceVat::byRate(invoice.positions);
    QCOMPARE(shares.size(), 2);
    QCOMPARE(shares.at(0).rate, 7.0);
    QCOMPARE(shares.at(0).grossCents, 124950);
    QCOMPARE(shares.at(0).vatCents, 8174);
    QCOMPARE(shares.at(1).rate, 19.0);
    QCOMPARE(shares.at(1).grossCents, 19000);
    QCOMPARE(shares.at(1).vatCents, 3034);
}

void TestCheckOutInvoice::servicesByTheirUnits_data()
{
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QString>("priceUnit");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("expected");
    // Dates alone do not multiply the quantity: this service spans five days, yet 3 are billed.
    // With "pro Nacht" the nights count, so 2 a night over 5 nights make 10; without dates the
    // plain quantity stays.
    QTest::newRow("three at once") << 3 << "" << 5 << "Sauna | 3 x 900 = 2700 | 19";
    QTest::newRow("per night, dated") << 1 << "pro Nacht" << 5 << "Sauna | 5 x 900 = 4500 | 19";
    QTest::newRow("two per night") << 2 << "pro Nacht" << 5 << "Sauna | 10 x 900 = 9000 | 19";
    QTest::newRow("per night, undated") << 2 << "pro Nacht" << 0 << "Sauna | 2 x 900 = 1800 | 19";
}

void TestCheckOutInvoice::servicesByTheirUnits()
{
    QFETCH(int, quantity);
    QFETCH(QString, priceUnit);
    QFETCH(int, days);
    QFETCH(QString, expected);
    CheckOutHouse house;
    Service s;
    s.booking_id = house.bookingId;
    s.description = QStringLiteral("Sauna");
    s.quantity = quantity;
    s.price_unit = priceUnit;
    if (days > 0) {
        s.from_date = Arrival;
        s.to_date = Arrival.addDays(days);
    }
    s.setUnitPrice(9.0);
    s.vat_rate = 19.0;
    house.store.records().addService(s);
    const Invoice &invoice = house.checkOut();
    // The sauna was added after the house's own services, so its line is the last.
    QCOMPARE(lineTexts(invoice).constLast(), expected);
    // totalPriceCents() has to count nights as the invoice does, or the sums differ: for two per
    // night both add 9000 and reach 152950.
    QCOMPARE(invoice.total_amount, 143950 + s.totalPriceCents());
}

void TestCheckOutInvoice::stayOverAPriceChange()
{
    DataStore store;
    const int room = Fixtures::seasonChangeRoom(store);
    Booking booking = Fixtures::stay(room, Fixtures::SeasonStayArrival, Fixtures::SeasonStayDeparture);
    booking.vat_rate = 7.0;
    Guest guest = Fixtures::namedGuest(QStringLiteral("Jonas"), QStringLiteral("Brandt"));
    booking.guest_id = store.guestService().addGuest(guest);
    const int id = store.bookingService().addBooking(booking);
    const Invoice *invoice = store.invoicing().invoiceById(CheckOutInvoice::create(store, id));
    QVERIFY(invoice);
    // One line per price, split where the price changes: 315,00 € + 280,00 € = 595,00 €. The extra
    // parentheses keep the commas of the list from splitting the macro's arguments.
    QCOMPARE(lineTexts(*invoice), (QStringList{QStringLiteral("Zimmer 1 | 3 x 10500 = 31500 | 7"),
                                               QStringLiteral("Zimmer 1 | 2 x 14000 = 28000 | 7")}));
    QCOMPARE(invoice->positions.at(1).date_from, QDate(2026, 4, 1));
    QCOMPARE(invoice->total_amount, 59500);
}

void TestCheckOutInvoice::cityTaxAndDownPaymentKeepTheTotal()
{
    CheckOutHouse house;
    house.store.setSettings(ModelData::TaxSettings, {{"city_tax_enabled", true}});
    CityTaxConfig tax;
    tax.city_name = QStringLiteral("Ostseebad");
    tax.amount_type = QStringLiteral("fixed");
    tax.amount = 2.5;
    house.store.reference().saveCityTaxConfig(tax);
    // 2 persons x 5 nights x 2,50 €.
    QCOMPARE(house.store.invoicing().cityTaxForBooking(house.bookingId), 25.0);

    Invoice down;
    down.booking_id = house.bookingId;
    down.invoice_number = QStringLiteral("A-1");
    down.is_down_payment = true;
    // The 30 % is only part of the label; what the check-out takes off is the amount of 300,00 €.
    down.positions = {InvoicePosition(QStringLiteral("Anzahlung (30 %)"), 300.0, 7.0, 1)};
    down.setTotalAmount(300.0);
    house.store.invoicing().addInvoice(down);

    const Invoice &invoice = house.checkOut();
    const QStringList texts = lineTexts(invoice);
    QCOMPARE(texts.mid(0, 3), IssueLines);
    QCOMPARE(texts.size(), 5);
    QCOMPARE(texts.at(3), QStringLiteral("Kurtaxe / City Tax | 1 x 2500 = 2500 | 0"));
    // The down payment comes back as a negative line after the city tax and keeps its own rate, so
    // it lowers the 7 % share.
    QCOMPARE(invoice.positions.at(4).total_amount, -30000);
    QCOMPARE(invoice.positions.at(4).vat_rate, 7.0);
    QCOMPARE(invoice.total_amount, 143950 + 2500 - 30000);
    // The city tax counts as billed: a second invoice would not bill it again.
    QVERIFY(!house.store.invoicing().invoiceDataForBooking(house.bookingId).contains(QStringLiteral("city_tax")));
}

// The class with Q_OBJECT is declared in this source file, so its generated meta-object code has
// to be included below.
QUELMONT_TEST_GUILESS_MAIN(TestCheckOutInvoice)
#include "TestCheckOutInvoice.moc"
