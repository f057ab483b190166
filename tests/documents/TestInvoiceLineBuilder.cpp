/*
 * Checks how InvoiceLineBuilder turns a booking, its group and its services, or rows ticked in an
 * items table, into lines for invoices, offers and confirmations. Each test fills a fresh
 * DataStore, adds its records and calls the builder's static functions on it. Stored invoices feed
 * back into the result: down payments come off the final invoice as negative lines, and a booking
 * that is fully invoiced yields no lines of its own. Expected line amounts are mostly whole cents,
 * while the totals and accessor functions give euros.
 */
#include "documents/invoicelinebuilder.h"
#include "model/booking.h"
#include "model/bookingitems.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guest.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "model/room.h"
#include "support/testmain.h"

#include <QStandardItemModel>
#include <QTest>

namespace {

// Two nights for two adults at 7 %, so a price of 100 makes a stay of 200.00. An id of 0 stands
// for no room, no guest or no group.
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

// Two pieces at 10.00, so 20.00 before any discount. A rate of 0.0 counts as "none given" for a
// service, and the line then takes the stay's rate.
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

// The total is taken from the positions, so invoice and lines agree. The downPayment flag decides
// whether the final invoice later deducts it.
Invoice invoiceOf(int bookingId, bool downPayment, QList<InvoicePosition> positions)
{
    Invoice invoice;
    invoice.booking_id = bookingId;
    invoice.is_down_payment = downPayment;
    invoice.positions = positions;
    invoice.setTotalAmount(InvoiceLineBuilder::linesTotal(positions));
    return invoice;
}

// One row of the items table: check cell (or none), text with the amount
// and, when given, the VAT rate.
void addItemRow(QStandardItemModel &table, int check, const QString &text, const QVariant &amount,
                const QVariant &rate)
{
    // The row count before the insert is the index of the new row.
    const int row = table.rowCount();
    table.insertRow(row);
    // A negative check leaves column 0 without an item, which is a different case from an
    // unchecked one: linesFromTable counts such a row as picked.
    if (check >= 0) {
        auto *cell = new QStandardItem;
        cell->setCheckable(true);
        cell->setCheckState(Qt::CheckState(check));
        table.setItem(row, 0, cell);
    }
    // Validity is tested and not the value, so an amount of 0.0 still gets a cell. The amount sits
    // under Qt::UserRole and the rate under the role after it, in the text cell of column 2; the
    // model owns the items.
    if (amount.isValid()) {
        auto *cell = new QStandardItem(text);
        cell->setData(amount, Qt::UserRole);
        if (rate.isValid())
            cell->setData(rate, Qt::UserRole + 1);
        table.setItem(row, 2, cell);
    }
}

} // namespace

// Invoice lines of a booking and its group, as the documents take them.
class TestInvoiceLineBuilder : public QObject
{
    Q_OBJECT

private slots:
    void linesOfOneBooking();
    void linesOfAGroup();
    void unpricedStayBilledAtItsRates();
    void withoutStore();
    void makeLine_data();
    void makeLine();
    void letterPositions();
    void linesFromTable_data();
    void linesFromTable();
    void finalInvoiceDeductsDownPayments();
    void notBilledTwice_data();
    void notBilledTwice();
};

// One booking with a 10 % guest discount and four services, of which the tax and accommodation
// ones are not billed. That leaves the stay, 200 less 10 % = 180, and two extras at 20 less 10 % =
// 18 each, together 216.
void TestInvoiceLineBuilder::linesOfOneBooking()
{
    DataStore store;
    Guest guest;
    guest.discount = 10.0;
    store.guestService().addGuest(guest);
    // The guest has to be stored first, since the booking refers to it by id and the discount is
    // found through that id.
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
    // The service was stored with a rate of 0.0, which here means the stay's 7 % and not a
    // tax-free line.
    QCOMPARE(lines.at(2).vat_rate, 7.0);
    QCOMPARE(InvoiceLineBuilder::bookingTotal(&store, b), 216.0);

    // Offer positions carry the same lines; their accessors return euros where the invoice fields
    // above hold cents.
    const QList<OfferPosition> positions = InvoiceLineBuilder::positionsFromBooking(&store, b);
    QCOMPARE(positions.size(), 3);
    QCOMPARE(positions.at(0).amount(), 2.0);
    QCOMPARE(positions.at(0).totalAmount(), 180.0);
    QCOMPARE(positions.at(0).unitPrice(), 100.0);

    // A stay without a price gives no accommodation line.
    b.setPricePerNight(0.0);
    // The booking has no room whose rates could stand in for the price, so the stay line
    // disappears and the two extras remain.
    QCOMPARE(InvoiceLineBuilder::fromBooking(&store, b).size(), 2);
}

// A booking an older file holds without a price is billed at what the
// booking windows show for it: its room's rates.
void TestInvoiceLineBuilder::unpricedStayBilledAtItsRates()
{
    DataStore store;
    RoomType type;
    type.name = QStringLiteral("Doppelzimmer");
    Room room;
    room.name = QStringLiteral("201");
    // The type is stored before the room, because the room needs the id that addRoomType returns.
    room.room_type_id = store.reference().addRoomType(type);
    store.reference().addRoom(room);
    Booking b = stay(room.id, 0, 0.0);
    store.bookingService().addBooking(b);
    // The type gets its price after the booking is stored, so the stored booking is one without a
    // price. Pricing the type earlier would no longer set up this case.
    QVERIFY(store.bookingService().bookingById(b.id)->isUnpriced()); // no rate then
    type.setBasePrice(90.0);
    QVERIFY(store.reference().updateRoomType(type));

    const QList<InvoicePosition> lines = InvoiceLineBuilder::fromBooking(&store, b);
    QCOMPARE(lines.size(), 1);
    // The rate is looked up when the lines are built: 2 nights at 90.00 make 18000 cents, although
    // the booking itself still says 0.
    QCOMPARE(lines.at(0).total_amount, 18000);
    QCOMPARE(lines.at(0).unit_price, 9000);
    QCOMPARE(InvoiceLineBuilder::positionsFromBooking(&store, b).at(0).totalAmount(), 180.0);
}

// Any member of a group stands for the whole of it. The lines are asked for through the second
// booking and the total through the first, and both cover the two: 2 x 50 + 2 x 70 = 240.
void TestInvoiceLineBuilder::linesOfAGroup()
{
    DataStore store;
    Room room;
    room.name = QStringLiteral("Seeblick");
    store.reference().addRoom(room);
    Booking first = stay(room.id, 0, 50.0, 4);
    Booking second = stay(0, 0, 70.0, 4);
    // Shares the room but has no group, so it must stay out of the group's lines.
    Booking other = stay(room.id, 0, 90.0, 0);
    // Iterates over pointers so that addBooking gets the objects used further down and not copies
    // of them.
    for (Booking *b : {&first, &other, &second})
        store.bookingService().addBooking(*b);

    const QList<InvoicePosition> lines = InvoiceLineBuilder::fromBooking(&store, second);
    QCOMPARE(lines.size(), 2);
    // A stay is labelled with its room's name and falls back to the general word when it has no
    // room. The first booking's line comes first although the second was asked for.
    QCOMPARE(lines.at(0).label, QStringLiteral("Seeblick"));
    QCOMPARE(lines.at(1).label, QStringLiteral("Unterkunft"));
    QCOMPARE(InvoiceLineBuilder::bookingTotal(&store, first), 240.0);
    QCOMPARE(InvoiceLineBuilder::bookingsOfGroup(&store, second).size(), 2);
    // Group id 0 is not a group of its own: such a booking gives just itself.
    QCOMPARE(InvoiceLineBuilder::bookingsOfGroup(&store, other).size(), 1);
}

// A null store is allowed and gives empty lists and a total of 0. bookingsOfGroup still returns
// the booking passed in, even though it names a group, since nothing can be looked up.
void TestInvoiceLineBuilder::withoutStore()
{
    const Booking b = stay(1, 0, 50.0, 3);
    QVERIFY(InvoiceLineBuilder::fromBooking(nullptr, b).isEmpty());
    QVERIFY(InvoiceLineBuilder::positionsFromBooking(nullptr, b).isEmpty());
    QCOMPARE(InvoiceLineBuilder::bookingTotal(nullptr, b), 0.0);
    QCOMPARE(InvoiceLineBuilder::bookingsOfGroup(nullptr, b).size(), 1);
}

void TestInvoiceLineBuilder::makeLine_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("unitPrice");
    QTest::addColumn<int>("amount");
    QTest::addColumn<qint64>("unitCents");
    QTest::addColumn<qint64>("totalCents");
    // The casts are needed because a value must have exactly the type its column was declared
    // with. This given unit price is kept although 3 x 25 is not 90; the total is taken as passed.
    QTest::newRow("given unit price") << 90.0 << 3.0 << 25.0 << 3 << qint64(2500) << qint64(9000);
    // The unit price is divided by the uncut quantity, 100 / 2.5 = 40.00, while the line's
    // whole-number amount becomes 2. Amount times unit price therefore need not equal the total.
    QTest::newRow("derived from quantity") << 100.0 << 2.5 << 0.0 << 2 << qint64(4000) << qint64(10000);
    QTest::newRow("cut toward zero") << 27.0 << 2.7 << 10.0 << 2 << qint64(1000) << qint64(2700);
    // Without a quantity there is nothing to divide by, so the unit price becomes the total.
    QTest::newRow("no quantity, no price") << 45.0 << 0.0 << 0.0 << 0 << qint64(4500) << qint64(4500);
    // Deductions for down payments pass through here, so the sign has to survive in both figures.
    QTest::newRow("negative deduction") << -30.0 << 1.0 << 0.0 << 1 << qint64(-3000) << qint64(-3000);
}

void TestInvoiceLineBuilder::makeLine()
{
    QFETCH(double, total);
    QFETCH(double, quantity);
    QFETCH(double, unitPrice);
    QFETCH(int, amount);
    QFETCH(qint64, unitCents);
    QFETCH(qint64, totalCents);
    // Label, head count and dates have no influence on the figures, so they are the same for all
    // rows.
    const InvoicePosition line = InvoiceLineBuilder::makeLine(QStringLiteral("X"), total, 19.0, quantity, unitPrice,
                                                              3, QDate(2024, 1, 2), QDate(2024, 1, 4));
    QCOMPARE(line.amount, amount);
    QCOMPARE(line.unit_price, unitCents);
    QCOMPARE(line.total_amount, totalCents);
    QCOMPARE(line.vat_rate, 19.0);
    QCOMPARE(line.people_count, 3);
    QCOMPARE(line.date_to, QDate(2024, 1, 4));
}

// Confirmation letters use a position type of their own. It must carry the same figures, 2 nights
// at 80 = 160, along with people, dates and rate.
void TestInvoiceLineBuilder::letterPositions()
{
    DataStore store;
    Booking b = stay(0, 0, 80.0);
    store.bookingService().addBooking(b);
    store.records().addService(service(b.id, QStringLiteral("Sauna"), "extra", 19.0));
    const QList<ConfirmationPosition> positions = InvoiceLineBuilder::confirmationPositionsFromBooking(&store, b);
    QCOMPARE(positions.size(), 2);
    QCOMPARE(positions.at(0).amount(), 2.0);
    QCOMPARE(positions.at(0).unitPrice(), 80.0);
    QCOMPARE(positions.at(0).totalAmount(), 160.0);
    QCOMPARE(positions.at(0).people_count, 2);
    QCOMPARE(positions.at(0).date_to, QDate(2024, 7, 3));
    QCOMPARE(positions.at(1).label, QStringLiteral("Sauna"));
    QCOMPARE(positions.at(1).vat_rate, 19.0);
    QVERIFY(InvoiceLineBuilder::confirmationPositionsFromBooking(nullptr, b).isEmpty());
    // The second argument is a fall-back for a missing booking and does not override an existing
    // one's rate.
    QCOMPARE(InvoiceLineBuilder::vatRateOf(&b, 19.0), 7.0);
    QCOMPARE(InvoiceLineBuilder::vatRateOf(nullptr, 19.0), 19.0);
    QCOMPARE(InvoiceLineBuilder::doubleOr(QVariant(), 5.0), 5.0);
    // A stored 0.0 is a real value and is kept; the default applies to an invalid variant.
    QCOMPARE(InvoiceLineBuilder::doubleOr(QVariant(0.0), 5.0), 0.0);
}

// A row is picked if its check cell is ticked or absent and its amount is above zero. A rate of 0
// in the table is kept as 0, unlike on a service, and a missing rate becomes the booking's 7 %.
// Where no line is expected, expectedRate is not looked at.
void TestInvoiceLineBuilder::linesFromTable_data()
{
    QTest::addColumn<int>("check"); // -1: no check cell
    QTest::addColumn<QVariant>("amount"); // invalid: no text cell
    QTest::addColumn<QVariant>("rate");
    QTest::addColumn<int>("lines");
    QTest::addColumn<double>("expectedRate");
    QTest::newRow("checked") << int(Qt::Checked) << QVariant(100.0) << QVariant(19.0) << 1 << 19.0;
    QTest::newRow("rate 0 stays 0") << int(Qt::Checked) << QVariant(50.0) << QVariant(0.0) << 1 << 0.0;
    QTest::newRow("no rate: booking's") << int(Qt::Checked) << QVariant(50.0) << QVariant() << 1 << 7.0;
    QTest::newRow("no check cell counts") << -1 << QVariant(50.0) << QVariant(19.0) << 1 << 19.0;
    QTest::newRow("unchecked") << int(Qt::Unchecked) << QVariant(50.0) << QVariant(19.0) << 0 << 0.0;
    QTest::newRow("no text cell") << int(Qt::Checked) << QVariant() << QVariant() << 0 << 0.0;
    QTest::newRow("zero amount") << int(Qt::Checked) << QVariant(0.0) << QVariant(19.0) << 0 << 0.0;
    QTest::newRow("negative amount") << int(Qt::Checked) << QVariant(-5.0) << QVariant(19.0) << 0 << 0.0;
}

void TestInvoiceLineBuilder::linesFromTable()
{
    QFETCH(int, check);
    QFETCH(QVariant, amount);
    QFETCH(QVariant, rate);
    QFETCH(int, lines);
    QFETCH(double, expectedRate);

    DataStore store;
    Booking b = stay(0, 0, 100.0);
    store.bookingService().addBooking(b);
    // Starts without rows but with four columns, so that the text cell has its place in column 2.
    QStandardItemModel table(0, 4);
    addItemRow(table, check, QStringLiteral("Posten"), amount, rate);

    const QList<InvoicePosition> picked = InvoiceLineBuilder::linesFromTable(&table, b);
    QCOMPARE(picked.size(), lines);
    if (lines) {
        QCOMPARE(picked.at(0).label, QStringLiteral("Posten"));
        // A picked row becomes a single piece without dates: the quantity is 1 and the unit price
        // equals the total.
        QCOMPARE(picked.at(0).total_amount, qint64(std::llround(amount.toDouble() * 100)));
        QCOMPARE(picked.at(0).unit_price, picked.at(0).total_amount);
        QCOMPARE(picked.at(0).amount, 1);
        QCOMPARE(picked.at(0).vat_rate, expectedRate);
        QVERIFY(!picked.at(0).date_from.isValid());
    }
    // Nothing picked: the booking's own lines.
    const QList<InvoicePosition> used = InvoiceLineBuilder::linesFromTableOrBooking(&store, b, &table);
    // One line is expected either way: the picked row, or the stay's own line as nothing has been
    // invoiced yet. The label tells which of the two it is.
    QCOMPARE(used.size(), 1);
    QCOMPARE(used.at(0).label, lines ? QStringLiteral("Posten") : QStringLiteral("Unterkunft"));
    QVERIFY(InvoiceLineBuilder::linesFromTable(nullptr, b).isEmpty());
}

// The booking is worth 200 + 20 = 220. Down payments of 60 and 20 + 5 are deducted, the cancelled
// 99 is not, and 220 - 85 = 135 is left for the final invoice.
void TestInvoiceLineBuilder::finalInvoiceDeductsDownPayments()
{
    DataStore store;
    Booking b = stay(0, 0, 100.0); // 200.00 at 7 %
    store.bookingService().addBooking(b);
    store.records().addService(service(b.id, QStringLiteral("Minibar"), "extra", 19.0)); // 20.00 at 19 %
    // Two down payments, one of them over both rates, and a cancelled one.
    store.invoicing().addInvoice(invoiceOf(b.id, true, {InvoiceLineBuilder::makeLine("A", 60.0, 7.0, 1)}));
    Invoice mixed = invoiceOf(b.id, true,
                              {InvoiceLineBuilder::makeLine("A", 20.0, 7.0, 1),
                               InvoiceLineBuilder::makeLine("B", 5.0, 19.0, 1)});
    mixed.invoice_number = QStringLiteral("R2");
    store.invoicing().addInvoice(mixed);
    Invoice cancelled = invoiceOf(b.id, true, {InvoiceLineBuilder::makeLine("A", 99.0, 7.0, 1)});
    // A valid date with a null time gives midnight, so storno_date is valid, and that is what
    // marks the invoice as cancelled.
    cancelled.storno_date = QDateTime(QDate(2024, 6, 1), QTime());
    store.invoicing().addInvoice(cancelled);

    // A table without rows picks nothing, which sends the call to the booking's own lines.
    QStandardItemModel empty(0, 4);
    const QList<InvoicePosition> lines = InvoiceLineBuilder::linesFromTableOrBooking(&store, b, &empty);
    // The stay in full, then per down payment one deduction per rate.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(0).total_amount, qint64(20000));
    QCOMPARE(lines.at(1).total_amount, qint64(2000));
    QCOMPARE(lines.at(2).vat_rate, 7.0);
    QCOMPARE(lines.at(2).total_amount, qint64(-6000));
    QCOMPARE(lines.at(3).vat_rate, 7.0);
    QCOMPARE(lines.at(3).total_amount, qint64(-2000));
    // The label names invoice number and rate. The mixed down payment is split into one deduction
    // per rate, 20.00 at 7 % and 5.00 at 19 %, because each has to lower the VAT of its own rate.
    QCOMPARE(lines.at(3).label, QStringLiteral("Abzüglich Anzahlung R2 (7 % MwSt.)"));
    QCOMPARE(lines.at(4).vat_rate, 19.0);
    QCOMPARE(lines.at(4).total_amount, qint64(-500));
    QCOMPARE(lines.at(4).label, QStringLiteral("Abzüglich Anzahlung R2 (19 % MwSt.)"));
    QCOMPARE(InvoiceLineBuilder::linesTotal(lines), 220.0 - 85.0);
    // Down payments alone do not settle the booking.
    QVERIFY(!InvoiceLineBuilder::isFullyInvoiced(&store, b));

    // Once the final invoice is stored the booking is not billed again.
    store.invoicing().addInvoice(invoiceOf(b.id, false, lines));
    // The final invoice itself totals 135, less than the booking's 220, so the 85 billed earlier
    // must be taken into account for this to hold.
    QVERIFY(InvoiceLineBuilder::isFullyInvoiced(&store, b));
    QVERIFY(InvoiceLineBuilder::linesFromTableOrBooking(&store, b, &empty).isEmpty());
}

// The stay is worth 200.00. A gap of one cent still counts as fully invoiced, which absorbs
// rounding, while two cents do not. A cancelled invoice counts for nothing, whatever its amount.
void TestInvoiceLineBuilder::notBilledTwice_data()
{
    QTest::addColumn<double>("invoiced");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("fully");
    QTest::newRow("whole amount") << 200.0 << false << true;
    QTest::newRow("one cent short counts") << 199.99 << false << true;
    QTest::newRow("two cents short") << 199.98 << false << false;
    QTest::newRow("partly") << 150.0 << false << false;
    QTest::newRow("cancelled invoice") << 200.0 << true << false;
}

// Runs the same stored invoice through three questions: is the booking settled, does the fall-back
// still give lines, and does an explicit choice still go through.
void TestInvoiceLineBuilder::notBilledTwice()
{
    QFETCH(double, invoiced);
    QFETCH(bool, cancelled);
    QFETCH(bool, fully);
    DataStore store;
    Booking b = stay(0, 0, 100.0);
    store.bookingService().addBooking(b);
    Invoice invoice = invoiceOf(b.id, false, {InvoiceLineBuilder::makeLine("A", invoiced, 7.0, 1)});
    if (cancelled)
        invoice.storno_date = QDateTime(QDate(2024, 6, 1), QTime());
    store.invoicing().addInvoice(invoice);

    QCOMPARE(InvoiceLineBuilder::isFullyInvoiced(&store, b), fully);
    // An unchecked row picks nothing, so the fall-back decides.
    QStandardItemModel table(0, 4);
    addItemRow(table, Qt::Unchecked, QStringLiteral("Posten"), 50.0, 7.0);
    // Empty exactly when the booking is fully invoiced; in the other rows the booking's own lines
    // come back.
    QCOMPARE(InvoiceLineBuilder::linesFromTableOrBooking(&store, b, &table).isEmpty(), fully);
    // What the user picks is billed all the same.
    table.item(0, 0)->setCheckState(Qt::Checked);
    // Holds for the settled rows as well: the check against billing twice applies to the fall-back
    // and not to picked rows.
    QCOMPARE(InvoiceLineBuilder::linesFromTableOrBooking(&store, b, &table).size(), 1);
}

QUELMONT_TEST_MAIN(TestInvoiceLineBuilder)
#include "TestInvoiceLineBuilder.moc"
