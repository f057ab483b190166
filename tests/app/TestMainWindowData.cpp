// The data-file side of the main window: start-up restore, the data-ready
// gate, auto-save with backup copies, new project and first start never
// writing over another file, the birthday text, the typed date and the
// import validation report.

#include "app/appcontext.h"
#include "app/bookingoverviewpanel.h"
#include "calendar_ui/calendarview.h"
#include "fixtures/stays.h"
#include "support/heartbeat.h"
#include "app/bookingcommands.h"
#include "app/mainwindow.h"
#include "app/projectactions.h"
#include "support/testmain.h"
#include "ui/languagemanager.h"

#include "booking_ui/bookingdialog.h"
#include "booking_ui/guestchooser.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/demodata.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "persistence/backuprotation.h"
#include "persistence/jsonpersistence.h"
#include "session/housefile.h"
#include "ui/notificationcenter.h"
#include "ui/promptanswers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <functional>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "../foundation/filesizelimit.h"
#include "menulookup.h"
#include "support/testfiles.h"
#include "support/testappdata.h"

namespace {

using TestSupport::appDataDir;
using TestSupport::dataFile;

// Answers every message box that comes up with the given button and keeps
// its title and text.
class BoxAnswerer : public QObject
{
public:
    // A message box run modally blocks the calling test, so a 20 ms timer answers it from the
    // box's own event loop. The polling ends when this object is destroyed, which is why some
    // tests keep it in a block of its own.
    explicit BoxAnswerer(QMessageBox::StandardButton answer)
    {
        connect(&m_timer, &QTimer::timeout, this, [this, answer] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen << box->windowTitle() + QStringLiteral(": ") + box->text();
            // A plain notice may lack the chosen button; accept() closes it then, so one answerer
            // set to Yes can get through a question and the OK notice that follows it.
            if (QAbstractButton *button = box->button(answer))
                button->click();
            else
                box->accept();
        });
        m_timer.start(20);
    }
    // One "title: text" entry per box answered, in order of appearance. Tests use the count to
    // check that nothing else was asked.
    QStringList seen;

private:
    QTimer m_timer;
};

// With an empty name the house has no room at all, which is the state that start-up treats as an
// empty data file. The backup settings are part of the serialized model, so a data file carries
// its own backup folder.
QByteArray modelJson(const QString &roomName, const QVariantMap &backupSettings = {})
{
    DataStore store;
    if (!roomName.isEmpty()) {
        Room room;
        room.name = roomName;
        store.reference().addRoom(room);
    }
    store.setSettings(ModelData::BackupSettings, backupSettings);
    return JsonPersistence::serialize(store);
}

// Writes the file, making its folder first, last modified ageSeconds ago.
void writeAgedFile(const QString &path, const QByteArray &bytes, int ageSeconds = 0)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // The time is set in a second pass, after the content has been written and closed, because a
    // later write would move it to now again. setFileTime() needs an open file, and ReadWrite
    // opens it without truncating.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
}

using TestSupport::readFile;

// Takes month and day from the date inDays after today: 10 June plus 3 gives 13 June 1980. 1980 is
// a leap year, so 29 February would be valid too.
Guest guestWithBirthday(const QString &first, const QString &last, const QDate &today, int inDays)
{
    Guest guest;
    guest.first_name = first;
    guest.last_name = last;
    const QDate day = today.addDays(inDays);
    guest.birthday = QDate(1980, day.month(), day.day());
    return guest;
}

} // namespace

// Calls back on each paint of one widget once armed.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *widget, std::function<void()> painted)
        : m_widget(widget), m_painted(std::move(painted))
    {
        widget->installEventFilter(this);
    }
    void arm() { m_armed = true; }

protected:
    // The callback runs before the widget handles its paint event. Returning false passes the
    // event on, so watching does not change what is drawn.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_armed && watched == m_widget && event->type() == QEvent::Paint)
            m_painted();
        return false;
    }

private:
    bool m_armed = false;
    // Used for comparison only; the watch does not own the widget.
    QWidget *m_widget;
    std::function<void()> m_painted;
};

// Tests that need a window build their own over a freshly cleared data folder. Singletons such as
// the notification centre live on from one test to the next, so checks on them must count from a
// starting point.
class TestMainWindowData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void birthdayText_data();
    void birthdayText();

    void emptyFileRestoresFromConfiguredFolder();
    void nothingIsSavedBeforeTheLoadIsTakenOver();
    void saveByHandSaysItSaved();
    void autoSaveWritesFileAndBackupCopy();
    void autoSaveProblemsAreShown();
    void newProjectNeverWritesThePreviousFile();
    void firstStartLoadsAnExistingFile();
    void firstStartMaySetAnExistingFileAside();
    void brokenFileIsKeptAndBackupRestored();
    void reloadAsksBeforeDroppingTheModel();
    void replacingTheModelClosesRecordDialogs();
    void replacedModelOutlivesTheDialogUsingIt();
    void largeHouseHandedOverWhileTheWindowBeats();
    void loadedHouseIsDrawnOnALaterTurn_data();
    void loadedHouseIsDrawnOnALaterTurn();
};

void TestMainWindowData::initTestCase()
{
    // Test mode and the two names come before anything that looks up a path or opens a default
    // QSettings, since both depend on them.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
    // The birthday notice counts in the catalogue's plural forms.
    LanguageManager::instance()->initialize(qApp);
}

// Qt Test calls this before each test function and each data row, so no data file, backup or file
// set aside carries over.
void TestMainWindowData::init()
{
    TestSupport::clearAppData();
    QDir().mkpath(appDataDir());
}

void TestMainWindowData::birthdayText_data()
{
    const QDate today(2025, 6, 10);
    QTest::addColumn<QList<Guest>>("guests");
    QTest::addColumn<QString>("expected");
    // The number in the heading counts today's birthdays only: Cora's, tomorrow, is listed but not
    // counted, so three guests give "2 Geburtstage heute".
    QTest::newRow("two today, one tomorrow")
        << QList<Guest>{guestWithBirthday("Anna", "Berg", today, 0), guestWithBirthday("Ben", "Ort", today, 0),
                        guestWithBirthday("Cora", "Lind", today, 1)}
        << QStringLiteral("🎉 2 Geburtstage heute: 🎂 Anna Berg (heute!) | 🎂 Ben Ort (heute!) | 🎂 Cora Lind (morgen)");
    QTest::newRow("one today") << QList<Guest>{guestWithBirthday("Anna", "Berg", today, 0)}
                               << QStringLiteral("🎉 1 Geburtstag heute: 🎂 Anna Berg (heute!)");
    // With nobody's birthday today the heading speaks of the week instead. The %1 in the name must
    // survive: chained QString::arg() calls would take it for a place marker and replace it.
    QTest::newRow("in three days") << QList<Guest>{guestWithBirthday("Dora", "%1 Maier", today, 3)}
                                   << QStringLiteral("🎂 Geburtstage diese Woche: 🎂 Dora %1 Maier (in 3 Tagen)");
}

void TestMainWindowData::birthdayText()
{
    QFETCH(QList<Guest>, guests);
    QFETCH(QString, expected);
    // The date is passed in and is the same one the rows were built from, so the result does not
    // depend on the day the test runs.
    QCOMPARE(MainWindow::birthdayNoticeText(guests, QDate(2025, 6, 10)), expected);
}

void TestMainWindowData::emptyFileRestoresFromConfiguredFolder()
{
    // The data file loads but holds no room: its configured backup folder
    // is searched too, and the file itself is kept aside.
    const QString configured = appDataDir() + QStringLiteral("/elsewhere");
    const QByteArray emptyFile = modelJson(QString(), {{"backup_path", configured}});
    writeAgedFile(dataFile(), emptyFile);
    // Three candidates, from newest to oldest: one that cannot be parsed, one without rooms and,
    // in the configured folder, one with a room. The search has to pass over the first two and go
    // on to the 300-second-old file.
    writeAgedFile(appDataDir() + "/backups/Quelmont_data_2020-01-01_00-00-03.json", "broken", 100);
    writeAgedFile(appDataDir() + "/backups/Quelmont_data_2020-01-01_00-00-02.json", modelJson(QString()), 200);
    writeAgedFile(configured + "/Quelmont_data_2020-01-01_00-00-01.json", modelJson("Aus Backup"), 300);

    MainWindow window;
    BoxAnswerer answerer(QMessageBox::Ok);
    window.initializeData();
    QTRY_COMPARE(answerer.seen.size(), 2);
    QVERIFY(answerer.seen.at(0).startsWith("Leere Datendatei: "));
    QVERIFY(answerer.seen.at(1).startsWith("Wiederherstellung: Daten aus Backup wiederhergestellt:\n"));
    QVERIFY(answerer.seen.at(1).endsWith("elsewhere/Quelmont_data_2020-01-01_00-00-01.json"));
    QCOMPARE(window.dataStore()->rooms().first().name, QStringLiteral("Aus Backup"));
    QVERIFY(window.isDataReady());

    // The restored house is written back to the data file in the background, so the file can be
    // reread only after this wait.
    window.waitForPendingSaves();
    DataStore reread;
    QVERIFY(JsonPersistence::loadFromFile(reread, dataFile()));
    QCOMPARE(reread.rooms().first().name, QStringLiteral("Aus Backup"));
    // The data file that was replaced must still exist under a new name, byte for byte.
    const QStringList aside = QDir(appDataDir()).entryList({"quelmon_data.json.unreadable-*"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readFile(appDataDir() + "/" + aside.first()), emptyFile);
}

void TestMainWindowData::nothingIsSavedBeforeTheLoadIsTakenOver()
{
    const QByteArray onDisk = modelJson("101");
    writeAgedFile(dataFile(), onDisk);
    MainWindow window;
    // A data file exists but has not been loaded yet. A save now would put the window's still
    // empty model over it, so both saving by hand and the auto-save have to refuse.
    QVERIFY(!window.isDataReady());
    QVERIFY(!window.saveData());
    // Calls the slot by name instead of waiting for the auto-save to come round; the QVERIFY fails
    // if no such slot exists.
    QVERIFY(QMetaObject::invokeMethod(&window, "onAutoSave"));
    window.waitForPendingSaves();
    QCOMPARE(readFile(dataFile()), onDisk);
    QVERIFY(!QFile::exists(appDataDir() + "/backups"));

    window.initializeData();
    // The load finishes on a later turn of the event loop, so the gate must still be closed when
    // initializeData() returns.
    QVERIFY(!window.isDataReady());
    QTRY_VERIFY(window.isDataReady());
    QCOMPARE(window.dataStore()->rooms().first().name, QStringLiteral("101"));
    QStringList messages;
    connect(window.statusBar(), &QStatusBar::messageChanged, &window,
            [&messages](const QString &text) { messages << text; });
    QVERIFY(window.saveDataAndWait());
    QTRY_VERIFY2(messages.contains(QStringLiteral("Daten gespeichert")), qPrintable(messages.join(QLatin1Char('|'))));
}

void TestMainWindowData::saveByHandSaysItSaved()
{
    MainWindow window;
    window.show();
    // With no data file there is nothing to load over, so a new window is ready at once.
    QVERIFY(window.isDataReady());
    Room room;
    room.name = QStringLiteral("101");
    window.dataStore()->reference().addRoom(room);
    window.waitForPendingSaves();
    window.statusBar()->clearMessage();
    // Once the file is gone, its return shows that the menu entry wrote it and not an earlier
    // save.
    QFile::remove(dataFile());

    // Every message is kept: on a slow machine the two seconds it stands
    // can pass before the test looks.
    QStringList messages;
    connect(window.statusBar(), &QStatusBar::messageChanged, &window,
            [&messages](const QString &text) { messages << text; });
    QAction *save = menuEntry(window, QStringLiteral("Datei"), QStringLiteral("Speichern"));
    QVERIFY(save);
    save->trigger();
    QTRY_VERIFY(QFile::exists(dataFile()));
    QTRY_VERIFY2(messages.contains(QStringLiteral("Daten gespeichert")), qPrintable(messages.join(QLatin1Char('|'))));
}

void TestMainWindowData::autoSaveWritesFileAndBackupCopy()
{
    MainWindow window;
    QVERIFY(window.isDataReady());
    Room room;
    room.name = QStringLiteral("101");
    window.dataStore()->reference().addRoom(room);
    QVERIFY(QMetaObject::invokeMethod(&window, "onAutoSave"));
    window.waitForPendingSaves();
    QCOMPARE(readFile(dataFile()), JsonPersistence::serialize(*window.dataStore()));
    const QFileInfoList copies = BackupRotation::listBackups(appDataDir() + "/backups");
    QCOMPARE(copies.size(), 1);
    // The copy is compared with the data file itself, so a copy of an older state would fail.
    QCOMPARE(readFile(copies.first().absoluteFilePath()), readFile(dataFile()));
    QVERIFY(!QFile::exists(dataFile() + ".tmp"));

    // A configured folder takes the copies; the default one is left alone.
    const QString configured = appDataDir() + "/configured";
    // The folder is stored in the model, so setting it is also the change that the next auto-save
    // has to write.
    window.dataStore()->setSettings(ModelData::BackupSettings, {{"backup_path", configured}});
    QTest::qWait(1100); // a new second for the copy's name
    QVERIFY(QMetaObject::invokeMethod(&window, "onAutoSave"));
    window.waitForPendingSaves();
    // One copy here and still one in the default folder: the second auto-save's copy went to the
    // configured folder alone.
    QCOMPARE(BackupRotation::listBackups(configured).size(), 1);
    QCOMPARE(BackupRotation::listBackups(appDataDir() + "/backups").size(), 1);
}

void TestMainWindowData::autoSaveProblemsAreShown()
{
    NotificationCenter *center = NotificationCenter::instance();
    MainWindow window;
    Room room;
    room.name = QStringLiteral("101");
    window.dataStore()->reference().addRoom(room);
    // The notification centre is shared by the process; the spy sees only what is added from here
    // on.
    QSignalSpy added(center, &NotificationCenter::notificationAdded);
    // Gives "title: message" of the newest notification, or an empty string if there is none or
    // the newest is not an error. An older error can thus not pass for the one expected.
    const auto lastError = [&added] {
        if (added.isEmpty())
            return QString();
        const auto entry = added.last().first().value<Notification::Entry>();
        return entry.type != Notification::Error ? QString()
                                                 : entry.title + QStringLiteral(": ") + entry.message;
    };

    // A file where the backup folder should be: the save goes through, the
    // copy does not, and the user is told.
    writeAgedFile(appDataDir() + "/backups", "");
    QVERIFY(QMetaObject::invokeMethod(&window, "onAutoSave"));
    window.waitForPendingSaves();
    QCOMPARE(readFile(dataFile()), JsonPersistence::serialize(*window.dataStore()));
    QVERIFY2(lastError().startsWith("Backup fehlgeschlagen: Backup-Ordner"), qPrintable(lastError()));
    QCOMPARE(window.statusBar()->currentMessage(), lastError());

    // A size limit cuts the auto-save off as a full disk would; the cause
    // is named.
    const QByteArray before = readFile(dataFile());
    // The limit below is 1024 bytes. The file is already larger and another room makes the next
    // one larger still, so that save is bound to hit the limit.
    QVERIFY(before.size() > 1024);
    // An auto-save writes only a change.
    Room another;
    another.name = QStringLiteral("102");
    window.dataStore()->reference().addRoom(another);
    {
        // The wait is inside the block as well, because the write happens in the background and
        // has to end while the limit object still exists.
        FileSizeLimit limit(1024);
        QVERIFY(limit.isActive());
        QVERIFY(QMetaObject::invokeMethod(&window, "onAutoSave"));
        window.waitForPendingSaves();
    }
    // The save that was cut off must leave the last complete file as it was.
    QCOMPARE(readFile(dataFile()), before);
    QVERIFY2(lastError().startsWith("Automatisches Speichern fehlgeschlagen: "), qPrintable(lastError()));
    QVERIFY2(lastError().contains("erlaubte Dateigröße"), qPrintable(lastError()));
    QCOMPARE(window.statusBar()->currentMessage(), lastError());
}

void TestMainWindowData::newProjectNeverWritesThePreviousFile()
{
    MainWindow window;
    Room room;
    room.name = QStringLiteral("Alt");
    window.dataStore()->reference().addRoom(room);
    QVERIFY(window.saveDataAndWait());
    const QByteArray previous = readFile(dataFile());

    {
        BoxAnswerer answerer(QMessageBox::Yes);
        window.findChild<ProjectActions *>()->newProject();
        QCOMPARE(answerer.seen.size(), 1);
    }
    QCOMPARE(window.dataStore()->roomCount(), 0);
    // An empty path means the new project has no file yet. The auto-save that follows must not
    // fall back on the old one, which would replace the room "Alt" with an empty house.
    QVERIFY(window.dataFilePath().isEmpty());
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Neues Projekt erstellt"));
    QVERIFY(QMetaObject::invokeMethod(&window, "onAutoSave"));
    window.waitForPendingSaves();
    QCOMPARE(readFile(dataFile()), previous);
}

// Asking for an empty data file while one exists leads to a question, and Yes loads the existing
// file instead. Its bytes must stay the same, as taking a file over is no change that needs
// saving.
void TestMainWindowData::firstStartLoadsAnExistingFile()
{
    const QByteArray onDisk = modelJson("Bestand");
    writeAgedFile(dataFile(), onDisk);
    MainWindow window;
    BoxAnswerer answerer(QMessageBox::Yes);
    window.createEmptyDataFile();
    QTRY_VERIFY(window.isDataReady());
    QCOMPARE(answerer.seen.size(), 1);
    QVERIFY(answerer.seen.first().startsWith("Vorhandene Daten: "));
    QCOMPARE(window.dataStore()->rooms().first().name, QStringLiteral("Bestand"));
    window.waitForPendingSaves();
    QCOMPARE(readFile(dataFile()), onDisk);
}

// No keeps the choice to start afresh: the demo house is saved under the usual name and the
// earlier file is set aside. The suffix "unreadable" is used here too, although that file could be
// read.
void TestMainWindowData::firstStartMaySetAnExistingFileAside()
{
    const QByteArray onDisk = modelJson("Bestand");
    writeAgedFile(dataFile(), onDisk);
    MainWindow window;
    BoxAnswerer answerer(QMessageBox::No);
    window.loadDemoData();
    window.waitForPendingSaves();
    QCOMPARE(answerer.seen.size(), 1);
    // The file on disk holds one room, so more than one shows that the demo house was taken.
    QVERIFY(window.dataStore()->roomCount() > 1);
    DataStore reread;
    QVERIFY(JsonPersistence::loadFromFile(reread, dataFile()));
    QCOMPARE(reread.roomCount(), window.dataStore()->roomCount());
    const QStringList aside = QDir(appDataDir()).entryList({"quelmon_data.json.unreadable-*"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readFile(appDataDir() + "/" + aside.first()), onDisk);
}

void TestMainWindowData::brokenFileIsKeptAndBackupRestored()
{
    writeAgedFile(dataFile(), "{ kaputt");
    writeAgedFile(appDataDir() + "/backups/Quelmont_data_2020-01-01_00-00-01.json", modelJson("Gerettet"), 100);
    MainWindow window;
    // Yes answers the offer to restore the newest backup; the second box is the notice that it was
    // done.
    BoxAnswerer answerer(QMessageBox::Yes);
    window.initializeData();
    QTRY_COMPARE(answerer.seen.size(), 2);
    QVERIFY(answerer.seen.at(0).startsWith("Fehler beim Laden: Die Datendatei konnte nicht geladen werden.\nJSON-Fehler: "));
    QVERIFY(answerer.seen.at(0).endsWith("\n\nMöchten Sie versuchen, das neueste Backup wiederherzustellen?"));
    QVERIFY(answerer.seen.at(1).startsWith("Wiederherstellung: "));
    window.waitForPendingSaves();
    DataStore reread;
    QVERIFY(JsonPersistence::loadFromFile(reread, dataFile()));
    QCOMPARE(reread.rooms().first().name, QStringLiteral("Gerettet"));
    const QStringList aside = QDir(appDataDir()).entryList({"quelmon_data.json.unreadable-*"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    // The broken bytes are kept exactly as they were, not repaired or rewritten.
    QCOMPARE(readFile(appDataDir() + "/" + aside.first()), QByteArray("{ kaputt"));
}

void TestMainWindowData::reloadAsksBeforeDroppingTheModel()
{
    writeAgedFile(dataFile(), modelJson("Auf der Platte"));
    MainWindow window;
    window.initializeData();
    QTRY_VERIFY(window.isDataReady());
    Room added;
    added.name = QStringLiteral("Nur im Speicher");
    window.dataStore()->reference().addRoom(added);

    {
        BoxAnswerer answerer(QMessageBox::Cancel);
        window.prepareDatabase();
        QCOMPARE(answerer.seen.size(), 1);
        // One room from the file and one added in memory make two. A reload despite Cancel would
        // leave one.
        QCOMPARE(window.dataStore()->roomCount(), 2);
    }
    {
        // Yes saves first, so the reload brings the room back.
        BoxAnswerer answerer(QMessageBox::Yes);
        window.prepareDatabase();
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(window.dataStore()->roomCount(), 2);
    }
}

void TestMainWindowData::replacingTheModelClosesRecordDialogs()
{
    // A load that arrives while the booking editor is open must not leave
    // the editor working on the model it destroys.
    MainWindow window;
    bool sawEditor = false;
    bool stillOpen = false;
    // newBooking() returns only when the editor closes, so the model is replaced by a timer that
    // fires inside the editor's event loop. A second timer then looks whether a modal dialog is
    // still there.
    QTimer::singleShot(50, &window, [&] {
        sawEditor = QApplication::activeModalWidget() != nullptr;
        window.setDataStore(std::make_unique<DataStore>());
        QTimer::singleShot(50, &window, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            stillOpen = modal != nullptr;
            // Closes an editor that stayed open, so that the test fails at the check below instead
            // of hanging in newBooking().
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        });
    });
    window.findChild<BookingCommands *>()->newBooking();
    QVERIFY(sawEditor);
    QVERIFY(!stillOpen);
}

void TestMainWindowData::replacedModelOutlivesTheDialogUsingIt()
{
    // The model goes while the editor is still inside its save (a question
    // is open): what the editor does next must find its model alive.
    MainWindow window;
    Room room;
    room.name = QStringLiteral("Alt");
    window.dataStore()->reference().addRoom(room);
    // Stands in for the question the editor asks during its save. The model is replaced while the
    // editor waits for the answer, and Yes then lets the save go on.
    PromptAnswers::attach(&window)->message = [&window](const MessagePrompt::Request &) {
        window.setDataStore(std::make_unique<DataStore>());
        return QMessageBox::Yes;
    };
    QStringList roomsSeen;
    // Takes the place of the guest selection and notes the rooms of the store it is handed. It
    // calls nothing back, so no guest is chosen.
    window.context().bookingWindows().guestChooser = [&roomsSeen](const GuestChooser::Request &request,
                                                                  const GuestChooser::Chosen &) {
        for (const Room &stored : request.store->rooms())
            roomsSeen << stored.name;
    };
    QTimer::singleShot(50, &window, [] {
        if (auto *editor = qobject_cast<BookingDialog *>(QApplication::activeModalWidget()))
            editor->acceptBooking();
    });
    window.findChild<BookingCommands *>()->newBooking();
    // "Alt" shows that the editor went on with its old model, which was still alive; the window
    // itself already holds the new, empty one.
    QCOMPARE(roomsSeen, QStringList{QStringLiteral("Alt")});
    QCOMPARE(window.dataStore()->roomCount(), 0);
}

// The views take the loaded model over in one turn of the loop and are
// drawn with it in a later one, so what the system sent the window in the
// meantime is answered between the two.
void TestMainWindowData::loadedHouseIsDrawnOnALaterTurn_data()
{
    QTest::addColumn<bool>("readFromFile");
    QTest::newRow("read from the data file") << true;
    // A restore, a new file or the demo house hands its model over directly.
    QTest::newRow("handed over directly") << false;
}

void TestMainWindowData::loadedHouseIsDrawnOnALaterTurn()
{
    QFETCH(bool, readFromFile);
    writeAgedFile(dataFile(), modelJson("101"));
    QSettings().setValue(QStringLiteral("helpOverlayShown"), true);
    MainWindow window;
    PromptAnswers::attach(&window)->message = [](const MessagePrompt::Request &) { return QMessageBox::Yes; };
    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *calendar = window.findChild<CalendarView *>();
    QVERIFY(calendar);
    QStringList order;
    // Paints can come many times, so just the first after arming is noted; the exact comparison of
    // the order below relies on that.
    PaintWatch paints(calendar->viewport(), [&order] {
        if (!order.contains(QStringLiteral("drawn")))
            order << QStringLiteral("drawn");
    });
    bool heldAtHandOver = false;
    // Arming happens at the hand-over, so paints of the still empty window do not count. The
    // calendar's updates must already be held at this point, or it could be drawn in the same
    // turn.
    const auto handedOver = [&] {
        heldAtHandOver = !calendar->viewport()->updatesEnabled();
        order << QStringLiteral("handed over");
        paints.arm();
        // Stands for the system's messages that came meanwhile.
        QTimer::singleShot(0, &window, [&order] { order << QStringLiteral("next turn"); });
    };
    if (readFromFile) {
        // Connected before the load starts, so the signal cannot be missed.
        connect(&window.houseFile(), &HouseFile::loadFinished, &window, handedOver);
        window.initializeData();
    } else {
        auto model = std::make_unique<DataStore>();
        QVERIFY(JsonPersistence::loadFromFile(*model, dataFile()));
        window.setDataStore(std::move(model));
        window.scheduleRefreshAllViews();
        // Nothing announces a model set directly, so the hand-over is noted by hand once the
        // refresh has been scheduled.
        handedOver();
    }
    QTRY_VERIFY(order.contains(QStringLiteral("drawn")) && order.contains(QStringLiteral("next turn")));
    QVERIFY(heldAtHandOver);
    QCOMPARE(order, (QStringList{QStringLiteral("handed over"), QStringLiteral("next turn"), QStringLiteral("drawn")}));
    // The hold must be released again, or the calendar would never repaint.
    QVERIFY(calendar->viewport()->updatesEnabled());
    QCOMPARE(window.dataStore()->rooms().first().name, QStringLiteral("101"));
}

QUELMONT_TEST_MAIN(TestMainWindowData)
#include "TestMainWindowData.moc"

void TestMainWindowData::largeHouseHandedOverWhileTheWindowBeats()
{
    // A large house: the views' refresh after its hand-over goes in steps
    // the loop turns between, and once settled every view holds it.
    constexpr int Rooms = 60, Guests = 20000, Bookings = 40000;
    auto model = std::make_unique<DataStore>();
    {
        // The content is built as plain data and put in with one call, so the ids are assigned
        // here by hand. Bookings refer to rooms and guests by these numbers.
        ModelData seed;
        for (int id = 1; id <= Rooms; ++id) {
            Room room;
            room.id = id;
            room.name = QString::number(100 + id);
            room.is_active = true;
            seed.rooms << room;
        }
        const QDate today = QDate::currentDate();
        for (int id = 1; id <= Guests; ++id) {
            Guest guest = Fixtures::namedGuest(QStringLiteral("Gast"), QStringLiteral("Nr. %1").arg(id));
            guest.id = id;
            // Spreads the birthdays over 365 days, about 55 guests to a day, so that the birthday
            // notice has guests to find as well.
            guest.birthday = today.addDays(id % 365).addYears(-40);
            seed.guests.append(std::move(guest));
        }
        // Back-to-back stays in every room, from three years ago on.
        const QDate first = today.addYears(-3);
        for (int id = 1; id <= Bookings; ++id) {
            // Fills the rooms in turn: bookings 1 to 60 take rooms 1 to 60 on the first day, and
            // booking 61 is in room 1 again two days later. The last start is 1332 days after the
            // first, so the stays reach past today.
            const int room = 1 + (id - 1) % Rooms;
            Booking booking = Fixtures::stay(room, first.addDays(((id - 1) / Rooms) * 2), 2);
            booking.id = id;
            // Runs through the guest ids 1 to 20000 twice, so each guest has two bookings.
            booking.guest_id = 1 + id % Guests;
            seed.bookings.append(std::move(booking));
        }
        model->replaceContent(std::move(seed));
    }
    // Kept for comparing addresses only; ownership moves to the window below.
    const DataStore *handed = model.get();
    // The tour that a first refresh opens is not what is measured here.
    QSettings().setValue(QStringLiteral("helpOverlayShown"), true);

    MainWindow window;
    // Nobody to answer a question: the first choice stands.
    PromptAnswers::attach(&window)->message = [](const MessagePrompt::Request &) { return QMessageBox::Yes; };
    window.resize(1280, 720);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    // As a finished load hands its model over; the views' refresh and
    // their paints follow on the loop.
    window.setDataStore(std::move(model));
    window.scheduleRefreshAllViews();
    // Starts after the hand-over call, so it measures the gaps while the loop works through the
    // refresh and not the start-up or the building of the data.
    TestSupport::Heartbeat heartbeat;
    auto *overview = window.findChild<BookingOverviewPanel *>();
    auto *calendar = window.findChild<CalendarView *>();
    QVERIFY(overview && calendar);
    // A marker that appears twice is filled by a single arg(), so this reads "Zimmer: 60/60 |
    // Gäste: 20000 | Buchungen: 40000".
    const QString counts = QStringLiteral("Zimmer: %1/%1 | Gäste: %2 | Buchungen: %3").arg(Rooms).arg(Guests).arg(Bookings);
    QVERIFY(QTest::qWaitFor([&] { return window.statusBar()->currentMessage() == counts; }, 10000));
    // Lets paints and remaining steps that follow the status message run while the heartbeat is
    // still measuring.
    QTest::qWait(100);
    // The steps themselves are our code: judged where it runs at speed.
    if (!TestSupport::SanitisedBuild)
        QVERIFY2(heartbeat.longestMs < TestSupport::HeartbeatLimitMs,
                 qPrintable(QStringLiteral("longest gap %1 ms").arg(heartbeat.longestMs)));
    // Settled, every view shows the new model.
    QCOMPARE(window.dataStore(), handed);
    // The same address, not merely equal content: the panel must not be left holding the model
    // that was replaced.
    QCOMPARE(overview->dataStore(), handed);
    QCOMPARE(calendar->rowCount(), Rooms);
}
