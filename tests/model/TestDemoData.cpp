/*
 * Checks the sample data and default reference data that a DataStore gets from DemoData and from
 * the ensureDefault calls. The test functions build their own stores, so no records carry over and
 * ids start again at 1 in a new store. Within one store, load() fills in room types, rooms,
 * guests, bookings, payment methods and a VAT rate. ensureDefaultProperty() and
 * addInvoicesAndPayments() then build on that, and the exact ids checked here make the order of
 * these calls part of the expected result.
 */
#include <QStandardPaths>
#include <QTest>

#include "model/datastore.h"
#include "model/bookingservice.h"
#include "model/demodata.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"

// Qt Test finds test functions through the meta-object and runs each private slot as one, so a new
// case must be declared under that label to be run.
class TestDemoData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void demoIdsOnNewModel();
    void demoBookingsAroundToday();
    void demoBookingsVisibleToIndexedQueries();
    void demoRoomsAndDefaultProperty();
    void demoInvoicesAndPayments();

    void defaultPaymentMethods();
    void defaultPropertyOnlyWhenNone();
    void defaultVatRates();
};

// Qt Test calls this once, before the first test function. Test mode points the writable standard
// locations at separate test directories, so a store that touches them stays away from the user's
// real data.
void TestDemoData::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

// Pins the ids from one counter shared by all record kinds: room types 1 to 3, rooms 4 to 8,
// bookings 17 to 28, payment methods 29 to 31, the VAT rate 32 and the property 33. One extra room
// in the sample data would take id 9 and move every later id up by one.
void TestDemoData::demoIdsOnNewModel()
{
    DataStore store;
    DemoData(store).load();
    // Has to follow load(): called first on the empty store, it would take an id before the room
    // types and shift them off 1.
    store.reference().ensureDefaultProperty();

    const QList<RoomType> types = store.roomTypes();
    QCOMPARE(types.size(), 3);
    QCOMPARE(types.first().id, 1);
    QCOMPARE(types.last().id, 3);
    QCOMPARE(types.at(1).name, QStringLiteral("Doppelzimmer"));
    QCOMPARE(types.at(1).base_price, qint64(12900));
    QCOMPARE(types.at(2).max_capacity, 4);

    const QList<Room> rooms = store.rooms();
    QCOMPARE(rooms.size(), 5);
    QCOMPARE(rooms.first().id, 4);
    QCOMPARE(rooms.last().id, 8);
    QCOMPARE(rooms.last().name, QStringLiteral("301"));
    QCOMPARE(rooms.last().room_type_id, 3);

    const RecordList<Booking> bookings = store.bookings();
    QCOMPARE(bookings.size(), 12);
    QCOMPARE(bookings.first().id, 17);
    QCOMPARE(bookings.last().id, 28);
    QCOMPARE(bookings.first().guest_id, 9);  // G1
    QCOMPARE(bookings.last().guest_id, 10);  // G2

    const QList<PaymentMethod> methods = store.paymentMethods();
    QCOMPARE(methods.size(), 3);
    QCOMPARE(methods.first().id, 29);
    QCOMPARE(methods.last().id, 31);

    const QList<VatRate> rates = store.reference().vatRates();
    QCOMPARE(rates.size(), 1);
    QCOMPARE(rates.first().id, 32);
    QCOMPARE(rates.first().name, QStringLiteral("Standard"));
    // The sample rate is a default but not locked, unlike the three rates ensureDefaultVatRates()
    // creates in an empty store.
    QVERIFY(rates.first().is_default);
    QVERIFY(!rates.first().is_locked);

    QCOMPARE(store.properties().size(), 1);
    QCOMPARE(store.properties().first().id, 33);
    QCOMPARE(store.nextId(), 34);
}

void TestDemoData::demoInvoicesAndPayments()
{
    DataStore store;
    DemoData demo(store);
    demo.addInvoicesAndPayments(); // nothing without the sample bookings
    QVERIFY(store.invoices().isEmpty());
    demo.load();
    // Runs before the invoices are added so that the property still gets id 33. That also shows
    // the early call above used up no id.
    store.reference().ensureDefaultProperty();
    demo.addInvoicesAndPayments();
    QCOMPARE(store.properties().first().id, 33); // the earlier ids stay as they were

    const RecordList<Booking> bookings = store.bookings();
    const RecordList<Invoice> invoices = store.invoices();
    QCOMPARE(invoices.size(), 4);
    // A set drops duplicates, so its size reaches the invoice count only if every number is
    // unique.
    QSet<QString> numbers;
    QList<int> openIds;
    int paid = 0;
    for (const Invoice &invoice : invoices) {
        QVERIFY(!invoice.invoice_number.isEmpty());
        numbers.insert(invoice.invoice_number);
        QVERIFY(invoice.total_amount > 0);
        QVERIFY(store.bookingService().bookingById(invoice.booking_id));
        QVERIFY(invoice.due_date > invoice.issue_date);
        qint64 entries = 0;
        for (const InvoicePayment &entry : invoice.payments) {
            QVERIFY(entry.payment_method_id > 0);
            QCOMPARE(entry.invoice_number, invoice.invoice_number);
            entries += entry.amount_cents;
        }
        // The stored state is the one the payment entries give.
        QCOMPARE(invoice.paid_amount, entries);
        // Works on a copy because the update changes its argument. The loop's invoice keeps the
        // stored values to compare against.
        Invoice derived = invoice;
        InvoiceService::updateInvoicePaymentState(derived);
        QCOMPARE(derived.is_paid, invoice.is_paid);
        QCOMPARE(derived.paid_amount, invoice.paid_amount);
        if (invoice.is_paid) {
            ++paid;
            QCOMPARE(invoice.paid_amount, invoice.total_amount);
            QVERIFY(invoice.paid_date.isValid());
        } else {
            QVERIFY(invoice.paid_amount < invoice.total_amount);
            openIds << invoice.id;
        }
    }
    QCOMPARE(numbers.size(), 4);
    QCOMPARE(paid, 2);
    QCOMPARE(openIds.size(), 2);
    // One open invoice is part paid, the other not at all.
    QCOMPARE(store.invoicing().invoiceById(openIds.at(0))->paid_amount, qint64(30000));
    QCOMPARE(store.invoicing().invoiceById(openIds.at(1))->paid_amount, qint64(0));

    QList<int> listed;
    for (const Invoice &invoice : store.invoicing().openInvoices())
        listed << invoice.id;
    // openIds was filled in store order and is not sorted, so this comparison also expects the
    // store to list its open invoices by ascending id.
    std::sort(listed.begin(), listed.end());
    QCOMPARE(listed, openIds);

    // A deposit on a later stay that has no invoice yet.
    const RecordList<Payment> payments = store.paymentList();
    QCOMPARE(payments.size(), 1);
    QCOMPARE(payments.first().booking_id, bookings.at(4).id);
    QCOMPARE(payments.first().amount_cents, qint64(15000));
    QVERIFY(store.invoicing().invoicesForBooking(bookings.at(4).id).isEmpty());
}

// Sample dates are relative to the current day, so expected values are computed from today. The
// first stay runs from five days ago at 15:00 to two days ago at 11:00.
void TestDemoData::demoBookingsAroundToday()
{
    DataStore store;
    DemoData(store).load();
    const QDate today = QDate::currentDate();
    const RecordList<Booking> bookings = store.bookings();

    const Booking &first = bookings.at(0);
    QCOMPARE(first.start_date, QDateTime(today.addDays(-5), QTime(15, 0)));
    QCOMPARE(first.end_date, QDateTime(today.addDays(-2), QTime(11, 0)));
    QCOMPARE(first.status, BookingStatus::CheckedIn); // left in the past as it is
    QCOMPARE(first.price_per_night, qint64(26700));
    QCOMPARE(first.price_unit, QStringLiteral("pro Nacht"));
    QVERIFY(first.portal_access_code.isEmpty()); // not added through addBooking

    const Booking &third = bookings.at(2);
    // Both comparisons are strict, so the guest neither arrives nor leaves today, whatever the
    // times of day.
    QVERIFY(third.start_date.date() < today && third.end_date.date() > today);
    QCOMPARE(third.adults, 3);
    QCOMPARE(third.children, 1);
    QCOMPARE(third.room_id, 8);

    QCOMPARE(bookings.at(5).status, BookingStatus::Tentative);
    QCOMPARE(bookings.at(11).price_per_night, qint64(119400));
    for (const Booking &b : bookings) {
        // All bookings share a single timestamp, so reading the clock anew for each one could
        // break this.
        QCOMPARE(b.created_at, first.created_at);
        QCOMPARE(b.updated_at, first.created_at);
    }
}

void TestDemoData::demoBookingsVisibleToIndexedQueries()
{
    DataStore store;
    // Build the indexes on the empty model first.
    QVERIFY(store.bookingService().bookingsForRoom(4).isEmpty());
    DemoData(store).load();
    QCOMPARE(store.bookingService().bookingsForRoom(4).size(), 3); // room 101: bookings 1, 6 and 11
    QCOMPARE(store.bookingService().bookingsForGuest(9).size(), 2);
    const QDate today = QDate::currentDate();
    // Room 8 holds the third booking, which began before today and ends tomorrow at the earliest,
    // so it overlaps a stay starting today at noon.
    QVERIFY(!store.bookingService().isRoomAvailable(8, QDateTime(today, QTime(12, 0)),
                                   QDateTime(today.addDays(1), QTime(10, 0))));
}

void TestDemoData::demoRoomsAndDefaultProperty()
{
    DataStore store;
    DemoData(store).load();
    for (const Room &room : store.rooms())
        QCOMPARE(room.property_id, 0);
    store.reference().ensureDefaultProperty();
    const Property property = store.properties().first();
    QCOMPARE(property.name, QStringLiteral("Mein Hotel"));
    QCOMPARE(property.street, QStringLiteral("Musterstraße 1"));
    QCOMPARE(property.zip, QStringLiteral("10115"));
    QCOMPARE(property.city, QStringLiteral("Berlin"));
    QCOMPARE(property.country, QStringLiteral("Deutschland"));
    // Creating the default property leaves existing rooms alone: they keep property id 0 instead
    // of being assigned to it.
    for (const Room &room : store.rooms())
        QCOMPARE(room.property_id, 0);
}

void TestDemoData::defaultPaymentMethods()
{
    DataStore store;
    store.reference().ensureDefaultPaymentMethods();
    const QList<PaymentMethod> methods = store.paymentMethods();
    QCOMPARE(methods.size(), 3);
    const QStringList names{QStringLiteral("Bar"), QStringLiteral("EC-Karte"),
                            QStringLiteral("Überweisung")};
    const QStringList abbreviations{QStringLiteral("BAR"), QStringLiteral("EC"),
                                    QStringLiteral("UEW")};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(methods.at(i).name, names.at(i));
        QCOMPARE(methods.at(i).abbreviation, abbreviations.at(i));
        QCOMPARE(methods.at(i).sort_order, i);
        QCOMPARE(methods.at(i).is_default, i == 0);
        QVERIFY(methods.at(i).is_active);
        QVERIFY(methods.at(i).created_at.isValid());
        QCOMPARE(methods.at(i).updated_at, methods.at(i).created_at);
    }

    // A single method of the user's own is enough to suppress all three defaults; they are not
    // merged in.
    DataStore other;
    PaymentMethod own;
    own.name = QStringLiteral("Gutschein");
    other.reference().addPaymentMethod(own);
    other.reference().ensureDefaultPaymentMethods();
    QCOMPARE(other.paymentMethods().size(), 1);
}

// An inactive property still counts as existing, so no default is added beside it.
void TestDemoData::defaultPropertyOnlyWhenNone()
{
    DataStore store;
    Property inactive;
    inactive.name = QStringLiteral("Alt");
    inactive.is_active = false;
    inactive.id = 5;
    store.reference().addProperty(inactive);
    store.reference().ensureDefaultProperty();
    QCOMPARE(store.properties().size(), 1);
    QCOMPARE(store.properties().first().name, QStringLiteral("Alt"));
}

// Covers three cases: an empty store gets three locked rates, a repeated call adds nothing and
// returns the default again, and a store with rates but no default yields null.
void TestDemoData::defaultVatRates()
{
    DataStore store;
    VatRate *first = store.reference().ensureDefaultVatRates();
    // QVERIFY leaves the test function on failure, so the pointer is not dereferenced when null.
    QVERIFY(first);
    QCOMPARE(first->name, QStringLiteral("Mehrwertsteuer voll"));
    const QList<VatRate> rates = store.reference().vatRates();
    QCOMPARE(rates.size(), 3);
    QCOMPARE(rates.at(1).name, QStringLiteral("Mehrwertsteuer ermäßigt"));
    QCOMPARE(rates.at(1).abbreviation, QStringLiteral("E"));
    QCOMPARE(rates.at(1).rate, 7.0);
    QCOMPARE(rates.at(2).rate, 0.0);
    for (const VatRate &r : rates)
        QVERIFY(r.is_locked);

    VatRate *again = store.reference().ensureDefaultVatRates();
    QVERIFY(again);
    QCOMPARE(again->name, QStringLiteral("Mehrwertsteuer voll"));
    QCOMPARE(store.reference().vatRates().size(), 3);

    DataStore noDefault;
    VatRate plain;
    plain.name = QStringLiteral("Sonder");
    plain.rate = 10;
    noDefault.reference().saveVatRate(plain);
    // An existing rate is neither promoted to default nor joined by the standard ones, so callers
    // must be ready for a null result.
    QVERIFY(!noDefault.reference().ensureDefaultVatRates());
    QCOMPARE(noDefault.reference().vatRates().size(), 1);
}

// Supplies main() for this test. The moc include after it is needed because the Q_OBJECT class is
// defined in a source file, not a header.
QUELMONT_TEST_GUILESS_MAIN(TestDemoData)
#include "TestDemoData.moc"
