#include <QtTest>

#include "model/bookingundostack.h"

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
    void emptyStackGivesPlaceholders();
    void pushAfterUndoDropsRedoPart();
    void limitDropsOldest();
    void undoRedoTexts();
    void clearEmpties();
};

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

QTEST_GUILESS_MAIN(TestBookingUndoStack)
#include "TestBookingUndoStack.moc"
