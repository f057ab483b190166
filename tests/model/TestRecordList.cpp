/*
 * Checks RecordList, whose copies share chunks of records, against plain QLists that undergo the
 * same changes. Fixed cases pin down how many chunks a change stops sharing and how look-ups by id
 * and by booking keep up with edits made through references. Two long random runs apply each
 * operation to list and reference alike and compare them on the way and at the end. Records that
 * differ only in whether they carry a booking_id cover both kinds of look-up, and each test builds
 * its own lists, so their order does not matter.
 */
#include "model/recordlist.h"
#include "support/testmain.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

struct Item {
    int id = 0;
    QString text;
    bool operator==(const Item &other) const { return id == other.id && text == other.text; }
};

Item item(int id) { return Item{id, QStringLiteral("Eintrag %1").arg(id)}; }

// Ids run from 1 in list order, so the record at position p has id p + 1. The tests count on this,
// for example when id 500 is expected at position 499.
RecordList<Item> filled(int count)
{
    RecordList<Item> list;
    for (int id = 1; id <= count; ++id)
        list.append(item(id));
    return list;
}

// Reads the list by iterator, by at() and by toList(), so a mistake in one way of walking the
// chunks cannot hide behind another. The sizes are compared first because expected.at(i) must stay
// in range.
bool sameAs(const RecordList<Item> &list, const QList<Item> &expected)
{
    if (list.size() != expected.size())
        return false;
    qsizetype i = 0;
    for (const Item &record : list) {
        if (!(record == expected.at(i)) || !(list.at(i) == expected.at(i)))
            return false;
        ++i;
    }
    return list.toList() == expected;
}

struct Entry {
    int id = 0;
    int booking_id = 0;
    bool operator==(const Entry &other) const { return id == other.id && booking_id == other.booking_id; }
};

// Collects the records in the order they are visited, so comparing with scanned() also catches a
// wrong order or a record visited twice.
QList<Entry> ofBookings(const RecordList<Entry> &list, const QSet<int> &bookings)
{
    QList<Entry> found;
    list.forEachOfBookings(bookings, [&found](const Entry &e) { found.append(e); });
    return found;
}

// The plain model for booking look-ups: one pass in list order, each match taken once.
QList<Entry> scanned(const QList<Entry> &list, const QSet<int> &bookings)
{
    QList<Entry> found;
    for (const Entry &e : list) {
        if (bookings.contains(e.booking_id))
            found.append(e);
    }
    return found;
}

} // namespace

class TestRecordList : public QObject
{
    Q_OBJECT

private slots:
    void changeWithSnapshotCopiesOneChunk_data();
    void changeWithSnapshotCopiesOneChunk();
    void behavesLikeQList();
    void idLookUpFollowsChanges();
    void removeIfKeepsUntouchedChunksShared();
    void bookingLookUpFollowsChanges();
    void bookingLookUpMatchesScan();
};

// Positions count from 0, so 9999 is the last of the 10000 records. The append row ignores its
// position.
void TestRecordList::changeWithSnapshotCopiesOneChunk_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("position");
    QTest::newRow("write first") << "write" << 0;
    QTest::newRow("write middle") << "write" << 5000;
    QTest::newRow("write last") << "write" << 9999;
    QTest::newRow("write by id") << "writeById" << 7777;
    QTest::newRow("append") << "append" << 0;
    QTest::newRow("remove first") << "remove" << 0;
    QTest::newRow("remove middle") << "remove" << 4321;
    QTest::newRow("remove last") << "remove" << 9999;
    QTest::newRow("insert middle") << "insert" << 2600;
    QTest::newRow("iterate to one") << "iterateTo" << 3000;
}

// Makes one change while a snapshot shares the chunks, then checks three things: the snapshot
// still has its old content, the list has the new content, and no more than one of the snapshot's
// chunks has lost its sharing.
void TestRecordList::changeWithSnapshotCopiesOneChunk()
{
    QFETCH(QString, operation);
    QFETCH(int, position);

    RecordList<Item> list = filled(10000);
    QVERIFY(list.indexOfId(1) == 0); // the id hash is built and must follow
    const RecordList<Item> snapshot = list;
    const QList<Item> before = snapshot.toList();
    // The baseline for the count below: right after the copy every chunk is shared, so a chunk
    // found unshared later was split off by the one change.
    QCOMPARE(list.sharedChunkCount(snapshot), list.chunkCount());

    // QList shares its data too; the first write to expected detaches it, and before keeps the old
    // records.
    QList<Item> expected = before;
    if (operation == QLatin1String("write")) {
        list[position].text = QStringLiteral("neu");
        expected[position].text = QStringLiteral("neu");
    } else if (operation == QLatin1String("writeById")) {
        // The look-up needs an id, not a position: row 7777 asks for id 7778.
        list.findId(position + 1)->text = QStringLiteral("neu");
        expected[position].text = QStringLiteral("neu");
    } else if (operation == QLatin1String("append")) {
        list.append(item(10001));
        expected.append(item(10001));
    } else if (operation == QLatin1String("remove")) {
        list.removeAt(position);
        expected.removeAt(position);
    } else if (operation == QLatin1String("insert")) {
        list.insert(position, item(20000));
        expected.insert(position, item(20000));
    } else if (operation == QLatin1String("iterateTo")) {
        // A const walk to the record, then one write by position.
        const qsizetype at = list.indexWhere([position](const Item &i) { return i.id == position + 1; });
        list[at].text = QStringLiteral("neu");
        expected[position].text = QStringLiteral("neu");
    }

    QVERIFY(sameAs(snapshot, before));
    QVERIFY(sameAs(list, expected));
    // At most one chunk of the snapshot is no longer shared (an append to a
    // full last chunk starts a new one and copies none).
    QVERIFY2(snapshot.chunkCount() - snapshot.sharedChunkCount(list) <= 1,
             qPrintable(QStringLiteral("%1 of %2 chunks copied")
                            .arg(snapshot.chunkCount() - snapshot.sharedChunkCount(list))
                            .arg(snapshot.chunkCount())));
    // The hash was built before the change, so shifted positions must show up in it. After
    // removing position 4321, id 4323 has to move from 4322 to 4321. Ids are unique here, so
    // indexOf() finds the one right record. It scans from the front, which makes this loop
    // quadratic in the record count.
    for (const Item &record : expected)
        QCOMPARE(list.indexOfId(record.id), expected.indexOf(record));
}

void TestRecordList::behavesLikeQList()
{
    RecordList<Item> list;
    QList<Item> reference;
    // A constant seed repeats the same steps on each run, so a failure can be reproduced.
    QRandomGenerator random(73);
    int nextId = 1;
    for (int step = 0; step < 20000; ++step) {
        const int op = random.bounded(10);
        const qsizetype size = reference.size();
        // An empty list forces an append, since the other branches need a record to work on. Half
        // of the draws add a record and a fifth remove one, so the list grows over the run.
        if (op < 4 || size == 0) {
            list.append(item(nextId));
            // Only the second call advances nextId, so both lists receive the same id.
            reference.append(item(nextId++));
        } else if (op < 6) {
            const qsizetype at = random.bounded(int(size));
            list.removeAt(at);
            reference.removeAt(at);
        } else if (op == 6) {
            // The bound is size + 1 so that at can equal size, which inserts at the end.
            const qsizetype at = random.bounded(int(size + 1));
            list.insert(at, item(nextId));
            reference.insert(at, item(nextId++));
        } else if (op == 7) {
            const qsizetype at = random.bounded(int(size));
            list[at].text += QLatin1Char('x');
            reference[at].text += QLatin1Char('x');
        } else if (op == 8) {
            // A copy taken now must not see later changes.
            const RecordList<Item> copy = list;
            const QList<Item> copied = reference;
            // Flipping the sign changes an id through a reference without making a duplicate, and
            // the look-up branch must then find the negative id.
            list.last().id = -list.last().id;
            reference.last().id = -reference.last().id;
            QVERIFY(sameAs(copy, copied));
        } else {
            // Draws from 0 to nextId with either sign, so it also asks for ids that were removed,
            // flipped or not yet given.
            const int id = random.bounded(nextId + 1) * (random.bounded(2) ? 1 : -1);
            const auto same = [id](const Item &i) { return i.id == id; };
            // Without a match find_if returns the end, so the distance equals size; that case is
            // turned into the -1 the list reports.
            const qsizetype expected = std::find_if(reference.cbegin(), reference.cend(), same) - reference.cbegin();
            QCOMPARE(list.indexOfId(id), expected == size ? -1 : expected);
            QCOMPARE(list.indexWhere(same), expected == size ? -1 : expected);
        }
        QCOMPARE(list.size(), reference.size());
        QCOMPARE(list.isEmpty(), reference.isEmpty());
        if (!reference.isEmpty()) {
            QVERIFY(list.first() == reference.first());
            QVERIFY(list.last() == reference.last());
        }
    }
    QVERIFY(sameAs(list, reference));
    QList<Item> backwards;
    // The iterator steps back before it is read, so end() itself is never dereferenced.
    for (auto it = list.end(); it != list.begin();)
        backwards.prepend(*--it);
    QCOMPARE(backwards, reference);
}

void TestRecordList::idLookUpFollowsChanges()
{
    RecordList<Item> list = filled(1000);
    QCOMPARE(list.indexOfId(500), 499);
    // An id changed through a reference after the look-up.
    Item *found = list.findId(500);
    // The write goes through the pointer after findId() has returned, so the list gets no call at
    // that moment. The next look-up must still notice it.
    found->id = 5000;
    QCOMPARE(list.indexOfId(500), -1);
    QCOMPARE(list.indexOfId(5000), 499);
    // The first of two equal ids wins, as with a scan.
    list[10].id = 900;
    QCOMPARE(list.indexOfId(900), 10);
    // Position 10 held the first 900. Without it the original record answers, shifted from 899 to
    // 898.
    list.removeAt(10);
    QCOMPARE(list.indexOfId(900), 898);
    // Many writes since the hash was built.
    for (int i = 0; i < 200; ++i)
        list[i].id += 100000;
    QCOMPARE(list.indexOfId(100001), 0);
    // Since the removal, position 199 holds id 201, hence 100201. Id 202 at position 200 is the
    // first one the loop left alone.
    QCOMPARE(list.indexOfId(100201), 199);
    QCOMPARE(list.indexOfId(1), -1);
    QCOMPARE(list.indexOfId(202), 200);
    list.removeIf([](const Item &i) { return i.id % 2 == 0; });
    QCOMPARE(list.indexOfId(301), list.indexWhere([](const Item &i) { return i.id == 301; }));
    QCOMPARE(list.indexOfId(302), -1);
}

void TestRecordList::removeIfKeepsUntouchedChunksShared()
{
    RecordList<Item> list = filled(5000);
    const RecordList<Item> snapshot = list;
    // The two ids sit at positions 41 and 4998, in different chunks, so exactly two chunks may
    // lose their sharing.
    QCOMPARE(list.removeIf([](const Item &i) { return i.id == 42 || i.id == 4999; }), qsizetype(2));
    QCOMPARE(list.size(), qsizetype(4998));
    QCOMPARE(snapshot.size(), qsizetype(5000));
    QCOMPARE(snapshot.chunkCount() - snapshot.sharedChunkCount(list), qsizetype(2));
    QCOMPARE(list.indexOfId(43), 41);
}

void TestRecordList::bookingLookUpFollowsChanges()
{
    RecordList<Entry> list;
    for (int id = 1; id <= 2000; ++id)
        list.append(Entry{id, id % 100});
    // Ids 7, 107 up to 1907 belong to booking 7, which makes 20.
    QCOMPARE(list.recordsOfBooking(7).size(), qsizetype(20));
    // Added after the hash was built, into a new chunk and an old one.
    list.append(Entry{5000, 7});
    list.insert(3, Entry{5001, 7});
    // Results come in list order, not in order of adding: 5001 was added last but stands at
    // position 3, before id 7.
    QCOMPARE(list.recordsOfBooking(7).first().id, 5001);
    QCOMPARE(list.recordsOfBooking(7).last().id, 5000);
    // Moved to another booking through a reference.
    list.findId(1007)->booking_id = 8;
    // Two were added and one moved away: 20 + 2 - 1 = 21.
    QCOMPARE(list.recordsOfBooking(7).size(), qsizetype(21));
    QVERIFY(list.recordsOfBooking(8).contains(Entry{1007, 8}));
    // Removed one by one and by a predicate.
    list.removeAt(list.indexOfId(5000));
    list.removeIf([](const Entry &e) { return e.id == 5001; });
    QCOMPARE(list.recordsOfBooking(7).size(), qsizetype(19));
    QCOMPARE(list.recordsOfBooking(7), scanned(list.toList(), {7}));
    // A copy answers for itself.
    RecordList<Entry> copy = list;
    copy[0].booking_id = 7;
    QCOMPARE(copy.recordsOfBooking(7).size(), qsizetype(20));
    QCOMPARE(list.recordsOfBooking(7).size(), qsizetype(19));
}

// Random changes checked against a full scan. Sixty bookings keep several records in each, and
// asking for two at once also checks that their records come out interleaved in list order.
void TestRecordList::bookingLookUpMatchesScan()
{
    RecordList<Entry> list;
    QList<Entry> reference;
    QRandomGenerator random(11);
    int nextId = 1;
    for (int step = 0; step < 20000; ++step) {
        const int op = random.bounded(10);
        const qsizetype size = reference.size();
        const int booking = random.bounded(60);
        if (op < 4 || size == 0) {
            list.append(Entry{nextId, booking});
            reference.append(Entry{nextId++, booking});
        } else if (op == 4) {
            const qsizetype at = random.bounded(int(size));
            list.removeAt(at);
            reference.removeAt(at);
        } else if (op == 5) {
            const qsizetype at = random.bounded(int(size + 1));
            list.insert(at, Entry{nextId, booking});
            reference.insert(at, Entry{nextId++, booking});
        } else if (op == 6) {
            const qsizetype at = random.bounded(int(size));
            list[at].booking_id = booking;
            reference[at].booking_id = booking;
        } else if (op == 7) {
            // The id condition removes only part of a booking, so the rest must still be found.
            const auto gone = [booking](const Entry &e) { return e.booking_id == booking && e.id % 3 == 0; };
            list.removeIf(gone);
            reference.removeIf(gone);
        } else {
            const QSet<int> asked{booking, random.bounded(60)};
            QCOMPARE(ofBookings(list, asked), scanned(reference, asked));
        }
    }
    // The loop above asks through forEachOfBookings(); this asks for each booking through
    // recordsOfBooking().
    for (int booking = 0; booking < 60; ++booking)
        QCOMPARE(list.recordsOfBooking(booking), scanned(reference, {booking}));
}

QUELMONT_TEST_APPLESS_MAIN(TestRecordList)
#include "TestRecordList.moc"
