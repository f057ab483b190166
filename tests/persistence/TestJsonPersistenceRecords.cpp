// Room types, properties, rooms, guests, bookings and booking items in the
// data file, and the settings groups.

#include "jsoncheck.h"
#include "samplecontent.h"
#include "support/testmain.h"

#include "persistence/jsonfields.h"
#include "persistence/jsonpersistence.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

// Checks how records and settings survive the trip between ModelData and the JSON data file, and
// what the readers make of absent, empty, mistyped or out-of-range members. The tests feed small
// JSON objects to the readers, or build records and inspect the JSON that comes out. Whole-content
// tests load, save, load again and compare the two ModelData values. No state is shared between
// the tests, so they can run in any order. A recurring theme is that the reading and writing rules
// differ between record types, so a rule proved for one type must not be assumed for another.
class TestJsonPersistenceRecords : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test of its own. A slot whose name ends in _data is not
    // a test: it supplies the rows for the slot with the same name less that ending, which then
    // runs once per row.
    void fixtureRoundTrip();
    void builtContentRoundTripThroughText();
    void writtenFileCheckedByPython();
    void propertyDefaults_data();
    void propertyDefaults();
    void invalidPropertyTimeBecomesDefaultAfterSecondLoad();
    void flagsTakeOnlyJsonBooleans();
    void basePriceForms_data();
    void basePriceForms();
    void guestDatesLeftOutWhenInvalid();
    void childDiscountAge();
    void bookingStatus_data();
    void bookingStatus();
    void bookingAdults_data();
    void bookingAdults();
    void bookingTextDefaults();
    void bookingTimes();
    void moneyForms();
    void moneyPastTheLimitIsUnreadable();
    void invalidDatesWrittenAsEmptyText();
    void globalServicesNeverCarryBookingId();
    void arrayPattern();
    void largeListsKeepTheirOrder();
    void occupancyLegacyKey_data();
    void occupancyLegacyKey();
    void settingsGroupsOfWrongTypeAreEmpty();
    void settingsWrittenAsObjects();

private:
    // Declared outside the slots section, so Qt Test does not take these helpers for tests.
    static QJsonObject loadFixture(const QString &name);
    static QJsonObject throughText(const QJsonObject &object);
};

// A fixture that cannot be opened ends the whole run through qFatal, since no check could be
// meaningful without it. A fixture that opens but does not parse yields an empty object instead,
// and then shows up as failed value checks in the caller.
QJsonObject TestJsonPersistenceRecords::loadFixture(const QString &name)
{
    // QUELMONT_TEST_DATA_DIR has to be a string literal, because it is joined to "/" at compile
    // time.
    QFile file(QStringLiteral(QUELMONT_TEST_DATA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", qPrintable(name));
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Serialises to text and parses it again, so a round trip also covers number formatting, string
// escaping and encoding. Passing the QJsonObject straight from writer to reader would skip all of
// these.
QJsonObject TestJsonPersistenceRecords::throughText(const QJsonObject &object)
{
    return QJsonDocument::fromJson(QJsonDocument(object).toJson(QJsonDocument::Indented)).object();
}

// A failing QCOMPARE or QVERIFY returns only from this helper, not from the test that called it.
// The test is still marked as failed, but its next statement would run, so the callers use this as
// their last step.
static void compareContent(const ModelData &a, const ModelData &b)
{
    // The size is compared on its own first because QCOMPARE prints both numbers, while the
    // QVERIFY checks below report only that the lists differ.
    QCOMPARE(a.room_types.size(), b.room_types.size());
    QVERIFY(a.room_types == b.room_types);
    QVERIFY(a.properties == b.properties);
    QVERIFY(a.rooms == b.rooms);
    QVERIFY(a.guests == b.guests);
    QVERIFY(a.bookings == b.bookings);
    QVERIFY(a.payments == b.payments);
    QVERIFY(a.services == b.services);
    QVERIFY(a.global_services == b.global_services);
    QVERIFY(a.correspondences == b.correspondences);
    // Settings groups are compared one by one, so a failure stops at the first group that differs.
    for (int i = 0; i < ModelData::SettingsGroupCount; ++i)
        QCOMPARE(a.settings[i], b.settings[i]);
    QCOMPARE(a.next_id, b.next_id);
}

// Loads the fixture, checks selected fields against known values, then saves and loads once more.
// The spot checks matter: if the reader dropped a field on both loads, the two results would still
// be equal and the comparison alone would pass.
void TestJsonPersistenceRecords::fixtureRoundTrip()
{
    const ModelData first = JsonPersistence::contentFromJson(loadFixture(QStringLiteral("records.json")));

    // Spot checks that the fixture really set every kind of field.
    QCOMPARE(first.room_types.value(0).base_price, qint64(8990));
    // QList::value(0) gives a default record when the list is empty, so a list that failed to load
    // fails on the values below instead of crashing on an index.
    const Property p = first.properties.value(0);
    QCOMPARE(p.check_in_from, QTime(14, 30));
    QCOMPARE(p.check_out_until, QTime(10, 15));
    QCOMPARE(p.child_discount_age, 10);
    QCOMPARE(p.child_discount_percent, 25.5);
    QVERIFY(!p.is_active);
    QVERIFY(!first.rooms.value(0).is_active);
    const Guest g = first.guests.value(0);
    // 29 February exists only in leap years such as 1980, so the reader must treat it as a real
    // date.
    QCOMPARE(g.birthday, QDate(1980, 2, 29));
    QCOMPARE(g.last_name, QStringLiteral("Müller"));
    // The line break and the quotation marks must be escaped in JSON, so this value also exercises
    // escaping in the second pass.
    QCOMPARE(g.notes, QStringLiteral("Stammgast\n\"VIP\""));
    QCOMPARE(g.discount, 7.5);
    QVERIFY(g.is_company && g.consent_evaluation && g.consent_marketing && g.consent_guest_card);
    QCOMPARE(g.updated_at, QDateTime(QDate(2023, 4, 5), QTime(6, 7, 8)));
    const Booking b = first.bookings.value(0);
    QCOMPARE(b.status, BookingStatus::CheckedIn);
    // Booking prices are held as whole cents, so 8550 means 85.50.
    QCOMPARE(b.price_per_night, qint64(8550));
    QCOMPARE(b.city_tax_per_night, qint64(250));
    QCOMPARE(b.check_in_time, QTime(18, 30));
    QCOMPARE(b.commission_rate, 12.5);
    QCOMPARE(b.child_discount_rate, 50.0);
    QCOMPARE(b.portal_access_code, QStringLiteral("a1b2c3d4e5f6"));
    QCOMPARE(first.payments.value(0).amount_cents, qint64(10025));
    QCOMPARE(first.services.value(0).discount_amount, qint64(500));
    QCOMPARE(first.global_services.value(0).quantity, 3);
    // A correspondence amount is a floating-point value in currency units, not cents like the
    // payment amount above.
    QCOMPARE(first.correspondences.value(0).amount, 321.75);
    QCOMPARE(first.settings[ModelData::CurrencySettings].value(QStringLiteral("base_currency")).toString(),
             QStringLiteral("CHF"));
    QCOMPARE(first.next_id, 16);

    // The second load is compared with the first load, not with the fixture text. The fixture may
    // therefore hold forms that the writer would spell differently, as long as they mean the same
    // after loading.
    const ModelData second = JsonPersistence::contentFromJson(throughText(JsonPersistence::contentToJson(first)));
    compareContent(first, second);
}

// Same trip as for the fixture, but starting from records built in code, so a value the reader
// could never produce from the fixture is covered as well.
void TestJsonPersistenceRecords::builtContentRoundTripThroughText()
{
    const ModelData before = SampleContent::records();
    const ModelData after = JsonPersistence::contentFromJson(throughText(JsonPersistence::contentToJson(before)));
    compareContent(before, after);
}

// Writes the sample content to disk and has a separate JSON reader inspect it. Round trips cannot
// notice a wrong key or format that writer and reader agree on; the literal texts asserted in the
// script can. A change to SampleContent::records() usually needs matching changes there.
void TestJsonPersistenceRecords::writtenFileCheckedByPython()
{
    // The directory and its content are removed when this object goes out of scope, so it has to
    // live until the last check on the path is done.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("data.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(JsonPersistence::contentToJson(SampleContent::records())).toJson(QJsonDocument::Indented));
    // Closing flushes the buffered data. Without it the checks below could open a file that is
    // still incomplete.
    file.close();

    JSONCHECK_VERIFY(JsonCheck::validateWithJsonTool(path));
    JSONCHECK_VERIFY(JsonCheck::checkKeysSorted(path));
    // Money texts, the status key and left-out members as another reader sees them.
    JSONCHECK_VERIFY(JsonCheck::runPython(QStringLiteral(
        "import json, sys\n"
        "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
        "assert d['room_types'][0]['base_price'] == '-19.99', d['room_types'][0]\n"
        "b = d['bookings'][0]\n"
        "assert b['price_per_night'] == '123.45' and b['city_tax_per_night'] == 2.75, b\n"
        "assert b['status'] == 'cancelled_online' and b['check_in_time'] == '20:15:00', b\n"
        "assert b['start_date'] == '2024-08-01T15:00:00', b\n"
        "e = d['bookings'][1]\n"
        "assert e['start_date'] == '' and 'created_at' not in e and 'check_in_time' not in e, e\n"
        "assert 'birthday' not in d['guests'][1] and d['guests'][0]['birthday'] == '1970-12-31'\n"
        "assert d['guests'][0]['updated_at'] == '2024-07-01T23:59:59Z'\n"
        "assert 'booking_id' not in d['global_services'][0]\n"
        "assert d['services'][1]['from_date'] == ''\n"
        "assert d['payments'][0]['amount'] == -49.99\n"
        "assert d['properties'][0]['child_discount_percent'] == '33.25'\n"
        "assert d['occupancy_settings'] == {} and 'occupancy_plan_settings' not in d\n"
        "assert d['next_id'] == 14\n"),
        path));
}

// Absent, empty and mistyped members all give the default. Only text that is present but cannot be
// read as a time behaves differently: it gives an invalid QTime rather than 15:00.
void TestJsonPersistenceRecords::propertyDefaults_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("timezone");
    QTest::addColumn<QTime>("checkIn");
    QTest::addColumn<QTime>("checkOut");

    const QString pink = QStringLiteral("#E91E8C");
    const QString berlin = QStringLiteral("Europe/Berlin");
    QTest::newRow("nothing") << QByteArray("{}") << pink << berlin << QTime(15, 0) << QTime(12, 0);
    QTest::newRow("empty texts") << QByteArray(R"({"color":"","timezone":"","check_in_from":"","check_out_until":""})")
                                 << pink << berlin << QTime(15, 0) << QTime(12, 0);
    QTest::newRow("wrong types") << QByteArray(R"({"color":5,"timezone":null,"check_in_from":14,"check_out_until":true})")
                                 << pink << berlin << QTime(15, 0) << QTime(12, 0);
    // Property times are accepted with or without seconds. Booking times are stricter, see
    // bookingTimes().
    QTest::newRow("hours and minutes") << QByteArray(R"({"check_in_from":"14:00","check_out_until":"09:30:15"})")
                                       << pink << berlin << QTime(14, 0) << QTime(9, 30, 15);
    // Only the check-in time is bad here. The check-out time is absent and still gets its default
    // of 12:00, so one bad member does not affect the other.
    QTest::newRow("not a time") << QByteArray(R"({"check_in_from":"nachmittags"})") << pink << berlin << QTime()
                                << QTime(12, 0);
}

void TestJsonPersistenceRecords::propertyDefaults()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, color);
    QFETCH(QString, timezone);
    QFETCH(QTime, checkIn);
    QFETCH(QTime, checkOut);
    const Property p = JsonFields::fromJson<Property>(QJsonDocument::fromJson(json).object());
    QCOMPARE(p.color, color);
    QCOMPARE(p.timezone, timezone);
    // Validity is compared separately so that a failure in the "not a time" row tells at once
    // whether the time was wrongly accepted or wrongly replaced by the default.
    QCOMPARE(p.check_in_from.isValid(), checkIn.isValid());
    QCOMPARE(p.check_in_from, checkIn);
    QCOMPARE(p.check_out_until, checkOut);
    // No row sets is_active, so a property without the flag has to count as active.
    QVERIFY(p.is_active);
}

// An unreadable time is not stable across saves. "x" loads as an invalid time, which is saved as
// empty text, and empty text loads as the default 15:00. Code comparing a property before and
// after such a save will see a difference.
void TestJsonPersistenceRecords::invalidPropertyTimeBecomesDefaultAfterSecondLoad()
{
    Property p = JsonFields::fromJson<Property>(QJsonObject{{QStringLiteral("check_in_from"), QStringLiteral("x")}});
    QVERIFY(!p.check_in_from.isValid());
    const QJsonObject written = JsonFields::toJson(p);
    QCOMPARE(written.value(QStringLiteral("check_in_from")).toString(), QString());
    QCOMPARE(JsonFields::fromJson<Property>(written).check_in_from, QTime(15, 0));

    // The same holds for cleared texts: an empty colour or time zone does not survive a save and
    // load but comes back as the default.
    p.color.clear();
    p.timezone.clear();
    const Property back = JsonFields::fromJson<Property>(JsonFields::toJson(p));
    QCOMPARE(back.color, QStringLiteral("#E91E8C"));
    QCOMPARE(back.timezone, QStringLiteral("Europe/Berlin"));
}

// Strings, numbers and null are ignored and leave the flag at its default, which is true for
// is_active and false for the guest flags. The inputs are picked so that any conversion would flip
// the result: "false" or 0 would switch a room off, 1 or "true" would set a guest flag.
void TestJsonPersistenceRecords::flagsTakeOnlyJsonBooleans()
{
    const auto obj = [](const QByteArray &json) { return QJsonDocument::fromJson(json).object(); };
    QVERIFY(JsonFields::fromJson<Room>(obj(R"({"is_active":"false"})")).is_active);
    QVERIFY(JsonFields::fromJson<Room>(obj(R"({"is_active":0})")).is_active);
    QVERIFY(!JsonFields::fromJson<Room>(obj(R"({"is_active":false})")).is_active);
    QVERIFY(!JsonFields::fromJson<Guest>(obj(R"({"is_company":1})")).is_company);
    QVERIFY(!JsonFields::fromJson<Guest>(obj(R"({"consent_marketing":"true"})")).consent_marketing);
    QVERIFY(JsonFields::fromJson<Property>(obj(R"({"is_active":null})")).is_active);
}

// Expected values are in cents. Numbers and texts are both accepted, with a point or a comma as
// decimal sign, while anything unreadable becomes 0.
void TestJsonPersistenceRecords::basePriceForms_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("cents");
    QTest::newRow("number") << QByteArray(R"({"base_price":85})") << qint64(8500);
    QTest::newRow("text") << QByteArray(R"({"base_price":"85.00"})") << qint64(8500);
    QTest::newRow("comma text") << QByteArray(R"({"base_price":"85,00"})") << qint64(8500);
    // 0.125 is 12.5 cents and rounds up to 13. The value is exact in binary, so the row tests the
    // rounding rule and not a representation error.
    QTest::newRow("half cent") << QByteArray(R"({"base_price":0.125})") << qint64(13);
    // Text with a thousands separator is refused as a whole; it is not read as 1.23 or 1234.56.
    QTest::newRow("grouped") << QByteArray(R"({"base_price":"1.234,56"})") << qint64(0);
    QTest::newRow("missing") << QByteArray("{}") << qint64(0);
    // 1e17 would be 1e19 cents, which is more than a qint64 can hold (about 9.2e18), so it must be
    // turned down before conversion.
    QTest::newRow("past the limit") << QByteArray(R"({"base_price":1e17})") << qint64(0);
}

void TestJsonPersistenceRecords::basePriceForms()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, cents);
    QCOMPARE(JsonFields::fromJson<RoomType>(QJsonDocument::fromJson(json).object()).base_price, cents);
}

// Guest dates that are not valid are omitted from the JSON altogether, unlike the start and end
// dates of a booking, which are written as empty text. On reading, an absent member and an empty
// text both give an invalid date.
void TestJsonPersistenceRecords::guestDatesLeftOutWhenInvalid()
{
    const Guest missing = JsonFields::fromJson<Guest>(QJsonObject());
    const Guest empty = JsonFields::fromJson<Guest>(QJsonObject{{QStringLiteral("birthday"), QString()},
                                                                   {QStringLiteral("created_at"), QString()}});
    QVERIFY(!missing.birthday.isValid());
    QVERIFY(!empty.birthday.isValid());
    QVERIFY(!empty.created_at.isValid());
    // Reading an empty object must equal a default-constructed Guest, so the reader's defaults and
    // the struct's initial values have to be changed together.
    QVERIFY(missing == Guest());

    const QJsonObject written = JsonPersistence::guestToJson(Guest());
    for (const char *key : {"birthday", "first_contact", "created_at", "updated_at"})
        QVERIFY2(!written.contains(QLatin1String(key)), key);
    // Pins the number of members written for a default guest, with the four dates above left out.
    // A new guest field that is written unconditionally has to raise this number.
    QCOMPARE(written.size(), 31);

    RoomType roomType;
    roomType.base_price = 1999;
    QCOMPARE(JsonPersistence::roomTypeToJson(roomType).value(QStringLiteral("base_price")).toString(),
             QStringLiteral("19.99"));
}

// Three outcomes to keep apart: an absent age gives the default 12, a fractional number gives 0
// (9.5 is neither cut to 9 nor replaced by 12), and a whole number in text is read after trimming
// blanks.
void TestJsonPersistenceRecords::childDiscountAge()
{
    QCOMPARE(JsonFields::fromJson<Property>(QJsonObject()).child_discount_age, 12);
    QCOMPARE(JsonFields::fromJson<Property>(QJsonObject{{QStringLiteral("child_discount_age"), 9.5}})
                 .child_discount_age,
             0);
    QCOMPARE(JsonFields::fromJson<Property>(QJsonObject{{QStringLiteral("child_discount_age"), QStringLiteral(" 8 ")}})
                 .child_discount_age,
             8);
}

// Expected values are the numeric values of BookingStatus. Keys match regardless of case and
// surrounding blanks, so "CHECKED_OUT " gives 4, and whatever is not a known key falls back to 1.
void TestJsonPersistenceRecords::bookingStatus_data()
{
    QTest::addColumn<QJsonValue>("status");
    QTest::addColumn<int>("expected");
    QTest::newRow("cancelled") << QJsonValue(QStringLiteral("cancelled")) << 6;
    QTest::newRow("capitals and blank") << QJsonValue(QStringLiteral("CHECKED_OUT ")) << 4;
    QTest::newRow("display name") << QJsonValue(QStringLiteral("Storniert")) << 1;
    // 6 is the numeric value of the cancelled status, yet a JSON number is not taken as a status;
    // only the text key counts.
    QTest::newRow("number") << QJsonValue(6) << 1;
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 1;
}

void TestJsonPersistenceRecords::bookingStatus()
{
    QFETCH(QJsonValue, status);
    QFETCH(int, expected);
    QJsonObject o;
    // An undefined value marks the row in which the member is absent, so the key is not inserted
    // at all.
    if (!status.isUndefined())
        o.insert(QStringLiteral("status"), status);
    QCOMPARE(int(JsonPersistence::bookingFromJson(o).status), expected);
}

// Zero is a legal count and is kept. A fractional number gives 0, whereas an absent member or
// unreadable text gives the default 1, so the two kinds of bad input end differently.
void TestJsonPersistenceRecords::bookingAdults_data()
{
    QTest::addColumn<QJsonValue>("adults");
    QTest::addColumn<int>("expected");
    QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 1;
    QTest::newRow("zero") << QJsonValue(0) << 0;
    QTest::newRow("fraction") << QJsonValue(1.5) << 0;
    QTest::newRow("text") << QJsonValue(QStringLiteral("3")) << 3;
    QTest::newRow("bad text") << QJsonValue(QStringLiteral("drei")) << 1;
}

void TestJsonPersistenceRecords::bookingAdults()
{
    QFETCH(QJsonValue, adults);
    QFETCH(int, expected);
    QJsonObject o;
    if (!adults.isUndefined())
        o.insert(QStringLiteral("adults"), adults);
    QCOMPARE(JsonPersistence::bookingFromJson(o).adults, expected);
}

// Empty texts are replaced by defaults on reading, but not for every type: from the same object,
// the booking gets "pro Nacht" as price unit while the service keeps its empty one.
void TestJsonPersistenceRecords::bookingTextDefaults()
{
    const QJsonObject emptyTexts{{QStringLiteral("price_unit"), QString()},
                                 {QStringLiteral("currency_code"), QString()},
                                 {QStringLiteral("category"), QString()}};
    const Booking b = JsonPersistence::bookingFromJson(emptyTexts);
    QCOMPARE(b.price_unit, QStringLiteral("pro Nacht"));
    QCOMPARE(b.currency_code, QStringLiteral("EUR"));
    const Service s = JsonPersistence::serviceFromJson(emptyTexts);
    QCOMPARE(s.price_unit, QString());
    QCOMPARE(s.category, QStringLiteral("extra"));
    QCOMPARE(s.quantity, 1);
    // The category default must hold with the second argument set to false too, and for an absent
    // member as well as an empty one.
    QCOMPARE(JsonPersistence::serviceFromJson(QJsonObject(), false).category, QStringLiteral("extra"));

    // A status outside the vocabulary is saved as "confirmed".
    Booking odd;
    odd.status = static_cast<BookingStatus>(42);
    QCOMPARE(JsonPersistence::bookingToJson(odd).value(QStringLiteral("status")).toString(), QStringLiteral("confirmed"));
    // The price unit default is applied on reading only. Saving a booking with a cleared unit does
    // not put "pro Nacht" into the file.
    odd.price_unit.clear();
    QCOMPARE(JsonPersistence::bookingToJson(odd).value(QStringLiteral("price_unit")).toString(), QString());
}

// Booking times are optional: a valid one is written with seconds, an invalid one is left out.
void TestJsonPersistenceRecords::bookingTimes()
{
    Booking b;
    b.check_in_time = QTime(15, 0);
    const QJsonObject written = JsonPersistence::bookingToJson(b);
    QCOMPARE(written.value(QStringLiteral("check_in_time")).toString(), QStringLiteral("15:00:00"));
    QVERIFY(!written.contains(QStringLiteral("check_out_time")));
    QCOMPARE(JsonPersistence::bookingFromJson(written).check_in_time, QTime(15, 0));

    // For bookings "15:00" without seconds is not accepted, though a property takes "14:00". A
    // number is refused as well. With both times invalid the booking counts as having no custom
    // times.
    const Booking shortForm = JsonPersistence::bookingFromJson(
        QJsonObject{{QStringLiteral("check_in_time"), QStringLiteral("15:00")},
                    {QStringLiteral("check_out_time"), 11}});
    QVERIFY(!shortForm.check_in_time.isValid());
    QVERIFY(!shortForm.check_out_time.isValid());
    QVERIFY(!shortForm.hasCustomTimes());
}

// The written form depends on the field: the nightly price and the VAT rate are texts with two
// decimals, the city tax and the commission rate are plain numbers. Comparing QJsonValue objects
// checks the type along with the value, so "85.50" and 85.5 would not pass for each other.
void TestJsonPersistenceRecords::moneyForms()
{
    Booking b;
    b.price_per_night = 8550;
    b.city_tax_per_night = 250;
    b.vat_rate = 19;
    b.commission_rate = 10.5;
    const QJsonObject written = JsonPersistence::bookingToJson(b);
    QCOMPARE(written.value(QStringLiteral("price_per_night")), QJsonValue(QStringLiteral("85.50")));
    QCOMPARE(written.value(QStringLiteral("city_tax_per_night")), QJsonValue(2.5));
    QCOMPARE(written.value(QStringLiteral("vat_rate")), QJsonValue(QStringLiteral("19.00")));
    QCOMPARE(written.value(QStringLiteral("commission_rate")), QJsonValue(10.5));
    const Booking back = JsonPersistence::bookingFromJson(written);
    QCOMPARE(back.price_per_night, qint64(8550));
    QCOMPARE(back.city_tax_per_night, qint64(250));

    // Both forms are accepted for every money key.
    const Booking swapped = JsonPersistence::bookingFromJson(
        QJsonObject{{QStringLiteral("price_per_night"), 85.5}, {QStringLiteral("city_tax_per_night"), QStringLiteral("2,50")},
                    {QStringLiteral("commission_rate"), QStringLiteral("10,5")}});
    QCOMPARE(swapped.price_per_night, qint64(8550));
    QCOMPARE(swapped.city_tax_per_night, qint64(250));
    QCOMPARE(swapped.commission_rate, 10.5);

    QCOMPARE(JsonFields::fromJson<Payment>(QJsonObject{{QStringLiteral("amount"), QStringLiteral("19,99")}}).amount_cents,
             qint64(1999));
    Service s;
    s.unit_price = 1500;
    s.discount_amount = 1000;
    const QJsonObject service = JsonPersistence::serviceToJson(s);
    QCOMPARE(service.value(QStringLiteral("unit_price")), QJsonValue(QStringLiteral("15.00")));
    QCOMPARE(service.value(QStringLiteral("discount_amount")), QJsonValue(QStringLiteral("10.00")));
    Correspondence k;
    // Three decimals show that this amount is not rounded to cents on the way; in cents it could
    // not come back as 12.345.
    k.amount = 12.345;
    QCOMPARE(JsonFields::fromJson<Correspondence>(JsonFields::toJson(k)).amount, 12.345);
}

// The limit of 10^13 cents equals 10^11 currency units. 1e17 units are 10^19 cents, a million
// times too much, and so read as 0, whether given as a number or, for the city tax, as negative
// text.
void TestJsonPersistenceRecords::moneyPastTheLimitIsUnreadable()
{
    // Beyond 10^13 cents an amount reads as unreadable (its default); such
    // a price, city tax and head count made a booking total wrap negative.
    const QJsonValue huge(1e17);
    const Booking b = JsonPersistence::bookingFromJson(QJsonObject{
        {QStringLiteral("price_per_night"), huge}, {QStringLiteral("city_tax_per_night"), QStringLiteral("-1e17")},
        {QStringLiteral("adults"), 2147483647}, {QStringLiteral("start_date"), QStringLiteral("0001-01-01T14:00:00")},
        {QStringLiteral("end_date"), QStringLiteral("9999-12-31T10:00:00")}});
    QCOMPARE(b.price_per_night, qint64(0));
    QCOMPARE(b.city_tax_per_night, qint64(0));
    QCOMPARE(JsonFields::fromJson<Payment>(QJsonObject{{QStringLiteral("amount"), huge}}).amount_cents, qint64(0));
    // Only the oversized member falls back to its default. The discount beside it is still read,
    // 12,50 becoming 1250 cents, and the invoice below behaves the same with its paid amount.
    const Service s = JsonPersistence::serviceFromJson(
        QJsonObject{{QStringLiteral("unit_price"), huge}, {QStringLiteral("discount_amount"), QStringLiteral("12,50")}});
    QCOMPARE(s.unit_price, qint64(0));
    QCOMPARE(s.discount_amount, qint64(1250));
    const Invoice invoice = JsonPersistence::invoiceFromJson(
        QJsonObject{{QStringLiteral("total_amount"), huge}, {QStringLiteral("paid_amount"), 99.5}});
    QCOMPARE(invoice.total_amount, qint64(0));
    QCOMPARE(invoice.paid_amount, qint64(9950));
}

// These dates stay in the file as empty text when invalid. The comparison with
// QJsonValue(QString()) also proves that the key is present, because an absent key would give an
// undefined value, which is not equal to an empty string.
void TestJsonPersistenceRecords::invalidDatesWrittenAsEmptyText()
{
    const QJsonObject booking = JsonPersistence::bookingToJson(Booking());
    QCOMPARE(booking.value(QStringLiteral("start_date")), QJsonValue(QString()));
    QCOMPARE(booking.value(QStringLiteral("end_date")), QJsonValue(QString()));
    QVERIFY(!JsonPersistence::bookingFromJson(booking).start_date.isValid());
    // Default records must come back equal, so writing and reading the empty dates may not alter
    // any other field.
    QVERIFY(JsonPersistence::bookingFromJson(booking) == Booking());
    QCOMPARE(JsonFields::toJson(Payment()).value(QStringLiteral("payment_date")), QJsonValue(QString()));
    QCOMPARE(JsonFields::toJson(Correspondence()).value(QStringLiteral("date")), QJsonValue(QString()));
    const QJsonObject service = JsonPersistence::serviceToJson(Service());
    QCOMPARE(service.value(QStringLiteral("to_date")), QJsonValue(QString()));
    QVERIFY(JsonPersistence::serviceFromJson(service) == Service());
}

// The same service is put into both lists to show that the list decides: booking_id is dropped for
// global services and kept for the others. The rule holds on saving and on loading.
void TestJsonPersistenceRecords::globalServicesNeverCarryBookingId()
{
    ModelData c;
    Service s;
    s.booking_id = 5;
    c.global_services << s;
    c.services << s;
    const QJsonObject root = JsonPersistence::contentToJson(c);
    QVERIFY(!root.value(QStringLiteral("global_services")).toArray().at(0).toObject().contains(QStringLiteral("booking_id")));

    QJsonObject file = root;
    QJsonArray globals;
    // The writer never produces this member, so the array is built by hand to show that the reader
    // ignores it: id 2 is taken over, booking_id stays 0.
    globals.append(QJsonObject{{QStringLiteral("booking_id"), 5}, {QStringLiteral("id"), 2}});
    file.insert(QStringLiteral("global_services"), globals);
    const ModelData back = JsonPersistence::contentFromJson(file);
    QCOMPARE(back.global_services.value(0).booking_id, 0);
    QCOMPARE(back.global_services.value(0).id, 2);
    QCOMPARE(back.services.value(0).booking_id, 5);

    // A file without the member loads with an empty list, and the booking services are not moved
    // or lost.
    file.remove(QStringLiteral("global_services"));
    const ModelData without = JsonPersistence::contentFromJson(file);
    QVERIFY(without.global_services.isEmpty());
    QCOMPARE(without.services.size(), 1);
}

// A member that should be an array but is something else loads as an empty list. Inside an array,
// elements that are not objects are not skipped: they become default records, so the list keeps
// its length of 4 and id 9 stays at index 3.
void TestJsonPersistenceRecords::arrayPattern()
{
    const QJsonObject root = QJsonDocument::fromJson(
                                 R"({"rooms":{"id":1},"guests":[3,"x",null,{"id":9}],"bookings":"none","next_id":"x"})")
                                 .object();
    const ModelData c = JsonPersistence::contentFromJson(root);
    QVERIFY(c.rooms.isEmpty());
    QCOMPARE(c.guests.size(), 4);
    QVERIFY(c.guests.at(0) == Guest());
    QVERIFY(c.guests.at(2) == Guest());
    QCOMPARE(c.guests.at(3).id, 9);
    QVERIFY(c.bookings.isEmpty());
    // An unreadable next_id falls back to 1, the same value that empty content is saved with.
    QCOMPARE(c.next_id, 1);

    // An empty root writes every member as an empty array or object.
    const QJsonObject written = JsonPersistence::contentToJson(ModelData());
    QCOMPARE(written.value(QStringLiteral("rooms")), QJsonValue(QJsonArray()));
    QCOMPARE(written.value(QStringLiteral("next_id")), QJsonValue(1));
}

void TestJsonPersistenceRecords::largeListsKeepTheirOrder()
{
    // Big lists are written in chunks on the thread pool; the file must
    // still hold every record once, in list order.
    ModelData c;
    // 10001 is one more than a round number, so chunk sizes such as 500 or 1000 leave a short last
    // chunk that must not be lost. Each id is the index plus one, which makes the expected order
    // easy to compute.
    for (int i = 0; i < 10001; ++i) {
        Booking b;
        b.id = i + 1;
        b.notes = QString::number(i);
        c.bookings << b;
    }
    const QJsonArray written = JsonPersistence::contentToJson(c).value(QStringLiteral("bookings")).toArray();
    QCOMPARE(written.size(), 10001);
    for (int i = 0; i < written.size(); ++i) {
        // An id that is absent reads as 0 and can never match, since the expected ids start at 1.
        // The explicit loop names the first wrong position, which comparing whole lists would not.
        if (written.at(i).toObject().value(QStringLiteral("id")).toInt() != i + 1)
            QFAIL(qPrintable(QStringLiteral("element %1 out of order").arg(i)));
    }
    const ModelData back = JsonPersistence::contentFromJson(JsonPersistence::contentToJson(c));
    QVERIFY(back.bookings == c.bookings);
}

// The older key occupancy_plan_settings is consulted only when occupancy_settings is absent.
// Presence decides, not usefulness: a null under the current key still wins and gives an empty
// group. Keys are listed in sorted order by QJsonObject, so "a,b" is a stable expectation.
void TestJsonPersistenceRecords::occupancyLegacyKey_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expectedKeys");
    QTest::newRow("legacy only") << QByteArray(R"({"occupancy_plan_settings":{"a":1,"b":2}})") << QStringLiteral("a,b");
    QTest::newRow("both") << QByteArray(R"({"occupancy_settings":{"c":1},"occupancy_plan_settings":{"a":1}})")
                          << QStringLiteral("c");
    QTest::newRow("current null wins") << QByteArray(R"({"occupancy_settings":null,"occupancy_plan_settings":{"a":1}})")
                                       << QString();
    QTest::newRow("legacy not an object") << QByteArray(R"({"occupancy_plan_settings":[1]})") << QString();
    QTest::newRow("none") << QByteArray("{}") << QString();
}

void TestJsonPersistenceRecords::occupancyLegacyKey()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, expectedKeys);
    const ModelData c = JsonPersistence::contentFromJson(QJsonDocument::fromJson(json).object());
    QCOMPARE(c.settings[ModelData::OccupancySettings].keys().join(QLatin1Char(',')), expectedKeys);

    // Saving moves the settings to the current key and drops the old one, so one load and save
    // converts such a file.
    const QJsonObject written = JsonPersistence::contentToJson(c);
    QVERIFY(!written.contains(QStringLiteral("occupancy_plan_settings")));
    QCOMPARE(written.value(QStringLiteral("occupancy_settings")).toObject().keys().join(QLatin1Char(',')), expectedKeys);
}

// An array or a number where an object is expected gives an empty group and leaves the other
// groups alone. The loop also covers the groups absent from the input.
void TestJsonPersistenceRecords::settingsGroupsOfWrongTypeAreEmpty()
{
    const ModelData c = JsonPersistence::contentFromJson(
        QJsonDocument::fromJson(R"({"tax_settings":[1,2],"email_settings":7,"print_settings":{"x":"y"}})").object());
    QVERIFY(c.settings[ModelData::TaxSettings].isEmpty());
    QVERIFY(c.settings[ModelData::EmailSettings].isEmpty());
    QCOMPARE(c.settings[ModelData::PrintSettings].value(QStringLiteral("x")).toString(), QStringLiteral("y"));
    for (int i = 0; i < ModelData::SettingsGroupCount; ++i) {
        if (i != ModelData::PrintSettings)
            QVERIFY(c.settings[i].isEmpty());
    }
}

void TestJsonPersistenceRecords::settingsWrittenAsObjects()
{
    const QJsonObject written = JsonPersistence::contentToJson(ModelData());
    for (const QString &key : JsonPersistence::settingsGroupKeys()) {
        // isObject() has to be checked before the emptiness, because toObject() on an absent
        // member returns an empty object too and would hide a group that was never written.
        QVERIFY2(written.value(key).isObject(), qPrintable(key));
        QVERIFY(written.value(key).toObject().isEmpty());
    }
    // Pins the number of settings groups; adding or removing one has to be matched here.
    QCOMPARE(int(JsonPersistence::settingsGroupKeys().size()), 22);
}

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the generated meta-object code would be missing at link time.
QUELMONT_TEST_GUILESS_MAIN(TestJsonPersistenceRecords)
#include "TestJsonPersistenceRecords.moc"
