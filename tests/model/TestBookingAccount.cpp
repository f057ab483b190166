/*
 * Sets up rooms, guests, bookings, services, invoices and payments in a DataStore and checks the
 * sums that BookingAccount draws from them. The same figure is asked for in several ways, for one
 * booking, for many, in list order and for a group, and the answers must agree, so a changed rule
 * has to reach each of these paths. The last slots follow a service's VAT rate from its stored
 * value to the invoice line. Records are added in the order their ids are needed: room and guest,
 * then the booking, then its services, invoices and payments.
 */
#include "fixtures/stays.h"
#include "foundation/money.h"
#include "model/bookingaccount.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"

#include <QTest>

// One booking's total, paid and open amounts, and the VAT rate of its
// services, as every window and report takes them.
class TestBookingAccount : public QObject
{
    Q_OBJECT

private:
    // Three nights at 89 € with breakfast for two at 6.25 € a night.
    struct Fixture {
        DataStore store;
        int bookingId = 0;
        int guestId = 0;

        // The room costs 3 x 89.0 = 267.0 and breakfast 2 x 6.25 x 3 = 37.5, together 304.5 before
        // the guest's discount in percent. The slots below have these figures written out, so a
        // change of price, count or date here must be carried over to them. A bookingRate of 0.0
        // leaves the stay without a VAT rate of its own.
        explicit Fixture(double guestDiscount = 0.0, double bookingRate = 7.0)
        {
            Room room;
            room.name = "Zimmer 1";
            const int roomId = store.reference().addRoom(room);
            Guest guest = Fixtures::namedGuest("Anna", "Berg");
            guest.discount = guestDiscount;
            guestId = store.guestService().addGuest(guest);
            Booking b = Fixtures::stay(roomId, QDate(2025, 6, 1), 3);
            b.guest_id = guestId;
            b.price_unit = QStringLiteral("pro Nacht");
            b.adults = 2;
            b.setPricePerNight(89.0);
            b.vat_rate = bookingRate;
            bookingId = store.bookingService().addBooking(b);
            Service breakfast;
            breakfast.booking_id = bookingId;
            breakfast.description = QStringLiteral("Frühstück");
            breakfast.setUnitPrice(6.25);
            breakfast.price_unit = QStringLiteral("pro Nacht");
            breakfast.quantity = 2;
            breakfast.from_date = QDate(2025, 6, 1);
            // From 1 to 4 June is three nights, so the per-night unit charges the quantity of 2
            // three times.
            breakfast.to_date = QDate(2025, 6, 4);
            breakfast.setOwnVatRate(19.0);
            store.records().addService(breakfast);
        }
        // Reads the stored booking afresh and returns a copy, so a test can change it without
        // touching the store until it calls updateBooking(). bookingId must name a stored booking,
        // because the pointer is dereferenced.
        Booking booking() const { return *store.bookingService().bookingById(bookingId); }
        // Hangs an invoice on the fixture's booking and returns the invoice's id. The number
        // follows the count of stored invoices: R1 for the first, R2 for the next.
        int addInvoice(double total, bool downPayment = false)
        {
            Invoice invoice;
            invoice.booking_id = bookingId;
            invoice.invoice_number = QStringLiteral("R%1").arg(store.invoiceCount() + 1);
            invoice.setTotalAmount(total);
            invoice.is_down_payment = downPayment;
            return store.invoicing().addInvoice(invoice);
        }
        // Enters the money on the booking itself and names no invoice, which is what keeps it
        // apart from addInvoicePayment(). The date lies a month before arrival.
        void addPayment(double euros)
        {
            Payment payment;
            payment.booking_id = bookingId;
            payment.setAmount(euros);
            payment.payment_date = QDateTime(QDate(2025, 5, 1), QTime(12, 0));
            store.records().addPayment(payment);
        }
    };

private slots:
    void totalHoldsServicesAndGuestDiscount()
    {
        Fixture plain;
        QCOMPARE(BookingAccount::total(plain.store, plain.booking()), 304.5);
        QCOMPARE(BookingAccount::totals(plain.store, QList<Booking>{plain.booking()}).value(plain.bookingId), 304.5);
        // An unsaved change of the stay counts; the stored extras stay.
        Booking longer = plain.booking();
        // The extra night adds 89.0. Breakfast is bound to its own dates, 1 to 4 June, and stays
        // at 37.5.
        longer.end_date = longer.end_date.addDays(1);
        QCOMPARE(BookingAccount::total(plain.store, longer), 304.5 + 89.0);

        // Ten percent comes off room and breakfast together: 304.5 x 0.9 = 274.05. Off the room
        // alone it would leave 277.8.
        Fixture discounted(10.0);
        QCOMPARE(BookingAccount::total(discounted.store, discounted.booking()), 274.05);
        QCOMPARE(BookingAccount::totals(discounted.store, QList<Booking>{discounted.booking()}).value(discounted.bookingId),
                 274.05);
    }

    // Asked for many bookings at once (a statement's booking pass), the
    // totals are each booking's own: its guest's discount, none for a stay
    // without a guest or with an unknown one.
    void totalsOfManyBookingsAreEachBookingsTotal()
    {
        Fixture house(10.0);
        const int roomId = house.booking().room_id;
        Guest plain = Fixtures::namedGuest("Bernd", "Kurz");
        const int plainId = house.store.guestService().addGuest(plain);
        Guest generous = Fixtures::namedGuest("Clara", "Lang");
        generous.discount = 25.0;
        const int generousId = house.store.guestService().addGuest(generous);
        // Besides the guests with 10 percent, no discount set and 25 percent, 0 stands for no
        // guest and 999999 for an id that no guest has.
        const int guestIds[] = {house.guestId, plainId, generousId, 0, 999999};
        QList<Booking> stays{house.booking()};
        // Guest, length and price repeat after 5, 3 and 7 stays, so all 105 combinations occur
        // among the 1200 and a mixed-up discount or price shows.
        for (int i = 0; i < 1200; ++i) {
            Booking b = Fixtures::stay(roomId, QDate(2026, 1, 1).addDays(2 * i), 1 + i % 3);
            b.guest_id = guestIds[i % 5];
            b.setPricePerNight(50.0 + i % 7);
            // The stored copy is collected under the id the store gave, since the totals are
            // looked up by that id.
            b.id = house.store.bookingService().addBooking(b);
            stays << *house.store.bookingService().bookingById(b.id);
        }
        const QHash<int, double> totals = BookingAccount::totals(house.store, stays);
        QCOMPARE(totals.size(), stays.size());
        for (const Booking &b : std::as_const(stays))
            QCOMPARE(totals.value(b.id), BookingAccount::total(house.store, b));
        // A fixed figure beside the comparison, because both ways of summing could be wrong alike.
        QCOMPARE(totals.value(house.bookingId), 274.05);
        QCOMPARE(BookingAccount::totals(house.store, house.store.bookingList()), totals);
        // This result carries no ids: entry i belongs to the booking at place i of the given list.
        // It is in cents, so the euro totals are converted before they are compared.
        const QList<qint64> inOrder = BookingAccount::totalCentsInOrder(house.store, house.store.bookingList());
        QCOMPARE(inOrder.size(), house.store.bookingList().size());
        for (qsizetype i = 0; i < inOrder.size(); ++i)
            QCOMPARE(inOrder.at(i), Money::fromEuros(totals.value(house.store.bookingList().at(i).id)));
    }

    // However many of the house's bookings are asked for, each total is
    // that booking's own: its billed services only (not those of other
    // bookings, nor accommodation, tax or global ones), a stay without a
    // price at its room type's rate.
    void totalsOfSomeOrAllBookingsCountOnlyTheirServices_data()
    {
        QTest::addColumn<int>("every"); // every n-th booking is asked for
        QTest::addColumn<bool>("skipFirst");
        QTest::newRow("all of the house") << 1 << false;
        QTest::newRow("all but one") << 1 << true;
        QTest::newRow("every second") << 2 << false;
        QTest::newRow("every fifth") << 5 << true;
    }
    void totalsOfSomeOrAllBookingsCountOnlyTheirServices()
    {
        QFETCH(int, every);
        QFETCH(bool, skipFirst);
        DataStore store;
        RoomType type;
        type.name = QStringLiteral("Einzelzimmer");
        type.setBasePrice(70.0);
        Room room;
        room.name = QStringLiteral("3");
        room.room_type_id = store.reference().addRoomType(type);
        const int roomId = store.reference().addRoom(room);
        const char *categories[] = {"extra", "accommodation", "tax", "food"};
        QList<int> ids;
        for (int i = 0; i < 40; ++i) {
            Booking b = Fixtures::stay(roomId, QDate(2026, 1, 1).addDays(3 * i), 2);
            if (i % 4 != 3) // every fourth is unpriced
                b.setPricePerNight(60.0 + i);
            ids << store.bookingService().addBooking(b);
            // Bookings get 0, 1 or 2 services in turn, and the category moves on with both i and
            // s, so billed and unbilled ones mix.
            for (int s = 0; s < i % 3; ++s) {
                Service service;
                service.booking_id = ids.last();
                service.description = QStringLiteral("Leistung %1").arg(s);
                service.category = QLatin1String(categories[(i + s) % 4]);
                service.setUnitPrice(5.0 + s);
                service.quantity = 1;
                store.records().addService(service);
            }
        }
        // Belongs to no booking. If it slipped into a total, that total would be 9.0 too high.
        Service global;
        global.description = QStringLiteral("Parkplatz");
        global.setUnitPrice(9.0);
        global.quantity = 1;
        store.records().addGlobalService(global);

        QList<Booking> asked;
        // For "every fifth" this asks for places 1, 6, 11 and so on up to 36, eight of the forty
        // bookings.
        for (int i = skipFirst ? 1 : 0; i < ids.size(); i += every)
            asked << *store.bookingService().bookingById(ids.at(i));
        const QHash<int, double> totals = BookingAccount::totals(store, asked);
        QCOMPARE(totals.size(), asked.size());
        for (const Booking &b : std::as_const(asked))
            QCOMPARE(totals.value(b.id), BookingAccount::total(store, b));
        const QList<qint64> inOrder = BookingAccount::totalCentsInOrder(store, store.bookingList());
        for (qsizetype i = 0; i < inOrder.size(); ++i)
            QCOMPARE(inOrder.at(i), Money::fromEuros(BookingAccount::total(store, store.bookingList().at(i))));
        // An unpriced stay at 70 € a night; of a tax and a food service only the
        // food is billed.
        QCOMPARE(BookingAccount::total(store, *store.bookingService().bookingById(ids.at(3))), 140.0);
        // Two nights at 62.0 make 124.0. The service with s = 0 is the tax at 5.0, the one with s
        // = 1 the food at 6.0, so 130.0 is due and not 135.0.
        QCOMPARE(BookingAccount::total(store, *store.bookingService().bookingById(ids.at(2))), 124.0 + 6.0);
    }

    void anUnpricedStayCostsItsRoomTypesRate()
    {
        // Made on the calendar: no price of its own yet.
        DataStore store;
        RoomType type;
        type.name = QStringLiteral("Doppelzimmer");
        type.setBasePrice(89.0);
        Room room;
        room.name = QStringLiteral("2");
        room.room_type_id = store.reference().addRoomType(type);
        Booking stay = Fixtures::stay(store.reference().addRoom(room), QDate(2025, 6, 1), 3);
        // The id must be put into the local copy, as totals() files its result under the id of the
        // booking it is given.
        stay.id = store.bookingService().addBooking(stay);
        QCOMPARE(BookingAccount::total(store, stay), 267.0);
        QCOMPARE(BookingAccount::totals(store, QList<Booking>{stay}).value(stay.id), 267.0);
    }

    // Every row pays towards a total of 304.5. With a deposit of 100.0 and the invoice then marked
    // paid, 304.5 is expected and not 404.5, because the deposit is part of what the invoice
    // covers.
    void paidCountsBookingAndInvoicePaymentsOnce_data()
    {
        QTest::addColumn<double>("deposit");      // booking payment
        QTest::addColumn<double>("invoicePaid");  // entry on the invoice, 0 for none
        QTest::addColumn<bool>("markPaid");       // invoice marked paid in full
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<double>("paid");

        QTest::newRow("nothing") << 0.0 << 0.0 << false << false << 0.0;
        QTest::newRow("booking payment only") << 100.0 << 0.0 << false << false << 100.0;
        QTest::newRow("invoice marked paid") << 0.0 << 0.0 << true << false << 304.5;
        QTest::newRow("deposit then invoice marked paid") << 100.0 << 0.0 << true << false << 304.5;
        QTest::newRow("deposit then the rest on the invoice") << 100.0 << 204.5 << false << false << 304.5;
        // Paid is not cut off at the total: 350.0 stays, and open() comes to 304.5 - 350.0 =
        // -45.5.
        QTest::newRow("overpaid by booking payments") << 350.0 << 0.0 << false << false << 350.0;
        QTest::newRow("cancelled invoice counts nothing") << 0.0 << 0.0 << true << true << 0.0;
    }

    void paidCountsBookingAndInvoicePaymentsOnce()
    {
        QFETCH(double, deposit);
        QFETCH(double, invoicePaid);
        QFETCH(bool, markPaid);
        QFETCH(bool, cancelled);
        QFETCH(double, paid);

        Fixture f;
        if (deposit > 0.0)
            f.addPayment(deposit);
        const int invoiceId = f.addInvoice(304.5);
        if (invoicePaid > 0.0)
            QVERIFY(f.store.invoicing().addInvoicePayment(invoiceId, invoicePaid, QDate(2025, 6, 4)));
        if (markPaid)
            QVERIFY(f.store.invoicing().markInvoicePaid(invoiceId, QDate(2025, 6, 4)));
        // The cancellation comes last, when the payment is already on the invoice, so the storno
        // date alone has to take the money out of the sum.
        if (cancelled) {
            Invoice invoice = *f.store.invoicing().invoiceById(invoiceId);
            invoice.storno_date = QDateTime(QDate(2025, 6, 5), QTime(9, 0));
            QVERIFY(f.store.invoicing().updateInvoice(invoice));
        }
        const BookingAmounts amounts = BookingAccount::amounts(f.store, f.booking());
        QCOMPARE(amounts.total, 304.5);
        QCOMPARE(amounts.paid, paid);
        QCOMPARE(amounts.open(), 304.5 - paid);
        // The booking is in no group here, so the group's figure must be its own.
        QCOMPARE(BookingAccount::groupAmounts(f.store, f.booking()).paid, paid);
        // The sums for many bookings at once meet to the same figure.
        const BookingAccount::PaymentSums sums =
            BookingAccount::paymentSums(f.store, {f.bookingId, 999}).value(f.bookingId);
        // paidOf() gets the two sums apart, together with the total, and must reach the figure
        // amounts() gave. The id 999, which names no booking here, must not disturb them.
        QCOMPARE(BookingAccount::paidOf(amounts.total, sums.byBooking, sums.byInvoices), paid);
        // An id asked for twice is counted once, in a slot of its own.
        const BookingAccount::PaymentSums twice =
            BookingAccount::paymentSums(f.store, {f.bookingId, 999, f.bookingId}).value(f.bookingId);
        QCOMPARE(twice.byBooking, sums.byBooking);
        QCOMPARE(twice.byInvoices, sums.byInvoices);
        const QList<BookingAccount::PaymentSums> inOrder =
            BookingAccount::paymentSumsInOrder(f.store, f.store.bookingList());
        // The sums in list order carry no id, so the booking's place in the list is what finds
        // them.
        const qsizetype at = f.store.bookingList().indexOfId(f.bookingId);
        QCOMPARE(inOrder.size(), f.store.bookingList().size());
        QCOMPARE(inOrder.at(at).byBooking, sums.byBooking);
        QCOMPARE(inOrder.at(at).byInvoices, sums.byInvoices);
    }

    void groupCountsEachMemberAndTheGroupInvoiceOnce()
    {
        Fixture f;
        Booking second = f.booking();
        // With id 0 the copy is stored as a new booking. Services hang on the first booking's id,
        // so this one has no breakfast and is worth 3 x 89.0 = 267.0.
        second.id = 0;
        second.start_date = second.start_date.addDays(10);
        second.end_date = second.end_date.addDays(10);
        const int secondId = f.store.bookingService().addBooking(second);
        BookingGroup group;
        group.name = QStringLiteral("Familie Berg");
        const int groupId = f.store.records().saveBookingGroup(group);
        // Each member is changed through its stored copy. groupAmounts() below is then given a
        // booking read afresh, which carries the group id.
        for (int id : {f.bookingId, secondId}) {
            Booking member = *f.store.bookingService().bookingById(id);
            member.group_id = groupId;
            QVERIFY(f.store.bookingService().updateBooking(member));
        }
        // One invoice over 571.5 hangs on the first booking alone. Its payment is more than that
        // booking's 304.5, yet it must count in full for the group, and once although there are
        // two members.
        const int invoiceId = f.addInvoice(304.5 + 267.0);
        QVERIFY(f.store.invoicing().markInvoicePaid(invoiceId, QDate(2025, 6, 20)));

        const BookingAmounts whole = BookingAccount::groupAmounts(f.store, f.booking());
        QCOMPARE(whole.total, 304.5 + 267.0);
        QCOMPARE(whole.paid, 304.5 + 267.0);
        QCOMPARE(whole.open(), 0.0);
    }

    void serviceRateIsItsOwnOrTheStays_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("billed");
        QTest::newRow("older file: none of its own") << 0.0 << 7.0;
        QTest::newRow("own full rate") << 19.0 << 19.0;
        // A stored 0.0 already means "none of its own", so an own rate of zero is held as -1.0 and
        // billed as 0.0.
        QTest::newRow("own zero rate") << -1.0 << 0.0;
    }

    void serviceRateIsItsOwnOrTheStays()
    {
        QFETCH(double, stored);
        QFETCH(double, billed);
        Service service;
        service.vat_rate = stored;
        QCOMPARE(service.vatRateFor(7.0), billed);
        QCOMPARE(service.hasOwnVatRate(), stored != 0.0);

        Service chosen;
        // The way back: setOwnVatRate(0.0) must still leave an own rate behind, which a plain
        // stored 0.0 would not.
        chosen.setOwnVatRate(billed);
        QVERIFY(chosen.hasOwnVatRate());
        QCOMPARE(chosen.vatRateFor(7.0), billed);
    }

    void newServicesStartAtTheFullRate()
    {
        DataStore store;
        Booking stay;
        stay.vat_rate = 7.0;
        // No table yet: the German full rate.
        QCOMPARE(store.reference().standardVatRate(), 19.0);
        QVERIFY(store.reference().ensureDefaultVatRates());
        QCOMPARE(store.reference().standardVatRate(), 19.0);
        // An extra starts at the full rate although the stay has 7.0, while an accommodation
        // service takes the stay's rate.
        QCOMPARE(store.reference().defaultServiceVatRate(QStringLiteral("extra"), stay), 19.0);
        QCOMPARE(store.reference().defaultServiceVatRate(QStringLiteral("accommodation"), stay), 7.0);
        // A second call keeps the table as it is.
        store.reference().ensureDefaultVatRates();
        QCOMPARE(store.reference().vatRates().size(), 3);
    }

    void invoiceLinesUseTheServicesOwnRate()
    {
        // The stay has no rate of its own and follows the house default.
        Fixture f(0.0, 0.0);
        f.store.reference().ensureDefaultVatRates();
        // The entry is found by its rate, since its id comes from the store.
        for (const VatRate &rate : f.store.reference().vatRates()) {
            if (rate.rate == 7.0)
                f.store.reference().setDefaultVatRate(rate.id);
        }
        Service old;
        old.booking_id = f.bookingId;
        old.description = QStringLiteral("Parkplatz");
        old.setUnitPrice(5.0);
        f.store.records().addService(old); // as older files hold it: no own rate

        const QHash<QString, QVariant> data = f.store.invoicing().invoiceDataForBooking(f.bookingId);
        const QVariantList stay = data.value(QStringLiteral("accommodation")).toList();
        QCOMPARE(stay.size(), 1);
        QCOMPARE(stay.first().toHash().value(QStringLiteral("vat_rate")).toDouble(), 7.0);
        // Keyed by description, so the order of the lines does not matter. Two services with one
        // name would overwrite each other here.
        QHash<QString, double> rates;
        for (const QVariant &item : data.value(QStringLiteral("services")).toList()) {
            const QHash<QString, QVariant> line = item.toHash();
            rates.insert(line.value(QStringLiteral("description")).toString(),
                         line.value(QStringLiteral("vat_rate")).toDouble());
        }
        QCOMPARE(rates.value(QStringLiteral("Frühstück")), 19.0);
        // Two steps lead to 7.0: the service has no rate and follows the stay, and the stay has
        // none and follows the house default.
        QCOMPARE(rates.value(QStringLiteral("Parkplatz")), 7.0);
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestBookingAccount)
#include "TestBookingAccount.moc"
