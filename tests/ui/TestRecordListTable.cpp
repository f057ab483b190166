/*
 * Checks that a table described by a few functions for headers, ids and texts keeps in step with a
 * data store. guestNames() builds such a description in four variants, and one data-driven test
 * takes each of them through loading, adding and renaming. Guests are changed only through the
 * store's guest service; the test never tells the table, but compares its rows and the signals it
 * sends. The description must be complete before the table is built from it.
 */
#include "model/datastore.h"
#include "model/guestservice.h"
#include "support/testmain.h"
#include "ui/recordlisttable.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

class TestRecordListTable : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row, so each variant starts with an empty store.
    void init();
    void followsTheDescription_data();
    void followsTheDescription();

private:
    int add(const QString &last, const QString &first);

    // Replaced only in init(), when the table of the previous run, a local of the test, is already
    // gone.
    std::unique_ptr<DataStore> store;
};

namespace {

// The guests, the newest first, each its last and first name: as texts
// kept per row, or read cell by cell with the id under Qt::UserRole. A
// guest change touches the rows it names, or every row.
RecordListTable::Description guestNames(bool byCell, bool everyRow)
{
    RecordListTable::Description list;
    list.headers = [] { return QStringList{QStringLiteral("Name"), QStringLiteral("Vorname")}; };
    list.ids = [](DataStore &store) {
        // New guests come last in the store, so turning the ids round puts the newest first: Berg
        // then Dorn becomes Dorn, Berg.
        QList<int> ids = RecordListTable::idsOf(store.guests());
        std::reverse(ids.begin(), ids.end());
        return ids;
    };
    if (byCell) {
        // The id is answered before the guest is looked at, so it is there even for a guest that
        // cannot be found. Other roles than display give an empty value.
        list.cell = [](DataStore &store, int id, int column, int role) -> QVariant {
            const Guest *guest = store.guestService().guestById(id);
            if (role == Qt::UserRole)
                return id;
            if (!guest || role != Qt::DisplayRole)
                return QVariant();
            return column == 0 ? guest->last_name : guest->first_name;
        };
    } else {
        // A guest that cannot be found gives an empty list instead of a row of texts.
        list.row = [](DataStore &store, int id) -> QStringList {
            const Guest *guest = store.guestService().guestById(id);
            return guest ? QStringList{guest->last_name, guest->first_name} : QStringList();
        };
    }
    // With shown, a guest change touches every row, whatever ids it names. With listed, the ids it
    // names are taken as the rows touched.
    if (everyRow)
        list.shown = {ModelChange::Guest};
    else
        list.listed = ModelChange::Guest;
    return list;
}

QStringList column(const QAbstractItemModel &model, int col)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, col).data().toString();
    return texts;
}

} // namespace

void TestRecordListTable::init()
{
    store = std::make_unique<DataStore>();
}

// Returns the id from the service, by which the test finds the guest again later.
int TestRecordListTable::add(const QString &last, const QString &first)
{
    Guest guest;
    guest.last_name = last;
    guest.first_name = first;
    return store->guestService().addGuest(guest);
}

void TestRecordListTable::followsTheDescription_data()
{
    QTest::addColumn<bool>("byCell");
    QTest::addColumn<bool>("everyRow");
    QTest::addColumn<QList<int>>("told"); // rows told of Dorn's new name
    // Kept texts tell only rows that differ, even when every row is touched.
    QTest::newRow("rows, named") << false << false << QList<int>{1};
    QTest::newRow("rows, every") << false << true << QList<int>{1};
    QTest::newRow("cells, named") << true << false << QList<int>{1};
    // Cells are read on demand, so there are no old texts to compare with and all three rows are
    // told. Dorn is row 1, between Clas and Berg.
    QTest::newRow("cells, every") << true << true << QList<int>{0, 1, 2};
}

void TestRecordListTable::followsTheDescription()
{
    QFETCH(bool, byCell);
    QFETCH(bool, everyRow);
    QFETCH(QList<int>, told);

    // Both guests exist before the table gets the store, so they arrive by loading and not as
    // inserted rows.
    add(QStringLiteral("Berg"), QStringLiteral("Anna"));
    const int dorn = add(QStringLiteral("Dorn"), QStringLiteral("Ben"));
    RecordListTable list(guestNames(byCell, everyRow));
    list.setDataStore(store.get());
    QCOMPARE(list.columnCount(), 2);
    QCOMPARE(list.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Vorname"));
    QCOMPARE(column(list, 0), (QStringList{QStringLiteral("Dorn"), QStringLiteral("Berg")}));

    // A new record comes in where the description puts it, without a reset.
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    // The spies start after setDataStore(), so what loading sends is not counted.
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    add(QStringLiteral("Clas"), QStringLiteral("Cem"));
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(column(list, 0), (QStringList{QStringLiteral("Clas"), QStringLiteral("Dorn"), QStringLiteral("Berg")}));
    QCOMPARE(column(list, 1), (QStringList{QStringLiteral("Cem"), QStringLiteral("Ben"), QStringLiteral("Anna")}));

    // Created after Clas was added, so it records the rename alone.
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    // Works on a copy and hands it back through updateGuest(), which is what announces the change.
    Guest guest = *store->guestService().guestById(dorn);
    guest.last_name = QStringLiteral("Ernst");
    QVERIFY(store->guestService().updateGuest(guest));
    QList<int> rows;
    // Unrolls each range into rows: one signal for 0 to 2 and three single ones give the same
    // list. A row told twice would appear twice and fail.
    for (const QList<QVariant> &signal : std::as_const(changed)) {
        for (int row = signal.at(0).toModelIndex().row(); row <= signal.at(1).toModelIndex().row(); ++row)
            rows << row;
    }
    // The order in which rows are told does not matter, so it is evened out here.
    std::sort(rows.begin(), rows.end());
    QCOMPARE(rows, told);
    QCOMPARE(column(list, 0), (QStringList{QStringLiteral("Clas"), QStringLiteral("Ernst"), QStringLiteral("Berg")}));
    // Only the cell variant offers the id under this role; texts kept per row have nothing to give
    // there.
    QCOMPARE(list.index(1, 0).data(Qt::UserRole), byCell ? QVariant(dorn) : QVariant());
    QCOMPARE(reset.size(), 0);
}

// The table model needs no window, so this runs without a GUI application.
QUELMONT_TEST_GUILESS_MAIN(TestRecordListTable)
#include "TestRecordListTable.moc"
