/*
 * Tests of an amount field by key presses on the shown widget, then by its value and text. The
 * default locale is C for the whole class, so the German reading and display have to come from the
 * spin box itself.
 */
#include "support/testmain.h"
#include "ui/amountspinbox.h"

#include <QLineEdit>
#include <QLocale>
#include <QTest>

class TestAmountSpinBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void typedAmounts_data();
    void typedAmounts();
    void lettersAreRefused();
    void showsTheGermanForm();
};

void TestAmountSpinBox::initTestCase()
{
    // The machine's C locale would read "12,50" as 1250.
    QLocale::setDefault(QLocale::c());
}

void TestAmountSpinBox::typedAmounts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    QTest::newRow("german") << "12,50" << 12.5;
    // The dot groups thousands here and the comma starts the decimals; in the next row a dot alone
    // starts them.
    QTest::newRow("german grouped") << "1.234,50" << 1234.5;
    QTest::newRow("plain") << "12.50" << 12.5;
}

void TestAmountSpinBox::typedAmounts()
{
    QFETCH(QString, typed);
    QFETCH(double, value);
    AmountSpinBox spin;
    spin.setRange(0.0, 100000.0);
    spin.setSuffix(QStringLiteral(" €"));
    spin.show();
    // The typed keys replace the selected number; the suffix is not part of the selection.
    spin.selectAll();
    QTest::keyClicks(&spin, typed);
    QTest::keyClick(&spin, Qt::Key_Return);
    QCOMPARE(spin.value(), value);
}

void TestAmountSpinBox::lettersAreRefused()
{
    AmountSpinBox spin;
    spin.setRange(0.0, 1000.0);
    spin.setValue(42.0);
    spin.show();
    spin.selectAll();
    QTest::keyClicks(&spin, QStringLiteral("abc"));
    QTest::keyClick(&spin, Qt::Key_Return);
    // Nothing typed was taken; the old value stands, never 0.
    QCOMPARE(spin.value(), 42.0);
    QString text = QStringLiteral("12x");
    int pos = 3;
    // Invalid refuses the keystroke itself, where Intermediate would let the letter stand in the
    // field.
    QCOMPARE(spin.validate(text, pos), QValidator::Invalid);
    QVERIFY(!AmountSpinBox::refusedHint().isEmpty());
}

void TestAmountSpinBox::showsTheGermanForm()
{
    AmountSpinBox spin;
    spin.setRange(0.0, 100000.0);
    spin.setSuffix(QStringLiteral(" €"));
    spin.setValue(2064.0);
    // Under the C locale alone the number would read 2064.00.
    QCOMPARE(spin.text(), QStringLiteral("2.064,00 €"));
}

QUELMONT_TEST_MAIN(TestAmountSpinBox)
#include "TestAmountSpinBox.moc"
