/*
 * Checks the model records: the values a fresh one starts with, the conversion between euros and
 * cents, totals, equality and the JSON form of DocumentDesign. Two templates walk
 * FieldTable<Record>::fields, whose entries pair a key with a member pointer, and hold a filled
 * record from the fixtures against a default one member by member. One of them proves that the
 * fixtures are filled, which the equality check needs in order to notice a forgotten member. The
 * design tests go through fromJson and toJson, and the last one hands the text to python3.
 */
#include "fixtures/fullrecords.h"
#include "model/records.h"
#include "support/testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <functional>
#include <limits>

// The alias Misses further down names this same type. The declaration has to stand at global scope
// and before the type is used as a data column.
Q_DECLARE_METATYPE(std::function<QString()>)

class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void roomAndGuestDefaults();
    void documentDefaults();
    void referenceDefaults();
    void guestSideTemplateAndPlanDefaults();

    // QTest calls a slot ending in _data first and then runs the slot of the same name once for
    // each row.
    void serviceTotal_data();
    void serviceTotal();

    void invoiceLineConstructor_data();
    void invoiceLineConstructor();

    void membershipMapOrdersAndDeduplicates();
    void equalityReachesNestedLists();
    void fullRecordsSetEveryKeptField();
    void equalityWeighsEveryMember_data();
    void equalityWeighsEveryMember();

    void designFromSparseObject();
    void designTolerantReading_data();
    void designTolerantReading();
    void designTimeStamps();
    void designRoundTrip();
    void designJsonReadByOutsideParser();
};

void TestRecords::roomAndGuestDefaults()
{
    const Property p;
    QCOMPARE(p.color, QStringLiteral("#E91E8C"));
    QCOMPARE(p.timezone, QStringLiteral("Europe/Berlin"));
    QCOMPARE(p.check_in_from, QTime(15, 0));
    QCOMPARE(p.check_out_until, QTime(12, 0));
    QCOMPARE(p.child_discount_age, 12);
    QCOMPARE(p.child_discount_percent, 0.0);
    QVERIFY(p.is_active);

    const Room r;
    QCOMPARE(r.id, 0);
    QCOMPARE(r.room_type_id, 0);
    QCOMPARE(r.property_id, 0);
    QVERIFY(r.name.isEmpty() && r.building.isEmpty() && r.floor.isEmpty());
    QVERIFY(r.is_active);

    const Guest g;
    QCOMPARE(g.id, 0);
    QVERIFY(g.first_name.isEmpty() && g.last_name.isEmpty() && g.email.isEmpty());
    QVERIFY(!g.is_company);
    QVERIFY(!g.consent_evaluation && !g.consent_marketing && !g.consent_guest_card);
    // A date that was not given is an invalid QDate, so code reading it has to ask isValid()
    // first.
    QVERIFY(!g.birthday.isValid());
    QVERIFY(!g.first_contact.isValid());

    RoomType t;
    QVERIFY(t.name.isEmpty() && t.code.isEmpty());
    QCOMPARE(t.base_capacity + t.max_capacity, 0);
    QCOMPARE(t.base_price, qint64(0));
    // 0.125 euros are 12.5 cents, and the half is rounded up to 13. Reading back therefore gives
    // 0.13 and not the amount that was set.
    t.setBasePrice(0.125);
    QCOMPARE(t.base_price, qint64(13));
    QCOMPARE(t.basePrice(), 0.13);
}

void TestRecords::documentDefaults()
{
    const Invoice inv;
    QCOMPARE(inv.currency_code, QStringLiteral("EUR"));
    QCOMPARE(inv.total_amount + inv.paid_amount + inv.commission_amount + inv.dunning_fees,
             qint64(0));
    QCOMPARE(inv.dunning_level, 0);
    QVERIFY(inv.reminder_history.isEmpty());
    QVERIFY(!inv.storno_date.isValid());
    QVERIFY(!inv.is_paid && !inv.is_down_payment);

    // An invoice position starts with one unit, while offer and confirmation positions keep their
    // amount in another member that starts at 0.
    QCOMPARE(InvoicePosition().amount, 1);
    QCOMPARE(OfferPosition().amount_hundredths, qint64(0));
    QCOMPARE(ConfirmationPosition().amount_hundredths, qint64(0));
    const InvoicePayment pay;
    QCOMPARE(pay.status, 1);
    QCOMPARE(pay.amount_cents, qint64(0));

    QCOMPARE(Offer().currency_code, QStringLiteral("EUR"));
    QCOMPARE(Offer().status, 0);
    QCOMPARE(Confirmation().currency_code, QStringLiteral("EUR"));

    const Service s;
    QCOMPARE(s.quantity, 1);
    QCOMPARE(s.category, QStringLiteral("extra"));
    QVERIFY(s.price_unit.isEmpty());
    QVERIFY(!s.from_date.isValid() && !s.to_date.isValid());
    QCOMPARE(s.totalPriceCents(), qint64(0));

    Payment p;
    // 19.99 has no exact double, and times 100 it comes to slightly less than 1999. Cutting off
    // the fraction would store 1998, so this value shows that setAmount rounds.
    p.setAmount(19.99);
    QCOMPARE(p.amount_cents, qint64(1999));
    QCOMPARE(p.amount(), 19.99);
    QCOMPARE(Correspondence().amount, 0.0);
}

void TestRecords::referenceDefaults()
{
    const Package pkg;
    QCOMPARE(pkg.duration_days, 1);
    QVERIFY(pkg.is_active);

    const VatRate vat;
    QVERIFY(!vat.is_default && !vat.is_locked);
    QCOMPARE(vat.rate, 0.0);

    const CityTaxConfig c;
    QVERIFY(c.city_name.isEmpty());
    QCOMPARE(c.amount, 0.0);
    QCOMPARE(c.amount_type, QStringLiteral("percentage"));
    QCOMPARE(c.amount_source, QStringLiteral("net_lodging"));
    QCOMPARE(c.amount_addition, QStringLiteral("additional"));
    QCOMPARE(c.vat_addition, QStringLiteral("additional"));
    QVERIFY(c.vat_applicable);
    QCOMPARE(c.vat_rate_id, 0);
    QCOMPARE(c.placement, QStringLiteral("with_lodging"));
    QCOMPARE(c.accounting_account, QStringLiteral("0"));

    const LetterLayout l;
    QVERIFY(l.print_return_address);
    // A failure in this loop prints the differing text, but not which of the members held it.
    for (const QString &unit : {l.preprinted_header_height_unit, l.preprinted_footer_height_unit,
                                l.footer_height_unit, l.address_field_additional_spacing_unit,
                                l.address_field_width_unit})
        QCOMPARE(unit, QStringLiteral("mm"));
    QCOMPARE(l.picture_scale_value, 100);
    QCOMPARE(l.picture_scale_slider_value, 100);
    QVERIFY(!l.deleted);

    QVERIFY(PaymentMethod().is_active);
    QVERIFY(!PaymentMethod().is_default);
    QVERIFY(Agent().is_active);
    QCOMPARE(Agent().commission_rate, 0.0);
    QVERIFY(BookingLabel().color.isEmpty());
    QVERIFY(!BookingGroup().start_date.isValid());
}

void TestRecords::guestSideTemplateAndPlanDefaults()
{
    const BookingGuest bg;
    QCOMPARE(bg.id + bg.booking_id + bg.guest_id, 0);
    QVERIFY(!bg.is_main_guest);
    QVERIFY(!bg.check_in_date.isValid() && !bg.created_at.isValid());
    QCOMPARE(GuestGroup().sort_order, 0);
    QVERIFY(!GuestCommunication().is_primary);
    QVERIFY(!GuestNote().date.isValid());

    const InvoiceTemplate it;
    QVERIFY(it.name.isEmpty() && it.currency_iso.isEmpty() && it.giro_code_iban.isEmpty());
    QVERIFY(it.print_flat_fee_extra_items);
    QVERIFY(!it.print_inclusive_extra_items && !it.print_bundle_equal_extra_items
            && !it.print_bundle_equal_logis && !it.with_round_function);
    QCOMPARE(it.unit_price_decimal_places, 2);
    QVERIFY(!it.giro_code_show_in_payment_text && !it.giro_code_show_in_address_area);
    QCOMPARE(it.giro_code_size, 0);
    QVERIFY(it.is_active);

    const EmailTemplate et;
    QCOMPARE(et.language, QStringLiteral("de"));
    QVERIFY(et.is_active && !et.is_default && !et.is_html);

    const PaymentPlan plan;
    QCOMPARE(plan.total_installments, 1);
    QVERIFY(plan.is_active);
    QVERIFY(plan.entries.isEmpty());
    PaymentPlanEntry e;
    // 33.333 euros are 3333.3 cents, stored as 3333, so the part below a cent is gone when the
    // amount is read back.
    e.setAmount(33.333);
    QCOMPARE(e.amount_cents, qint64(3333));
    QCOMPARE(e.amount(), 33.33);

    const SeasonalPrice sp;
    QCOMPARE(sp.min_nights, 1);
    QVERIFY(sp.is_active);
    QCOMPARE(sp.price + sp.weekend_price, qint64(0));
}

// Prices, discounts and totals are in cents. The rows follow one rule: unit price times quantity,
// times the nights if the unit names a night, less the discount. The result is held between 0 and
// the largest qint64.
void TestRecords::serviceTotal_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<qint64>("unitPrice");
    QTest::addColumn<qint64>("discount");
    QTest::addColumn<qint64>("total");

    // From the first to the fourth are three nights, as the day of departure does not count.
    const QDate first(2025, 6, 1);
    const QDate fourth(2025, 6, 4);
    // 3 nights * 2 * 1500 = 9000, less 1000 gives 8000.
    QTest::newRow("per night x quantity - discount")
        << "pro Nacht" << first << fourth << 2 << qint64(1500) << qint64(1000) << qint64(8000);
    // With one night instead of three this is 2 * 1500 - 1000 = 2000. A missing end date must not
    // make the service free.
    QTest::newRow("invalid end counts one night")
        << "pro Nacht" << first << QDate() << 2 << qint64(1500) << qint64(1000) << qint64(2000);
    // The dates lie minus three nights apart. Multiplied in as they are, they would give a
    // negative product and a total of 0.
    QTest::newRow("end before start counts one night")
        << "pro Nacht" << fourth << first << 2 << qint64(1500) << qint64(1000) << qint64(2000);
    // Capitals, the spaces around the text and the part after the slash do not hide the night: 3 *
    // 100 = 300.
    QTest::newRow("night unit in capitals") << " PRO NACHT/PERSON " << first << fourth << 1
                                            << qint64(100) << qint64(0) << qint64(300);
    // Quantity 0 is raised to 1, so the price of 700 stays instead of vanishing.
    QTest::newRow("zero quantity counts one")
        << "" << QDate() << QDate() << 0 << qint64(700) << qint64(0) << qint64(700);
    // The quantity of -3 is raised to 1 as well. The unit names no night, so the three nights
    // between the dates add no factor.
    QTest::newRow("negative quantity counts one")
        << "pro Woche" << first << fourth << -3 << qint64(700) << qint64(0) << qint64(700);
    // 500 - 900 would be -400; a discount cannot turn the service into a credit.
    QTest::newRow("discount above total gives 0")
        << "" << QDate() << QDate() << 1 << qint64(500) << qint64(900) << qint64(0);
    // 2 * -500 = -1000 is lifted to 0 by the same floor, here without a discount.
    QTest::newRow("negative unit price gives 0")
        << "" << QDate() << QDate() << 2 << qint64(-500) << qint64(0) << qint64(0);
    // 3 * 2000 = 6000: only the quantity counts, neither the word Person nor the dates.
    QTest::newRow("flat per person ignores persons") << "Pauschale/Person" << first << fourth << 3
                                                     << qint64(2000) << qint64(0) << qint64(6000);
    // 2 * 1000 = 2000, although the dates lie three days apart; only a night unit brings the dates
    // in.
    QTest::newRow("per day multiplies by quantity only")
        << "pro Tag" << first << fourth << 2 << qint64(1000) << qint64(0) << qint64(2000);
    // The product wrapped to a negative total, which the floor made 0.
    QTest::newRow("product stops at the top")
        << "pro Nacht" << QDate(1, 1, 1) << QDate(9999, 12, 31) << std::numeric_limits<int>::max()
        << qint64(10000000000000LL) << qint64(0) << std::numeric_limits<qint64>::max();
}

void TestRecords::serviceTotal()
{
    QFETCH(QString, unit);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, quantity);
    QFETCH(qint64, unitPrice);
    QFETCH(qint64, discount);
    QFETCH(qint64, total);

    Service s;
    s.price_unit = unit;
    s.from_date = from;
    s.to_date = to;
    s.quantity = quantity;
    s.unit_price = unitPrice;
    s.discount_amount = discount;
    QCOMPARE(s.totalPriceCents(), total);
    // The euro total has to come from the same cents, with the floor and the upper limit already
    // applied.
    QCOMPARE(s.totalPrice(), total / 100.0);
}

// The constructor takes euros and a fractional quantity, and the record stores cents and a whole
// one. The rows show when the unit price is taken as given and when it is derived from the total.
void TestRecords::invoiceLineConstructor_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("unitPrice");
    QTest::addColumn<int>("storedQuantity");
    QTest::addColumn<qint64>("storedUnitPrice");

    // 100 / 4 = 25 euros, stored as 2500 cents. A unit price of 0 counts as not given.
    QTest::newRow("derived from quantity") << 100.0 << 4.0 << 0.0 << 4 << qint64(2500);
    // There is nothing to divide by, so the whole total becomes the unit price.
    QTest::newRow("no quantity: unit price = total") << 100.0 << 0.0 << 0.0 << 0 << qint64(10000);
    // 100 / 2.5 = 40 euros. Dividing by the stored quantity of 2 would give 50, so the division
    // has to come before the cut.
    QTest::newRow("fractional quantity: derive from uncut")
        << 100.0 << 2.5 << 0.0 << 2 << qint64(4000);
    // Deriving would give 25 euros here, but a unit price above 0 is kept even where it does not
    // match the total.
    QTest::newRow("given unit price wins") << 100.0 << 4.0 << 30.0 << 4 << qint64(3000);
    // -5 is treated like a missing price: 90 / 3 = 30 euros.
    QTest::newRow("negative unit price is derived") << 90.0 << 3.0 << -5.0 << 3 << qint64(3000);
    // -1.7 is stored as -1, not -2. For the unit price a negative quantity counts like none, so
    // the total of 50 euros is taken whole.
    QTest::newRow("negative quantity cut toward zero")
        << 50.0 << -1.7 << 0.0 << -1 << qint64(5000);
    // Converting 1e12 to int directly would be undefined behaviour, so the stored quantity stops
    // at the largest int. The price of 1 / 1e12 euros rounds to 0 cents.
    QTest::newRow("huge quantity stays in range")
        << 1.0 << 1e12 << 0.0 << std::numeric_limits<int>::max() << qint64(0);
}

void TestRecords::invoiceLineConstructor()
{
    QFETCH(double, total);
    QFETCH(double, quantity);
    QFETCH(double, unitPrice);
    QFETCH(int, storedQuantity);
    QFETCH(qint64, storedUnitPrice);

    const QDate from(2025, 7, 1);
    const QDate to(2025, 7, 5);
    const InvoicePosition line(QStringLiteral("Zimmer"), total, 7.0, quantity, unitPrice, 2, from,
                               to);
    QCOMPARE(line.label, QStringLiteral("Zimmer"));
    QCOMPARE(line.total_amount, Money::fromEuros(total));
    QCOMPARE(line.vat_rate, 7.0);
    QCOMPARE(line.amount, storedQuantity);
    QCOMPARE(line.unit_price, storedUnitPrice);
    QCOMPARE(line.people_count, 2);
    QCOMPARE(line.date_from, from);
    QCOMPARE(line.date_to, to);

    // Everything else keeps its default.
    InvoicePosition expected;
    // The members checked above are copied over, so the comparison at the end can fail only on a
    // member the constructor set besides them.
    expected.label = line.label;
    expected.total_amount = line.total_amount;
    expected.vat_rate = line.vat_rate;
    expected.amount = line.amount;
    expected.unit_price = line.unit_price;
    expected.people_count = line.people_count;
    expected.date_from = from;
    expected.date_to = to;
    QVERIFY(line == expected);
}

void TestRecords::membershipMapOrdersAndDeduplicates()
{
    GuestGroupMemberships map;
    // This key is inserted twice, so five inserts must leave four keys.
    map.insert({5, 2}, true);
    map.insert({3, 9}, true);
    map.insert({5, 2}, true);
    map.insert({5, 1}, true);
    map.insert({3, 10}, true);
    const QList<GuestGroupMembership> keys = map.keys();
    // Keys are ordered by their first number and then by the second. Both compare as numbers,
    // which puts 9 before 10; as text they would stand the other way round.
    const QList<GuestGroupMembership> expected = {{3, 9}, {3, 10}, {5, 1}, {5, 2}};
    // The sizes have to agree before the loop, which would otherwise read past the end of expected
    // when there are too many keys. QCOMPARE leaves the function on failure.
    QCOMPARE(keys.size(), expected.size());
    for (int i = 0; i < keys.size(); ++i)
        QVERIFY2(keys.at(i) == expected.at(i), qPrintable(QString::number(i)));
}

// Each step starts again from a fresh copy of a, so every inequality comes from one nested change
// alone.
void TestRecords::equalityReachesNestedLists()
{
    Invoice a;
    a.positions.append(InvoicePosition(QStringLiteral("Zimmer"), 100.0, 7.0, 1.0));
    InvoicePayment pay;
    pay.setAmount(50.0);
    a.payments.append(pay);
    a.reminder_history.append(QDateTime(QDate(2025, 1, 2), QTime(10, 0)));
    Invoice b = a;
    QVERIFY(a == b);
    // This needs b to have positions of its own: if the write reached a as well, the two would
    // still be equal.
    b.positions[0].item_print_line_bold = true;
    QVERIFY(a != b);
    b = a;
    b.payments[0].status = 2;
    QVERIFY(a != b);
    b = a;
    // Here the lists differ in length, where the steps before changed a member inside an element.
    b.reminder_history.append(QDateTime(QDate(2025, 2, 2), QTime(10, 0)));
    QVERIFY(a != b);

    PaymentPlan p;
    p.entries.append(PaymentPlanEntry());
    PaymentPlan q = p;
    QVERIFY(p == q);
    q.entries[0].notes = QStringLiteral("x");
    QVERIFY(p != q);
}

namespace {

// Keys of the data file whose member the record leaves at its default,
// comma-separated.
template<typename Record>
QString keysLeftAtDefault(const Record &record)
{
    const Record defaults;
    // Entries with an empty key are passed over. The fold visits the rest from left to right, so
    // the keys come out in the order of the field table. Both branches of the conditional have to
    // yield the list, which is why a field that differs just names keys.
    QStringList keys;
    std::apply(
        [&](const auto &...field) {
            ((!field.key.empty() && record.*field.member == defaults.*field.member
                  ? keys << QString::fromLatin1(field.key.data(), qsizetype(field.key.size()))
                  : keys),
             ...);
        },
        FieldTable<Record>::fields);
    // Nothing left at its default gives an empty text. Otherwise the failing comparison shows the
    // keys that still have to be filled in the fixture.
    return keys.join(QLatin1Char(','));
}

} // namespace

void TestRecords::fullRecordsSetEveryKeptField()
{
    // The data-file fixture is written from these: a member left at its
    // default there would not show a change of its form.
    using namespace Fixtures;
    // A null QString equals an empty one, so this matches the join of an empty list.
    const QString none;
    QCOMPARE(keysLeftAtDefault(fullRoomType()), none);
    QCOMPARE(keysLeftAtDefault(fullProperty()), none);
    QCOMPARE(keysLeftAtDefault(fullRoom()), none);
    QCOMPARE(keysLeftAtDefault(fullGuest()), none);
    QCOMPARE(keysLeftAtDefault(fullBooking()), none);
    QCOMPARE(keysLeftAtDefault(fullPayment()), none);
    QCOMPARE(keysLeftAtDefault(fullService()), none);
    QCOMPARE(keysLeftAtDefault(fullCorrespondence()), none);
    QCOMPARE(keysLeftAtDefault(fullOffer()), none);
    // Nested records are checked against their own field table. The check of the offer sees its
    // positions at most as one whole member and would not notice a default inside one of them.
    QCOMPARE(keysLeftAtDefault(fullOffer().positions.value(0)), none);
    QCOMPARE(keysLeftAtDefault(fullInvoice()), none);
    QCOMPARE(keysLeftAtDefault(fullInvoice().positions.value(0)), none);
    QCOMPARE(keysLeftAtDefault(fullInvoice().payments.value(0)), none);
    QCOMPARE(keysLeftAtDefault(fullConfirmation()), none);
    QCOMPARE(keysLeftAtDefault(fullConfirmation().positions.value(0)), none);
    QCOMPARE(keysLeftAtDefault(fullBookingGroup()), none);
    QCOMPARE(keysLeftAtDefault(fullPackage()), none);
    QCOMPARE(keysLeftAtDefault(fullBookingLabel()), none);
    QCOMPARE(keysLeftAtDefault(fullVatRate()), none);
    QCOMPARE(keysLeftAtDefault(fullCityTaxConfig()), none);
    QCOMPARE(keysLeftAtDefault(fullPaymentMethod()), none);
    // A deleted layout is left out of the file altogether.
    QCOMPARE(keysLeftAtDefault(fullLetterLayout()), QStringLiteral("deleted"));
    QCOMPARE(keysLeftAtDefault(fullAgent()), none);
    QCOMPARE(keysLeftAtDefault(fullBookingGuest()), none);
    QCOMPARE(keysLeftAtDefault(fullGuestGroup()), none);
    QCOMPARE(keysLeftAtDefault(fullGuestCommunication()), none);
    QCOMPARE(keysLeftAtDefault(fullGuestNote()), none);
    QCOMPARE(keysLeftAtDefault(fullInvoiceTemplate()), none);
    QCOMPARE(keysLeftAtDefault(fullEmailTemplate()), none);
    QCOMPARE(keysLeftAtDefault(fullPaymentPlan()), none);
    QCOMPARE(keysLeftAtDefault(fullPaymentPlan().entries.value(0)), none);
    QCOMPARE(keysLeftAtDefault(fullSeasonalPrice()), none);
}

namespace {

using Misses = std::function<QString()>;

// The places in the field table of the members that equality overlooks: a
// default record given only that member of `full` still compares equal, or
// `full` differs from its own copy.
template<typename Record>
QString membersEqualityMisses(const Record &full)
{
    const Record defaults;
    QStringList missed;
    // Both operators are asked, since == and != could disagree if one of them were written
    // separately.
    if (!(full == Record(full)) || full != Record(full))
        missed << QStringLiteral("copy");
    // Counts entries of the field table from 0. A place is reported instead of the key because an
    // entry may have an empty key.
    int place = 0;
    std::apply(
        [&](const auto &...field) {
            ((void)[&] {
                // This record differs from the defaults in at most one member. If equality leaves
                // that member out, the two still compare equal and the member is found.
                Record one;
                one.*field.member = full.*field.member;
                // A member that has its default value in the full record proves nothing and is
                // passed over without a report. The result is therefore only as good as the
                // fixture, whose keyed members fullRecordsSetEveryKeptField checks.
                const bool changed = !(one.*field.member == defaults.*field.member);
                if (changed && (one == defaults || !(one != defaults)))
                    missed << QString::number(place);
                // Has to run for members passed over as well, or the places reported after them
                // would be too low.
                ++place;
            }(),
             ...);
        },
        FieldTable<Record>::fields);
    return missed.join(QLatin1Char(','));
}

} // namespace

// The records have different types but a data column has one, so each row wraps its call in a
// function returning text. The record is built when the test runs the function, not while the rows
// are set up. A new record type needs a row here and a check in fullRecordsSetEveryKeptField.
void TestRecords::equalityWeighsEveryMember_data()
{
    using namespace Fixtures;
    QTest::addColumn<Misses>("misses");
    QTest::newRow("room type") << Misses([] { return membersEqualityMisses(fullRoomType()); });
    QTest::newRow("property") << Misses([] { return membersEqualityMisses(fullProperty()); });
    QTest::newRow("room") << Misses([] { return membersEqualityMisses(fullRoom()); });
    QTest::newRow("guest") << Misses([] { return membersEqualityMisses(fullGuest()); });
    QTest::newRow("booking") << Misses([] { return membersEqualityMisses(fullBooking()); });
    QTest::newRow("payment") << Misses([] { return membersEqualityMisses(fullPayment()); });
    QTest::newRow("service") << Misses([] { return membersEqualityMisses(fullService()); });
    QTest::newRow("correspondence") << Misses([] { return membersEqualityMisses(fullCorrespondence()); });
    QTest::newRow("offer") << Misses([] { return membersEqualityMisses(fullOffer()); });
    // Positions, payments and plan entries get rows of their own, since the row of the outer
    // record weighs their list only as a whole.
    QTest::newRow("offer position") << Misses([] { return membersEqualityMisses(fullOffer().positions.value(0)); });
    QTest::newRow("invoice") << Misses([] { return membersEqualityMisses(fullInvoice()); });
    QTest::newRow("invoice position") << Misses([] { return membersEqualityMisses(fullInvoice().positions.value(0)); });
    QTest::newRow("invoice payment") << Misses([] { return membersEqualityMisses(fullInvoice().payments.value(0)); });
    QTest::newRow("confirmation") << Misses([] { return membersEqualityMisses(fullConfirmation()); });
    QTest::newRow("confirmation position") << Misses([] { return membersEqualityMisses(fullConfirmation().positions.value(0)); });
    QTest::newRow("booking group") << Misses([] { return membersEqualityMisses(fullBookingGroup()); });
    QTest::newRow("package") << Misses([] { return membersEqualityMisses(fullPackage()); });
    QTest::newRow("booking label") << Misses([] { return membersEqualityMisses(fullBookingLabel()); });
    QTest::newRow("vat rate") << Misses([] { return membersEqualityMisses(fullVatRate()); });
    QTest::newRow("city tax config") << Misses([] { return membersEqualityMisses(fullCityTaxConfig()); });
    QTest::newRow("payment method") << Misses([] { return membersEqualityMisses(fullPaymentMethod()); });
    QTest::newRow("letter layout") << Misses([] { return membersEqualityMisses(fullLetterLayout()); });
    QTest::newRow("agent") << Misses([] { return membersEqualityMisses(fullAgent()); });
    QTest::newRow("booking guest") << Misses([] { return membersEqualityMisses(fullBookingGuest()); });
    QTest::newRow("guest group") << Misses([] { return membersEqualityMisses(fullGuestGroup()); });
    QTest::newRow("guest communication") << Misses([] { return membersEqualityMisses(fullGuestCommunication()); });
    QTest::newRow("guest note") << Misses([] { return membersEqualityMisses(fullGuestNote()); });
    QTest::newRow("invoice template") << Misses([] { return membersEqualityMisses(fullInvoiceTemplate()); });
    QTest::newRow("email template") << Misses([] { return membersEqualityMisses(fullEmailTemplate()); });
    QTest::newRow("payment plan") << Misses([] { return membersEqualityMisses(fullPaymentPlan()); });
    QTest::newRow("payment plan entry") << Misses([] { return membersEqualityMisses(fullPaymentPlan().entries.value(0)); });
    QTest::newRow("seasonal price") << Misses([] { return membersEqualityMisses(fullSeasonalPrice()); });
    // This record is built in place from two numbers instead of coming from a fixture function.
    QTest::newRow("membership") << Misses([] { return membersEqualityMisses(GuestGroupMembership(3, 4)); });
}

void TestRecords::equalityWeighsEveryMember()
{
    QFETCH(Misses, misses);
    // On failure the text lists the places in the field table, so "0,4" means its first and fifth
    // entries; "copy" means that a record differed from its own copy.
    QCOMPARE(misses(), QString());
}

void TestRecords::designFromSparseObject()
{
    // Only two keys are given. Each one missing has to leave its member at the default, which the
    // comparison with a fresh design proves.
    const DocumentDesign d =
        DocumentDesign::fromJson(QJsonObject{{"id", 7}, {"name", "Hausdesign"}});
    DocumentDesign expected;
    expected.id = 7;
    expected.name = QStringLiteral("Hausdesign");
    QVERIFY(d == expected);

    const QJsonObject written = d.toJson();
    // Without time stamps a design has 41 keys. A key added to the design changes this number, and
    // with it the 43, 41 and 42 expected in the tests below.
    QCOMPARE(written.size(), 41);
    // An invalid time stamp is left out altogether, not written as null or as empty text.
    QVERIFY(!written.contains("created_at"));
    QVERIFY(!written.contains("updated_at"));
    QCOMPARE(written.value("margin_left").toInt(), 25);
    QCOMPARE(written.value("invoice_prefix").toString(), QStringLiteral("RE-"));
    QCOMPARE(written.value("show_footer").toBool(), true);
    QVERIFY(written.value("header_line1").isString());
    // The static form has to give the same object as the member function.
    QCOMPARE(DocumentDesign::toJson(d), written);

    // Elements that are not objects count as empty ones.
    QVERIFY(DocumentDesign::fromJson(QJsonValue(3).toObject()) == DocumentDesign());
    QVERIFY(DocumentDesign::fromJson(QJsonValue(QJsonArray{1, 2}).toObject())
            == DocumentDesign());
}

// Each row reads an object holding a single key. A value of the wrong type is not converted: the
// member keeps its default, and toJson writes that default back.
void TestRecords::designTolerantReading_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QJsonValue>("expected"); // as written back by toJson

    // The text "30" is not parsed as a number, so 25 stays, the same default that
    // designFromSparseObject finds.
    QTest::newRow("int given as text") << "margin_left" << QJsonValue("30") << QJsonValue(25);
    QTest::newRow("int with fraction") << "font_size_body" << QJsonValue(10.5) << QJsonValue(11);
    // 1e10 lies above the largest int, 2147483647, and must neither wrap nor be cut down to it.
    QTest::newRow("int out of range") << "logo_width" << QJsonValue(1e10) << QJsonValue(80);
    // The reader judges the form of a value and not its sense, so a negative margin is taken over.
    QTest::newRow("int negative whole") << "margin_top" << QJsonValue(-5) << QJsonValue(-5);
    // A true is not read as 1.
    QTest::newRow("int as bool") << "header_height" << QJsonValue(true) << QJsonValue(30);
    // The number 0 does not count as false, so the flag keeps its default of true.
    QTest::newRow("flag as number") << "show_footer" << QJsonValue(0) << QJsonValue(true);
    // The text "true" does not switch the flag on; only a JSON bool is taken.
    QTest::newRow("flag as text") << "footer_show_date" << QJsonValue("true") << QJsonValue(false);
    QTest::newRow("flag false") << "is_active" << QJsonValue(false) << QJsonValue(false);
    QTest::newRow("colour not a string") << "primary_color" << QJsonValue(12)
                                         << QJsonValue("#2C5282");
    // A null under the key has the same effect as a missing key.
    QTest::newRow("prefix null") << "offer_prefix" << QJsonValue(QJsonValue::Null)
                                 << QJsonValue("AN-");
    // An empty text is still a string and so a valid choice; no default may take its place.
    QTest::newRow("prefix empty string kept") << "reminder_prefix" << QJsonValue("")
                                              << QJsonValue("");
    // The number is not turned into the text "5".
    QTest::newRow("plain text not a string") << "footer_text" << QJsonValue(5) << QJsonValue("");
    QTest::newRow("font family") << "font_family" << QJsonValue("Georgia")
                                 << QJsonValue("Georgia");
}

void TestRecords::designTolerantReading()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, value);
    QFETCH(QJsonValue, expected);

    const DocumentDesign d = DocumentDesign::fromJson(QJsonObject{{key, value}});
    // QJsonValue compares the type along with the value, so a number written as text would fail
    // here, and so would a key that toJson left out.
    QCOMPARE(d.toJson().value(key), expected);
}

void TestRecords::designTimeStamps()
{
    // This time has no zone attached and is written without a suffix, while the UTC time below
    // gets a Z. Both forms have to read back as equal times.
    const QDateTime local(QDate(2024, 5, 1), QTime(14, 30, 0));
    DocumentDesign d;
    d.created_at = local;
    d.updated_at = QDateTime(QDate(2024, 5, 2), QTime(8, 0, 0), Qt::UTC);
    const QJsonObject o = d.toJson();
    // The 41 keys of a design without time stamps, plus the two set here.
    QCOMPARE(o.size(), 43);
    QCOMPARE(o.value("created_at").toString(), QStringLiteral("2024-05-01T14:30:00"));
    QCOMPARE(o.value("updated_at").toString(), QStringLiteral("2024-05-02T08:00:00Z"));
    QVERIFY(DocumentDesign::fromJson(o) == d);

    // Neither text is a date, so both time stamps become invalid and reading goes on without an
    // error.
    const DocumentDesign bad = DocumentDesign::fromJson(
        QJsonObject{{"created_at", ""}, {"updated_at", "gestern"}});
    QVERIFY(!bad.created_at.isValid());
    QVERIFY(!bad.updated_at.isValid());
    // Being invalid, they are left out again on writing, so the unreadable texts do not survive a
    // round trip.
    QCOMPARE(bad.toJson().size(), 41);
}

void TestRecords::designRoundTrip()
{
    const DocumentDesign d = Fixtures::fullDocumentDesign();

    // Through text, as the data file carries it.
    const QByteArray text = QJsonDocument(d.toJson()).toJson();
    const DocumentDesign back = DocumentDesign::fromJson(QJsonDocument::fromJson(text).object());
    QVERIFY(back == d);
    // Without this check a fixture equal to the defaults would let a reader pass that ignores all
    // it is given.
    QVERIFY(back != DocumentDesign());
}

void TestRecords::designJsonReadByOutsideParser()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    // A machine without python3 fails this test instead of skipping it.
    if (python.isEmpty())
        QFAIL("python3 not installed");

    DocumentDesign d;
    // The quotes have to be escaped in the JSON text, and the umlaut shows whether the text is
    // valid UTF-8 to another parser.
    d.name = QStringLiteral("Zeichen \"mit\" Anführung");
    d.updated_at = QDateTime(QDate(2024, 3, 4), QTime(5, 6, 7));
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Python would otherwise choose the encoding of its output by the environment, and fromUtf8
    // below could misread the umlaut.
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    proc.setProcessEnvironment(env);
    proc.start(python,
               {QStringLiteral("-c"),
                QStringLiteral("import json,sys; o=json.load(sys.stdin); "
                               "print(len(o), o['name'], 'created_at' in o, o['updated_at'], "
                               "type(o['logo_width']).__name__, o['use_serif_font'])")});
    QVERIFY(proc.waitForStarted());
    proc.write(QJsonDocument(d.toJson()).toJson(QJsonDocument::Compact));
    // json.load reads its input to the end, so without this python would go on waiting and
    // waitForFinished would run into its timeout.
    proc.closeWriteChannel();
    QVERIFY(proc.waitForFinished());
    // Text that python cannot parse raises an exception there and ends the process with a code
    // other than 0.
    QCOMPARE(proc.exitCode(), 0);
    // 42 is 41 keys plus updated_at; created_at was not set and so is absent. Python reads 80 as
    // int but 80.0 as float, so the type shows that whole numbers are written without a fraction.
    // trimmed() removes the line break that print adds.
    QCOMPARE(QString::fromUtf8(proc.readAllStandardOutput()).trimmed(),
             QStringLiteral("42 Zeichen \"mit\" Anführung False 2024-03-04T05:06:07 int False"));
}

QUELMONT_TEST_GUILESS_MAIN(TestRecords)
#include "TestRecords.moc"
