#include "foundation/firstframe.h"
#include "persistence/fastjsonreader.h"
#include "persistence/jsonpersistence.h"
#include "support/testmain.h"

#include "samplecontent.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <thread>

// The fast reader must give what Qt's parser and the tree reader give for
// the same text, content and error alike; where it refuses a text, the load
// falls back to Qt's parser.
class TestFastJsonReader : public QObject
{
    Q_OBJECT

private slots:
    void sameContentAsQtsReader_data();
    void sameContentAsQtsReader();
    void sameOutcomeForDamagedText_data();
    void sameOutcomeForDamagedText();
    void filesAndCompressedFilesLoadTheSame();
    void largeFilesReadAsQtReadsThem_data();
    void largeFilesReadAsQtReadsThem();
    void piecesReadWhileAFirstFrameIsAwaited_data();
    void piecesReadWhileAFirstFrameIsAwaited();
};

namespace {

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(QUELMONT_TEST_DATA_DIR "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Content compared through its canonical text: every record and member.
QByteArray canonical(const ModelData &content)
{
    return QJsonDocument(JsonPersistence::contentToJson(content)).toJson(QJsonDocument::Compact);
}

struct Outcome {
    bool ok = false;
    QByteArray content;
    QString error;
};

Outcome throughQt(const QByteArray &text)
{
    Outcome outcome;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        outcome.error = QStringLiteral("JSON-Fehler: %1").arg(parseError.errorString());
        return outcome;
    }
    outcome.ok = true;
    outcome.content = canonical(JsonPersistence::contentFromJson(document.object()));
    return outcome;
}

Outcome throughLoad(const QByteArray &text)
{
    Outcome outcome;
    ModelData content;
    outcome.ok = JsonPersistence::contentFromText(text, content, outcome.error);
    if (outcome.ok)
        outcome.content = canonical(content);
    return outcome;
}

QByteArray nested(int depth)
{
    return "{\"bookings\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + "}";
}

// Guests of some 600 bytes each: a list of this many spans several of the
// pieces the fast reader parses on their own.
QByteArray manyGuests(int count)
{
    QByteArray list;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            list += ",\n";
        list += "{\"created_at\":\"2024-03-0" + QByteArray::number(1 + i % 9) + "T10:00:00\",\"id\":"
            + QByteArray::number(i + 1) + ",\"last_name\":\"Gast " + QByteArray::number(i) + "\",\"notes\":\""
            + QByteArray(500, char('a' + i % 26)) + "\"}";
    }
    return list;
}

// Bookings whose notes hold runs of backslashes, escaped quotes and
// brackets, shifted a byte further each time: the walk reads the text in
// blocks, and every run comes to stand across the end of one.
QByteArray escapesAtEveryPlace()
{
    QByteArray list;
    int id = 0;
    for (int slashes = 0; slashes <= 6; slashes += 2) {
        for (int shift = 0; shift < 70; ++shift) {
            if (id > 0)
                list += ',';
            list += "{\"id\":" + QByteArray::number(++id) + ",\"notes\":\"" + QByteArray(shift, 'x')
                + QByteArray(slashes, '\\') + "\\\"]}[{" + QByteArray(slashes, '\\') + "\",\"status\":1}";
        }
    }
    return "{\"bookings\":[" + list + "],\"next_id\":500}";
}

// Records whose members come and go, and stand in other orders, from
// record to record, lists inside records too: where the reader guesses a
// member's place from the record before, it must never take another's.
QByteArray varied(const QJsonValue &value, quint32 &draw);

QByteArray variedObject(const QJsonObject &object, quint32 &draw)
{
    const QStringList keys = object.keys();
    QList<QByteArray> members;
    for (const QString &key : keys) {
        draw = draw * 1664525u + 1013904223u;
        if (key != QLatin1String("id") && (draw >> 24) % 3 == 0)
            continue;
        members << "\"" + key.toUtf8() + "\":" + varied(object.value(key), draw);
    }
    // Most in the writer's sorted order, some turned.
    draw = draw * 1664525u + 1013904223u;
    if ((draw >> 8) % 4 == 0) {
        const qsizetype turn = members.isEmpty() ? 0 : qsizetype((draw >> 16) % quint32(members.size()));
        std::rotate(members.begin(), members.begin() + turn, members.end());
    }
    return "{" + members.join(',') + "}";
}

QByteArray varied(const QJsonValue &value, quint32 &draw)
{
    if (value.isObject())
        return variedObject(value.toObject(), draw);
    if (value.isArray()) {
        QList<QByteArray> entries;
        const QJsonArray array = value.toArray();
        for (const QJsonValue &entry : array)
            entries << varied(entry, draw);
        return "[" + entries.join(',') + "]";
    }
    const QByteArray one = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return one.mid(1, one.size() - 2);
}

QByteArray membersThatComeAndGo(const QByteArray &house)
{
    const QJsonObject root = QJsonDocument::fromJson(house).object();
    quint32 draw = 20261220;
    QList<QByteArray> members;
    for (auto it = root.begin(); it != root.end(); ++it) {
        QByteArray text = it.value().isArray() ? QByteArray("[") : varied(it.value(), draw);
        if (it.value().isArray()) {
            // Each record many times over, each time with other members.
            const QJsonArray records = it.value().toArray();
            QList<QByteArray> entries;
            for (int round = 0; round < 40; ++round) {
                for (const QJsonValue &record : records)
                    entries << varied(record, draw);
            }
            text += entries.join(',') + "]";
        }
        members << "\"" + it.key().toUtf8() + "\":" + text;
    }
    return "{" + members.join(',') + "}";
}

// The same list with the text of one guest near its end replaced.
QByteArray manyGuestsWith(int count, const QByteArray &from, const QByteArray &to)
{
    QByteArray list = manyGuests(count);
    const qsizetype at = list.lastIndexOf(from, list.size() - 2000);
    return list.left(at) + to + list.mid(at + from.size());
}

} // namespace

void TestFastJsonReader::sameContentAsQtsReader_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("every record kind") << fixture("every_record_kind.json");
    QTest::newRow("records") << fixture("records.json");
    DataStore sample;
    JsonPersistence::commit(sample, SampleContent::everything(), QString());
    QTest::newRow("sample content") << JsonPersistence::serialize(sample);
    QTest::newRow("members that come and go") << membersThatComeAndGo(JsonPersistence::serialize(sample));
    // Tolerant reading: numbers as text, decimal commas, wrong types,
    // invalid dates, a record that is not an object, legacy keys.
    QTest::newRow("tolerant members")
        << QByteArray(R"({"bookings":[{"id":"7","room_id":2.0,"price_per_night":"85,50","adults":"x",)"
                      R"("start_date":"nie","status":3,"notes":17,"price_unit":""},5,null,{}],)"
                      R"("guests":[{"id":1e2,"first_name":["A"],"birthday":"1980-02-30"}],)"
                      R"("invoices":[{"id":4,"positions":[{"amount":"2,9"},{"amount":3.7}],"payments":{},)"
                      R"("reminder_history":["2025-01-02T10:00:00","kaputt"],"correspondence_language":"en"}],)"
                      R"("services":[{"id":9,"booking_id":"12","category":""}],"occupancy_plan_settings":{"a":1},)"
                      R"("next_id":"40"})");
    // Of a key that stands twice the last one wins, at the top and inside.
    QTest::newRow("duplicate keys")
        << QByteArray(R"({"bookings":[{"id":1,"id":2,"notes":"a","notes":"b"}],"bookings":[{"id":3}],)"
                      R"("guests":[{"id":5,"last_name":"X","last_name":"Y"}],"next_id":9,"next_id":11})");
    QTest::newRow("large numbers")
        << QByteArray(R"({"bookings":[{"id":12345678901234567890,"room_id":-0,"price_per_night":1e300}]})");
    QTest::newRow("escapes") << QByteArray(R"({"guests":[{"id":1,"last_name":"M\u00fcller \"\\\/ \u0000 \ud83d\ude00"}]})");
    QTest::newRow("empty object") << QByteArray("{}");
    // Date forms of older files and damaged ones, in the lists read
    // straight from the parsed text, the inner lists of documents too.
    QTest::newRow("date forms")
        << QByteArray(R"({"bookings":[{"id":1,"start_date":"2024-05-01T10:00:00.250","end_date":"2024-05-03 11:00:00",)"
                      R"("created_at":"2024-05-01T10:00:00Z","updated_at":"2024-05-01T10:00:00+02:00",)"
                      R"("check_in_time":"15:30:00","check_out_time":"9:00"},)"
                      R"({"id":2,"start_date":"2024-05-01","end_date":"2024-05-01T23:59:60","created_at":"x",)"
                      R"("updated_at":"2024-02-30T10:00:00","check_in_time":"24:00:00"}],)"
                      R"("offers":[{"id":3,"issue_date":"2024-05-01T10:00:00-05:30","valid_until":"2024-05-15",)"
                      R"("accepted_date":"2024-05-02T10:00","positions":[{"id":1,"date_from":"2024-05-01",)"
                      R"("date_to":"2024-05-01x"},{"amount":"1,5"},7]}],)"
                      R"("confirmations":[{"id":4,"created_at":"2024-05-01T10:00:00.1234","positions":[{}]},{}],)"
                      R"("guest_communications":[{"id":5,"created_at":"2024-05-01T10:00:00Z"},3],)"
                      R"("guest_notes":[{"id":6,"date":" 2024-05-01T10:00:00","created_at":"2024-05-01t10:00:00"}],)"
                      R"("payments":[{"id":7,"payment_date":"2024-05-01T24:00:00"}],)"
                      R"("services":[{"id":8,"from_date":"2024/05/01","to_date":"2024-05-01"}]})");
    // Amounts and rates as text: the plain decimal forms and those next to them.
    QByteArray decimals = "{\"bookings\":[";
    const char *const texts[] = {"79.00", "-0.00", "0,5", "0", "007", "1e3", " 5", "5.", ".5", "+2", "1.2.3",
                                 "12345678901234567", "0.1", "-12,75", "99999999999.99", "1,000", "", "x"};
    int id = 0;
    for (const char *text : texts) {
        const QByteArray quoted = '"' + QByteArray(text) + '"';
        if (id > 0)
            decimals += ',';
        decimals += "{\"id\":" + QByteArray::number(++id)
            + ",\"price_per_night\":" + quoted + ",\"commission_rate\":" + quoted
            + ",\"city_tax_per_night\":" + quoted + "}";
    }
    QTest::newRow("decimal texts") << decimals + "]}";
    // Lists long enough to be read in several pieces, in list order; of a
    // key that stands twice the last one wins however long either is.
    QTest::newRow("lists of several pieces")
        << QByteArray("{\"guests\":[" + manyGuests(6000) + "],\"invoices\":[" + QByteArray(R"({"id":1,"positions":[{"amount":2}]},)").repeated(40000)
                      + R"({"id":2}],"next_id":9})");
    QTest::newRow("a long list that stands twice")
        << QByteArray("{\"guests\":[" + manyGuests(6000) + "],\"guests\":[{\"id\":7}]}");
    // The walk over the top level: space of every kind between tokens, an
    // escaped key, brackets and escaped quotes and backslashes in strings.
    QTest::newRow("space everywhere")
        << QByteArray(" {\r\n\t\"bookings\" \t:\n [ {\"id\" : 1 , \"notes\" : \" a  b \"} ,\n{\"id\":2} ] ,\n"
                      " \"guests\" : [ ] , \"next_id\" : 3 \n}\n");
    QTest::newRow("escapes around the walk")
        << QByteArray(R"({"book\u0069ngs":[{"id":1,"notes":"]}{[\"\\"},{"id":2,"notes":"x\\","status":1}],)"
                      R"("gu\"ests":[1],"next_id":4})");
    // Mostly space, inside an entry, between entries and in a small member:
    // cut down before it is parsed.
    const QByteArray spaces(5 * 1024 * 1024, ' ');
    const QByteArray lines(5 * 1024 * 1024, '\n');
    QTest::newRow("mostly space")
        << QByteArray("{\"bookings\":[{\"id\":1," + spaces + "\"notes\":\"a  \\\"  b\"}" + lines
                      + ",{\"id\":2}],\"occupancy_plan_settings\":{\"a\":" + spaces + "1, \"b\" :\t\"c  d\"}}");
    QTest::newRow("escapes at every place of a block") << escapesAtEveryPlace();
    // Short texts that repeat are made once and shared: texts alike in
    // their length and both ends, and the empty text, must stay apart.
    QByteArray alike = "{\"guests\":[";
    for (int i = 0; i < 300; ++i) {
        const char middle = "abc"[i % 3];
        alike += (i > 0 ? "," : "") + QByteArray("{\"id\":") + QByteArray::number(i + 1)
            + ",\"last_name\":\"Schulze-" + QByteArray(1, middle) + "-Hambach\",\"city\":\""
            + (i % 2 ? QByteArray("M\\u00fcnchen") : QByteArray()) + "\",\"country\":\""
            + QByteArray(i % 5 == 0 ? 33 : 32, 'D') + "\"}";
    }
    QTest::newRow("short texts alike") << alike + "]}";
    QTest::newRow("a long list that stands last")
        << QByteArray("{\"guests\":[{\"id\":7}],\"guests\":[" + manyGuests(6000) + "]}");
}

void TestFastJsonReader::sameContentAsQtsReader()
{
    QFETCH(QByteArray, text);
    QVERIFY(!text.isEmpty());
    // The fast reader takes these texts itself.
    QVERIFY(FastJsonReader::contentFromText(text).has_value());
    const Outcome expected = throughQt(text);
    const Outcome actual = throughLoad(text);
    QVERIFY(expected.ok);
    QVERIFY(actual.ok);
    QCOMPARE(actual.content, expected.content);
}

void TestFastJsonReader::sameOutcomeForDamagedText_data()
{
    QTest::addColumn<QByteArray>("text");
    const QByteArray whole = fixture("every_record_kind.json");
    QTest::newRow("truncated") << whole.left(whole.size() / 2);
    QTest::newRow("wrong root") << QByteArray("[{\"bookings\":[]}]");
    QTest::newRow("bare number") << QByteArray("42");
    QTest::newRow("invalid UTF-8") << QByteArray("{\"guests\":[{\"last_name\":\"M\xfcller\"}]}");
    QTest::newRow("100000 levels deep") << nested(100000);
    // Qt takes this depth; the fast reader refuses it, so Qt's parser reads it.
    QTest::newRow("deep but allowed") << nested(1000);
    QTest::newRow("lone surrogate") << QByteArray(R"({"guests":[{"id":1,"last_name":"\ud800"}]})");
    // Qt skips a byte order mark; the fast reader leaves such a file to it.
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf{\"guests\":[{\"id\":2}]}");
    QTest::newRow("trailing garbage") << QByteArray("{\"next_id\":3} x");
    QTest::newRow("number out of range") << QByteArray("{\"next_id\":1e400}");
    QTest::newRow("empty text") << QByteArray();
    QTest::newRow("only space") << QByteArray(" \n\t ");
    QTest::newRow("two objects") << QByteArray("{}{}");
    QTest::newRow("no comma between members") << QByteArray(R"({"next_id":3 "bookings":[]})");
    QTest::newRow("no colon") << QByteArray(R"({"bookings" []})");
    QTest::newRow("comma after the last member") << QByteArray(R"({"next_id":3,})");
    QTest::newRow("comma after the last entry") << QByteArray(R"({"bookings":[{"id":1},]})");
    QTest::newRow("no comma between entries") << QByteArray(R"({"bookings":[{"id":1} {"id":2}]})");
    QTest::newRow("entries of a scalar list without comma") << QByteArray(R"({"bookings":[1 2]})");
    QTest::newRow("bracket closed by a brace") << QByteArray(R"({"bookings":[{"id":1]})");
    QTest::newRow("a key that is no string") << QByteArray(R"({bookings:[]})");
    QTest::newRow("unterminated key") << QByteArray(R"({"bookings)");
    QTest::newRow("unterminated list") << QByteArray(R"({"bookings":[{"id":1})");
    QTest::newRow("a zero byte after the object") << QByteArray("{\"next_id\":3}\0", 14);
    QTest::newRow("a zero byte in a list") << QByteArray("{\"bookings\":[{\"id\":1}\0]}", 24);
    // A quote taken for escaped, or an escaped one for a string's end,
    // would cut the entries elsewhere.
    QTest::newRow("an unescaped quote among escapes")
        << escapesAtEveryPlace().replace("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\\\\\\\"", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\\\\\"");
    QTest::newRow("an escaped quote that ends nothing")
        << escapesAtEveryPlace().replace("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\\\\\\\"]}[{\\\\\",",
                                         "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\\\\\\\"]}[{\\\\\\\",");
    QTest::newRow("no comma between pieces")
        << QByteArray("{\"guests\":[" + manyGuestsWith(6000, ",\n{", "\n{") + "]}");
    QTest::newRow("space cut down, tokens kept apart")
        << QByteArray("{\"bookings\":[1" + QByteArray(5 * 1024 * 1024, ' ') + "2]}");
    QTest::newRow("50 MB string")
        << QByteArray("{\"guests\":[{\"id\":1,\"notes\":\"" + QByteArray(50 * 1024 * 1024, 'a') + "\"}]}");
    QTest::newRow("50 MB string, unterminated")
        << QByteArray("{\"guests\":[{\"id\":1,\"notes\":\"" + QByteArray(50 * 1024 * 1024, 'a'));
    // Damage in a piece other than the first, also in a list whose key
    // stands again later and which is therefore not read.
    QTest::newRow("damage in a later piece")
        << QByteArray("{\"guests\":[" + manyGuestsWith(6000, "\"notes\":", "\"notes\" ") + "]}");
    QTest::newRow("damage in a list that stands twice")
        << QByteArray("{\"guests\":[" + manyGuestsWith(6000, "\"notes\":", "\"notes\" ") + "],\"guests\":[]}");
    QTest::newRow("lone surrogate in a later piece")
        << QByteArray("{\"guests\":[" + manyGuestsWith(6000, "\"last_name\":\"", "\"last_name\":\"\\udc00") + "]}");
}

void TestFastJsonReader::sameOutcomeForDamagedText()
{
    QFETCH(QByteArray, text);
    const Outcome expected = throughQt(text);
    const Outcome actual = throughLoad(text);
    QCOMPARE(actual.ok, expected.ok);
    QCOMPARE(actual.error, expected.error);
    QCOMPARE(actual.content, expected.content);
}

void TestFastJsonReader::filesAndCompressedFilesLoadTheSame()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DataStore source;
    JsonPersistence::commit(source, SampleContent::everything(), QString());
    const QString plain = dir.filePath(QStringLiteral("data.json"));
    const QString packed = dir.filePath(QStringLiteral("data.zqdb"));
    QVERIFY(JsonPersistence::saveToFile(source, plain));
    QVERIFY(JsonPersistence::saveCompressed(source, packed));

    const QByteArray expected = JsonPersistence::serialize(source);
    DataStore fromPlain;
    QString error;
    QVERIFY2(JsonPersistence::loadFromFileWithError(fromPlain, plain, error), qPrintable(error));
    QCOMPARE(JsonPersistence::serialize(fromPlain), expected);
    DataStore fromPacked;
    QVERIFY2(JsonPersistence::loadCompressed(fromPacked, packed, error), qPrintable(error));
    QCOMPARE(JsonPersistence::serialize(fromPacked), expected);

    // A missing file keeps its message.
    DataStore untouched;
    const QString missing = dir.filePath(QStringLiteral("fehlt.json"));
    QVERIFY(!JsonPersistence::loadFromFileWithError(untouched, missing, error));
    QCOMPARE(error, QStringLiteral("Datei konnte nicht geöffnet werden: %1").arg(missing));
}

void TestFastJsonReader::largeFilesReadAsQtReadsThem_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("several pieces") << QByteArray("{\"guests\":[" + manyGuests(6000) + "],\"next_id\":9}");
    // The parser reads a little past the end of the text, also of a file
    // that ends on or just before a page boundary.
    QByteArray pages = "{\"guests\":[" + manyGuests(50) + "]}";
    pages += QByteArray(4096 - pages.size() % 4096, '\n');
    QTest::newRow("whole pages") << pages;
    QTest::newRow("ten bytes short of whole pages") << pages.left(pages.size() - 10);
    // Refused after the pieces before it were read and their pages let go:
    // Qt's parser reads the file again.
    QTest::newRow("lone surrogate in a later piece")
        << QByteArray("{\"guests\":[" + manyGuestsWith(6000, "\"last_name\":\"", "\"last_name\":\"\\udc00") + "]}");
}

// Read from the file as at a start of the program: mapped, with its pages
// given back behind the reader.
void TestFastJsonReader::largeFilesReadAsQtReadsThem()
{
    QFETCH(QByteArray, text);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
    file.close();

    const Outcome expected = throughQt(text);
    QVERIFY(expected.ok);
    for (int round = 0; round < 2; ++round) {
        ModelData content;
        QString error;
        QVERIFY2(JsonPersistence::readContentFile(path, content, error), qPrintable(error));
        QCOMPARE(canonical(content), expected.content);
    }
}

void TestFastJsonReader::piecesReadWhileAFirstFrameIsAwaited_data()
{
    QTest::addColumn<int>("frameAfterMs");
    QTest::addColumn<bool>("drawing");
    QTest::newRow("the frame comes during the read") << 1 << false;
    QTest::newRow("the frame never comes") << -1 << false;
    QTest::newRow("the frame made during the read") << 1 << true;
    QTest::newRow("a frame begun that never ends") << -1 << true;
}

// The threads held back for a window's first frame still read every
// piece, whether the frame comes while the walk runs or not at all; the
// walk that steps aside while it is made goes on all the same.
void TestFastJsonReader::piecesReadWhileAFirstFrameIsAwaited()
{
    QFETCH(int, frameAfterMs);
    QFETCH(bool, drawing);
    const QByteArray text = "{\"guests\":[" + manyGuests(12000) + "],\"next_id\":9}";
    const Outcome expected = throughQt(text);
    QVERIFY(expected.ok);
    FirstFrame::awaited();
    if (drawing)
        FirstFrame::drawingBegun();
    std::thread frame;
    if (frameAfterMs >= 0) {
        frame = std::thread([frameAfterMs, drawing] {
            std::this_thread::sleep_for(std::chrono::milliseconds(frameAfterMs));
            if (drawing)
                FirstFrame::drawingEnded();
            FirstFrame::drawn();
        });
    }
    const std::optional<ModelData> content = FastJsonReader::contentFromText(text);
    if (frame.joinable())
        frame.join();
    else if (drawing)
        FirstFrame::drawingEnded();
    FirstFrame::drawn();
    QVERIFY(!FirstFrame::beingDrawn());
    QVERIFY(content.has_value());
    QCOMPARE(canonical(*content), expected.content);
}

QUELMONT_TEST_GUILESS_MAIN(TestFastJsonReader)
#include "TestFastJsonReader.moc"
