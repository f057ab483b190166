/*
 * Runs one test body three times, once per data row, to pin what each entry of the period choice
 * shows and returns: its text, its grouping value and the word for a row.
 */
#include "reports_ui/periodselector.h"
#include "support/testmain.h"

#include <QTest>

// The period choice the VAT, city-tax and payment reports share.
class TestPeriodSelector : public QObject
{
    Q_OBJECT

private slots:
    void offersTheThreeGroupings_data();
    void offersTheThreeGroupings();
};

void TestPeriodSelector::offersTheThreeGroupings_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("grouping");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rowWord");
    // The cast to int lets the enum value travel in a plain int column.
    QTest::newRow("monthly") << 0 << int(PeriodSelector::Monthly) << "Monatlich" << "Monat";
    QTest::newRow("quarterly") << 1 << int(PeriodSelector::Quarterly) << "Quartalsweise" << "Quartal";
    QTest::newRow("yearly") << 2 << int(PeriodSelector::Yearly) << "Jährlich" << "Jahr";
}

void TestPeriodSelector::offersTheThreeGroupings()
{
    QFETCH(int, index);
    QFETCH(int, grouping);
    QFETCH(QString, text);
    QFETCH(QString, rowWord);
    PeriodSelector selector;
    QCOMPARE(selector.count(), 3);
    // A new selector stands on index 0, so the monthly row also covers an untouched selector.
    QCOMPARE(selector.currentIndex(), 0);
    selector.setCurrentIndex(index);
    QCOMPARE(selector.currentText(), text);
    QCOMPARE(selector.grouping(), grouping);
    QCOMPARE(selector.rowWord(), rowWord);
}

QUELMONT_TEST_MAIN(TestPeriodSelector)
#include "TestPeriodSelector.moc"
