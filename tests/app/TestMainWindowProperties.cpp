/*
 * Opens the property and price windows from the main window, edits in them and checks what reaches
 * the data file. The dialogs are modal, so each test registers its handler with onNextModal()
 * before it triggers the menu entry or button, and the handler must close the dialog for the test
 * to go on. Saving runs in the background; onDisk() therefore waits for it and loads the file into
 * a separate store, so that values held only in memory can't pass for saved ones.
 */
#include "app/mainwindow.h"
#include "masterdata_ui/pricemanagementdialog.h"
#include "masterdata_ui/objectmanagementwindow.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "persistence/asyncdatasaver.h"
#include "persistence/jsonpersistence.h"
#include "support/testmain.h"

#include "../masterdata_ui/dialogtesting.h"
#include "menulookup.h"
#include "support/testappdata.h"

#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

namespace {

using TestSupport::dataFile;

// The model as the data file on disk holds it now.
std::unique_ptr<DataStore> onDisk(MainWindow &window)
{
    // Without this wait the file could still hold the state before the last edit.
    window.waitForPendingSaves();
    auto store = std::make_unique<DataStore>();
    JsonPersistence::loadFromFile(*store, dataFile());
    return store;
}


} // namespace

class TestMainWindowProperties : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void commandsOpenTheWindowsOnTheirPage();
    void typingIsSavedOnceWhenItPauses();
    void closingSavesWhatIsStillWaiting();
    void savedPricesReachTheDataFile();

};

void TestMainWindowProperties::initTestCase()
{
    // Names and test mode come first because the application data path that init() clears and
    // creates is derived from them.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
}

void TestMainWindowProperties::init()
{
    // Runs before each test, so properties and rooms saved by one test don't turn up in the next
    // one's window.
    TestSupport::clearAppData();
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    QSettings(QStringLiteral("Quelmont"), QStringLiteral("QuelmontQt")).clear();
}

// Both menu entries open the same window class and differ only in the tab shown: 0 for
// "Objektverwaltung", 1 for "Alle Zimmer". The price window is opened from a button instead.
void TestMainWindowProperties::commandsOpenTheWindowsOnTheirPage()
{
    MainWindow window;
    struct Road {
        std::function<void()> press;
        int page;
    };
    const QList<Road> roads{
        {[&window] { menuEntry(window, "Verwaltung", "Objektverwaltung")->trigger(); }, 0},
        {[&window] { menuEntry(window, "Listen", "Alle Zimmer")->trigger(); }, 1},
    };
    for (const Road &road : roads) {
        // Stays -1 if the handler never ran, which matches neither expected page.
        int page = -1;
        // Capturing the local by reference is fine here: press() comes back only after the dialog
        // has closed, while page still exists.
        onNextModal<ObjectManagementWindow>(this, [&page](ObjectManagementWindow *dialog) {
            page = dialog->findChild<QTabWidget *>()->currentIndex();
            buttonWithText(dialog, QStringLiteral("Schließen"))->click();
        });
        road.press();
        QCOMPARE(page, road.page);
    }

    bool opened = false;
    onNextModal<PriceManagementDialog>(this, [&opened](PriceManagementDialog *dialog) {
        opened = true;
        dialog->reject();
    });
    buttonWithText(&window, QStringLiteral("Preise"))->click();
    QVERIFY(opened);
}

// Checks that a burst of typing leads to a single write, made once the typing stops and not at
// each key.
void TestMainWindowProperties::typingIsSavedOnceWhenItPauses()
{
    MainWindow window;
    Property house;
    house.name = QStringLiteral("Haus");
    window.dataStore()->reference().addProperty(house);
    auto *saver = window.houseFile().findChild<AsyncDataSaver *>();
    // Counts finished saves from here on; the expected totals are 0 straight after typing and 1 at
    // the end.
    QSignalSpy written(saver, &AsyncDataSaver::saveFinished);

    bool typed = false;
    int savedWhileTyping = -1;
    onNextModal<ObjectManagementWindow>(this, [&](ObjectManagementWindow *dialog) {
        QLineEdit *name = editShowing(dialog, QStringLiteral("Haus"));
        name->setFocus();
        // Puts the cursor behind the text and drops any selection, so the keys append to "Haus"
        // instead of replacing it.
        name->end(false);
        QTest::keyClicks(name, QStringLiteral(" am See"));
        typed = name->text() == QStringLiteral("Haus am See");
        // Adds a save still in progress to the finished ones, so a write that has started but not
        // yet ended is noticed too.
        savedWhileTyping = int(written.count()) + int(saver->isBusy());
        // The wait runs the event loop so that the delayed save can start, and the dialog stays
        // open meanwhile. The write is thus due to the pause, not to closing.
        QTest::qWait(1000);
        window.waitForPendingSaves();
        dialog->accept();
    });
    menuEntry(window, "Verwaltung", "Objektverwaltung")->trigger();
    QVERIFY(typed);
    QCOMPARE(savedWhileTyping, 0); // seven keystrokes, no write yet
    QCOMPARE(written.count(), 1);
    const QList<Property> saved = onDisk(window)->properties();
    QVERIFY(!saved.isEmpty());
    QCOMPARE(saved.first().name, QStringLiteral("Haus am See"));
}

// Closes the window right after the keystroke, without the pause that
// typingIsSavedOnceWhenItPauses() allows. The letter must still be in the file afterwards.
void TestMainWindowProperties::closingSavesWhatIsStillWaiting()
{
    MainWindow window;
    Property house;
    house.name = QStringLiteral("Haus");
    window.dataStore()->reference().addProperty(house);
    RoomType type;
    type.name = QStringLiteral("Doppelzimmer");
    window.dataStore()->reference().addRoomType(type);
    Room room;
    room.name = QStringLiteral("Zimmer 1");
    room.room_type_id = type.id;
    room.property_id = house.id;
    const int roomId = window.dataStore()->reference().addRoom(room);

    onNextModal<ObjectManagementWindow>(this, [](ObjectManagementWindow *dialog) {
        // Tab 1 holds the rooms, the same page that "Alle Zimmer" is expected to open.
        dialog->setCurrentTab(1);
        QTest::keyClicks(editShowing(dialog, QStringLiteral("Zimmer 1")), QStringLiteral("a"));
        buttonWithText(dialog, QStringLiteral("Schließen"))->click();
    });
    menuEntry(window, "Listen", "Alle Zimmer")->trigger();
    const auto disk = onDisk(window);
    // Looked up by the id from addRoom(), so the check doesn't depend on the order of rooms in the
    // file.
    const Room *saved = disk->reference().roomById(roomId);
    QVERIFY(saved);
    QCOMPARE(saved->name, QStringLiteral("Zimmer 1a"));
}

void TestMainWindowProperties::savedPricesReachTheDataFile()
{
    MainWindow window;
    RoomType type;
    type.name = QStringLiteral("Doppelzimmer");
    // Added before the dialog opens, so that there is a room type whose price can be edited.
    const int typeId = window.dataStore()->reference().addRoomType(type);

    onNextModal<PriceManagementDialog>(this, [](PriceManagementDialog *dialog) {
        dialog->findChild<QDoubleSpinBox *>()->setValue(79.9);
        buttonWithText(dialog, QStringLiteral("Speichern"))->click();
        // Ends the modal dialog even if "Speichern" leaves it open; otherwise click() on "Preise"
        // would not return.
        dialog->reject();
    });
    buttonWithText(&window, QStringLiteral("Preise"))->click();
    const auto disk = onDisk(window);
    const RoomType *saved = disk->reference().roomTypeById(typeId);
    QVERIFY(saved);
    // The spin box takes a decimal price, the model keeps whole hundredths: 79.9 becomes 7990.
    QCOMPARE(saved->base_price, 7990);
}

QUELMONT_TEST_MAIN(TestMainWindowProperties)
#include "TestMainWindowProperties.moc"
