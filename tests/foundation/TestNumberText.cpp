#include "foundation/numbertext.h"

#include <QLocale>
#include <QtTest>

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
};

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
    QTest::newRow("german grouped") << "1.234,50" << true << 1234.5;
    QTest::newRow("plain decimal") << "12.50" << true << 12.5;
    QTest::newRow("english grouped") << "1,234.50" << true << 1234.5;
    QTest::newRow("whole") << "2064" << true << 2064.0;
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
    QCOMPARE(NumberText::formatPlain(1234567.891), QStringLiteral("1234567,89"));
    QCOMPARE(NumberText::formatPlain(-5.0, 0), QStringLiteral("-5"));
}

QTEST_APPLESS_MAIN(TestNumberText)
#include "TestNumberText.moc"
