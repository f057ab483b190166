#include "fixtures/stays.h"
#include "model/bookingrepository.h"
#include "model/datastore.h"

#include <QAtomicInt>
#include <QStandardPaths>
#include <QtConcurrent>
#include <QtTest>

#include <functional>

namespace {

using Fixtures::stay;

using Getter = QVariantMap (DataStore::*)() const;
using Setter = void (DataStore::*)(const QVariantMap &);

struct Group
{
    const char *name;
    Getter get;
    Setter set;
};

const QList<Group> &allGroups()
{
    static const QList<Group> groups{
        {"occupancy_settings", &DataStore::occupancySettings, &DataStore::setOccupancySettings},
        {"booking_settings", &DataStore::bookingSettings, &DataStore::setBookingSettings},
        {"tax_settings", &DataStore::taxSettings, &DataStore::setTaxSettings},
        {"payment_settings", &DataStore::paymentSettings, &DataStore::setPaymentSettings},
        {"currency_settings", &DataStore::currencySettings, &DataStore::setCurrencySettings},
        {"email_settings", &DataStore::emailSettings, &DataStore::setEmailSettings},
        {"print_settings", &DataStore::printSettings, &DataStore::setPrintSettings},
        {"invoice_settings", &DataStore::invoiceSettings, &DataStore::setInvoiceSettings},
        {"backup_settings", &DataStore::backupSettings, &DataStore::setBackupSettings},
        {"guest_settings", &DataStore::guestSettings, &DataStore::setGuestSettings},
        {"sender_settings", &DataStore::senderSettings, &DataStore::setSenderSettings},
        {"address_format_settings", &DataStore::addressFormatSettings, &DataStore::setAddressFormatSettings},
        {"confirmation_settings", &DataStore::confirmationSettings, &DataStore::setConfirmationSettings},
        {"down_payment_settings", &DataStore::downPaymentSettings, &DataStore::setDownPaymentSettings},
        {"update_settings", &DataStore::updateSettings, &DataStore::setUpdateSettings},
        {"proxy_settings", &DataStore::proxySettings, &DataStore::setProxySettings},
        {"accounting_export_settings", &DataStore::accountingExportSettings, &DataStore::setAccountingExportSettings},
        {"tse_settings", &DataStore::tseSettings, &DataStore::setTseSettings},
        {"rksv_settings", &DataStore::rksvSettings, &DataStore::setRksvSettings},
        {"meldeschein_settings", &DataStore::meldescheinSettings, &DataStore::setMeldescheinSettings},
        {"lock_system_settings", &DataStore::lockSystemSettings, &DataStore::setLockSystemSettings},
        {"pos_system_settings", &DataStore::posSystemSettings, &DataStore::setPosSystemSettings},
    };
    return groups;
}

} // namespace

class TestDataStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void newModelIsEmpty();
    void oneCounterForEveryKind();
    void idsAreNeverReused();

    void settingsGroupsMerge_data();
    void settingsGroupsMerge();
    void settingsGroupsAreIndependent();
    void currencySettingsFeedExchangeRates();

    void addBookingFillsPortalCode();
    void splitUsesBookingSettings();
    void groupsThroughTheModel();
    void mainAndRelatedBookings();

    void modelBuiltOnPoolThreadServesGuiThread();
    void cacheOperationsDoNotDeadlock();
    void readersSeeWholeListsWhileBookingsAreAdded();
};

void TestDataStore::initTestCase()
{
    // The user manager reads its users file from the per-user folders.
    QStandardPaths::setTestModeEnabled(true);
}

void TestDataStore::newModelIsEmpty()
{
    const DataStore store;
    QCOMPARE(store.nextId(), 1);
    QCOMPARE(store.bookingCount(), 0);
    QCOMPARE(store.roomCount(), 0);
    QVERIFY(store.bookings().isEmpty());
    QVERIFY(store.rooms().isEmpty());
    QVERIFY(store.lastError().isEmpty());
    for (const Group &g : allGroups())
        QVERIFY2((store.*g.get)().isEmpty(), g.name);
    QCOMPARE(store.exchangeRateService().baseCurrency(), QStringLiteral("EUR"));
}

void TestDataStore::oneCounterForEveryKind()
{
    DataStore store;
    Booking b = stay(1, QDate(2025, 5, 1), 2);
    QCOMPARE(store.addBooking(b), 1);
    BookingLabel label;
    QCOMPARE(store.addBookingLabel(label), 2);
    Booking c = stay(1, QDate(2025, 5, 3), 2);
    QCOMPARE(store.addBooking(c), 3);
    QCOMPARE(store.nextId(), 4);
}

void TestDataStore::idsAreNeverReused()
{
    DataStore store;
    Booking a = stay(1, QDate(2025, 5, 1), 2);
    Booking b = stay(1, QDate(2025, 5, 3), 2);
    store.addBooking(a);
    store.addBooking(b);
    QVERIFY(store.deleteBooking(b.id));
    Booking c = stay(1, QDate(2025, 5, 5), 2);
    QCOMPARE(store.addBooking(c), 3);
    BookingLabel label;
    store.addBookingLabel(label);
    QVERIFY(store.deleteBookingLabel(label.id));
    BookingLabel next;
    QCOMPARE(store.addBookingLabel(next), label.id + 1);
}

void TestDataStore::settingsGroupsMerge_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < allGroups().size(); ++i)
        QTest::newRow(allGroups().at(i).name) << i;
}

void TestDataStore::settingsGroupsMerge()
{
    QFETCH(int, index);
    const Group &g = allGroups().at(index);
    DataStore store;

    (store.*g.set)({{QStringLiteral("a"), 0}, {QStringLiteral("b"), 2}});
    (store.*g.set)({{QStringLiteral("a"), 1}});
    QVariantMap expected{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}};
    QCOMPARE((store.*g.get)(), expected);

    (store.*g.set)({});
    QCOMPARE((store.*g.get)(), expected);

    // Another type under the same key replaces the old value.
    (store.*g.set)({{QStringLiteral("b"), QStringLiteral("zwei")}});
    QCOMPARE((store.*g.get)().value(QStringLiteral("b")).typeId(), int(QMetaType::QString));

    QVariantMap copy = (store.*g.get)();
    copy.insert(QStringLiteral("c"), 3);
    copy.remove(QStringLiteral("a"));
    QVERIFY(!(store.*g.get)().contains(QStringLiteral("c")));
    QVERIFY((store.*g.get)().contains(QStringLiteral("a")));
}

void TestDataStore::settingsGroupsAreIndependent()
{
    DataStore store;
    for (int i = 0; i < allGroups().size(); ++i)
        (store.*allGroups().at(i).set)({{QStringLiteral("k"), i}});
    for (int i = 0; i < allGroups().size(); ++i) {
        const QVariantMap group = (store.*allGroups().at(i).get)();
        QCOMPARE(group.size(), 1);
        QCOMPARE(group.value(QStringLiteral("k")).toInt(), i);
    }
}

void TestDataStore::currencySettingsFeedExchangeRates()
{
    DataStore store;
    store.setCurrencySettings({
        {QStringLiteral("base_currency"), QStringLiteral("chf")},
        {QStringLiteral("rate_count"), 1},
        {QStringLiteral("rate_0_code"), QStringLiteral("usd")},
        {QStringLiteral("rate_0_value"), 1.25},
    });
    QCOMPARE(store.exchangeRateService().baseCurrency(), QStringLiteral("CHF"));
    QCOMPARE(store.exchangeRateService().rate(QStringLiteral("USD")), 1.25);

    // A later call with other keys hands the whole merged group on, so the
    // base currency and the rate given before survive it.
    store.setCurrencySettings({{QStringLiteral("decimals"), 2}});
    QCOMPARE(store.exchangeRateService().baseCurrency(), QStringLiteral("CHF"));
    QCOMPARE(store.exchangeRateService().rate(QStringLiteral("USD")), 1.25);
    QCOMPARE(store.currencySettings().size(), 5);
}

void TestDataStore::addBookingFillsPortalCode()
{
    DataStore store;
    Booking a = stay(1, QDate(2025, 5, 1), 2);
    Booking b = stay(2, QDate(2025, 5, 1), 2);
    Booking given = stay(3, QDate(2025, 5, 1), 2);
    given.portal_access_code = QStringLiteral("0123456789ab");
    store.addBooking(a);
    store.addBooking(b);
    store.addBooking(given);

    QCOMPARE(a.portal_access_code.size(), 32);
    QVERIFY(a.portal_access_code != b.portal_access_code);
    QCOMPARE(store.bookingById(a.id)->portal_access_code, a.portal_access_code);
    QCOMPARE(store.bookingById(given.id)->portal_access_code, QStringLiteral("0123456789ab"));
}

void TestDataStore::splitUsesBookingSettings()
{
    DataStore store;
    Booking b = stay(1, QDate(2025, 8, 1), 9);
    store.addBooking(b);
    store.setBookingSettings({{QStringLiteral("split_extra_items"), QStringLiteral("special")}});

    // The split happens inside the write lock; it must not try to read the
    // settings through the locking accessor.
    const auto parts = store.splitBooking(b.id, QDateTime(QDate(2025, 8, 5), QTime(11, 0)));
    QCOMPARE(parts.first.id, 2);
    QCOMPARE(parts.second.id, 3);
    QCOMPARE(store.bookingCount(), 2);
    QVERIFY(!store.bookingById(b.id));
    QCOMPARE(store.bookingsForRoom(1).size(), 2);
}

void TestDataStore::groupsThroughTheModel()
{
    DataStore store;
    Booking a = stay(1, QDate(2025, 8, 1), 3);
    Booking b = stay(2, QDate(2025, 8, 2), 5);
    store.addBooking(a);
    store.addBooking(b);

    QCOMPARE(store.createGroupBooking(a.id), a.id);
    QVERIFY(store.addBookingToGroup(b.id, a.id));
    QCOMPARE(store.bookingsInGroup(a.id).size(), 2);
    const QList<BookingGroup> groups = store.bookingGroups();
    QCOMPARE(groups.size(), 1);
    QCOMPARE(groups.first().name, QStringLiteral("Gruppe %1").arg(a.id));
    QCOMPARE(groups.first().end_date, QDate(2025, 8, 7));
    QVERIFY(store.removeBookingFromGroup(b.id));
    QCOMPARE(store.bookingsInGroup(a.id).size(), 1);
}

void TestDataStore::mainAndRelatedBookings()
{
    DataStore store;
    QList<int> ids;
    for (int room = 1; room <= 3; ++room) {
        Booking b = stay(room, QDate(2025, 8, 1), 2);
        store.addBooking(b);
        ids << b.id;
    }
    for (int id : std::as_const(ids)) {
        Booking changed = *store.bookingById(id);
        changed.group_id = 99;
        QVERIFY(store.updateBooking(changed));
    }
    QCOMPARE(store.mainBookingId(ids.last()), ids.first());
    QCOMPARE(store.relatedBookingIds(ids.first()),
             (QSet<int>{99, ids.at(0), ids.at(1), ids.at(2)}));
}

void TestDataStore::modelBuiltOnPoolThreadServesGuiThread()
{
    // The background load builds its model on a pool thread and the window
    // takes it over; the model's rate service must then belong to the GUI
    // thread.
    QFuture<DataStore *> future = QtConcurrent::run([] { return new DataStore; });
    std::unique_ptr<DataStore> store(future.result());
    QCOMPARE(store->exchangeRateService().thread(), QCoreApplication::instance()->thread());
}

void TestDataStore::cacheOperationsDoNotDeadlock()
{
    // Each takes and releases the lock on its own; none may wait on a lock
    // it already holds.
    DataStore store;
    auto future = QtConcurrent::run([&store] {
        store.invalidateAllCaches();
        store.invalidateCaches();
        store.invalidateCityTaxCache();
        store.resetCaches();
        return true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 5000);
    QVERIFY(future.result());
}

void TestDataStore::readersSeeWholeListsWhileBookingsAreAdded()
{
    // Pool threads copy the list and query it while this thread keeps
    // adding. Each booking carries its position in its notes, so a copy of
    // a half-changed list would show a gap or a mismatch.
    DataStore store;
    constexpr int total = 3000;
    QAtomicInt stop(0);
    QAtomicInt problems(0);
    QAtomicInt copies(0);

    auto reader = [&] {
        int lastSize = 0;
        while (!stop.loadAcquire()) {
            const QList<Booking> list = store.bookings();
            if (list.size() < lastSize)
                problems.fetchAndAddRelaxed(1);
            lastSize = int(list.size());
            for (int i = 0; i < list.size(); ++i) {
                if (list.at(i).id != i + 1 || list.at(i).notes != QString::number(i))
                    problems.fetchAndAddRelaxed(1);
            }
            const QList<Booking> inRange = store.bookingsInRange(
                QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
            for (const Booking &b : inRange)
                if (b.notes != QString::number(b.id - 1))
                    problems.fetchAndAddRelaxed(1);
            store.isRoomAvailable(3, QDateTime(QDate(2025, 2, 1), QTime(15, 0)),
                                  QDateTime(QDate(2025, 2, 3), QTime(11, 0)));
            copies.fetchAndAddRelaxed(1);
        }
    };
    QList<QFuture<void>> readers;
    for (int i = 0; i < 3; ++i)
        readers << QtConcurrent::run(reader);
    QTRY_VERIFY_WITH_TIMEOUT(copies.loadRelaxed() > 0, 10000); // readers are running

    const int copiesBefore = copies.loadRelaxed();
    for (int i = 0; i < total; ++i) {
        Booking b = stay(1 + i % 20, QDate(2025, 1, 1).addDays(i % 200), 1 + i % 5);
        b.notes = QString::number(i);
        store.addBooking(b);
    }
    const int copiesDuringAdds = copies.loadRelaxed() - copiesBefore;
    QTRY_VERIFY_WITH_TIMEOUT(copies.loadRelaxed() > copiesBefore + 10, 10000);
    stop.storeRelease(1);
    for (QFuture<void> &f : readers)
        f.waitForFinished();

    QCOMPARE(problems.loadRelaxed(), 0);
    QCOMPARE(store.bookingCount(), total);
    qInfo("%d reads overlapped the adds", copiesDuringAdds);
}

QTEST_GUILESS_MAIN(TestDataStore)
#include "TestDataStore.moc"
