/*
 * Drives the real main window through QtTest and checks what a user would see: menus, docks,
 * dashboard cards, status bar and the files written on disk. The tests build a MainWindow of their
 * own, put data into its DataStore directly or through a saved JSON file, trigger a menu action,
 * signal or setter, and then read the widgets back. A shared sample house, dated relative to
 * today, gives the expected figures. Loading and some saving run in the background, so those
 * checks poll or wait instead of comparing at once. Theme, zoom, application proxy and QSettings
 * outlive a single window, which makes the order of tests and their resets matter.
 */
#include "app/accountactions.h"
#include "app/bookingoverviewpanel.h"
#include "app/calendarnavigation.h"
#include "app/bookingcommands.h"
#include "app/mainwindow.h"
#include "app/sidepanels.h"
#include "app/settingsactions.h"
#include "calendar_ui/calendarview.h"
#include "support/testmain.h"

#include "fixtures/stays.h"
#include "model/datastore.h"
#include "model/bookingservice.h"
#include "model/demodata.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "persistence/jsonpersistence.h"
#include "ui/kpicard.h"
#include "ui/settingsnotifier.h"
#include "ui/thememanager.h"
#include "ui/uiscalemanager.h"
#include "users/user.h"

#include "menulookup.h"
#include "overviewbuttons.h"
#include "support/testappdata.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QNetworkProxy>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QBrush>
#include <QTreeView>
#include <QTest>

namespace {

using TestSupport::appDataDir;
using TestSupport::dataFile;

// Collects the entries of the menu whose title matches exactly. Separators come back as "-", so
// they count in the result's size, and a title that matches nothing gives an empty list instead of
// a failure.
QStringList entryTexts(QMainWindow &window, const QString &menuTitle)
{
    QStringList texts;
    for (QAction *menuAction : window.menuBar()->actions()) {
        // A menu bar action need not carry a menu, so the pointer is tested before its actions are
        // walked.
        if (menuAction->text() == menuTitle && menuAction->menu()) {
            for (QAction *action : menuAction->menu()->actions())
                texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
    }
    return texts;
}

// Answers message boxes that pop up during a test, remembering their texts.
class MessageBoxAnswerer : public QObject
{
public:
    // Polling is needed because a modal box blocks the code that opened it. The box runs its own
    // event loop, and this timer still fires inside it. The object must therefore be alive before
    // the box opens and stay in scope until it has closed.
    explicit MessageBoxAnswerer(QMessageBox::StandardButton answer) : m_answer(answer)
    {
        // Connecting to a lambda needs no slot of its own, so the class does without Q_OBJECT.
        // Passing this as context ends the connection together with the object.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // Ticks without an active modal box, or with another kind of modal widget in front, do
            // nothing, so the answerer can idle for as long as the test runs.
            if (!box)
                return;
            // The text is read before the click, since the box may be gone once its event loop has
            // returned. One entry is added per tick that finds a box, so the list's size tells how
            // many boxes were answered.
            texts << box->text();
            // button() gives null when the box lacks the chosen standard button. Rejecting it then
            // still closes the box, where the test would otherwise hang.
            if (QAbstractButton *button = box->button(m_answer))
                button->click();
            else
                box->reject();
        });
        // A tick every 20 ms is short against the timeout of the QTRY macros, so a box is answered
        // well before a waiting check gives up.
        m_timer.start(20);
    }
    QStringList texts;

private:
    // The standard button to press. It is fixed at construction and used for each box that
    // appears.
    QMessageBox::StandardButton m_answer;
    QTimer m_timer;
};

// Ids handed out by the store while the sample house is filled. Tests need them to add further
// bookings to the same rooms and guests; 0 means not filled yet.
struct WindowHouse {
    int roomTypeId = 0;
    int room101 = 0;
    int room102 = 0;
    int room103 = 0;
    int guestIn = 0;
    int guestCancelled = 0;
    int guestTomorrow = 0;
};

// Builds a booking without storing it. Offsets are days from today, so the sample keeps its
// meaning whenever the tests run: -1 and 2 give a stay from yesterday to the day after tomorrow,
// which covers tonight. The price is in cents, so 9000 shows up as 90,00 € on the dashboard.
Booking makeStay(int roomId, int guestId, int fromOffset, int toOffset, BookingStatus status)
{
    const QDate today = QDate::currentDate();
    Booking booking = Fixtures::stay(roomId, today.addDays(fromOffset), today.addDays(toOffset), status);
    booking.guest_id = guestId;
    booking.price_per_night = 9000;
    return booking;
}

// A property with a double room in use today, a room without type or
// building and an inactive room; three guests.
WindowHouse fillHouse(DataStore &store)
{
    // Property and room type are stored first because the rooms refer to them by the ids that
    // storing returns; bookings come last for the same reason. Many expected texts in the tests
    // are derived from this data, so a change here shifts room counts, percentages, sums and tree
    // rows.
    WindowHouse f;
    Property property;
    property.name = QStringLiteral("Haus am See");
    property.color = QStringLiteral("#112233");
    const int propertyId = store.reference().addProperty(property);

    RoomType type;
    type.name = QStringLiteral("Doppelzimmer");
    type.max_capacity = 2;
    f.roomTypeId = store.reference().addRoomType(type);

    Room r101;
    r101.name = QStringLiteral("101");
    r101.room_type_id = f.roomTypeId;
    r101.property_id = propertyId;
    f.room101 = store.reference().addRoom(r101);
    // Without a type this room has no capacity and is shown as "102 (0/0)"; without a property it
    // lands in the group "Sonstige".
    Room r102;
    r102.name = QStringLiteral("102");
    f.room102 = store.reference().addRoom(r102);
    // Inactive, so it counts in the total of rooms but not among those that can be occupied: the
    // status bar reads 2/3 while the occupancy card divides by 2.
    Room r103;
    r103.name = QStringLiteral("103");
    r103.room_type_id = f.roomTypeId;
    r103.is_active = false;
    f.room103 = store.reference().addRoom(r103);

    // The family names are in alphabetical order, Berg, Dorn, Fink, and the guest list test
    // expects them in rows 0, 1 and 2.
    Guest in = Fixtures::namedGuest(QStringLiteral("Anna"), QStringLiteral("Berg"));
    f.guestIn = store.guestService().addGuest(in);
    Guest cancelled = Fixtures::namedGuest(QStringLiteral("Carl"), QStringLiteral("Dorn"));
    f.guestCancelled = store.guestService().addGuest(cancelled);
    Guest tomorrow = Fixtures::namedGuest(QStringLiteral("Eva"), QStringLiteral("Fink"));
    f.guestTomorrow = store.guestService().addGuest(tomorrow);

    // The three stays cover the three cases the figures must tell apart: running today, cancelled
    // and long past, and not yet begun. Just the first one adds to today's occupancy and sum, and
    // none of them arrives today.
    Booking stay = makeStay(f.room101, f.guestIn, -1, 2, BookingStatus::CheckedIn);
    store.bookingService().addBooking(stay);
    Booking old = makeStay(f.room102, f.guestCancelled, -30, -28, BookingStatus::Cancelled);
    store.bookingService().addBooking(old);
    Booking later = makeStay(f.room102, f.guestTomorrow, 1, 3, BookingStatus::Tentative);
    store.bookingService().addBooking(later);
    return f;
}

// Takes the first tree view inside the dock. Neither lookup is checked for null, so the dock and
// its tree must exist by the time this is called.
QTreeView *roomTree(QMainWindow &window)
{
    return window.findChild<QDockWidget *>(QStringLiteral("objects_dock"))->findChild<QTreeView *>();
}

// Works like roomTree on the guest dock and needs the dock to exist in the same way.
QTreeView *guestTree(QMainWindow &window)
{
    return window.findChild<QDockWidget *>(QStringLiteral("guests_dock"))->findChild<QTreeView *>();
}

// What the view shows: rows of its model, their children and texts.
int topLevelCount(QTreeView *tree)
{
    return tree->model()->rowCount();
}

// The index is valid until the model next changes its rows. Tests fetch it again after switching a
// filter or typing a search instead of keeping an old one.
QModelIndex topLevel(QTreeView *tree, int row, int column = 0)
{
    return tree->model()->index(row, column);
}

// The parent must be a valid index: an invalid one has no model, and the call would go through a
// null pointer.
int childCount(const QModelIndex &parent)
{
    return parent.model()->rowCount(parent);
}

// Children are looked up in column 0 under the given parent, which must be valid for the same
// reason as in childCount.
QModelIndex child(const QModelIndex &parent, int row)
{
    return parent.model()->index(row, 0, parent);
}

// An index outside the model yields an empty string, so a missing row reads like an empty cell.
// Tests that expect an empty text therefore check the row count first.
QString text(const QModelIndex &index)
{
    return index.data().toString();
}

// Expects the model to store a QBrush under the role. If no brush is set, the result is the
// default brush's black, so a comparison with a specific colour still fails as it should.
QColor foreground(const QModelIndex &index)
{
    return index.data(Qt::ForegroundRole).value<QBrush>().color();
}

// Lists the rows in model order, so comparing the result checks sorting and grouping as well as
// the number of rows.
QStringList topLevelTexts(QTreeView *tree, int column = 0)
{
    QStringList texts;
    for (int i = 0; i < topLevelCount(tree); ++i)
        texts << text(topLevel(tree, i, column));
    return texts;
}

} // namespace

// QtTest finds the private slots through the meta-object and runs them in the order they are
// declared, with initTestCase once at the start and init before each test. Process-wide state that
// init does not reset carries over from one test to the next.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void showsMenusToolbarsDashboardAndDocks();
    void menuEntriesAndShortcuts();
    void grabbedWindowIsNotBlank();
    void closeSavesDataAndWindowState();
    void closeGuardRefusesCloseButtonOnly();
    void sessionEndSavesDespiteCloseGuard();
    void loadedFileReachesListsAndDashboard();
    void unreadableFileIsNeverOverwritten();
    void offScreenGeometryComesBack();
    void roomTreeGroupsAndFilters();
    void guestListFilters();
    void proxyFromSettings();
    void savedSettingsSetTheProxyAndAnswerTheClientRequest();
    void panelSwitchesKeepTheirOwnState();
    void modeButtonsWorkAsAPair();
    void multiSelectionBarNeedsTwoBookings();
    void monthArrowsMoveTheRange();
    void themeEntryFollowsTheTheme();
    void zoomLimitsAreReported();
    void permissionsFollowTheUser();
    void demoDataKeepTheEnteredCompany();
    void savedSettingsRefreshTheFigures();
    void bookingChangeRefreshesFiguresAndSaves();
    void occupancyFiguresAgreeAndFollowChanges();
};

// Has to run before the first window or path lookup. Test mode moves the standard paths away from
// the user's own files, and the two names are part of those paths. They also decide which store a
// default-constructed QSettings opens.
void TestMainWindow::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
}

// Gives the tests an empty data directory and no remembered geometry or dock state. Without this,
// a file or hidden dock left by one test would be picked up by the next window.
void TestMainWindow::init()
{
    TestSupport::clearAppData();
    QSettings(QStringLiteral("QuelmontOstrel"), QStringLiteral("WindowState")).clear();
}

// Looks at a window that has not been asked to load data, so the counts are zero and the defaults
// of the layout show.
void TestMainWindow::showsMenusToolbarsDashboardAndDocks()
{
    MainWindow window;
    QCOMPARE(window.dataDir(), appDataDir());
    QCOMPARE(window.dataFilePath(), dataFile());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QStringList titles;
    for (QAction *action : window.menuBar()->actions())
        titles << action->text();
    QCOMPARE(titles, (QStringList{"Datei", "Bearbeiten", "Buchungen", "Verwaltung", "Listen",
                                  "Ansicht", "Benutzer", "Hilfe"}));

    auto *commandBar = window.findChild<QToolBar *>(QStringLiteral("commandBar"));
    QVERIFY(commandBar);
    QCOMPARE(commandBar->windowTitle(), QStringLiteral("Hauptwerkzeugleiste"));
    QVERIFY(commandBar->isVisible());
    // The bar exists from the start but stays hidden until several bookings are selected, so it
    // can be found by name although it is not visible.
    auto *multi = window.findChild<QToolBar *>(QStringLiteral("multiSelectBar"));
    QVERIFY(multi);
    QVERIFY(!multi->isVisible());
    QCOMPARE(window.toolBarArea(multi), Qt::TopToolBarArea);

    // Other tests rely on this order too: card 0 holds today's check-ins, card 2 occupied and
    // active rooms with a percentage, card 3 a sum of money. With no rooms the percentage must
    // come out as 0 and not divide by zero.
    const QList<KpiCard *> cards = window.findChildren<KpiCard *>();
    QCOMPARE(cards.size(), 4);
    QCOMPARE(cards.at(0)->captionLabel()->text(), QStringLiteral("Check-ins heute"));
    QCOMPARE(cards.at(2)->valueLabel()->text(), QStringLiteral("0/0  \u00B7  0 %"));
    QCOMPARE(cards.at(3)->valueLabel()->text(), QStringLiteral("0,00 \u20AC"));

    auto *roomDock = window.findChild<QDockWidget *>(QStringLiteral("objects_dock"));
    auto *guestDock = window.findChild<QDockWidget *>(QStringLiteral("guests_dock"));
    QVERIFY(roomDock && guestDock);
    QCOMPARE(roomDock->windowTitle(), QStringLiteral("Objekte"));
    QCOMPARE(guestDock->windowTitle(), QStringLiteral("Gäste"));
    QCOMPARE(window.dockWidgetArea(roomDock), Qt::LeftDockWidgetArea);
    QCOMPARE(window.dockWidgetArea(guestDock), Qt::RightDockWidgetArea);
    // Without the closable feature the dock has no close button of its own, so showing and hiding
    // goes through the window's switches.
    QVERIFY(!(roomDock->features() & QDockWidget::DockWidgetClosable));
    QVERIFY(roomDock->isVisible() && guestDock->isVisible());

    // The calendar took the placeholder's place in the page.
    auto *calendar = window.findChild<QWidget *>(QStringLiteral("calendarView"));
    QVERIFY(calendar);
    QVERIFY(calendar->isVisible());
    // An object given to deleteLater can still be found until its deferred delete event is
    // delivered. Flushing these events makes the next check depend on the removal and not on
    // timing.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!window.findChild<QLabel *>(QStringLiteral("calendarPlaceholder")));

    QCOMPARE(window.statusBar()->currentMessage(),
             QStringLiteral("Zimmer: 0/0 | Gäste: 0 | Buchungen: 0"));
}

// Compares short menus entry by entry and longer ones by size. Separators are part of those sizes,
// so adding one changes the expected number just as a new entry does.
void TestMainWindow::menuEntriesAndShortcuts()
{
    MainWindow window;
    QCOMPARE(entryTexts(window, "Datei"),
             (QStringList{"Neues Projekt", "Öffnen...", "Speichern", "Speichern unter...",
                          "Backup importieren...", "Cloud-Sicherung...", "Backup wiederherstellen...",
                          "-", "Beenden"}));
    QCOMPARE(entryTexts(window, "Bearbeiten"),
             (QStringList{"Suchen...", "Neue Buchung", "Neuer Gast", "Neues Zimmer", "-",
                          "Rückgängig", "Wiederholen", "-", "Einstellungen"}));
    QCOMPARE(entryTexts(window, "Buchungen").size(), 10);
    QVERIFY(menuEntry(window, "Buchungen", "Buchungsdetails"));
    QCOMPARE(entryTexts(window, "Verwaltung").size(), 15);
    QCOMPARE(entryTexts(window, "Listen").size(), 7);
    QCOMPARE(entryTexts(window, "Ansicht").size(), 12);
    QCOMPARE(entryTexts(window, "Benutzer"),
             (QStringList{"Benutzerverwaltung...", "Audit-Log...", "Abmelden"}));
    QCOMPARE(entryTexts(window, "Hilfe"), (QStringList{"Hilfe-Overlay anzeigen", "-", "Über"}));

    QCOMPARE(menuEntry(window, "Bearbeiten", "Neue Buchung")->shortcut(), QKeySequence("Ctrl+B"));
    QCOMPARE(menuEntry(window, "Bearbeiten", "Neues Zimmer")->shortcut(), QKeySequence("Ctrl+R"));
    QCOMPARE(menuEntry(window, "Listen", "Offene Rechnungen")->shortcut(), QKeySequence("Ctrl+Shift+R"));
    QCOMPARE(menuEntry(window, "Buchungen", "Einchecken")->shortcut(), QKeySequence("Ctrl+Shift+I"));
    QCOMPARE(menuEntry(window, "Hilfe", "Hilfe-Overlay anzeigen")->shortcut(), QKeySequence("F1"));
    QCOMPARE(menuEntry(window, "Datei", "Beenden")->shortcut(), QKeySequence(QKeySequence::Quit));
    // A new window has nothing to undo, so the entry starts disabled.
    QVERIFY(!menuEntry(window, "Bearbeiten", "Rückgängig")->isEnabled());
    // The zoom entries only show their keys; the key filter does the work.
    QVERIFY(menuEntry(window, "Ansicht", "Ansicht vergrößern\tStrg++")->shortcut().isEmpty());
}

// A window that failed to paint would give one or very few colours, so counting distinct ones
// detects this without a reference picture.
void TestMainWindow::grabbedWindowIsNotBlank()
{
    MainWindow window;
    // The offscreen screen is smaller than the usual window size.
    window.resize(1400, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage image = window.grab().toImage();
    QVERIFY(!image.isNull());
    // Compared with >= because a screen with a higher pixel ratio gives an image larger than the
    // window's logical size.
    QVERIFY(image.width() >= 1400 && image.height() >= 900);
    // Writes the picture to the current directory for looking at. The result is not checked, so a
    // failed write does not fail the test.
    image.save(QDir::current().filePath(QStringLiteral("mainwindow.png")));

    QSet<QRgb> colours;
    // Sampling every seventh pixel in both directions is enough: at 1400 x 900 that is 200 columns
    // by 129 rows, or 25800 samples.
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    }
    QVERIFY2(colours.size() > 10, qPrintable(QStringLiteral("%1 colours").arg(colours.size())));
}

// Runs two sessions after each other on the same data file: one that adds a room and one that
// changes nothing. The windows live in inner blocks so that each is destroyed before the file is
// examined.
void TestMainWindow::closeSavesDataAndWindowState()
{
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Room room;
        room.name = QStringLiteral("Suite");
        window.dataStore()->reference().addRoom(room);
        QVERIFY(window.close());
    }
    QVERIFY(QFile::exists(dataFile()));
    // A leftover temporary file would mean that the save did not finish by replacing the data
    // file.
    QVERIFY(!QFile::exists(dataFile() + QStringLiteral(".tmp")));
    // Python's parser judges the file independently of the program's own JSON code. It exits with
    // 0 for valid JSON and prints it, so the room's name can be looked for in the output.
    QProcess tool;
    tool.start(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("json.tool"), dataFile()});
    if (!tool.waitForStarted())
        QFAIL("python3 is not installed");
    QVERIFY(tool.waitForFinished());
    QCOMPARE(tool.exitCode(), 0);
    QVERIFY(tool.readAllStandardOutput().contains("\"Suite\""));

    QSettings state(QStringLiteral("QuelmontOstrel"), QStringLiteral("WindowState"));
    QVERIFY(!state.value(QStringLiteral("geometry")).toByteArray().isEmpty());
    QVERIFY(!state.value(QStringLiteral("windowState")).toByteArray().isEmpty());

    // A session that changed nothing leaves the file as it was, though it
    // made its defaults in memory at load.
    const auto bytes = [] {
        // A file that cannot be opened gives an empty array. The file's existence was checked
        // above, so the array kept in saved holds real content.
        QFile file(dataFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray saved = bytes();
    {
        MainWindow window;
        window.show();
        window.initializeData();
        // Loading is asynchronous. Closing before it has finished would skip the very case meant
        // here, where defaults exist in memory but must not count as a change.
        QTRY_VERIFY(window.isDataReady());
        QVERIFY(window.close());
    }
    QCOMPARE(bytes(), saved);
}

void TestMainWindow::closeGuardRefusesCloseButtonOnly()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.dataStore()->setSettings(ModelData::OccupancySettings, {{QStringLiteral("allow_exit_close"), false}});

    // close() returns false when the window ignores the close event. The window must stay open,
    // explain itself in the status bar and leave the disk untouched.
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QCOMPARE(window.statusBar()->currentMessage(),
             QStringLiteral("Beenden über den Schließen-Button ist in den Einstellungen deaktiviert."));
    QVERIFY(!QFile::exists(dataFile()));

    // "Beenden" is the deliberate way out and still saves.
    QAction *quit = menuEntry(window, "Datei", "Beenden");
    QVERIFY(quit);
    // Triggering the action ends in a hidden window and a written file even though the setting
    // still forbids the close button. The two ways out must therefore stay distinguishable when
    // the window handles its close event.
    quit->trigger();
    QVERIFY(!window.isVisible());
    QVERIFY(QFile::exists(dataFile()));
}

// The window is neither shown nor closed here, so the file can come only from the handler for the
// application's end.
void TestMainWindow::sessionEndSavesDespiteCloseGuard()
{
    MainWindow window;
    window.dataStore()->setSettings(ModelData::OccupancySettings, {{QStringLiteral("allow_exit_close"), false}});
    Room room;
    room.name = QStringLiteral("Kammer");
    window.dataStore()->reference().addRoom(room);
    // What the application emits when the program ends without the
    // window's close (session end, quit from elsewhere).
    QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
    QVERIFY(QFile::exists(dataFile()));
    // Reading into a separate store shows that the room reached the disk and not just the window's
    // memory.
    DataStore reread;
    QVERIFY(JsonPersistence::loadFromFile(reread, dataFile()));
    QCOMPARE(reread.roomCount(), 1);
}

void TestMainWindow::loadedFileReachesListsAndDashboard()
{
    {
        DataStore store;
        fillHouse(store);
        // The data directory may be absent after init has cleared it, and the save needs it to
        // exist.
        QDir().mkpath(appDataDir());
        QVERIFY(JsonPersistence::saveToFile(store, dataFile()));
    }
    MainWindow window;
    window.show();
    window.initializeData();
    // The file is read on a pool thread and handed over afterwards.
    QTRY_COMPARE(window.dataStore()->roomCount(), 3);

    // The cards are the same objects before and after the load, so the pointers stay usable while
    // their texts change.
    const QList<KpiCard *> cards = window.findChildren<KpiCard *>();
    // The figures follow the load without a click on "Aktualisieren".
    QTRY_COMPARE(cards.at(2)->valueLabel()->text(), QStringLiteral("1/2  \u00B7  50 %"));
    // Just the stay in 101 runs today, at 9000 cents a night. The tentative one starts tomorrow
    // and the cancelled one is out.
    QCOMPARE(cards.at(3)->valueLabel()->text(), QStringLiteral("90,00 \u20AC"));
    // The first figure is active rooms out of all rooms. Three bookings are stored but 2 are
    // counted, because the cancelled one is left out.
    QTRY_COMPARE(window.statusBar()->currentMessage(),
                 QStringLiteral("Zimmer: 2/3 | Gäste: 3 | Buchungen: 2"));

    auto *info = window.findChild<QDockWidget *>(QStringLiteral("objects_dock"))
                     ->findChildren<QLabel *>()
                     .last();
    // 103 is a double room but inactive, so no free double room is reported. 102 has no type and
    // is counted under "Standard".
    QCOMPARE(info->text(),
             QStringLiteral("Auslastung: 1/2 (50 %)\nDoppelzimmer: 0 frei\nStandard: 1 frei"));
    QVERIFY(info->isVisible());
    QCOMPARE(topLevelTexts(roomTree(window)), (QStringList{"Haus am See", "Sonstige"}));
}

void TestMainWindow::unreadableFileIsNeverOverwritten()
{
    QDir().mkpath(appDataDir());
    {
        // The inner block closes the file, which flushes the text to disk before the window tries
        // to read it.
        QFile file(dataFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{ this is not json");
    }
    MainWindow window;
    window.show();
    // Must exist before the load starts, since the error box appears while the check below is
    // running the event loop.
    MessageBoxAnswerer answerer(QMessageBox::No);
    window.initializeData();
    QTRY_COMPARE(answerer.texts.size(), 1);
    QVERIFY(answerer.texts.first().startsWith(QStringLiteral("Die Datendatei konnte nicht geladen werden")));

    // The unreadable file was set aside before anything could replace it;
    // the empty start then saves into a fresh data file.
    const QStringList aside =
        QDir(appDataDir()).entryList({QStringLiteral("quelmon_data.json.unreadable-*")}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    // Closing saves the empty start. The content is compared afterwards so that a save which
    // touched the set-aside file would be noticed.
    QVERIFY(window.close());
    QFile file(QDir(appDataDir()).filePath(aside.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("{ this is not json"));
}

void TestMainWindow::offScreenGeometryComesBack()
{
    {
        MainWindow first;
        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        // The hidden dock marks the stored layout. The second window has to correct the position
        // and still restore this, so dropping the whole saved state would fail the test.
        first.findChild<QDockWidget *>(QStringLiteral("guests_dock"))->hide();
        first.move(30000, 30000);
        first.saveWindowState();
    }
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // An overlap with the screen is enough, since the exact place the window returns to is not
    // fixed by this test.
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(window.frameGeometry().intersects(available));
    // The stored toolbar and dock state still applies.
    QVERIFY(!window.findChild<QDockWidget *>(QStringLiteral("guests_dock"))->isVisible());
}

void TestMainWindow::roomTreeGroupsAndFilters()
{
    MainWindow window;
    // The store is filled after the window was built, and the explicit refresh brings the tree up
    // to date before it is read.
    fillHouse(*window.dataStore());
    window.findChild<SidePanels *>()->refreshRoomTree();
    QTreeView *tree = roomTree(window);
    QCOMPARE(topLevelTexts(tree), (QStringList{"Haus am See", "Sonstige"}));

    const QModelIndex house = topLevel(tree, 0);
    QVERIFY(tree->isExpanded(house));
    // The group takes its colour from the property's own setting, whereas rooms are coloured by
    // their state.
    QCOMPARE(foreground(house), QColor("#112233"));
    QCOMPARE(childCount(house), 1);
    // The numbers in brackets are today's guests and the capacity of the room type. 101 has one of
    // two places taken and keeps the green of a room with space; 102 has no capacity and appears
    // red.
    QCOMPARE(text(child(house, 0)), QStringLiteral("101 (1/2)"));
    QCOMPARE(foreground(child(house, 0)), QColor(129, 199, 132));
    QVERIFY(child(house, 0).data(Qt::UserRole).isValid());
    const QModelIndex other = topLevel(tree, 1);
    QCOMPARE(text(child(other, 0)), QStringLiteral("102 (0/0)"));
    QCOMPARE(foreground(child(other, 0)), QColor(239, 154, 154));

    auto *dock = window.findChild<QDockWidget *>(QStringLiteral("objects_dock"));
    const QList<QCheckBox *> boxes = dock->findChildren<QCheckBox *>();
    boxes.at(0)->setChecked(true); // only available rooms
    // The availability filter removes 102 but leaves its now empty group standing. The search
    // further down behaves differently and drops groups without a hit.
    QCOMPARE(topLevelCount(tree), 2);
    QCOMPARE(childCount(topLevel(tree, 1)), 0);
    boxes.at(0)->setChecked(false);
    boxes.at(1)->setChecked(true); // inactive rooms too
    // 103 has neither building nor property: it goes under its room type.
    QCOMPARE(topLevelTexts(tree), (QStringList{"Doppelzimmer", "Haus am See", "Sonstige"}));
    // "Doppelzimmer" sorts before the other groups, so the house has moved from row 0 to row 1 and
    // "Sonstige" from row 1 to row 2. The checks below use these new positions.
    QCOMPARE(childCount(topLevel(tree, 0)), 1);
    QCOMPARE(text(child(topLevel(tree, 0), 0)), QStringLiteral("103 (0/2)"));
    QCOMPARE(foreground(child(topLevel(tree, 0), 0)), QColor(120, 120, 120));
    QCOMPARE(childCount(topLevel(tree, 2)), 1);

    // The search looks at room and room-type names, whatever the case.
    dock->findChild<QLineEdit *>()->setText(QStringLiteral("DOPPEL"));
    QCOMPARE(text(child(topLevel(tree, 1), 0)), QStringLiteral("101 (1/2)"));
    QCOMPARE(text(child(topLevel(tree, 0), 0)), QStringLiteral("103 (0/2)"));
    QVERIFY(tree->isExpanded(topLevel(tree, 0)));
    // "see" occurs in the property's name "Haus am See" but in no room or room type, so the tree
    // becomes empty.
    dock->findChild<QLineEdit *>()->setText(QStringLiteral("see"));
    QCOMPARE(topLevelCount(tree), 0);
}

// The columns are name, room and status. The test first reads the unfiltered rows and then applies
// the status filter and the search one at a time.
void TestMainWindow::guestListFilters()
{
    MainWindow window;
    fillHouse(*window.dataStore());
    window.findChild<SidePanels *>()->refreshGuestList();
    QTreeView *tree = guestTree(window);
    QCOMPARE(topLevelCount(tree), 3);
    QCOMPARE(text(topLevel(tree, 0, 0)), QStringLiteral("Berg, Anna"));
    QCOMPARE(text(topLevel(tree, 0, 1)), QStringLiteral("101"));
    QCOMPARE(text(topLevel(tree, 0, 2)), QStringLiteral("Eingecheckt"));
    // Only a booking running today has a status; a cancelled one names no room.
    QCOMPARE(text(topLevel(tree, 1, 1)), QString());
    QCOMPARE(text(topLevel(tree, 2, 1)), QStringLiteral("102"));
    QCOMPARE(text(topLevel(tree, 2, 2)), QString());

    auto *filter = window.findChild<QDockWidget *>(QStringLiteral("guests_dock"))->findChild<QComboBox *>();
    filter->setCurrentText(QStringLiteral("Eingecheckt"));
    QCOMPARE(topLevelTexts(tree), QStringList{"Berg, Anna"});
    // The filter finds this guest by a booking that ended 28 days ago, so it is not limited to
    // stays running today. Fink's tentative stay does not count as "Reserviert", which leaves that
    // list empty.
    filter->setCurrentText(QStringLiteral("Storniert"));
    QCOMPARE(topLevelTexts(tree), QStringList{"Dorn, Carl"});
    filter->setCurrentText(QStringLiteral("Reserviert"));
    QCOMPARE(topLevelCount(tree), 0);
    // The filter goes back to the entry for all guests first, since otherwise the search would
    // work on an already empty list.
    filter->setCurrentText(QStringLiteral("Alle Gäste"));
    window.findChild<QDockWidget *>(QStringLiteral("guests_dock"))
        ->findChild<QLineEdit *>()
        ->setText(QStringLiteral("FIN"));
    QCOMPARE(topLevelTexts(tree), QStringList{"Fink, Eva"});
}

// Settings are given in three steps, and each applies on top of what was stored before: host and
// password, then port and user, then a blank host.
void TestMainWindow::proxyFromSettings()
{
    MainWindow window;
    window.dataStore()->setSettings(ModelData::ProxySettings, {{QStringLiteral("host"), QStringLiteral("  proxy.local ")},
                                          {QStringLiteral("password"), QStringLiteral("Z2VoZWlt")}});
    window.findChild<SettingsActions *>()->applyProxySettings();
    QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    QCOMPARE(proxy.type(), QNetworkProxy::HttpProxy);
    // The host is stored with blanks around it and must arrive trimmed. No port is set yet, so
    // 8080 is used, and without a user name the stored password is not passed on either.
    QCOMPARE(proxy.hostName(), QStringLiteral("proxy.local"));
    QCOMPARE(proxy.port(), quint16(8080));
    QVERIFY(proxy.user().isEmpty());
    QVERIFY(proxy.password().isEmpty());

    window.dataStore()->setSettings(ModelData::ProxySettings, {{QStringLiteral("port"), 3128},
                                          {QStringLiteral("username"), QStringLiteral("anna")}});
    window.findChild<SettingsActions *>()->applyProxySettings();
    proxy = QNetworkProxy::applicationProxy();
    QCOMPARE(proxy.port(), quint16(3128));
    QCOMPARE(proxy.user(), QStringLiteral("anna"));
    // The password was stored in the first step and not given again. It takes effect now because a
    // user name is present, which also shows that setSettings merges keys instead of replacing the
    // group. The proxy receives it in a different form from the stored one.
    QCOMPARE(proxy.password(), QStringLiteral("geheim"));

    // A host of blanks is empty after trimming and switches the proxy off, although port and user
    // are still stored.
    window.dataStore()->setSettings(ModelData::ProxySettings, {{QStringLiteral("host"), QStringLiteral(" ")}});
    window.findChild<SettingsActions *>()->applyProxySettings();
    QCOMPARE(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
}

// The button and the menu entry both act on the dock but do not follow each other's checked state,
// so one of them can disagree with what is shown.
void TestMainWindow::panelSwitchesKeepTheirOwnState()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *roomDock = window.findChild<QDockWidget *>(QStringLiteral("objects_dock"));
    QAction *menuSwitch = menuEntry(window, "Ansicht", "Objekte anzeigen");
    QPushButton *button = nullptr;
    for (QPushButton *candidate : window.findChildren<QPushButton *>()) {
        if (candidate->text() == QLatin1String("Objekte"))
            button = candidate;
    }
    QVERIFY(menuSwitch && button);

    button->click();
    QVERIFY(!roomDock->isVisible());
    QVERIFY(menuSwitch->isChecked());
    // The entry was still checked although the button had hidden the dock. The first trigger
    // unchecks it and the dock stays hidden; the second checks it again and shows the dock, while
    // the button remains unchecked.
    menuSwitch->trigger();
    QVERIFY(!roomDock->isVisible());
    menuSwitch->trigger();
    QVERIFY(roomDock->isVisible());
    QVERIFY(!button->isChecked());

    QAction *toolbarSwitch = menuEntry(window, "Ansicht", "Werkzeugleiste anzeigen");
    toolbarSwitch->trigger();
    QVERIFY(!window.findChild<QToolBar *>(QStringLiteral("commandBar"))->isVisible());
    toolbarSwitch->trigger();
    QVERIFY(window.findChild<QToolBar *>(QStringLiteral("commandBar"))->isVisible());
}

// Exactly one of the two modes is on after each click. Clicking the active button hands over to
// the other one instead of leaving both off.
void TestMainWindow::modeButtonsWorkAsAPair()
{
    MainWindow window;
    window.show();
    QPushButton *select = buttonOutsideOverview(window, QStringLiteral("Auswählen"));
    QPushButton *draw = buttonOutsideOverview(window, QStringLiteral("Einzeichnen"));
    QVERIFY(select && draw);
    QVERIFY(select->isChecked() && !draw->isChecked());
    select->click(); // clicking the checked one switches over
    QVERIFY(!select->isChecked() && draw->isChecked());
    draw->click();
    QVERIFY(select->isChecked() && !draw->isChecked());
    draw->click();
    QVERIFY(!select->isChecked() && draw->isChecked());
}

void TestMainWindow::multiSelectionBarNeedsTwoBookings()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *bar = window.findChild<QToolBar *>(QStringLiteral("multiSelectBar"));
    auto *calendar = window.findChild<CalendarView *>();
    // The signal is emitted from outside in place of a real selection. The store holds no bookings
    // 4 and 9, so the bar must work from the size of the set alone: one id hides it, two show it.
    emit calendar->multiSelectionChanged(QSet<int>{4});
    QVERIFY(!bar->isVisible());
    emit calendar->multiSelectionChanged(QSet<int>{4, 9});
    QVERIFY(bar->isVisible());
    QLabel *label = bar->findChild<QLabel *>();
    QCOMPARE(label->text(), QStringLiteral("2 Buchungen ausgewählt"));
    emit calendar->multiSelectionChanged(QSet<int>{9});
    QVERIFY(!bar->isVisible());
    // Hiding the command bar leaves the multi-selection bar alone.
    emit calendar->multiSelectionChanged(QSet<int>{4, 9});
    menuEntry(window, "Ansicht", "Werkzeugleiste anzeigen")->trigger();
    QVERIFY(bar->isVisible());
}

void TestMainWindow::monthArrowsMoveTheRange()
{
    MainWindow window;
    // The command bar's range, not the booking overview's date window.
    QList<QDateEdit *> fields = window.findChildren<QDateEdit *>();
    fields.removeIf([](QDateEdit *field) { return inOverview(field); });
    QCOMPARE(fields.size(), 2);
    QCOMPARE(fields.at(0)->date(), QDate::currentDate());
    QCOMPARE(fields.at(1)->date(), QDate::currentDate().addMonths(2));
    QCOMPARE(fields.at(0)->displayFormat(), QStringLiteral("dd.MM.yyyy"));

    // 31 January has no counterpart in February, so the step lands on the 28th, with the end two
    // months after that on 28 April. Stepping back gives 28 January: the original 31st is not
    // remembered.
    fields.at(0)->setDate(QDate(2027, 1, 31));
    window.findChild<CalendarNavigation *>()->nextMonth();
    QCOMPARE(fields.at(0)->date(), QDate(2027, 2, 28));
    QCOMPARE(fields.at(1)->date(), QDate(2027, 4, 28));
    window.findChild<CalendarNavigation *>()->previousMonth();
    QCOMPARE(fields.at(0)->date(), QDate(2027, 1, 28));

    menuEntry(window, "Ansicht", "Heute")->trigger();
    QCOMPARE(fields.at(0)->date(), QDate::currentDate());
    QCOMPARE(fields.at(1)->date(), QDate::currentDate().addMonths(2));
}

void TestMainWindow::themeEntryFollowsTheTheme()
{
    // "Dunkler Modus" is ticked exactly while the window is dark, whether
    // the entry or something else switched the theme.
    ThemeManager *theme = ThemeManager::instance();
    // Set before the window is built, so the entry has to pick up the current theme at creation
    // and not just react to later changes.
    theme->setTheme(ThemeManager::Dark);
    MainWindow window;
    QVERIFY(!menuEntry(window, "Ansicht", "Heller Modus"));
    QAction *entry = menuEntry(window, "Ansicht", "Dunkler Modus");
    QVERIFY(entry);
    QVERIFY(entry->isCheckable());
    QVERIFY(entry->isChecked());
    entry->trigger();
    QVERIFY(!theme->isDark());
    QCOMPARE(entry->text(), QStringLiteral("Dunkler Modus"));
    QVERIFY(!entry->isChecked());
    entry->trigger();
    QVERIFY(theme->isDark());
    QCOMPARE(entry->text(), QStringLiteral("Dunkler Modus"));
    QVERIFY(entry->isChecked());

    // Switches the theme past the menu entry, so the tick can follow only if the window listens to
    // the manager. The last call goes back to dark, which the shared manager then keeps for the
    // tests that follow.
    theme->toggleTheme();
    QVERIFY(!entry->isChecked());
    theme->setTheme(ThemeManager::Dark);
    QVERIFY(entry->isChecked());
}

void TestMainWindow::zoomLimitsAreReported()
{
    MainWindow window;
    UiScaleManager *scale = UiScaleManager::instance();
    QAction *zoomIn = menuEntry(window, "Ansicht", "Ansicht vergrößern\tStrg++");
    QAction *reset = menuEntry(window, "Ansicht", "Ansicht zurücksetzen (100 %)\tStrg+0");
    QVERIFY(zoomIn && reset);
    // Ten steps go past the upper limit, so the last ones are refused. The scale must stop at 150
    // and the status bar must say why nothing more happens.
    for (int i = 0; i < 10; ++i)
        zoomIn->trigger();
    QCOMPARE(scale->scalePercent(), 150);
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Maximale Ansicht (150 %) erreicht"));
    // The scale manager is shared by the whole process. Besides testing the entry, the reset keeps
    // later windows from opening at 150 %.
    reset->trigger();
    QCOMPARE(scale->scalePercent(), 100);
}

void TestMainWindow::permissionsFollowTheUser()
{
    MainWindow window;
    QAction *settings = menuEntry(window, "Bearbeiten", "Einstellungen");
    QAction *newBooking = menuEntry(window, "Bearbeiten", "Neue Buchung");
    QAction *users = menuEntry(window, "Benutzer", "Benutzerverwaltung...");
    // With no user given, nothing is restricted.
    window.accounts().applyUserPermissions(nullptr);
    QVERIFY(settings->isEnabled() && newBooking->isEnabled() && users->isEnabled());

    User reader;
    reader.role = User::ReadOnly;
    // The same window is restricted and then released again, so applying permissions has to enable
    // entries as well as disable them.
    window.accounts().applyUserPermissions(&reader);
    QVERIFY(!settings->isEnabled());
    QVERIFY(!newBooking->isEnabled());
    QVERIFY(!users->isEnabled());
    // Nothing to undo: stays off even for an administrator.
    User admin;
    admin.role = User::Admin;
    window.accounts().applyUserPermissions(&admin);
    QVERIFY(settings->isEnabled() && newBooking->isEnabled() && users->isEnabled());
    QVERIFY(!menuEntry(window, "Bearbeiten", "Rückgängig")->isEnabled());
}

// Demo data replace what is in the store, except that company fields already entered win over the
// demo values. Name and street are entered here; the city is left empty and is filled from the
// demo.
void TestMainWindow::demoDataKeepTheEnteredCompany()
{
    MainWindow window;
    Property entered;
    entered.name = QStringLiteral("Pension Sonnenhang");
    entered.street = QStringLiteral("Bergweg 3");
    window.dataStore()->reference().addProperty(entered);

    window.loadDemoData();
    // The save runs in the background. Reading the file back without waiting could find it missing
    // or old.
    window.waitForPendingSaves();
    // The store is asked for after the load, so the checks do not depend on an earlier pointer
    // still being the current one.
    DataStore *demo = window.dataStore();
    QVERIFY(demo->roomCount() > 0);
    const Property first = demo->properties().first();
    QCOMPARE(first.name, QStringLiteral("Pension Sonnenhang"));
    QCOMPARE(first.street, QStringLiteral("Bergweg 3"));
    QVERIFY(!first.city.isEmpty()); // the demo city stays where none was entered

    DataStore reread;
    QVERIFY(JsonPersistence::loadFromFile(reread, dataFile()));
    QCOMPARE(reread.roomCount(), demo->roomCount());
}

void TestMainWindow::savedSettingsSetTheProxyAndAnswerTheClientRequest()
{
    MainWindow window;
    window.dataStore()->setSettings(ModelData::ProxySettings, {{QStringLiteral("host"), QStringLiteral("proxy.local")},
                                                             {QStringLiteral("port"), 3128}});
    // The request is a flag in QSettings. The notification for "all" has to apply the stored proxy
    // and also take this flag back.
    QSettings().setValue(QStringLiteral("oauth2/show_clients_dialog"), true);
    SettingsNotifier::instance()->notifySettingsChanged(QStringLiteral("all"), {});
    QCOMPARE(QNetworkProxy::applicationProxy().hostName(), QStringLiteral("proxy.local"));
    QCOMPARE(QNetworkProxy::applicationProxy().port(), quint16(3128));
    // No OAuth2 server yet: the request is cleared and nothing opens.
    QCOMPARE(QSettings().value(QStringLiteral("oauth2/show_clients_dialog")).toBool(), false);
    QVERIFY(!QApplication::activeModalWidget());
    QSettings().remove(QStringLiteral("oauth2/show_clients_dialog"));
    // The proxy belongs to the whole application, so it is taken out again before the next test
    // starts.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

void TestMainWindow::savedSettingsRefreshTheFigures()
{
    MainWindow window;
    // isVisible() is true only if the parents are visible as well, so the window must be shown for
    // the checks on the label to mean anything.
    window.show();
    fillHouse(*window.dataStore());
    window.refreshDashboard();
    auto *info = window.findChild<QDockWidget *>(QStringLiteral("objects_dock"))
                     ->findChildren<QLabel *>()
                     .last();
    QVERIFY(info->isVisible());
    // The label consists of the occupancy line and the free rooms by type. With both switched off
    // it has no content left and must disappear, not stay as an empty box.
    window.dataStore()->setSettings(ModelData::OccupancySettings, {{QStringLiteral("show_occupancy_eval"), false},
                                              {QStringLiteral("show_available_by_type"), false}});
    SettingsNotifier::instance()->notifySettingsChanged(QStringLiteral("occupancy"), {});
    QVERIFY(!info->isVisible());
}

void TestMainWindow::bookingChangeRefreshesFiguresAndSaves()
{
    MainWindow window;
    const WindowHouse f = fillHouse(*window.dataStore());
    const QList<KpiCard *> cards = window.findChildren<KpiCard *>();
    // The sample stays begin yesterday, 30 days ago and tomorrow, so there is no check-in today
    // until the next booking is added.
    QCOMPARE(cards.at(0)->valueLabel()->text(), QStringLiteral("0"));

    Booking arriving = makeStay(f.room102, f.guestTomorrow, 0, 2, BookingStatus::Confirmed);
    window.dataStore()->bookingService().addBooking(arriving);
    // Called directly in place of a finished booking dialog. The cards are compared straight
    // afterwards, so the refresh must happen within the call, while the save may follow later and
    // is polled for.
    window.findChild<BookingCommands *>()->bookingSaved();
    QCOMPARE(cards.at(0)->valueLabel()->text(), QStringLiteral("1"));
    // Two stays now run today at 9000 cents a night each: 90,00 plus 90,00.
    QCOMPARE(cards.at(3)->valueLabel()->text(), QStringLiteral("180,00 \u20AC"));
    QTRY_VERIFY(QFile::exists(dataFile()));
}

// Occupancy is shown in three places: the card, the label in the room dock and the numbers in the
// room tree. The test changes the store and expects all three to match without calling a refresh
// itself.
void TestMainWindow::occupancyFiguresAgreeAndFollowChanges()
{
    MainWindow window;
    window.show();
    const WindowHouse f = fillHouse(*window.dataStore());
    // A confirmed guest tonight in 102 and a stay cancelled online.
    Booking confirmed = makeStay(f.room102, f.guestTomorrow, 0, 2, BookingStatus::Confirmed);
    window.dataStore()->bookingService().addBooking(confirmed);
    // It overlaps tonight in the same room as the confirmed stay, so counting it would show up in
    // the figures.
    Booking cancelledOnline = makeStay(f.room102, f.guestCancelled, -1, 1, BookingStatus::CancelledOnline);
    window.dataStore()->bookingService().addBooking(cancelledOnline);
    const QList<KpiCard *> cards = window.findChildren<KpiCard *>();
    auto *info = window.findChild<QDockWidget *>(QStringLiteral("objects_dock"))->findChildren<QLabel *>().last();
    // Searches the groups for a room and returns its text, or an empty string if it is not listed.
    // The bracket belongs to the prefix so that "101" does not match a longer room name. The tree
    // is read afresh on each call because changes rebuild its rows.
    auto roomLabel = [&](const QString &name) {
        QTreeView *tree = roomTree(window);
        for (int i = 0; i < topLevelCount(tree); ++i)
            for (int j = 0; j < childCount(topLevel(tree, i)); ++j)
                if (text(child(topLevel(tree, i), j)).startsWith(name + QLatin1String(" (")))
                    return text(child(topLevel(tree, i), j));
        return QString();
    };
    // 101 and 102 are both taken tonight, out of two active rooms. Of the five stored bookings the
    // two cancelled ones are left out, which gives 3 in the status bar.
    QCOMPARE(cards.at(2)->valueLabel()->text(), QStringLiteral("2/2  \u00B7  100 %"));
    QVERIFY(info->text().startsWith(QStringLiteral("Auslastung: 2/2 (100 %)")));
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Zimmer: 2/3 | Gäste: 3 | Buchungen: 3"));
    QCOMPARE(roomLabel(QStringLiteral("101")), QStringLiteral("101 (1/2)"));

    // A check-out frees 101 everywhere at once.
    const int inHouse = window.dataStore()->bookingService().bookingsForRoom(f.room101).first().id;
    QVERIFY(window.dataStore()->bookingService().setBookingStatus(inHouse, BookingStatus::CheckedOut));
    QCOMPARE(roomLabel(QStringLiteral("101")), QStringLiteral("101 (0/2)"));
    // 102 is still taken by the confirmed guest, so one of two rooms remains occupied.
    QCOMPARE(cards.at(2)->valueLabel()->text(), QStringLiteral("1/2  \u00B7  50 %"));
    QVERIFY(info->text().startsWith(QStringLiteral("Auslastung: 1/2 (50 %)")));

    // So does a new room.
    Room added;
    added.name = QStringLiteral("104");
    // It has a type but no property, so it is listed under its room type like 103; roomLabel finds
    // it because it looks through the groups one by one.
    added.room_type_id = f.roomTypeId;
    window.dataStore()->reference().addRoom(added);
    QCOMPARE(roomLabel(QStringLiteral("104")), QStringLiteral("104 (0/2)"));
    // One of three active rooms is 33.3 %, shown as 33.
    QCOMPARE(cards.at(2)->valueLabel()->text(), QStringLiteral("1/3  \u00B7  33 %"));
    QVERIFY(info->text().startsWith(QStringLiteral("Auslastung: 1/3 (33 %)")));
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code is included after it. Without that include the meta-object would be missing at link time.
QUELMONT_TEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
