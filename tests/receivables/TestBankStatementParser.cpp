/*
 * Checks how BankStatementParser reads CSV and MT940 bank statements, both from sample files in
 * the test data folder and from short texts written in the tests. Some tests state the expected
 * fields outright; others run the same file through an outside reader, mt940-js in node or
 * python3's csv module, and compare line by line. runTool() starts these programs and reports
 * failure as empty output, which its callers have to check. Several tests reuse one parser for a
 * second reading, which shows what a new reading replaces and what a failed one leaves.
 */
#include "receivables/bankstatement.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Relies on the macro being a string literal, since the slash is joined to it by the compiler.
QString dataPath(const char *name)
{
    return QStringLiteral(QUELMONT_TEST_DATA_DIR "/") + QLatin1String(name);
}

// Returns an empty path when the file cannot be opened. The QFile is closed on return, so the
// bytes are on disk before a parser opens the path. The folder object must outlive that use, as it
// deletes its content when it goes.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return path;
}

// Runs an outside tool; the test fails (never skips) when it is missing.
QByteArray runTool(const QString &program, const QStringList &arguments, const QByteArray &input = QByteArray())
{
    const QString found = QStandardPaths::findExecutable(program);
    // A missing program, a timeout and a non-zero exit look the same to the caller: an empty
    // array, with the reason in a warning.
    if (found.isEmpty()) {
        qWarning("%s is missing", qPrintable(program));
        return QByteArray();
    }
    QProcess process;
    process.start(found, arguments);
    process.write(input);
    // Signals the end of the input. iconv reads until then and would otherwise wait until the time
    // limit.
    process.closeWriteChannel();
    // The limit is one minute, in milliseconds.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

// The statements read by both readers, with a row name each.
QList<QPair<QString, QString>> mt940Files()
{
    // Used both for the test rows and for node's arguments. The paths must be the same text in
    // both, because node's result is looked up by path.
    return {{QStringLiteral("two statements, LF"), dataPath("statement_lf.sta")},
            {QStringLiteral("CRLF, no final line break"), dataPath("statement_crlf.mt940")},
            {QStringLiteral("Windows-1252"), dataPath("statement_cp1252.sta")},
            {QStringLiteral("Sparkasse, Latin-1, CRLF"), dataPath("sparkasse_latin1_crlf.sta")},
            {QStringLiteral("Volksbank, UTF-8"), dataPath("volksbank_utf8.mt940")},
            {QStringLiteral("Deutsche Bank, Latin-1, two statements"), dataPath("deutschebank_latin1.sta")}};
}

} // namespace

// A slot ending in _data fills a table, and Qt Test runs the slot of the same name once for each
// row. A failed row does not keep the later rows from running.
class TestBankStatementParser : public QObject
{
    Q_OBJECT

private slots:
    void parseAmount_data();
    void parseAmount();
    void parseDate_data();
    void parseDate();
    void detectFormat();
    void semicolonFile();
    void commaFileHonoursQuotes();
    void csvErrors_data();
    void csvErrors();
    void windows1252Files();
    void mt940Fields();
    void mt940LastFieldWithoutLineBreak();
    void mt940Errors();
    void germanBankStatements_data();
    void germanBankStatements();
    void germanBankDetails();
    void field86Forms_data();
    void field86Forms();
    void mt940AgainstMt940js_data();
    void mt940AgainstMt940js();
    void csvAgainstPython_data();
    void csvAgainstPython();
};

// The second column chooses the separator passed to the parser, because the same text can mean two
// amounts: "1.234" is 1.234 in a comma file and 1234 in a semicolon file.
void TestBankStatementParser::parseAmount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("semicolonFile");
    QTest::addColumn<double>("expected");
    // With both marks in the text, the later one is the decimal mark, so this row and the next
    // give the same 1234.56.
    QTest::newRow("german") << "1.234,56" << false << 1234.56;
    QTest::newRow("english") << "1,234.56" << false << 1234.56;
    QTest::newRow("one decimal") << "1234,5" << false << 1234.5;
    QTest::newRow("point alone is decimal in comma files") << "1.234" << false << 1.234;
    QTest::newRow("point groups thousands in semicolon files") << "1.234" << true << 1234.0;
    QTest::newRow("several groups") << "1.234.567" << true << 1234567.0;
    // Three digits after a point make a thousands group in semicolon files, two do not: this is
    // 12.5 and not 1250.
    QTest::newRow("two decimals stay decimals") << "12.50" << true << 12.5;
    // Parentheses and a minus at the end both mean a negative amount.
    QTest::newRow("parentheses") << "(12,50)" << false << -12.5;
    QTest::newRow("trailing minus") << "12,50-" << false << -12.5;
    QTest::newRow("euro sign") << "-12,50 €" << false << -12.5;
    QTest::newRow("plus and code") << "+5 EUR" << false << 5.0;
    QTest::newRow("double minus") << "--5" << false << 5.0;
    // Empty and unreadable texts give 0 instead of an error. A caller cannot tell them from a real
    // zero, and csvErrors() counts such a row as a line.
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("unreadable") << "abc" << false << 0.0;
}

void TestBankStatementParser::parseAmount()
{
    QFETCH(QString, text);
    QFETCH(bool, semicolonFile);
    QFETCH(double, expected);
    QCOMPARE(BankStatementParser::parseAmount(text, semicolonFile ? QLatin1Char(';') : QLatin1Char(',')), expected);
    // normalizeAmount() takes no separator, so only the comma-file rows can be compared. Its
    // result is text with a point and two decimals: "1.234" has to become 1.23.
    if (!semicolonFile)
        QCOMPARE(BankStatementParser::normalizeAmount(text), QString::number(expected, 'f', 2));
}

// Most rows mean 1 February 2024. Day and month differ, so a mixed-up order would give 2 January.
// A null QDate stands for a text that must be refused.
void TestBankStatementParser::parseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("short german") << "1.2.24" << QDate(2024, 2, 1);
    QTest::newRow("four-digit year stays") << "01.02.1999" << QDate(1999, 2, 1);
    QTest::newRow("iso") << "2024-02-01" << QDate(2024, 2, 1);
    // Slashes put the month first, while points put the day first.
    QTest::newRow("month first") << "2/1/2024" << QDate(2024, 2, 1);
    QTest::newRow("compact") << "010224" << QDate(2024, 2, 1);
    // A day past the end of the month is refused, not carried over into March.
    QTest::newRow("no such day") << "31.02.2024" << QDate();
    // The whole text has to be a date; a time behind it makes it invalid.
    QTest::newRow("with time") << "2024-02-01 12:00" << QDate();
}

void TestBankStatementParser::parseDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    QCOMPARE(BankStatementParser::parseDate(text), expected);
}

void TestBankStatementParser::detectFormat()
{
    QTemporaryDir dir;
    QCOMPARE(BankStatementParser::detectFormat(dataPath("statement_lf.sta")), QStringLiteral("MT940"));
    QCOMPARE(BankStatementParser::detectFormat(dataPath("statement_semicolon.csv")), QStringLiteral("CSV"));
    // Commas alone do not make a statement: these headings are none that the parser looks for. The
    // result is an empty string, the same as for the missing file below.
    QCOMPARE(BankStatementParser::detectFormat(writeFile(dir, "x.txt", "a,b,c\n")), QString());
    QCOMPARE(BankStatementParser::detectFormat(dir.filePath("missing")), QString());
}

void TestBankStatementParser::semicolonFile()
{
    BankStatementParser parser;
    QString error;
    // Read first so that the parser already holds lines and a summary when the CSV reading starts.
    QVERIFY(parser.parseMt940File(dataPath("statement_lf.sta"), &error));
    QVERIFY2(parser.parseCsvFile(dataPath("statement_semicolon.csv"), &error), qPrintable(error));
    QCOMPARE(parser.count(), 4);
    // Nothing of the earlier statement's summary stays.
    QVERIFY(parser.summary().accountId.isEmpty());
    QCOMPARE(parser.summary().openingBalance, 0.0);
    // Quoted headings are found; a ";" inside quotes and "" stay text.
    const BankTransaction &first = parser.transaction(0);
    QCOMPARE(first.date, QDate(2024, 1, 2));
    QCOMPARE(first.amount, 250.0);
    QCOMPARE(first.counterparty, QStringLiteral("Müller, Jürgen"));
    QCOMPARE(first.purpose, QStringLiteral("RE-2024-001; Zimmer 12"));
    QCOMPARE(first.iban, QStringLiteral("DE89370400440532013000"));
    QCOMPARE(first.bic, QStringLiteral("COBADEFFXXX"));
    QCOMPARE(first.reference, QStringLiteral("KREF-1"));
    // Ids count from 1 while transaction() counts from 0.
    QCOMPARE(first.id, 1);
    QCOMPARE(parser.transaction(1).counterparty, QStringLiteral("Stadtwerke \"Nord\" GmbH"));
    QCOMPARE(parser.transaction(1).amount, -1234.56);
    QCOMPARE(parser.transaction(2).amount, 1234.0);
    QCOMPARE(parser.transaction(3).currency, QStringLiteral("EUR")); // empty cell keeps the default
    // The empty currency cell is still among the eight, so the raw cells keep their positions.
    QCOMPARE(parser.transaction(3).rawFields.size(), 8);

    const BankStatementSummary &summary = parser.summary();
    QCOMPARE(summary.startDate, QDate(2024, 1, 2));
    QCOMPARE(summary.endDate, QDate(2024, 1, 5));
    QCOMPARE(summary.transactionCount, 4);
    // For a CSV file the closing balance is the sum of its lines on an opening balance of 0, here
    // 250.00 - 1234.56 + 1234.00 + 89.90 = 339.34. It is compared in whole cents because a sum of
    // doubles may be off in the last digits.
    QCOMPARE(qRound64(summary.closingBalance * 100), qint64(25000 - 123456 + 123400 + 8990));
}

void TestBankStatementParser::commaFileHonoursQuotes()
{
    BankStatementParser parser;
    QString error;
    QVERIFY2(parser.parseCsvFile(dataPath("statement_comma.csv"), &error), qPrintable(error));
    QCOMPARE(parser.count(), 2);
    // The comma inside the quotes belongs to the name and must not start a new cell.
    QCOMPARE(parser.transaction(0).counterparty, QStringLiteral("Smith, John"));
    QCOMPARE(parser.transaction(0).purpose, QStringLiteral("Invoice RE-2024-014, room 3"));
    QCOMPARE(parser.transaction(0).amount, 89.0);
    QCOMPARE(parser.transaction(1).counterparty, QStringLiteral("ACME \"Foods\""));
    QCOMPARE(parser.transaction(1).amount, -1012.5);
    QCOMPARE(parser.transaction(1).currency, QStringLiteral("USD"));

    // A heading of three semicolons and three commas goes to the comma reader.
    QVERIFY(parser.parseCommaCsv(QStringLiteral("datum,betrag\n01.01.2024,\"1,5\"\n"), &error));
    // The quoted "1,5" is one cell with a decimal comma. Index 0 now belongs to this reading and
    // no longer to the file read above.
    QCOMPARE(parser.transaction(0).amount, 1.5);
}

// A count of -1 marks content that must be refused; 0 or more is the number of lines after a
// reading that succeeds. An empty error text goes with success.
void TestBankStatementParser::csvErrors_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << QByteArray("\n\n") << "Datei ist leer" << -1;
    QTest::newRow("no amount column") << QByteArray("Datum;Text;Name\n01.01.2024;a;b\n")
                                      << "Erforderliche Spalten (Datum, Betrag) nicht gefunden" << -1;
    // A heading without rows is a valid statement with no lines, not an error.
    QTest::newRow("only a heading") << QByteArray("Datum;Betrag;Name\n") << QString() << 0;
    // A lacks its amount cell and B has a date that does not exist, so both are dropped. C stays
    // because the amount "x" reads as 0, which leaves one line.
    QTest::newRow("short row and bad date skipped")
        << QByteArray("Name;Datum;Betrag\nA;01.01.2024\nB;31.02.2024;5\nC;02.01.2024;x\n") << QString() << 1;
}

void TestBankStatementParser::csvErrors()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QFETCH(int, count);
    QTemporaryDir dir;
    BankStatementParser parser;
    QString message;
    // Puts two lines into the parser. That is the 2 expected below when the second reading is
    // refused.
    QVERIFY(parser.parseCsvFile(dataPath("statement_comma.csv"), &message));
    const bool ok = parser.parseCsvFile(writeFile(dir, "s.csv", content), &message);
    QCOMPARE(ok, error.isEmpty());
    QCOMPARE(message, error);
    // A failed reading leaves the earlier lines in place.
    QCOMPARE(parser.count(), count < 0 ? 2 : count);

    QVERIFY(!parser.parseCsvFile(dir.filePath("missing.csv"), &message));
    QCOMPARE(message, QStringLiteral("Datei kann nicht geöffnet werden: %1").arg(dir.filePath("missing.csv")));
}

void TestBankStatementParser::windows1252Files()
{
    QTemporaryDir dir;
    BankStatementParser parser;
    QString error;
    // Byte FC is ü in Windows-1252 and can occur nowhere in UTF-8, so the reader has to notice
    // that the file is not UTF-8. Byte 80 tells Windows-1252 from Latin-1: it is the euro sign in
    // the first and a control character in the second.
    const QByteArray csv = QByteArray("Datum;Betrag;Name;Verwendungszweck\n01.01.2024;5,00;M\xfc") + "ller;\x80 Anzahlung\n";
    QVERIFY(parser.parseCsvFile(writeFile(dir, "w.csv", csv), &error));
    QCOMPARE(parser.transaction(0).counterparty, QStringLiteral("Müller"));
    QCOMPARE(parser.transaction(0).purpose, QStringLiteral("€ Anzahlung"));

    QVERIFY(parser.parseMt940File(dataPath("statement_cp1252.sta"), &error));
    QCOMPARE(parser.transaction(0).counterparty, QStringLiteral("Jürgen Müller"));
    QVERIFY(parser.transaction(0).purpose.contains(QStringLiteral("Übernachtung")));
}

void TestBankStatementParser::mt940Fields()
{
    BankStatementParser parser;
    QString error;
    // Field 61 packs a line without separators. 2401020102CR100,00NTRFNONREF//123 holds the value
    // date 240102, the booking day 0102, a C for credit, the amount, the code NTRF and the
    // reference. In the second line the D makes 5,00 negative.
    QVERIFY(parser.parseMt940(QStringLiteral(":20:REF\n:25:ACC\n:60F:C240101EUR10,00\n"
                                             ":61:2401020102CR100,00NTRFNONREF//123\n"
                                             ":86:Zeile 1\nZeile /NAME/Erika Muster\nZeile 3\n"
                                             ":61:2401030103DR5,00NMSCNONREF\n"
                                             ":61:2401040104RC1,00NTRF\n"
                                             ":62F:C240103EUR105,00\n-\n"),
                              &error));
    QCOMPARE(parser.count(), 3);
    const BankTransaction &t = parser.transaction(0);
    QCOMPARE(t.date, QDate(2024, 1, 2));
    QCOMPARE(t.amount, 100.0);
    QCOMPARE(t.transactionCode, QStringLiteral("NTRF"));
    QCOMPARE(t.reference, QStringLiteral("NONREF//123"));
    // This field 86 has no subfield codes, so it is kept as written. The name is everything after
    // /NAME/ up to the end of the field, the line break included.
    QCOMPARE(t.purpose, QStringLiteral("Zeile 1\nZeile /NAME/Erika Muster\nZeile 3"));
    QCOMPARE(t.counterparty, QStringLiteral("Erika Muster\nZeile 3"));
    QCOMPARE(parser.transaction(1).amount, -5.0);
    // An unreadable line still counts, with no date and no amount.
    QVERIFY(!parser.transaction(2).date.isValid());
    QCOMPARE(parser.transaction(2).amount, 0.0);

    const BankStatementSummary &s = parser.summary();
    QCOMPARE(s.statementReference, QStringLiteral("REF"));
    QCOMPARE(s.accountId, QStringLiteral("ACC"));
    QCOMPARE(s.openingBalance, 10.0);
    // The sample adds up: 10 + 100 - 5 = 105, with nothing from the unreadable line.
    QCOMPARE(s.closingBalance, 105.0);
    QCOMPARE(s.transactionCount, 3);
    QVERIFY(!s.startDate.isValid());
    QCOMPARE(s.endDate, QDate(2024, 1, 3));
}

void TestBankStatementParser::mt940LastFieldWithoutLineBreak()
{
    BankStatementParser parser;
    QString error;
    // The text stops inside field 86. The field has to be closed by the end of the input as well
    // as by the next tag, or the purpose would be lost.
    QVERIFY(parser.parseMt940(QStringLiteral(":20:X\n:61:2401020102CR1,00NTRFNONREF\n:86:Zweck"), &error));
    QCOMPARE(parser.count(), 1);
    QCOMPARE(parser.transaction(0).purpose, QStringLiteral("Zweck"));
    QVERIFY(parser.parseMt940File(dataPath("statement_crlf.mt940"), &error));
    QCOMPARE(parser.summary().closingBalance, 577.0);
    // Subfields 20 and 21 are joined with a space and lose their codes.
    QCOMPARE(parser.transaction(1).purpose, QStringLiteral("Blumen Fruehstueck Raum 2"));
    // The raw field is kept beside the purpose, codes and line break included. The CR LF of the
    // file has become a plain line feed.
    QCOMPARE(parser.transaction(1).information, QStringLiteral("020?00UEBERWEISUNG?20Blumen Fruehstueck\n?21Raum 2"));
}

void TestBankStatementParser::mt940Errors()
{
    QTemporaryDir dir;
    BankStatementParser parser;
    QString error;
    // The ending .STA does not help: a text without any field 61 is refused.
    QVERIFY(!parser.parseMt940File(writeFile(dir, "x.STA", "Datum;Betrag\n01.01.2024;5\n"), &error));
    QCOMPARE(error, QStringLiteral("Keine Transaktionen im MT940-Format gefunden"));
    QCOMPARE(parser.count(), 0);
    QVERIFY(!parser.parseMt940File(dir.filePath("none.sta"), &error));
    QCOMPARE(error, QStringLiteral("Datei kann nicht geöffnet werden: %1").arg(dir.filePath("none.sta")));
}

// The line column is a zero-based index over all statements in a file, so index 3 of the Deutsche
// Bank file lies in its second statement. An empty text means that the field has to come out
// empty, not that it goes unchecked.
void TestBankStatementParser::germanBankStatements_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("counterparty");
    QTest::addColumn<QString>("purpose");
    QTest::addColumn<QString>("endToEnd");
    QTest::addColumn<QString>("iban");

    const QString spk = dataPath("sparkasse_latin1_crlf.sta");
    const QString vb = dataPath("volksbank_utf8.mt940");
    const QString db = dataPath("deutschebank_latin1.sta");
    // A code inside a word ("W?23eiss"), a line cut after its trailing
    // space, and a physical line break inside the subfield.
    QTest::newRow("Sparkasse, word cut by a code")
        << spk << 0 << QDate(2024, 12, 27) << 420.0 << "Weiß, Hans-Jürgen"
        << "Rechnung RE-2024-0815 Zimmer 4 fuer Familie Jan Weiss, danke" << "RE-2024-0815"
        << "DE02700515400000123456";
    QTest::newRow("Sparkasse, number cut by a code, name over two subfields")
        << spk << 1 << QDate(2024, 12, 28) << 189.5 << "Müller-Lüdenscheidt, Hans-Peter Maximilian"
        << "Anzahlung fuer Ferienwohnung Seeblick RE-2024-0821 Ankunft 02.01.2025" << ""
        << "DE44700000000001234567";
    QTest::newRow("Sparkasse, direct debit, code cut by a line break")
        << spk << 2 << QDate(2024, 12, 30) << -64.12 << "Stadtwerke Überlingen GmbH"
        << "Abschlag Dezember Strom Vertrag 884" << "STROM-2024-12" << "DE12500105170648489890";
    // NOTPROVIDED is what banks put where the payer gave no end-to-end reference, so the expected
    // reference is empty.
    QTest::newRow("Volksbank, NOTPROVIDED, line starting with a space")
        << vb << 0 << QDate(2024, 12, 31) << 312.0 << "Özkan, Ömer" << "Buchung 4711 Zimmer 12 Özkan Silvester" << ""
        << "DE75640901000098765432";
    // The year comes from the value date of the line itself: 2025 here, 2024 for the line before
    // it in the same file.
    QTest::newRow("Volksbank, after the year end")
        << vb << 1 << QDate(2025, 1, 2) << 95.0 << "Strauss, Björn" << "Restzahlung RE-2024-0830 Strauß" << ""
        << "DE89370400440532013000";
    QTest::newRow("Volksbank, return debit") << vb << 2 << QDate(2025, 1, 3) << -312.0 << "Özkan, Ömer"
                                              << "Rueckgabe Konto erloschen" << "RL-0001" << "DE75640901000098765432";
    QTest::newRow("Deutsche Bank, free text purpose")
        << db << 0 << QDate(2025, 1, 3) << 250.0 << "Jäger, Sören" << "RE-2024-0816 Zimmer 7 Anreise 30.12. Gäste Jäger"
        << "" << "DE11200505501234567890";
    // The counterparty is the account that paid. The person it paid for is kept apart as the
    // ultimate party, which germanBankDetails() checks.
    QTest::newRow("Deutsche Bank, payer on someone's behalf")
        << db << 1 << QDate(2025, 1, 3) << 178.0 << "Reisebüro Nord GmbH & Co. KG Kundenkonto"
        << "Uebernachtung Frau Lena Straßburger RE-2025-0003" << "ZV-77812" << "DE60100800000912345678";
    // Without subfields there is nothing to take a name, reference or IBAN from, so these stay
    // empty and the text keeps its line break.
    QTest::newRow("Deutsche Bank, unstructured field stays")
        << db << 2 << QDate(2025, 1, 6) << -7.9 << "" << "Kontoführungsentgelt Dezember\nsiehe Anlage" << "" << "";
    QTest::newRow("Deutsche Bank, second statement")
        << db << 3 << QDate(2025, 1, 6) << 80.0 << "Ölçer, Ayla" << "Minibar und Parkplatz Buchung 4790" << "" << "";
}

void TestBankStatementParser::germanBankStatements()
{
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(QDate, date);
    QFETCH(double, amount);
    QFETCH(QString, counterparty);
    QFETCH(QString, purpose);
    QFETCH(QString, endToEnd);
    QFETCH(QString, iban);
    BankStatementParser parser;
    QString error;
    QVERIFY2(parser.parseMt940File(file, &error), qPrintable(error));
    // Checked before the access, so that a reading with too few lines fails here instead of asking
    // for an index past the end.
    QVERIFY(line < parser.count());
    const BankTransaction &t = parser.transaction(line);
    QCOMPARE(t.date, date);
    QCOMPARE(t.amount, amount);
    QCOMPARE(t.counterparty, counterparty);
    QCOMPARE(t.purpose, purpose);
    QCOMPARE(t.endToEndReference, endToEnd);
    QCOMPARE(t.iban, iban);
}

// Covers the fields that have no column in the table above, and the balances of whole files.
void TestBankStatementParser::germanBankDetails()
{
    BankStatementParser parser;
    QString error;
    QVERIFY(parser.parseMt940File(dataPath("sparkasse_latin1_crlf.sta"), &error));
    QCOMPARE(parser.count(), 3);
    const BankTransaction &debit = parser.transaction(2);
    // The business code is the three digits that open field 86, and the posting text is its
    // subfield 00. In "166?00GUTSCHRIFT" they would be 166 and GUTSCHRIFT.
    QCOMPARE(debit.businessCode, QStringLiteral("105"));
    QCOMPARE(debit.postingText, QStringLiteral("FOLGELASTSCHRIFT"));
    QCOMPARE(debit.mandateReference, QStringLiteral("M-884-2019"));
    QCOMPARE(debit.creditorId, QStringLiteral("DE98ZZZ09999999999"));
    QCOMPARE(debit.bic, QStringLiteral("DEUTDEFF"));
    QCOMPARE(parser.summary().closingBalance, 2065.38);

    // No closing balance: the lines are all there, the balance stays 0.
    QVERIFY(parser.parseMt940File(dataPath("volksbank_utf8.mt940"), &error));
    QCOMPARE(parser.count(), 3);
    QCOMPARE(parser.summary().openingBalance, 310.0);
    QCOMPARE(parser.summary().closingBalance, 0.0);
    QCOMPARE(parser.transaction(1).customerReference, QStringLiteral("K-2025-01"));
    QCOMPARE(parser.transaction(2).returnCode, QStringLiteral("901"));
    QCOMPARE(parser.transaction(2).postingText, QStringLiteral("RUECKLASTSCHRIFT"));

    QVERIFY(parser.parseMt940File(dataPath("deutschebank_latin1.sta"), &error));
    // Both statements of the file go into one list: three lines from the first and one from the
    // second.
    QCOMPARE(parser.count(), 4);
    QCOMPARE(parser.transaction(1).ultimateParty, QStringLiteral("Straßburger, Lena"));
    QCOMPARE(parser.transaction(1).bic, QStringLiteral("DRESDEFF100"));
    QCOMPARE(parser.summary().closingBalance, 1500.1);
}

// Each value is the content of one field 86. It counts as structured only when three digits are
// followed directly by a question mark and two more digits; otherwise the whole text is the
// purpose.
void TestBankStatementParser::field86Forms_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("purpose");
    QTest::addColumn<QString>("counterparty");
    QTest::addColumn<QString>("endToEnd");

    // The break falls inside the code 21, so breaks have to be taken out before the codes are
    // searched. "Zimmer 3" does not fill its line, hence the space before "Familie".
    QTest::newRow("code cut by a line break")
        << "166?00GUTSCHRIFT?20SVWZ+Zimmer 3?2\n1Familie Roth?32Roth, Eva" << "Zimmer 3 Familie Roth"
        << "Roth, Eva" << "";
    // The first two subfields are both 35 characters long, so 35 counts as the full width here. A
    // full line runs on into the next without a space, which turns "Koch-Me" and "yer" into
    // "Koch-Meyer".
    QTest::newRow("lines of a longer width")
        << "166?20SVWZ+Rechnung 2025-0042 Halbpension?21 und Parkplatz fuer Familie Koch-Me?22yer"
        << "Rechnung 2025-0042 Halbpension und Parkplatz fuer Familie Koch-Meyer" << "" << "";
    // With neither SVWZ+ nor free text, the purpose falls back to all the lines joined, so that it
    // is not left empty.
    QTest::newRow("identifiers only") << "166?20EREF+E-1?21MREF+M-1" << "EREF+E-1 MREF+M-1" << "" << "E-1";
    // Text before the first identifier serves as the purpose when there is no SVWZ+, and it ends
    // where EREF+ begins.
    QTest::newRow("free text before identifiers")
        << "166?20Rechnung 7?21EREF+E-7" << "Rechnung 7" << "" << "E-7";
    // The three digits are there, but a letter follows them. The later "?20" must not be taken for
    // a subfield.
    QTest::newRow("code not followed by a subfield") << "166Zahlung ?20 fehlt" << "166Zahlung ?20 fehlt" << "" << "";
    QTest::newRow("two digits only") << "16?20Zimmer" << "16?20Zimmer" << "" << "";
    // Only a question mark with two digits right behind it is a code. The one in "bitte? 12" is
    // followed by a space and stays text, while "?32" still starts the name.
    QTest::newRow("question mark in the text") << "166?20Wie bitte? 12 Euro?32Hahn" << "Wie bitte? 12 Euro"
                                                << "Hahn" << "";
}

void TestBankStatementParser::field86Forms()
{
    QFETCH(QString, value);
    QFETCH(QString, purpose);
    QFETCH(QString, counterparty);
    QFETCH(QString, endToEnd);
    BankStatementParser parser;
    QString error;
    // Wraps the value in the smallest statement that holds it; the closing field 62F marks where
    // field 86 ends.
    QVERIFY(parser.parseMt940(QStringLiteral(":20:X\n:25:A\n:61:2501020102CR1,00NTRF\n:86:") + value
                                  + QStringLiteral("\n:62F:C250102EUR1,00\n"),
                              &error));
    const BankTransaction &t = parser.transaction(0);
    QCOMPARE(t.purpose, purpose);
    QCOMPARE(t.counterparty, counterparty);
    QCOMPARE(t.endToEndReference, endToEnd);
    // The raw value has to survive unchanged, including the break inside a code in the first row.
    QCOMPARE(t.information, value);
}

void TestBankStatementParser::mt940AgainstMt940js_data()
{
    QTest::addColumn<QString>("file");
    for (const auto &[name, file] : mt940Files())
        QTest::newRow(qPrintable(name)) << file;
}

// The script cuts the subfields itself, sorts them by code and joins them by width: the full width
// is the longest line, at least 27, and a shorter line gets a space behind it. Because this is a
// second writing of the rules for field 86, a change to them in the parser has to be made in the
// script too.
void TestBankStatementParser::mt940AgainstMt940js()
{
    QFETCH(QString, file);
    const QString module = QStringLiteral(QUELMONT_NODE_TOOLS_DIR "/node_modules/mt940-js");
    QVERIFY2(QFileInfo::exists(module), "mt940-js is missing: run scripts/test.sh");
    // mt940-js gives field 86 as one text without its line breaks; the
    // subfields are cut from it here, as the banks' format describes them.
    const QString script = QStringLiteral(
        "const mt940 = require(process.argv[1]); const fs = require('fs');"
        "const simple = s => s.replace(/\\s+/g, ' ').trim();"
        "const ids = ['EREF+','KREF+','MREF+','CRED+','DEBT+','SVWZ+','ABWA+','ABWE+','IBAN+','BIC+','BREF+',"
        "  'RREF+','COAM+','OAMT+','PURP+'];"
        "const widthOf = lines => Math.max(27, ...lines.map(l => l.length));"
        "const join = (lines, w) => lines.reduce((a, l, i) => a + (i && lines[i - 1].length < w ? ' ' : '') + l, '');"
        "function details(d) {"
        "  if (!/^\\d{3}\\?\\d\\d/.test(d)) return {counterparty: '', purpose: d, eref: ''};"
        "  const parts = d.slice(3).split(/\\?(\\d\\d)/); const f = [];"
        "  for (let i = 1; i < parts.length; i += 2) f.push({code: +parts[i], text: parts[i + 1]});"
        "  f.sort((a, b) => a.code - b.code);"
        "  const of = test => f.filter(x => test(x.code)).map(x => x.text);"
        "  const lines = of(c => (c >= 20 && c <= 29) || (c >= 60 && c <= 63)); const w = widthOf(lines);"
        "  const segs = [];"
        "  for (const l of lines) { const id = ids.find(x => l.startsWith(x)) || '';"
        "    if (id || !segs.length) segs.push({id, lines: []}); segs[segs.length - 1].lines.push(l); }"
        "  const value = id => segs.filter(s => s.id === id)"
        "    .map(s => simple(join(s.lines, w)).slice(id.length).trim()).join(' ');"
        "  const names = of(c => c === 32 || c === 33); const eref = value('EREF+');"
        "  return {counterparty: simple(join(names, widthOf(names))),"
        "    purpose: value('SVWZ+') || value('') || simple(join(lines, w)),"
        "    eref: eref === 'NOTPROVIDED' ? '' : eref}; }"
        "Promise.all(process.argv.slice(2).map(file => { const bytes = fs.readFileSync(file); let utf8 = true;"
        "  try { new TextDecoder('utf-8', {fatal: true}).decode(bytes); } catch (e) { utf8 = false; }"
        "  const decode = s => utf8 ? Buffer.from(s, 'latin1').toString('utf8') : s;"
        "  return mt940.read(bytes).then(statements => {"
        "    const lines = [];"
        "    for (const s of statements) for (const t of s.transactions) lines.push(Object.assign({"
        "      date: t.valueDate, amount: t.isCredit ? t.amount : -t.amount, code: t.code,"
        "      reference: (t.customerReference || 'NONREF') + (t.bankReference ? '//' + t.bankReference : '')},"
        "      details(decode(t.description || ''))));"
        "    return [file, lines]; }); }))"
        ".then(all => console.log(JSON.stringify(Object.fromEntries(all))));");
    // One run of node for all statements.
    static QJsonObject byFile;
    // Only the first row starts node, since a static object keeps its value for the rows after it.
    // After a failed run it is still empty, so the next row tries again.
    if (byFile.isEmpty()) {
        // With -e, node has no script file among its arguments. The module is therefore
        // process.argv[1] and the statements start at index 2, which is where the script cuts the
        // list.
        QStringList arguments{QStringLiteral("-e"), script, module};
        for (const auto &entry : mt940Files())
            arguments << entry.second;
        byFile = QJsonDocument::fromJson(runTool(QStringLiteral("node"), arguments)).object();
    }
    // The key is the path exactly as it was passed to node.
    const QJsonArray lines = byFile.value(file).toArray();
    // Catches a failed run, whose empty result has no entry for the file.
    QVERIFY2(!lines.isEmpty(), qPrintable(file));

    BankStatementParser parser;
    QString error;
    QVERIFY2(parser.parseMt940File(file, &error), qPrintable(error));
    // Has to come before the loop, which uses the parser's count as an index into node's lines.
    QCOMPARE(parser.count(), lines.size());
    for (int i = 0; i < parser.count(); ++i) {
        const QJsonObject line = lines.at(i).toObject();
        const BankTransaction &t = parser.transaction(i);
        QCOMPARE(t.date.toString(Qt::ISODate), line.value(QLatin1String("date")).toString());
        // Compared in whole cents, because an amount such as 64.12 times 100 need not be exact in
        // a double.
        QCOMPARE(qRound64(t.amount * 100), qRound64(line.value(QLatin1String("amount")).toDouble() * 100));
        QCOMPARE(t.transactionCode, line.value(QLatin1String("code")).toString());
        // The script puts customer and bank reference together with "//" and fills in NONREF for a
        // missing one, to match the single text the parser keeps.
        QCOMPARE(t.reference, line.value(QLatin1String("reference")).toString());
        QCOMPARE(t.counterparty, line.value(QLatin1String("counterparty")).toString());
        // An unstructured field keeps its line breaks here.
        QCOMPARE(QString(t.purpose).remove(QLatin1Char('\n')), line.value(QLatin1String("purpose")).toString());
        // The script turns NOTPROVIDED into an empty text, as the parser is expected to do.
        QCOMPARE(t.endToEndReference, line.value(QLatin1String("eref")).toString());
    }
}

void TestBankStatementParser::csvAgainstPython_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("latin1");
    QTest::newRow("semicolon, UTF-8") << dataPath("statement_semicolon.csv") << ";" << false;
    // The same file as in the row above, converted during the test, so that only the encoding
    // differs.
    QTest::newRow("semicolon, Latin-1") << dataPath("statement_semicolon.csv") << ";" << true;
    QTest::newRow("comma, CRLF") << dataPath("statement_comma.csv") << "," << false;
}

void TestBankStatementParser::csvAgainstPython()
{
    QFETCH(QString, file);
    QFETCH(QString, separator);
    QFETCH(bool, latin1);
    QTemporaryDir dir;
    QString path = file;
    QString encoding = QStringLiteral("utf-8");
    if (latin1) {
        QFile in(file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        // iconv gets the file on its standard input, as no file name is passed.
        const QByteArray converted = runTool(QStringLiteral("iconv"),
                                             {QStringLiteral("-f"), QStringLiteral("UTF-8"), QStringLiteral("-t"),
                                              QStringLiteral("ISO-8859-1")},
                                             in.readAll());
        QVERIFY2(!converted.isEmpty(), "iconv is missing or failed");
        // Byte FC is ü in Latin-1 and cannot occur in UTF-8. It proves that the copy really is in
        // the other encoding and has an umlaut to misread.
        QVERIFY(converted.contains('\xfc'));
        path = writeFile(dir, QStringLiteral("latin1.csv"), converted);
        // Python is told the encoding, while the parser has to find it out from the bytes alone.
        encoding = QStringLiteral("latin-1");
    }
    const QString script = QStringLiteral(
        "import csv, json, sys\n"
        "with open(sys.argv[1], encoding=sys.argv[2], newline='') as f:\n"
        "    rows = [[c.strip() for c in r] for r in csv.reader(f, delimiter=sys.argv[3]) if ''.join(r).strip()]\n"
        "print(json.dumps(rows[1:]))\n");
    // json.dumps writes characters outside ASCII as escapes, so the locale of the python process
    // does not matter here. The script also trims the cells, skips blank rows and drops the
    // heading, which leaves the rows that the parser should keep.
    const QByteArray out = runTool(QStringLiteral("python3"), {QStringLiteral("-c"), script, path, encoding, separator});
    const QJsonArray rows = QJsonDocument::fromJson(out).array();
    QVERIFY2(!rows.isEmpty(), out.constData());

    BankStatementParser parser;
    QString error;
    QVERIFY2(parser.parseCsvFile(path, &error), qPrintable(error));
    // Equal counts also mean that the parser has skipped no row of these files.
    QCOMPARE(parser.count(), rows.size());
    for (int i = 0; i < parser.count(); ++i) {
        QStringList cells;
        for (const QJsonValue &cell : rows.at(i).toArray())
            cells << cell.toString();
        // Compares the raw cells and not the parsed fields, so this test is about separators,
        // quotes and encoding only; amounts and dates are checked elsewhere.
        QCOMPARE(parser.transaction(i).rawFields, cells);
    }
}

// Supplies main(). The moc file follows because the Q_OBJECT class is declared in this source
// file.
QUELMONT_TEST_GUILESS_MAIN(TestBankStatementParser)
#include "TestBankStatementParser.moc"
