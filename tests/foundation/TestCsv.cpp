/*
 * Pins down how CSV text is read and written, mostly with the semicolon as separator. Tables of
 * rows cover the parser, the quoting of one field and the guard against spreadsheet formulas. A
 * further test joins them: it compares the writer's exact bytes, then decodes and parses them back
 * to the same records. The separator is passed on each call or given to the writer, so quoting
 * depends on it.
 */
#include "foundation/csv.h"
#include "support/testmain.h"

#include <QTest>

// The one CSV reader and writer.
class TestCsv : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void field_data();
    void field();
    void formulaGuard_data();
    void formulaGuard();
    void writerBytesAndRoundTrip();
    void firstRecordStopsAtLineEndOutsideQuotes();
};

using Records = QList<QStringList>;

void TestCsv::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Records>("expected");
    QTest::newRow("plain, CR LF") << QStringLiteral("a;b\r\nc;d\r\n") << Records{{"a", "b"}, {"c", "d"}};
    QTest::newRow("LF and lone CR") << QStringLiteral("a\nb\rc") << Records{{"a"}, {"b"}, {"c"}};
    QTest::newRow("empty lines give no record") << QStringLiteral("a\n\n\r\nb\n") << Records{{"a"}, {"b"}};
    // Two separators always make three cells, so the empty ones at both ends are kept and the
    // columns stay in place.
    QTest::newRow("empty cells kept") << QStringLiteral(";x;\n") << Records{{"", "x", ""}};
    QTest::newRow("separator inside quotes") << QStringLiteral("\"a;b\";c") << Records{{"a;b", "c"}};
    // Inside quotes each doubled quote stands for one, and the first single quote closes the cell.
    QTest::newRow("doubled quote") << QStringLiteral("\"say \"\"hi\"\"\";x") << Records{{"say \"hi\"", "x"}};
    QTest::newRow("line breaks inside quotes")
        << QStringLiteral("\"l1\r\nl2\nl3\";z\r\nnext") << Records{{"l1\r\nl2\nl3", "z"}, {"next"}};
    // Unlike an empty line, which is dropped, a pair of quotes is a cell, so this gives a record
    // with one empty string.
    QTest::newRow("quoted empty cell") << QStringLiteral("\"\"") << Records{{""}};
    // A quote opens a quoted cell only as its first character. After the 5 it is ordinary text,
    // and the separator behind it still counts.
    QTest::newRow("quote inside unquoted cell stays") << QStringLiteral("5\" disk;x") << Records{{"5\" disk", "x"}};
    QTest::newRow("blanks are kept") << QStringLiteral(" a ; b ") << Records{{" a ", " b "}};
    // No error is raised: the line feed belongs to the cell, which ends with the text.
    QTest::newRow("unterminated quote takes the rest") << QStringLiteral("\"a\nb") << Records{{"a\nb"}};
}

void TestCsv::parse()
{
    QFETCH(QString, text);
    QFETCH(Records, expected);
    QCOMPARE(Csv::parse(text, QLatin1Char(';')), expected);
}

void TestCsv::field_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << QStringLiteral("Müller") << QStringLiteral("Müller");
    QTest::newRow("separator") << QStringLiteral("a;b") << QStringLiteral("\"a;b\"");
    QTest::newRow("quote") << QStringLiteral("a\"b") << QStringLiteral("\"a\"\"b\"");
    QTest::newRow("line feed") << QStringLiteral("a\nb") << QStringLiteral("\"a\nb\"");
    // A lone CR ends a record when read, so it has to be quoted just like a line feed.
    QTest::newRow("carriage return") << QStringLiteral("a\rb") << QStringLiteral("\"a\rb\"");
    QTest::newRow("comma is no separator here") << QStringLiteral("a,b") << QStringLiteral("a,b");
}

void TestCsv::field()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(Csv::field(value, QLatin1Char(';')), written);
}

// A value starting with =, +, -, @ or a tab gets an apostrophe in front, unless it starts with a
// sign and the whole of it reads as a number.
void TestCsv::formulaGuard_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("guarded");
    QTest::newRow("formula") << QStringLiteral("=1+2") << QStringLiteral("'=1+2");
    // The blanks keep a phone number from passing as a number, so it is guarded despite holding
    // only digits after the sign.
    QTest::newRow("plus") << QStringLiteral("+49 30 123") << QStringLiteral("'+49 30 123");
    QTest::newRow("minus") << QStringLiteral("-cmd|x") << QStringLiteral("'-cmd|x");
    QTest::newRow("at") << QStringLiteral("@SUM(A1)") << QStringLiteral("'@SUM(A1)");
    QTest::newRow("tab") << QStringLiteral("\t=x") << QStringLiteral("'\t=x");
    QTest::newRow("negative number stays") << QStringLiteral("-12.5") << QStringLiteral("-12.5");
    QTest::newRow("decimal comma stays") << QStringLiteral("-50,00") << QStringLiteral("-50,00");
    QTest::newRow("grouped stays") << QStringLiteral("-1.234,50") << QStringLiteral("-1.234,50");
    QTest::newRow("signed grouping only") << QStringLiteral("+1.234") << QStringLiteral("+1.234");
    QTest::newRow("minus money text") << QStringLiteral("-50,00 €") << QStringLiteral("'-50,00 €");
    // The beginning alone would pass as a number. The test has to cover the whole text, or the
    // formula behind it would slip through.
    QTest::newRow("number then formula") << QStringLiteral("-1,5+A1") << QStringLiteral("'-1,5+A1");
    // The dot is followed by two digits instead of a group of three, so this is no number and gets
    // the apostrophe.
    QTest::newRow("bad grouping") << QStringLiteral("-12.34,5") << QStringLiteral("'-12.34,5");
    QTest::newRow("plain text stays") << QStringLiteral("a=b") << QStringLiteral("a=b");
    QTest::newRow("empty stays") << QString() << QString();
}

void TestCsv::formulaGuard()
{
    QFETCH(QString, value);
    QFETCH(QString, guarded);
    QCOMPARE(Csv::guardFormula(value), guarded);
    // Runs for the unguarded rows too: a value without the added apostrophe must come back
    // unchanged.
    QCOMPARE(Csv::unguardFormula(guarded), value);
}

void TestCsv::writerBytesAndRoundTrip()
{
    Csv::Writer writer(QLatin1Char(';'));
    const QStringList first{QStringLiteral("Name"), QStringLiteral("Notiz")};
    const QStringList second{QStringLiteral("O\"Brien; Anna"), QStringLiteral("Zeile 1\nZeile 2\r\nZeile 3")};
    writer.addRecord(first);
    writer.addRecord(second);
    // The UTF-8 byte order mark comes first. Records end in CR LF, while line breaks inside a cell
    // stay as they were given.
    const QByteArray expected = QByteArray("\xEF\xBB\xBF") + "Name;Notiz\r\n"
                                + "\"O\"\"Brien; Anna\";\"Zeile 1\nZeile 2\r\nZeile 3\"\r\n";
    QCOMPARE(writer.data(), expected);

    const QString text = Csv::decode(writer.data());
    // A mark left in place would become part of the first cell, and "Name" would no longer compare
    // equal below.
    QVERIFY(!text.startsWith(QChar(0xFEFF)));
    QCOMPARE(Csv::parse(text, QLatin1Char(';')), (Records{first, second}));

    // The second argument switches off the byte order mark, the third the formula guard: "=x"
    // stays bare here, while the writer below, with only the mark off, still guards "=1+1".
    Csv::Writer bare(QLatin1Char(','), false, false);
    bare.addRecord({QStringLiteral("=x"), QStringLiteral("a,b")});
    QCOMPARE(bare.data(), QByteArray("=x,\"a,b\"\r\n"));

    // Quoting every field starts with the records added after the switch.
    Csv::Writer all(QLatin1Char(','), false);
    all.addRecord({QStringLiteral("ID"), QStringLiteral("Text")});
    all.setQuoteEveryField(true);
    // The guard's apostrophe goes inside the quotes, and an empty cell is written as a pair of
    // quotes. Four cells after a record of two are accepted as they are.
    all.addRecord({QStringLiteral("7"), QString(), QStringLiteral("=1+1"), QStringLiteral("sag \"ja\"")});
    QCOMPARE(all.data(), QByteArray("ID,Text\r\n\"7\",\"\",\"'=1+1\",\"sag \"\"ja\"\"\"\r\n"));
}

void TestCsv::firstRecordStopsAtLineEndOutsideQuotes()
{
    // The line feed after a lies inside quotes and does not end the record. The CR LF after c
    // does, and is not part of the result.
    QCOMPARE(Csv::firstRecordText(QStringLiteral("\"a\nb\";c\r\nd")), QStringLiteral("\"a\nb\";c"));
    QCOMPARE(Csv::firstRecordText(QStringLiteral("only")), QStringLiteral("only"));
}

QUELMONT_TEST_APPLESS_MAIN(TestCsv)
#include "TestCsv.moc"
