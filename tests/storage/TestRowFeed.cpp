// The rows a second thread makes come back complete and in order, whatever
// the count, and a feed given up half way stops its thread.

#include "storage/sqliterowfeed.h"

#include <QTest>

class TestRowFeed : public QObject
{
    Q_OBJECT

private slots:
    void rowsComeInOrder_data()
    {
        QTest::addColumn<int>("rows");
        // Around the block of 256 rows.
        for (int rows : {0, 1, 255, 256, 257, 1025})
            QTest::addRow("%d rows", rows) << rows;
    }

    void rowsComeInOrder()
    {
        QFETCH(int, rows);
        const std::size_t columns = 3;
        RowFeed feed(std::size_t(rows), columns, [](std::size_t row, BoundValue *values) {
            values[0].setInteger(qint64(row));
            values[1].setText(QString::number(row));
            values[2].setNull();
        });
        std::size_t next = 0;
        std::size_t count = 0;
        while (const BoundValue *values = feed.next(count)) {
            QVERIFY(count > 0);
            for (std::size_t r = 0; r < count; ++r, ++next) {
                const BoundValue *row = values + r * columns;
                QCOMPARE(row[0].integer, qint64(next));
                QCOMPARE(QByteArray::fromStdString(row[1].text), QByteArray::number(qulonglong(next)));
                QCOMPARE(row[2].type, BoundValue::Type::Null);
            }
        }
        QCOMPARE(next, std::size_t(rows));
        QCOMPARE(count, std::size_t(0));
        QVERIFY(!feed.next(count)); // stays at the end
    }

    void givingUpStopsTheMaker()
    {
        // A failed insert leaves the feed with its queue full and the
        // maker waiting for room; going out of scope must not hang.
        std::size_t made = 0;
        {
            RowFeed feed(1000000, 1, [&made](std::size_t row, BoundValue *values) {
                values->setInteger(qint64(row));
                ++made;
            });
            std::size_t count = 0;
            QVERIFY(feed.next(count));
        }
        QVERIFY(made < 1000000);
    }
};

QTEST_GUILESS_MAIN(TestRowFeed)
#include "TestRowFeed.moc"
