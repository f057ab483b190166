/*
 * Opens the guest management window from the menus, the dashboard, the guest dock and the booking
 * editor, and checks that it works on the main window's current model. The tests build their own
 * main window, attach the prompt recorder and put guests straight into the model before they act
 * on widgets. Other tests follow a saved card and a deletion into the data file, replace the whole
 * model under an open window, and close the main window with unsaved changes. Answers to prompts
 * are set in the recorder before the step that asks.
 */
#include "app/bookingcommands.h"
#include "app/guestwindows.h"
#include "app/mainwindow.h"
#include "booking_ui/bookingdialog.h"
#include "masterdata_ui/guestmanagementwindow.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "persistence/jsonpersistence.h"
#include "support/testmain.h"

#include "../booking_ui/promptrecorder.h"
#include "support/testappdata.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeView>

// The guest management window as the main window and the booking editor
// open it.
class TestMainWindowGuests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commandsOpenTheWindow_data();
    void commandsOpenTheWindow();
    void dockDoubleClickOpensTheGuest();
    void savesAndDeletionsReachTheDataFile();
    void bookingEditorChoosesMainContactInTheWindow();
    void windowFollowsReplacedModel();
    void closingAsksTheGuestWindowFirst();

private:
    static QString dataFile()
    {
        // Worked out on each call, because the location depends on the test mode that initTestCase
        // switches on.
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/quelmon_data.json");
    }
    static QList<GuestManagementWindow *> guestWindows(QWidget &parent)
    {
        // Searches the whole object tree below the parent, so it finds a guest window only if its
        // opener made it a descendant.
        return parent.findChildren<GuestManagementWindow *>();
    }
    static QAction *menuEntry(QMainWindow &window, const QString &menu, const QString &entry);
    int addGuest(DataStore &store, const QString &first, const QString &last);

    // Made anew in init() and dropped in cleanup(), so neither recorded prompts nor leftover
    // answers pass from one test or data row to the next. The windows are local to the tests and
    // are gone before the recorder is.
    std::unique_ptr<PromptRecorder> prompts;
};

void TestMainWindowGuests::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestMainWindowGuests::init()
{
    TestSupport::clearAppData();
    QSettings(QStringLiteral("QuelmontOstrel"), QStringLiteral("WindowState")).clear();
    prompts = std::make_unique<PromptRecorder>();
}

void TestMainWindowGuests::cleanup()
{
    prompts.reset();
}

QAction *TestMainWindowGuests::menuEntry(QMainWindow &window, const QString &menu, const QString &entry)
{
    for (QAction *menuAction : window.menuBar()->actions()) {
        // Labels are compared exactly, and entries without a menu are skipped. Submenus are not
        // searched.
        if (menuAction->text() != menu || !menuAction->menu())
            continue;
        for (QAction *action : menuAction->menu()->actions()) {
            if (action->text() == entry)
                return action;
        }
    }
    // Null for an unknown menu or entry; the caller has to check before triggering.
    return nullptr;
}

int TestMainWindowGuests::addGuest(DataStore &store, const QString &first, const QString &last)
{
    Guest guest;
    guest.first_name = first;
    guest.last_name = last;
    // The returned id is what the tests use later to select or look up the guest.
    return store.guestService().addGuest(guest);
}

void TestMainWindowGuests::commandsOpenTheWindow_data()
{
    // An empty menu means that the entry names a button in the window instead of a menu action.
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("entry");
    QTest::newRow("Bearbeiten / Neuer Gast") << QStringLiteral("Bearbeiten") << QStringLiteral("Neuer Gast");
    QTest::newRow("Verwaltung / Gäste verwalten") << QStringLiteral("Verwaltung") << QStringLiteral("Gäste verwalten");
    QTest::newRow("Listen / Alle Gäste") << QStringLiteral("Listen") << QStringLiteral("Alle Gäste");
    QTest::newRow("dashboard + Gast") << QString() << QStringLiteral("+ Gast");
    QTest::newRow("guest dock") << QString() << QStringLiteral("Neuer Gast");
}

void TestMainWindowGuests::commandsOpenTheWindow()
{
    QFETCH(QString, menu);
    QFETCH(QString, entry);
    MainWindow window;
    prompts->attach(&window);
    addGuest(*window.dataStore(), QStringLiteral("Anna"), QStringLiteral("Muster"));
    if (!menu.isEmpty()) {
        QAction *action = menuEntry(window, menu, entry);
        QVERIFY(action);
        action->trigger();
    } else {
        QPushButton *button = nullptr;
        // A button counts if its text or its tooltip matches, so one that shows only an icon can
        // be found as well. With several matches the last one is pressed.
        for (QPushButton *candidate : window.findChildren<QPushButton *>()) {
            if (candidate->text() == entry || candidate->toolTip() == entry)
                button = candidate;
        }
        QVERIFY(button);
        button->click();
    }
    const QList<GuestManagementWindow *> opened = guestWindows(window);
    // Exactly one: a command must not open the window twice.
    QCOMPARE(opened.size(), 1);
    GuestManagementWindow *guests = opened.first();
    QVERIFY(guests->isVisible());
    // It has a parent and is still a window of its own, not a widget embedded in the main window.
    QVERIFY(guests->isWindow());
    // The window deletes itself when closed, so a pointer to it must not be used after that.
    QVERIFY(guests->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(guests->windowTitle(), QStringLiteral("Gästeverwaltung / TSE Status - TSE nicht verfügbar"));
    // One row for the one guest added above shows that the table reads the main window's store.
    QCOMPARE(guests->findChild<QTableView *>(QStringLiteral("guestTable"))->model()->rowCount(), 1);
    QVERIFY(prompts->requests.isEmpty()); // no "not available yet"
}

void TestMainWindowGuests::dockDoubleClickOpensTheGuest()
{
    MainWindow window;
    prompts->attach(&window);
    addGuest(*window.dataStore(), QStringLiteral("Anna"), QStringLiteral("Muster"));
    // With two guests, a window that merely selects the first one would fail the test.
    const int ben = addGuest(*window.dataStore(), QStringLiteral("Ben"), QStringLiteral("Berger"));
    auto *tree = window.findChild<QDockWidget *>(QStringLiteral("guests_dock"))->findChild<QTreeView *>();
    QModelIndex item;
    for (int i = 0; i < tree->model()->rowCount(); ++i) {
        // The row is found by the guest id in the user role, so the order and the text of the list
        // do not matter.
        if (tree->model()->index(i, 0).data(Qt::UserRole).toInt() == ben)
            item = tree->model()->index(i, 0);
    }
    QVERIFY(item.isValid());
    // The signal is sent directly, which needs no shown window and no mouse position.
    emit tree->doubleClicked(item);
    QCOMPARE(guestWindows(window).size(), 1);
    GuestManagementWindow *guests = guestWindows(window).first();
    QCOMPARE(guests->currentGuest(), ben);
    // The guest is selected without narrowing the list: nothing was typed into the search field.
    QCOMPARE(guests->findChild<QLineEdit *>(QStringLiteral("guestSearchField"))->text(), QString());
}

void TestMainWindowGuests::savesAndDeletionsReachTheDataFile()
{
    // Declared outside the block because the id is still needed once the store that created it is
    // gone. The same guest is then opened by this id from the loaded file.
    int anna = 0;
    {
        // A separate store writes the data file before the main window exists, so the window has
        // something to load.
        DataStore store;
        Room room;
        room.name = QStringLiteral("Zimmer 1");
        store.reference().addRoom(room);
        anna = addGuest(store, QStringLiteral("Anna"), QStringLiteral("Muster"));
        // The folder may be missing after init() has cleared the application data, and the save
        // needs it.
        QDir().mkpath(QFileInfo(dataFile()).path());
        QVERIFY(JsonPersistence::saveToFile(store, dataFile()));
    }
    MainWindow window;
    prompts->attach(&window);
    window.initializeData();
    // Both conditions are polled with the event loop running, since loading need not be finished
    // when initializeData() returns.
    QTRY_COMPARE(window.dataStore()->guestCount(), 1);
    QTRY_VERIFY(window.isDataReady());
    GuestManagementWindow *guests = window.findChild<GuestWindows *>()->openGuestManagementWindow(anna);
    QVERIFY(guests);
    // Saving the card writes the data file through the main window's save.
    for (QLineEdit *edit : guests->findChildren<QLineEdit *>()) {
        // The town field is recognised by its placeholder text.
        if (edit->placeholderText() == QStringLiteral("Ort"))
            edit->setText(QStringLiteral("Seestadt"));
    }
    // Without a pending change the save below would prove nothing.
    QVERIFY(guests->hasPendingChanges());
    guests->saveCurrentGuest();
    // The file may only be read once the save has finished, or the old content could still be
    // there.
    window.waitForPendingSaves();
    QFile file(dataFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("Seestadt"));
    // Closed so that the same object can open the file again and read what the deletion wrote.
    file.close();

    // The deletion asks for confirmation, so the answer must be ready beforehand.
    prompts->answers = {QMessageBox::Yes};
    guests->onDeleteSelectedGuest();
    window.waitForPendingSaves();
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The town occurred only on the deleted guest, so its absence shows that the deletion was
    // written.
    QVERIFY(!file.readAll().contains("Seestadt"));
}

void TestMainWindowGuests::bookingEditorChoosesMainContactInTheWindow()
{
    MainWindow window;
    prompts->attach(&window);
    Room room;
    room.name = QStringLiteral("Zimmer 1");
    window.dataStore()->reference().addRoom(room);
    const int anna = addGuest(*window.dataStore(), QStringLiteral("Anna"), QStringLiteral("Muster"));
    QString shownContact;
    QString guestWindowTitle;
    // Starts as true, the failing value, so the test cannot pass if the guest window never opens.
    bool addToBookingShown = true;
    // Queued before newBooking(), which blocks in the modal editor; the editor's event loop then
    // runs this code.
    QTimer::singleShot(0, &window, [&] {
        auto *editor = qobject_cast<BookingDialog *>(QApplication::activeModalWidget());
        // Without an editor the strings stay empty and the comparisons after the call fail.
        if (!editor)
            return;
        editor->findChild<QPushButton *>(QStringLiteral("mainContactButton"))->click();
        // Looked up below the editor and not below the main window: a modal dialog blocks other
        // windows, but not its own children.
        GuestManagementWindow *guests = editor->findChild<GuestManagementWindow *>();
        if (guests) {
            guestWindowTitle = guests->windowTitle();
            // The editor is modal; its child window takes the input all the same.
            addToBookingShown = false;
            for (QPushButton *button : guests->findChildren<QPushButton *>())
                addToBookingShown = addToBookingShown || (button->text().startsWith(QStringLiteral("Zur Buchung"))
                                                          && button->isVisible());
            // The guest has to be selected first, as the button hands over the current selection.
            guests->selectGuestById(anna);
            for (QPushButton *button : guests->findChildren<QPushButton *>()) {
                if (button->text() == QStringLiteral("Auswählen"))
                    QTest::mouseClick(button, Qt::LeftButton);
            }
        }
        // Read while the editor is still open, to see that the choice arrived there.
        shownContact = editor->mainContact().first_name + QLatin1Char(' ') + editor->mainContact().last_name;
        // Ends the modal loop so that newBooking() returns; the booking itself is not wanted.
        editor->reject();
    });
    window.findChild<BookingCommands *>()->newBooking();
    QCOMPARE(guestWindowTitle, QStringLiteral("Gast auswählen"));
    QVERIFY(!addToBookingShown); // a new booking has no id to add a guest to
    QCOMPARE(shownContact, QStringLiteral("Anna Muster"));
}

void TestMainWindowGuests::windowFollowsReplacedModel()
{
    MainWindow window;
    prompts->attach(&window);
    addGuest(*window.dataStore(), QStringLiteral("Anna"), QStringLiteral("Muster"));
    GuestManagementWindow *guests = window.findChild<GuestWindows *>()->openGuestManagementWindow(0);
    auto *table = guests->findChild<QTableView *>(QStringLiteral("guestTable"));
    QCOMPARE(table->model()->rowCount(), 1);
    // A plain pointer only while the new model is being filled. Ownership passes to the window in
    // setDataStore(), and later changes go through window.dataStore().
    auto *next = new DataStore;
    addGuest(*next, QStringLiteral("Ben"), QStringLiteral("Berger"));
    addGuest(*next, QStringLiteral("Clara"), QStringLiteral("Zimmer"));
    window.setDataStore(std::unique_ptr<DataStore>(next));
    // Two rows, not three: the old guest is gone and the new model has replaced the old one. This
    // is checked without waiting, so the table must follow at once.
    QCOMPARE(table->model()->rowCount(), 2);
    // Changes of the new model reach the window.
    addGuest(*window.dataStore(), QStringLiteral("Dora"), QStringLiteral("Weg"));
    // Polled, since a change in the model may reach the table only through the event loop.
    QTRY_COMPARE(table->model()->rowCount(), 3);
}

void TestMainWindowGuests::closingAsksTheGuestWindowFirst()
{
    MainWindow window;
    prompts->attach(&window);
    window.show();
    const int anna = addGuest(*window.dataStore(), QStringLiteral("Anna"), QStringLiteral("Muster"));
    GuestManagementWindow *guests = window.findChild<GuestWindows *>()->openGuestManagementWindow(anna);
    for (QLineEdit *edit : guests->findChildren<QLineEdit *>()) {
        // Changing the town leaves the card with unsaved changes, which is what makes the guest
        // window ask on closing.
        if (edit->placeholderText() == QStringLiteral("Ort"))
            edit->setText(QStringLiteral("Seestadt"));
    }
    // Cancel must stop the main window from closing, and the guest window stays open with its
    // edits.
    prompts->answers = {QMessageBox::Cancel};
    QVERIFY(!window.close());
    QCOMPARE(prompts->lastText(), QStringLiteral("Möchten Sie die Änderungen am Gast speichern?"));
    QVERIFY(guests->isVisible());
    prompts->answers = {QMessageBox::Yes};
    window.close();
    // Yes saves the card on the way out, so the town has reached the model. The store can still be
    // read because the main window lives on the stack and is not destroyed by close().
    QCOMPARE(window.dataStore()->guestService().guestById(anna)->city, QStringLiteral("Seestadt"));
}

QUELMONT_TEST_MAIN(TestMainWindowGuests)
#include "TestMainWindowGuests.moc"
