#include "fixtures/stays.h"
#include "model/datastore.h"
#include "users/auditlogger.h"

#include <QtTest>

namespace {

QList<AuditLogEntry> auditSince(int start)
{
    return AuditLogger::instance().allEntries().mid(start);
}

int auditCount()
{
    return AuditLogger::instance().entryCount();
}

Payment payment(int bookingId, qint64 cents)
{
    Payment p;
    p.booking_id = bookingId;
    p.amount_cents = cents;
    return p;
}

// A booking of a guest "Berg, Anna"; returns the booking id.
int addGuestBooking(DataStore &store, int groupId = 0)
{
    Guest guest = Fixtures::namedGuest(QStringLiteral("Anna"), QStringLiteral("Berg"));
    store.addGuest(guest);
    Booking booking = Fixtures::stay(0, QDate(2025, 5, 3), QDate(2025, 5, 5));
    booking.guest_id = guest.id;
    booking.group_id = groupId;
    return store.addBooking(booking);
}

} // namespace

class TestRecordOperations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void paymentsAuditedOnlyForExistingBookings();
    void paymentListsAndTotals();
    void servicesAndGlobalServices();
    void documentsStampsAndInvoiceAudit();
    void unknownIdsChangeNothing();
    void templatesDefaultsAndActive();
    void bookingGroupsSaveAndDates();
    void packagesDetachFromBookings();
    void concurrentReadersDuringWrites();
};

void TestRecordOperations::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestRecordOperations::paymentsAuditedOnlyForExistingBookings()
{
    DataStore store;
    const int bookingId = addGuestBooking(store);
    Booking orphan;
    orphan.guest_id = 999; // no such guest
    const int orphanBooking = store.addBooking(orphan);
    const int start = auditCount();

    Payment given = payment(12345, 5000);
    given.id = 77;
    const int nextBefore = store.nextId();
    QCOMPARE(store.addPayment(given), nextBefore);
    QCOMPARE(given.id, 77); // the caller's record keeps its id
    QCOMPARE(auditSince(start).size(), 0);

    const int paid = store.addPayment(payment(bookingId, 12050));
    store.addPayment(payment(orphanBooking, 100));
    QList<AuditLogEntry> entries = auditSince(start);
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).action, AuditAction::PaymentReceived);
    QCOMPARE(entries.at(0).entityId, bookingId);
    QCOMPARE(entries.at(0).entityName, QStringLiteral("Berg, Anna"));
    QCOMPARE(entries.at(0).description, QStringLiteral("Berg, Anna: 120.50 €"));
    QCOMPARE(entries.at(1).entityName, QStringLiteral("(unbekannt)"));

    const int mid = auditCount();
    QVERIFY(store.deletePayment(paid));
    entries = auditSince(mid);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().action, AuditAction::PaymentDeleted);
    QCOMPARE(entries.first().entityId, paid); // the payment's own id this time
    QCOMPARE(entries.first().description, QStringLiteral("Zahlung 120.50 € von Berg, Anna gelöscht"));
    QVERIFY(!store.deletePayment(paid));
}

void TestRecordOperations::paymentListsAndTotals()
{
    DataStore store;
    store.addPayment(payment(5, 1000));
    store.addPayment(payment(6, 999));
    store.addPayment(payment(5, 255));
    const QList<Payment> list = store.paymentsForBooking(5);
    QCOMPARE(list.size(), 2);
    QVERIFY(list.at(0).id < list.at(1).id);
    QCOMPARE(store.totalPaidForBooking(5), 12.55);
    QCOMPARE(store.totalPaidForBooking(7), 0.0);
    QVERIFY(store.paymentsForBooking(7).isEmpty());
}

void TestRecordOperations::servicesAndGlobalServices()
{
    DataStore store;
    Service service;
    service.booking_id = 5;
    service.description = QStringLiteral("Frühstück");
    const int sId = store.addService(service);
    QCOMPARE(store.servicesForBooking(5).size(), 1);
    service.id = sId;
    service.description = QStringLiteral("Halbpension");
    QVERIFY(store.updateService(service));
    QCOMPARE(store.servicesForBooking(5).first().description, QStringLiteral("Halbpension"));
    QVERIFY(store.deleteService(sId));
    QVERIFY(store.servicesForBooking(5).isEmpty());

    const int gId = store.addGlobalService(service); // booking_id 5 given
    QCOMPARE(store.globalServices().size(), 1);
    QCOMPARE(store.globalServiceById(gId)->booking_id, 0);
    Service global = *store.globalServiceById(gId);
    global.booking_id = 3; // stored whole, as given
    QVERIFY(store.updateGlobalService(global));
    QCOMPARE(store.globalServiceById(gId)->booking_id, 3);
    QVERIFY(store.deleteGlobalService(gId));
    QVERIFY(!store.globalServiceById(gId));

    Correspondence letter;
    letter.booking_id = 9;
    const int cId = store.addCorrespondence(letter);
    letter.id = cId;
    letter.booking_id = 10;
    QVERIFY(store.updateCorrespondence(letter));
    QVERIFY(store.correspondencesForBooking(9).isEmpty());
    QCOMPARE(store.correspondencesForBooking(10).size(), 1);
    QVERIFY(store.deleteCorrespondence(cId));
}

void TestRecordOperations::documentsStampsAndInvoiceAudit()
{
    DataStore store;
    const int bookingId = addGuestBooking(store);
    const QDateTime old(QDate(2020, 2, 2), QTime(2, 2));

    Offer offer;
    offer.created_at = old;
    const int offerId = store.addOffer(offer);
    QCOMPARE(store.offerById(offerId)->created_at, old);
    Confirmation confirmation;
    const int confId = store.addConfirmation(confirmation);
    QVERIFY(store.confirmationById(confId)->created_at.isValid());
    QVERIFY(!confirmation.created_at.isValid()); // a copy was stamped

    const int start = auditCount();
    Invoice invoice;
    invoice.booking_id = bookingId;
    invoice.total_amount = 19999;
    invoice.invoice_number = QStringLiteral("RE-2025/7");
    const int invoiceId = store.addInvoice(invoice);
    const Invoice *stored = store.invoiceById(invoiceId);
    QVERIFY(stored->created_at.isValid());
    QVERIFY(stored->updated_at.isValid());

    Invoice detached;
    detached.booking_id = 4711;
    const int detachedId = store.addInvoice(detached);

    Invoice changed = *store.invoiceById(invoiceId); // the add may have moved it
    changed.updated_at = old;
    changed.notes = QStringLiteral("geändert");
    QVERIFY(store.updateInvoice(changed));
    QVERIFY(store.invoiceById(invoiceId)->updated_at > old);
    QCOMPARE(store.invoiceById(invoiceId)->notes, QStringLiteral("geändert"));

    QVERIFY(store.deleteInvoice(invoiceId));
    QVERIFY(!store.invoiceById(invoiceId));
    const QList<AuditLogEntry> entries = auditSince(start);
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(0).action, AuditAction::Create);
    QCOMPARE(entries.at(0).entity, AuditEntity::Invoice);
    QCOMPARE(entries.at(0).entityId, invoiceId);
    QCOMPARE(entries.at(0).description, QStringLiteral("Berg, Anna: 199.99 €"));
    QCOMPARE(entries.at(1).entityId, detachedId);
    QCOMPARE(entries.at(1).entityName, QStringLiteral("(unbekannt)"));
    QCOMPARE(entries.at(2).action, AuditAction::Delete);
    QCOMPARE(entries.at(2).description, QStringLiteral("Rechnung RE-2025/7 gelöscht"));
}

void TestRecordOperations::unknownIdsChangeNothing()
{
    DataStore store;
    addGuestBooking(store);
    const int nextBefore = store.nextId();
    const int start = auditCount();
    const int missing = 4711;

    Service service;
    service.id = missing;
    Correspondence correspondence;
    correspondence.id = missing;
    Offer offer;
    offer.id = missing;
    Invoice invoice;
    invoice.id = missing;
    Confirmation confirmation;
    confirmation.id = missing;
    InvoiceTemplate invoiceTemplate;
    invoiceTemplate.id = missing;
    EmailTemplate emailTemplate;
    emailTemplate.id = missing;
    emailTemplate.is_default = true;
    BookingGroup group;
    group.id = missing;
    Package package;
    package.id = missing;

    QVERIFY(!store.deletePayment(missing));
    QVERIFY(!store.updateService(service));
    QVERIFY(!store.deleteService(missing));
    QVERIFY(!store.updateGlobalService(service));
    QVERIFY(!store.deleteGlobalService(missing));
    QVERIFY(!store.updateCorrespondence(correspondence));
    QVERIFY(!store.deleteCorrespondence(missing));
    QVERIFY(!store.updateOffer(offer));
    QVERIFY(!store.deleteOffer(missing));
    QVERIFY(!store.updateInvoice(invoice));
    QVERIFY(!store.deleteInvoice(missing));
    QVERIFY(!store.updateConfirmation(confirmation));
    QVERIFY(!store.deleteConfirmation(missing));
    QVERIFY(!store.updateInvoiceTemplate(invoiceTemplate));
    QVERIFY(!store.deleteInvoiceTemplate(missing));
    QVERIFY(!store.updateEmailTemplate(emailTemplate));
    QVERIFY(!store.deleteEmailTemplate(missing));
    QVERIFY(!store.updateBookingGroup(group));
    QVERIFY(!store.deleteBookingGroup(missing));
    store.updateBookingGroupDates(missing);
    QVERIFY(!store.updatePackage(package));
    QVERIFY(!store.deletePackage(missing));
    QVERIFY(!store.offerById(missing));
    QVERIFY(!store.invoiceById(missing));
    QVERIFY(!store.confirmationById(missing));
    QVERIFY(!store.invoiceTemplateById(missing));
    QVERIFY(!store.emailTemplateById(missing));
    QVERIFY(!store.bookingGroupById(missing));
    QVERIFY(!store.packageById(missing));

    QCOMPARE(store.nextId(), nextBefore);
    QCOMPARE(auditCount(), start);
    QVERIFY(store.globalServices().isEmpty());
    QVERIFY(store.emailTemplates().isEmpty());
    QVERIFY(store.packages().isEmpty());
    QVERIFY(store.bookingGroups().isEmpty());
}

void TestRecordOperations::templatesDefaultsAndActive()
{
    DataStore store;
    QVERIFY(!store.activeInvoiceTemplate());
    InvoiceTemplate first;
    first.is_active = false;
    InvoiceTemplate second = first;
    store.addInvoiceTemplate(first);
    store.addInvoiceTemplate(second);
    QVERIFY(first.id > 0 && first.created_at.isValid() && first.updated_at.isValid());
    QCOMPARE(store.activeInvoiceTemplate()->id, first.id); // none active: the first
    second.is_active = true;
    QVERIFY(store.updateInvoiceTemplate(second));
    QCOMPARE(store.activeInvoiceTemplate()->id, second.id);
    QCOMPARE(store.invoiceTemplates().size(), 2);

    const auto email = [&store](const QString &type, bool isDefault, bool active = true) {
        EmailTemplate t;
        t.type = type;
        t.is_default = isDefault;
        t.is_active = active;
        store.addEmailTemplate(t);
        return t.id;
    };
    const int inv1 = email("invoice", true);
    const int other = email("payment_reminder", true);
    const int inv2 = email("invoice", true);
    QVERIFY(!store.emailTemplateById(inv1)->is_default);
    QVERIFY(store.emailTemplateById(inv2)->is_default);
    QVERIFY(store.emailTemplateById(other)->is_default);
    QCOMPARE(store.emailTemplateForType("invoice")->id, inv2);

    EmailTemplate back = *store.emailTemplateById(inv1);
    back.is_default = true;
    QVERIFY(store.updateEmailTemplate(back));
    QVERIFY(!store.emailTemplateById(inv2)->is_default);
    QCOMPARE(store.emailTemplateForType("invoice")->id, inv1);

    // An inactive default gives way to an active template of the type.
    back.is_active = false;
    store.updateEmailTemplate(back);
    QCOMPARE(store.emailTemplateForType("invoice")->id, inv2);
    QVERIFY(!store.emailTemplateForType("letter"));
}

void TestRecordOperations::bookingGroupsSaveAndDates()
{
    DataStore store;
    BookingGroup group;
    group.name = QStringLiteral("Familie");
    const int groupId = store.saveBookingGroup(group);
    QCOMPARE(group.id, groupId);
    group.name = QStringLiteral("Familie Berg");
    QCOMPARE(store.saveBookingGroup(group), groupId);
    QCOMPARE(store.bookingGroups().size(), 1);
    QCOMPARE(store.bookingGroupById(groupId)->name, QStringLiteral("Familie Berg"));

    BookingGroup given;
    given.id = 500;
    const int nextBefore = store.nextId();
    QCOMPARE(store.saveBookingGroup(given), 500);
    QCOMPARE(store.nextId(), nextBefore);

    const auto book = [&store, groupId](const QDate &from, const QDate &to) {
        Booking b = Fixtures::stay(0, Fixtures::arrivalOn(from), QDateTime(to, QTime(10, 0)));
        b.group_id = groupId;
        store.addBooking(b);
    };
    book(QDate(2025, 5, 3), QDate(2025, 5, 5));
    book(QDate(2025, 5, 4), QDate(2025, 5, 9));
    Booking undated;
    undated.group_id = groupId;
    store.addBooking(undated);
    store.updateBookingGroupDates(groupId);
    QCOMPARE(store.bookingGroupById(groupId)->start_date, QDate(2025, 5, 3));
    QCOMPARE(store.bookingGroupById(groupId)->end_date, QDate(2025, 5, 9));
    QVERIFY(store.bookingGroupById(groupId)->updated_at.isValid());

    // Without bookings the dates stay.
    store.updateBookingGroupDates(500);
    QVERIFY(!store.bookingGroupById(500)->start_date.isValid());

    QVERIFY(store.deleteBookingGroup(groupId));
    QCOMPARE(store.bookingsInGroup(groupId).size(), 3);
}

void TestRecordOperations::packagesDetachFromBookings()
{
    DataStore store;
    Package active;
    active.name = QStringLiteral("Wellness");
    const QDateTime old(QDate(2021, 1, 1), QTime(0, 0));
    active.created_at = old;
    const int packageId = store.addPackage(active);
    QCOMPARE(active.created_at, old);
    QVERIFY(active.updated_at.isValid());
    Package inactive;
    inactive.is_active = false;
    store.addPackage(inactive);
    QCOMPARE(store.packages(true).size(), 1);
    QCOMPARE(store.packages(false).size(), 2);

    const QDateTime from(QDate(2025, 7, 1), QTime(15, 0));
    for (int i = 0; i < 2; ++i) {
        Booking b;
        b.package_id = packageId;
        b.start_date = from;
        b.end_date = from.addDays(3);
        store.addBooking(b);
    }
    QCOMPARE(store.bookingsWithPackage(packageId).size(), 2);
    // Fill the range cache first: it must not keep the removed package.
    QCOMPARE(store.bookingsInRange(from, from.addDays(3)).first().package_id, packageId);

    QVERIFY(store.deletePackage(packageId));
    QVERIFY(!store.packageById(packageId));
    QVERIFY(store.bookingsWithPackage(packageId).isEmpty());
    for (const Booking &b : store.bookings())
        QCOMPARE(b.package_id, 0);
    for (const Booking &b : store.bookingsInRange(from, from.addDays(3)))
        QCOMPARE(b.package_id, 0);
}

void TestRecordOperations::concurrentReadersDuringWrites()
{
    DataStore store;
    store.addPayment(payment(1, 100));
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    QThread *reader = QThread::create([&] {
        while (!stop.load()) {
            const QList<Payment> list = store.paymentsForBooking(1);
            const double total = store.totalPaidForBooking(1);
            if (list.isEmpty() || total < 1.0)
                ++bad;
        }
    });
    reader->start();
    for (int i = 0; i < 2000; ++i)
        store.addPayment(payment(1, 100));
    stop = true;
    reader->wait();
    delete reader;
    QCOMPARE(bad.load(), 0);
    QCOMPARE(store.totalPaidForBooking(1), 2001.0);
}

QTEST_GUILESS_MAIN(TestRecordOperations)
#include "TestRecordOperations.moc"
