#include "ui/countedsuffix.h"

#include "support/testmain.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

// The suffix follows the counted form of the value, also while typing.
class TestCountedSuffix : public QObject
{
    Q_OBJECT

private slots:
    void suffixFollowsTheValue()
    {
        QSpinBox spin;
        spin.setRange(0, 90);
        spin.setValue(1);
        countedSuffix(&spin, [](int n) { return n == 1 ? QStringLiteral("1 Tag") : QStringLiteral("%1 Tage").arg(n); });
        QCOMPARE(spin.text(), QStringLiteral("1 Tag"));
        spin.setValue(14);
        QCOMPARE(spin.text(), QStringLiteral("14 Tage"));
        spin.setValue(0);
        QCOMPARE(spin.text(), QStringLiteral("0 Tage"));

        // Typed digit by digit: the suffix changes under the cursor and the
        // number still comes out whole.
        spin.show();
        spin.selectAll();
        QTest::keyClicks(&spin, QStringLiteral("12"));
        QCOMPARE(spin.value(), 12);
        QCOMPARE(spin.text(), QStringLiteral("12 Tage"));
        spin.selectAll();
        QTest::keyClicks(&spin, QStringLiteral("1"));
        QCOMPARE(spin.value(), 1);
        QCOMPARE(spin.text(), QStringLiteral("1 Tag"));
    }
};

QUELMONT_TEST_MAIN(TestCountedSuffix)
#include "TestCountedSuffix.moc"
