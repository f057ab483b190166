// "Einstellungen" from the main window's menu: what reaches the data file
// (checked with jq), that the window leaves the per-user settings alone
// (checked with python3's configparser), and that a write refused or
// failed leaves the file as it was.

#include "app/appcontext.h"
#include "app/mainwindow.h"
#include "app/settingssecretcodec.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "persistence/asyncdatasaver.h"
#include "persistence/backuprotation.h"
#include "persistence/jsonpersistence.h"
#include "settings_ui/settingswindow.h"
#include "support/testmain.h"

#include "../booking_ui/promptrecorder.h"
#include "../masterdata_ui/dialogtesting.h"
#include "menulookup.h"
#include "support/testfiles.h"
#include "support/testappdata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QTimer>
#include <QTest>

#include <functional>
#include <tuple>

namespace {

using TestSupport::dataFile;

using TestSupport::readFile;

// The tool must be there: without it the check fails, it never skips.
QByteArray toolOutput(const QString &program, const QStringList &arguments)
{
    // On failure this records the error and returns an empty array, but the calling test runs on.
    // Two empty results may then compare equal further down; the test is already marked as failed
    // by that time.
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForStarted()) {
        QTest::qFail(qPrintable(program + QStringLiteral(" is not installed")), __FILE__, __LINE__);
        return QByteArray();
    }
    tool.waitForFinished(60000);
    // A tool that crashed and one that returned an error code are both failures, reported with
    // what the tool wrote to its error output.
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        QTest::qFail(qPrintable(program + QStringLiteral(": ") + QString::fromUtf8(tool.readAllStandardError())),
                     __FILE__, __LINE__);
        return QByteArray();
    }
    return tool.readAllStandardOutput();
}

// Every string of the JSON file, as it stands and as `base64 -d` reads it,
// one per line.
QByteArray stringsAndTheirDecoding(const QString &path)
{
    // The filter walks the whole document and takes every string at any depth. pipefail lets a
    // failing jq show in the exit code, which the loop after it would otherwise hide. Errors of
    // base64 are dropped, since plain text such as a room name need not decode.
    const QString script = QStringLiteral(
        "set -o pipefail; jq -r '.. | strings' \"$1\" | while IFS= read -r s; do "
        "printf '%s\\n' \"$s\"; printf '%s' \"$s\" | base64 -d 2>/dev/null; echo; done");
    // With bash -c the first extra argument becomes $0, so "check" only fills that place and the
    // path arrives as $1.
    return toolOutput(QStringLiteral("bash"), {QStringLiteral("-c"), script, QStringLiteral("check"), path});
}

// grep's answer for a fixed text in a file: found, or not.
bool grepFinds(const QString &needle, const QString &path)
{
    QProcess grep;
    // -F takes the needle literally, and -- keeps a needle that starts with a dash from being read
    // as an option.
    grep.start(QStringLiteral("grep"), {QStringLiteral("-F"), QStringLiteral("-q"), QStringLiteral("--"), needle, path});
    // grep exits with 0 for found, 1 for not found and more for an error. An error returns true,
    // because the callers assert absence and must not pass on a file that was never read.
    if (!grep.waitForStarted() || !grep.waitForFinished(60000) || grep.exitCode() > 1) {
        QTest::qFail("grep could not read the file", __FILE__, __LINE__);
        return true;
    }
    return grep.exitCode() == 0;
}

// -S sorts the keys, so two files with the same content give the same bytes whatever order their
// keys were written in.
QByteArray jq(const QString &filter, const QString &path)
{
    return toolOutput(QStringLiteral("jq"), {QStringLiteral("-S"), filter, path});
}

// Every INI file of the per-user settings folder as configparser reads it.
QByteArray userSettingsDump()
{
    // The settings file lies in a folder named after the organisation. Going one level up takes in
    // the stores of other organisation names too, so a write under a different name would also
    // show.
    const QString folder = QFileInfo(QSettings(QStringLiteral("Quelmont"), QStringLiteral("Quelmont")).fileName())
                               .absolutePath() + QStringLiteral("/..");
    // Interpolation is off so that a percent sign in a value is plain text, optionxform keeps the
    // case of keys, and strict=False accepts repeated entries. Files, sections and keys are
    // sorted, so two dumps can be compared byte for byte.
    const QString script = QStringLiteral(
        "import configparser, pathlib, sys\n"
        "root = pathlib.Path(sys.argv[1]).resolve()\n"
        "for path in sorted(list(root.rglob('*.conf')) + list(root.rglob('*.ini'))):\n"
        "    parser = configparser.ConfigParser(interpolation=None, strict=False)\n"
        "    parser.optionxform = str\n"
        "    parser.read(path, encoding='utf-8')\n"
        "    for section in sorted(parser.sections()):\n"
        "        for key, value in sorted(parser.items(section)):\n"
        "            print(path.relative_to(root), section, key, value, sep='|')\n");
    return toolOutput(QStringLiteral("python3"), {QStringLiteral("-c"), script, folder});
}

// The window's data file holds a room, as a house in use does.
void saveWithARoom(MainWindow &window)
{
    Room room;
    room.name = QStringLiteral("Seeblick");
    window.dataStore()->reference().addRoom(room);
    QVERIFY(window.saveDataAndWait());
}

QPushButton *button(SettingsWindow *window, const char *text)
{
    return buttonWithText(window, QString::fromUtf8(text));
}

// Selecting each row brings up every page once, so a page that writes merely by being shown would
// be noticed.
void chooseEveryCategory(SettingsWindow *window)
{
    auto *list = window->findChild<QListWidget *>(QStringLiteral("settingsCategories"));
    for (int row = 0; row < list->count(); ++row)
        list->setCurrentRow(row);
}

// Chooses the category first, then searches the whole window by object name. findChild returns the
// first match, or null if there is none, so the key should be unique across the pages; where it
// may not be, the caller searches the current page itself.
QWidget *onPage(SettingsWindow *window, const char *category, const char *key)
{
    auto *list = window->findChild<QListWidget *>(QStringLiteral("settingsCategories"));
    const QList<QListWidgetItem *> items = list->findItems(QString::fromUtf8(category), Qt::MatchExactly);
    list->setCurrentItem(items.value(0));
    return window->findChild<QWidget *>(QString::fromLatin1(key));
}

} // namespace

class TestMainWindowSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void lookingChangesNothingAndAnEditOnlyItsKey();
    void theWindowWritesNoUserSettings();
    void failedWriteLeavesTheFileAsItWas();
    void dataFileNotTakenOverIsNeverWritten();
    void servicePasswordsNeitherInTheFileNorInABackup();

private:
    // Opens the window from the menu; `act` plays the user inside it.
    void runSettings(MainWindow &window, const std::function<void(SettingsWindow *)> &act);
};

void TestMainWindowSettings::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
}

void TestMainWindowSettings::init()
{
    TestSupport::clearAppData();
    // The folder is made again after clearing, because a test may write the data file into it
    // before any window exists.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

// Triggers the real menu entry and returns only when the modal window has closed. `act` therefore
// runs inside trigger() and may capture the caller's locals by reference.
void TestMainWindowSettings::runSettings(MainWindow &window, const std::function<void(SettingsWindow *)> &act)
{
    bool ran = false;
    onNextModal<SettingsWindow>(this, [&](SettingsWindow *settings) {
        ran = true;
        act(settings);
        // An action that leaves the window open would keep its event loop running for good, so it
        // is cancelled here. A window already closed by `act` is left alone.
        if (settings->isVisible())
            settings->reject();
    });
    QAction *entry = menuEntry(window, QStringLiteral("Bearbeiten"), QStringLiteral("Einstellungen"));
    QVERIFY(entry);
    entry->trigger();
    // Fails when the entry opened no settings window, in which case `act` never ran and the checks
    // after it would prove nothing.
    QVERIFY(ran);
}

void TestMainWindowSettings::lookingChangesNothingAndAnEditOnlyItsKey()
{
    MainWindow window;
    saveWithARoom(window);
    // Taken after the save, so the comparison starts from a file the window itself has written.
    const QByteArray before = jq(QStringLiteral("."), dataFile());
    QVERIFY(!before.isEmpty());
    // The copy stays untouched, so the edit at the end can be compared with the state before it.
    const QString original = dataFile() + QStringLiteral(".original");
    QVERIFY(QFile::copy(dataFile(), original));

    for (const char *closeWith : {"Abbrechen", "OK"}) {
        runSettings(window, [closeWith](SettingsWindow *settings) {
            chooseEveryCategory(settings);
            // Three times the delay is long enough for a delayed apply to fire while the window is
            // still open, so a write caused by looking alone would reach the file.
            QTest::qWait(3 * settings->applyDelay());
            button(settings, closeWith)->click();
        });
        // A save may still be running when the window closes; reading earlier could miss its
        // change.
        window.waitForPendingSaves();
        QCOMPARE(jq(QStringLiteral("."), dataFile()), before);
    }

    runSettings(window, [](SettingsWindow *settings) {
        chooseEveryCategory(settings);
        qobject_cast<QSpinBox *>(onPage(settings, "Backup", "backup_interval"))->setValue(7);
        button(settings, "OK")->click();
    });
    window.waitForPendingSaves();
    // The edited key is taken out on both sides, so a difference in anything else fails the
    // comparison.
    const QString withoutTheKey = QStringLiteral("del(.backup_settings.backup_interval)");
    QCOMPARE(jq(withoutTheKey, dataFile()), jq(withoutTheKey, original));
    // jq spreads the object over several lines and simplified() folds them into one. The object
    // holds the edited key alone: the page's other fields must not add their defaults.
    QCOMPARE(jq(QStringLiteral(".backup_settings"), dataFile()).simplified(), QByteArray("{ \"backup_interval\": 7 }"));
    // The main window follows: its auto-save now runs every seven minutes.
    bool rearmed = false;
    // Timers count in milliseconds, so seven minutes are 7 * 60000 = 420000. The timer must also
    // be active, since a new interval on a stopped one would save nothing.
    for (QTimer *timer : window.houseFile().findChildren<QTimer *>())
        rearmed = rearmed || (timer->isActive() && timer->interval() == 7 * 60000);
    QVERIFY(rearmed);
}

void TestMainWindowSettings::theWindowWritesNoUserSettings()
{
    {
        // The inner block destroys this object, which writes the value to disk where python can
        // read it. It also gives the dump a known line, so an empty dump cannot pass as unchanged.
        QSettings seed(QStringLiteral("Quelmont"), QStringLiteral("Quelmont"));
        seed.setValue(QStringLiteral("ui/language"), QStringLiteral("de"));
    }
    MainWindow window;
    saveWithARoom(window);
    // Taken after the window was built and has saved, so only what happens from the settings
    // window on is measured.
    const QByteArray before = userSettingsDump();
    QVERIFY(before.contains("ui|language|de"));

    runSettings(window, [](SettingsWindow *settings) {
        qobject_cast<QSpinBox *>(onPage(settings, "Belegungsplan", "booking_font_size"))->setValue(13);
        // A click flips the box, and the file is expected to hold true at the end, so this setting
        // starts out off.
        qobject_cast<QCheckBox *>(onPage(settings, "Gastfunktionen", "auto_create_guest"))->click();
        auto *company = qobject_cast<QLineEdit *>(onPage(settings, "Absenderadresse", "company"));
        QTest::keyClicks(company, QStringLiteral("Pension Alpenblick"));
        // Return finishes the typing, as a user would; setting the text from code would not go
        // through the keyboard.
        QTest::keyClick(company, Qt::Key_Return);
        // The second choice is the one stored as false, under the country code DE.
        qobject_cast<QComboBox *>(onPage(settings, "Länderadressformat", "zip_before_city"))->setCurrentIndex(1);
        qobject_cast<QSpinBox *>(onPage(settings, "Backup", "backup_interval"))->setValue(9);
        button(settings, "OK")->click();
    });
    window.waitForPendingSaves();
    QCOMPARE(userSettingsDump(), before);
    // And the edits did reach the data file.
    QCOMPARE(jq(QStringLiteral("[.occupancy_settings.booking_font_size, .guest_settings.auto_create_guest, "
                               ".sender_settings.company, .address_format_settings.DE.zip_before_city, "
                               ".backup_settings.backup_interval]"),
                dataFile())
                 .simplified(),
             QByteArray("[ 13, true, \"Pension Alpenblick\", false, 9 ]"));
}

void TestMainWindowSettings::failedWriteLeavesTheFileAsItWas()
{
    MainWindow window;
    saveWithARoom(window);
    // Compared as raw bytes and not through jq, since a refused write may not even change the
    // layout of the file.
    const QByteArray before = readFile(dataFile());
    // A folder where the save file goes: every write fails.
    QVERIFY(QDir().mkpath(AsyncDataSaver::savePathFor(dataFile())));
    // Set up before the settings window opens, so it is there when the error message appears.
    PromptRecorder prompts(&window);

    QString status;
    bool applyEnabled = false;
    runSettings(window, [&](SettingsWindow *settings) {
        // A minute is far longer than the test takes, so only the click on "Anwenden" tries to
        // write and exactly one error is expected.
        settings->setApplyDelay(60000);
        qobject_cast<QSpinBox *>(onPage(settings, "Backup", "backup_interval"))->setValue(11);
        button(settings, "Anwenden")->click();
        // Read while the window is open, because its widgets may be gone once runSettings()
        // returns.
        status = settings->findChild<QLabel *>(QStringLiteral("settingsStatus"))->text();
        // The value has not been written, so the button has to stay usable for another try.
        applyEnabled = button(settings, "Anwenden")->isEnabled();
        button(settings, "Abbrechen")->click();
    });
    QCOMPARE(status, QStringLiteral("Speichern fehlgeschlagen."));
    QVERIFY(applyEnabled);
    // One title in the list means that cancelling after the failed write raised no second message.
    QCOMPARE(prompts.titles(), QStringList{QStringLiteral("Fehler")});
    QVERIFY(prompts.lastText().startsWith(QStringLiteral("Einstellungen konnten nicht gespeichert werden:\n")));
    QCOMPARE(readFile(dataFile()), before);
    // Cancel took the unwritten value out of the model again.
    QVERIFY(!window.dataStore()->settings(ModelData::BackupSettings).contains(QStringLiteral("backup_interval")));
}

void TestMainWindowSettings::dataFileNotTakenOverIsNeverWritten()
{
    // A separate model writes the file before the window exists, so the window meets data it did
    // not create.
    DataStore earlier;
    Room room;
    room.name = QStringLiteral("Seeblick");
    earlier.reference().addRoom(room);
    QVERIFY(JsonPersistence::saveToFile(earlier, dataFile()));
    const QByteArray before = readFile(dataFile());

    // The file has not been loaded yet: the window holds an empty model.
    MainWindow window;
    // Building the window does not load the file; that makes this the state in which a save would
    // replace the room with an empty model.
    QVERIFY(!window.isDataReady());
    PromptRecorder prompts(&window);
    runSettings(window, [](SettingsWindow *settings) {
        settings->setApplyDelay(60000);
        qobject_cast<QSpinBox *>(onPage(settings, "Backup", "backup_interval"))->setValue(11);
        button(settings, "Anwenden")->click();
        button(settings, "Abbrechen")->click();
    });
    QCOMPARE(prompts.titles(), QStringList{QStringLiteral("Fehler")});
    QVERIFY2(prompts.lastText().contains(QStringLiteral("Nicht gespeichert: die Datendatei ist noch nicht geladen.")),
             qPrintable(prompts.lastText()));
    // Gives a write that was queued despite the refusal time to finish, so that it would show in
    // the comparison.
    window.waitForPendingSaves();
    QCOMPARE(readFile(dataFile()), before);
}

void TestMainWindowSettings::servicePasswordsNeitherInTheFileNorInABackup()
{
    // Declared before the window, so the folder with the key file is removed only after the window
    // is gone.
    QTemporaryDir keys;
    const QString mailPassword = QStringLiteral("Mail-Kennwort-4711");
    const QString proxyPassword = QStringLiteral("Proxy-Kennwort-0815");
    MainWindow window;
    // The codec is set before the first save and keeps its key in the temporary folder, away from
    // the data file and the backups examined below.
    window.context().setSecretCodec(
        std::make_shared<const ProtectorSettingsCodec>(keys.filePath(QStringLiteral("secret.key"))));
    saveWithARoom(window);
    runSettings(window, [&](SettingsWindow *settings) {
        for (const auto &[category, key, password] :
             {std::tuple{"E-Mail-Versand", "email_password", mailPassword},
              std::tuple{"Proxy-Einstellungen", "password", proxyPassword}}) {
            auto *stack = settings->findChild<QStackedWidget *>(QStringLiteral("settingsPages"));
            // Called only to switch the page; its result is not used. A name as general as
            // "password" could match a field on another page, so the next line searches the
            // visible page alone.
            onPage(settings, category, key);
            auto *field = stack->currentWidget()->findChild<QLineEdit *>(QString::fromLatin1(key));
            // A failure here leaves only the lambda. runSettings() then closes the window, and the
            // test goes on marked as failed.
            QVERIFY2(field, key);
            QTest::keyClicks(field, password);
            QTest::keyClick(field, Qt::Key_Return);
        }
        button(settings, "OK")->click();
    });
    // The passwords must be in the data file before the auto-save below, so that the backup is
    // made from a file that holds them.
    window.waitForPendingSaves();
    // An auto-save of the next change leaves its copy in the backup folder.
    Room room;
    // A second room gives the auto-save a change to write.
    room.name = QStringLiteral("Bergblick");
    window.dataStore()->reference().addRoom(room);
    // Called by name through the meta-object system, which returns false if there is no such slot,
    // so a renamed one fails here.
    QVERIFY(QMetaObject::invokeMethod(&window, "onAutoSave"));
    window.waitForPendingSaves();
    // The empty map stands for backup settings without a folder of their own, so the default place
    // beside the data file is searched.
    const QFileInfoList backups = BackupRotation::listBackups(
        BackupRotation::backupFolder(QFileInfo(dataFile()).absolutePath(), QVariantMap()));
    // Exactly one copy is expected, and the loop below relies on there being a first entry.
    QCOMPARE(backups.size(), 1);

    for (const QString &path : {dataFile(), backups.first().absoluteFilePath()}) {
        // Both values must be present and carry the prefix. Checking only that the passwords are
        // missing would also pass if they had never been saved.
        QCOMPARE(jq(QStringLiteral("[.email_settings.email_password, .proxy_settings.password] "
                                   "| map(startswith(\"qsp2:\"))"),
                    path)
                     .simplified(),
                 QByteArray("[ true, true ]"));
        const QByteArray strings = stringsAndTheirDecoding(path);
        // Proves that the extraction worked: an empty output would contain no password either and
        // let the checks below pass.
        QVERIFY(strings.contains("Seeblick"));
        for (const QString &password : {mailPassword, proxyPassword}) {
            // The model holds the password in this form, so it is searched for as well. Together
            // the checks cover the plain text, the plain text behind a Base64 string, and the
            // Base64 string itself.
            const QString base64 = QString::fromLatin1(password.toUtf8().toBase64());
            QVERIFY2(!strings.contains(password.toUtf8()), qPrintable(path));
            QVERIFY2(!grepFinds(password, path), qPrintable(path));
            QVERIFY2(!grepFinds(base64, path), qPrintable(path));
        }
    }
    // The model still holds them for the senders.
    QCOMPARE(window.dataStore()->settings(ModelData::EmailSettings).value(QStringLiteral("email_password")),
             QVariant(QString::fromLatin1(mailPassword.toUtf8().toBase64())));
}

QUELMONT_TEST_MAIN(TestMainWindowSettings)
#include "TestMainWindowSettings.moc"
