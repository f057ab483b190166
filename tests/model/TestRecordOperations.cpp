/*
 * Exercises the services reached through a DataStore for payments, extra services, letters,
 * documents, invoices, templates, groups and packages. The tests check what is stored, which ids
 * and time stamps are given, and what follows for related bookings. Each test has its own store
 * with an AuditBridge attached, but the audit trail is one AuditLogger for the whole process.
 * Tests therefore note the entry count first and judge only the entries written after it. The last
 * test reads from a second thread while the main thread writes.
 */
#include "fixtures/stays.h"
#include "foundation/money.h"
#include "model/datastore.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/documentrecords.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "session/auditbridge.h"
#include "support/testmain.h"
#include "users/auditlogger.h"
#include "users/usermanager.h"

#include <QStandardPaths>
#include <QTest>

#include <limits>

namespace {

// Drops the first start entries, which came from set-up or earlier tests. Pass a value taken from
// auditCount() before the action under test; the first new entry is then at index 0.
QList<AuditLogEntry> auditSince(int start)
{
    return AuditLogger::instance().allEntries().mid(start);
}

int auditCount()
{
    return AuditLogger::instance().entryCount();
}

// The model reports to the audit trail as it does in the program.
struct AuditedModel
{
    // The bridge is built from this object, so tests keep the AuditedModel in a named local for
    // the whole test body instead of using a temporary.
    UserManager users;
    explicit AuditedModel(DataStore &store) { store.setAudit(std::make_shared<AuditBridge>(users)); }
};

// The amount is in cents, so 12050 stands for 120,50 €. The id stays at its default because the
// store gives one on adding.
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
    // The guest is stored before guest.id is read, so the booking refers to a guest the store can
    // find when it needs a name for the audit trail.
    Guest guest = Fixtures::namedGuest(QStringLiteral("Anna"), QStringLiteral("Berg"));
    store.guestService().addGuest(guest);
    Booking booking = Fixtures::stay(0, QDate(2025, 5, 3), QDate(2025, 5, 5));
    booking.guest_id = guest.id;
    booking.group_id = groupId;
    return store.bookingService().addBooking(booking);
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
    // Qt Test runs this before the first test. From here on QStandardPaths points to separate test
    // locations, so nothing written there touches the user's own files.
    QStandardPaths::setTestModeEnabled(true);
}

// Covers three cases: a payment for a missing booking is stored but not audited, one for a booking
// with a guest is audited under the guest's name, and one for a booking whose guest is missing is
// audited with a placeholder name.
void TestRecordOperations::paymentsAuditedOnlyForExistingBookings()
{
    DataStore store;
    AuditedModel audited(store);
    const int bookingId = addGuestBooking(store);
    Booking orphan;
    orphan.guest_id = 999; // no such guest
    const int orphanBooking = store.bookingService().addBooking(orphan);
    // Counted after the guest and bookings exist, so that entries from creating them stay out of
    // the checks.
    const int start = auditCount();

    Payment given = payment(12345, 5000);
    given.id = 77;
    // Read before adding, because the new payment must take exactly this id and not the 77 it was
    // given.
    const int nextBefore = store.nextId();
    QCOMPARE(store.records().addPayment(given), nextBefore);
    QCOMPARE(given.id, 77); // the caller's record keeps its id
    QCOMPARE(auditSince(start).size(), 0);

    const int paid = store.records().addPayment(payment(bookingId, 12050));
    store.records().addPayment(payment(orphanBooking, 100));
    QList<AuditLogEntry> entries = auditSince(start);
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).action, AuditAction::PaymentReceived);
    // A received payment is filed under its booking's id, while the deletion further down is filed
    // under the payment's id. Code that reads the trail has to tell the two apart by the action.
    QCOMPARE(entries.at(0).entityId, bookingId);
    QCOMPARE(entries.at(0).entityName, QStringLiteral("Berg, Anna"));
    QCOMPARE(entries.at(0).description, QStringLiteral("Berg, Anna: 120,50 €"));
    QCOMPARE(entries.at(1).entityName, QStringLiteral("(unbekannt)"));

    const int mid = auditCount();
    QVERIFY(store.records().deletePayment(paid));
    entries = auditSince(mid);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().action, AuditAction::PaymentDeleted);
    QCOMPARE(entries.first().entityId, paid); // the payment's own id this time
    QCOMPARE(entries.first().description, QStringLiteral("Zahlung 120,50 € von Berg, Anna gelöscht"));
    // The payment is already gone, so a second deletion reports false.
    QVERIFY(!store.records().deletePayment(paid));
}

// None of these bookings exist in the store: lists and totals go by booking_id alone.
void TestRecordOperations::paymentListsAndTotals()
{
    DataStore store;
    AuditedModel audited(store);
    store.records().addPayment(payment(5, 1000));
    store.records().addPayment(payment(6, 999));
    store.records().addPayment(payment(5, 255));
    const QList<Payment> list = store.records().paymentsForBooking(5);
    QCOMPARE(list.size(), 2);
    QVERIFY(list.at(0).id < list.at(1).id);
    // 1000 + 255 cents make 12.55 euros; the 999 cents of booking 6 must not be counted.
    QCOMPARE(store.records().totalPaidForBooking(5), 12.55);
    QCOMPARE(store.records().totalPaidForBooking(7), 0.0);
    QVERIFY(store.records().paymentsForBooking(7).isEmpty());

    // Two huge entries stop at the top instead of wrapping to a debt.
    const qint64 huge = std::numeric_limits<qint64>::max() / 2 + 1;
    // Half the maximum plus one is 2^62, so two of them add up to 2^63, just one more than a
    // qint64 can hold. This is the smallest overflow two equal amounts can cause.
    store.records().addPayment(payment(8, huge));
    store.records().addPayment(payment(8, huge));
    QCOMPARE(store.records().totalPaidForBooking(8), Money::toEuros(std::numeric_limits<qint64>::max()));
}

void TestRecordOperations::servicesAndGlobalServices()
{
    DataStore store;
    AuditedModel audited(store);
    Service service;
    service.booking_id = 5;
    service.description = QStringLiteral("Frühstück");
    const int sId = store.records().addService(service);
    QCOMPARE(store.records().servicesForBooking(5).size(), 1);
    // The id comes back as the return value and is set by hand here, since the update finds its
    // record by id.
    service.id = sId;
    service.description = QStringLiteral("Halbpension");
    QVERIFY(store.records().updateService(service));
    QCOMPARE(store.records().servicesForBooking(5).first().description, QStringLiteral("Halbpension"));
    QVERIFY(store.records().deleteService(sId));
    QVERIFY(store.records().servicesForBooking(5).isEmpty());

    // Adding a global service resets booking_id, so the 5 becomes 0. Updating does not: the 3 set
    // below is kept.
    const int gId = store.records().addGlobalService(service); // booking_id 5 given
    QCOMPARE(store.records().globalServices().size(), 1);
    QCOMPARE(store.records().globalServiceById(gId)->booking_id, 0);
    // Works on a copy, so the change can reach the store only through updateGlobalService().
    Service global = *store.records().globalServiceById(gId);
    global.booking_id = 3; // stored whole, as given
    QVERIFY(store.records().updateGlobalService(global));
    QCOMPARE(store.records().globalServiceById(gId)->booking_id, 3);
    QVERIFY(store.records().deleteGlobalService(gId));
    QVERIFY(!store.records().globalServiceById(gId));

    Correspondence letter;
    letter.booking_id = 9;
    const int cId = store.records().addCorrespondence(letter);
    letter.id = cId;
    // Moves the letter to another booking. It must disappear from the list of booking 9 as well as
    // turn up in that of booking 10.
    letter.booking_id = 10;
    QVERIFY(store.records().updateCorrespondence(letter));
    QVERIFY(store.records().correspondencesForBooking(9).isEmpty());
    QCOMPARE(store.records().correspondencesForBooking(10).size(), 1);
    QVERIFY(store.records().deleteCorrespondence(cId));
}

// Adding a document keeps a created_at that is already set and fills in a missing one. Updating an
// invoice always sets a new updated_at. The second half checks which invoice operations reach the
// audit trail.
void TestRecordOperations::documentsStampsAndInvoiceAudit()
{
    DataStore store;
    AuditedModel audited(store);
    const int bookingId = addGuestBooking(store);
    const QDateTime old(QDate(2020, 2, 2), QTime(2, 2));

    Offer offer;
    offer.created_at = old;
    const int offerId = store.documents().addOffer(offer);
    QCOMPARE(store.documents().offerById(offerId)->created_at, old);
    Confirmation confirmation;
    const int confId = store.documents().addConfirmation(confirmation);
    QVERIFY(store.documents().confirmationById(confId)->created_at.isValid());
    QVERIFY(!confirmation.created_at.isValid()); // a copy was stamped

    const int start = auditCount();
    Invoice invoice;
    invoice.booking_id = bookingId;
    // In cents as well: 19999 appears as 199,99 € in the audit text.
    invoice.total_amount = 19999;
    invoice.invoice_number = QStringLiteral("RE-2025/7");
    const int invoiceId = store.invoicing().addInvoice(invoice);
    const Invoice *stored = store.invoicing().invoiceById(invoiceId);
    QVERIFY(stored->created_at.isValid());
    QVERIFY(stored->updated_at.isValid());

    Invoice detached;
    // No such booking exists. Unlike a payment in the same position, the invoice is still audited,
    // with the placeholder as its name.
    detached.booking_id = 4711;
    const int detachedId = store.invoicing().addInvoice(detached);

    Invoice changed = *store.invoicing().invoiceById(invoiceId); // the add may have moved it
    // An old stamp passed in by the caller must not survive the update, which sets its own.
    changed.updated_at = old;
    changed.notes = QStringLiteral("geändert");
    QVERIFY(store.invoicing().updateInvoice(changed));
    QVERIFY(store.invoicing().invoiceById(invoiceId)->updated_at > old);
    QCOMPARE(store.invoicing().invoiceById(invoiceId)->notes, QStringLiteral("geändert"));

    QVERIFY(store.invoicing().deleteInvoice(invoiceId));
    QVERIFY(!store.invoicing().invoiceById(invoiceId));
    const QList<AuditLogEntry> entries = auditSince(start);
    // Four operations leave three entries: two for adding and one for deleting. The update writes
    // none.
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(0).action, AuditAction::Create);
    QCOMPARE(entries.at(0).entity, AuditEntity::Invoice);
    QCOMPARE(entries.at(0).entityId, invoiceId);
    QCOMPARE(entries.at(0).description, QStringLiteral("Berg, Anna: 199,99 €"));
    QCOMPARE(entries.at(1).entityId, detachedId);
    QCOMPARE(entries.at(1).entityName, QStringLiteral("(unbekannt)"));
    QCOMPARE(entries.at(2).action, AuditAction::Delete);
    QCOMPARE(entries.at(2).description, QStringLiteral("Rechnung RE-2025/7 gelöscht"));
}

// Calls the update, delete and look-up functions with an id that was never given. Each must report
// failure or return null, and the store, the id counter and the audit trail must stay as they
// were.
void TestRecordOperations::unknownIdsChangeNothing()
{
    DataStore store;
    AuditedModel audited(store);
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
    // Saving a default template also affects others of its type, so the flag is set to try that
    // path with an unknown id.
    emailTemplate.is_default = true;
    BookingGroup group;
    group.id = missing;
    Package package;
    package.id = missing;

    QVERIFY(!store.records().deletePayment(missing));
    QVERIFY(!store.records().updateService(service));
    QVERIFY(!store.records().deleteService(missing));
    QVERIFY(!store.records().updateGlobalService(service));
    QVERIFY(!store.records().deleteGlobalService(missing));
    QVERIFY(!store.records().updateCorrespondence(correspondence));
    QVERIFY(!store.records().deleteCorrespondence(missing));
    QVERIFY(!store.documents().updateOffer(offer));
    QVERIFY(!store.documents().deleteOffer(missing));
    QVERIFY(!store.invoicing().updateInvoice(invoice));
    QVERIFY(!store.invoicing().deleteInvoice(missing));
    QVERIFY(!store.documents().updateConfirmation(confirmation));
    QVERIFY(!store.documents().deleteConfirmation(missing));
    QVERIFY(!store.documents().updateInvoiceTemplate(invoiceTemplate));
    QVERIFY(!store.documents().deleteInvoiceTemplate(missing));
    QVERIFY(!store.documents().updateEmailTemplate(emailTemplate));
    QVERIFY(!store.documents().deleteEmailTemplate(missing));
    QVERIFY(!store.records().updateBookingGroup(group));
    QVERIFY(!store.records().deleteBookingGroup(missing));
    // Returns nothing to check here; the group list and counters below show that it did nothing.
    store.records().updateBookingGroupDates(missing);
    QVERIFY(!store.records().updatePackage(package));
    QVERIFY(!store.records().deletePackage(missing));
    QVERIFY(!store.documents().offerById(missing));
    QVERIFY(!store.invoicing().invoiceById(missing));
    QVERIFY(!store.documents().confirmationById(missing));
    QVERIFY(!store.documents().invoiceTemplateById(missing));
    QVERIFY(!store.documents().emailTemplateById(missing));
    QVERIFY(!store.records().bookingGroupById(missing));
    QVERIFY(!store.records().packageById(missing));

    // Catches an update that stores a record it could not find: taking in a given id can push the
    // counter past it, as the group test shows with 500 and 501.
    QCOMPARE(store.nextId(), nextBefore);
    QCOMPARE(auditCount(), start);
    QVERIFY(store.records().globalServices().isEmpty());
    QVERIFY(store.documents().emailTemplates().isEmpty());
    QVERIFY(store.records().packages().isEmpty());
    QVERIFY(store.bookingGroups().isEmpty());
}

// Covers two ways of choosing a template. For invoices the active one is used, or the first if
// none is active. E-mail templates have at most one default per type, and an active template is
// preferred to an inactive default.
void TestRecordOperations::templatesDefaultsAndActive()
{
    DataStore store;
    AuditedModel audited(store);
    QVERIFY(!store.documents().activeInvoiceTemplate());
    InvoiceTemplate first;
    first.is_active = false;
    // Copied before adding, so both start without an id and each gets its own. Adding writes the
    // id and stamps back into the caller's object, which the later checks rely on.
    InvoiceTemplate second = first;
    store.documents().addInvoiceTemplate(first);
    store.documents().addInvoiceTemplate(second);
    QVERIFY(first.id > 0 && first.created_at.isValid() && first.updated_at.isValid());
    QCOMPARE(store.documents().activeInvoiceTemplate()->id, first.id); // none active: the first
    second.is_active = true;
    QVERIFY(store.documents().updateInvoiceTemplate(second));
    QCOMPARE(store.documents().activeInvoiceTemplate()->id, second.id);
    QCOMPARE(store.documents().invoiceTemplates().size(), 2);

    const auto email = [&store](const QString &type, bool isDefault, bool active = true) {
        EmailTemplate t;
        t.type = type;
        t.is_default = isDefault;
        t.is_active = active;
        store.documents().addEmailTemplate(t);
        return t.id;
    };
    const int inv1 = email("invoice", true);
    const int other = email("payment_reminder", true);
    const int inv2 = email("invoice", true);
    // Adding inv2 as default took the flag from inv1. The payment_reminder template keeps its flag
    // because the rule holds within one type.
    QVERIFY(!store.documents().emailTemplateById(inv1)->is_default);
    QVERIFY(store.documents().emailTemplateById(inv2)->is_default);
    QVERIFY(store.documents().emailTemplateById(other)->is_default);
    QCOMPARE(store.documents().emailTemplateForType("invoice")->id, inv2);

    EmailTemplate back = *store.documents().emailTemplateById(inv1);
    back.is_default = true;
    // The same rule applies on updating: giving inv1 the flag again takes it from inv2.
    QVERIFY(store.documents().updateEmailTemplate(back));
    QVERIFY(!store.documents().emailTemplateById(inv2)->is_default);
    QCOMPARE(store.documents().emailTemplateForType("invoice")->id, inv1);

    // An inactive default gives way to an active template of the type.
    back.is_active = false;
    store.documents().updateEmailTemplate(back);
    // inv1 is still marked as default but inactive, so inv2 is chosen although it lost the flag. A
    // type without templates gives null, as the next check shows.
    QCOMPARE(store.documents().emailTemplateForType("invoice")->id, inv2);
    QVERIFY(!store.documents().emailTemplateForType("letter"));
}

void TestRecordOperations::bookingGroupsSaveAndDates()
{
    DataStore store;
    AuditedModel audited(store);
    BookingGroup group;
    group.name = QStringLiteral("Familie");
    // A group without an id is added, and its new id is both returned and written back into group.
    // The second save therefore updates the same record, and the list still holds one group.
    const int groupId = store.records().saveBookingGroup(group);
    QCOMPARE(group.id, groupId);
    group.name = QStringLiteral("Familie Berg");
    QCOMPARE(store.records().saveBookingGroup(group), groupId);
    QCOMPARE(store.bookingGroups().size(), 1);
    QCOMPARE(store.records().bookingGroupById(groupId)->name, QStringLiteral("Familie Berg"));

    BookingGroup given;
    given.id = 500;
    const int nextBefore = store.nextId();
    // The id 500 has to lie beyond the counter; otherwise the jump to 501 below would prove
    // nothing.
    QVERIFY(nextBefore < 500);
    QCOMPARE(store.records().saveBookingGroup(given), 500);
    QCOMPARE(store.nextId(), 501);

    const auto book = [&store, groupId](const QDate &from, const QDate &to) {
        Booking b = Fixtures::stay(0, Fixtures::arrivalOn(from), QDateTime(to, QTime(10, 0)));
        b.group_id = groupId;
        store.bookingService().addBooking(b);
    };
    book(QDate(2025, 5, 3), QDate(2025, 5, 5));
    book(QDate(2025, 5, 4), QDate(2025, 5, 9));
    // Has no dates at all. It must not spoil the earliest start or the latest end.
    Booking undated;
    undated.group_id = groupId;
    store.bookingService().addBooking(undated);
    store.records().updateBookingGroupDates(groupId);
    // The start comes from the first booking and the end from the second, so the group spans 3 to
    // 9 May, which neither booking covers alone.
    QCOMPARE(store.records().bookingGroupById(groupId)->start_date, QDate(2025, 5, 3));
    QCOMPARE(store.records().bookingGroupById(groupId)->end_date, QDate(2025, 5, 9));
    QVERIFY(store.records().bookingGroupById(groupId)->updated_at.isValid());

    // Without bookings the dates stay.
    store.records().updateBookingGroupDates(500);
    QVERIFY(!store.records().bookingGroupById(500)->start_date.isValid());

    QVERIFY(store.records().deleteBookingGroup(groupId));
    // Deleting a group leaves its bookings and their group_id alone, so all three are still found,
    // the undated one included. Packages behave differently, see the next test.
    QCOMPARE(store.bookingService().bookingsInGroup(groupId).size(), 3);
}

// Deleting a package resets package_id to 0 in the bookings that used it. The result is read in
// three ways, because a reset that missed one of them would leave a booking pointing to a package
// that no longer exists.
void TestRecordOperations::packagesDetachFromBookings()
{
    DataStore store;
    AuditedModel audited(store);
    Package active;
    active.name = QStringLiteral("Wellness");
    const QDateTime old(QDate(2021, 1, 1), QTime(0, 0));
    active.created_at = old;
    const int packageId = store.records().addPackage(active);
    // The created_at given by the caller is kept, while updated_at is filled in on the caller's
    // own object.
    QCOMPARE(active.created_at, old);
    QVERIFY(active.updated_at.isValid());
    Package inactive;
    inactive.is_active = false;
    store.records().addPackage(inactive);
    // Passing true leaves out inactive packages; false returns both.
    QCOMPARE(store.records().packages(true).size(), 1);
    QCOMPARE(store.records().packages(false).size(), 2);

    const QDateTime from(QDate(2025, 7, 1), QTime(15, 0));
    for (int i = 0; i < 2; ++i) {
        Booking b;
        b.package_id = packageId;
        b.start_date = from;
        b.end_date = from.addDays(3);
        store.bookingService().addBooking(b);
    }
    QCOMPARE(store.records().bookingsWithPackage(packageId).size(), 2);
    // Fill the range cache first: it must not keep the removed package.
    QCOMPARE(store.bookingService().bookingsInRange(from, from.addDays(3)).first().package_id, packageId);

    QVERIFY(store.records().deletePackage(packageId));
    QVERIFY(!store.records().packageById(packageId));
    QVERIFY(store.records().bookingsWithPackage(packageId).isEmpty());
    for (const Booking &b : store.bookings())
        QCOMPARE(b.package_id, 0);
    // Asks for the same range as before the deletion, so that an outdated cached answer would show
    // here.
    for (const Booking &b : store.bookingService().bookingsInRange(from, from.addDays(3)))
        QCOMPARE(b.package_id, 0);
}

void TestRecordOperations::concurrentReadersDuringWrites()
{
    DataStore store;
    AuditedModel audited(store);
    // Added before the thread starts, so the reader has at least one payment to find from its
    // first pass.
    store.records().addPayment(payment(1, 100));
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    QThread *reader = QThread::create([&] {
        while (!stop.load()) {
            const QList<Payment> list = store.records().paymentsForBooking(1);
            const double total = store.records().totalPaidForBooking(1);
            // Payments are only added, so an empty list or a total below 1.0 means that a read met
            // a half-finished write. The list and the total come from separate calls with writes
            // possible in between, so they are not compared with each other.
            if (list.isEmpty() || total < 1.0)
                ++bad;
        }
    });
    reader->start();
    for (int i = 0; i < 2000; ++i)
        store.records().addPayment(payment(1, 100));
    // The order matters: the flag ends the loop, wait() lets the thread finish, and only then may
    // the QThread be deleted. The lambda uses locals of this function by reference, so it must not
    // outlive them.
    stop = true;
    reader->wait();
    delete reader;
    QCOMPARE(bad.load(), 0);
    // The first payment and the 2000 from the loop, 100 cents each, make 2001 euros, so no write
    // was lost.
    QCOMPARE(store.records().totalPaidForBooking(1), 2001.0);
}

QUELMONT_TEST_GUILESS_MAIN(TestRecordOperations)
#include "TestRecordOperations.moc"
