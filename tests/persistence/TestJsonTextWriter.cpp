/*
 * Pins down the exact bytes that JsonText appends to a QByteArray for strings, numbers and whole
 * objects. Strings and numbers run from tables of input and expected JSON, and a string's output
 * is also wrapped in an object and read back by Qt's parser unless it holds a lone surrogate. A
 * further test appends to arrays that share one buffer, and the last one fixes indentation and key
 * order.
 */
#include "persistence/jsontext.h"
#include "support/testmain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <limits>

// The text the saver writes, byte for byte: what files on disk hold and
// the reader takes back.
class TestJsonTextWriter : public QObject
{
    Q_OBJECT

private slots:
    void strings_data();
    void strings();
    void stringsAfterText();
    void numbers_data();
    void numbers();
    void objectsInKeyOrder();
};

void TestJsonTextWriter::strings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("empty") << QString() << QByteArray(R"("")");
    QTest::newRow("plain") << QStringLiteral("Zimmer 101") << QByteArray(R"("Zimmer 101")");
    QTest::newRow("quote and backslash") << QStringLiteral("a\"b\\c") << QByteArray(R"("a\"b\\c")");
    QTest::newRow("short escapes") << QStringLiteral("\b\f\n\r\t") << QByteArray(R"("\b\f\n\r\t")");
    QTest::newRow("other controls") << QString(QChar(0x01)) + QChar(0x1f) + QChar(0x7f)
                                    << QByteArray("\"\\u0001\\u001f\x7f\"");
    // The literal is split before the e, which is a hex digit and would otherwise be read as part
    // of \x9f.
    QTest::newRow("umlauts") << QStringLiteral("Müller, Straße") << QByteArray("\"M\xc3\xbcller, Stra\xc3\x9f" "e\"");
    QTest::newRow("three bytes") << QStringLiteral("5 €") << QByteArray("\"5 \xe2\x82\xac\"");
    QTest::newRow("pair") << QString::fromUcs4(U"\U0001F600") << QByteArray("\"\xf0\x9f\x98\x80\"");
    QTest::newRow("lone high surrogate") << QString(QChar(0xd800)) + QLatin1Char('x') << QByteArray(R"("\ud800x")");
    QTest::newRow("lone low surrogate at the end") << QStringLiteral("x") + QChar(0xdc00) << QByteArray(R"("x\udc00")");
    QTest::newRow("long") << QString(5000, QLatin1Char('a')) + QChar(0xe9)
                          << "\"" + QByteArray(5000, 'a') + "\xc3\xa9\"";
    // Written in pieces of 4096 units: a pair across the edge, and one
    // lone at it.
    QTest::newRow("pair across a piece's edge") << QString(4095, QLatin1Char('a')) + QString::fromUcs4(U"\U0001F600")
                                                << "\"" + QByteArray(4095, 'a') + "\xf0\x9f\x98\x80\"";
    // The high surrogate is unit 4095, the last of the first piece, and only the b at 4096 shows
    // that it has no partner.
    QTest::newRow("lone surrogate at a piece's edge") << QString(4095, QLatin1Char('a')) + QChar(0xd800) + QLatin1Char('b')
                                                      << "\"" + QByteArray(4095, 'a') + "\\ud800b\"";
    // Eight plain units are written at once: each kind of unit at each
    // place of eight, and a pair across two eights.
    QString every;
    QByteArray everyJson = "\"";
    const QList<QPair<QString, QByteArray>> kinds = {
        {QStringLiteral("\""), "\\\""}, {QStringLiteral("\\"), "\\\\"}, {QStringLiteral("\n"), "\\n"},
        {QString(QChar(0x1f)), "\\u001f"}, {QString(QChar(0x7f)), "\x7f"}, {QString(QChar(0xe9)), "\xc3\xa9"},
        {QString(QChar(0x20ac)), "\xe2\x82\xac"}, {QString::fromUcs4(U"\U0001F600"), "\xf0\x9f\x98\x80"}};
    for (const auto &[unit, json] : kinds) {
        // Nine plain letters follow each unit and 0 to 8 come before the next, so the plain runs
        // between two units are 9 to 17 long and leave every remainder modulo eight.
        for (int place = 0; place < 9; ++place) {
            every += QString(place, QLatin1Char('a')) + unit + QStringLiteral("bcdefghij");
            everyJson += QByteArray(place, 'a') + json + "bcdefghij";
        }
    }
    QTest::newRow("every unit at every place of eight") << every << everyJson + "\"";
    QTest::newRow("escapes across pieces") << QString(9000, QLatin1Char('\n'))
                                           << "\"" + QByteArray("\\n").repeated(9000) + "\"";
}

void TestJsonTextWriter::strings()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, json);
    QByteArray out;
    JsonText::appendString(out, text);
    QCOMPARE(out, json);
    // The two values are the lone surrogates of the table. The pair for U+1F600 is 0xd83d 0xde00,
    // so its row is still read back.
    if (!text.contains(QChar(0xd800)) && !text.contains(QChar(0xdc00))) {
        const QJsonDocument back = QJsonDocument::fromJson("{\"v\":" + out + "}");
        QCOMPARE(back.object().value(QStringLiteral("v")).toString(), text);
    }
}

void TestJsonTextWriter::stringsAfterText()
{
    // Written on to what is there, through however many growths; a copy
    // of the text taken before, which shares its room, keeps what it had.
    QByteArray out("[", 1);
    out.reserve(1 << 16);
    const QByteArray before = out;
    QByteArray expected = out;
    for (int i = 0; i < 2000; ++i) {
        const QString text = QStringLiteral("Gast %1 \"ä\"").arg(i);
        JsonText::appendString(out, text);
        expected += "\"Gast " + QByteArray::number(i) + " \\\"\xc3\xa4\\\"\"";
    }
    // And one more text written on to another copy of that room.
    QByteArray other = before;
    // Each QByteArray has its own length, so before would compare as one bracket even if the bytes
    // behind it were overwritten. out is therefore compared only after this append, which would
    // spoil its text if both wrote into the same room.
    JsonText::appendString(other, u"Z");
    QCOMPARE(other, QByteArray("[\"Z\""));
    QCOMPARE(out, expected);
    QCOMPARE(before, QByteArray("["));
}

void TestJsonTextWriter::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("zero") << 0.0 << QByteArray("0");
    QTest::newRow("whole") << 1500.0 << QByteArray("1500");
    QTest::newRow("negative") << -42.0 << QByteArray("-42");
    QTest::newRow("fraction") << 0.1 << QByteArray("0.1");
    QTest::newRow("price") << 89.95 << QByteArray("89.95");
    // JSON has no form for infinity, so null takes its place.
    QTest::newRow("not finite") << std::numeric_limits<double>::infinity() << QByteArray("null");
}

void TestJsonTextWriter::numbers()
{
    QFETCH(double, value);
    QFETCH(QByteArray, json);
    QByteArray out;
    JsonText::appendNumber(out, value);
    QCOMPARE(out, json);
    // The smallest int is the edge case: its magnitude, 2147483648, does not fit an int, so it
    // cannot be negated before its digits are written.
    for (const int whole : {0, 7, -1, 123456789, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
        QByteArray text;
        JsonText::appendNumber(text, whole);
        QCOMPARE(text, QByteArray::number(whole));
    }
}

void TestJsonTextWriter::objectsInKeyOrder()
{
    QByteArray out;
    {
        // Depth 1 puts the closing brace at 4 blanks and the members one step further, at 8.
        JsonText::Object object(out, 1);
        // b is given before a and still comes out after it; its value is what the callable
        // appends.
        object.insertLater(QLatin1String("b"), [](QByteArray &text, int) { text.append("[]"); });
        object.insert(QLatin1String("a"), QStringLiteral("x"));
        object.insert(QLatin1String("c"), 3);
        object.insert(QLatin1String("d"), true);
        object.close();
    }
    QCOMPARE(out, QByteArray("{\n        \"a\": \"x\",\n        \"b\": [],\n        \"c\": 3,\n        \"d\": true\n    }"));
    QByteArray empty;
    {
        JsonText::Object object(empty, 0);
        object.close();
    }
    QCOMPARE(empty, QByteArray("{\n}"));
}

QUELMONT_TEST_GUILESS_MAIN(TestJsonTextWriter)
#include "TestJsonTextWriter.moc"
