/*
 * Takes a RecordSelection from a RecordList, changes and then destroys the list, and checks that
 * the selection still gives the same records at the same addresses. Each data row carries its
 * change as a function, which the test runs between taking the selection and comparing it with
 * values copied out beforehand. A second test reads a selection from an unchanged list with the
 * usual container calls.
 */
#include "model/recordselection.h"
#include "support/testmain.h"

#include <QTest>

#include <algorithm>
#include <functional>

namespace SelectionTest {

struct Picked {
    int id = 0;
    QString text;
    bool operator==(const Picked &other) const { return id == other.id && text == other.text; }
};

// Two and a half chunks, so a selection spans chunks and the changes below
// hit shared chunks at their start, middle and end.
constexpr int PickedCount = int(RecordList<Picked>::ChunkSize) * 5 / 2;

// Ids start at 1, so the record at position p has id p + 1; the ids expected in readsLikeAList
// rest on this.
RecordList<Picked> pickedList()
{
    RecordList<Picked> list;
    for (int id = 1; id <= PickedCount; ++id)
        list.append(Picked{id, QStringLiteral("Eintrag %1").arg(id)});
    return list;
}

using Change = std::function<void(RecordList<Picked> &)>;

} // namespace SelectionTest

using SelectionTest::Change;
using SelectionTest::Picked;
using SelectionTest::PickedCount;
using SelectionTest::pickedList;

// Lets the function travel through a QTest data column and QFETCH.
Q_DECLARE_METATYPE(Change)

class TestRecordSelection : public QObject
{
    Q_OBJECT

private slots:
    void keepsRecordsThroughChanges_data();
    void keepsRecordsThroughChanges();
    void readsLikeAList();
};

void TestRecordSelection::keepsRecordsThroughChanges_data()
{
    QTest::addColumn<Change>("change");
    const int inFirstChunk = 3;
    // Both this position and inFirstChunk are among the selected ones, so the writes hit records
    // the selection holds.
    const int inLastChunk = PickedCount - 2;
    QTest::newRow("a selected record written") << Change([=](RecordList<Picked> &list) {
        list[inFirstChunk].text = QStringLiteral("geändert");
        list[inLastChunk] = Picked{inLastChunk, QStringLiteral("ersetzt")};
    });
    QTest::newRow("a record before them removed")
        << Change([](RecordList<Picked> &list) { list.removeAt(0); });
    QTest::newRow("a record inserted into their chunk")
        << Change([](RecordList<Picked> &list) { list.insert(5, Picked{-1, QStringLiteral("neu")}); });
    QTest::newRow("records appended to the last chunk") << Change([](RecordList<Picked> &list) {
        for (int i = 0; i < 300; ++i)
            list.append(Picked{PickedCount + 1 + i, QStringLiteral("angefügt")});
    });
    QTest::newRow("every record removed") << Change([](RecordList<Picked> &list) { list.clear(); });
    QTest::newRow("the whole list replaced")
        << Change([](RecordList<Picked> &list) { list = RecordList<Picked>{Picked{1, QStringLiteral("anders")}}; });
}

// A selection is a query's answer held by a window while the house goes on
// changing: it must keep showing the records as they were, at the same
// addresses, and never read freed memory (the sanitizer run sees that).
void TestRecordSelection::keepsRecordsThroughChanges()
{
    QFETCH(Change, change);
    auto list = std::make_unique<RecordList<Picked>>(pickedList());
    // The positions are not ascending, so the comparison also covers the order asked for.
    // ChunkSize is the first position of the second chunk.
    const QList<int> positions = {PickedCount - 1, 0, 3, int(RecordList<Picked>::ChunkSize), PickedCount - 2};
    QList<Picked> expected;
    for (int position : positions)
        expected.append(list->at(position));

    auto selection = std::make_unique<RecordSelection<Picked>>(*list, positions);
    QList<const Picked *> addresses;
    for (const Picked &record : *selection)
        addresses.append(&record);

    change(*list);
    // The copy has to be taken before the resets: after them it is the only holder of the records
    // left in the test.
    const RecordSelection<Picked> kept = *selection;
    selection.reset();
    list.reset();

    QCOMPARE(kept.toList(), expected);
    for (qsizetype i = 0; i < kept.size(); ++i)
        QCOMPARE(&kept.at(i), addresses.at(i));
}

void TestRecordSelection::readsLikeAList()
{
    const RecordList<Picked> list = pickedList();
    // Position 600 needs PickedCount above 600, so ChunkSize must be at least 241 (241 * 5 / 2 =
    // 602).
    const RecordSelection<Picked> selection(list, {10, 2, 600});
    QCOMPARE(selection.size(), 3);
    QVERIFY(!selection.isEmpty());
    QCOMPARE(selection.first().id, 11);
    QCOMPARE(selection.last().id, 601);
    QCOMPARE(selection.end() - selection.begin(), 3);
    // The ids are 11, 3, 601, so they ascend only from the second record on.
    QVERIFY(std::is_sorted(selection.begin() + 1, selection.end(),
                           [](const Picked &a, const Picked &b) { return a.id < b.id; }));
    QCOMPARE(std::find_if(selection.begin(), selection.end(), [](const Picked &i) { return i.id == 3; })->text,
             QStringLiteral("Eintrag 3"));

    // Clearing the copy must leave the selection it came from at its three records.
    RecordSelection<Picked> emptied = selection;
    emptied.clear();
    QVERIFY(emptied.isEmpty());
    QCOMPARE(emptied.begin(), emptied.end());
    QCOMPARE(selection.size(), 3);
    QVERIFY(RecordSelection<Picked>().isEmpty());
}

QUELMONT_TEST_APPLESS_MAIN(TestRecordSelection)
#include "TestRecordSelection.moc"
