/*
 * Pins down how amounts are read from typed text and written back in German form. parse accepts
 * German and English separators and gives no value for anything else, while isIncomplete tells a
 * half-typed number from a wrong one. format, formatPlain and percent go the other way and differ
 * in grouping and in how they treat trailing zeros.
 */
#include "foundation/numbertext.h"
#include "support/testmain.h"

#include <QLocale>
#include <QTest>

class TestNumberText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void parse_data();
    void parse();
    void incomplete_data();
    void incomplete();
    void formatIsGerman();
    void percent_data();
    void percent();
};

// Runs once before the other slots. The C locale writes a decimal point, so the German results
// below cannot come from the default locale.
void TestNumberText::initTestCase()
{
    // What people type must not depend on the machine's locale.
    QLocale::setDefault(QLocale::c());
}

void TestNumberText::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");

    QTest::newRow("german decimal") << "12,50" << true << 12.5;
    // With both separators present, the later one is the decimal sign: the comma here, the dot in
    // 1,234.50.
    QTest::newRow("german grouped") << "1.234,50" << true << 1234.5;
    QTest::newRow("plain decimal") << "12.50" << true << 12.5;
    QTest::newRow("english grouped") << "1,234.50" << true << 1234.5;
    QTest::newRow("whole") << "2064" << true << 2064.0;
    // A separator that comes twice can only be grouping, so the groups after it need three digits
    // each. That is why 1.23.4 and 1,2,3 are refused below.
    QTest::newRow("grouped whole") << "1.234.567" << true << 1234567.0;
    QTest::newRow("euro sign and spaces") << " 12,50 €" << true << 12.5;
    QTest::newRow("negative") << "-7,5" << true << -7.5;
    QTest::newRow("leading separator") << ",5" << true << 0.5;
    QTest::newRow("letters") << "zwölf" << false << 0.0;
    QTest::newRow("letters after digits") << "12abc" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("sign only") << "-" << false << 0.0;
    QTest::newRow("bad grouping") << "1.23.4" << false << 0.0;
    QTest::newRow("two decimal commas") << "1,2,3" << false << 0.0;
    QTest::newRow("group after decimal") << "1,234.5,6" << false << 0.0;
    QTest::newRow("inner sign") << "1-2" << false << 0.0;
}

void TestNumberText::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    const auto parsed = NumberText::parse(text);
    QCOMPARE(parsed.has_value(), ok);
    // A refused text leaves the optional empty, and reading it then would be undefined.
    if (ok)
        QCOMPARE(*parsed, value);
}

void TestNumberText::incomplete_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("incomplete");
    QTest::newRow("empty") << "" << true;
    QTest::newRow("minus") << "-" << true;
    QTest::newRow("trailing comma") << "12," << true;
    QTest::newRow("trailing dot") << "1.234." << false; // "1.234.0" cannot be
    QTest::newRow("letters") << "12a" << false;
    // False means either finished or beyond repair, as with 12a above. Only parse tells the two
    // apart.
    QTest::newRow("complete") << "12,5" << false;
}

void TestNumberText::incomplete()
{
    QFETCH(QString, text);
    QFETCH(bool, incomplete);
    QCOMPARE(NumberText::isIncomplete(text), incomplete);
}

void TestNumberText::formatIsGerman()
{
    QCOMPARE(NumberText::format(1234.5), QStringLiteral("1.234,50"));
    QCOMPARE(NumberText::format(2064.0), QStringLiteral("2.064,00"));
    QCOMPARE(NumberText::format(7.125, 1), QStringLiteral("7,1"));
    // No grouping dots here, unlike format, but the same rounding to two places by default.
    QCOMPARE(NumberText::formatPlain(1234567.891), QStringLiteral("1234567,89"));
    QCOMPARE(NumberText::formatPlain(-5.0, 0), QStringLiteral("-5"));
}

void TestNumberText::percent_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("maxDecimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole rate") << 7.0 << 2 << "7 %";
    QTest::newRow("full rate") << 19.0 << 2 << "19 %";
    QTest::newRow("one decimal") << 1.6 << 2 << "1,6 %";
    QTest::newRow("two decimals") << 5.55 << 2 << "5,55 %";
    QTest::newRow("rounded to the places") << 66.666 << 1 << "66,7 %";
    // Rounding comes before the trimming of zeros: 12.996 becomes 13,00 and then 13. Trimming
    // first would leave the zeros standing.
    QTest::newRow("zero trailing after rounding") << 12.996 << 2 << "13 %";
    // The half is exact in binary, so this row fixes that it rounds up to 13 rather than to the
    // even 12.
    QTest::newRow("no places") << 12.5 << 0 << "13 %";
    QTest::newRow("zero") << 0.0 << 2 << "0 %";
    // Rounds to zero, and the minus sign must go with the digits.
    QTest::newRow("tiny negative is zero") << -0.001 << 2 << "0 %";
    QTest::newRow("negative") << -2.5 << 2 << "-2,5 %";
    QTest::newRow("grouped") << 1250.0 << 2 << "1.250 %";
    // Only zeros after the comma may be trimmed; otherwise 100 would shrink to 1.
    QTest::newRow("whole number keeps its zeros") << 100.0 << 2 << "100 %";
}

void TestNumberText::percent()
{
    QFETCH(double, value);
    QFETCH(int, maxDecimals);
    QFETCH(QString, text);
    QCOMPARE(NumberText::percent(value, maxDecimals), text);
}

QUELMONT_TEST_APPLESS_MAIN(TestNumberText)
#include "TestNumberText.moc"
