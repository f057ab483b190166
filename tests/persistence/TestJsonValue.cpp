/*
 * Checks the functions that read single members out of JSON and those that turn dates, amounts and
 * settings into it. For the readers a table gives the member as JSON text, member() parses it,
 * objectWith() puts it under the key "v", and the result is compared with the expected value or
 * the default. The writers are compared with fixed text, and a settings map is taken through text
 * and back. The comparison with Qt's date readers changes the time zone of the whole process and
 * puts it back before it checks anything.
 */
#include "persistence/jsonvalue.h"
#include "support/testmain.h"

#include <QJsonDocument>
#include <QTest>

#include <ctime>

// Qt Test finds the table of a test by its name plus _data, so the two slots of a pair have to be
// renamed together.
class TestJsonValue : public QObject
{
    Q_OBJECT

private slots:
    void readInt_data();
    void readInt();
    void readDouble_data();
    void readDouble();
    void readMoney_data();
    void readMoney();
    void readText();
    void readBool_data();
    void readBool();
    void readDate_data();
    void readDate();
    void readDateTime_data();
    void readDateTime();
    void dateTextSameAsQtsReaders_data();
    void dateTextSameAsQtsReaders();
    void moneyText_data();
    void moneyText();
    void writtenDateForms();
    void settingsGroupRoundTrip();
};

// Rows hold the member as JSON text so that every JSON type can be given.
static QJsonValue member(const QByteArray &json)
{
    // Empty text stands for a member that is not there, which no JSON text could express.
    if (json.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    // Text that does not parse gives an empty document, and value() then returns undefined. A
    // mistyped row would thus pass for a missing member.
    const QJsonDocument doc = QJsonDocument::fromJson("{\"v\":" + json + "}");
    return doc.object().value(QStringLiteral("v"));
}

static QJsonObject objectWith(const QByteArray &json)
{
    QJsonObject object;
    const QJsonValue value = member(json);
    // An undefined value leaves the object empty, so the readers that take an object and a key
    // meet a key that is really absent.
    if (!value.isUndefined())
        object.insert(QStringLiteral("v"), value);
    return object;
}

void TestJsonValue::readInt_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("defaultValue");
    QTest::addColumn<int>("expected");

    QTest::newRow("number") << QByteArray("7") << 1 << 7;
    QTest::newRow("negative number") << QByteArray("-12") << 1 << -12;
    QTest::newRow("whole double") << QByteArray("4.0") << 1 << 4;
    // Numbers and text fail differently: a JSON number that is no int gives 0, here and for
    // 3000000000, while text that is no int gives the default, as "2.5" does with 9 below.
    QTest::newRow("fraction gives 0 not default") << QByteArray("2.5") << 1 << 0;
    QTest::newRow("out of range gives 0") << QByteArray("3000000000") << 1 << 0;
    QTest::newRow("int max") << QByteArray("2147483647") << 1 << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int: -2147483648 would have a
    // wider type than the int column.
    QTest::newRow("int min") << QByteArray("-2147483648") << 1 << -2147483647 - 1;
    QTest::newRow("text with blanks") << QByteArray("\" 42 \"") << 1 << 42;
    QTest::newRow("text with sign") << QByteArray("\"-5\"") << 1 << -5;
    QTest::newRow("text with garbage") << QByteArray("\"4x\"") << 9 << 9;
    QTest::newRow("text with fraction") << QByteArray("\"2.5\"") << 9 << 9;
    QTest::newRow("empty text") << QByteArray("\"\"") << 12 << 12;
    QTest::newRow("text out of range") << QByteArray("\"3000000000\"") << 3 << 3;
    QTest::newRow("true") << QByteArray("true") << 2 << 2;
    QTest::newRow("null") << QByteArray("null") << 2 << 2;
    QTest::newRow("array") << QByteArray("[1]") << 2 << 2;
    QTest::newRow("object") << QByteArray("{\"a\":1}") << 2 << 2;
    QTest::newRow("missing") << QByteArray() << 12 << 12;
}

void TestJsonValue::readInt()
{
    QFETCH(QByteArray, json);
    QFETCH(int, defaultValue);
    QFETCH(int, expected);
    QCOMPARE(readJsonInt(member(json), defaultValue), expected);
    // The form that takes an object and a key must agree with the one that takes the value, also
    // for a missing member.
    QCOMPARE(readJsonInt(objectWith(json), QStringLiteral("v"), defaultValue), expected);
}

void TestJsonValue::readDouble_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<double>("expected");

    QTest::newRow("number") << QByteArray("2.5") << 2.5;
    QTest::newRow("whole number") << QByteArray("85") << 85.0;
    QTest::newRow("decimal comma") << QByteArray("\"12,5\"") << 12.5;
    QTest::newRow("two decimals with blanks") << QByteArray("\" 85.00 \"") << 85.0;
    QTest::newRow("negative text") << QByteArray("\"-12.50\"") << -12.5;
    // Grouping is not undone: text with both a point and a comma counts as unreadable and gives
    // the default.
    QTest::newRow("grouped text") << QByteArray("\"1.234,56\"") << -1.0;
    QTest::newRow("empty text") << QByteArray("\"\"") << -1.0;
    QTest::newRow("blank text") << QByteArray("\"   \"") << -1.0;
    QTest::newRow("word") << QByteArray("\"abc\"") << -1.0;
    // Qt's own conversion accepts nan and inf as numbers, so the reader has to turn them away
    // itself.
    QTest::newRow("not a number text") << QByteArray("\"nan\"") << -1.0;
    QTest::newRow("infinite text") << QByteArray("\"inf\"") << -1.0;
    QTest::newRow("null") << QByteArray("null") << -1.0;
    QTest::newRow("bool") << QByteArray("false") << -1.0;
    QTest::newRow("array") << QByteArray("[2]") << -1.0;
    QTest::newRow("missing") << QByteArray() << -1.0;
}

void TestJsonValue::readDouble()
{
    QFETCH(QByteArray, json);
    QFETCH(double, expected);
    // The default of -1.0 is no row's real value, so a fallback cannot be mistaken for a number
    // read, nor for the 0 that false or null might be turned into.
    QCOMPARE(readJsonDouble(member(json), -1.0), expected);
}

void TestJsonValue::readMoney_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("cents");

    QTest::newRow("comma text") << QByteArray("\"19,99\"") << qint64(1999);
    QTest::newRow("two-decimal text") << QByteArray("\"85.00\"") << qint64(8500);
    QTest::newRow("comma two decimals") << QByteArray("\"85,00\"") << qint64(8500);
    // A bare number means euros, not cents: 85 becomes 8500.
    QTest::newRow("whole number") << QByteArray("85") << qint64(8500);
    // 0.125 is exact in binary, so 12.5 cents is a true half. It is rounded away from zero, to 13
    // here and to -13 in the next row.
    QTest::newRow("half cent up") << QByteArray("0.125") << qint64(13);
    QTest::newRow("half cent negative") << QByteArray("-0.125") << qint64(-13);
    QTest::newRow("number") << QByteArray("2.5") << qint64(250);
    // Unreadable, mistyped and missing amounts all give 0, so the caller cannot tell them from a
    // real amount of zero.
    QTest::newRow("unreadable") << QByteArray("\"zehn\"") << qint64(0);
    QTest::newRow("wrong type") << QByteArray("true") << qint64(0);
    QTest::newRow("missing") << QByteArray() << qint64(0);
    // The limit is 100000000000 euros either way, 10000000000000 cents, and the limit itself is
    // still accepted. One cent more gives 0 and is not cut down to the limit.
    QTest::newRow("largest accepted") << QByteArray("\"-100000000000.00\"") << qint64(-10000000000000LL);
    QTest::newRow("past the limit") << QByteArray("100000000000.01") << qint64(0);
    // Such a value is far outside qint64, and converting an out-of-range double to an integer is
    // undefined in C++, so the range has to be checked before the conversion.
    QTest::newRow("far past the limit") << QByteArray("1e300") << qint64(0);
    QTest::newRow("far past, negative text") << QByteArray("\"-9e17\"") << qint64(0);
}

void TestJsonValue::readMoney()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, cents);
    QCOMPARE(readJsonMoney(objectWith(json), QStringLiteral("v")), cents);
}

void TestJsonValue::readText()
{
    const QString key = QStringLiteral("v");
    // Text comes back with its blanks; every other type gives an empty string and is not turned
    // into text.
    QCOMPARE(readJsonText(objectWith("\" as is \""), key), QStringLiteral(" as is "));
    QCOMPARE(readJsonText(objectWith("42"), key), QString());
    QCOMPARE(readJsonText(objectWith("true"), key), QString());
    QCOMPARE(readJsonText(objectWith("null"), key), QString());
    QCOMPARE(readJsonText(objectWith("[\"a\"]"), key), QString());
    QCOMPARE(readJsonText(QJsonObject(), key), QString());
}

void TestJsonValue::readBool_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");

    QTest::newRow("true") << QByteArray("true") << false << true;
    QTest::newRow("false over true default") << QByteArray("false") << true << false;
    // Only a JSON bool counts. In the rows with text or a number the default is the opposite of
    // what a conversion would give, so a conversion would show.
    QTest::newRow("text true") << QByteArray("\"true\"") << false << false;
    QTest::newRow("text false") << QByteArray("\"false\"") << true << true;
    QTest::newRow("number 1") << QByteArray("1") << false << false;
    QTest::newRow("number 0") << QByteArray("0") << true << true;
    QTest::newRow("null") << QByteArray("null") << true << true;
    QTest::newRow("missing") << QByteArray() << true << true;
}

void TestJsonValue::readBool()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);
    QCOMPARE(readJsonBool(objectWith(json), QStringLiteral("v"), defaultValue), expected);
}

void TestJsonValue::readDate_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QDate>("expected");

    QTest::newRow("iso") << QByteArray("\"2024-05-01\"") << QDate(2024, 5, 1);
    QTest::newRow("leap day") << QByteArray("\"2024-02-29\"") << QDate(2024, 2, 29);
    QTest::newRow("no such day") << QByteArray("\"2024-02-30\"") << QDate();
    QTest::newRow("german form") << QByteArray("\"01.05.2024\"") << QDate();
    QTest::newRow("empty") << QByteArray("\"\"") << QDate();
    QTest::newRow("number") << QByteArray("20240501") << QDate();
    QTest::newRow("missing") << QByteArray() << QDate();
}

void TestJsonValue::readDate()
{
    QFETCH(QByteArray, json);
    QFETCH(QDate, expected);
    const QDate date = readJsonDate(objectWith(json), QStringLiteral("v"));
    QCOMPARE(date.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(date, expected);
}

void TestJsonValue::readDateTime_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QDateTime>("expected");

    // Built in the zone the test runs in, so the rows for local time hold on any machine.
    const QDateTime tenLocal(QDate(2024, 5, 1), QTime(10, 0), Qt::LocalTime);
    QTest::newRow("iso local") << QByteArray("\"2024-05-01T10:00:00\"") << tenLocal;
    QTest::newRow("with blank") << QByteArray("\"2024-05-01 10:00:00\"") << tenLocal;
    QTest::newRow("date only") << QByteArray("\"2024-05-01\"")
                               << QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::LocalTime);
    QTest::newRow("utc") << QByteArray("\"2024-05-01T08:00:00Z\"")
                         << QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    QTest::newRow("german form") << QByteArray("\"01.05.2024\"") << QDateTime();
    QTest::newRow("no such day") << QByteArray("\"2024-02-30T10:00:00\"") << QDateTime();
    QTest::newRow("empty") << QByteArray("\"\"") << QDateTime();
    // These are the epoch seconds of 2024-05-01 08:00 UTC; a number is not taken as a time even
    // when it would make sense as one.
    QTest::newRow("number") << QByteArray("1714550400") << QDateTime();
    QTest::newRow("missing") << QByteArray() << QDateTime();
}

void TestJsonValue::readDateTime()
{
    QFETCH(QByteArray, json);
    QFETCH(QDateTime, expected);
    const QDateTime dateTime = readJsonDateTime(objectWith(json), QStringLiteral("v"));
    QCOMPARE(dateTime.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(dateTime, expected);
        // Equality of QDateTime compares the moment only, so 08:00 UTC equals 10:00 at +02:00. The
        // kind of time has to be checked on its own.
        QCOMPARE(dateTime.timeSpec(), expected.timeSpec());
    }
}

// The file's own forms go a quicker way than the rest; the results must be
// those of Qt's readers in the order the long way takes them, also in a
// zone with summer time and on the days it starts and ends.
void TestJsonValue::dateTextSameAsQtsReaders_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("text");
    // In Berlin 02:30 does not exist on 2024-03-31, when clocks go from 2 to 3, and comes twice on
    // 2024-10-27. The other texts are near misses, such as second 60, hour 24, a trailing blank or
    // a month of one digit.
    const char *texts[] = {"2024-05-01T10:00:00", "2024-05-01T10:00:00Z", "2024-05-01T10:00:00+02:00",
                           "2024-05-01T10:00:00.250", "2024-05-01", "2024-05-01 10:00:00",
                           "2024-05-01 10:00:00.5", "2024-02-29T23:59:59", "2023-02-29T10:00:00",
                           "2023-02-29", "2024-05-01T23:59:60", "2024-05-01T24:00:00", "2024-05-01T10:00:00 ",
                           "2024-05-01x", "2024-5-1", "2024-03-31T02:30:00", "2024-10-27T02:30:00",
                           "2024-03-31", "01.05.2024", ""};
    for (const char *zone : {"UTC", "Europe/Berlin"}) {
        for (const char *text : texts)
            QTest::addRow("%s %s", zone, text) << QByteArray(zone) << QString::fromLatin1(text);
    }
}

void TestJsonValue::dateTextSameAsQtsReaders()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, text);
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", zone);
    // Changing the variable is not enough: tzset() makes the C library take up the new zone for
    // local time.
    tzset();
    // The expected result is worked out here: the ISO reader first, then the form with a blank,
    // then the bare date, each tried only if the one before gave nothing valid.
    QDateTime longWay = QDateTime::fromString(text, Qt::ISODate);
    if (!longWay.isValid())
        longWay = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!longWay.isValid())
        longWay = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd"));
    QDate longDate = QDate::fromString(text, Qt::ISODate);
    if (!longDate.isValid())
        longDate = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    const QDateTime read = readJsonDateTimeText(text);
    const QDate readDate = readJsonDateText(text);
    // Text and epoch milliseconds are taken while the row's zone is still set, because a local
    // time is converted by the zone in force when it is asked.
    const QString readText = read.toString(Qt::ISODateWithMs) + QString::number(read.toMSecsSinceEpoch());
    const QString longText = longWay.toString(Qt::ISODateWithMs) + QString::number(longWay.toMSecsSinceEpoch());
    // The zone is restored before the first QCOMPARE, since a failing one returns from the
    // function and would leave the row's zone to later tests. A null array means TZ was not set,
    // which differs from set but empty.
    if (previous.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", previous);
    tzset();
    QCOMPARE(read.isValid(), longWay.isValid());
    QCOMPARE(read.timeSpec(), longWay.timeSpec());
    QCOMPARE(readText, longText);
    QCOMPARE(readDate, longDate);
}

void TestJsonValue::moneyText_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("text");

    QTest::newRow("85 euros") << qint64(8500) << QStringLiteral("85.00");
    QTest::newRow("minus 12.50") << qint64(-1250) << QStringLiteral("-12.50");
    QTest::newRow("cent") << qint64(1) << QStringLiteral("0.01");
    // The euro part is 0 and cannot carry a sign, so the minus has to be written separately.
    QTest::newRow("minus cent") << qint64(-5) << QStringLiteral("-0.05");
    QTest::newRow("zero") << qint64(0) << QStringLiteral("0.00");
    QTest::newRow("19.99") << qint64(1999) << QStringLiteral("19.99");
    // 2 to the power of 53, plus 1: a double cannot hold it, so going through one would change the
    // last cent.
    QTest::newRow("beyond double precision") << qint64(9007199254740993LL)
                                             << QStringLiteral("90071992547409.93");
    // Its magnitude is one more than the largest qint64, so negating it as a qint64 would
    // overflow.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min()
                              << QStringLiteral("-92233720368547758.08");
}

void TestJsonValue::moneyText()
{
    QFETCH(qint64, cents);
    QFETCH(QString, text);
    QCOMPARE(moneyToTwoDecimalText(cents), text);
}

void TestJsonValue::writtenDateForms()
{
    QCOMPARE(dateToJsonText(QDate(2024, 3, 7)), QStringLiteral("2024-03-07"));
    QCOMPARE(dateToJsonText(QDate()), QString());
    // The 250 milliseconds are dropped in the written form, and local time gets no suffix, unlike
    // UTC and a fixed offset below.
    const QDateTime local(QDate(2024, 3, 7), QTime(9, 5, 30, 250), Qt::LocalTime);
    QCOMPARE(dateTimeToJsonText(local), QStringLiteral("2024-03-07T09:05:30"));
    QCOMPARE(dateTimeToJsonText(QDateTime(QDate(2024, 3, 7), QTime(9, 5), Qt::UTC)),
             QStringLiteral("2024-03-07T09:05:00Z"));
    QCOMPARE(dateTimeToJsonText(QDateTime(QDate(2024, 3, 7), QTime(9, 5), Qt::OffsetFromUTC, 3600)),
             QStringLiteral("2024-03-07T09:05:00+01:00"));
    QCOMPARE(timeToJsonText(QTime(15, 0)), QStringLiteral("15:00:00"));
    QCOMPARE(doubleToTwoDecimalText(7.0), QStringLiteral("7.00"));
    // Rounding to two places leaves a negative zero, which must not be written as -0.00.
    QCOMPARE(doubleToTwoDecimalText(-0.001), QStringLiteral("0.00"));
    QCOMPARE(moneyToJsonNumber(250).toDouble(), 2.5);

    QJsonObject object;
    // With an invalid value these leave the key out altogether, whereas dateToJsonText() gives an
    // empty string.
    insertDateIfValid(object, QStringLiteral("d"), QDate());
    insertDateTimeIfValid(object, QStringLiteral("dt"), QDateTime());
    insertTimeIfValid(object, QStringLiteral("t"), QTime());
    QVERIFY(object.isEmpty());
}

void TestJsonValue::settingsGroupRoundTrip()
{
    QVariantMap group;
    // Types are not all kept: 2.0 comes back as the integer 2, and the date further down as ISO
    // text, since JSON has no type for dates.
    group.insert(QStringLiteral("whole"), 2.0);
    group.insert(QStringLiteral("fraction"), 2.5);
    group.insert(QStringLiteral("flag"), true);
    group.insert(QStringLiteral("count"), 7);
    group.insert(QStringLiteral("text"), QStringLiteral("Zimmer"));
    group.insert(QStringLiteral("list"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
    group.insert(QStringLiteral("date"), QDate(2024, 5, 1));
    group.insert(QStringLiteral("nothing"), QVariant());
    group.insert(QStringLiteral("path/with/slashes"), QStringLiteral("x"));

    // Through text, as the file does.
    const QByteArray text = QJsonDocument(variantMapToJsonObject(group)).toJson();
    const QVariantMap back = jsonObjectToVariantMap(QJsonDocument::fromJson(text).object());

    // A QVariantMap keeps its keys sorted, so the lists compare whatever the order in the text.
    // This also proves that "nothing" is still there, because the isNull() check below would hold
    // for a missing key too.
    QCOMPARE(back.keys(), group.keys());
    QCOMPARE(back.value(QStringLiteral("whole")).typeId(), int(QMetaType::LongLong));
    QCOMPARE(back.value(QStringLiteral("whole")).toLongLong(), 2LL);
    QCOMPARE(back.value(QStringLiteral("fraction")).typeId(), int(QMetaType::Double));
    QCOMPARE(back.value(QStringLiteral("fraction")).toDouble(), 2.5);
    QCOMPARE(back.value(QStringLiteral("flag")).typeId(), int(QMetaType::Bool));
    QCOMPARE(back.value(QStringLiteral("count")).toLongLong(), 7LL);
    QCOMPARE(back.value(QStringLiteral("list")).toList().size(), 2);
    QCOMPARE(back.value(QStringLiteral("date")).typeId(), int(QMetaType::QString));
    QCOMPARE(back.value(QStringLiteral("date")).toString(), QStringLiteral("2024-05-01"));
    QVERIFY(back.value(QStringLiteral("nothing")).isNull());
    // The slashes are part of one flat key; they do not open nested objects.
    QCOMPARE(back.value(QStringLiteral("path/with/slashes")).toString(), QStringLiteral("x"));

    QVERIFY(variantMapToJsonObject(QVariantMap()).isEmpty());
    QVERIFY(jsonObjectToVariantMap(QJsonObject()).isEmpty());
}

QUELMONT_TEST_GUILESS_MAIN(TestJsonValue)
#include "TestJsonValue.moc"
