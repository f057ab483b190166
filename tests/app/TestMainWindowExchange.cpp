/*
 * Drives the calendar import from the menu entry to its results, without a user. A feed with one
 * stay goes into a temporary folder, runImport triggers the entry, and a timer handles the modal
 * dialog while the entry is still running. Both tests take the booking and audit counts first and
 * compare them afterwards, for a finished import and for three ways of leaving the dialog. The
 * prompt recorder is attached to the window before the run, since the titles it collects are part
 * of the result.
 */
#include "app/mainwindow.h"
#include "exchange_ui/icalimportdialog.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "support/testmain.h"
#include "users/auditlogger.h"

#include "../booking_ui/promptrecorder.h"
#include "menulookup.h"
#include "support/testappdata.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

// The iCalendar import as the main window's menu runs it.
class TestMainWindowExchange : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void menuEntryImportsAndAudits();
    void cancelledImportLogsNothing_data();
    void cancelledImportLogsNothing();
};

void TestMainWindowExchange::initTestCase()
{
    // Test mode redirects the standard paths for the whole process, so it is switched on before
    // anything resolves one of them.
    QStandardPaths::setTestModeEnabled(true);
    TestSupport::clearAppData();
    // The window state is kept through QSettings under its own names, apart from the application
    // data, so it has to be cleared separately.
    QSettings(QStringLiteral("QuelmontOstrel"), QStringLiteral("WindowState")).clear();
}

namespace {

// A feed with one stay, in `dir`.
QString writeFeed(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("feed.ics"));
    QFile file(path);
    // An empty path tells the caller that the feed could not be written. Both tests check for it
    // before they open a window.
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // The end date of an all-day event is exclusive in iCalendar: 10 June to 13 June means three
    // nights with departure on the 13th.
    file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:1@airbnb.com\r\nSUMMARY:Reserved\r\n"
               "DTSTART;VALUE=DATE:20240610\r\nDTEND;VALUE=DATE:20240613\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    // The file is flushed and closed as `file` goes out of scope, so the import finds the complete
    // feed under this path.
    return path;
}

// Runs the menu entry and plays the user on the modal dialog once it is up.
bool runImport(MainWindow &window, const std::function<void(ICalImportDialog *)> &play)
{
    bool played = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, &window, [&] {
        auto *dialog = qobject_cast<ICalImportDialog *>(QApplication::activeModalWidget());
        if (!dialog || played)
            return;
        // Set before play runs: a click in there may start another event loop in which the timer
        // fires again, and the dialog must not be played twice.
        played = true;
        play(dialog);
    });
    driver.start(20);
    QAction *entry = menuEntry(window, QStringLiteral("Verwaltung"), QStringLiteral("iCal-Import..."));
    if (!entry)
        return false;
    // The timer can only fire while the triggered entry runs an event loop for its dialog. That is
    // why the driver is started before and stopped after, and why play has to end with the dialog
    // closed.
    entry->trigger();
    driver.stop();
    return played;
}

} // namespace

void TestMainWindowExchange::menuEntryImportsAndAudits()
{
    PromptRecorder prompts;
    QTemporaryDir dir;
    const QString path = writeFeed(dir);
    QVERIFY(!path.isEmpty());

    MainWindow window;
    prompts.attach(&window);
    Room room;
    room.name = QStringLiteral("Seeblick");
    window.dataStore()->reference().addRoom(room);
    const int bookingsBefore = window.dataStore()->bookingCount();
    const int auditBefore = int(AuditLogger::instance().allEntries().size());

    QVERIFY(runImport(window, [path](ICalImportDialog *dialog) {
        // The asker replaces the file selection and must be in place before the browse button is
        // pressed.
        dialog->setFileAsker([path](QWidget *, const QString &, const QString &) { return path; });
        dialog->findChild<QPushButton *>(QStringLiteral("browseButton"))->click();
        dialog->findChild<QPushButton *>(QStringLiteral("importButton"))->click();
    }));

    QCOMPARE(prompts.titles(), QStringList{QStringLiteral("Import erfolgreich")});
    // One event in the feed gives one booking more. The comparison is relative, so it does not
    // depend on what the window starts with.
    QCOMPARE(window.dataStore()->bookingCount(), bookingsBefore + 1);
    const QList<AuditLogEntry> audit = AuditLogger::instance().allEntries();
    QVERIFY(audit.size() >= auditBefore + 2); // the new guest, then the import
    QCOMPARE(audit.last().entityName, QStringLiteral("iCal"));
    QCOMPARE(audit.last().description, QStringLiteral("1 Einträge aus %1 (iCal) importiert").arg(path));
}

void TestMainWindowExchange::cancelledImportLogsNothing_data()
{
    // loadFile decides whether the feed is chosen before leaving, escape whether the dialog is
    // left by key or by the cancel button.
    QTest::addColumn<bool>("loadFile");
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape at once") << false << true;
    QTest::newRow("file loaded, Escape") << true << true;
    QTest::newRow("file loaded, Abbrechen") << true << false;
}

void TestMainWindowExchange::cancelledImportLogsNothing()
{
    QFETCH(bool, loadFile);
    QFETCH(bool, escape);
    PromptRecorder prompts;
    QTemporaryDir dir;
    const QString path = writeFeed(dir);
    QVERIFY(!path.isEmpty());

    MainWindow window;
    prompts.attach(&window);
    Room room;
    room.name = QStringLiteral("Seeblick");
    window.dataStore()->reference().addRoom(room);
    const int bookingsBefore = window.dataStore()->bookingCount();
    const int auditBefore = AuditLogger::instance().entryCount();

    QVERIFY(runImport(window, [&](ICalImportDialog *dialog) {
        if (loadFile) {
            dialog->setFileAsker([path](QWidget *, const QString &, const QString &) { return path; });
            dialog->findChild<QPushButton *>(QStringLiteral("browseButton"))->click();
        }
        if (escape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
    }));

    // Leaving the dialog neither asks nor reports anything, even with a loaded file.
    QCOMPARE(prompts.titles(), QStringList());
    QCOMPARE(window.dataStore()->bookingCount(), bookingsBefore);
    QCOMPARE(AuditLogger::instance().entryCount(), auditBefore);
}

QUELMONT_TEST_MAIN(TestMainWindowExchange)
#include "TestMainWindowExchange.moc"
