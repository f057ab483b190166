/*
 * Exercises the reference data of a DataStore: VAT rates, city taxes, agents, payment methods,
 * letter layouts, document designs, seasonal prices and room types. A test creates its own local
 * DataStore, so ids and default marks start afresh and no test relies on another. Records go in
 * through store.reference(), which writes assigned ids back into the caller's object, and are then
 * read back by id, by name or as a list. Much of the checking concerns which record is the default
 * after an add, an update or a delete, because the rules differ from one kind of record to the
 * next.
 */
#include <QStandardPaths>
#include <QTest>

#include "model/datastore.h"
#include "model/bookingservice.h"
#include "model/demodata.h"
#include "model/referencedata.h"
#include "support/testmain.h"

namespace {

// The id is left as constructed, so saveVatRate() takes the result for a new record. percent is a
// percentage, not a fraction: 19 stands for 19 %.
VatRate rate(const QString &name, double percent, bool isDefault = false, bool locked = false)
{
    VatRate r;
    r.name = name;
    r.rate = percent;
    r.is_default = isDefault;
    r.is_locked = locked;
    return r;
}

PaymentMethod method(const QString &name, bool isDefault = false)
{
    PaymentMethod m;
    m.name = name;
    m.is_default = isDefault;
    return m;
}

// Collects the name of each marked method instead of stopping at the first. A second default
// therefore shows up as an extra entry, and a missing one as an empty list.
QStringList defaultNames(const QList<PaymentMethod> &methods)
{
    QStringList names;
    for (const PaymentMethod &m : methods) {
        if (m.is_default)
            names << m.name;
    }
    return names;
}

// Dates and prices keep their initial values, because the seasonal price test looks only at ids,
// room types and list order.
SeasonalPrice season(int id, int roomTypeId, const QString &name)
{
    SeasonalPrice s;
    s.id = id;
    s.room_type_id = roomTypeId;
    s.name = name;
    return s;
}

// Keeps the order of the list, so comparing the names also checks the order in which the seasons
// are stored.
QStringList seasonNames(const QList<SeasonalPrice> &seasons)
{
    QStringList names;
    for (const SeasonalPrice &s : seasons)
        names << s.name;
    return names;
}

} // namespace

class TestReferenceRecords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void vatRateSaveAssignsAndReplaces();
    void vatRateDefaultFlags();
    void vatRateDeleteRespectsLock();
    void vatRateForBooking_data();
    void vatRateForBooking();

    void cityTaxKeyedByExactName();

    void agentSaveStampsAndDeleteUnlinks();

    void paymentMethodSingleDefault();
    void paymentMethodDeleteMovesDefault();

    void letterLayoutIdentities();
    void documentDesignDefault();

    void seasonalPricesPerRoomType();
    void updateRoomType();
};

// Qt Test runs this before the first test. Test mode points QStandardPaths at separate
// directories, so anything stored through them stays away from the user's own data.
void TestReferenceRecords::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestReferenceRecords::vatRateSaveAssignsAndReplaces()
{
    DataStore store;
    // The filler uses up an id first, so the expected id below is not simply the first one a new
    // store hands out.
    VatRate filler = rate("x", 1);
    store.reference().saveVatRate(filler);
    // nextId() only looks ahead and does not use the id up: the save that follows must still
    // receive this very value.
    const int expectedId = store.nextId();

    VatRate r = rate("Reduziert", 7);
    QCOMPARE(store.reference().saveVatRate(r), expectedId);
    QCOMPARE(r.id, expectedId);
    QCOMPARE(store.nextId(), expectedId + 1);

    // r carries its id since the first save, so the same call now replaces the record. No id is
    // used up, and the list still holds two rates, the filler and this one.
    r.rate = 5;
    QCOMPARE(store.reference().saveVatRate(r), expectedId);
    QCOMPARE(store.nextId(), expectedId + 1);
    QCOMPARE(store.reference().vatRates().size(), 2);
    QCOMPARE(store.reference().vatRateById(expectedId)->rate, 5.0);

    // updateVatRate() only replaces. An id that is not in the store gives false instead of a new
    // record.
    VatRate unknown = rate("nope", 3);
    unknown.id = 999;
    QVERIFY(!store.reference().updateVatRate(unknown));
    r.name = QStringLiteral("Ermäßigt");
    QVERIFY(store.reference().updateVatRate(r));
    QCOMPARE(store.reference().vatRateById(r.id)->name, QStringLiteral("Ermäßigt"));
}

void TestReferenceRecords::vatRateDefaultFlags()
{
    DataStore store;
    VatRate a = rate("A", 19, true);
    VatRate b = rate("B", 7, true);
    store.reference().saveVatRate(a);
    store.reference().saveVatRate(b);
    // Saving does not touch other rates: both are marked now.
    QVERIFY(store.reference().vatRateById(a.id)->is_default);
    QVERIFY(store.reference().vatRateById(b.id)->is_default);
    // With two marked rates the one saved first wins, here a.
    QCOMPARE(store.reference().defaultVatRate()->id, a.id);

    // Unlike saving, this moves the mark: b gets it and a loses it.
    store.reference().setDefaultVatRate(b.id);
    QVERIFY(!store.reference().vatRateById(a.id)->is_default);
    QCOMPARE(store.reference().defaultVatRate()->id, b.id);

    // An unknown id still clears the existing mark, so afterwards there is no default and the
    // lookup gives null.
    store.reference().setDefaultVatRate(4711);
    QVERIFY(!store.reference().defaultVatRate());
}

void TestReferenceRecords::vatRateDeleteRespectsLock()
{
    DataStore store;
    QVERIFY(store.reference().ensureDefaultVatRates());
    // The default that ensureDefaultVatRates() creates is locked. Deleting it returns false and
    // the rate stays in the list.
    const int fullId = store.reference().defaultVatRate()->id;
    QVERIFY(!store.reference().deleteVatRate(fullId));
    QVERIFY(store.reference().vatRateById(fullId));

    VatRate own = rate("Eigene", 10, false, false);
    store.reference().saveVatRate(own);
    QVERIFY(store.reference().deleteVatRate(own.id));
    // The second delete finds nothing and returns false. The three rates left are the ones that
    // ensureDefaultVatRates() created.
    QVERIFY(!store.reference().deleteVatRate(own.id));
    QCOMPARE(store.reference().vatRates().size(), 3);

    // It is the lock that prevents deletion, not the default mark: this unlocked rate can go
    // although it is the default. No other rate inherits the mark, in contrast to payment methods.
    VatRate unlockedDefault = rate("Standard", 19, false, false);
    store.reference().saveVatRate(unlockedDefault);
    store.reference().setDefaultVatRate(unlockedDefault.id);
    QVERIFY(store.reference().deleteVatRate(unlockedDefault.id));
    QVERIFY(!store.reference().defaultVatRate());
}

// A booking's own rate wins, and 0 stands for no rate of its own. Such a booking gets the default
// of 19, or 0 if the store has no default either.
void TestReferenceRecords::vatRateForBooking_data()
{
    QTest::addColumn<double>("bookingRate");
    QTest::addColumn<bool>("withDefaults");
    QTest::addColumn<double>("expected");
    QTest::newRow("own rate") << 7.0 << true << 7.0;
    QTest::newRow("zero means default") << 0.0 << true << 19.0;
    QTest::newRow("no default rate") << 0.0 << false << 0.0;
    QTest::newRow("own rate, no default") << 7.0 << false << 7.0;
}

void TestReferenceRecords::vatRateForBooking()
{
    QFETCH(double, bookingRate);
    QFETCH(bool, withDefaults);
    QFETCH(double, expected);
    DataStore store;
    // A new store has no default VAT rate, so leaving this call out is enough to set up the rows
    // without one.
    if (withDefaults)
        store.reference().ensureDefaultVatRates();
    Booking booking;
    booking.vat_rate = bookingRate;
    QCOMPARE(store.reference().vatRateForBooking(booking), expected);
}

void TestReferenceRecords::cityTaxKeyedByExactName()
{
    DataStore store;
    CityTaxConfig berlin;
    berlin.city_name = QStringLiteral("Berlin");
    berlin.amount = 7.5;
    store.reference().saveCityTaxConfig(berlin);
    CityTaxConfig aachen;
    aachen.city_name = QStringLiteral("Aachen");
    store.reference().saveCityTaxConfig(aachen);

    // The city name is the key and is compared with its case, so "berlin" does not find "Berlin".
    QVERIFY(store.reference().cityTaxConfig(QStringLiteral("Berlin")));
    QVERIFY(!store.reference().cityTaxConfig(QStringLiteral("berlin")));

    // Same name, so the entry is replaced: still two entries, now with 5 instead of 7.5.
    berlin.amount = 5;
    store.reference().saveCityTaxConfig(berlin);
    QCOMPARE(store.reference().cityTaxConfigs().size(), 2);
    QCOMPARE(store.reference().cityTaxConfig(QStringLiteral("Berlin"))->amount, 5.0);

    // Renaming stores under the new name; the old entry stays.
    berlin.city_name = QStringLiteral("Potsdam");
    store.reference().saveCityTaxConfig(berlin);
    const QList<CityTaxConfig> all = store.reference().cityTaxConfigs();
    QCOMPARE(all.size(), 3);
    // The list comes sorted by name, not in the order of saving: Berlin was saved before Aachen.
    QCOMPARE(all.at(0).city_name, QStringLiteral("Aachen"));
    QCOMPARE(all.at(1).city_name, QStringLiteral("Berlin"));
    QCOMPARE(all.at(2).city_name, QStringLiteral("Potsdam"));

    // The result tells whether an entry was removed. The repeated call and the wrongly cased
    // "aachen" both return false, so Aachen and Potsdam remain.
    QVERIFY(store.reference().removeCityTaxConfig(QStringLiteral("Berlin")));
    QVERIFY(!store.reference().removeCityTaxConfig(QStringLiteral("Berlin")));
    QVERIFY(!store.reference().removeCityTaxConfig(QStringLiteral("aachen")));
    QCOMPARE(store.reference().cityTaxConfigs().size(), 2);
}

void TestReferenceRecords::agentSaveStampsAndDeleteUnlinks()
{
    DataStore store;
    Agent agent;
    agent.name = QStringLiteral("Reisebüro Nord");
    // An old date on purpose: saving a new agent overwrites created_at with the current time, and
    // the check below would fail if 2020 survived.
    agent.created_at = QDateTime(QDate(2020, 1, 1), QTime(8, 0));
    const int id = store.reference().saveAgent(agent);
    QCOMPARE(agent.id, id);
    QVERIFY(agent.created_at.date() == QDate::currentDate());
    QCOMPARE(store.agents().size(), 1);

    const QDateTime from(QDate(2025, 7, 1), QTime(15, 0));
    Booking booking;
    booking.agent_id = id;
    booking.commission_rate = 12.5;
    booking.start_date = from;
    booking.end_date = from.addDays(3);
    store.bookingService().addBooking(booking);
    Booking ghost;
    ghost.agent_id = 9999; // an agent that never existed
    store.bookingService().addBooking(ghost);

    // The agent is unknown, so the result is false, yet bookings that point to this id are still
    // unlinked. A dangling agent_id is thus cleaned up even without an agent to delete.
    QVERIFY(!store.reference().deleteAgent(9999));
    QCOMPARE(store.bookingService().bookingById(ghost.id)->agent_id, 0);

    // Fill the range cache first: its copies must not keep the removed agent.
    QCOMPARE(store.bookingService().bookingsInRange(from, from.addDays(3)).first().agent_id, id);
    QVERIFY(store.reference().deleteAgent(id));
    QVERIFY(!store.reference().agentById(id));
    QCOMPARE(store.bookingService().bookingById(booking.id)->agent_id, 0);
    // Only the link is cut. The agreed commission rate remains on the booking as a record of what
    // applied.
    QCOMPARE(store.bookingService().bookingById(booking.id)->commission_rate, 12.5);
    // The same range as before the delete, so an answer kept from the first query would still show
    // the old agent id here.
    const RecordSelection<Booking> inRange = store.bookingService().bookingsInRange(from, from.addDays(3));
    QCOMPARE(inRange.size(), 1);
    QCOMPARE(inRange.first().agent_id, 0);

    Agent unknown;
    unknown.id = 4242;
    QVERIFY(!store.reference().updateAgent(unknown));
}

void TestReferenceRecords::paymentMethodSingleDefault()
{
    DataStore store;
    store.reference().ensureDefaultPaymentMethods();
    QCOMPARE(defaultNames(store.paymentMethods()), QStringList{QStringLiteral("Bar")});

    // Adding a method that is marked as default takes the mark away from "Bar", so exactly one
    // name remains in the list.
    PaymentMethod card = method("Kreditkarte", true);
    card.id = 3; // ignored: always a new record
    const int before = store.nextId();
    QCOMPARE(store.reference().addPaymentMethod(card), before);
    QCOMPARE(card.id, before);
    QVERIFY(card.created_at.isValid());
    QCOMPARE(defaultNames(store.paymentMethods()), QStringList{QStringLiteral("Kreditkarte")});

    // Works on a copy of the second standard method, "EC-Karte". The store changes only when
    // updatePaymentMethod() is called, which then also clears the mark on "Kreditkarte".
    PaymentMethod ec = *store.reference().paymentMethodById(store.paymentMethods().at(1).id);
    ec.is_default = true;
    QVERIFY(store.reference().updatePaymentMethod(ec));
    QCOMPARE(defaultNames(store.paymentMethods()), QStringList{QStringLiteral("EC-Karte")});

    // Clearing the mark by an update appoints no successor, so the store may be left without a
    // default method. Only a delete passes the mark on, as the next test shows.
    ec.is_default = false;
    QVERIFY(store.reference().updatePaymentMethod(ec));
    QVERIFY(defaultNames(store.paymentMethods()).isEmpty());

    PaymentMethod unknown;
    unknown.id = 777;
    QVERIFY(!store.reference().updatePaymentMethod(unknown));
}

void TestReferenceRecords::paymentMethodDeleteMovesDefault()
{
    DataStore store;
    PaymentMethod a = method("A", true);
    PaymentMethod b = method("B");
    PaymentMethod c = method("C");
    store.reference().addPaymentMethod(a);
    store.reference().addPaymentMethod(b);
    store.reference().addPaymentMethod(c);

    // Deleting the default hands the mark to the first remaining method, B. Deleting C afterwards
    // leaves it there because C was not the default.
    QVERIFY(store.reference().deletePaymentMethod(a.id));
    QCOMPARE(defaultNames(store.paymentMethods()), QStringList{QStringLiteral("B")});
    QVERIFY(store.reference().deletePaymentMethod(c.id));
    QCOMPARE(defaultNames(store.paymentMethods()), QStringList{QStringLiteral("B")});
    // With the last method gone there is nothing to inherit the mark. The list is simply empty,
    // and a repeated delete returns false.
    QVERIFY(store.reference().deletePaymentMethod(b.id));
    QVERIFY(store.paymentMethods().isEmpty());
    QVERIFY(!store.reference().deletePaymentMethod(b.id));
}

// A layout has two identities: uid is a number that the store assigns and that is unique, while id
// is a text that several layouts may share. Updates and deletes go by uid.
void TestReferenceRecords::letterLayoutIdentities()
{
    DataStore store;
    LetterLayout first;
    first.uid = 500; // replaced by the store
    first.id = QStringLiteral("Standard");
    first.name = QStringLiteral("erste");
    const int uid1 = store.reference().addLetterLayout(first);
    QCOMPARE(first.uid, uid1);
    QVERIFY(uid1 != 500);
    QVERIFY(first.created_at.isValid());
    // The copy still carries uid1, but adding always assigns a fresh uid. Both layouts now share
    // the text id "Standard".
    LetterLayout second = first;
    second.name = QStringLiteral("zweite");
    const int uid2 = store.reference().addLetterLayout(second);
    QCOMPARE(uid2, uid1 + 1);

    // The text id is matched with its case. Where two layouts share it, the one added first is
    // returned.
    QVERIFY(!store.reference().letterLayoutById(QStringLiteral("standard")));
    QCOMPARE(store.reference().letterLayoutById(QStringLiteral("Standard"))->name, QStringLiteral("erste"));

    second.footer_text = QStringLiteral("Fuß");
    // A stale time on purpose: the update must replace it with the current one.
    second.updated_at = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    QVERIFY(store.reference().updateLetterLayout(second));
    QCOMPARE(store.reference().letterLayoutByUid(uid2)->footer_text, QStringLiteral("Fuß"));
    QVERIFY(store.reference().letterLayoutByUid(uid2)->updated_at.date() == QDate::currentDate());

    QVERIFY(store.reference().deleteLetterLayout(uid1));
    QVERIFY(!store.reference().deleteLetterLayout(uid1));
    // With the first layout gone, the same text id now leads to the second.
    QCOMPARE(store.reference().letterLayoutById(QStringLiteral("Standard"))->name, QStringLiteral("zweite"));
    QCOMPARE(store.letterLayouts().size(), 1);
    LetterLayout gone;
    gone.uid = uid1;
    QVERIFY(!store.reference().updateLetterLayout(gone));
}

void TestReferenceRecords::documentDesignDefault()
{
    DataStore store;
    // Without any design the lookup gives null, so callers have to check the pointer before using
    // it.
    QVERIFY(!store.reference().defaultDocumentTemplate());

    DocumentDesign a;
    a.name = QStringLiteral("A");
    store.reference().addDocumentTemplate(a);
    QVERIFY(a.is_default); // the first design becomes the default
    DocumentDesign b;
    b.name = QStringLiteral("B");
    store.reference().addDocumentTemplate(b);
    QVERIFY(!b.is_default);
    QCOMPARE(store.reference().defaultDocumentTemplate()->id, a.id);

    // Updating the default with the flag cleared leaves none marked.
    DocumentDesign changed = *store.reference().documentTemplateById(a.id);
    changed.is_default = false;
    QVERIFY(store.reference().updateDocumentTemplate(changed));
    QVERIFY(!store.reference().documentTemplateById(a.id)->is_default);
    QVERIFY(!store.reference().documentTemplateById(b.id)->is_default);
    QCOMPARE(store.reference().defaultDocumentTemplate()->id, a.id); // falls back to the first

    // Marking b through an update makes it the only default, as does adding the marked design c
    // below.
    changed = *store.reference().documentTemplateById(b.id);
    changed.is_default = true;
    QVERIFY(store.reference().updateDocumentTemplate(changed));
    QCOMPARE(store.reference().defaultDocumentTemplate()->id, b.id);

    DocumentDesign c;
    c.is_default = true;
    store.reference().addDocumentTemplate(c);
    QVERIFY(!store.reference().documentTemplateById(b.id)->is_default);
    QCOMPARE(store.reference().defaultDocumentTemplate()->id, c.id);

    // The mark goes to the first design in the list, a, and not back to b, which was the default
    // before c.
    QVERIFY(store.reference().deleteDocumentTemplate(c.id));
    QVERIFY(store.reference().documentTemplateById(a.id)->is_default); // first remaining
    QVERIFY(!store.reference().deleteDocumentTemplate(c.id));
    DocumentDesign unknown;
    unknown.id = 999;
    QVERIFY(!store.reference().updateDocumentTemplate(unknown));
}

void TestReferenceRecords::seasonalPricesPerRoomType()
{
    DataStore store;
    // Ids start at 1 in an empty list and otherwise follow the highest one in use. With 3, 8, 1
    // and 2 stored the next is 9, wherever the 8 stands in the list.
    QCOMPARE(store.reference().nextSeasonalPriceId(), 1);

    store.reference().setSeasonalPrices({season(3, 1, "A"), season(8, 2, "B"), season(1, 1, "C"),
                             season(2, 2, "D")});
    QCOMPARE(store.reference().nextSeasonalPriceId(), 9);

    // Replaces only the seasons of room type 2: B and D go, A and C keep their order, and the new
    // ones are appended at the end.
    store.reference().setSeasonalPricesForRoomType(2, {season(9, 2, "X"), season(10, 2, "Y")});
    QCOMPARE(seasonNames(store.reference().seasonalPrices()), (QStringList{"A", "C", "X", "Y"}));
    QCOMPARE(seasonNames(store.reference().seasonalPricesForRoomType(2)), (QStringList{"X", "Y"}));
    QCOMPARE(seasonNames(store.reference().seasonalPricesForRoomType(1)), (QStringList{"A", "C"}));

    // An empty list removes all seasons of room type 1 and leaves those of type 2 alone.
    store.reference().setSeasonalPricesForRoomType(1, {});
    QCOMPARE(seasonNames(store.reference().seasonalPrices()), (QStringList{"X", "Y"}));
    QVERIFY(store.reference().seasonalPricesForRoomType(7).isEmpty());
}

void TestReferenceRecords::updateRoomType()
{
    DataStore store;
    // The demo data supplies the room types. The third of them is the suite, which the name check
    // below confirms.
    DemoData(store).load();
    RoomType suite = store.roomTypes().at(2);
    // setBasePrice() takes whole currency units and base_price holds cents, so 249.0 is stored as
    // 24900.
    suite.setBasePrice(249.0);
    QVERIFY(store.reference().updateRoomType(suite));
    QCOMPARE(store.roomTypes().at(2).base_price, qint64(24900));
    QCOMPARE(store.roomTypes().at(2).name, QStringLiteral("Suite"));
    suite.id = 4242;
    QVERIFY(!store.reference().updateRoomType(suite));
}

// A class with Q_OBJECT in a .cpp file needs moc's output included after its definition, hence the
// .moc line that follows.
QUELMONT_TEST_GUILESS_MAIN(TestReferenceRecords)
#include "TestReferenceRecords.moc"
