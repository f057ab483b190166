/*
 * Tests the undo history of bookings on two levels: the bare stack of entries, and the booking
 * service that records its own operations there and replays them on a DataStore. An entry holds a
 * booking before and after a change; undo writes the first state back, redo the second, and
 * neither records a new entry. Steps refused by the edit gate stay in the history, while steps
 * whose booking or linked record is gone are dropped with a message. Each test builds its own
 * stack or store, so none depends on another's data.
 */
#include <QStandardPaths>
#include <QTest>

#include "fixtures/stays.h"
#include "model/bookingundostack.h"
#include "model/datastore.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/documentrecords.h"
#include "model/editgate.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"

namespace {

// The id alone tells these bookings apart, which is enough to see which entry an undo returned.
Booking bookingWithId(int id)
{
    Booking b;
    b.id = id;
    return b;
}

// Stack tests recognise an entry by its description, so both bookings can stay default.
BookingUndoEntry entry(const QString &text, int action = BookingUndoEntry::Changed)
{
    return BookingUndoEntry(action, Booking(), Booking(), text);
}

} // namespace

class TestBookingUndoStack : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void emptyStackGivesPlaceholders();
    void pushAfterUndoDropsRedoPart();
    void limitDropsOldest();
    void undoRedoTexts();
    void clearEmpties();

    // The model's entry points, fed by its booking operations.
    void storeWithoutHistory();
    void undoRedoAdd();
    void refusedReplayKeepsItsStep();
    void undoRedoUpdate();
    void undoRedoDelete();
    void failedOperationsRecordNothing();
    void storeKeepsFiftyChanges();
    void pushUndoFromCaller();

    // What hangs on a booking, references gone since, stale entries.
    void deleteUndoBringsBackWhatHungOnTheBooking();
    void undoOfAnAddTellsWhatItWouldDelete();
    void goneReferenceDropsTheEntry_data();
    void goneReferenceDropsTheEntry();
    void mergedGuestIsFollowed();
    void splitDropsTheSplitBookingsEntries();
    void entryOfAGoneBookingIsNotDone();
};

// QTest calls this slot once, before the first test.
void TestBookingUndoStack::initTestCase()
{
    // Test mode points QStandardPaths at separate test folders, so a store that asks it for a path
    // stays out of the user's own data. It has to be on before the first DataStore is built.
    QStandardPaths::setTestModeEnabled(true);
}

void TestBookingUndoStack::emptyStackGivesPlaceholders()
{
    BookingUndoStack stack(50);
    QVERIFY(!stack.canUndo());
    QVERIFY(!stack.canRedo());
    QCOMPARE(stack.undoText(), QString());
    QCOMPARE(stack.redoText(), QString());

    // With nothing to undo the stack returns a placeholder entry with action 1, the text "Fehler"
    // and a default booking with id 0. Callers that need to know beforehand ask canUndo().
    const BookingUndoEntry u = stack.undo();
    QCOMPARE(u.action, 1);
    QCOMPARE(u.description, QStringLiteral("Fehler"));
    QCOMPARE(u.before.id, 0);
    const BookingUndoEntry r = stack.redo();
    QCOMPARE(r.action, 1);
    QCOMPARE(r.description, QStringLiteral("Fehler"));
    // The index points at the entry the next undo takes, and -1 means there is none. The two empty
    // calls must not have moved it.
    QCOMPARE(stack.index(), -1);
}

void TestBookingUndoStack::pushAfterUndoDropsRedoPart()
{
    BookingUndoStack stack(50);
    stack.push(entry("A"));
    stack.push(entry("B"));
    stack.push(entry("C"));
    // Each undo returns the entry at the index and steps down by one. After C and B the index is
    // 0, on A, with B and C left to redo.
    QCOMPARE(stack.undo().description, QStringLiteral("C"));
    QCOMPARE(stack.undo().description, QStringLiteral("B"));
    QVERIFY(stack.canRedo());
    stack.push(entry("D"));
    // The push first cuts off B and C behind the index and then appends D. A and D remain, so the
    // count is 2 and the index 1.
    QCOMPARE(stack.count(), 2);
    QCOMPARE(stack.index(), 1);
    QVERIFY(!stack.canRedo());
    QCOMPARE(stack.undo().description, QStringLiteral("D"));
    QCOMPARE(stack.undo().description, QStringLiteral("A"));
    QVERIFY(!stack.canUndo());
    // Both entries are undone and the index is -1, so redo starts again with the oldest one.
    QCOMPARE(stack.redo().description, QStringLiteral("A"));
}

void TestBookingUndoStack::limitDropsOldest()
{
    BookingUndoStack stack(50);
    for (int i = 1; i <= 51; ++i)
        stack.push(BookingUndoEntry(BookingUndoEntry::Added, Booking(), bookingWithId(i),
                                    QString::number(i)));
    // The 51st push goes over the limit of 50 and pushes out the entry at the front. The newest
    // entry therefore sits at 49, not 50.
    QCOMPARE(stack.count(), 50);
    QCOMPARE(stack.index(), 49);
    int undone = 0;
    int last = 0;
    while (stack.canUndo()) {
        // An Added entry carries its booking in after. Undo runs from newest to oldest, so last
        // ends up with the id of the oldest entry still held.
        last = stack.undo().after.id;
        ++undone;
    }
    QCOMPARE(undone, 50);
    QCOMPARE(last, 2); // entry 1 was dropped
    QCOMPARE(stack.undo().description, QStringLiteral("Fehler"));
}

void TestBookingUndoStack::undoRedoTexts()
{
    BookingUndoStack stack(50);
    stack.push(entry("erste"));
    stack.push(entry("zweite"));
    // undoText() describes the entry the next undo would take, redoText() the one the next redo
    // would take. Either is empty when there is no such entry.
    QCOMPARE(stack.undoText(), QStringLiteral("zweite"));
    QCOMPARE(stack.redoText(), QString());
    stack.undo();
    QCOMPARE(stack.undoText(), QStringLiteral("erste"));
    QCOMPARE(stack.redoText(), QStringLiteral("zweite"));
    stack.undo();
    QCOMPARE(stack.undoText(), QString());
    QCOMPARE(stack.redoText(), QStringLiteral("erste"));
}

void TestBookingUndoStack::clearEmpties()
{
    BookingUndoStack stack(50);
    stack.push(entry("A"));
    stack.push(entry("B"));
    // One undo leaves A to undo and B to redo, so clear() has to empty both sides.
    stack.undo();
    stack.clear();
    QCOMPARE(stack.count(), 0);
    QCOMPARE(stack.index(), -1);
    QVERIFY(!stack.canUndo());
    QVERIFY(!stack.canRedo());
}

// A fresh store has an empty history. The service answers with its own texts for this case, one
// for undo and one for redo, not with the stack's "Fehler", and touches no booking.
void TestBookingUndoStack::storeWithoutHistory()
{
    DataStore store;
    QVERIFY(!store.bookingService().canUndo());
    QVERIFY(!store.bookingService().canRedo());
    QCOMPARE(store.bookingService().undoText(), QString());
    QCOMPARE(store.bookingService().redoText(), QString());
    const BookingUndoEntry u = store.bookingService().undo().entry;
    QCOMPARE(u.description, QStringLiteral("Nichts zum Rückgängig machen"));
    QCOMPARE(u.action, 1);
    QCOMPARE(store.bookingService().redo().entry.description, QStringLiteral("Nichts zum Wiederholen"));
    QCOMPARE(store.bookingCount(), 0);
}

void TestBookingUndoStack::undoRedoAdd()
{
    DataStore store;
    Booking b = Fixtures::stay(4, QDate(2025, 3, 1), 3);
    const int id = store.bookingService().addBooking(b);
    QVERIFY(store.bookingService().canUndo());
    QVERIFY(!store.bookingService().undoText().isEmpty());

    // Undoing an add deletes the booking. The entry that comes back is the one recorded by the
    // add, so its action is still Added and the booking is in after.
    const BookingUndoEntry undone = store.bookingService().undo().entry;
    QCOMPARE(undone.action, int(BookingUndoEntry::Added));
    QCOMPARE(undone.after.id, id);
    QVERIFY(!store.bookingService().bookingById(id));
    // Applying the undo recorded nothing: the redo part is still there.
    QVERIFY(!store.bookingService().canUndo());
    QVERIFY(store.bookingService().canRedo());
    // The text does not depend on direction: the step is called the same whether it waits to be
    // undone or redone.
    QCOMPARE(store.bookingService().redoText(), undone.description);

    store.bookingService().redo();
    QVERIFY(store.bookingService().bookingById(id));
    // Redo puts the recorded booking back under its old id. Its access code has to be the one it
    // had, not a newly made one.
    QCOMPARE(store.bookingService().bookingById(id)->portal_access_code, b.portal_access_code);
    QVERIFY(store.bookingService().canUndo());
    QVERIFY(!store.bookingService().canRedo());
}

// A step back through someone else's change is the model's write like any
// other: refused to a person who may not change bookings, and kept.
void TestBookingUndoStack::refusedReplayKeepsItsStep()
{
    // Refuses edits in each area with a fixed text that the test can find again in the result.
    class ReadOnly : public EditGate
    {
    public:
        QString refusal(EditArea) const override { return QStringLiteral("Nur Lesen"); }
    };
    DataStore store;
    Booking b = Fixtures::stay(4, QDate(2025, 3, 1), 3);
    const int id = store.bookingService().addBooking(b);
    // The gate goes in after the add, which would otherwise be refused as well and leave nothing
    // to undo.
    EditGate::install(store, std::make_unique<ReadOnly>());

    const BookingUndoResult result = store.bookingService().undo();
    // A refusal comes back as applied == false with the gate's own text as message. The booking is
    // untouched and the entry stays on the undo side.
    QVERIFY(!result.applied);
    QCOMPARE(result.message, QStringLiteral("Nur Lesen"));
    QVERIFY(store.bookingService().bookingById(id));
    QVERIFY(store.bookingService().canUndo());

    // Installing null takes the gate away. The same step now goes through, which shows that the
    // refused attempt had not used it up.
    EditGate::install(store, nullptr);
    QVERIFY(store.bookingService().undo().applied);
    QVERIFY(!store.bookingService().bookingById(id));
}

void TestBookingUndoStack::undoRedoUpdate()
{
    DataStore store;
    Booking b = Fixtures::stay(4, QDate(2025, 3, 1), 3);
    const int id = store.bookingService().addBooking(b);
    // bookingById() points into the store, so the edits are made on a copy. Writing through the
    // pointer would overwrite the old state before updateBooking() runs.
    Booking changed = *store.bookingService().bookingById(id);
    changed.notes = QStringLiteral("Spätanreise");
    changed.status = BookingStatus::CheckedIn;
    QVERIFY(store.bookingService().updateBooking(changed));

    // The whole earlier booking is written back, so notes and status both return in one step.
    store.bookingService().undo();
    QCOMPARE(store.bookingService().bookingById(id)->notes, QString());
    QCOMPARE(store.bookingService().bookingById(id)->status, BookingStatus::Confirmed);
    QVERIFY(store.bookingService().canUndo()); // the add is still there
    store.bookingService().redo();
    QCOMPARE(store.bookingService().bookingById(id)->notes, QStringLiteral("Spätanreise"));
    QCOMPARE(store.bookingService().bookingById(id)->status, BookingStatus::CheckedIn);
}

void TestBookingUndoStack::undoRedoDelete()
{
    DataStore store;
    Booking first = Fixtures::stay(4, QDate(2025, 3, 1), 3);
    Booking second = Fixtures::stay(5, QDate(2025, 3, 2), 2);
    // The first booking stays throughout, so the counts of 1 and 2 show that delete, undo and redo
    // touch the second one only.
    store.bookingService().addBooking(first);
    const int id = store.bookingService().addBooking(second);
    QVERIFY(store.bookingService().deleteBooking(id));
    QCOMPARE(store.bookingCount(), 1);

    const BookingUndoEntry undone = store.bookingService().undo().entry;
    QCOMPARE(undone.action, int(BookingUndoEntry::Deleted));
    QVERIFY(store.bookingService().bookingById(id)); // back with its old id
    QCOMPARE(store.bookingService().bookingById(id)->room_id, 5);
    QCOMPARE(store.bookingCount(), 2);
    store.bookingService().redo();
    QVERIFY(!store.bookingService().bookingById(id));
    QCOMPARE(store.bookingCount(), 1);
}

// A change is recorded only if it took place. An update or delete of an unknown id returns false
// and leaves the history empty.
void TestBookingUndoStack::failedOperationsRecordNothing()
{
    DataStore store;
    Booking unknown = Fixtures::stay(4, QDate(2025, 3, 1), 2);
    unknown.id = 4711;
    QVERIFY(!store.bookingService().updateBooking(unknown));
    QVERIFY(!store.bookingService().deleteBooking(4711));
    QVERIFY(!store.bookingService().canUndo());

    Booking b = Fixtures::stay(4, QDate(2025, 3, 1), 2);
    store.bookingService().addBooking(b);
    // Clearing the history forgets the step but leaves the booking it had added.
    store.bookingService().clearUndo();
    QVERIFY(!store.bookingService().canUndo());
    QVERIFY(!store.bookingService().canRedo());
    QCOMPARE(store.bookingCount(), 1);
}

void TestBookingUndoStack::storeKeepsFiftyChanges()
{
    DataStore store;
    for (int i = 0; i < 51; ++i) {
        // Rooms 4 to 54, one for each booking, so no two of them share a room on the same date.
        Booking b = Fixtures::stay(4 + i, QDate(2025, 3, 1), 1);
        store.bookingService().addBooking(b);
    }
    int undone = 0;
    while (store.bookingService().canUndo()) {
        store.bookingService().undo();
        ++undone;
    }
    // Of 51 adds the first fell out of the history. The remaining 50 can be undone, which leaves
    // exactly that first booking in the store.
    QCOMPARE(undone, 50);
    QCOMPARE(store.bookingCount(), 1); // the oldest change is beyond reach
    QCOMPARE(store.bookingService().undo().entry.description, QStringLiteral("Nichts zum Rückgängig machen"));
}

void TestBookingUndoStack::pushUndoFromCaller()
{
    DataStore store;
    Booking b = Fixtures::stay(4, QDate(2025, 3, 1), 2);
    store.bookingService().addBooking(b);
    // addBooking() has written the new id into b, so b.id finds the stored booking. The copy has
    // to be taken before the store is changed below.
    Booking before = *store.bookingService().bookingById(b.id);
    Booking after = before;
    after.notes = QStringLiteral("von außen");
    // A caller that changed a booking behind the model's back records it.
    *store.bookingService().bookingById(b.id) = after;
    // Writing through the pointer records nothing, so the caller supplies both states itself. Undo
    // and redo write back just these copies.
    store.bookingService().pushUndo(BookingUndoEntry(BookingUndoEntry::ChangedOther, before, after,
                                    QStringLiteral("manuell")));
    QCOMPARE(store.bookingService().undoText(), QStringLiteral("manuell"));
    QCOMPARE(store.bookingService().undo().entry.description, QStringLiteral("manuell"));
    QCOMPARE(store.bookingService().bookingById(b.id)->notes, QString());
    QCOMPARE(store.bookingService().redoText(), QStringLiteral("manuell")); // undo recorded nothing
    store.bookingService().redo();
    QCOMPARE(store.bookingService().bookingById(b.id)->notes, QStringLiteral("von außen"));
}

// Deleting a booking also takes its payments, services and further guests, and an offer loses its
// link. The entry has to hold all of this, since the booking alone would come back without them.
void TestBookingUndoStack::deleteUndoBringsBackWhatHungOnTheBooking()
{
    DataStore store;
    // The companion is a guest record of its own; only the link to the booking is expected to go
    // and come back with it.
    Guest companion;
    companion.last_name = QStringLiteral("Begleiter");
    const int companionId = store.guestService().addGuest(companion);
    Booking b = Fixtures::stay(4, QDate(2025, 3, 1), 3);
    const int id = store.bookingService().addBooking(b);
    Payment payment;
    payment.booking_id = id;
    payment.setAmount(120.0);
    store.records().addPayment(payment);
    Service service;
    service.booking_id = id;
    service.description = QStringLiteral("Frühstück");
    store.records().addService(service);
    BookingGuest further;
    further.booking_id = id;
    further.guest_id = companionId;
    store.guestService().addBookingGuest(further);
    Offer offer;
    offer.booking_id = id;
    const int offerId = store.documents().addOffer(offer);
    Confirmation confirmation;
    confirmation.booking_id = id;
    const int confirmationId = store.documents().addConfirmation(confirmation);
    Invoice invoice;
    invoice.booking_id = id;
    store.invoicing().addInvoice(invoice);

    // QVERIFY and QCOMPARE return from the function they stand in. Inside this lambda a failed
    // check by default ends the lambda alone: the test counts as failed but goes on with the next
    // step.
    auto everythingIsBack = [&] {
        QVERIFY(store.bookingService().bookingById(id));
        QCOMPARE(store.records().paymentsForBooking(id).size(), 1);
        // The sum is checked beside the count, so a payment restored without its amount would
        // show.
        QCOMPARE(store.records().totalPaidForBooking(id), 120.0);
        QCOMPARE(store.records().servicesForBooking(id).size(), 1);
        QCOMPARE(store.guestService().bookingGuestsForBooking(id).size(), 1);
        // The offer and the confirmation are looked up by their own ids, so they have to be the
        // same records, linked to the booking again.
        QCOMPARE(store.documents().offerById(offerId)->booking_id, id);
        QCOMPARE(store.documents().confirmationById(confirmationId)->booking_id, id);
        QCOMPARE(store.invoicing().invoicesForBooking(id).size(), 1);
    };
    auto everythingIsGone = [&] {
        QVERIFY(!store.bookingService().bookingById(id));
        QVERIFY(store.records().paymentsForBooking(id).isEmpty());
        QVERIFY(store.records().servicesForBooking(id).isEmpty());
        QVERIFY(store.guestService().bookingGuestsForBooking(id).isEmpty());
        // An offer outlives its booking: it can still be found by id, with booking_id set to 0.
        QCOMPARE(store.documents().offerById(offerId)->booking_id, 0);
        QVERIFY(store.invoicing().invoicesForBooking(id).isEmpty());
    };

    QVERIFY(store.bookingService().deleteBooking(id));
    everythingIsGone();
    QVERIFY(store.bookingService().undo().applied);
    everythingIsBack();
    // Redo deletes it all again, and a second undo still has it all.
    QVERIFY(store.bookingService().redo().applied);
    everythingIsGone();
    QVERIFY(store.bookingService().undo().applied);
    everythingIsBack();
}

void TestBookingUndoStack::undoOfAnAddTellsWhatItWouldDelete()
{
    DataStore store;
    Booking b = Fixtures::stay(4, QDate(2025, 3, 1), 3);
    const int id = store.bookingService().addBooking(b);
    // Right after the add nothing hangs on the booking, so undoing it would cost nothing further.
    QVERIFY(store.bookingService().undoLoss().isEmpty());
    // These records are added after the booking and are no part of the state recorded with it.
    // Undoing the add would still delete them, and that is what undoLoss() reports.
    for (double amount : {50.0, 30.0}) {
        Payment payment;
        payment.booking_id = id;
        payment.setAmount(amount);
        store.records().addPayment(payment);
    }
    Service service;
    service.booking_id = id;
    store.records().addService(service);

    // Asking for the loss changes nothing. It looks at the next undo step and counts what its
    // booking has now, here two payments and one service.
    const BookingUndoLoss loss = store.bookingService().undoLoss();
    QCOMPARE(loss.bookingId, id);
    QCOMPARE(loss.payments, 2);
    QCOMPARE(loss.services, 1);
    // Nothing has been undone yet, so there is no redo step that could lose anything.
    QVERIFY(store.bookingService().redoLoss().isEmpty());

    QVERIFY(store.bookingService().undo().applied);
    QVERIFY(!store.bookingService().bookingById(id));
    QVERIFY(store.records().paymentsForBooking(id).isEmpty());
    // What the undo took with it comes back with the redo.
    QVERIFY(store.bookingService().redo().applied);
    // 50 and 30 make 80, so both payments are back with their amounts.
    QCOMPARE(store.records().totalPaidForBooking(id), 80.0);
    QCOMPARE(store.records().servicesForBooking(id).size(), 1);
}

void TestBookingUndoStack::goneReferenceDropsTheEntry_data()
{
    // The kind picks the branch that creates and removes the record. The message keeps its %1
    // because the record's id is known only once the test has saved it.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("deleted agent") << "agent" << "Den Vermittler #%1 gibt es nicht mehr.";
    QTest::newRow("deleted package") << "package" << "Das Paket #%1 gibt es nicht mehr.";
    QTest::newRow("deleted group") << "group" << "Die Buchungsgruppe #%1 gibt es nicht mehr.";
    QTest::newRow("deleted guest") << "guest" << "Den Gast #%1 gibt es nicht mehr.";
}

void TestBookingUndoStack::goneReferenceDropsTheEntry()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    DataStore store;
    int recordId = 0;
    // A pointer to the id member of Booking lets the same steps below serve all four kinds of
    // reference.
    int Booking::*field = nullptr;
    std::function<void()> removeRecord;
    if (kind == QLatin1String("agent")) {
        Agent agent;
        agent.name = QStringLiteral("Reisebüro");
        recordId = store.reference().saveAgent(agent);
        field = &Booking::agent_id;
        // The removal is only prepared here and runs later, once the history holds the reference.
        // It captures by reference, so store and recordId must still exist at that point, as they
        // do within this function.
        removeRecord = [&] { QVERIFY(store.reference().deleteAgent(recordId)); };
    } else if (kind == QLatin1String("package")) {
        Package package;
        package.name = QStringLiteral("Wellness");
        recordId = store.records().addPackage(package);
        field = &Booking::package_id;
        removeRecord = [&] { QVERIFY(store.records().deletePackage(recordId)); };
    } else if (kind == QLatin1String("group")) {
        BookingGroup group;
        group.name = QStringLiteral("Hochzeit");
        recordId = store.records().saveBookingGroup(group);
        field = &Booking::group_id;
        removeRecord = [&] { QVERIFY(store.records().deleteBookingGroup(recordId)); };
    } else {
        // The last row, "guest", ends up here; a new kind needs its own branch above.
        Guest guest;
        guest.last_name = QStringLiteral("Weg");
        recordId = store.guestService().addGuest(guest);
        field = &Booking::guest_id;
        removeRecord = [&] { QVERIFY(store.guestService().deleteGuest(recordId)); };
    }
    // 0 stands for no reference in these fields, so an id of 0 would make linking and unlinking
    // the same thing.
    QVERIFY(recordId > 0);
    Booking b = Fixtures::stay(4, QDate(2025, 3, 1), 3);
    const int id = store.bookingService().addBooking(b);
    Booking linked = *store.bookingService().bookingById(id);
    // The history grows to three entries: add, link, unlink. After the unlink the booking itself
    // no longer names the record, so only the history still does when it is removed.
    linked.*field = recordId;
    QVERIFY(store.bookingService().updateBooking(linked));
    Booking unlinked = linked;
    unlinked.*field = 0;
    // The note changes in the same step, which makes it visible further down whether the undo was
    // carried out in part.
    unlinked.notes = QStringLiteral("ohne");
    QVERIFY(store.bookingService().updateBooking(unlinked));
    removeRecord();

    // Undoing the unlink would point the booking at the removed record.
    const BookingUndoResult result = store.bookingService().undo();
    QVERIFY(!result.applied);
    // Only the start is compared, so the message may go on after the sentence about the missing
    // record. On failure the full text is printed.
    QVERIFY2(result.message.startsWith(message.arg(recordId)), qPrintable(result.message));
    const Booking *stored = store.bookingService().bookingById(id);
    // An undo that cannot be done in full is not done at all: the link stays 0 and the note stays
    // "ohne".
    QCOMPARE(stored->*field, 0);
    QCOMPARE(stored->notes, QStringLiteral("ohne"));
    // The entry is dropped, not kept for a redo; the older ones stay.
    QVERIFY(!store.bookingService().canRedo());
    QVERIFY(store.bookingService().canUndo());
}

// When two guest records are merged, the history has to move along with the bookings. Otherwise
// its entries would still name the guest that was merged away.
void TestBookingUndoStack::mergedGuestIsFollowed()
{
    DataStore store;
    Guest kept;
    kept.last_name = QStringLiteral("Maier");
    const int keptId = store.guestService().addGuest(kept);
    Guest twin;
    twin.last_name = QStringLiteral("Maier");
    const int twinId = store.guestService().addGuest(twin);
    Booking b = Fixtures::stay(4, QDate(2025, 3, 1), 3);
    // Both the add and the later note change are recorded with the twin's id.
    b.guest_id = twinId;
    const int id = store.bookingService().addBooking(b);
    Booking changed = *store.bookingService().bookingById(id);
    changed.notes = QStringLiteral("Allergie");
    QVERIFY(store.bookingService().updateBooking(changed));
    // The first guest stays and takes over the bookings of the second.
    QVERIFY(store.guestService().mergeGuests(keptId, twinId));
    QCOMPARE(store.bookingService().bookingById(id)->guest_id, keptId);

    const BookingUndoResult result = store.bookingService().undo();
    QVERIFY(result.applied);
    QCOMPARE(store.bookingService().bookingById(id)->notes, QString());
    // The undone state was recorded with twinId, yet the booking comes back with keptId. Only the
    // note goes back to what it was.
    QCOMPARE(store.bookingService().bookingById(id)->guest_id, keptId);
    QVERIFY(store.bookingService().undo().applied); // the add
    // The add is replayed from its recorded booking, so that copy must name the kept guest too.
    QVERIFY(store.bookingService().redo().applied);
    QCOMPARE(store.bookingService().bookingById(id)->guest_id, keptId);
}

// A split replaces one booking by two parts. Entries about the undivided booking no longer fit
// either part and are removed, while those of other bookings stay.
void TestBookingUndoStack::splitDropsTheSplitBookingsEntries()
{
    DataStore store;
    // Added first, so its entry lies at the bottom: other added, b added, b changed. The split has
    // to take out the upper two and leave this one.
    Booking other = Fixtures::stay(5, QDate(2025, 3, 1), 2);
    const int otherId = store.bookingService().addBooking(other);
    Booking b = Fixtures::stay(4, QDate(2025, 3, 1), 4);
    const int id = store.bookingService().addBooking(b);
    Booking changed = *store.bookingService().bookingById(id);
    changed.notes = QStringLiteral("vor der Teilung");
    QVERIFY(store.bookingService().updateBooking(changed));
    const auto parts = store.bookingService().splitBooking(id, QDateTime(QDate(2025, 3, 3), QTime(12, 0)));
    // A positive id shows that the split took place; the checks below rest on it.
    QVERIFY(parts.first.id > 0);

    // Only the other booking's entry is left.
    QCOMPARE(store.bookingService().undoText(), QStringLiteral("Buchung #%1 angelegt").arg(otherId));
    QVERIFY(store.bookingService().undo().applied);
    QVERIFY(!store.bookingService().canUndo());
    // The other booking and the two parts made three. The undo removes just the other one.
    QCOMPARE(store.bookingCount(), 2);
    QVERIFY(store.bookingService().bookingById(parts.first.id));
    QVERIFY(store.bookingService().bookingById(parts.second.id));
}

void TestBookingUndoStack::entryOfAGoneBookingIsNotDone()
{
    DataStore store;
    Booking b = Fixtures::stay(4, QDate(2025, 3, 1), 2);
    const int id = store.bookingService().addBooking(b);
    // Both states are copied while the booking exists, since the pointer into the store is of no
    // use after the delete.
    const Booking before = *store.bookingService().bookingById(id);
    Booking after = before;
    after.notes = QStringLiteral("von außen");
    QVERIFY(store.bookingService().deleteBooking(id));
    // The delete has recorded an entry of its own, whose undo would bring the booking back.
    // Clearing the history leaves the pushed entry as the only step.
    store.bookingService().clearUndo();
    // A caller's entry for a booking that is gone by the time of the undo.
    store.bookingService().pushUndo(
        BookingUndoEntry(BookingUndoEntry::ChangedOther, before, after, QStringLiteral("manuell")));

    const BookingUndoResult undone = store.bookingService().undo();
    // A change can be undone only on a booking that exists. The step is not applied, and the
    // message names both the booking and the dropped entry.
    QVERIFY(!undone.applied);
    QCOMPARE(undone.message, QStringLiteral("Die Buchung #%1 gibt es nicht mehr. "
                                            "Der Eintrag „manuell“ wurde aus dem Verlauf entfernt.")
                                 .arg(id));
    QVERIFY(!store.bookingService().canUndo());
    // The entry is gone from both sides, so it can be neither tried again nor redone. The count of
    // 0 shows that the booking was not created anew from the recorded state.
    QVERIFY(!store.bookingService().canRedo());
    QCOMPARE(store.bookingCount(), 0);
}

QUELMONT_TEST_GUILESS_MAIN(TestBookingUndoStack)
#include "TestBookingUndoStack.moc"
