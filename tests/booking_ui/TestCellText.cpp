/*
 * Checks how typed cell text becomes a number or a date and how values are written back as text.
 * The parsers return an empty optional for text they refuse, so the data rows pair each input with
 * either a value or a refusal. One test function serves all three number parsers, chosen by the
 * kind column, and the last test sends amounts and percentages through both directions.
 */
#include "booking_ui/celltext.h"
#include "support/testmain.h"

#include <QLocale>
#include <QTest>


// What the booking editor's price tables take from a typed cell.
class TestCellText : public QObject
{
    Q_OBJECT

private slots:
    // Cells are read the same whatever the machine's locale.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    // The rows fix which signs each kind takes: an amount may carry the euro sign but not a
    // percent sign, a percentage may carry the percent sign, and a count must be whole.
    void numbers_data();
    void numbers();
    void dates_data();
    void dates();
    void shownForms();
};

void TestCellText::numbers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<double>("value");

    QTest::newRow("amount German") << "amount" << "12,50 €" << true << 12.5;
    QTest::newRow("amount plain") << "amount" << " 12.50 " << true << 12.5;
    // With a comma present the dot groups thousands, giving 1234.5. In the row above, the dot
    // alone is the decimal point, so " 12.50 " gives 12.5.
    QTest::newRow("amount grouped") << "amount" << "1.234,50" << true << 1234.5;
    QTest::newRow("amount negative") << "amount" << "-5" << true << -5.0;
    QTest::newRow("amount letters") << "amount" << "zwölf" << false << 0.0;
    QTest::newRow("amount empty") << "amount" << "  " << false << 0.0;
    QTest::newRow("amount two commas") << "amount" << "12,5,0" << false << 0.0;
    QTest::newRow("amount percent sign") << "amount" << "10 %" << false << 0.0;
    QTest::newRow("percent with sign") << "percent" << "12,5 %" << true << 12.5;
    QTest::newRow("percent bare") << "percent" << "7" << true << 7.0;
    QTest::newRow("percent letters") << "percent" << "viel" << false << 0.0;
    QTest::newRow("percent sign only") << "percent" << "%" << false << 0.0;
    QTest::newRow("count") << "count" << " 3 " << true << 3.0;
    // Negative numbers are read as numbers here; a caller that needs a lower limit has to check it
    // itself.
    QTest::newRow("count negative") << "count" << "-2" << true << -2.0;
    QTest::newRow("count fraction") << "count" << "2,5" << false << 0.0;
    QTest::newRow("count letters") << "count" << "zwei" << false << 0.0;
}

void TestCellText::numbers()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(bool, taken);
    QFETCH(double, value);
    std::optional<double> read;
    if (kind == QLatin1String("amount")) {
        read = CellText::amount(text);
    } else if (kind == QLatin1String("percent")) {
        read = CellText::percent(text);
    } else if (const auto count = CellText::count(text)) {
        // The count arrives in an optional of its own and is copied over, so that one comparison
        // serves all kinds. If it is empty, read stays empty too.
        read = *count;
    }
    QCOMPARE(read.has_value(), taken);
    // A refused row has no value to compare, so the 0.0 written there is not looked at.
    if (taken)
        QCOMPARE(*read, value);
}

void TestCellText::dates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("day") << " 01.03.2027 " << QDate(2027, 3, 1);
    // An invalid QDate() in the expected column means refusal.
    QTest::newRow("day the calendar lacks") << "31.02.2027" << QDate();
    QTest::newRow("other form") << "2027-03-01" << QDate();
    QTest::newRow("letters") << "morgen" << QDate();
}

void TestCellText::dates()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    QCOMPARE(CellText::date(text).value_or(QDate()), expected);
}

void TestCellText::shownForms()
{
    // What a cell shows, it takes back unchanged.
    QCOMPARE(CellText::amountText(1234.5), QStringLiteral("1.234,50"));
    // The fallback 0.0 differs from the expected value, so a refusal fails here too.
    QCOMPARE(CellText::amount(CellText::amountText(1234.5)).value_or(0.0), 1234.5);
    QCOMPARE(CellText::percentText(12.5), QStringLiteral("12,5"));
    QCOMPARE(CellText::percent(CellText::percentText(12.5)).value_or(0.0), 12.5);
    QCOMPARE(CellText::dateText(QDate(2027, 3, 1)), QStringLiteral("01.03.2027"));
}

QUELMONT_TEST_MAIN(TestCellText)
#include "TestCellText.moc"
