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

// The iCalendar import as the main window's menu runs it.
class TestMainWindowExchange : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void menuEntryImportsAndAudits();
};

void TestMainWindowExchange::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    TestSupport::clearAppData();
    QSettings(QStringLiteral("QuelmontOstrel"), QStringLiteral("WindowState")).clear();
}

void TestMainWindowExchange::menuEntryImportsAndAudits()
{
    PromptRecorder prompts;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("feed.ics"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:1@airbnb.com\r\nSUMMARY:Reserved\r\n"
               "DTSTART;VALUE=DATE:20240610\r\nDTEND;VALUE=DATE:20240613\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    file.close();

    MainWindow window;
    prompts.attach(&window);
    Room room;
    room.name = QStringLiteral("Seeblick");
    window.dataStore()->reference().addRoom(room);
    const int bookingsBefore = window.dataStore()->bookingCount();
    const int auditBefore = int(AuditLogger::instance().allEntries().size());

    // The dialog runs modally: play the user once it is up.
    bool played = false;
    QTimer driver;
    connect(&driver, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<ICalImportDialog *>(QApplication::activeModalWidget());
        if (!dialog || played)
            return;
        played = true;
        dialog->setFileAsker([path](QWidget *, const QString &, const QString &) { return path; });
        dialog->findChild<QPushButton *>(QStringLiteral("browseButton"))->click();
        dialog->findChild<QPushButton *>(QStringLiteral("importButton"))->click();
    });
    driver.start(20);
    QAction *entry = menuEntry(window, QStringLiteral("Verwaltung"), QStringLiteral("iCal-Import..."));
    QVERIFY(entry);
    entry->trigger();
    driver.stop();

    QVERIFY(played);
    QCOMPARE(prompts.titles(), QStringList{QStringLiteral("Import erfolgreich")});
    QCOMPARE(window.dataStore()->bookingCount(), bookingsBefore + 1);
    const QList<AuditLogEntry> audit = AuditLogger::instance().allEntries();
    QVERIFY(audit.size() >= auditBefore + 2); // the new guest, then the import
    QCOMPARE(audit.last().entityName, QStringLiteral("iCal"));
}

QUELMONT_TEST_MAIN(TestMainWindowExchange)
#include "TestMainWindowExchange.moc"
