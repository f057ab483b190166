/*
 * Checks how a table model turns changes in a data store into the smallest fitting signals:
 * changed, inserted, removed or moved rows, and a reset only for a new content or store.
 * GuestsByName lists real guests, sorted and filtered, and is compared by its rows and by the
 * signals it sends. RuleModel has no rows and serves only to ask how a change is read. Both rest
 * on touchedBy(), which maps a change to nothing, some rows or everything, while currentIds()
 * states which records belong in the list and in what order.
 */
#include "model/datastore.h"
#include "model/guestservice.h"
#include "support/testmain.h"
#include "ui/recordtablemodel.h"

#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// Guests by last name, those named "Aus…" left out: enough to move rows,
// filter them out and back in.
class GuestsByName : public RecordTableModel
{
public:
    using RecordTableModel::RecordTableModel;

protected:
    QStringList headers() const override { return {QStringLiteral("Name"), QStringLiteral("Vorname")}; }
    // Works out the whole list afresh from the store. The stable sort keeps guests with the same
    // last name in store order, so equal names do not change places.
    QList<int> currentIds() const override
    {
        QList<Guest> guests = dataStore()->guests().toList();
        std::stable_sort(guests.begin(), guests.end(),
                         [](const Guest &a, const Guest &b) { return a.last_name < b.last_name; });
        QList<int> ids;
        for (const Guest &guest : guests) {
            // Case matters here: "Aussen" is left out, "aussen" would be listed. Renaming a guest
            // to such a name therefore removes the row although the record still exists.
            if (!guest.last_name.startsWith(QLatin1String("Aus")))
                ids << guest.id;
        }
        return ids;
    }
    QVariant cell(int id, int column, int role) const override
    {
        // The lookup can give null, so it is tested before the guest is read; the cell is then
        // empty.
        const Guest *guest = dataStore()->guestService().guestById(id);
        if (!guest || role != Qt::DisplayRole)
            return QVariant();
        return column == 0 ? guest->last_name : guest->first_name;
    }
    Touch touchedBy(const ModelChange &change) const override
    {
        if (change.kind != ModelChange::Guest)
            return Touch::nothing();
        // A guest change without ids does not say which rows it means, so all of them count as
        // touched.
        return change.ids.isEmpty() ? Touch::everything() : Touch::rows(change.ids);
    }
};

// An empty list that states its rule with follow() or followEvery(), or none.
class RuleModel : public RecordTableModel
{
public:
    // Listed takes ids of Guest changes as rows and Room and Settings as touching every row. Every
    // knows only the latter two, and None sets no rule at all.
    enum Rule { None, Listed, Every };
    explicit RuleModel(Rule rule)
    {
        if (rule == Listed)
            follow(ModelChange::Guest, {ModelChange::Room, ModelChange::Settings});
        else if (rule == Every)
            followEvery({ModelChange::Room, ModelChange::Settings});
    }
    using RecordTableModel::touchedBy;

protected:
    // These three have to be overridden to make the class usable; the tests ask only touchedBy(),
    // so they stay empty.
    QStringList headers() const override { return {}; }
    QList<int> currentIds() const override { return {}; }
    QVariant cell(int, int, int) const override { return QVariant(); }
};

QStringList names(const QAbstractItemModel &model)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list << model.index(row, 0).data().toString();
    return list;
}

} // namespace

class TestRecordTableModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void followsChanges_data();
    void followsChanges();
    void movedRowKeepsPersistentIndex();
    void loadResetsAndNewStoreEmpties();
    void touchFollowing_data();
    void touchFollowing();
    void followEveryAndNoRule();

private:
    int add(const QString &last);
    void rename(int id, const QString &last);

    std::unique_ptr<DataStore> store;
    // Filled in init() under the names given there. A rename does not update it, so "Berg" still
    // finds the guest who is now called Kern.
    QHash<QString, int> ids;
};

// Runs before each test and data row. The names are added in alphabetical order, so Berg, Dorn,
// Falk and Horn are rows 0 to 3 in the model.
void TestRecordTableModel::init()
{
    store = std::make_unique<DataStore>();
    ids.clear();
    for (const QString &name : {QStringLiteral("Berg"), QStringLiteral("Dorn"), QStringLiteral("Falk"),
                                QStringLiteral("Horn")})
        ids.insert(name, add(name));
}

int TestRecordTableModel::add(const QString &last)
{
    Guest guest;
    guest.last_name = last;
    return store->guestService().addGuest(guest);
}

// Changes a copy and passes it to the service. The id must exist, as the result of the lookup is
// dereferenced unchecked.
void TestRecordTableModel::rename(int id, const QString &last)
{
    Guest guest = *store->guestService().guestById(id);
    guest.last_name = last;
    store->guestService().updateGuest(guest);
}

// The last column lists the expected signals with first and last row, joined by commas. An empty
// text means that the model must stay silent.
void TestRecordTableModel::followsChanges_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("emitted"); // emitted by the model, in order
    using L = QStringList;
    // Ernst still sorts between Berg and Falk, so row 1 stays where it is and only its content is
    // announced.
    QTest::newRow("rename in place") << "rename Dorn Ernst" << L{"Berg", "Ernst", "Falk", "Horn"} << "changed 1-1";
    QTest::newRow("add between") << "add Cohn" << L{"Berg", "Cohn", "Dorn", "Falk", "Horn"} << "inserted 1-1";
    QTest::newRow("add at the end") << "add Zorn" << L{"Berg", "Dorn", "Falk", "Horn", "Zorn"} << "inserted 4-4";
    // The store changes but the list does not, as the new name is filtered out.
    QTest::newRow("add unlisted") << "add Aussen" << L{"Berg", "Dorn", "Falk", "Horn"} << "";
    QTest::newRow("remove") << "remove Falk" << L{"Berg", "Dorn", "Horn"} << "removed 2-2";
    QTest::newRow("rename out of the list") << "rename Dorn Aussen" << L{"Berg", "Falk", "Horn"} << "removed 1-1";
    // Gans sorts after Falk, so the record goes from row 0 to row 2. The move comes first as a
    // layout change, and the changed text is then told for its new row.
    QTest::newRow("rename past others") << "rename Berg Gans" << L{"Dorn", "Falk", "Gans", "Horn"}
                                         << "layout, changed 2-2";
}

void TestRecordTableModel::followsChanges()
{
    QFETCH(QString, step);
    QFETCH(QStringList, after);
    QFETCH(QString, emitted);

    GuestsByName model;
    // Connected to the store before any signal is recorded, so the first load does not show up in
    // seen.
    model.setDataStore(store.get());
    QStringList seen;
    const auto range = [&seen](const QString &what, int first, int last) {
        seen << QStringLiteral("%1 %2-%3").arg(what).arg(first).arg(last);
    };
    connect(&model, &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex &top, const QModelIndex &bottom) {
                // A failed comparison leaves only this lambda, but Qt Test still marks the test as
                // failed. A changed row must be announced over both columns, 0 to 1.
                QCOMPARE(top.column(), 0);
                QCOMPARE(bottom.column(), 1);
                range(QStringLiteral("changed"), top.row(), bottom.row());
            });
    connect(&model, &QAbstractItemModel::rowsInserted, this,
            [&](const QModelIndex &, int first, int last) { range(QStringLiteral("inserted"), first, last); });
    connect(&model, &QAbstractItemModel::rowsRemoved, this,
            [&](const QModelIndex &, int first, int last) { range(QStringLiteral("removed"), first, last); });
    connect(&model, &QAbstractItemModel::layoutChanged, this, [&] { seen << QStringLiteral("layout"); });
    // No data row expects a reset; it is recorded so that a model that rebuilds itself instead of
    // adjusting its rows fails.
    connect(&model, &QAbstractItemModel::modelReset, this, [&] { seen << QStringLiteral("reset"); });

    // Steps are split at spaces, so names in the table must be single words: "rename Berg Gans"
    // gives the action, the old name and the new one.
    const QStringList words = step.split(QLatin1Char(' '));
    if (words.at(0) == QLatin1String("rename"))
        rename(ids.value(words.at(1)), words.at(2));
    else if (words.at(0) == QLatin1String("add"))
        add(words.at(1));
    else
        store->guestService().deleteGuest(ids.value(words.at(1)));

    QCOMPARE(names(model), after);
    QCOMPARE(seen.join(QStringLiteral(", ")), emitted);
    // idAt() and rowOfId() must undo each other for each row, also after rows were added, removed
    // or moved.
    for (int row = 0; row < model.rowCount(); ++row)
        QCOMPARE(model.rowOfId(model.idAt(row)), row);
}

// Kern sorts after Horn, so Berg's record goes from row 0 to 3 and Falk moves up from 2 to 1.
// Indexes held from outside must follow their records, not their row numbers.
void TestRecordTableModel::movedRowKeepsPersistentIndex()
{
    GuestsByName model;
    model.setDataStore(store.get());
    const QPersistentModelIndex falk(model.index(2, 1));
    const QPersistentModelIndex berg(model.index(0, 0));
    QItemSelectionModel selection(&model);
    selection.setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    rename(ids.value(QStringLiteral("Berg")), QStringLiteral("Kern"));
    // The chosen row goes with its record.
    QCOMPARE(selection.currentIndex().row(), 3);
    // Exactly one row may be selected: the move must neither lose the selection nor leave a second
    // one at the old place.
    QCOMPARE(selection.selectedRows().size(), 1);
    QCOMPARE(selection.selectedRows().first().row(), 3);
    QCOMPARE(berg.row(), 3);
    QCOMPARE(berg.data().toString(), QStringLiteral("Kern"));
    QCOMPARE(falk.row(), 1);
    QCOMPARE(falk.column(), 1);
}

void TestRecordTableModel::loadResetsAndNewStoreEmpties()
{
    GuestsByName model;
    model.setDataStore(store.get());
    // Started after the first setDataStore(), so the count begins with the replaced content.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    ModelData data;
    Guest guest;
    guest.id = 1;
    guest.last_name = QStringLiteral("Neu");
    data.guests << guest;
    // Replacing the content swaps the whole set of guests in one go, and the model answers with
    // one reset instead of removing four rows and inserting one.
    store->replaceContent(std::move(data));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(names(model), QStringList{QStringLiteral("Neu")});
    model.setDataStore(nullptr);
    QCOMPARE(model.rowCount(), 0);
    // The old store no longer reaches the model.
    store->guestService().deleteGuest(1);
    // One reset for the new content and one for taking the store away. Deleting a guest from the
    // old store adds none.
    QCOMPARE(reset.count(), 2);
}

// The rule under test takes Guest ids as rows, and Room and Settings as shown in every row.
void TestRecordTableModel::touchFollowing_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("changedIds");
    QTest::addColumn<int>("scope");
    QTest::addColumn<QList<int>>("rows");
    using Touch = RecordTableModel::Touch;
    QTest::newRow("listed, named rows") << int(ModelChange::Guest) << QList<int>{3, 5} << int(Touch::Rows)
                                        << QList<int>{3, 5};
    // No ids named means that the rows are unknown, so the whole list is touched.
    QTest::newRow("listed, none named") << int(ModelChange::Guest) << QList<int>{} << int(Touch::Everything)
                                        << QList<int>{};
    // The 7 is the id of a setting, not of a listed guest, so it must not come back among the
    // rows.
    QTest::newRow("shown") << int(ModelChange::Settings) << QList<int>{7} << int(Touch::Everything) << QList<int>{};
    QTest::newRow("other") << int(ModelChange::Booking) << QList<int>{7} << int(Touch::Nothing) << QList<int>{};
    // The rule matches kinds exactly: All is not read as including Guest and gives nothing.
    QTest::newRow("all") << int(ModelChange::All) << QList<int>{} << int(Touch::Nothing) << QList<int>{};
}

void TestRecordTableModel::touchFollowing()
{
    QFETCH(int, kind);
    QFETCH(QList<int>, changedIds);
    QFETCH(int, scope);
    QFETCH(QList<int>, rows);
    ModelChange change;
    change.kind = ModelChange::Kind(kind);
    change.ids = changedIds;
    const auto touch =
        RecordTableModel::Touch::following(change, ModelChange::Guest, {ModelChange::Room, ModelChange::Settings});
    QCOMPARE(int(touch.scope), scope);
    // Compared as sets, since the order of the ids has no meaning.
    QCOMPARE(touch.ids, QSet<int>(rows.cbegin(), rows.cend()));
    // A model given the same rule with follow() reads each change alike.
    const auto followed = RuleModel(RuleModel::Listed).touchedBy(change);
    QCOMPARE(int(followed.scope), scope);
    QCOMPARE(followed.ids, touch.ids);
}

// Covers the two cases the table above leaves out: a model with followEvery() and one that states
// no rule.
void TestRecordTableModel::followEveryAndNoRule()
{
    using Touch = RecordTableModel::Touch;
    const RuleModel every(RuleModel::Every);
    const RuleModel none(RuleModel::None);
    ModelChange room;
    room.kind = ModelChange::Room;
    room.ids = {7};
    ModelChange guest;
    guest.kind = ModelChange::Guest;
    guest.ids = {3};
    // The ids a change names are not the list's: every row.
    QCOMPARE(int(every.touchedBy(room).scope), int(Touch::Everything));
    // followEvery() was given only Room and Settings, so a guest change does not concern this
    // model.
    QCOMPARE(int(every.touchedBy(guest).scope), int(Touch::Nothing));
    // A model without a rule takes no notice of changes, even when they name ids.
    QCOMPARE(int(none.touchedBy(guest).scope), int(Touch::Nothing));
    QCOMPARE(int(none.touchedBy(room).scope), int(Touch::Nothing));
}

QUELMONT_TEST_GUILESS_MAIN(TestRecordTableModel)
#include "TestRecordTableModel.moc"
