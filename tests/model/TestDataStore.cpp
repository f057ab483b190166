/*
 * Exercises the in-memory model through its services and checks the promises its users build on.
 * Ids come from one counter shared by the record types, settings merge within their group, and a
 * committed operation sends one changed signal once the write lock is free. The tests write
 * through a service, then read back the lists, the look-ups by id, the guest history, the count of
 * uncancelled bookings or the signal, which all have to agree. Lists are held in chunks that
 * snapshots share, so a write beside a snapshot may copy only the chunk it touches.
 */
#include "fixtures/stays.h"
#include "model/bookingrepository.h"
#include "model/datastore.h"
#include "model/recordids.h"
#include "model/bookingservice.h"
#include "model/guestservice.h"
#include "model/bookingrecords.h"
#include "model/documentrecords.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "model/stayrules.h"
#include "support/testmain.h"

#include <QAtomicInt>
#include <QStandardPaths>
#include <QtConcurrent>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <limits>

namespace {

using Fixtures::stay;

// One settings group with the text used as its row name and failure message; Qt Test takes both as
// plain character pointers.
struct Group
{
    const char *name;
    ModelData::SettingsGroup group;
};

// The settings tests and the check of a new model walk this list, so a settings group is covered
// once it has a line here. The list is built on the first call and then shared.
const QList<Group> &allGroups()
{
    static const QList<Group> groups{
        {"occupancy_settings", ModelData::OccupancySettings},
        {"booking_settings", ModelData::BookingSettings},
        {"tax_settings", ModelData::TaxSettings},
        {"payment_settings", ModelData::PaymentSettings},
        {"currency_settings", ModelData::CurrencySettings},
        {"email_settings", ModelData::EmailSettings},
        {"print_settings", ModelData::PrintSettings},
        {"invoice_settings", ModelData::InvoiceSettings},
        {"backup_settings", ModelData::BackupSettings},
        {"guest_settings", ModelData::GuestSettings},
        {"sender_settings", ModelData::SenderSettings},
        {"address_format_settings", ModelData::AddressFormatSettings},
        {"confirmation_settings", ModelData::ConfirmationSettings},
        {"down_payment_settings", ModelData::DownPaymentSettings},
        {"update_settings", ModelData::UpdateSettings},
        {"proxy_settings", ModelData::ProxySettings},
        {"accounting_export_settings", ModelData::AccountingExportSettings},
        {"tse_settings", ModelData::TseSettings},
        {"rksv_settings", ModelData::RksvSettings},
        {"meldeschein_settings", ModelData::MeldescheinSettings},
        {"lock_system_settings", ModelData::LockSystemSettings},
        {"pos_system_settings", ModelData::PosSystemSettings},
    };
    return groups;
}

// One record type's writes through the model's shared path.
struct RecordWrites {
    // Each function is given the store it works on, so a row can be built before its store exists.
    // add returns the id of the new record.
    std::function<int(DataStore &)> add;
    std::function<bool(DataStore &, int)> update; // none for payments
    // Left empty for rooms, whose row skips the removal.
    std::function<bool(DataStore &, int)> remove;
};

// Turns the member functions of one service into plain callables. The accessor is a member pointer
// too: it is called on the store first, and the service it returns then gets the actual call. This
// overload fits add functions that take a writable record, so add passes a named local.
template<typename T, typename Service>
RecordWrites writesOf(Service &(DataStore::*service)(), int (Service::*add)(T &),
                      bool (Service::*update)(const T &), bool (Service::*remove)(int))
{
    return {[=](DataStore &s) {
                T record;
                return ((s.*service)().*add)(record);
            },
            [=](DataStore &s, int id) {
                T record;
                // A record that is empty but for its id is enough, as the test looks at the
                // reported change and not at the contents.
                record.id = id;
                return ((s.*service)().*update)(record);
            },
            [=](DataStore &s, int id) { return ((s.*service)().*remove)(id); }};
}

// Chosen when add takes a const reference, to which a temporary record can be passed. Update and
// removal are the same as above, so they are taken from that overload.
template<typename T, typename Service>
RecordWrites writesOf(Service &(DataStore::*service)(), int (Service::*add)(const T &),
                      bool (Service::*update)(const T &), bool (Service::*remove)(int))
{
    using NoAdd = int (Service::*)(T &);
    // The type NoAdd selects the overload above; a bare nullptr would fit both. The null pointer
    // is only captured, because add is replaced before the result is returned.
    RecordWrites writes = writesOf<T, Service>(service, NoAdd(nullptr), update, remove);
    writes.add = [=](DataStore &s) { return ((s.*service)().*add)(T()); };
    return writes;
}

} // namespace

// Lets the data table and QFETCH carry the struct. The macro specialises a Qt template, so it has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(RecordWrites)

class TestDataStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void newModelIsEmpty();
    void oneCounterForEveryKind();
    void idsAreNeverReused();
    void givenIdMovesTheCounter_data();
    void givenIdMovesTheCounter();

    void settingsGroupsMerge_data();
    void settingsGroupsMerge();
    void settingsGroupsAreIndependent();
    void changeSignalOncePerCommittedOperation();
    void changeSignalComesAfterTheLock();
    void recordWritesReportTheirChange_data();
    void recordWritesReportTheirChange();

    void addBookingFillsPortalCode();
    void splitUsesBookingSettings();
    void groupsThroughTheModel();
    void mainAndRelatedBookings();
    void guestHistoryFollowsBookings();
    void severalBookingsInOneOperation();

    void modelBuiltOnPoolThreadServesGuiThread();
    void cacheOperationsDoNotDeadlock();
    void readersSeeWholeListsWhileBookingsAreAdded();
    void changeBesideSnapshotCopiesOneChunk_data();
    void changeBesideSnapshotCopiesOneChunk();
    void lookUpsAndCountFollowChanges();
};

void TestDataStore::initTestCase()
{
    // The user manager reads its users file from the per-user folders.
    QStandardPaths::setTestModeEnabled(true);
}

void TestDataStore::newModelIsEmpty()
{
    const DataStore store;
    // nextId() only tells which id comes next and does not use it up.
    QCOMPARE(store.nextId(), 1);
    QCOMPARE(store.bookingCount(), 0);
    QCOMPARE(store.roomCount(), 0);
    QVERIFY(store.bookings().isEmpty());
    QVERIFY(store.rooms().isEmpty());
    QVERIFY(store.lastError().isEmpty());
    for (const Group &g : allGroups())
        QVERIFY2(store.settings(g.group).isEmpty(), g.name);
}

void TestDataStore::oneCounterForEveryKind()
{
    // Bookings and labels draw from the same counter: the label takes 2, so the second booking
    // gets 3.
    DataStore store;
    Booking b = stay(1, QDate(2025, 5, 1), 2);
    QCOMPARE(store.bookingService().addBooking(b), 1);
    BookingLabel label;
    QCOMPARE(store.bookingService().addBookingLabel(label), 2);
    Booking c = stay(1, QDate(2025, 5, 3), 2);
    QCOMPARE(store.bookingService().addBooking(c), 3);
    QCOMPARE(store.nextId(), 4);
}

void TestDataStore::idsAreNeverReused()
{
    DataStore store;
    Booking a = stay(1, QDate(2025, 5, 1), 2);
    Booking b = stay(1, QDate(2025, 5, 3), 2);
    store.bookingService().addBooking(a);
    store.bookingService().addBooking(b);
    // Deleting the newest record is the hard case: the highest id present plus one would be 2
    // again. The counter has moved on, so the next booking gets 3, and the same must hold for
    // labels.
    QVERIFY(store.bookingService().deleteBooking(b.id));
    Booking c = stay(1, QDate(2025, 5, 5), 2);
    QCOMPARE(store.bookingService().addBooking(c), 3);
    BookingLabel label;
    store.bookingService().addBookingLabel(label);
    QVERIFY(store.bookingService().deleteBookingLabel(label.id));
    BookingLabel next;
    QCOMPARE(store.bookingService().addBookingLabel(next), label.id + 1);
}

using AddWithId = std::function<int(DataStore &, int)>;
Q_DECLARE_METATYPE(AddWithId)

void TestDataStore::givenIdMovesTheCounter_data()
{
    QTest::addColumn<AddWithId>("add");
    // The lambda is wrapped in AddWithId because a row's value must have exactly the column's
    // type. Each function returns the id under which the store filed the record.
    QTest::newRow("booking") << AddWithId([](DataStore &s, int id) {
        // The test calls this several times, so stays with the same room and nights pile up;
        // addBooking() accepts the overlap.
        Booking b = stay(1, QDate(2025, 5, 1), 2);
        b.id = id;
        return s.bookingService().addBooking(b);
    });
    QTest::newRow("booking label") << AddWithId([](DataStore &s, int id) {
        BookingLabel label;
        label.id = id;
        return s.bookingService().addBookingLabel(label);
    });
    // Saving a group under an id the store does not know yet adds it; VAT rates and agents below
    // are saved the same way.
    QTest::newRow("booking group") << AddWithId([](DataStore &s, int id) {
        BookingGroup group;
        group.id = id;
        return s.records().saveBookingGroup(group);
    });
    QTest::newRow("vat rate") << AddWithId([](DataStore &s, int id) {
        VatRate rate;
        rate.id = id;
        return s.reference().saveVatRate(rate);
    });
    QTest::newRow("agent") << AddWithId([](DataStore &s, int id) {
        Agent agent;
        agent.id = id;
        return s.reference().saveAgent(agent);
    });
    QTest::newRow("property") << AddWithId([](DataStore &s, int id) {
        Property property;
        property.id = id;
        return s.reference().addProperty(property);
    });
}

void TestDataStore::givenIdMovesTheCounter()
{
    // The wizard hands its booking the counter's value: the next record
    // must not get that id again.
    QFETCH(AddWithId, add);
    DataStore store;
    QCOMPARE(add(store, 1), 1);
    QCOMPARE(store.nextId(), 2);
    Guest guest;
    QCOMPARE(store.guestService().addGuest(guest), 2);

    // A jump is allowed: the ids from 3 to 39 are left out and the counter goes on from 41.
    QCOMPARE(add(store, 40), 40);
    QCOMPARE(store.nextId(), 41);
    // A lower id leaves the counter where it is.
    QCOMPARE(add(store, 7), 7);
    QCOMPARE(store.nextId(), 41);
    // A record at the top of the range leaves no id above it: the counter
    // is spent, and new records are refused rather than given a used id.
    QCOMPARE(add(store, std::numeric_limits<int>::max()), std::numeric_limits<int>::max());
    QVERIFY(!RecordIds::haveRoom(store.nextId(), 1));
    Guest late;
    // 0 is no id but the answer to a refused add.
    QCOMPARE(store.guestService().addGuest(late), 0);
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

    // The second call names only a, so a becomes 1 and b keeps its 2.
    store.setSettings(g.group, {{QStringLiteral("a"), 0}, {QStringLiteral("b"), 2}});
    store.setSettings(g.group, {{QStringLiteral("a"), 1}});
    QVariantMap expected{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}};
    QCOMPARE(store.settings(g.group), expected);

    // An empty map changes nothing; it does not clear the group.
    store.setSettings(g.group, {});
    QCOMPARE(store.settings(g.group), expected);

    // Another type under the same key replaces the old value.
    store.setSettings(g.group, {{QStringLiteral("b"), QStringLiteral("zwei")}});
    QCOMPARE(store.settings(g.group).value(QStringLiteral("b")).typeId(), int(QMetaType::QString));

    // settings() hands out a copy: inserting c and removing a there must not reach the store.
    QVariantMap copy = store.settings(g.group);
    copy.insert(QStringLiteral("c"), 3);
    copy.remove(QStringLiteral("a"));
    QVERIFY(!store.settings(g.group).contains(QStringLiteral("c")));
    QVERIFY(store.settings(g.group).contains(QStringLiteral("a")));

    // Removing takes only the named keys out; an unknown key is no error.
    store.removeSettings(g.group, {QStringLiteral("a"), QStringLiteral("nie")});
    QCOMPARE(store.settings(g.group), (QVariantMap{{QStringLiteral("b"), QStringLiteral("zwei")}}));
}

void TestDataStore::settingsGroupsAreIndependent()
{
    DataStore store;
    // All groups are written before the first is read. If two shared their storage, the later
    // index would have replaced the earlier one under the same key.
    for (int i = 0; i < allGroups().size(); ++i)
        store.setSettings(allGroups().at(i).group, {{QStringLiteral("k"), i}});
    for (int i = 0; i < allGroups().size(); ++i) {
        const QVariantMap group = store.settings(allGroups().at(i).group);
        QCOMPARE(group.size(), 1);
        QCOMPARE(group.value(QStringLiteral("k")).toInt(), i);
    }
}

void TestDataStore::changeSignalOncePerCommittedOperation()
{
    DataStore store;
    // Has to exist before the first write. The count then goes up by one per committed operation:
    // add 1, delete 2, settings 3, import 4, new content 5.
    QSignalSpy spy(&store, &DataStore::changed);
    const auto last = [&spy] { return spy.last().first().value<ModelChange>(); };

    Booking b = stay(1, QDate(2025, 5, 1), 2);
    const int id = store.bookingService().addBooking(b);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(last().kind, ModelChange::Booking);
    QCOMPARE(last().action, ModelChange::Added);
    QCOMPARE(last().ids, QList<int>{id});

    // Refused operations commit nothing and say nothing.
    Booking unknown = b;
    unknown.id = 4711;
    QVERIFY(!store.bookingService().updateBooking(unknown));
    QVERIFY(!store.bookingService().deleteBooking(4711));
    QCOMPARE(spy.count(), 1);

    QVERIFY(store.bookingService().deleteBooking(id));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(last().action, ModelChange::Removed);

    store.setSettings(ModelData::TaxSettings, {{QStringLiteral("city_tax_enabled"), true}});
    QCOMPARE(spy.count(), 3);
    QCOMPARE(last().kind, ModelChange::Settings);
    // For settings the ids hold the number of the changed group instead of a record's id.
    QCOMPARE(last().ids, QList<int>{int(ModelData::TaxSettings)});

    // A bulk operation reports once, whatever it added.
    QJsonArray guests;
    for (int i = 0; i < 5; ++i)
        guests.append(QJsonObject{{QStringLiteral("firstName"), QStringLiteral("G%1").arg(i)},
                                  {QStringLiteral("lastName"), QStringLiteral("Gast")},
                                  {QStringLiteral("email"), QStringLiteral("g%1@example.com").arg(i)}});
    QCOMPARE(store.guestService().bulkImportGuests(guests).imported, 5);
    QCOMPARE(spy.count(), 4);
    QCOMPARE(last().kind, ModelChange::Guest);

    store.replaceContent(ModelData());
    QCOMPARE(spy.count(), 5);
    QCOMPARE(last().kind, ModelChange::All);
}

void TestDataStore::recordWritesReportTheirChange_data()
{
    QTest::addColumn<RecordWrites>("writes");
    QTest::addColumn<int>("kind");
    // The action an add has to report. Booking group, VAT rate and agent go through a save
    // function, which reports Changed even for a new record; the other rows expect Added.
    QTest::addColumn<int>("addAction");

    // Pointers to the non-const accessors, which the callables from writesOf() invoke on the row's
    // store to reach the service with the write functions.
    BookingRecords &(DataStore::*records)() = &DataStore::records;
    DocumentRecords &(DataStore::*documents)() = &DataStore::documents;
    ReferenceData &(DataStore::*reference)() = &DataStore::reference;
    InvoiceService &(DataStore::*invoicing)() = &DataStore::invoicing;
    const int added = ModelChange::Added;
    QTest::newRow("service") << writesOf<Service>(records, &BookingRecords::addService, &BookingRecords::updateService, &BookingRecords::deleteService) << int(ModelChange::Service) << int(added);
    QTest::newRow("global service") << writesOf<Service>(records, &BookingRecords::addGlobalService, &BookingRecords::updateGlobalService, &BookingRecords::deleteGlobalService) << int(ModelChange::Service) << int(added);
    QTest::newRow("correspondence") << writesOf<Correspondence>(records, &BookingRecords::addCorrespondence, &BookingRecords::updateCorrespondence, &BookingRecords::deleteCorrespondence) << int(ModelChange::Correspondence) << int(added);
    QTest::newRow("booking group") << writesOf<BookingGroup>(records, &BookingRecords::saveBookingGroup, &BookingRecords::updateBookingGroup, &BookingRecords::deleteBookingGroup) << int(ModelChange::BookingGroup) << int(ModelChange::Changed);
    QTest::newRow("package") << writesOf<Package>(records, &BookingRecords::addPackage, &BookingRecords::updatePackage, &BookingRecords::deletePackage) << int(ModelChange::Package) << int(added);
    QTest::newRow("offer") << writesOf<Offer>(documents, &DocumentRecords::addOffer, &DocumentRecords::updateOffer, &DocumentRecords::deleteOffer) << int(ModelChange::Offer) << int(added);
    QTest::newRow("confirmation") << writesOf<Confirmation>(documents, &DocumentRecords::addConfirmation, &DocumentRecords::updateConfirmation, &DocumentRecords::deleteConfirmation) << int(ModelChange::Confirmation) << int(added);
    QTest::newRow("invoice template") << writesOf<InvoiceTemplate>(documents, &DocumentRecords::addInvoiceTemplate, &DocumentRecords::updateInvoiceTemplate, &DocumentRecords::deleteInvoiceTemplate) << int(ModelChange::InvoiceTemplate) << int(added);
    QTest::newRow("e-mail template") << writesOf<EmailTemplate>(documents, &DocumentRecords::addEmailTemplate, &DocumentRecords::updateEmailTemplate, &DocumentRecords::deleteEmailTemplate) << int(ModelChange::EmailTemplate) << int(added);
    QTest::newRow("invoice") << writesOf<Invoice>(invoicing, &InvoiceService::addInvoice, &InvoiceService::updateInvoice, &InvoiceService::deleteInvoice) << int(ModelChange::Invoice) << int(added);
    // The service type is spelled out because nullptr gives the compiler nothing to deduce it
    // from.
    RecordWrites payment = writesOf<Payment, BookingRecords>(records, &BookingRecords::addPayment, nullptr, &BookingRecords::deletePayment);
    // writesOf() has wrapped the null pointer in a callable that counts as set. Emptying it makes
    // the test skip the update; otherwise it would call through a null member pointer.
    payment.update = nullptr;
    QTest::newRow("payment") << payment << int(ModelChange::Payment) << int(added);
    QTest::newRow("VAT rate") << writesOf<VatRate>(reference, &ReferenceData::saveVatRate, &ReferenceData::updateVatRate, &ReferenceData::deleteVatRate) << int(ModelChange::VatRate) << int(ModelChange::Changed);
    QTest::newRow("agent") << writesOf<Agent>(reference, &ReferenceData::saveAgent, &ReferenceData::updateAgent, &ReferenceData::deleteAgent) << int(ModelChange::Agent) << int(ModelChange::Changed);
    QTest::newRow("payment method") << writesOf<PaymentMethod>(reference, &ReferenceData::addPaymentMethod, &ReferenceData::updatePaymentMethod, &ReferenceData::deletePaymentMethod) << int(ModelChange::PaymentMethod) << int(added);
    QTest::newRow("document design") << writesOf<DocumentDesign>(reference, &ReferenceData::addDocumentTemplate, &ReferenceData::updateDocumentTemplate, &ReferenceData::deleteDocumentTemplate) << int(ModelChange::DocumentDesign) << int(added);
    QTest::newRow("property") << writesOf<Property>(reference, &ReferenceData::addProperty, &ReferenceData::updateProperty, &ReferenceData::deleteProperty) << int(ModelChange::Property) << int(added);
    RecordWrites room = writesOf<Room, ReferenceData>(reference, &ReferenceData::addRoom, &ReferenceData::updateRoom, nullptr);
    // Emptied for the same reason as the update of payments.
    room.remove = nullptr;
    QTest::newRow("room") << room << int(ModelChange::Room) << int(added);
}

// Each write reports its kind, its action and the record's id once, after
// the lock; refused writes say nothing.
void TestDataStore::recordWritesReportTheirChange()
{
    QFETCH(RecordWrites, writes);
    QFETCH(int, kind);
    QFETCH(int, addAction);
    DataStore store;
    QSignalSpy spy(&store, &DataStore::changed);
    // Takes the signal out of the spy, so the count starts at 0 for the next write, and a signal
    // sent twice shows as a count of 2.
    const auto expect = [&](ModelChange::Action action, int id) {
        QCOMPARE(spy.count(), 1);
        const ModelChange change = spy.takeFirst().first().value<ModelChange>();
        QCOMPARE(int(change.kind), kind);
        QCOMPARE(int(change.action), int(action));
        QCOMPARE(change.ids, QList<int>{id});
    };

    const int id = writes.add(store);
    QVERIFY(id > 0);
    expect(ModelChange::Action(addAction), id);
    if (writes.update) {
        // 4711 is an id the new store has not given out, so the update is refused and must leave
        // no signal.
        QVERIFY(!writes.update(store, 4711));
        QCOMPARE(spy.count(), 0);
        QVERIFY(writes.update(store, id));
        expect(ModelChange::Changed, id);
    }
    if (writes.remove) {
        QVERIFY(writes.remove(store, id));
        expect(ModelChange::Removed, id);
        // The record is already gone, so a second removal has to be refused without a signal.
        QVERIFY(!writes.remove(store, id));
        QCOMPARE(spy.count(), 0);
    }
}

void TestDataStore::changeSignalComesAfterTheLock()
{
    // A receiver reads the model at once; under a held write lock that read
    // would never return.
    DataStore store;
    // No count can be -1, so this value left over would show a receiver that did not run.
    int seen = -1;
    // With this as context the lambda runs in the test's thread, although the booking is added on
    // a pool thread. The call waits in the event queue until the QTRY macros turn the loop.
    connect(&store, &DataStore::changed, this, [&store, &seen] {
        seen = store.bookingCount();
    });
    auto future = QtConcurrent::run([&store] {
        Booking b = stay(1, QDate(2025, 5, 1), 2);
        return store.bookingService().addBooking(b);
    });
    // Polling with a limit turns a deadlock into a failure; future.result() would wait for good.
    QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 5000);
    QTRY_COMPARE(seen, 1);
}

void TestDataStore::addBookingFillsPortalCode()
{
    DataStore store;
    Booking a = stay(1, QDate(2025, 5, 1), 2);
    Booking b = stay(2, QDate(2025, 5, 1), 2);
    Booking given = stay(3, QDate(2025, 5, 1), 2);
    given.portal_access_code = QStringLiteral("0123456789ab");
    store.bookingService().addBooking(a);
    store.bookingService().addBooking(b);
    store.bookingService().addBooking(given);

    // addBooking() writes the generated code of 32 characters into the caller's booking as well as
    // into the store. The third booking brought a code of its own, which is kept.
    QCOMPARE(a.portal_access_code.size(), 32);
    QVERIFY(a.portal_access_code != b.portal_access_code);
    QCOMPARE(store.bookingService().bookingById(a.id)->portal_access_code, a.portal_access_code);
    QCOMPARE(store.bookingService().bookingById(given.id)->portal_access_code, QStringLiteral("0123456789ab"));
}

void TestDataStore::splitUsesBookingSettings()
{
    DataStore store;
    // Nine nights, from 1 to 10 August, which the split cuts on the 5th.
    Booking b = stay(1, QDate(2025, 8, 1), 9);
    store.bookingService().addBooking(b);
    store.setSettings(ModelData::BookingSettings, {{QStringLiteral("split_extra_items"), QStringLiteral("special")}});

    // The split happens inside the write lock; it must not try to read the
    // settings through the locking accessor.
    const auto parts = store.bookingService().splitBooking(b.id, QDateTime(QDate(2025, 8, 5), QTime(11, 0)));
    // Both parts are new records with the ids 2 and 3, and booking 1 is gone. The count is
    // therefore 2, and both parts are still found under room 1.
    QCOMPARE(parts.first.id, 2);
    QCOMPARE(parts.second.id, 3);
    QCOMPARE(store.bookingCount(), 2);
    QVERIFY(!store.bookingService().bookingById(b.id));
    QCOMPARE(store.bookingService().bookingsForRoom(1).size(), 2);
}

void TestDataStore::groupsThroughTheModel()
{
    DataStore store;
    Booking a = stay(1, QDate(2025, 8, 1), 3);
    Booking b = stay(2, QDate(2025, 8, 2), 5);
    store.bookingService().addBooking(a);
    store.bookingService().addBooking(b);

    // A new group takes the id of the booking it is made from, so a.id serves as the group id from
    // here on.
    QCOMPARE(store.bookingService().createGroupBooking(a.id), a.id);
    QVERIFY(store.bookingService().addBookingToGroup(b.id, a.id));
    QCOMPARE(store.bookingService().bookingsInGroup(a.id).size(), 2);
    const QList<BookingGroup> groups = store.bookingGroups();
    QCOMPARE(groups.size(), 1);
    QCOMPARE(groups.first().name, QStringLiteral("Gruppe %1").arg(a.id));
    // The group runs to its latest departure: 2 August plus 5 nights is the 7th, after the first
    // booking's departure on the 4th.
    QCOMPARE(groups.first().end_date, QDate(2025, 8, 7));
    QVERIFY(store.bookingService().removeBookingFromGroup(b.id));
    QCOMPARE(store.bookingService().bookingsInGroup(a.id).size(), 1);
}

void TestDataStore::severalBookingsInOneOperation()
{
    DataStore store;
    Booking a = stay(1, QDate(2025, 8, 1), 3);
    Booking b = stay(2, QDate(2025, 8, 1), 3);
    // Already checked in, so the status change below has to pass it over.
    Booking c = stay(3, QDate(2025, 8, 1), 3, BookingStatus::CheckedIn);
    for (Booking *booking : {&a, &b, &c})
        store.bookingService().addBooking(*booking);
    store.bookingService().createGroupBooking(a.id);
    store.bookingService().addBookingToGroup(b.id, a.id);
    // Stored so that the deletion at the end can show that a booking's payments go with it.
    Payment payment;
    payment.booking_id = c.id;
    store.records().addPayment(payment);
    const auto status = [&](int id) { return store.bookingService().bookingById(id)->status; };

    // Only the qualifying bookings change, each alone: its group mate
    // keeps its status. An unknown id is passed over. One change signal.
    QSignalSpy changes(&store, &DataStore::changed);
    // The function judges a booking's present status: a is confirmed and changes, c is not, and
    // 999 does not exist. b would qualify but is not on the list.
    const QList<int> changed = store.bookingService().setBookingStatuses(
        {a.id, c.id, 999}, BookingStatus::CheckedIn, [](BookingStatus s) { return s == BookingStatus::Confirmed; });
    QCOMPARE(changed, QList<int>{a.id});
    QCOMPARE(status(a.id), BookingStatus::CheckedIn);
    QCOMPARE(status(b.id), BookingStatus::Confirmed);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().first().value<ModelChange>().ids, QList<int>{a.id});
    // Undone like a single status change.
    QVERIFY(store.bookingService().undo().applied);
    QCOMPARE(status(a.id), BookingStatus::Confirmed);

    // Nothing qualifies: no signal at all.
    changes.clear();
    QVERIFY(store.bookingService()
                .setBookingStatuses({a.id}, BookingStatus::Offer, [](BookingStatus) { return false; })
                .isEmpty());
    QCOMPARE(changes.size(), 0);

    const QList<int> removed = store.bookingService().deleteBookings({c.id, 999, b.id});
    // The removed ids come back in the order they were asked for, without the unknown one.
    QCOMPARE(removed, (QList<int>{c.id, b.id}));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(store.bookingCount(), 1);
    QVERIFY(store.records().paymentsForBooking(c.id).isEmpty());
}

void TestDataStore::mainAndRelatedBookings()
{
    DataStore store;
    QList<int> ids;
    for (int room = 1; room <= 3; ++room) {
        Booking b = stay(room, QDate(2025, 8, 1), 2);
        store.bookingService().addBooking(b);
        ids << b.id;
    }
    for (int id : std::as_const(ids)) {
        Booking changed = *store.bookingService().bookingById(id);
        changed.group_id = 99;
        QVERIFY(store.bookingService().updateBooking(changed));
    }
    // No booking has the id 99, so the first member, booking 1, stands as the main booking. The
    // related ids hold the group id as well as the bookings: 99, 1, 2 and 3.
    QCOMPARE(store.bookingService().mainBookingId(ids.last()), ids.first());
    QCOMPARE(store.bookingService().relatedBookingIds(ids.first()),
             (QSet<int>{99, ids.at(0), ids.at(1), ids.at(2)}));
}

void TestDataStore::guestHistoryFollowsBookings()
{
    // The history is read from the guest index: added, moved to another
    // guest, removed and merged away, it must answer as a walk would.
    DataStore store;
    BookingService &bookings = store.bookingService();
    Guest kept = Fixtures::namedGuest(QStringLiteral("Anna"), QStringLiteral("Huber"));
    Guest other = Fixtures::namedGuest(QStringLiteral("Bernd"), QStringLiteral("Mayr"));
    store.guestService().addGuest(kept);
    store.guestService().addGuest(other);
    const auto historyIds = [&](int guestId) {
        QList<int> ids;
        for (const Booking &b : store.guestService().guestBookingHistory(guestId))
            ids << b.id;
        return ids;
    };
    QList<int> ids;
    // The days are out of order, and the history lists the latest arrival first: 20, 10 and 1
    // August, which are places 1, 2 and 0 of ids.
    for (int day : {1, 20, 10}) {
        Booking b = stay(1, QDate(2025, 8, day), 2);
        b.guest_id = kept.id;
        bookings.addBooking(b);
        ids << b.id;
    }
    QCOMPARE(historyIds(kept.id), (QList<int>{ids.at(1), ids.at(2), ids.at(0)}));

    Booking moved = *bookings.bookingById(ids.at(2));
    moved.guest_id = other.id;
    QVERIFY(bookings.updateBooking(moved));
    QCOMPARE(historyIds(kept.id), (QList<int>{ids.at(1), ids.at(0)}));
    QCOMPARE(historyIds(other.id), QList<int>{ids.at(2)});

    QVERIFY(bookings.deleteBooking(ids.at(1)));
    QCOMPARE(historyIds(kept.id), QList<int>{ids.at(0)});

    // The first guest stays and takes over the bookings of the second: the stay of 10 August comes
    // back and is listed before that of 1 August.
    QVERIFY(store.guestService().mergeGuests(kept.id, other.id));
    QCOMPARE(historyIds(kept.id), (QList<int>{ids.at(2), ids.at(0)}));
    QVERIFY(historyIds(other.id).isEmpty());
}

void TestDataStore::modelBuiltOnPoolThreadServesGuiThread()
{
    // The background load builds its model on a pool thread and the window
    // takes it over; the model, whose change signal the views follow, must
    // then belong to the GUI thread.
    QFuture<DataStore *> future = QtConcurrent::run([] { return new DataStore; });
    std::unique_ptr<DataStore> store(future.result());
    // A QObject belongs to the thread that creates it unless it is moved, so this holds only if
    // the model was handed over to the application's thread.
    QCOMPARE(store->thread(), QCoreApplication::instance()->thread());
}

void TestDataStore::cacheOperationsDoNotDeadlock()
{
    // Each takes and releases the lock on its own; none may wait on a lock
    // it already holds.
    DataStore store;
    // Run on a pool thread, so that a call waiting for its own lock runs into the time limit below
    // instead of hanging the test.
    auto future = QtConcurrent::run([&store] {
        store.invalidateCaches();
        store.resetCaches();
        store.invalidateCaches();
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
    // Set with release and read with acquire; each reader checks it once per round.
    QAtomicInt stop(0);
    QAtomicInt problems(0);
    QAtomicInt copies(0);

    // One round copies the list, checks it, queries a date range and a room, and then counts
    // itself in copies.
    auto reader = [&] {
        int lastSize = 0;
        while (!stop.loadAcquire()) {
            const RecordList<Booking> list = store.bookings();
            // Bookings are only added, so a reader must not get a shorter copy than the one
            // before.
            if (list.size() < lastSize)
                problems.fetchAndAddRelaxed(1);
            lastSize = int(list.size());
            for (int i = 0; i < list.size(); ++i) {
                // The store started empty and gets nothing but bookings, so the one at place i has
                // the id i + 1 and the notes i.
                if (list.at(i).id != i + 1 || list.at(i).notes != QString::number(i))
                    problems.fetchAndAddRelaxed(1);
            }
            const RecordSelection<Booking> inRange = store.bookingService().bookingsInRange(
                QDateTime(QDate(2025, 1, 1), QTime(0, 0)), QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
            for (const Booking &b : inRange)
                if (b.notes != QString::number(b.id - 1))
                    problems.fetchAndAddRelaxed(1);
            // The answer is not looked at; the call adds another kind of read while the list
            // grows.
            store.bookingService().isRoomAvailable(3, QDateTime(QDate(2025, 2, 1), QTime(15, 0)),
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
        // Spreads the stays over 20 rooms, 200 arrival days and 1 to 5 nights: i = 23 gives room
        // 4, 24 January, 4 nights.
        Booking b = stay(1 + i % 20, QDate(2025, 1, 1).addDays(i % 200), 1 + i % 5);
        b.notes = QString::number(i);
        store.bookingService().addBooking(b);
    }
    // Only reported at the end, since how many rounds fall into the adding depends on the
    // scheduler.
    const int copiesDuringAdds = copies.loadRelaxed() - copiesBefore;
    QTRY_VERIFY_WITH_TIMEOUT(copies.loadRelaxed() > copiesBefore + 10, 10000);
    stop.storeRelease(1);
    // Waits until each reader has left its loop, so the problem count read next is final.
    for (QFuture<void> &f : readers)
        f.waitForFinished();

    QCOMPARE(problems.loadRelaxed(), 0);
    QCOMPARE(store.bookingCount(), total);
    qInfo("%d reads overlapped the adds", copiesDuringAdds);
}

namespace {

// Rooms, guests and bookings enough for many chunks of each list.
void fillHouse(DataStore &store, int stays)
{
    Room room;
    room.name = QStringLiteral("101");
    const int roomId = store.reference().addRoom(room);
    for (int i = 0; i < stays; ++i) {
        Guest guest = Fixtures::namedGuest(QStringLiteral("Vorname%1").arg(i), QStringLiteral("Name%1").arg(i));
        store.guestService().addGuest(guest);
        // One night every second day, so the stays in the single room do not meet.
        Booking booking = Fixtures::stay(roomId, QDate(2020, 1, 1).addDays(2 * i), 1);
        booking.guest_id = guest.id;
        store.bookingService().addBooking(booking);
    }
}

template<typename T>
qsizetype copiedChunks(const RecordList<T> &snapshot, const RecordList<T> &model)
{
    // The chunks the snapshot no longer shares with the model are those a write has copied: 0 when
    // nothing was touched, 1 when one chunk was.
    return snapshot.chunkCount() - snapshot.sharedChunkCount(model);
}

} // namespace

void TestDataStore::changeBesideSnapshotCopiesOneChunk_data()
{
    // Each name has a branch of its own in the test; a name without one would change nothing
    // there.
    QTest::addColumn<QString>("operation");
    QTest::newRow("update booking") << "update";
    QTest::newRow("status of a booking") << "status";
    QTest::newRow("add booking") << "add";
    QTest::newRow("delete booking") << "delete";
    QTest::newRow("update guest") << "guest";
    QTest::newRow("look up guest for writing") << "guestById";
}

void TestDataStore::changeBesideSnapshotCopiesOneChunk()
{
    QFETCH(QString, operation);
    DataStore store;
    fillHouse(store, 1500);
    // Taken near the middle of 1500 records, so that chunks lie on both sides of the one that is
    // touched.
    const int middle = store.bookingList().at(700).id;
    const ModelData snapshot = store.snapshot(); // what a running save holds
    // Plain lists made before the change, with which the snapshot is compared afterwards.
    const QList<Booking> bookingsBefore = snapshot.bookings.toList();
    const QList<Guest> guestsBefore = snapshot.guests.toList();

    if (operation == QLatin1String("update")) {
        Booking changed = *store.bookingService().bookingById(middle);
        changed.notes = QStringLiteral("geändert");
        QVERIFY(store.bookingService().updateBooking(changed));
        QCOMPARE(store.bookingService().bookingById(middle)->notes, changed.notes);
    } else if (operation == QLatin1String("status")) {
        QVERIFY(store.bookingService().setBookingStatus(middle, BookingStatus::Cancelled));
    } else if (operation == QLatin1String("add")) {
        // Free in the one room: the last stay of fillHouse() starts 1499 x 2 days after 1 January
        // 2020, on 17 March 2028.
        Booking added = Fixtures::stay(store.roomList().first().id, QDate(2030, 1, 1), 2);
        QVERIFY(store.bookingService().addBooking(added) > 0);
    } else if (operation == QLatin1String("delete")) {
        QVERIFY(store.bookingService().deleteBooking(middle));
        QVERIFY(!store.bookingService().bookingById(middle));
    } else if (operation == QLatin1String("guest")) {
        Guest guest = store.guestList().at(900);
        guest.city = QStringLiteral("Lübeck");
        QVERIFY(store.guestService().updateGuest(guest));
    } else if (operation == QLatin1String("guestById")) {
        // Looked up through the writable service, which may copy the chunk of that guest but no
        // other.
        QVERIFY(store.guestService().guestById(store.guestList().at(900).id));
    }

    QCOMPARE(snapshot.bookings.toList(), bookingsBefore);
    QCOMPARE(snapshot.guests.toList(), guestsBefore);
    // With few chunks a limit of one copied chunk would say little, so the list must have more
    // than four.
    QVERIFY(snapshot.bookings.chunkCount() > 4);
    // The limit holds for both lists, whichever one the operation writes to. A deletion in the
    // middle, too, may not shift the later records from chunk to chunk.
    QVERIFY2(copiedChunks(snapshot.bookings, store.bookingList()) <= 1,
             qPrintable(QString::number(copiedChunks(snapshot.bookings, store.bookingList()))));
    QVERIFY2(copiedChunks(snapshot.guests, store.guestList()) <= 1,
             qPrintable(QString::number(copiedChunks(snapshot.guests, store.guestList()))));
}

void TestDataStore::lookUpsAndCountFollowChanges()
{
    DataStore store;
    fillHouse(store, 600);
    // Counts by walking the list, as a check on the number the store keeps.
    const auto kept = [&store] {
        return int(std::count_if(store.bookingList().begin(), store.bookingList().end(),
                                 [](const Booking &b) { return !StayRules::isCancelled(b.status); }));
    };
    // Each look-up has to return the very record in the list, so addresses are compared and not
    // contents; a pointer to a stale copy would fail. as_const picks the read-only look-up.
    const auto findsEvery = [&store] {
        for (const Booking &booking : store.bookingList()) {
            const Booking *found = std::as_const(store.bookingService()).bookingById(booking.id);
            if (!found || found != &booking)
                return false;
        }
        for (const Guest &guest : store.guestList()) {
            if (std::as_const(store.guestService()).guestById(guest.id) != &guest)
                return false;
        }
        return true;
    };
    QCOMPARE(store.uncancelledBookingCount(), 600);
    QVERIFY(findsEvery());

    const int first = store.bookingList().first().id;
    const int last = store.bookingList().last().id;
    QVERIFY(store.bookingService().setBookingStatus(first, BookingStatus::Cancelled));
    QVERIFY(store.bookingService().deleteBooking(store.bookingList().at(300).id));
    // The guest's booking stays: 600 less one cancelled and one deleted is 598, so removing the
    // guest takes nothing from the count.
    QVERIFY(store.guestService().deleteGuest(store.guestList().at(10).id));
    QCOMPARE(store.uncancelledBookingCount(), kept());
    QCOMPARE(store.uncancelledBookingCount(), 598);
    QVERIFY(findsEvery());

    // Undo brings the deleted booking back, into the hash and the count.
    QVERIFY(store.bookingService().canUndo());
    // Takes back the booking's deletion; the second undo takes back the cancellation and reaches
    // 600. The guest's deletion, made last, is not a step of this undo.
    store.bookingService().undo();
    QCOMPARE(store.uncancelledBookingCount(), kept());
    QVERIFY(findsEvery());
    store.bookingService().undo();
    QCOMPARE(store.uncancelledBookingCount(), 600);
    QVERIFY(findsEvery());

    // A new content: the hash and the count start again from it.
    ModelData data = store.snapshot();
    data.bookings.removeAt(0);
    // After removeAt(0) this is the former second booking: one removed and one cancelled leave 598
    // of 600.
    data.bookings[0].status = BookingStatus::Cancelled;
    store.replaceContent(std::move(data));
    QCOMPARE(store.uncancelledBookingCount(), 598);
    QVERIFY(!std::as_const(store.bookingService()).bookingById(first));
    QVERIFY(std::as_const(store.bookingService()).bookingById(last));
    QVERIFY(findsEvery());
}

QUELMONT_TEST_GUILESS_MAIN(TestDataStore)
#include "TestDataStore.moc"
