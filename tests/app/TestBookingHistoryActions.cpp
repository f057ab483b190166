// Undo and redo without the main window: the entries name the step and
// follow the history, a step saves through the window, and an account that
// may not edit bookings gets both disabled.

#include "app/appcontext.h"
#include "app/bookinghistoryactions.h"
#include "fixtures/stays.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "support/testmain.h"
#include "users/user.h"

#include "../ui/promptrecorder.h"

#include <QAction>
#include <QTest>
#include <QWidget>

class TestBookingHistoryActions : public QObject
{
    Q_OBJECT

private slots:
    void entriesFollowTheHistory()
    {
        AppContext context;
        context.setModel(std::make_shared<DataStore>());
        QWidget window;
        PromptRecorder prompts(&window);
        int saves = 0;
        QStringList status;
        WindowHooks hooks;
        hooks.window = &window;
        // Counts the saves and reports success each time, so a step is never held up by a failed
        // save.
        hooks.save = [&saves] { return ++saves > 0; };
        hooks.showStatus = [&status](const QString &text, int) { status << text; };
        BookingHistoryActions history(context, hooks);
        // Compared with the platform's standard undo key, not with a fixed combination.
        QCOMPARE(history.undoAction()->shortcut(), QKeySequence(QKeySequence::Undo));
        QVERIFY(!history.undoAction()->isEnabled());

        Booking booking = Fixtures::stay(0, QDate(2026, 7, 1), 2);
        context.model()->bookingService().addBooking(booking);
        // The booking was added past the actions, straight through the service, so the entries are
        // brought up to date by hand before they are read.
        history.update();
        QVERIFY(history.undoAction()->isEnabled());
        QVERIFY(history.undoAction()->text().startsWith(QStringLiteral("Rückgängig: ")));
        // Without a step to redo the entry shows the bare word; with one, a colon and the name of
        // the step follow, as checked after the undo.
        QCOMPARE(history.redoAction()->text(), QStringLiteral("Wiederholen"));

        history.undo();
        QCOMPARE(context.model()->bookingCount(), 0);
        QCOMPARE(saves, 1);
        QVERIFY(status.last().startsWith(QStringLiteral("Rückgängig: ")));
        history.update();
        QVERIFY(!history.undoAction()->isEnabled());
        QVERIFY(history.redoAction()->text().startsWith(QStringLiteral("Wiederholen: ")));
        history.redo();
        QCOMPARE(context.model()->bookingCount(), 1);

        // Nothing left to redo: told in the status line, nothing saved.
        history.redo();
        QCOMPARE(status.last(), QStringLiteral("Nichts zum Wiederholen"));
        // One save for the undo and one for the redo that had a step.
        QCOMPARE(saves, 2);

        User reader;
        reader.role = User::ReadOnly;
        // The redone booking is still there to be undone, so only the role can disable the entry.
        // The manager gets it back without any new step, which shows that the history outlives the
        // change of user.
        history.applyUser(reader);
        QVERIFY(!history.undoAction()->isEnabled());
        User manager;
        manager.role = User::Manager;
        history.applyUser(manager);
        QVERIFY(history.undoAction()->isEnabled());
    }
};

QUELMONT_TEST_MAIN(TestBookingHistoryActions)
#include "TestBookingHistoryActions.moc"
