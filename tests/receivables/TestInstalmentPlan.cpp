/*
 * Checks how an invoice total is cut into instalments and how the resulting plan gets its dates.
 * The split is tested on its own with bare cent amounts, then through a built plan whose entries
 * must add up to the invoice total. The plan tests use fixed dates, so their results do not depend
 * on the day of the run.
 */
#include "receivables/instalmentplan.h"
#include "model/documents.h"
#include "support/testmain.h"

#include <QTest>

// The instalment rule: whole cents that add up to the total, none negative.
class TestInstalmentPlan : public QObject
{
    Q_OBJECT

private slots:
    void split_data();
    void split();
    void monthlyDueDates();
    void startsTodayWithoutDueDate();
};

void TestInstalmentPlan::split_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<qint64>>("amounts");
    // The last share takes the rest: 10000 / 3 rounds to 3333, and 10000 - 2 * 3333 leaves 3334.
    QTest::newRow("100.00 in 3") << qint64(10000) << 3 << QList<qint64>{3333, 3333, 3334};
    QList<qint64> twelve(11, 8333);
    twelve << 8337;
    QTest::newRow("1000.00 in 12") << qint64(100000) << 12 << twelve;
    QTest::newRow("100.01 in 2, the last smaller") << qint64(10001) << 2 << QList<qint64>{5001, 5000};
    QList<qint64> nickel(11, 0);
    nickel << 5;
    QTest::newRow("0.05 in 12") << qint64(5) << 12 << nickel;
    // 2 / 3 rounds up to 1, so two shares use up the total. The last one stays in the list as 0,
    // keeping the count at 3.
    QTest::newRow("0.02 in 3") << qint64(2) << 3 << QList<qint64>{1, 1, 0};
    // Rounded up, eleven cents would leave the last at -0.04.
    QList<qint64> seven(11, 0);
    seven << 7;
    QTest::newRow("0.07 in 12 never negative") << qint64(7) << 12 << seven;
}

void TestInstalmentPlan::split()
{
    QFETCH(qint64, total);
    QFETCH(int, count);
    QFETCH(QList<qint64>, amounts);
    QCOMPARE(InstalmentPlan::split(total, count), amounts);
}

void TestInstalmentPlan::monthlyDueDates()
{
    Invoice invoice;
    invoice.total_amount = 50000;
    invoice.due_date = QDateTime(QDate(2025, 1, 31), QTime(10, 0));
    const PaymentPlan plan = InstalmentPlan::build(invoice, 4);
    QCOMPARE(plan.name, QStringLiteral("4-Raten-Zahlung"));
    QCOMPARE(plan.total_installments, 4);
    QVERIFY(plan.is_active);
    QList<QDate> dates;
    qint64 sum = 0;
    for (const PaymentPlanEntry &entry : plan.entries) {
        dates << entry.due_date;
        sum += entry.amount_cents;
        QVERIFY(!entry.is_paid);
    }
    // Months are counted from the first date, not from the entry before: stepping on from 28
    // February would give 28 March instead of the 31st.
    QCOMPARE(dates, QList<QDate>({QDate(2025, 1, 31), QDate(2025, 2, 28), QDate(2025, 3, 31), QDate(2025, 4, 30)}));
    QCOMPARE(sum, invoice.total_amount);
}

void TestInstalmentPlan::startsTodayWithoutDueDate()
{
    Invoice invoice;
    invoice.total_amount = 300;
    // A new invoice has no due date, so the date handed in starts the plan.
    const PaymentPlan plan = InstalmentPlan::build(invoice, 2, QDate(2026, 5, 4));
    QCOMPARE(plan.entries.first().due_date, QDate(2026, 5, 4));
    QCOMPARE(plan.entries.last().due_date, QDate(2026, 6, 4));
}

QUELMONT_TEST_GUILESS_MAIN(TestInstalmentPlan)
#include "TestInstalmentPlan.moc"
