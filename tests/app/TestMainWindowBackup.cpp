// "Cloud-Sicherung..." from the main window's menu, and the backup of the
// data file when the window closes; cmp checks the copy.

#include "app/mainwindow.h"
#include "backup_ui/cloudbackupdialog.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "settings/cloudbackupkeys.h"
#include "support/testmain.h"

#include "../booking_ui/promptrecorder.h"
#include "menulookup.h"
#include "support/testappdata.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

using TestSupport::appDataDir;

} // namespace

// Qt Test calls init() before each test and each data row, so settings and files written by one do
// not reach the next. Within a test, one window learns of an earlier one through the data file and
// the key store.
class TestMainWindowBackup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Test mode moves the QStandardPaths locations away from the user's own, and the two names
        // become part of those paths. All three must be set before init() clears or creates
        // anything there.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
        QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
    }
    void init()
    {
        TestSupport::clearAppData();
        QDir().mkpath(appDataDir());
        // Rows with -1 leave last_backup unwritten, so without this they would find today's date
        // left by the row "due" and no backup would be due.
        CloudBackupKeys::openStore()->clear();
    }

    void theMenuOpensTheDialogOnTheDataFile()
    {
        MainWindow window;
        window.show();
        QAction *entry = menuEntry(window, QStringLiteral("Datei"), QStringLiteral("Cloud-Sicherung..."));
        QVERIFY(entry);
        entry->trigger();
        auto *dialog = window.findChild<CloudBackupDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
        QCOMPARE(dialog->sourceFile(), window.dataFilePath());
        // The comparison above would also pass with two empty paths.
        QVERIFY(!window.dataFilePath().isEmpty());
        // Each command opens a dialog of its own, deleted when closed.
        entry->trigger();
        QCOMPARE(window.findChildren<CloudBackupDialog *>().size(), 2);
        // The loop walks a list taken before the first close. The count below is retried because a
        // deferred deletion needs the event loop to run.
        for (CloudBackupDialog *open : window.findChildren<CloudBackupDialog *>())
            open->close();
        QTRY_COMPARE(window.findChildren<CloudBackupDialog *>().size(), 0);
    }

    void closingBacksUpWhenDue_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("onClose");
        QTest::addColumn<int>("lastBackupDaysAgo"); // -1: never
        QTest::addColumn<int>("backups");
        QTest::newRow("due") << true << true << -1 << 1;
        QTest::newRow("due again the next day") << true << true << 1 << 1;
        QTest::newRow("automatic backup off") << false << true << -1 << 0;
        QTest::newRow("not at close") << true << false << -1 << 0;
        QTest::newRow("done today") << true << true << 0 << 0;
    }
    void closingBacksUpWhenDue()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, onClose);
        QFETCH(int, lastBackupDaysAgo);
        QFETCH(int, backups);
        QTemporaryDir folder;
        {
            const auto store = CloudBackupKeys::openStore();
            store->setValue("enabled", enabled);
            store->setValue("backup_on_close", onClose);
            store->setValue("active_provider", "local_folder");
            store->setValue("local_folder_path", folder.path());
            // 0 stores the present moment and 1 the same time yesterday; -1 leaves the key absent,
            // which stands for no backup so far.
            if (lastBackupDaysAgo >= 0)
                store->setValue("last_backup", QDateTime::currentDateTime().addDays(-lastBackupDaysAgo));
        }
        PromptRecorder prompts;
        MainWindow window;
        prompts.attach(&window);
        // The window starts on a cleared folder, so the room gives the model something to save
        // before it closes.
        Room room;
        room.name = QStringLiteral("101");
        window.dataStore()->reference().addRoom(room);
        QVERIFY(window.close());

        const QStringList written = QDir(folder.path()).entryList(QDir::Files);
        QCOMPARE(written.size(), backups);
        // Rows that expect no copy stop here, since first() must not be called on an empty list.
        if (backups) {
            // cmp exits with 0 only for identical files, and execute() returns a negative value
            // when cmp cannot be started, so a missing tool fails the test too.
            QVERIFY(written.first().startsWith(QStringLiteral("quelmon_data_backup_")));
            // The copy is the file as saved at close.
            QCOMPARE(QProcess::execute(QStringLiteral("cmp"),
                                       {window.dataFilePath(), folder.filePath(written.first())}),
                     0);
            // Only the date is compared, as the time of day is not known. In the row with
            // yesterday's backup this shows that the key was moved on.
            QCOMPARE(CloudBackupKeys::openStore()->value("last_backup").toDateTime().date(), QDate::currentDate());
        }
    }

    void failedBackupAtCloseIsShownAtTheNextStart()
    {
        // The folder is gone by the time the window closes.
        QTemporaryDir work;
        // Names a folder inside the temporary one without creating it, so the backup has no target
        // until mkpath() makes it further down.
        const QString gone = work.filePath(QStringLiteral("gone"));
        {
            const auto store = CloudBackupKeys::openStore();
            store->setValue("enabled", true);
            store->setValue("backup_on_close", true);
            store->setValue("active_provider", "local_folder");
            store->setValue("local_folder_path", gone);
        }
        // Declared outside the window's block, so the record can still be read after the first
        // window is gone.
        PromptRecorder prompts;
        {
            MainWindow window;
            prompts.attach(&window);
            Room room;
            room.name = QStringLiteral("101");
            window.dataStore()->reference().addRoom(room);
            QVERIFY(window.close());
            // The next start begins without a file to load.
            QVERIFY(QFile::remove(window.dataFilePath()));
        }
        // The failure is kept quiet at close; it comes up at the next start.
        QVERIFY(prompts.titles().isEmpty());

        const QString reason = QStringLiteral("Zielordner nicht konfiguriert oder nicht erreichbar: %1").arg(gone);
        {
            MainWindow window;
            prompts.attach(&window);
            QTRY_COMPARE(prompts.titles(), QStringList{QStringLiteral("Cloud-Sicherung")});
            // The text is checked in two halves because the date and time between them change with
            // each run.
            QVERIFY2(prompts.lastText().startsWith(QStringLiteral("Die Sicherung beim Beenden am ")),
                     qPrintable(prompts.lastText()));
            QVERIFY2(prompts.lastText().endsWith(QStringLiteral(" ist fehlgeschlagen:\n") + reason),
                     qPrintable(prompts.lastText()));
            // Told once; a good backup at this close leaves nothing to tell.
            QVERIFY(QDir().mkpath(gone));
            Room room;
            room.name = QStringLiteral("102");
            window.dataStore()->reference().addRoom(room);
            QVERIFY(window.close());
            QVERIFY(QFile::remove(window.dataFilePath()));
        }
        QVERIFY(!QDir(gone).isEmpty());
        {
            MainWindow window;
            QTest::qWait(50);
            QCOMPARE(prompts.titles().size(), 1);
            QVERIFY(window.close());
        }
    }
};

QUELMONT_TEST_MAIN(TestMainWindowBackup)
#include "TestMainWindowBackup.moc"
