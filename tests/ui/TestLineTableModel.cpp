/*
 * Feeds a small line model lists of "key=text" strings and checks how it tells its views of the
 * difference between one list and the next. Handing in a list replaces the stored lines and asks
 * for a full update, which computes the lines again and matches them by key. Signal spies then
 * count the rows reported as changed, inserted or removed, while a persistent index shows where a
 * watched key ended up.
 */
#include "support/testmain.h"
#include "ui/linetablemodel.h"

#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

namespace {

// Lines written as "key=text" and handed in by the test; own source, so no
// store is needed.
class Lines : public LineTableModel
{
public:
    // Starts out empty: the first reload finds no lines, and rows come only with show().
    Lines()
    {
        setOwnSource(true);
        reload();
    }
    void show(const QStringList &lines)
    {
        m_lines.clear();
        for (const QString &line : lines) {
            const QStringList parts = line.split(QLatin1Char('='));
            // "a=1" becomes key "a" with the cells "a" and "1". split() gives at least one part,
            // so at(0) holds for any text, while value(1) turns a missing "=" into an empty cell
            // instead of an assert.
            m_lines.append({parts.at(0), {textCell(parts.at(0)), textCell(parts.value(1))}});
        }
        // The lines must be replaced before this call, since the update reads them back through
        // computeLines().
        update(Touch::everything());
    }

protected:
    QStringList headers() const override { return {QStringLiteral("Schlüssel"), QStringLiteral("Wert")}; }
    QList<Line> computeLines() const override { return m_lines; }
    // No store change concerns these lines, so a test sees only the signals its own show() caused.
    Touch touchedBy(const ModelChange &) const override { return Touch::nothing(); }

private:
    QList<Line> m_lines;
};

// Reads the display texts back into the "key=text" form that show() takes, so the result compares
// directly with the list handed in.
QStringList shown(const QAbstractItemModel &model)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list << model.index(row, 0).data().toString() + QLatin1Char('=') + model.index(row, 1).data().toString();
    return list;
}

} // namespace

class TestLineTableModel : public QObject
{
    Q_OBJECT

private slots:
    // Computed again, the lines keep their rows by key: the view hears of
    // the lines that changed, came or went, and a persistent index on the
    // watched key follows it, never a reset.
    void followsLinesByKey_data()
    {
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("changedRows"); // rows told of changed cells
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("watchedRow"); // where "b" is after; -1 gone
        QTest::newRow("same lines") << QStringList{"a=1", "b=2", "c=3"} << 0 << 0 << 0 << 1;
        QTest::newRow("one text") << QStringList{"a=1", "b=5", "c=3"} << 1 << 0 << 0 << 1;
        QTest::newRow("one before") << QStringList{"x=0", "a=1", "b=2", "c=3"} << 0 << 1 << 0 << 2;
        QTest::newRow("one gone") << QStringList{"b=2", "c=3"} << 0 << 0 << 1 << 0;
        QTest::newRow("watched gone") << QStringList{"a=1", "c=3"} << 0 << 0 << 1 << -1;
        // A move counts as neither an insertion nor a removal: "b" goes from row 1 to row 2 and
        // its index has to follow.
        QTest::newRow("moved") << QStringList{"c=3", "a=1", "b=2"} << 0 << 0 << 0 << 2;
        QTest::newRow("all new") << QStringList{"d=4"} << 0 << 1 << 3 << -1;
    }
    void followsLinesByKey()
    {
        QFETCH(QStringList, after);
        QFETCH(int, changedRows);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        QFETCH(int, watchedRow);
        Lines model;
        model.show({"a=1", "b=2", "c=3"});
        // Row 1 is "b". The index sits on the text column, so following the key must work for more
        // than the first column.
        const QPersistentModelIndex watched(model.index(1, 1));
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy insertions(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);

        model.show(after);
        QCOMPARE(shown(model), after);
        int changedCount = 0;
        // dataChanged carries the top left and bottom right index, both inclusive: a signal from
        // row 1 to row 1 counts 1. A row reported twice would count twice and fail the row's
        // expectation.
        for (const QList<QVariant> &signal : std::as_const(changed))
            changedCount += signal.at(1).toModelIndex().row() - signal.at(0).toModelIndex().row() + 1;
        QCOMPARE(changedCount, changedRows);
        // rowsInserted and rowsRemoved carry parent, first and last, hence arguments 1 and 2. Both
        // ends are included, so removing rows 0 to 2 in one signal counts 3.
        const auto rowsIn = [](const QSignalSpy &spy) {
            int count = 0;
            for (const QList<QVariant> &signal : spy)
                count += signal.at(2).toInt() - signal.at(1).toInt() + 1;
            return count;
        };
        QCOMPARE(rowsIn(insertions), inserted);
        QCOMPARE(rowsIn(removals), removed);
        QCOMPARE(watched.isValid() ? watched.row() : -1, watchedRow);
        if (watchedRow >= 0)
            QCOMPARE(model.keyAt(watched.row()), QStringLiteral("b"));
        QVERIFY(resets.isEmpty());
    }

    // Until told, the view keeps the cells it was given; a key that comes
    // back is found again.
    void cellsStayUntilTold()
    {
        Lines model;
        model.show({"a=1", "b=2"});
        QCOMPARE(model.rowOfKey(QStringLiteral("b")), 1);
        QCOMPARE(model.lineAt(1).cells.at(1).value(Qt::DisplayRole).toString(), QStringLiteral("2"));
        model.show({"a=1"});
        QCOMPARE(model.rowOfKey(QStringLiteral("b")), -1);
        model.show({"b=7", "a=1"});
        QCOMPARE(model.rowOfKey(QStringLiteral("b")), 0);
        QCOMPARE(model.index(0, 1).data(Qt::EditRole).toString(), QStringLiteral("7"));
        // The lines have two cells, so column 2 lies outside the table and must yield no data.
        QVERIFY(!model.index(0, 2).data().isValid());
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Wert"));
    }
};

QUELMONT_TEST_MAIN(TestLineTableModel)
#include "TestLineTableModel.moc"
