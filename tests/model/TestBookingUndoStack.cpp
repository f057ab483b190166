#include <QtTest>

#include "fixtures/stays.h"
#include "model/bookingundostack.h"
#include "model/datastore.h"
#include "model/bookingservice.h"

namespace {

Booking bookingWithId(int id)
{
    Booking b;
    b.id = id;
    return b;
}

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
    void undoRedoUpdate();
    void undoRedoDelete();
    void failedOperationsRecordNothing();
    void storeKeepsFiftyChanges();
    void pushUndoFromCaller();
};

void TestBookingUndoStack::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestBookingUndoStack::emptyStackGivesPlaceholders()
{
    BookingUndoStack stack(50);
    QVERIFY(!stack.canUndo());
    QVERIFY(!stack.canRedo());
    QCOMPARE(stack.undoText(), QString());
    QCOMPARE(stack.redoText(), QString());

    const BookingUndoEntry u = stack.undo();
    QCOMPARE(u.action, 1);
    QCOMPARE(u.description, QStringLiteral("Fehler"));
    QCOMPARE(u.before.id, 0);
    const BookingUndoEntry r = stack.redo();
    QCOMPARE(r.action, 1);
    QCOMPARE(r.description, QStringLiteral("Fehler"));
    QCOMPARE(stack.index(), -1);
}

void TestBookingUndoStack::pushAfterUndoDropsRedoPart()
{
    BookingUndoStack stack(50);
    stack.push(entry("A"));
    stack.push(entry("B"));
    stack.push(entry("C"));
    QCOMPARE(stack.undo().description, QStringLiteral("C"));
    QCOMPARE(stack.undo().description, QStringLiteral("B"));
    QVERIFY(stack.canRedo());
    stack.push(entry("D"));
    QCOMPARE(stack.count(), 2);
    QCOMPARE(stack.index(), 1);
    QVERIFY(!stack.canRedo());
    QCOMPARE(stack.undo().description, QStringLiteral("D"));
    QCOMPARE(stack.undo().description, QStringLiteral("A"));
    QVERIFY(!stack.canUndo());
    QCOMPARE(stack.redo().description, QStringLiteral("A"));
}

void TestBookingUndoStack::limitDropsOldest()
{
    BookingUndoStack stack(50);
    for (int i = 1; i <= 51; ++i)
        stack.push(BookingUndoEntry(BookingUndoEntry::Added, Booking(), bookingWithId(i),
                                    QString::number(i)));
    QCOMPARE(stack.count(), 50);
    QCOMPARE(stack.index(), 49);
    int undone = 0;
    int last = 0;
    while (stack.canUndo()) {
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
    stack.undo();
    stack.clear();
    QCOMPARE(stack.count(), 0);
    QCOMPARE(stack.index(), -1);
    QVERIFY(!stack.canUndo());
    QVERIFY(!stack.canRedo());
}

void TestBookingUndoStack::storeWithoutHistory()
{
    DataStore store;
    QVERIFY(!store.bookingService().canUndo());
    QVERIFY(!store.bookingService().canRedo());
    QCOMPARE(store.bookingService().undoText(), QString());
    QCOMPARE(store.bookingService().redoText(), QString());
    const BookingUndoEntry u = store.bookingService().undo();
    QCOMPARE(u.description, QStringLiteral("Nichts zum Rückgängig machen"));
    QCOMPARE(u.action, 1);
    QCOMPARE(store.bookingService().redo().description, QStringLiteral("Nichts zum Wiederholen"));
    QCOMPARE(store.bookingCount(), 0);
}

void TestBookingUndoStack::undoRedoAdd()
{
    DataStore store;
    Booking b = Fixtures::stay(4, QDate(2025, 3, 1), 3);
    const int id = store.bookingService().addBooking(b);
    QVERIFY(store.bookingService().canUndo());
    QVERIFY(!store.bookingService().undoText().isEmpty());

    const BookingUndoEntry undone = store.bookingService().undo();
    QCOMPARE(undone.action, int(BookingUndoEntry::Added));
    QCOMPARE(undone.after.id, id);
    QVERIFY(!store.bookingService().bookingById(id));
    // Applying the undo recorded nothing: the redo part is still there.
    QVERIFY(!store.bookingService().canUndo());
    QVERIFY(store.bookingService().canRedo());
    QCOMPARE(store.bookingService().redoText(), undone.description);

    store.bookingService().redo();
    QVERIFY(store.bookingService().bookingById(id));
    QCOMPARE(store.bookingService().bookingById(id)->portal_access_code, b.portal_access_code);
    QVERIFY(store.bookingService().canUndo());
    QVERIFY(!store.bookingService().canRedo());
}

void TestBookingUndoStack::undoRedoUpdate()
{
    DataStore store;
    Booking b = Fixtures::stay(4, QDate(2025, 3, 1), 3);
    const int id = store.bookingService().addBooking(b);
    Booking changed = *store.bookingService().bookingById(id);
    changed.notes = QStringLiteral("Spätanreise");
    changed.status = BookingStatus::CheckedIn;
    QVERIFY(store.bookingService().updateBooking(changed));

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
    store.bookingService().addBooking(first);
    const int id = store.bookingService().addBooking(second);
    QVERIFY(store.bookingService().deleteBooking(id));
    QCOMPARE(store.bookingCount(), 1);

    const BookingUndoEntry undone = store.bookingService().undo();
    QCOMPARE(undone.action, int(BookingUndoEntry::Deleted));
    QVERIFY(store.bookingService().bookingById(id)); // back with its old id
    QCOMPARE(store.bookingService().bookingById(id)->room_id, 5);
    QCOMPARE(store.bookingCount(), 2);
    store.bookingService().redo();
    QVERIFY(!store.bookingService().bookingById(id));
    QCOMPARE(store.bookingCount(), 1);
}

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
    store.bookingService().clearUndo();
    QVERIFY(!store.bookingService().canUndo());
    QVERIFY(!store.bookingService().canRedo());
    QCOMPARE(store.bookingCount(), 1);
}

void TestBookingUndoStack::storeKeepsFiftyChanges()
{
    DataStore store;
    for (int i = 0; i < 51; ++i) {
        Booking b = Fixtures::stay(4 + i, QDate(2025, 3, 1), 1);
        store.bookingService().addBooking(b);
    }
    int undone = 0;
    while (store.bookingService().canUndo()) {
        store.bookingService().undo();
        ++undone;
    }
    QCOMPARE(undone, 50);
    QCOMPARE(store.bookingCount(), 1); // the oldest change is beyond reach
    QCOMPARE(store.bookingService().undo().description, QStringLiteral("Nichts zum Rückgängig machen"));
}

void TestBookingUndoStack::pushUndoFromCaller()
{
    DataStore store;
    Booking b = Fixtures::stay(4, QDate(2025, 3, 1), 2);
    store.bookingService().addBooking(b);
    Booking before = *store.bookingService().bookingById(b.id);
    Booking after = before;
    after.notes = QStringLiteral("von außen");
    // A caller that changed a booking behind the model's back records it.
    *store.bookingService().bookingById(b.id) = after;
    store.bookingService().pushUndo(BookingUndoEntry(BookingUndoEntry::ChangedOther, before, after,
                                    QStringLiteral("manuell")));
    QCOMPARE(store.bookingService().undoText(), QStringLiteral("manuell"));
    QCOMPARE(store.bookingService().undo().description, QStringLiteral("manuell"));
    QCOMPARE(store.bookingService().bookingById(b.id)->notes, QString());
    QCOMPARE(store.bookingService().redoText(), QStringLiteral("manuell")); // undo recorded nothing
    store.bookingService().redo();
    QCOMPARE(store.bookingService().bookingById(b.id)->notes, QStringLiteral("von außen"));
}

QTEST_GUILESS_MAIN(TestBookingUndoStack)
#include "TestBookingUndoStack.moc"
