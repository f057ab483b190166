#include <QtTest>

#include "model/datastore.h"

namespace {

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

QStringList defaultNames(const QList<PaymentMethod> &methods)
{
    QStringList names;
    for (const PaymentMethod &m : methods) {
        if (m.is_default)
            names << m.name;
    }
    return names;
}

SeasonalPrice season(int id, int roomTypeId, const QString &name)
{
    SeasonalPrice s;
    s.id = id;
    s.room_type_id = roomTypeId;
    s.name = name;
    return s;
}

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

void TestReferenceRecords::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestReferenceRecords::vatRateSaveAssignsAndReplaces()
{
    DataStore store;
    VatRate filler = rate("x", 1);
    store.saveVatRate(filler);
    const int expectedId = store.nextId();

    VatRate r = rate("Reduziert", 7);
    QCOMPARE(store.saveVatRate(r), expectedId);
    QCOMPARE(r.id, expectedId);
    QCOMPARE(store.nextId(), expectedId + 1);

    r.rate = 5;
    QCOMPARE(store.saveVatRate(r), expectedId);
    QCOMPARE(store.nextId(), expectedId + 1);
    QCOMPARE(store.vatRates().size(), 2);
    QCOMPARE(store.vatRateById(expectedId)->rate, 5.0);

    VatRate unknown = rate("nope", 3);
    unknown.id = 999;
    QVERIFY(!store.updateVatRate(unknown));
    r.name = QStringLiteral("Ermäßigt");
    QVERIFY(store.updateVatRate(r));
    QCOMPARE(store.vatRateById(r.id)->name, QStringLiteral("Ermäßigt"));
}

void TestReferenceRecords::vatRateDefaultFlags()
{
    DataStore store;
    VatRate a = rate("A", 19, true);
    VatRate b = rate("B", 7, true);
    store.saveVatRate(a);
    store.saveVatRate(b);
    // Saving does not touch other rates: both are marked now.
    QVERIFY(store.vatRateById(a.id)->is_default);
    QVERIFY(store.vatRateById(b.id)->is_default);
    QCOMPARE(store.defaultVatRate()->id, a.id);

    store.setDefaultVatRate(b.id);
    QVERIFY(!store.vatRateById(a.id)->is_default);
    QCOMPARE(store.defaultVatRate()->id, b.id);

    store.setDefaultVatRate(4711);
    QVERIFY(!store.defaultVatRate());
}

void TestReferenceRecords::vatRateDeleteRespectsLock()
{
    DataStore store;
    QVERIFY(store.ensureDefaultVatRates());
    const int fullId = store.defaultVatRate()->id;
    QVERIFY(!store.deleteVatRate(fullId));
    QVERIFY(store.vatRateById(fullId));

    VatRate own = rate("Eigene", 10, false, false);
    store.saveVatRate(own);
    QVERIFY(store.deleteVatRate(own.id));
    QVERIFY(!store.deleteVatRate(own.id));
    QCOMPARE(store.vatRates().size(), 3);

    VatRate unlockedDefault = rate("Standard", 19, false, false);
    store.saveVatRate(unlockedDefault);
    store.setDefaultVatRate(unlockedDefault.id);
    QVERIFY(store.deleteVatRate(unlockedDefault.id));
    QVERIFY(!store.defaultVatRate());
}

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
    if (withDefaults)
        store.ensureDefaultVatRates();
    Booking booking;
    booking.vat_rate = bookingRate;
    QCOMPARE(store.vatRateForBooking(booking), expected);
}

void TestReferenceRecords::cityTaxKeyedByExactName()
{
    DataStore store;
    CityTaxConfig berlin;
    berlin.city_name = QStringLiteral("Berlin");
    berlin.amount = 7.5;
    store.saveCityTaxConfig(berlin);
    CityTaxConfig aachen;
    aachen.city_name = QStringLiteral("Aachen");
    store.saveCityTaxConfig(aachen);

    QVERIFY(store.cityTaxConfig(QStringLiteral("Berlin")));
    QVERIFY(!store.cityTaxConfig(QStringLiteral("berlin")));

    berlin.amount = 5;
    store.saveCityTaxConfig(berlin);
    QCOMPARE(store.cityTaxConfigs().size(), 2);
    QCOMPARE(store.cityTaxConfig(QStringLiteral("Berlin"))->amount, 5.0);

    // Renaming stores under the new name; the old entry stays.
    berlin.city_name = QStringLiteral("Potsdam");
    store.saveCityTaxConfig(berlin);
    const QList<CityTaxConfig> all = store.cityTaxConfigs();
    QCOMPARE(all.size(), 3);
    QCOMPARE(all.at(0).city_name, QStringLiteral("Aachen"));
    QCOMPARE(all.at(1).city_name, QStringLiteral("Berlin"));
    QCOMPARE(all.at(2).city_name, QStringLiteral("Potsdam"));

    QVERIFY(store.removeCityTaxConfig(QStringLiteral("Berlin")));
    QVERIFY(!store.removeCityTaxConfig(QStringLiteral("Berlin")));
    QVERIFY(!store.removeCityTaxConfig(QStringLiteral("aachen")));
    QCOMPARE(store.cityTaxConfigs().size(), 2);
}

void TestReferenceRecords::agentSaveStampsAndDeleteUnlinks()
{
    DataStore store;
    Agent agent;
    agent.name = QStringLiteral("Reisebüro Nord");
    agent.created_at = QDateTime(QDate(2020, 1, 1), QTime(8, 0));
    const int id = store.saveAgent(agent);
    QCOMPARE(agent.id, id);
    QVERIFY(agent.created_at.date() == QDate::currentDate());
    QCOMPARE(store.agents().size(), 1);

    const QDateTime from(QDate(2025, 7, 1), QTime(15, 0));
    Booking booking;
    booking.agent_id = id;
    booking.commission_rate = 12.5;
    booking.start_date = from;
    booking.end_date = from.addDays(3);
    store.addBooking(booking);
    Booking ghost;
    ghost.agent_id = 9999; // an agent that never existed
    store.addBooking(ghost);

    QVERIFY(!store.deleteAgent(9999));
    QCOMPARE(store.bookingById(ghost.id)->agent_id, 0);

    // Fill the range cache first: its copies must not keep the removed agent.
    QCOMPARE(store.bookingsInRange(from, from.addDays(3)).first().agent_id, id);
    QVERIFY(store.deleteAgent(id));
    QVERIFY(!store.agentById(id));
    QCOMPARE(store.bookingById(booking.id)->agent_id, 0);
    QCOMPARE(store.bookingById(booking.id)->commission_rate, 12.5);
    const QList<Booking> inRange = store.bookingsInRange(from, from.addDays(3));
    QCOMPARE(inRange.size(), 1);
    QCOMPARE(inRange.first().agent_id, 0);

    Agent unknown;
    unknown.id = 4242;
    QVERIFY(!store.updateAgent(unknown));
}

void TestReferenceRecords::paymentMethodSingleDefault()
{
    DataStore store;
    store.ensureDefaultPaymentMethods();
    QCOMPARE(defaultNames(store.paymentMethods()), QStringList{QStringLiteral("Bar")});

    PaymentMethod card = method("Kreditkarte", true);
    card.id = 3; // ignored: always a new record
    const int before = store.nextId();
    QCOMPARE(store.addPaymentMethod(card), before);
    QCOMPARE(card.id, before);
    QVERIFY(card.created_at.isValid());
    QCOMPARE(defaultNames(store.paymentMethods()), QStringList{QStringLiteral("Kreditkarte")});

    PaymentMethod ec = *store.paymentMethodById(store.paymentMethods().at(1).id);
    ec.is_default = true;
    QVERIFY(store.updatePaymentMethod(ec));
    QCOMPARE(defaultNames(store.paymentMethods()), QStringList{QStringLiteral("EC-Karte")});

    ec.is_default = false;
    QVERIFY(store.updatePaymentMethod(ec));
    QVERIFY(defaultNames(store.paymentMethods()).isEmpty());

    PaymentMethod unknown;
    unknown.id = 777;
    QVERIFY(!store.updatePaymentMethod(unknown));
}

void TestReferenceRecords::paymentMethodDeleteMovesDefault()
{
    DataStore store;
    PaymentMethod a = method("A", true);
    PaymentMethod b = method("B");
    PaymentMethod c = method("C");
    store.addPaymentMethod(a);
    store.addPaymentMethod(b);
    store.addPaymentMethod(c);

    QVERIFY(store.deletePaymentMethod(a.id));
    QCOMPARE(defaultNames(store.paymentMethods()), QStringList{QStringLiteral("B")});
    QVERIFY(store.deletePaymentMethod(c.id));
    QCOMPARE(defaultNames(store.paymentMethods()), QStringList{QStringLiteral("B")});
    QVERIFY(store.deletePaymentMethod(b.id));
    QVERIFY(store.paymentMethods().isEmpty());
    QVERIFY(!store.deletePaymentMethod(b.id));
}

void TestReferenceRecords::letterLayoutIdentities()
{
    DataStore store;
    LetterLayout first;
    first.uid = 500; // replaced by the store
    first.id = QStringLiteral("Standard");
    first.name = QStringLiteral("erste");
    const int uid1 = store.addLetterLayout(first);
    QCOMPARE(first.uid, uid1);
    QVERIFY(uid1 != 500);
    QVERIFY(first.created_at.isValid());
    LetterLayout second = first;
    second.name = QStringLiteral("zweite");
    const int uid2 = store.addLetterLayout(second);
    QCOMPARE(uid2, uid1 + 1);

    QVERIFY(!store.letterLayoutById(QStringLiteral("standard")));
    QCOMPARE(store.letterLayoutById(QStringLiteral("Standard"))->name, QStringLiteral("erste"));

    second.footer_text = QStringLiteral("Fuß");
    second.updated_at = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    QVERIFY(store.updateLetterLayout(second));
    QCOMPARE(store.letterLayoutByUid(uid2)->footer_text, QStringLiteral("Fuß"));
    QVERIFY(store.letterLayoutByUid(uid2)->updated_at.date() == QDate::currentDate());

    QVERIFY(store.deleteLetterLayout(uid1));
    QVERIFY(!store.deleteLetterLayout(uid1));
    QCOMPARE(store.letterLayoutById(QStringLiteral("Standard"))->name, QStringLiteral("zweite"));
    QCOMPARE(store.letterLayouts().size(), 1);
    LetterLayout gone;
    gone.uid = uid1;
    QVERIFY(!store.updateLetterLayout(gone));
}

void TestReferenceRecords::documentDesignDefault()
{
    DataStore store;
    QVERIFY(!store.defaultDocumentTemplate());

    DocumentDesign a;
    a.name = QStringLiteral("A");
    store.addDocumentTemplate(a);
    QVERIFY(a.is_default); // the first design becomes the default
    DocumentDesign b;
    b.name = QStringLiteral("B");
    store.addDocumentTemplate(b);
    QVERIFY(!b.is_default);
    QCOMPARE(store.defaultDocumentTemplate()->id, a.id);

    // Updating the default with the flag cleared leaves none marked.
    DocumentDesign changed = *store.documentTemplateById(a.id);
    changed.is_default = false;
    QVERIFY(store.updateDocumentTemplate(changed));
    QVERIFY(!store.documentTemplateById(a.id)->is_default);
    QVERIFY(!store.documentTemplateById(b.id)->is_default);
    QCOMPARE(store.defaultDocumentTemplate()->id, a.id); // falls back to the first

    changed = *store.documentTemplateById(b.id);
    changed.is_default = true;
    QVERIFY(store.updateDocumentTemplate(changed));
    QCOMPARE(store.defaultDocumentTemplate()->id, b.id);

    DocumentDesign c;
    c.is_default = true;
    store.addDocumentTemplate(c);
    QVERIFY(!store.documentTemplateById(b.id)->is_default);
    QCOMPARE(store.defaultDocumentTemplate()->id, c.id);

    QVERIFY(store.deleteDocumentTemplate(c.id));
    QVERIFY(store.documentTemplateById(a.id)->is_default); // first remaining
    QVERIFY(!store.deleteDocumentTemplate(c.id));
    DocumentDesign unknown;
    unknown.id = 999;
    QVERIFY(!store.updateDocumentTemplate(unknown));
}

void TestReferenceRecords::seasonalPricesPerRoomType()
{
    DataStore store;
    QCOMPARE(store.nextSeasonalPriceId(), 1);

    store.setSeasonalPrices({season(3, 1, "A"), season(8, 2, "B"), season(1, 1, "C"),
                             season(2, 2, "D")});
    QCOMPARE(store.nextSeasonalPriceId(), 9);

    store.setSeasonalPricesForRoomType(2, {season(9, 2, "X"), season(10, 2, "Y")});
    QCOMPARE(seasonNames(store.seasonalPrices()), (QStringList{"A", "C", "X", "Y"}));
    QCOMPARE(seasonNames(store.seasonalPricesForRoomType(2)), (QStringList{"X", "Y"}));
    QCOMPARE(seasonNames(store.seasonalPricesForRoomType(1)), (QStringList{"A", "C"}));

    store.setSeasonalPricesForRoomType(1, {});
    QCOMPARE(seasonNames(store.seasonalPrices()), (QStringList{"X", "Y"}));
    QVERIFY(store.seasonalPricesForRoomType(7).isEmpty());
}

void TestReferenceRecords::updateRoomType()
{
    DataStore store;
    store.loadDemoData();
    RoomType suite = store.roomTypes().at(2);
    suite.setBasePrice(249.0);
    QVERIFY(store.updateRoomType(suite));
    QCOMPARE(store.roomTypes().at(2).base_price, qint64(24900));
    QCOMPARE(store.roomTypes().at(2).name, QStringLiteral("Suite"));
    suite.id = 4242;
    QVERIFY(!store.updateRoomType(suite));
}

QTEST_GUILESS_MAIN(TestReferenceRecords)
#include "TestReferenceRecords.moc"
