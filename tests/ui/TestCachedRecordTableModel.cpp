/*
 * Tests of table models that keep a row's texts until a change touches it. Guests go in through
 * the store's guest service, the model hears of each change from the store, and signal spies
 * record what it tells a view. The model is either GuestNames, a subclass that counts the rows it
 * builds, or a RecordListTable set up from a description made of functions. The order of reading
 * and changing matters, since a row not yet read has no kept texts to compare.
 */
#include "model/datastore.h"
#include "model/guestservice.h"
#include "support/testmain.h"
#include "ui/cachedrecordtablemodel.h"
#include "ui/recordlisttable.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// Guests in model order, each row its last and first name; counts the rows
// it builds.
class GuestNames : public CachedTextTableModel
{
public:
    using CachedTextTableModel::CachedTextTableModel;

    // Mutable because buildRow() is const and still has to count.
    mutable int built = 0;

protected:
    QStringList headers() const override { return {QStringLiteral("Name"), QStringLiteral("Vorname")}; }
    // The order of the ids is the order of the rows, so the guest added second stands in row 1.
    QList<int> currentIds() const override
    {
        QList<int> ids;
        for (const Guest &guest : dataStore()->guests())
            ids << guest.id;
        return ids;
    }
    // A guest change that names no ids could concern any guest, so every row counts as touched;
    // one that names an id touches that row alone.
    Touch touchedBy(const ModelChange &change) const override
    {
        if (change.kind != ModelChange::Guest)
            return Touch::nothing();
        return change.ids.isEmpty() ? Touch::everything() : Touch::rows(change.ids);
    }
    QStringList buildRow(int id) const override
    {
        ++built;
        // An id without a guest gives an empty row instead of a null access.
        const Guest *guest = dataStore()->guestService().guestById(id);
        return guest ? QStringList{guest->last_name, guest->first_name} : QStringList();
    }
};

using Tell = GuestNames::Tell;

// The guests, the newest first, each its last and first name: as texts
// kept per row, or read cell by cell with the id under Qt::UserRole. A
// guest change touches the rows it names, or every row.
RecordListTable::Description guestNames(bool byCell, bool everyRow)
{
    RecordListTable::Description list;
    list.headers = [] { return QStringList{QStringLiteral("Name"), QStringLiteral("Vorname")}; };
    list.ids = [](DataStore &store) {
        QList<int> ids = RecordListTable::idsOf(store.guests());
        // The store lists guests as they were added: Berg, Dorn becomes Dorn, Berg.
        std::reverse(ids.begin(), ids.end());
        return ids;
    };
    if (byCell) {
        list.cell = [](DataStore &store, int id, int column, int role) -> QVariant {
            const Guest *guest = store.guestService().guestById(id);
            if (role == Qt::UserRole)
                return id;
            if (!guest || role != Qt::DisplayRole)
                return QVariant();
            return column == 0 ? guest->last_name : guest->first_name;
        };
    } else {
        list.row = [](DataStore &store, int id) -> QStringList {
            const Guest *guest = store.guestService().guestById(id);
            return guest ? QStringList{guest->last_name, guest->first_name} : QStringList();
        };
    }
    // A kind under `shown` touches every row when it changes; under `listed` it touches the rows
    // of the ids the change names.
    if (everyRow)
        list.shown = {ModelChange::Guest};
    else
        list.listed = ModelChange::Guest;
    return list;
}

// Reads through index() and data() as a view does, so it also fills what the model keeps per row.
QStringList column(const QAbstractItemModel &model, int col)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, col).data().toString();
    return texts;
}


} // namespace

Q_DECLARE_METATYPE(Tell)

class TestCachedRecordTableModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void tellsOfTouchedRows_data();
    void tellsOfTouchedRows();
    void buildsARowOnceUntilTouched();
    void newContentShowsItsOwnCells();
    void followsTheDescription_data();
    void followsTheDescription();

private:
    int add(const QString &last, const QString &first);

    std::unique_ptr<DataStore> store;
};

void TestCachedRecordTableModel::init()
{
    // The models of an earlier test were locals and are gone by now, so none still points to the
    // store replaced here.
    store = std::make_unique<DataStore>();
}

// Goes through the service, so a model already attached hears of the new guest.
int TestCachedRecordTableModel::add(const QString &last, const QString &first)
{
    Guest guest;
    guest.last_name = last;
    guest.first_name = first;
    return store->guestService().addGuest(guest);
}

void TestCachedRecordTableModel::tellsOfTouchedRows_data()
{
    QTest::addColumn<Tell>("tell");
    QTest::addColumn<bool>("read"); // the view has read the row before the change
    QTest::addColumn<QString>("field"); // which field of the second guest changes
    QTest::addColumn<int>("told");
    // The number is how many dataChanged signals the change of row 1 brings. Differing compares
    // kept texts with new ones: Dorn to Ernst tells once, a new email not at all, and an unread
    // row has nothing to compare. Touched tells once in either case.
    QTest::newRow("differing: shown cell") << Tell::Differing << true << "last" << 1;
    QTest::newRow("differing: unshown field") << Tell::Differing << true << "email" << 0;
    QTest::newRow("differing: row not read") << Tell::Differing << false << "last" << 0;
    QTest::newRow("touched: unshown field") << Tell::Touched << true << "email" << 1;
    QTest::newRow("touched: row not read") << Tell::Touched << false << "last" << 1;
}

void TestCachedRecordTableModel::tellsOfTouchedRows()
{
    QFETCH(Tell, tell);
    QFETCH(bool, read);
    QFETCH(QString, field);
    QFETCH(int, told);

    add(QStringLiteral("Berg"), QStringLiteral("Anna"));
    const int dorn = add(QStringLiteral("Dorn"), QStringLiteral("Ben"));
    GuestNames model(nullptr, tell);
    model.setDataStore(store.get());
    if (read)
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("Dorn"));
    // Made after the read, so it holds only signals of the change below.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // A copy is changed and handed back, because the model hears of the change through
    // updateGuest().
    Guest guest = *store->guestService().guestById(dorn);
    if (field == QLatin1String("last"))
        guest.last_name = QStringLiteral("Ernst");
    else
        guest.email = QStringLiteral("ben@example.org");
    QVERIFY(store->guestService().updateGuest(guest));

    QCOMPARE(changed.size(), told);
    for (const QList<QVariant> &signal : std::as_const(changed)) {
        QCOMPARE(signal.at(0).toModelIndex().row(), 1);
        QCOMPARE(signal.at(1).toModelIndex().row(), 1);
    }
    // Whatever the view was told, it reads what the record holds now.
    QCOMPARE(model.index(1, 0).data().toString(), guest.last_name);
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("Ben"));
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Berg"));
}

void TestCachedRecordTableModel::buildsARowOnceUntilTouched()
{
    add(QStringLiteral("Berg"), QStringLiteral("Anna"));
    const int dorn = add(QStringLiteral("Dorn"), QStringLiteral("Ben"));
    GuestNames model;
    model.setDataStore(store.get());
    for (int pass = 0; pass < 2; ++pass) {
        for (int row = 0; row < model.rowCount(); ++row) {
            model.index(row, 0).data();
            model.index(row, 1).data();
        }
    }
    // Eight reads, two passes over two rows of two cells, build each row once.
    QCOMPARE(model.built, 2);
    // A role the rows do not show builds nothing.
    QVERIFY(!model.index(0, 0).data(Qt::ToolTipRole).isValid());
    QCOMPARE(model.built, 2);

    Guest guest = *store->guestService().guestById(dorn);
    guest.first_name = QStringLiteral("Bea");
    QVERIFY(store->guestService().updateGuest(guest));
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("Bea"));
    // Two builds before and one for Bea: the untouched row is not built again.
    QCOMPARE(model.built, 3);
}

void TestCachedRecordTableModel::newContentShowsItsOwnCells()
{
    const int id = add(QStringLiteral("Berg"), QStringLiteral("Anna"));
    GuestNames model;
    model.setDataStore(store.get());
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Berg"));

    // The same id with other cells: nothing cached may outlive the reset.
    ModelData data;
    Guest guest;
    guest.id = id;
    guest.last_name = QStringLiteral("Neu");
    data.guests << guest;
    store->replaceContent(std::move(data));
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Neu"));
    // The new guest has no first name; a cell kept from before would still say Anna.
    QCOMPARE(model.index(0, 1).data().toString(), QString());
}

void TestCachedRecordTableModel::followsTheDescription_data()
{
    QTest::addColumn<bool>("byCell");
    QTest::addColumn<bool>("everyRow");
    QTest::addColumn<QList<int>>("told"); // rows told of Dorn's new name
    // Kept texts tell only rows that differ, even when every row is touched.
    QTest::newRow("rows, named") << false << false << QList<int>{1};
    QTest::newRow("rows, every") << false << true << QList<int>{1};
    QTest::newRow("cells, named") << true << false << QList<int>{1};
    // At the change the rows are Clas 0, Dorn 1 and Berg 2. Cells read one by one leave no texts
    // to compare, so all three are told.
    QTest::newRow("cells, every") << true << true << QList<int>{0, 1, 2};
}

void TestCachedRecordTableModel::followsTheDescription()
{
    QFETCH(bool, byCell);
    QFETCH(bool, everyRow);
    QFETCH(QList<int>, told);

    add(QStringLiteral("Berg"), QStringLiteral("Anna"));
    const int dorn = add(QStringLiteral("Dorn"), QStringLiteral("Ben"));
    RecordListTable list(guestNames(byCell, everyRow));
    list.setDataStore(store.get());
    QCOMPARE(list.columnCount(), 2);
    QCOMPARE(list.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Vorname"));
    QCOMPARE(column(list, 0), (QStringList{QStringLiteral("Dorn"), QStringLiteral("Berg")}));

    // A new record comes in where the description puts it, without a reset.
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    add(QStringLiteral("Clas"), QStringLiteral("Cem"));
    QCOMPARE(inserted.size(), 1);
    // Besides checking the order, this reads each row before the change below, which kept texts
    // need to find a difference.
    QCOMPARE(column(list, 0), (QStringList{QStringLiteral("Clas"), QStringLiteral("Dorn"), QStringLiteral("Berg")}));
    QCOMPARE(column(list, 1), (QStringList{QStringLiteral("Cem"), QStringLiteral("Ben"), QStringLiteral("Anna")}));

    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    Guest guest = *store->guestService().guestById(dorn);
    guest.last_name = QStringLiteral("Ernst");
    QVERIFY(store->guestService().updateGuest(guest));
    QList<int> rows;
    for (const QList<QVariant> &signal : std::as_const(changed)) {
        // One signal may span several rows, so its range is spread out: from row 0 to row 2 gives
        // 0, 1, 2. A row told twice would appear twice and fail the comparison.
        for (int row = signal.at(0).toModelIndex().row(); row <= signal.at(1).toModelIndex().row(); ++row)
            rows << row;
    }
    std::sort(rows.begin(), rows.end());
    QCOMPARE(rows, told);
    QCOMPARE(column(list, 0), (QStringList{QStringLiteral("Clas"), QStringLiteral("Ernst"), QStringLiteral("Berg")}));
    // Only the cell function answers Qt::UserRole; kept texts give an invalid value.
    QCOMPARE(list.index(1, 0).data(Qt::UserRole), byCell ? QVariant(dorn) : QVariant());
    QCOMPARE(reset.size(), 0);
}

// The models are read without a view, so a QCoreApplication is enough.
QUELMONT_TEST_GUILESS_MAIN(TestCachedRecordTableModel)
#include "TestCachedRecordTableModel.moc"
