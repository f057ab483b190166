/*
 * Turns the quick-start wizard's answers into records and checks what ends up in the DataStore.
 * housePlan() supplies a complete set of answers; a case changes the fields it is about, passes
 * the plan to QuickStartRules::apply() and reads the store and the returned ids. One counter hands
 * out the ids in the order property, room types, rooms, guest, booking, so fixed ids such as 7 for
 * the guest hold only for an empty store and a plan with two types and three rooms. The later
 * cases cover what apply() derives besides records: VAT rates, the sender and the bank details on
 * invoices.
 */
#include "onboarding/quickstartplan.h"
#include "support/testmain.h"

#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"

#include <QTest>

namespace {

// A fixed day keeps the expected dates independent of the day the test runs.
const QDate Arrival(2025, 7, 10);

// Two room types, three rooms and a new guest: the wizard's common path.
QuickStartPlan housePlan()
{
    QuickStartPlan plan;
    // The blanks around this and other texts are deliberate: the stored values are expected
    // without them.
    plan.propertyName = QStringLiteral("  Hotel Seeblick ");
    plan.street = QStringLiteral(" Uferweg 3");
    plan.zip = QStringLiteral("82211 ");
    plan.city = QStringLiteral(" Herrsching");
    // Vienna rather than Berlin, so the plain plan brings no German VAT rates and gives the sender
    // the country AT.
    plan.timezone = QStringLiteral("Europe/Vienna");
    plan.taxNumber = QStringLiteral(" 143/123/45678 ");
    // Cells are texts as they stand in the wizard's table: name, base capacity, maximum capacity,
    // price per night.
    plan.roomTypes = {{"Einzelzimmer", "1", "1", "89.00 €"}, {"Doppelzimmer", "2", "3", "99.00 €"}};
    // Name, room type by its name, floor. A floor of "-" means none and is stored as an empty
    // text.
    plan.rooms = {{"101", "Einzelzimmer", "1"}, {"102", "Doppelzimmer", "-"}, {"201", "Doppelzimmer", "2"}};
    // Counted from 0, so row 1 is room 102, a Doppelzimmer at 99.00 €.
    plan.bookingRoomRow = 1;
    plan.arrival = Arrival;
    plan.departure = Arrival.addDays(3);
    plan.adults = 2;
    plan.children = 1;
    plan.lastName = QStringLiteral(" Muster ");
    plan.firstName = QStringLiteral("Erika");
    plan.email = QStringLiteral(" erika@example.org ");
    plan.isCompany = true;
    plan.companyName = QStringLiteral(" Muster GmbH ");
    return plan;
}

} // namespace

class TestQuickStartRules : public QObject
{
    Q_OBJECT

private slots:
    void emptyModelGetsIdsInOrder();
    void cellReadings_data();
    void cellReadings();
    void roomTypeMatching();
    void guestAndBooking_data();
    void guestAndBooking();
    void recordsAlreadyThereStayAsTheyAre();
    void aGermanHouseGetsTheGermanRates();
    void houseBecomesTheSender();
    void senderCountryFollowsTheTimeZone_data();
    void senderCountryFollowsTheTimeZone();
    void accountBecomesTheInvoicesBankDetails_data();
    void accountBecomesTheInvoicesBankDetails();
};

// With the counter at 1, the property takes 1, the two types 2 and 3, the three rooms 4 to 6, the
// guest 7 and the booking 8. A change in the order of creation shows up here first.
void TestQuickStartRules::emptyModelGetsIdsInOrder()
{
    DataStore store;
    const QuickStartResult result = QuickStartRules::apply(store, housePlan());

    QCOMPARE(result.propertyId, 1);
    QCOMPARE(result.roomTypeIds, (QList<int>{2, 3}));
    QCOMPARE(result.roomIds, (QList<int>{4, 5, 6}));
    QCOMPARE(result.guestId, 7);
    QCOMPARE(result.bookingId, 8);
    // The booking took the counter's value itself: the next record gets 9.
    QCOMPARE(store.nextId(), 9);

    const Property property = store.properties().first();
    QCOMPARE(property.name, QStringLiteral("Hotel Seeblick"));
    QCOMPARE(property.street, QStringLiteral("Uferweg 3"));
    QCOMPARE(property.zip, QStringLiteral("82211"));
    QCOMPARE(property.city, QStringLiteral("Herrsching"));
    QCOMPARE(property.timezone, QStringLiteral("Europe/Vienna"));
    QCOMPARE(property.check_in_from, QTime(15, 0)); // the record's defaults stay

    const RoomType *doubleRoom = store.reference().roomTypeById(3);
    QCOMPARE(doubleRoom->name, QStringLiteral("Doppelzimmer"));
    QCOMPARE(doubleRoom->base_capacity, 2);
    QCOMPARE(doubleRoom->max_capacity, 3);
    // Prices are whole cents: "99.00 €" becomes 9900.
    QCOMPARE(doubleRoom->base_price, qint64(9900));
    QVERIFY(doubleRoom->code.isEmpty());

    const Room *room102 = store.reference().roomById(5);
    QCOMPARE(room102->name, QStringLiteral("102"));
    QCOMPARE(room102->room_type_id, 3);
    QCOMPARE(room102->property_id, 1);
    QVERIFY(room102->floor.isEmpty());
    // The building is filled from the trimmed property name, as the plan has no field for it.
    QCOMPARE(room102->building, QStringLiteral("Hotel Seeblick"));
    QCOMPARE(store.reference().roomById(4)->room_type_id, 2);

    const Guest *guest = store.guestService().guestById(7);
    QCOMPARE(guest->last_name, QStringLiteral("Muster"));
    QCOMPARE(guest->email, QStringLiteral("erika@example.org"));
    QCOMPARE(guest->company_name, QStringLiteral("Muster GmbH"));
    QVERIFY(guest->is_company);

    const Booking *booking = store.bookingService().bookingById(8);
    QCOMPARE(booking->room_id, 5);
    QCOMPARE(booking->guest_id, 7);
    // The plan holds dates only. The time of arrival is 15:00, the same as the property's default
    // check-in, and the departure is set to 11:00.
    QCOMPARE(booking->start_date, QDateTime(Arrival, QTime(15, 0)));
    QCOMPARE(booking->end_date, QDateTime(Arrival.addDays(3), QTime(11, 0)));
    QCOMPARE(booking->status, BookingStatus::Confirmed);
    QCOMPARE(booking->adults, 2);
    QCOMPARE(booking->children, 1);
    // Taken over from the room's type: row 1 is room 102, its type is Doppelzimmer, and that costs
    // 9900 cents.
    QCOMPARE(booking->price_per_night, qint64(9900));
    QVERIFY(booking->created_at.isValid());
}

// Each row gives one capacity text and one price text with the numbers they must turn into. Text
// that cannot be read counts as 0 and does not stop the plan from being applied.
void TestQuickStartRules::cellReadings_data()
{
    QTest::addColumn<QString>("capacityCell");
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QString>("priceCell");
    QTest::addColumn<qint64>("cents");

    // With a comma present the point only groups thousands: "1.299,00 €" is 1299 euros, so 129900
    // cents.
    QTest::newRow("as the table writes them") << "2" << 2 << "1.299,00 €" << qint64(129900);
    QTest::newRow("edited to words") << "zwei" << 0 << "teuer" << qint64(0);
    // A capacity has to be a whole number: "2,5" is not cut down to 2 but gives 0.
    QTest::newRow("decimal comma, no capacity fraction") << "2,5" << 0 << "12,50 €" << qint64(1250);
    QTest::newRow("empty") << "" << 0 << "" << qint64(0);
    // Without a comma the point is the decimal sign, and one decimal is enough: "150.5" is 150
    // euros and 50 cents.
    QTest::newRow("point form without sign") << "4" << 4 << "150.5" << qint64(15050);
    QTest::newRow("sign without blank") << "1" << 1 << "80€" << qint64(8000);
}

void TestQuickStartRules::cellReadings()
{
    QFETCH(QString, capacityCell);
    QFETCH(int, capacity);
    QFETCH(QString, priceCell);
    QFETCH(qint64, cents);

    QuickStartPlan plan = housePlan();
    // The same cell serves as base and maximum capacity, so both columns are read by one row of
    // data.
    plan.roomTypes = {{"Typ", capacityCell, capacityCell, priceCell}};
    plan.rooms = {{"1", "Typ", "-"}};
    // The plan now has a single room, so the row from housePlan(), 1, would point past the end.
    plan.bookingRoomRow = 0;
    DataStore store;
    const QuickStartResult result = QuickStartRules::apply(store, plan);
    const RoomType *type = store.reference().roomTypeById(result.roomTypeIds.first());
    QCOMPARE(type->base_capacity, capacity);
    QCOMPARE(type->max_capacity, capacity);
    QCOMPARE(type->base_price, cents);
    // The booking copies the price, so a misread cell would reach the bill as well.
    QCOMPARE(store.bookingService().bookingById(result.bookingId)->price_per_night, cents);
}

void TestQuickStartRules::roomTypeMatching()
{
    DataStore store;
    RoomType older;
    older.name = QStringLiteral("Suite");
    // Added before the plan is applied, so that room 3 below can name a type that exists but was
    // not made by this run.
    store.reference().addRoomType(older);

    QuickStartPlan plan = housePlan();
    // Two types with one name and different prices: both are created, and rooms that use the name
    // must get the first.
    plan.roomTypes = {{"Doppelzimmer", "2", "2", "99.00 €"}, {"Doppelzimmer", "2", "2", "120.00 €"}};
    plan.rooms = {{"1", "Doppelzimmer", "1"}, {"2", "", "1"}, {"3", "Suite", "1"}, {"4", "doppelzimmer", "1"}};
    // Row 1 is the room with the empty type name, which is what leaves the booking without a
    // price.
    plan.bookingRoomRow = 1;
    const QuickStartResult result = QuickStartRules::apply(store, plan);

    // Of equal names the first made here; an empty, unknown or
    // differently written name, or a type the model had before, gives none.
    QCOMPARE(store.reference().roomById(result.roomIds.at(0))->room_type_id, result.roomTypeIds.first());
    // Rows 1 to 3 are the empty name, the older "Suite" and the lower-case "doppelzimmer"; a type
    // id of 0 means no type.
    for (int row = 1; row < 4; ++row)
        QCOMPARE(store.reference().roomById(result.roomIds.at(row))->room_type_id, 0);
    // A room without a type leaves the booking without a price.
    QCOMPARE(store.bookingService().bookingById(result.bookingId)->price_per_night, qint64(0));
}

void TestQuickStartRules::guestAndBooking_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<int>("existingId");
    QTest::addColumn<int>("nights");
    QTest::addColumn<bool>("guestMade");
    QTest::addColumn<int>("bookingGuest"); // 0: no booking

    // A new guest gets id 7 because the property, two types and three rooms have used 1 to 6.
    QTest::newRow("new guest") << "new" << "Erika" << "Muster" << 0 << 3 << true << 7;
    // One of the two names is enough for a guest; the blank last name is stored as an empty text.
    QTest::newRow("first name only") << "new" << "Erika" << "  " << 0 << 3 << true << 7;
    QTest::newRow("no name: no guest, no booking") << "new" << " " << "" << 0 << 3 << false << 0;
    QTest::newRow("existing, none to choose") << "existing" << "Erika" << "Muster" << 0 << 3 << false << 0;
    // Guest 77 is not in the store. The booking takes the id as given, and no guest record is made
    // for it.
    QTest::newRow("existing, taken as it is") << "existing" << "" << "" << 77 << 3 << false << 77;
    QTest::newRow("unknown mode") << "other" << "Erika" << "Muster" << 0 << 3 << false << 0;
    // A stay that would end before it starts is never stored.
    QTest::newRow("departure on the arrival day") << "new" << "Erika" << "Muster" << 0 << 0 << true << 0;
    // The guest is still created when the dates are wrong; only the booking is left out.
    QTest::newRow("departure before the arrival") << "new" << "Erika" << "Muster" << 0 << -2 << true << 0;
    QTest::newRow("existing guest, departure before") << "existing" << "" << "" << 77 << -1 << false << 0;
}

void TestQuickStartRules::guestAndBooking()
{
    QFETCH(QString, mode);
    QFETCH(QString, firstName);
    QFETCH(QString, lastName);
    QFETCH(int, existingId);
    QFETCH(int, nights);
    QFETCH(bool, guestMade);
    QFETCH(int, bookingGuest);

    // housePlan() leaves guestMode at its default, so every row sets it explicitly.
    QuickStartPlan plan = housePlan();
    plan.guestMode = mode;
    plan.firstName = firstName;
    plan.lastName = lastName;
    plan.existingGuestId = existingId;
    plan.departure = Arrival.addDays(nights);
    DataStore store;
    const QuickStartResult result = QuickStartRules::apply(store, plan);

    QCOMPARE(store.guestCount(), guestMade ? 1 : 0);
    // An existing guest is not reported here: the result's guestId stays 0 unless this run made
    // the guest.
    QCOMPARE(result.guestId, guestMade ? 7 : 0);
    if (guestMade)
        QCOMPARE(store.guests().first().last_name, lastName.trimmed());
    // bookingGuest serves as a flag as well as an id: 0 expects an empty booking list, any other
    // value exactly one booking.
    QCOMPARE(store.bookingCount(), bookingGuest ? 1 : 0);
    QCOMPARE(result.bookingId != 0, bookingGuest != 0);
    if (bookingGuest)
        QCOMPARE(store.bookings().first().guest_id, bookingGuest);
    // The rest of the house is made in every case.
    QCOMPARE(store.roomCount(), 3);
}

void TestQuickStartRules::recordsAlreadyThereStayAsTheyAre()
{
    DataStore store;
    Property older;
    older.name = QStringLiteral("Altbau");
    store.reference().addProperty(older);
    Room oldRoom;
    oldRoom.name = QStringLiteral("A1");
    store.reference().addRoom(oldRoom);
    // The older property and room have already drawn ids, so the expected ones are counted from
    // here instead of from 1.
    const int before = store.nextId();

    const QuickStartResult result = QuickStartRules::apply(store, housePlan());
    QCOMPARE(result.propertyId, before);
    // The property takes before itself, the types +1 and +2, the rooms +3 to +5, the guest +6 and
    // so the booking +7.
    QCOMPARE(result.bookingId, before + 7);
    QCOMPARE(store.properties().size(), 2);
    QCOMPARE(store.properties().first(), older);
    // Relies on addRoom() having written the new id into oldRoom; the whole record is then
    // compared, not just its name.
    QCOMPARE(*store.reference().roomById(oldRoom.id), oldRoom);
    // One room from before and three from the plan.
    QCOMPARE(store.roomCount(), 4);
}

void TestQuickStartRules::aGermanHouseGetsTheGermanRates()
{
    QuickStartPlan plan = housePlan();
    // The time zone alone decides here: the rest of the plan is the same as for the house that
    // gets no rates.
    plan.timezone = QStringLiteral("Europe/Berlin");
    DataStore german;
    const QuickStartResult result = QuickStartRules::apply(german, plan);
    QCOMPARE(german.reference().vatRates().size(), 3);
    // Two different questions: the default rate is the one for lodging, 7 %, while the standard
    // rate is 19 %.
    QCOMPARE(german.reference().defaultVatRate()->rate, 7.0);
    QCOMPARE(german.reference().standardVatRate(), 19.0);
    // The first stay is billed at the lodging rate, not at 0 %.
    const Booking *first = german.bookingService().bookingById(result.bookingId);
    // Stops the case before the pointer is used if no booking was made.
    QVERIFY(first);
    QCOMPARE(german.reference().vatRateForBooking(*first), 7.0);

    // A house elsewhere, or one with rates of its own, keeps its table.
    DataStore austrian;
    QuickStartRules::apply(austrian, housePlan());
    QVERIFY(austrian.reference().vatRates().isEmpty());
    DataStore own;
    VatRate rate;
    rate.name = QStringLiteral("Eigener Satz");
    rate.rate = 10.0;
    own.reference().saveVatRate(rate);
    // This plan is still the one for Berlin, so only the rate already in the table can keep the
    // German ones out.
    QuickStartRules::apply(own, plan);
    QCOMPARE(own.reference().vatRates().size(), 1);
}

void TestQuickStartRules::houseBecomesTheSender()
{
    DataStore store;
    QuickStartRules::apply(store, housePlan());
    QVariantMap sender = store.settings(ModelData::SenderSettings);
    QCOMPARE(sender.value("company").toString(), QStringLiteral("Hotel Seeblick"));
    QCOMPARE(sender.value("street").toString(), QStringLiteral("Uferweg 3"));
    QCOMPARE(sender.value("zip").toString(), QStringLiteral("82211"));
    QCOMPARE(sender.value("city").toString(), QStringLiteral("Herrsching"));
    QCOMPARE(sender.value("tax_number").toString(), QStringLiteral("143/123/45678"));
    QVERIFY(!sender.contains("tax_id")); // not given: not written

    // A sender the user already entered stays; only empty keys are filled.
    DataStore entered;
    // Company and tax_id are filled beforehand and the city is not, so one run shows both a value
    // kept and a gap filled.
    entered.setSettings(ModelData::SenderSettings, {{"company", "Seeblick OHG"}, {"tax_id", "DE811111111"}});
    QuickStartPlan plan = housePlan();
    // Differs from the tax_id entered above, so an overwrite would be noticed.
    plan.vatId = QStringLiteral("DE999999999");
    QuickStartRules::apply(entered, plan);
    sender = entered.settings(ModelData::SenderSettings);
    QCOMPARE(sender.value("company").toString(), QStringLiteral("Seeblick OHG"));
    QCOMPARE(sender.value("tax_id").toString(), QStringLiteral("DE811111111"));
    QCOMPARE(sender.value("city").toString(), QStringLiteral("Herrsching"));
}

void TestQuickStartRules::senderCountryFollowsTheTimeZone_data()
{
    QTest::addColumn<QString>("timezone");
    QTest::addColumn<QString>("entered"); // the sender's country before
    QTest::addColumn<QString>("country");
    QTest::newRow("Berlin") << "Europe/Berlin" << QString() << "DE";
    QTest::newRow("Vienna") << "Europe/Vienna" << QString() << "AT";
    QTest::newRow("Zurich") << "Europe/Zurich" << QString() << "CH";
    // A zone that belongs to no country must not lead to a guessed one.
    QTest::newRow("UTC names none") << "UTC" << QString() << QString();
    QTest::newRow("entered stays") << "Europe/Berlin" << "AT" << "AT";
}

void TestQuickStartRules::senderCountryFollowsTheTimeZone()
{
    QFETCH(QString, timezone);
    QFETCH(QString, entered);
    QFETCH(QString, country);
    DataStore store;
    // Settings are written only for rows with a country, so the others begin without the key.
    if (!entered.isEmpty())
        store.setSettings(ModelData::SenderSettings, {{"country", entered}});
    QuickStartPlan plan = housePlan();
    plan.timezone = timezone;
    QuickStartRules::apply(store, plan);
    const QVariantMap sender = store.settings(ModelData::SenderSettings);
    QCOMPARE(sender.value("country").toString(), country);
    // toString() gives an empty text for a missing key too, so this line makes sure that no empty
    // country is stored.
    QCOMPARE(sender.contains("country"), !country.isEmpty());
}

void TestQuickStartRules::accountBecomesTheInvoicesBankDetails_data()
{
    QTest::addColumn<QString>("bank");
    QTest::addColumn<QString>("iban");
    QTest::addColumn<QString>("bic");
    QTest::addColumn<QString>("entered"); // bank details in the settings before
    QTest::addColumn<QString>("stored");

    // Each part is tidied in its own way: the bank name is trimmed, the IBAN is put in capitals
    // and groups of four, and the BIC loses its blanks and is put in capitals.
    QTest::newRow("all three") << " Sparkasse Starnberg " << "de89370400440532013000" << " byla dem1 sta"
                               << QString()
                               << "Bank: Sparkasse Starnberg\nIBAN: DE89 3704 0044 0532 0130 00\nBIC: BYLADEM1STA";
    // A part that was not given leaves out its whole line, label included.
    QTest::newRow("IBAN only") << "" << "AT61 1904 3002 3457 3201" << "" << QString()
                               << "IBAN: AT61 1904 3002 3457 3201";
    QTest::newRow("IBAN typed with dashes") << "" << "CH93-0076-2011-6238-5295-7" << "" << QString()
                                            << "IBAN: CH93 0076 2011 6238 5295 7";
    // The IBAN decides: bank name and BIC without it are not worth printing, and a blank IBAN
    // counts as none.
    QTest::newRow("no IBAN: nothing") << "Sparkasse" << "  " << "BYLADEM1STA" << QString() << QString();
    QTest::newRow("entered stays") << "Sparkasse" << "DE89370400440532013000" << "" << "Konto 4711"
                                   << "Konto 4711";
}

void TestQuickStartRules::accountBecomesTheInvoicesBankDetails()
{
    QFETCH(QString, bank);
    QFETCH(QString, iban);
    QFETCH(QString, bic);
    QFETCH(QString, entered);
    QFETCH(QString, stored);
    DataStore store;
    // Switched off before: a new account is meant to be printed.
    store.setSettings(ModelData::InvoiceSettings, {{"show_bank_details", false}});
    if (!entered.isEmpty())
        store.setSettings(ModelData::InvoiceSettings, {{"bank_details", entered}});
    QuickStartPlan plan = housePlan();
    plan.bankName = bank;
    plan.iban = iban;
    plan.bic = bic;
    QuickStartRules::apply(store, plan);
    const QVariantMap settings = store.settings(ModelData::InvoiceSettings);
    QCOMPARE(settings.value("bank_details").toString(), stored);
    // True only where apply() wrote the details itself. Where nothing was written, or the user's
    // own text stayed, printing must not be switched on.
    const bool written = entered.isEmpty() && !stored.isEmpty();
    QCOMPARE(settings.value("show_bank_details").toBool(), written);
}

QUELMONT_TEST_GUILESS_MAIN(TestQuickStartRules)
#include "TestQuickStartRules.moc"
