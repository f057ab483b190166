#include "model/datastore.h"
#include "model/guestservice.h"
#include "support/testmain.h"
#include "ui/cachedrecordtablemodel.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Guests in model order, each row its last and first name; counts the rows
// it builds.
class GuestNames : public CachedTextTableModel
{
public:
    using CachedTextTableModel::CachedTextTableModel;

    mutable int built = 0;

protected:
    QStringList headers() const override { return {QStringLiteral("Name"), QStringLiteral("Vorname")}; }
    QList<int> currentIds() const override
    {
        QList<int> ids;
        for (const Guest &guest : dataStore()->guests())
            ids << guest.id;
        return ids;
    }
    Touch touchedBy(const ModelChange &change) const override
    {
        if (change.kind != ModelChange::Guest)
            return Touch::nothing();
        return change.ids.isEmpty() ? Touch::everything() : Touch::rows(change.ids);
    }
    QStringList buildRow(int id) const override
    {
        ++built;
        const Guest *guest = dataStore()->guestService().guestById(id);
        return guest ? QStringList{guest->last_name, guest->first_name} : QStringList();
    }
};

using Tell = GuestNames::Tell;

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

private:
    int add(const QString &last, const QString &first);

    std::unique_ptr<DataStore> store;
};

void TestCachedRecordTableModel::init()
{
    store = std::make_unique<DataStore>();
}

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
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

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
    QCOMPARE(model.built, 2);
    // A role the rows do not show builds nothing.
    QVERIFY(!model.index(0, 0).data(Qt::ToolTipRole).isValid());
    QCOMPARE(model.built, 2);

    Guest guest = *store->guestService().guestById(dorn);
    guest.first_name = QStringLiteral("Bea");
    QVERIFY(store->guestService().updateGuest(guest));
    QCOMPARE(model.index(1, 1).data().toString(), QStringLiteral("Bea"));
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
    QCOMPARE(model.index(0, 1).data().toString(), QString());
}

QUELMONT_TEST_GUILESS_MAIN(TestCachedRecordTableModel)
#include "TestCachedRecordTableModel.moc"
