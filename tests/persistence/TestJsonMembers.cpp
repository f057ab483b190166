// The streamed data file against the whole-tree one: the same bytes for
// real content, for awkward texts and numbers and around the batch edges,
// and a failed write that is reported with its cause.

#include "../foundation/fulldevice.h"
#include "support/testmain.h"

#include "foundation/atomicfile.h"
#include "model/demodata.h"
#include "persistence/jsonmembers.h"
#include "persistence/jsonpersistence.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>
#include <cmath>
#include <limits>

// Lets QVariant hold a whole model, so streamMatchesTree_data can put it in a table column and
// QFETCH can take it out again.
Q_DECLARE_METATYPE(ModelData)

namespace {

// The expected side of the comparisons. QJsonObject hands out its members sorted by key, so the
// streamed side has to arrive at that same order.
QByteArray treeText(const QJsonObject &root)
{
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// A failed write comes back as a text that no JSON document can equal, so it shows as a difference
// and cannot pass for empty output.
QByteArray streamed(const JsonMembers &members)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!members.write(buffer))
        return QByteArray("write failed");
    return bytes;
}

QByteArray streamed(const ModelData &content)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!JsonPersistence::writeContent(content, buffer))
        return QByteArray("write failed");
    return bytes;
}

// Texts that need escapes or are outside the Basic Latin block.
const QStringList &awkwardTexts()
{
    // Callers pick texts by position: awkwardContent takes index 3 for a setting,
    // awkwardValuesMatchTheTree index 5, the control characters, so new texts belong at the end.
    // The NUL is put in front through QChar, because fromUtf16 without a length stops at the first
    // zero. A lone surrogate has no UTF-8 form, and both writers must treat it alike.
    static const QStringList texts = {
        QString(),
        QStringLiteral("Müller-Lüdenscheidt, Straße 5, 20 €"),
        QStringLiteral("\"Zitat\" und \\Rückstrich\\ und /Schrägstrich/"),
        QString::fromUtf8("Smiley \xF0\x9F\x98\x80, CJK \xE6\x97\xA5\xE6\x9C\xAC, RTL \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"),
        QString::fromUtf16(u"Zeilen\u2028trenner\u2029 BOM\uFEFF"),
        QString::fromUtf16(u"Steuerzeichen \u0001\u0008\t\n\u000B\f\r\u001F\u007F Ende"),
        QString(QChar(0)) + QStringLiteral("nach Null"),
        QString(QChar(0xD800)) + QStringLiteral(" einzelnes Surrogat"),
        QString(5000, QLatin1Char('x')),
    };
    return texts;
}

QList<QJsonValue> awkwardNumbers()
{
    // 9007199254740993 is 2^53 + 1: exact as a qint64, but 9007199254740992 as a double, so both
    // kinds are listed. NaN and the infinities have no JSON form, and the two writers must still
    // agree on what to put there.
    return {
        0, -1, std::numeric_limits<int>::min(), std::numeric_limits<qint64>::max(),
        std::numeric_limits<qint64>::min(), qint64(9007199254740993), qint64(-9007199254740992),
        0.0, -0.0, 0.1, 1.0 / 3.0, -2.5e-7, 123456789.125, 1e21, 1e300, -1e-300,
        9007199254740993.0, 4.5e15, std::numeric_limits<double>::max(),
        std::numeric_limits<double>::denorm_min(), std::nan(""),
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
    };
}

// One object holding every awkward value once, with awkward keys too.
QJsonObject awkwardObject()
{
    QJsonObject object;
    QJsonArray numbers;
    for (const QJsonValue &number : awkwardNumbers())
        numbers.append(number);
    object.insert(QStringLiteral("numbers"), numbers);
    QJsonArray texts;
    for (const QString &text : awkwardTexts())
        texts.append(text);
    object.insert(QStringLiteral("texts"), texts);
    object.insert(QStringLiteral("key \"with\" quotes\n"), true);
    object.insert(QString::fromUtf8("schl\xC3\xBCssel"), false);
    object.insert(QStringLiteral("nothing"), QJsonValue::Null);
    object.insert(QStringLiteral("empty_array"), QJsonArray());
    object.insert(QStringLiteral("empty_object"), QJsonObject());
    object.insert(QStringLiteral("nested"), QJsonArray{QJsonArray{QJsonObject{{"a", QJsonArray()}}}, QJsonObject()});
    return object;
}

ModelData demoContent()
{
    DataStore store;
    DemoData(store).load();
    return JsonPersistence::snapshot(store);
}

ModelData fixtureContent()
{
    // A fixture that cannot be read gives an empty model, so the caller has to check that records
    // came back.
    const JsonPersistence::JsonReadResult read =
        JsonPersistence::readJsonFile(QStringLiteral(QUELMONT_TEST_DATA_DIR "/every_record_kind.json"));
    return read.ok ? JsonPersistence::contentFromJson(read.root) : ModelData();
}

// Guests and bookings whose texts and numbers are the awkward ones.
ModelData awkwardContent()
{
    ModelData content;
    const QStringList &texts = awkwardTexts();
    const QList<QJsonValue> numbers = awkwardNumbers();
    for (int i = 0; i < texts.size(); ++i) {
        Guest guest;
        guest.id = i + 1;
        guest.first_name = texts.at(i);
        // The offsets 3 and 5 wrap around the nine texts, so each of the three fields gets every
        // text once. For i = 7 the last name is text (7 + 3) % 9 = 1 and the notes are text (7 +
        // 5) % 9 = 3.
        guest.last_name = texts.at((i + 3) % texts.size());
        guest.notes = texts.at((i + 5) % texts.size());
        content.guests << guest;
    }
    for (int i = 0; i < numbers.size(); ++i) {
        Booking booking;
        booking.id = 1000 + i;
        booking.guest_id = 1 + i % int(texts.size());
        // toInteger gives the default for a value that is no whole number or does not fit: 0.1
        // becomes -42, while 4.5e15 comes through as 4500000000000000.
        booking.price_per_night = numbers.at(i).toInteger(-42);
        booking.vat_rate = numbers.at(i).toDouble();
        booking.notes = texts.at(i % texts.size());
        booking.start_date = QDateTime(QDate(2024, 2, 29), QTime(15, 0));
        booking.end_date = QDateTime(QDate(2024, 3, 2), QTime(10, 0));
        content.bookings << booking;
    }
    content.settings[ModelData::BookingSettings] = {{QStringLiteral("text"), texts.at(3)},
                                                    {QStringLiteral("big"), 1e300},
                                                    {QStringLiteral("negative"), -7}};
    content.next_id = 5000;
    return content;
}

// Enough bookings to fill batches: the writer makes its text in batches of
// several hundred records, so the counts sit on either side of their edges.
ModelData manyBookings(int count)
{
    ModelData content;
    for (int i = 0; i < count; ++i) {
        Booking booking;
        booking.id = i + 1;
        booking.room_id = 1 + i % 7;
        booking.price_per_night = 7900 + i;
        booking.notes = i % 3 == 0 ? QStringLiteral("Spätanreise %1").arg(i) : QString();
        content.bookings << booking;
    }
    content.next_id = count + 1;
    return content;
}

// Where the streamed text leaves the tree's, or empty when it does not.
QString firstDifference(const QByteArray &actual, const QByteArray &expected)
{
    if (actual == expected)
        return QString();
    qsizetype at = 0;
    // Stops at the end of the shorter text, so when one text is the beginning of the other, the
    // position is the shorter length.
    while (at < std::min(actual.size(), expected.size()) && actual.at(at) == expected.at(at))
        ++at;
    // Shows 40 bytes before the spot and 40 from it on: at byte 100 that is 60 to 139, at byte 10
    // the excerpt starts at 0. Both excerpts go into one arg call, because a second call could
    // replace a marker such as %1 inside the first excerpt.
    return QStringLiteral("first difference at byte %1: stream \"%2\", tree \"%3\"")
        .arg(at)
        .arg(QString::fromUtf8(actual.mid(std::max<qsizetype>(0, at - 40), 80)),
             QString::fromUtf8(expected.mid(std::max<qsizetype>(0, at - 40), 80)));
}

} // namespace

// Holds no data between tests. A method ending in _data fills a table, and the method of the same
// name runs once per row, building its content anew.
class TestJsonMembers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void streamMatchesTree_data();
    void streamMatchesTree();
    void awkwardValuesMatchTheTree_data();
    void awkwardValuesMatchTheTree();
    void stampsMatchTheTree_data();
    void stampsMatchTheTree();
    void failedWriteIsReported_data();
    void failedWriteIsReported();
};

void TestJsonMembers::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestJsonMembers::streamMatchesTree_data()
{
    QTest::addColumn<ModelData>("content");
    const ModelData fixture = fixtureContent();
    // Without this an unread fixture would pass as a second empty model.
    QVERIFY(!fixture.invoices.isEmpty());
    QTest::newRow("every record kind") << fixture;
    QTest::newRow("demo data") << demoContent();
    QTest::newRow("awkward texts and numbers") << awkwardContent();
    QTest::newRow("empty model") << ModelData();
    // One below, on and one above 256 and 512. 1537 is one more than both 6 * 256 and 3 * 512, so
    // at either batch size a lone record follows full batches.
    for (int count : {1, 255, 256, 257, 511, 512, 513, 1024, 1537})
        QTest::addRow("%d bookings", count) << manyBookings(count);
}

void TestJsonMembers::streamMatchesTree()
{
    QFETCH(ModelData, content);
    const QByteArray expected = treeText(JsonPersistence::contentToJson(content));
    // Even the empty model has to give its members, so two nearly empty texts cannot pass by
    // agreeing.
    QVERIFY(expected.size() > 100);
    const QString difference = firstDifference(streamed(content), expected);
    if (!difference.isEmpty())
        QFAIL(qPrintable(difference));
}

void TestJsonMembers::awkwardValuesMatchTheTree_data()
{
    QTest::addColumn<int>("records");
    for (int records : {0, 1, 2, 513, 1100})
        QTest::addRow("%d records", records) << records;
}

void TestJsonMembers::awkwardValuesMatchTheTree()
{
    // The awkward values as small members and as records of two lists,
    // one of which sorts between the members.
    QFETCH(int, records);
    QList<QJsonObject> list;
    for (int i = 0; i < records; ++i) {
        // Odd records are the awkward object, even ones are small, and multiples of five are then
        // replaced by an empty one: 0 is empty, 1 awkward, 2 small, 3 awkward, 4 small, 5 empty
        // again.
        QJsonObject record = i % 2 ? awkwardObject() : QJsonObject{{"n", i}};
        if (i % 5 == 0)
            record = QJsonObject();
        list << record;
    }
    const auto same = [](const QJsonObject &o) { return o; };
    JsonMembers members;
    members.insert(QStringLiteral("a_value"), awkwardObject());
    members.insertRecords(QStringLiteral("b_records"), list, same);
    members.insert(QStringLiteral("c_text"), awkwardTexts().at(5));
    members.insertRecords(QStringLiteral("d_records"), list, same);
    members.insert(QStringLiteral("e_number"), -0.0);

    QCOMPARE(streamed(members), treeText(members.toObject()));

    JsonMembers none;
    QCOMPARE(streamed(none), treeText(QJsonObject()));
}

void TestJsonMembers::stampsMatchTheTree_data()
{
    // The stamps' texts are made by hand on the streamed side: every kind
    // of date-time and the years Qt writes no text for.
    QTest::addColumn<QDateTime>("stamp");
    // The local rows depend on the machine's zone. In Central Europe 2:30 on 27 October 2024 comes
    // twice, and 1:00 UTC on 31 March 2024 is when clocks go forward. The offset of 19800 seconds
    // is five and a half hours. QDate knows no year 0, so that row's date is as invalid as the
    // last row's.
    QTest::newRow("local, summer") << QDateTime(QDate(2024, 7, 1), QTime(9, 5, 7, 250));
    QTest::newRow("local, winter") << QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59));
    QTest::newRow("local, clocks go back") << QDateTime(QDate(2024, 10, 27), QTime(2, 30));
    QTest::newRow("utc") << QDateTime(QDate(2024, 3, 31), QTime(1, 0), Qt::UTC);
    QTest::newRow("offset") << QDateTime(QDate(2024, 3, 31), QTime(1, 0), Qt::OffsetFromUTC, 19800);
    QTest::newRow("year 0, which is no date") << QDateTime(QDate(0, 1, 1), QTime(0, 0));
    QTest::newRow("year 9999") << QDateTime(QDate(9999, 12, 31), QTime(12, 0));
    QTest::newRow("year 10000") << QDateTime(QDate(10000, 1, 1), QTime(12, 0));
    QTest::newRow("before year 0") << QDateTime(QDate(-44, 3, 15), QTime(12, 0));
    QTest::newRow("invalid") << QDateTime();
}

void TestJsonMembers::stampsMatchTheTree()
{
    QFETCH(QDateTime, stamp);
    ModelData content;
    Guest guest;
    guest.id = 1;
    // The stamp goes in as a date, a time, a full date-time and a list entry, since these need
    // different texts.
    guest.birthday = stamp.date();
    guest.created_at = stamp;
    content.guests << guest;
    Booking booking;
    booking.id = 2;
    booking.start_date = stamp;
    booking.check_in_time = stamp.time();
    content.bookings << booking;
    Invoice invoice;
    invoice.id = 3;
    // The next day takes the row for 31 December 9999 into the year 10000, so both sides of that
    // limit stand in one list.
    invoice.reminder_history = {stamp, stamp.addDays(1)};
    content.invoices << invoice;
    const QString difference = firstDifference(streamed(content), treeText(JsonPersistence::contentToJson(content)));
    if (!difference.isEmpty())
        QFAIL(qPrintable(difference));
}

void TestJsonMembers::failedWriteIsReported_data()
{
    QTest::addColumn<qint64>("room");
    QTest::addColumn<int>("code");
    // Measured, so that the last two rows stay half way and one byte short when the record format
    // changes. The count of 1300 must match the one in failedWriteIsReported.
    const qint64 total = streamed(manyBookings(1300)).size();
    // The codes differ between rows to show that the reported reason follows the device's error
    // and is no fixed text.
    QTest::newRow("nothing fits") << qint64(0) << ENOSPC;
    QTest::newRow("inside the first line") << qint64(1) << ENOSPC;
    QTest::newRow("inside the first batch") << qint64(5000) << EDQUOT;
    QTest::newRow("between batches") << total / 2 << ENOSPC;
    QTest::newRow("last byte") << total - 1 << EFBIG;
}

void TestJsonMembers::failedWriteIsReported()
{
    QFETCH(qint64, room);
    QFETCH(int, code);
    const ModelData content = manyBookings(1300);
    FullDevice device(room, code);
    QString reason;
    QVERIFY(!JsonPersistence::writeContent(content, device, &reason));
    QCOMPARE(reason, AtomicFile::systemErrorText(code));

    // The counterpart to the last byte row: room for exactly the whole text is enough, so the
    // limit lies between total - 1 and total.
    FullDevice roomy(streamed(content).size(), ENOSPC);
    QVERIFY(JsonPersistence::writeContent(content, roomy, &reason));
}

QUELMONT_TEST_GUILESS_MAIN(TestJsonMembers)
#include "TestJsonMembers.moc"
