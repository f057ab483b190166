/*
 * Checks the input validators for blank text, length, names, email addresses, phone numbers and
 * postal codes, and the function that tidies whitespace. Apart from the first slot the tests are
 * table-driven: a slot ending in _data lists texts with the expected answer, and Qt Test calls its
 * partner once for each row. The functions are plain calls without shared state, so rows can be
 * added or moved freely.
 */
#include <QTest>

#include "model/inputvalidators.h"
#include "support/testmain.h"

using namespace InputValidators;

// A column is found by its name: the string given to addColumn must equal the variable name in
// QFETCH, and the types must match, or the row fails at run time.
class TestInputValidators : public QObject
{
    Q_OBJECT

private slots:
    void blankAndLength();
    void name_data();
    void name();
    void email_data();
    void email();
    void phone_data();
    void phone();
    void postalCodes_data();
    void postalCodes();
    void normalize_data();
    void normalize();
};

void TestInputValidators::blankAndLength()
{
    QVERIFY(!isNotBlank(QString()));
    // Tabs and line feeds count as blank too, not just spaces.
    QVERIFY(!isNotBlank(QStringLiteral(" \t \n")));
    QVERIFY(isNotBlank(QStringLiteral("  a ")));

    // The limit itself is allowed: 32 characters fit into 32, 33 do not. An empty text fits even a
    // limit of 0.
    QVERIFY(isWithinLength(QString(32, QLatin1Char('x')), 32));
    QVERIFY(!isWithinLength(QString(33, QLatin1Char('x')), 32));
    QVERIFY(isWithinLength(QString(), 0));
}

void TestInputValidators::name_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("umlauts") << QStringLiteral("Jürgen Müller-Lüdenscheidt") << true;
    QTest::newRow("accent+apostrophe") << QStringLiteral("Renée O'Brien") << true;
    QTest::newRow("dots, digits") << QStringLiteral("Dr. Max 2.") << true;
    // U+1D400 is a letter that takes two UTF-16 units in a QString. A check that looks at single
    // QChars would see two surrogates and refuse it.
    QTest::newRow("outside BMP letter") << QString::fromUcs4(U"\U0001D400bc") << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("blanks only") << QStringLiteral("   ") << false;
    // A space inside a name is fine, but other whitespace is not.
    QTest::newRow("tab") << QStringLiteral("Max\tMuster") << false;
    QTest::newRow("underscore") << QStringLiteral("max_muster") << false;
    QTest::newRow("at sign") << QStringLiteral("max@muster") << false;
    // In a regular expression "$" also matches before a final line feed, so a pattern ended that
    // way would let this text pass. The rows for email, phone and postal code guard the same edge.
    QTest::newRow("line feed") << QStringLiteral("Muster\n") << false;
}

void TestInputValidators::name()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(isValidName(text), valid);
}

void TestInputValidators::email_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << QStringLiteral("anna.schmidt+tag@example-mail.de") << true;
    QTest::newRow("trailing line feed") << QStringLiteral("a@b.de\n") << false;
    QTest::newRow("control character") << QStringLiteral("anna@exam\u0007ple.de") << false;
    QTest::newRow("no dot after at") << QStringLiteral("anna@localhost") << false;
    // The last label needs at least two letters.
    QTest::newRow("one-letter tld") << QStringLiteral("anna@example.d") << false;
    QTest::newRow("subdomains") << QStringLiteral("anna@mail.example.co.uk") << true;
    // Each label between the dots of the domain must have content; this row and the next cover a
    // gap in the middle and one at the start.
    QTest::newRow("empty domain label") << QStringLiteral("a@example..org") << false;
    QTest::newRow("dot after at") << QStringLiteral("a@.example.org") << false;
    QTest::newRow("umlaut") << QStringLiteral("jürgen@example.de") << false;
    QTest::newRow("leading blank") << QStringLiteral(" anna@example.de") << false;
    QTest::newRow("inner blank") << QStringLiteral("an na@example.de") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestInputValidators::email()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(isValidEmail(text), valid);
}

void TestInputValidators::phone_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // Thirteen digits among the permitted separators: plus, blanks, brackets, slash and hyphen.
    // Dots and letters are refused further down.
    QTest::newRow("international") << QStringLiteral("+49 (030) 123/456-78") << true;
    QTest::newRow("6 digits") << QStringLiteral("123456") << true;
    // Both ends of the range are included: 6 and 20 digits pass, 5 and 21 fail.
    QTest::newRow("20 digits") << QString(20, QLatin1Char('1')) << true;
    QTest::newRow("5 digits") << QStringLiteral("12345") << false;
    QTest::newRow("21 digits") << QString(21, QLatin1Char('1')) << false;
    QTest::newRow("letters") << QStringLiteral("0800 FLOWERS") << false;
    QTest::newRow("dots") << QStringLiteral("030.123.456") << false;
    QTest::newRow("trailing line feed") << QStringLiteral("0301234567\n") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestInputValidators::phone()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(isValidPhone(text), valid);
}

void TestInputValidators::postalCodes_data()
{
    // One text, two answers: the general check, and the German one that wants exactly five digits.
    // In these rows whatever passes as German passes in general as well.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("general");
    QTest::addColumn<bool>("german");
    QTest::newRow("german") << QStringLiteral("10115") << true << true;
    QTest::newRow("british") << QStringLiteral("SW1A 1AA") << true << false;
    QTest::newRow("hyphen") << QStringLiteral("1234-567") << true << false;
    QTest::newRow("too short") << QStringLiteral("12") << false << false;
    QTest::newRow("too long") << QStringLiteral("12345678901") << false << false;
    QTest::newRow("six digits") << QStringLiteral("101155") << true << false;
    // Unicode classes these characters as digits, so a test such as QChar::isDigit would accept
    // them. Both checks must insist on ASCII.
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("١٢٣٤٥") << false << false;
    QTest::newRow("umlaut") << QStringLiteral("MÜ123") << false << false;
    QTest::newRow("trailing line feed") << QStringLiteral("10115\n") << false << false;
    QTest::newRow("control character") << QStringLiteral("101\u000115") << false << false;
}

void TestInputValidators::postalCodes()
{
    QFETCH(QString, text);
    QFETCH(bool, general);
    QFETCH(bool, german);
    QCOMPARE(isValidPostalCode(text), general);
    QCOMPARE(isValidGermanPostalCode(text), german);
}

void TestInputValidators::normalize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Each run of whitespace shrinks to one space, whatever it is made of: two tabs become one
    // space, and so does the blank, CR, LF, blank sequence. Runs at the ends vanish.
    QTest::newRow("mixed runs") << QStringLiteral("  a\t\tb \r\n c  d ") << QStringLiteral("a b c d");
    // A no-break space is kept inside the text but trimmed at the ends, as the next row shows.
    QTest::newRow("inner nbsp stays") << QStringLiteral("a\u00A0b") << QStringLiteral("a\u00A0b");
    QTest::newRow("outer nbsp trimmed") << QStringLiteral("\u00A0ab\u00A0") << QStringLiteral("ab");
    QTest::newRow("empty") << QString() << QString();
}

void TestInputValidators::normalize()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(normalizeWhitespace(text), expected);
}

QUELMONT_TEST_GUILESS_MAIN(TestInputValidators)
#include "TestInputValidators.moc"
