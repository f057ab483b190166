/*
 * Checks what the invoicing service still offers to bill for a booking, how it works out the city
 * tax, and its totals of invoices and extras. A test fills a Fixture with bookings, services and
 * invoices and then reads the answer as a hash with the lists "accommodation", "services" and
 * "down_payments", plus "city_tax" when some is open. The tax hangs on a chain from booking to
 * room to property to the city's configuration, and on a switch in the settings. Since the result
 * is cached, several tests change one link of that chain and read again.
 */
#include "fixtures/stays.h"
#include "model/datastore.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"

#include <QAtomicInt>
#include <QStandardPaths>
#include <QtConcurrent>
#include <QTest>

#include <utility>

// What is still to invoice for a booking and its group, the city tax with
// its cache, and the small totals.
class TestInvoiceData : public QObject
{
    Q_OBJECT

private:
    // A model with one property in "Ostseebad", one room in it and one
    // guest; bookings are added by the tests.
    struct Fixture {
        DataStore store;
        int propertyId = 0;
        int roomId = 0;
        int guestId = 0;

        // The order matters: the room stores the property's id and the bookings store the ids of
        // room and guest, so each has to be added before it is referred to.
        explicit Fixture(double guestDiscount = 0.0)
        {
            Property p;
            p.name = "Haus am Meer";
            p.city = "Ostseebad";
            propertyId = store.reference().addProperty(p);
            Room r;
            r.name = "Zimmer 1";
            r.property_id = propertyId;
            roomId = store.reference().addRoom(r);
            Guest g;
            g.first_name = "Anna";
            g.last_name = "Berg";
            // A percentage off the guest's prices: with 10, a stay of 300 is billed at 270.
            g.discount = guestDiscount;
            guestId = store.guestService().addGuest(g);
        }

        // A stay of the given nights at a flat price per night.
        int addBooking(double perNight, int nights, int groupId = 0, int id = 0)
        {
            // The departure is a day in June counted from the 1st, so nights may be at most 29; 30
            // would ask for 31 June, which is no valid QDate.
            Booking b = Fixtures::stay(roomId, Fixtures::arrivalOn(QDate(2025, 6, 1)),
                                       QDateTime(QDate(2025, 6, 1 + nights), QTime(10, 0)));
            // The group test passes 50, 51 and 52 here, with the first id equal to the group's id.
            b.id = id;
            b.guest_id = guestId;
            b.group_id = groupId;
            b.setPricePerNight(perNight);
            b.vat_rate = 7;
            return store.bookingService().addBooking(b);
        }
        void addService(int bookingId, const QString &description, double price,
                        const QString &category = QStringLiteral("extra"))
        {
            Service s;
            s.booking_id = bookingId;
            s.description = description;
            // Prices and totals enter this fixture in euros through setters.
            s.setUnitPrice(price);
            s.category = category;
            store.records().addService(s);
        }
        int addInvoice(int bookingId, double total, bool downPayment = false,
                       double paid = 0.0, const QString &number = QString(),
                       const QList<InvoicePosition> &positions = {})
        {
            Invoice i;
            i.positions = positions;
            i.booking_id = bookingId;
            // Without a number of its own the invoice takes the next one of 2025.
            i.invoice_number = number.isEmpty() ? store.invoicing().nextInvoiceNumber(2025) : number;
            i.setTotalAmount(total);
            i.is_down_payment = downPayment;
            i.setPaidAmount(paid);
            return store.invoicing().addInvoice(i);
        }
        void enableCityTax(const QString &type, double amount, int vatRateId = 0)
        {
            // The switch and the configuration are both needed: with the switch off the tax is 0
            // even though a configuration exists.
            store.setSettings(ModelData::TaxSettings, {{"city_tax_enabled", true}});
            CityTaxConfig c;
            // Has to match the city of the fixture's property, because the configuration is found
            // by that name. Saving again for the same city replaces the earlier one, which is how
            // the tests change the amount.
            c.city_name = "Ostseebad";
            c.amount_type = type;
            c.amount = amount;
            // An id of 0 stands for no VAT on the tax.
            c.vat_applicable = vatRateId > 0;
            c.vat_rate_id = vatRateId;
            store.reference().saveCityTaxConfig(c);
        }
    };

    static QVariantList listOf(const QHash<QString, QVariant> &data, const char *key)
    {
        // A missing key gives an empty list too. Where the difference matters, the tests ask for
        // the key itself or count the keys.
        return data.value(QLatin1String(key)).toList();
    }
    static double amountOf(const QVariant &item)
    {
        return item.toHash().value("amount").toDouble();
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void singleBooking_data();
    void singleBooking();
    void unknownBookingGivesEmptyLists();
    void openDownPaymentOfUnpricedBooking();
    void groupIsInvoicedOnceAsAWhole();
    void cancelledInvoicesBillNothing();
    void cityTax_data();
    void cityTax();
    void cityTaxOnDate();
    void cityTaxIsWholeCentsAndNeverNegative_data();
    void cityTaxIsWholeCentsAndNeverNegative();
    void invoiceLinesAreWholeCents();
    void cityTaxAlreadyInvoicedIsNotInvoicedAgain();
    void cityTaxCacheNeverServesStaleValues();
    void readersOnOtherThreadsWhileTheModelChanges();
    void extrasTotal();
};

void TestInvoiceData::singleBooking_data()
{
    // The stay is three nights at 100, so 300 before any discount. What is left to bill is the
    // price after discount less what was invoiced, and it is dealt out to the stay first and then
    // to the services in order.
    QTest::addColumn<double>("discount");
    QTest::addColumn<QList<double>>("services");
    QTest::addColumn<QList<double>>("invoiced");
    QTest::addColumn<QList<double>>("expectedAccommodation");
    QTest::addColumn<QList<double>>("expectedServices");

    QTest::newRow("discount") << 10.0 << QList<double>{} << QList<double>{}
                              << QList<double>{270} << QList<double>{};
    // Nothing open means no line at all, not a line over 0.
    QTest::newRow("fully invoiced") << 0.0 << QList<double>{} << QList<double>{200, 100}
                                    << QList<double>{} << QList<double>{};
    QTest::newRow("partly invoiced") << 0.0 << QList<double>{} << QList<double>{200}
                                     << QList<double>{100} << QList<double>{};
    QTest::newRow("services after the stay")
        << 0.0 << QList<double>{50, 30} << QList<double>{} << QList<double>{300}
        << QList<double>{50, 30};
    // Stay and services make 380. After 320 invoiced, 60 are left; the stay takes them all and the
    // services get no line.
    QTest::newRow("remaining runs out in the stay")
        << 0.0 << QList<double>{50, 30} << QList<double>{320} << QList<double>{60}
        << QList<double>{};
    // 380 less 40 leaves 340. The stay takes 300, the first service has 40 of its 50 left, and the
    // second finds nothing and drops out.
    QTest::newRow("remaining runs out in the services")
        << 0.0 << QList<double>{50, 30} << QList<double>{40} << QList<double>{300}
        << QList<double>{40};
}

void TestInvoiceData::singleBooking()
{
    QFETCH(double, discount);
    QFETCH(QList<double>, services);
    QFETCH(QList<double>, invoiced);
    QFETCH(QList<double>, expectedAccommodation);
    QFETCH(QList<double>, expectedServices);

    Fixture f(discount);
    const int id = f.addBooking(100, 3);
    int n = 0;
    for (double price : services)
        f.addService(id, QStringLiteral("Leistung %1").arg(++n), price);
    for (double total : invoiced)
        f.addInvoice(id, total);

    const QHash<QString, QVariant> data = f.store.invoicing().invoiceDataForBooking(id);
    // The fixture sets up no city tax unless asked, and then the key is absent rather than 0.
    QVERIFY(!data.contains("city_tax"));
    QVERIFY(listOf(data, "down_payments").isEmpty());
    const QVariantList acc = listOf(data, "accommodation");
    QCOMPARE(acc.size(), expectedAccommodation.size());
    for (int i = 0; i < acc.size(); ++i) {
        const QHash<QString, QVariant> item = acc.at(i).toHash();
        QCOMPARE(item.value("amount").toDouble(), expectedAccommodation.at(i));
        // Keeps the full price of the stay, before discount and before earlier invoices, whatever
        // amount is still open.
        QCOMPARE(item.value("originalAmount").toDouble(), 300.0);
        QCOMPARE(item.value("description").toString(), QStringLiteral("Unterkunft 3 Nächte"));
        QCOMPARE(item.value("room").toString(), QStringLiteral("Zimmer 1"));
        QCOMPARE(item.value("guest").toString(), QStringLiteral("Berg, Anna"));
        QCOMPARE(item.value("bookingId").toInt(), id);
        QCOMPARE(item.value("vat_rate").toDouble(), 7.0);
    }
    const QVariantList svc = listOf(data, "services");
    QCOMPARE(svc.size(), expectedServices.size());
    for (int i = 0; i < svc.size(); ++i) {
        QCOMPARE(amountOf(svc.at(i)), expectedServices.at(i));
        // Its units only when the item is billed whole.
        const bool whole = expectedServices.at(i) >= services.at(i) * (1.0 - discount / 100.0) - 0.01;
        // When 40 of a service of 50 are left, 40 >= 49.99 is false and the line must carry no
        // quantity, since quantity times unit price would no longer give its amount.
        QCOMPARE(svc.at(i).toHash().value("quantity").isValid(), whole);
    }
}

void TestInvoiceData::unknownBookingGivesEmptyLists()
{
    Fixture f;
    const QHash<QString, QVariant> data = f.store.invoicing().invoiceDataForBooking(4711);
    // The three lists are there even for an unknown booking, just empty, so a reader need not test
    // for them. A size of 3 also proves that there is no city tax key.
    QCOMPARE(data.size(), 3);
    QVERIFY(listOf(data, "accommodation").isEmpty());
    QVERIFY(listOf(data, "services").isEmpty());
    QVERIFY(listOf(data, "down_payments").isEmpty());
    QCOMPARE(f.store.invoicing().cityTaxForBooking(4711), 0.0);
    QCOMPARE(f.store.invoicing().extrasTotalForBooking(4711), 0.0);
    QCOMPARE(f.store.invoicing().invoicedTotalForBooking(4711), 0.0);
}

void TestInvoiceData::openDownPaymentOfUnpricedBooking()
{
    Fixture f;
    // With a price of 0 there is nothing to bill for the stay, yet that must not count as fully
    // invoiced: the down payment is still offered, with what is unpaid of it, 100 - 40 = 60.
    const int unpriced = f.addBooking(0, 2);
    f.addInvoice(unpriced, 100, true, 40);
    const QVariantList down = listOf(f.store.invoicing().invoiceDataForBooking(unpriced), "down_payments");
    QCOMPARE(down.size(), 1);
    QCOMPARE(amountOf(down.first()), 60.0);
    QVERIFY(down.first().toHash().value("description").toString().startsWith("Anzahlung "));

    // A fully invoiced booking offers none of its down payments.
    const int priced = f.addBooking(100, 2);
    // Against a stay of 200, the second invoice alone covers the price. The down payment of 50
    // then has nothing left to be set against and is not offered.
    f.addInvoice(priced, 50, true);
    f.addInvoice(priced, 200);
    QVERIFY(listOf(f.store.invoicing().invoiceDataForBooking(priced), "down_payments").isEmpty());
}

void TestInvoiceData::groupIsInvoicedOnceAsAWhole()
{
    Fixture f;
    const int first = f.addBooking(100, 2, 50, 50);   // 200, the main booking
    const int second = f.addBooking(50, 2, 50, 51);   // 100
    const int third = f.addBooking(25, 2, 50, 52);    // 50
    f.addInvoice(first, 200);                         // the first stay is billed
    f.addInvoice(first, 80, true);                    // one open down payment

    // Asked through the third booking, the answer covers the whole group. The group costs 350, and
    // the 200 invoiced use up the first stay, which leaves 100 and 50.
    const QHash<QString, QVariant> data = f.store.invoicing().invoiceDataForBooking(third);
    const QVariantList acc = listOf(data, "accommodation");
    QCOMPARE(acc.size(), 2);
    QCOMPARE(acc.at(0).toHash().value("bookingId").toInt(), second);
    QCOMPARE(amountOf(acc.at(0)), 100.0); // the down payment is taken back, not taken off
    QCOMPARE(acc.at(1).toHash().value("bookingId").toInt(), third);
    QCOMPARE(amountOf(acc.at(1)), 50.0);
    // The group's down payment is offered once, not once per booking.
    const QVariantList down = listOf(data, "down_payments");
    QCOMPARE(down.size(), 1);
    QCOMPARE(amountOf(down.first()), 80.0);
    // The line names the booking that the down payment was made out to, not the one that was asked
    // about.
    QCOMPARE(down.first().toHash().value("bookingId").toInt(), first);

    // Billing the rest in full and taking the down payment back leaves
    // nothing, down payment included.
    f.addInvoice(first, 70, false, 0, QString(), {InvoicePosition(QStringLiteral("Rest"), 150.0, 7.0, 1.0),
                                        InvoicePosition(QStringLiteral("Abzüglich Anzahlung"), -80.0, 7.0, 1.0)});
    // The invoice total of 70 is 150 less the 80 taken back. With the 200 billed before, 200 + 150
    // = 350 is the price of the three stays. The question comes through another booking of the
    // group this time and must get the same answer.
    const QHash<QString, QVariant> done = f.store.invoicing().invoiceDataForBooking(second);
    QVERIFY(listOf(done, "accommodation").isEmpty());
    QVERIFY(listOf(done, "down_payments").isEmpty());
}

void TestInvoiceData::cancelledInvoicesBillNothing()
{
    Fixture f;
    const int id = f.addBooking(100, 2); // 200
    const auto cancel = [&f](int invoiceId) {
        Invoice invoice = *f.store.invoicing().invoiceById(invoiceId);
        // A set cancellation date is what makes an invoice count as cancelled; the invoice itself
        // stays in the store.
        invoice.storno_date = QDateTime(QDate(2025, 6, 5), QTime(0, 0));
        QVERIFY(f.store.invoicing().updateInvoice(invoice));
    };
    cancel(f.addInvoice(id, 200));
    cancel(f.addInvoice(id, 60, true));
    // Neither the cancelled invoice nor the cancelled down payment may lower what is open, so the
    // stay comes back with its full 200.
    QCOMPARE(f.store.invoicing().invoicedTotalForBooking(id), 0.0);
    QHash<QString, QVariant> data = f.store.invoicing().invoiceDataForBooking(id);
    QCOMPARE(listOf(data, "accommodation").size(), 1);
    QCOMPARE(amountOf(listOf(data, "accommodation").first()), 200.0);
    QVERIFY(listOf(data, "down_payments").isEmpty());

    // A down payment that stands leaves the stay open in full; a final
    // invoice of older files over the rest after it settles it.
    f.addInvoice(id, 60, true);
    data = f.store.invoicing().invoiceDataForBooking(id);
    QCOMPARE(amountOf(listOf(data, "accommodation").first()), 200.0);
    QCOMPARE(listOf(data, "down_payments").size(), 1);
    // The invoiced total leaves down payments out, so it is still 0 with 60 standing.
    QCOMPARE(f.store.invoicing().invoicedTotalForBooking(id), 0.0);
    // 60 down and 140 now make the 200 of the stay. No position takes the down payment back here,
    // yet stay and down payment both count as settled, while the invoiced total shows only the
    // 140.
    f.addInvoice(id, 140);
    data = f.store.invoicing().invoiceDataForBooking(id);
    QVERIFY(listOf(data, "accommodation").isEmpty());
    QVERIFY(listOf(data, "down_payments").isEmpty());
    QCOMPARE(f.store.invoicing().invoicedTotalForBooking(id), 140.0);
}

void TestInvoiceData::cityTax_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("vat");
    QTest::addColumn<double>("expected");

    // Stay of 200.00: two nights at 100.00; two adults and one child.
    QTest::newRow("percentage") << "percentage" << 5.0 << 0.0 << 10.0;
    // 5 % of 200 is 10.00, and 7 % VAT on that gives 10.70.
    QTest::newRow("percentage with VAT") << "percentage" << 5.0 << 7.0 << 10.7;
    // A fixed amount is charged per person and night, children included: 2.50 x 3 persons x 2
    // nights = 15.00.
    QTest::newRow("fixed") << "fixed" << 2.5 << 0.0 << 15.0;
    // A type that is not known is treated as a fixed amount: 1.00 x 3 x 2 = 6.00.
    QTest::newRow("other type counts as fixed") << "pro Person" << 1.0 << 0.0 << 6.0;
    QTest::newRow("amount 0") << "fixed" << 0.0 << 0.0 << 0.0;
}

void TestInvoiceData::cityTax()
{
    QFETCH(QString, type);
    QFETCH(double, amount);
    QFETCH(double, vat);
    QFETCH(double, expected);

    Fixture f;
    int vatId = 0;
    if (vat > 0) {
        VatRate r;
        r.name = "ermäßigt";
        r.rate = vat;
        vatId = f.store.reference().saveVatRate(r);
    }
    f.enableCityTax(type, amount, vatId);
    const int id = f.addBooking(100, 2);
    // Works on a copy of the stored booking, since the fixture's stay has one adult. The change
    // takes effect through updateBooking, which also has to drop a cached tax.
    Booking b = *f.store.bookingService().bookingById(id);
    b.adults = 2;
    b.children = 1;
    QVERIFY(f.store.bookingService().updateBooking(b));

    // Compared with a tolerance, because sums with VAT need not hit the same double.
    QVERIFY(qAbs(f.store.invoicing().cityTaxForBooking(id) - expected) < 1e-9);
    const QHash<QString, QVariant> data = f.store.invoicing().invoiceDataForBooking(id);
    QCOMPARE(data.contains("city_tax"), expected > 0);
    if (expected > 0) {
        // An open tax appears twice in the answer: as the value "city_tax" and as the last line of
        // the services.
        const QHash<QString, QVariant> item = listOf(data, "services").last().toHash();
        QCOMPARE(item.value("description").toString(), QStringLiteral("Kurtaxe / City Tax"));
        QVERIFY(qAbs(item.value("amount").toDouble() - expected) < 1e-9);
        // The rate is 0 even in the row with VAT: the 10.70 already contains it, and a rate on the
        // line would add it again.
        QCOMPARE(item.value("vat_rate").toDouble(), 0.0);
    }

    f.store.setSettings(ModelData::TaxSettings, {{"city_tax_enabled", false}});
    QCOMPARE(f.store.invoicing().cityTaxForBooking(id), 0.0);
}

void TestInvoiceData::cityTaxOnDate()
{
    Fixture f;
    f.enableCityTax("fixed", 2.5);
    const int id = f.addBooking(100, 3); // 1 to 4 June, one adult
    // The tax belongs to nights, not days: 1 and 3 June are the first and last night, while the
    // departure day and the day before arrival give 0.
    QCOMPARE(f.store.invoicing().cityTaxForBookingOnDate(id, QDate(2025, 6, 1)), 2.5);
    QCOMPARE(f.store.invoicing().cityTaxForBookingOnDate(id, QDate(2025, 6, 3)), 2.5);
    QCOMPARE(f.store.invoicing().cityTaxForBookingOnDate(id, QDate(2025, 6, 4)), 0.0);
    QCOMPARE(f.store.invoicing().cityTaxForBookingOnDate(id, QDate(2025, 5, 31)), 0.0);

    // A percentage gives one night's share of the stay's tax, never the
    // percentage itself as euros.
    f.enableCityTax("percentage", 5);
    QCOMPARE(f.store.invoicing().cityTaxForBookingOnDate(id, QDate(2025, 6, 2)), 5.0);
    // 5 % of the 300 for the stay is 15.00; spread over three nights that is 5.00 for the date
    // asked above.
    QCOMPARE(f.store.invoicing().cityTaxForBooking(id), 15.0);
}

void TestInvoiceData::cityTaxIsWholeCentsAndNeverNegative_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("perNight");
    QTest::addColumn<double>("ownCityTaxPerNight");
    QTest::addColumn<int>("nights"); // negative: departure before arrival
    QTest::addColumn<double>("expected");

    // 10 % of a 200,00 stay, whatever the booking's own city tax adds on top.
    QTest::newRow("percentage without own city tax") << "percentage" << 10.0 << 100.0 << 0.3 << 2 << 20.0;
    // Three nights at 33.33 are 99.99, and 7.5 % of that is 7.49925, which has to come out as
    // 7.50.
    QTest::newRow("percentage rounded to cents") << "percentage" << 7.5 << 33.33 << 0.0 << 3 << 7.5;
    // A departure before the arrival would make the number of nights negative and with it the tax;
    // the result is held at 0.
    QTest::newRow("fixed, reversed dates") << "fixed" << 2.5 << 100.0 << 0.0 << -2 << 0.0;
    QTest::newRow("percentage, reversed dates") << "percentage" << 10.0 << 100.0 << 0.0 << -2 << 0.0;
}

void TestInvoiceData::cityTaxIsWholeCentsAndNeverNegative()
{
    QFETCH(QString, type);
    QFETCH(double, amount);
    QFETCH(double, perNight);
    QFETCH(double, ownCityTaxPerNight);
    QFETCH(int, nights);
    QFETCH(double, expected);

    Fixture f;
    f.enableCityTax(type, amount);
    // Added with two valid nights first, because addBooking cannot build a departure before 1
    // June. The row's value is then applied to the stored booking, relative to its start.
    const int id = f.addBooking(perNight, 2);
    Booking b = *f.store.bookingService().bookingById(id);
    // The booking's own city tax must stay out of the base. Two nights at 0.30 would raise 200.00
    // to 200.60 and the 10 % to 20.06.
    b.setCityTaxPerNight(ownCityTaxPerNight);
    b.end_date = b.start_date.addDays(nights);
    QVERIFY(f.store.bookingService().updateBooking(b));

    QCOMPARE(f.store.invoicing().cityTaxForBooking(id), expected);
    const QHash<QString, QVariant> data = f.store.invoicing().invoiceDataForBooking(id);
    // The default of 0.0 covers the rows without tax, where the key is absent.
    QCOMPARE(data.value("city_tax", 0.0).toDouble(), expected);
}

void TestInvoiceData::invoiceLinesAreWholeCents()
{
    // A third off a 100,00 stay is 66,666...: the line says 66,67.
    Fixture f(100.0 / 3.0);
    const int id = f.addBooking(50, 2);
    // The discount applies to services too: two thirds of 10.01 are 6.6733, so the line says 6.67.
    f.addService(id, "Frühstück", 10.01);
    const QHash<QString, QVariant> data = f.store.invoicing().invoiceDataForBooking(id);
    QCOMPARE(amountOf(listOf(data, "accommodation").first()), 66.67);
    QCOMPARE(amountOf(listOf(data, "services").first()), 6.67);
}

void TestInvoiceData::cityTaxAlreadyInvoicedIsNotInvoicedAgain()
{
    Fixture f;
    f.enableCityTax("fixed", 2.0);
    // 2.00 for one adult over three nights.
    const int id = f.addBooking(100, 3); // city tax 6.00

    // First invoice: the stay and its city tax, as the invoice dialog builds
    // it from the items.
    Invoice first;
    first.booking_id = id;
    first.invoice_number = "R1/2025";
    // The second position has the same description that the service puts on its own city tax line,
    // and it accounts for the 6 in the total of 306.
    first.positions << InvoicePosition("Unterkunft 3 Nächte", 300, 7, 1)
                    << InvoicePosition("Kurtaxe / City Tax", 6, 0, 1);
    first.setTotalAmount(306);
    f.store.invoicing().addInvoice(first);

    const QHash<QString, QVariant> data = f.store.invoicing().invoiceDataForBooking(id);
    QVERIFY(!data.contains("city_tax"));
    QVERIFY(listOf(data, "accommodation").isEmpty());
    QVERIFY(listOf(data, "services").isEmpty());

    // More guests raise the tax: only the difference is still open.
    Booking b = *f.store.bookingService().bookingById(id);
    // Two adults owe 12.00, of which 6.00 are invoiced, so 6.00 remain. The stay is still fully
    // billed, which leaves the tax as the single line.
    b.adults = 2;
    QVERIFY(f.store.bookingService().updateBooking(b));
    const QHash<QString, QVariant> more = f.store.invoicing().invoiceDataForBooking(id);
    QVERIFY(qAbs(more.value("city_tax").toDouble() - 6.0) < 1e-9);
    QCOMPARE(listOf(more, "services").size(), 1);
    QVERIFY(listOf(more, "accommodation").isEmpty());
}

void TestInvoiceData::cityTaxCacheNeverServesStaleValues()
{
    Fixture f;
    f.enableCityTax("fixed", 2.0);
    const int id = f.addBooking(100, 2);
    // Reading the tax between the changes is part of the test: it fills the cache, so that the
    // next change has a stored value to make stale.
    QCOMPARE(f.store.invoicing().cityTaxForBooking(id), 4.0);

    Booking b = *f.store.bookingService().bookingById(id);
    // Three adults: 2.00 x 3 x 2 nights = 12.00. The booking keeps this size for the rest of the
    // test.
    b.adults = 3;
    QVERIFY(f.store.bookingService().updateBooking(b));
    QCOMPARE(f.store.invoicing().cityTaxForBooking(id), 12.0);

    // Saving the configuration again must drop the value: 1.00 x 3 x 2 = 6.00.
    f.enableCityTax("fixed", 1.0);
    QCOMPARE(f.store.invoicing().cityTaxForBooking(id), 6.0);

    VatRate rate;
    rate.rate = 10;
    const int vatId = f.store.reference().saveVatRate(rate);
    f.enableCityTax("fixed", 1.0, vatId);
    QCOMPARE(f.store.invoicing().cityTaxForBooking(id), 6.6);
    // Only the rate changes, from 10 to 20 %, and the configuration is not saved again. The tax
    // still has to follow, from 6.60 to 7.20.
    rate.rate = 20;
    QVERIFY(f.store.reference().updateVatRate(rate));
    QCOMPARE(f.store.invoicing().cityTaxForBooking(id), 7.2);

    // No configuration exists for this city, so moving the room to the new property must bring the
    // tax to 0 although the booking itself is untouched.
    Property other;
    other.name = "Stadthaus";
    other.city = "Binnenstadt";
    const int otherId = f.store.reference().addProperty(other);
    Room room = *f.store.reference().roomById(f.roomId);
    room.property_id = otherId;
    QVERIFY(f.store.reference().updateRoom(room));
    QCOMPARE(f.store.invoicing().cityTaxForBooking(id), 0.0);

    room.property_id = f.propertyId;
    QVERIFY(f.store.reference().updateRoom(room));
    QCOMPARE(f.store.invoicing().cityTaxForBooking(id), 7.2);
    // The same effect one link further on: room and booking stay as they are, and the property
    // changes its city.
    Property moved = *f.store.reference().propertyById(f.propertyId);
    moved.city = "Binnenstadt";
    QVERIFY(f.store.reference().updateProperty(moved));
    QCOMPARE(f.store.invoicing().cityTaxForBooking(id), 0.0);

    moved.city = "Ostseebad";
    QVERIFY(f.store.reference().updateProperty(moved));
    QCOMPARE(f.store.invoicing().cityTaxForBooking(id), 7.2);
    QVERIFY(f.store.reference().removeCityTaxConfig("Ostseebad"));
    QCOMPARE(f.store.invoicing().cityTaxForBooking(id), 0.0);

    // Saved without a VAT rate this time, so the tax is 6.00 again and not 7.20.
    f.enableCityTax("fixed", 1.0);
    QCOMPARE(f.store.invoicing().cityTaxForBooking(id), 6.0);
    f.store.setSettings(ModelData::TaxSettings, {{"city_tax_enabled", false}});
    QCOMPARE(f.store.invoicing().cityTaxForBooking(id), 0.0);
    f.store.setSettings(ModelData::TaxSettings, {{"city_tax_enabled", true}});
    QCOMPARE(f.store.invoicing().cityTaxForBooking(id), 6.0);

    // A deleted booking counts as unknown and gives 0; its cached 6.00 must not outlive it.
    QVERIFY(f.store.bookingService().deleteBooking(id));
    QCOMPARE(f.store.invoicing().cityTaxForBooking(id), 0.0);
}

void TestInvoiceData::readersOnOtherThreadsWhileTheModelChanges()
{
    Fixture f;
    f.enableCityTax("fixed", 2.0);
    QList<int> ids;
    for (int i = 0; i < 20; ++i)
        ids << f.addBooking(100, 2); // one adult, two nights: 4.00

    // Report jobs read (and fill the cache) while the GUI thread keeps
    // changing the bookings, which clears it.
    QAtomicInt wrong;
    QList<QFuture<void>> readers;
    for (int r = 0; r < 4; ++r) {
        // The job holds references to f, ids and wrong, so this function must not return before
        // all four jobs have ended.
        readers << QtConcurrent::run([&]() {
            for (int round = 0; round < 100; ++round) {
                for (int id : ids) {
                    if (f.store.invoicing().cityTaxForBooking(id) != 4.0)
                        wrong.ref();
                    if (f.store.invoicing().invoiceDataForBooking(id).value("city_tax").toDouble() != 4.0)
                        wrong.ref();
                }
            }
        });
    }
    // Failures are collected instead of checked in the loop: a failing QVERIFY returns at once and
    // would destroy the fixture while the readers still use it.
    bool allStored = true;
    for (int round = 0; round < 200; ++round) {
        // The reading accessor: the writing one marks the record list
        // without the lock the report jobs read under.
        Booking b = *std::as_const(f.store.bookingService()).bookingById(ids.at(round % ids.size()));
        // The tax is a fixed amount, so a new price clears the cache without changing the right
        // answer. That is why the readers can compare with a constant 4.00 at any moment.
        b.setPricePerNight(100 + round);
        // The call stands left of the && so that it still runs after an earlier failure.
        allStored = f.store.bookingService().updateBooking(b) && allStored;
    }
    for (QFuture<void> &reader : readers)
        reader.waitForFinished();
    QVERIFY(allStored);
    // A relaxed load is enough, since waiting for the jobs has already ordered their writes before
    // this read.
    QCOMPARE(wrong.loadRelaxed(), 0);
}

void TestInvoiceData::extrasTotal()
{
    Fixture f;
    const int id = f.addBooking(100, 1);
    f.addService(id, "Frühstück", 12);
    f.addService(id, "Kurtaxe", 3, "tax");
    f.addService(id, "Zusatzbett", 20, "accommodation");
    f.addService(id, "Steuer", 5, "Tax"); // other spelling: counts
    // 12 + 5 = 17. The categories "tax" and "accommodation" are left out, and the comparison is
    // case-sensitive, which lets "Tax" count as an extra.
    QCOMPARE(f.store.invoicing().extrasTotalForBooking(id), 17.0);
}

QUELMONT_TEST_GUILESS_MAIN(TestInvoiceData)
#include "TestInvoiceData.moc"
