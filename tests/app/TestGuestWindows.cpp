// The guest windows without the main window: the entries open one window
// on the current model, its saves and deletions go through the window's
// save, closing stops at a window that keeps unsaved input, deleting by
// list position asks first, and the booking editor gets only a chosen guest.

#include "app/appcontext.h"
#include "app/guestwindows.h"
#include "booking_ui/guestchooser.h"
#include "fixtures/stays.h"
#include "masterdata_ui/guestmanagementwindow.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "support/testmain.h"

#include "../ui/promptrecorder.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTranslator>

namespace {

// A house with two guests and the handler on a plain window that counts
// the saves and status refreshes it is asked for.
struct GuestScene {
    // Declared first and so destroyed last: the window and the guest windows below it go while the
    // model still exists.
    AppContext context;
    QWidget window;
    PromptRecorder prompts{&window};
    GuestWindows *guests = nullptr;
    int saves = 0;
    int statusUpdates = 0;
    // The id of the guest the tests work on. Anna is added first and so has list position 0,
    // although "Berger" would come before "Muster" by name.
    int anna = 0;

    GuestScene()
    {
        context.setModel(std::make_shared<DataStore>());
        Guest first = Fixtures::namedGuest(QStringLiteral("Anna"), QStringLiteral("Muster"));
        Guest second = Fixtures::namedGuest(QStringLiteral("Ben"), QStringLiteral("Berger"));
        anna = store().guestService().addGuest(first);
        store().guestService().addGuest(second);
        WindowHooks hooks;
        hooks.window = &window;
        // Counts the call and reports success: the first one makes saves 1, and 1 > 0 is true.
        hooks.save = [this] { return ++saves > 0; };
        guests = new GuestWindows(context, hooks, {[this] { ++statusUpdates; }});
    }
    DataStore &store() { return *context.model(); }
    // Finds only windows below the scene's own window, so one opened for a different parent does
    // not show up here.
    QList<GuestManagementWindow *> opened() const { return window.findChildren<GuestManagementWindow *>(); }
};

// Finds the field by its German placeholder, which is why the catalogue must be installed before.
// The text is only entered, not saved, and leaves the card with a pending change.
void typeCity(GuestManagementWindow *window, const QString &city)
{
    for (QLineEdit *edit : window->findChildren<QLineEdit *>()) {
        if (edit->placeholderText() == QStringLiteral("Ort"))
            edit->setText(city);
    }
}

} // namespace

class TestGuestWindows : public QObject
{
    Q_OBJECT

private slots:
    // The German catalogue, for the singular of the booking count.
    void initTestCase()
    {
        // The translator is a member because installTranslator() does not take ownership: the
        // object must live until it is removed after the last test.
        QVERIFY(m_german.load(QStringLiteral(":/translations/Quelmont_de.qm")));
        QCoreApplication::installTranslator(&m_german);
    }
    void cleanupTestCase() { QCoreApplication::removeTranslator(&m_german); }

    void entriesOpenOneWindowOnTheModel_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("shortcut");
        // An empty key sequence stands for an entry without a shortcut, so a stray one on the
        // other two entries would fail as well.
        QTest::newRow("new guest") << 0 << "Neuer Gast" << QKeySequence(Qt::CTRL | Qt::Key_G);
        QTest::newRow("manage") << 1 << "Gäste verwalten" << QKeySequence();
        QTest::newRow("all guests") << 2 << "Alle Gäste" << QKeySequence();
    }

    void entriesOpenOneWindowOnTheModel()
    {
        QFETCH(int, entry);
        GuestScene scene;
        QAction *action = QList<QAction *>{scene.guests->newGuestAction(), scene.guests->manageGuestsAction(),
                                           scene.guests->allGuestsAction()}
                              .at(entry);
        // QTEST compares with the column of that name in the current data row, so these two values
        // need no QFETCH.
        QTEST(action->text(), "text");
        QTEST(action->shortcut(), "shortcut");
        action->trigger();
        QCOMPARE(scene.opened().size(), 1);
        GuestManagementWindow *window = scene.opened().first();
        QVERIFY(window->isWindow() && window->isVisible());
        QCOMPARE(window->findChild<QTableView *>(QStringLiteral("guestTable"))->model()->rowCount(), 2);
        // 0 means that no guest is chosen: the entries open the window on the list and not on a
        // particular card.
        QCOMPARE(window->currentGuest(), 0);
        QVERIFY(scene.prompts.requests.isEmpty());
    }

    void nothingOpensWithoutAModel()
    {
        AppContext context;
        QWidget window;
        WindowHooks hooks;
        hooks.window = &window;
        GuestWindows guests(context, hooks, {});
        // The context never got a model. The direct call must return nothing even for a concrete
        // id, and the menu entry must do no more than that.
        QVERIFY(!guests.openGuestManagementWindow(1));
        guests.newGuestAction()->trigger();
        QVERIFY(window.findChildren<GuestManagementWindow *>().isEmpty());
    }

    void windowEditsAreSaved()
    {
        GuestScene scene;
        GuestManagementWindow *window = scene.guests->openGuestManagementWindow(scene.anna);
        QCOMPARE(window->currentGuest(), scene.anna);
        typeCity(window, QStringLiteral("Seestadt"));
        window->saveCurrentGuest();
        QCOMPARE(scene.store().guestService().guestById(scene.anna)->city, QStringLiteral("Seestadt"));
        QCOMPARE(scene.saves, 1);
        // A saved card is written to the file but leaves the status alone; the deletion below does
        // both, which takes the counts to 2 and 1.
        QCOMPARE(scene.statusUpdates, 0);

        // Set before the call, because the question comes up and is answered while the deletion
        // runs.
        scene.prompts.answers = {QMessageBox::Yes};
        window->onDeleteSelectedGuest();
        QVERIFY(!scene.store().guestService().guestById(scene.anna));
        QCOMPARE(scene.saves, 2);
        QCOMPARE(scene.statusUpdates, 1);
    }

    // The answer to the window's question about its unsaved card.
    void closeStopsAtAWindowThatStaysOpen_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("city");
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << QString();
        QTest::newRow("discard") << int(QMessageBox::No) << true << QString();
        QTest::newRow("save") << int(QMessageBox::Yes) << true << QStringLiteral("Seestadt");
    }

    void closeStopsAtAWindowThatStaysOpen()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        GuestScene scene;
        GuestManagementWindow *clean = scene.guests->openGuestManagementWindow(0);
        // A second window beside the first, not the same one again: after "cancel" this one stays
        // visible while the other is gone.
        GuestManagementWindow *edited = scene.guests->openGuestManagementWindow(scene.anna);
        typeCity(edited, QStringLiteral("Seestadt"));
        // One answer is enough, as the untouched window has nothing to ask. Cancel must also turn
        // the result of closeGuestWindows() to false, so that a caller can stop.
        scene.prompts.answers = {QMessageBox::StandardButton(answer)};
        QCOMPARE(scene.guests->closeGuestWindows(), closed);
        QCOMPARE(scene.prompts.lastText(), QStringLiteral("Möchten Sie die Änderungen am Gast speichern?"));
        QVERIFY(!clean->isVisible());
        QCOMPARE(edited->isVisible(), !closed);
        // Only "save" carries the typed city into the store; after "cancel" and "discard" the
        // guest's city is still empty.
        QTEST(scene.store().guestService().guestById(scene.anna)->city, "city");
        if (closed)
            QVERIFY(scene.guests->closeGuestWindows()); // nothing left to ask
    }

    void deleteGuestAsksFirst_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("bookings");
        // Answers in the order the questions appear. The titles column lists every box shown,
        // including the closing "Erfolg", which needs no answer here.
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("bookingQuestion");
        QTest::addColumn<bool>("removed");
        const QString gone = QStringLiteral("Gast löschen");
        const QString hasBookings = QStringLiteral("Gast hat Buchungen");
        const QString keep = QStringLiteral("\nDie Buchungen bleiben erhalten, aber der Gast wird entfernt.");
        QTest::newRow("declined") << 0 << 0 << QList<int>{QMessageBox::No} << QStringList{gone} << QString() << false;
        QTest::newRow("no bookings") << 0 << 0 << QList<int>{QMessageBox::Yes} << QStringList{gone, "Erfolg"} << QString()
                                     << true;
        // Agreeing to the first question is not enough when there are bookings: the second one can
        // still stop the deletion. One and two bookings also check the singular "Buchung" against
        // the plural.
        QTest::newRow("one booking, kept")
            << 0 << 1 << QList<int>{QMessageBox::Yes, QMessageBox::No} << QStringList{gone, hasBookings}
            << "Der Gast 'Muster, Anna' hat 1 Buchung. Trotzdem löschen?" + keep << false;
        QTest::newRow("two bookings, deleted")
            << 0 << 2 << QList<int>{QMessageBox::Yes, QMessageBox::Yes} << QStringList{gone, hasBookings, "Erfolg"}
            << "Der Gast 'Muster, Anna' hat 2 Buchungen. Trotzdem löschen?" + keep << true;
        // Two guests occupy positions 0 and 1, so 2 is just past the end. No box may appear, and
        // the prepared Yes stays unused.
        QTest::newRow("outside the list") << 2 << 0 << QList<int>{QMessageBox::Yes} << QStringList() << QString() << false;
    }

    void deleteGuestAsksFirst()
    {
        QFETCH(int, position);
        QFETCH(int, bookings);
        QFETCH(QList<int>, answers);
        QFETCH(QString, bookingQuestion);
        QFETCH(bool, removed);
        GuestScene scene;
        // Makes sure that position 0 really is Anna, since the data rows name the guest by
        // position and the checks below by id.
        QCOMPARE(scene.store().guests().at(0).id, scene.anna);
        QList<int> stays;
        for (int i = 0; i < bookings; ++i) {
            // Starts are three days apart and each stay lasts two, so they do not overlap: 1 to 3
            // March, then 4 to 6 March.
            Booking stay = Fixtures::stay(0, QDate(2027, 3, 1 + 3 * i), 2);
            stay.guest_id = scene.anna;
            stays << scene.store().bookingService().addBooking(stay);
        }
        for (int answer : std::as_const(answers))
            scene.prompts.answers << QMessageBox::StandardButton(answer);
        scene.guests->deleteGuest(position);
        QTEST(scene.prompts.titles(), "titles");
        // The booking question is the second box. The titles were compared first, and a mismatch
        // there ends the test, so the entry at index 1 exists by now.
        if (!bookingQuestion.isEmpty())
            QCOMPARE(scene.prompts.requests.at(1).text, bookingQuestion);
        // guestById() gives a null pointer for a guest that is gone, hence the negation.
        QCOMPARE(!scene.store().guestService().guestById(scene.anna), removed);
        // A declined deletion must not write the file.
        QCOMPARE(scene.saves, removed ? 1 : 0);
        // The bookings stay, with their guest id.
        for (int id : std::as_const(stays))
            QCOMPARE(scene.store().bookingService().bookingById(id)->guest_id, scene.anna);
    }

    // The editor's main contact comes from an explicit choice, either
    // "Auswählen" or adding the guest to the editor's booking; a save of the
    // card hands nothing back.
    void chooserHandsBackTheChosenGuest_data()
    {
        QTest::addColumn<int>("bookingId");
        QTest::addColumn<QString>("button");
        // Booking id 0 stands for a booking not stored yet and gives the plain button; a real id
        // gives the one naming the booking by its label. The 7 need not exist in the store.
        QTest::newRow("choose") << 0 << "Auswählen";
        QTest::newRow("add to booking") << 7 << "Zur Buchung 'Zimmer 1' hinzufügen";
    }

    void chooserHandsBackTheChosenGuest()
    {
        QFETCH(int, bookingId);
        QFETCH(QString, button);
        GuestScene scene;
        // A bare widget in the editor's place. Being declared after the scene, it is destroyed
        // first, together with the chooser below it, while the store is still there.
        QWidget editor;
        // The chooser opens below this widget and not below the scene's window, so the recorder
        // has to be attached here too.
        scene.prompts.attach(&editor);
        GuestChooser::Request request;
        request.store = &scene.store();
        request.editor = &editor;
        request.bookingId = bookingId;
        request.bookingLabel = QStringLiteral("Zimmer 1");
        QList<int> chosen;
        scene.context.bookingWindows().guestChooser(request, [&chosen](const Guest &guest) { chosen << guest.id; });
        auto *window = editor.findChild<GuestManagementWindow *>();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Gast auswählen"));
        window->selectGuestById(scene.anna);
        typeCity(window, QStringLiteral("Seestadt"));
        window->saveCurrentGuest();
        // Checked between the save and the click, so the id that arrives later can only come from
        // the button.
        QVERIFY(chosen.isEmpty());
        QCOMPARE(scene.saves, 0); // the editor's own save writes the file
        QPushButton *press = nullptr;
        for (QPushButton *candidate : window->findChildren<QPushButton *>()) {
            if (candidate->text() == button)
                press = candidate;
        }
        // Without a button of the expected text the pointer is still null, and the click below
        // must not be reached.
        QVERIFY(press);
        press->click();
        // Comparing the whole list also rules out a second call for the same click.
        QCOMPARE(chosen, QList<int>{scene.anna});
        QVERIFY(scene.opened().isEmpty()); // none of the handler's windows
    }

private:
    QTranslator m_german;
};

QUELMONT_TEST_MAIN(TestGuestWindows)
#include "TestGuestWindows.moc"
