/*
 * Compares the table's answers with QList::indexOf on the same list, which settles both the
 * position and which of several equal ids counts. An id that is not in the list must give -1.
 * Lists with close ids and lists with huge gaps go through the same checks.
 */
#include "foundation/idslots.h"
#include "support/testmain.h"

#include <QTest>

#include <limits>

// Positions by id, from the flat table and from the hash alike.
class TestIdSlots : public QObject
{
    Q_OBJECT

private slots:
    void positions_data();
    void positions();
    void itemsWithAnId();
};

void TestIdSlots::positions_data()
{
    QTest::addColumn<QList<int>>("ids");
    const int most = std::numeric_limits<int>::max();
    const int least = std::numeric_limits<int>::min();
    QTest::newRow("empty") << QList<int>{};
    QTest::newRow("one after another") << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("shuffled with gaps") << QList<int>{40, 3, 17, 8, 1, 22};
    QTest::newRow("negative and zero") << QList<int>{-3, 0, -1, 2};
    QTest::newRow("repeated: the first counts") << QList<int>{7, 9, 7, 8, 9};
    // Far too wide a span for one entry per number, unlike the short rows above.
    QTest::newRow("far apart") << QList<int>{1, 1000000, 5, 999999999};
    // The distance between these ends does not fit an int, so working out the span in int would
    // overflow.
    QTest::newRow("the ends of int") << QList<int>{least, most, 0, least};
    QTest::newRow("one id") << QList<int>{most};
}

void TestIdSlots::positions()
{
    QFETCH(QList<int>, ids);
    const IdSlots table(ids);
    // Repeated ids count towards the size: {7, 9, 7, 8, 9} gives 5, not 3.
    QCOMPARE(table.size(), ids.size());
    for (const int id : ids)
        QCOMPARE(table.slotOf(id), ids.indexOf(id));
    // Ids beside, between and beyond the list's are not there.
    for (const int id : ids) {
        // Reckoned in 64 bits, since one beyond either end of int would overflow. Id 7 probes 6,
        // 8, 3 and 1073741831.
        for (const qint64 near : {qint64(id) - 1, qint64(id) + 1, qint64(id / 2), qint64(id ^ 0x40000000)}) {
            if (near < std::numeric_limits<int>::min() || near > std::numeric_limits<int>::max())
                continue;
            // A probe can be an id of the list itself, as 8 is beside 7.
            if (!ids.contains(int(near)))
                QCOMPARE(table.slotOf(int(near)), qsizetype(-1));
        }
    }
}

void TestIdSlots::itemsWithAnId()
{
    struct Item {
        int id;
        QString name;
    };
    // Deliberately not in id order: the answer is the place in this list, not the rank of the id.
    const QList<Item> items{{12, QStringLiteral("a")}, {10, QStringLiteral("b")}, {11, QStringLiteral("c")}};
    const IdSlots table(items, [](const Item &item) { return item.id; });
    QCOMPARE(table.slotOf(10), qsizetype(1));
    QCOMPARE(items.at(table.slotOf(11)).name, QStringLiteral("c"));
    QVERIFY(!table.contains(13));
    QVERIFY(!IdSlots().contains(0));
}

QUELMONT_TEST_GUILESS_MAIN(TestIdSlots)
#include "TestIdSlots.moc"
