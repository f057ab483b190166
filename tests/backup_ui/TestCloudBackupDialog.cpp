// "Cloud-Sicherung": every control pressed, over a real service with the
// local folder provider. Boxes are answered by the prompt recorder, the
// file and folder dialogs through the dialog seam.

#include "backup_ui/cloudbackupdialog.h"
#include "support/testmain.h"
#include "ui/languagemanager.h"

#include "backup/cloudbackupprovider.h"
#include "backup/cloudbackupservice.h"
#include "backup/localfolderprovider.h"

#include "../backup/backuptesting.h"
#include "../ui/promptrecorder.h"
#include "support/testbuttons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace BackupTesting;

namespace {

// The service gets this moment as its clock, so backup names come out the same on each run: 15
// December 2026, 10:30:00 becomes "20261215_103000" in the file name.
const QDateTime kNow(QDate(2026, 12, 15), QTime(10, 30, 0));
// Readable JSON, because a restore refuses a backup that is cut off in the middle. It is 38 bytes
// long, which the list shows as "38 B".
const QByteArray kDataFile = "{\n    \"next_id\": 7,\n    \"rooms\": []\n}\n";

using TestSupport::buttonWithText;

// Looks a child up by object name and type. findChild gives null when nothing matches and the
// callers use the result directly, so a widget renamed in the dialog has to be renamed here too.
template <typename T>
T *named(QWidget &dialog, const char *name)
{
    return dialog.findChild<T *>(QLatin1String(name));
}

// Picks the provider by its type instead of its id or its place in the list, so the tests can read
// folderPath() from the object the service itself works with. Null when the service has no such
// provider.
LocalFolderProvider *localFolder(CloudBackupService &service)
{
    for (CloudBackupProvider *provider : service.providers()) {
        if (auto *local = qobject_cast<LocalFolderProvider *>(provider))
            return local;
    }
    return nullptr;
}

// Presses a button the way a user could: click() does nothing on a disabled button, so that case
// is reported here instead of showing up later as a missing effect. A failed QVERIFY2 returns from
// this helper only; the calling test is marked as failed but runs on.
void press(QWidget &dialog, const QString &text)
{
    QPushButton *target = buttonWithText(dialog, text);
    QVERIFY2(target, qPrintable(text));
    QVERIFY2(target->isEnabled(), qPrintable(text + QStringLiteral(" is disabled")));
    target->click();
}

// One dialog over one service, with two temporary folders: `folder` is the backup destination and
// `work` holds the data file and restored copies, so files made by a backup do not mix with the
// source. The ask lists record what the dialog passed to the file choosers; the answer strings are
// what it gets back.
struct Fixture {
    QTemporaryDir folder;
    QTemporaryDir work;
    QString dataFile;
    std::unique_ptr<CloudBackupService> service;
    std::unique_ptr<CloudBackupDialog> dialog;
    PromptRecorder prompts;
    QList<QStringList> saveAsks;
    QString saveAnswer;
    QList<QStringList> folderAsks;
    QString folderAnswer;

    // `seed` fills the store before the service reads it.
    explicit Fixture(bool chooseLocalFolder = true, const std::function<void()> &seed = {})
    {
        // The order matters: the store is emptied first so that the seeded values survive, and
        // both steps come before the service is built.
        clearStore();
        if (seed)
            seed();
        dataFile = work.filePath(QStringLiteral("quelmon_data.json"));
        writeBytes(dataFile, kDataFile);
        service = std::make_unique<CloudBackupService>();
        service->setClock([] { return kNow; });
        // Chosen before the dialog exists, so the dialog opens on the local folder and has to pick
        // the choice up from the service.
        if (chooseLocalFolder)
            service->selectProvider(QStringLiteral("local_folder"));
        open();
    }
    // The dialog has to go first. Members are destroyed in reverse order, so without this line the
    // recorder and the answer strings, declared after the dialog, would be gone while the dialog
    // still exists.
    ~Fixture() { dialog.reset(); }
    // The recorder is attached before the window is shown, so a box or file choice from then on
    // does not wait for a user.
    void open()
    {
        dialog = std::make_unique<CloudBackupDialog>(service.get());
        answer(*dialog);
        dialog->setSourceFile(dataFile);
        dialog->show();
    }
    // The boxes of `window` go to the recorder, its file choices to the answers above.
    void answer(QWidget &window)
    {
        PromptAnswers *answers = prompts.attach(&window);
        // The answer is read at the moment of asking, so a test can change it between two presses.
        // An empty answer, the initial state, stands for a cancelled dialog. The lambda keeps
        // `this`, so the fixture must stay where it was built.
        answers->saveFile = [this](QWidget *, const QString &title, const QString &start, const QString &filter) {
            saveAsks << QStringList{title, start, filter};
            return saveAnswer;
        };
        answers->folder = [this](QWidget *, const QString &title, const QString &start) {
            folderAsks << QStringList{title, start};
            return folderAnswer;
        };
    }
    QString status() { return named<QLabel>(*dialog, "statusLabel")->text(); }
    QString providerStatus() { return named<QLabel>(*dialog, "providerStatus")->text(); }
    // Found by type alone, which relies on the dialog having a single table.
    QTableWidget *table() { return dialog->findChild<QTableWidget *>(); }
    QLineEdit *folderEdit() { return named<QLineEdit>(*dialog, "folderEdit"); }
    // Sets the folder through the button, not on the provider, so the field, the provider, the
    // store and the status line are all updated the way they are in use.
    void chooseFolder()
    {
        folderAnswer = folder.path();
        press(*dialog, QStringLiteral("Durchsuchen..."));
    }
};

} // namespace

// Each test builds its own fixture and so starts with a new service and dialog. What outlives a
// fixture is the settings store, which is why it is emptied between tests.
class TestCloudBackupDialog : public QObject
{
    Q_OBJECT

private slots:
    // The list's status counts in the catalogue's plural forms.
    void initTestCase() { LanguageManager::instance()->initialize(qApp); }
    void init() { clearStore(); }

    // The order of the combo box entries is part of the check: other tests choose a provider or a
    // frequency by index, for example 1 for Dropbox and 2 for "Monatlich".
    void showsTheProvidersAndTheSettings()
    {
        Fixture f(false);
        QCOMPARE(f.dialog->windowTitle(), QStringLiteral("Cloud-Sicherung"));
        QVERIFY(f.dialog->minimumWidth() >= 700 && f.dialog->minimumHeight() >= 500);
        auto *providers = named<QComboBox>(*f.dialog, "providerCombo");
        QStringList names;
        for (int i = 0; i < providers->count(); ++i)
            names << providers->itemText(i);
        QCOMPARE(names, (QStringList{"Google Drive", "Dropbox", "OneDrive", "Lokaler Ordner / Netzwerk"}));
        QCOMPARE(f.status(), QStringLiteral("Bereit"));
        auto *frequency = named<QComboBox>(*f.dialog, "frequencyCombo");
        QCOMPARE(frequency->itemText(0), QStringLiteral("Täglich"));
        QCOMPARE(frequency->itemText(1), QStringLiteral("Wöchentlich"));
        QCOMPARE(frequency->itemText(2), QStringLiteral("Monatlich"));
        QVERIFY(!f.dialog->findChild<QProgressBar *>()->isVisible());
        QCOMPARE(f.table()->columnCount(), 4);
        QCOMPARE(f.table()->horizontalHeaderItem(1)->text(), QStringLiteral("Größe"));
    }

    // A combo box with entries shows the first one even though the service has no active provider.
    // The test holds these two states apart: what is displayed does not count as chosen.
    void withNoProviderChosenTheFirstEntryIsShownButNotSelected()
    {
        Fixture f(false);
        auto *providers = named<QComboBox>(*f.dialog, "providerCombo");
        QCOMPARE(providers->currentIndex(), 0);
        QVERIFY(!f.service->activeProvider());
        // The sign-in button does nothing without an active provider.
        press(*f.dialog, QStringLiteral("Anmelden"));
        QCOMPARE(f.prompts.requests.size(), 0);

        // The button is enabled here because a source file is set; the missing provider is
        // reported only after the press, in a box and in the status line alike.
        press(*f.dialog, QStringLiteral("Jetzt sichern"));
        QCOMPARE(f.prompts.titles(), QStringList{"Sicherung fehlgeschlagen"});
        QCOMPARE(f.prompts.lastText(), QStringLiteral("Kein Anbieter ausgewählt."));
        QCOMPARE(f.status(), QStringLiteral("Kein Anbieter ausgewählt."));

        // Goes to 1 first because setting index 0 while 0 is current emits no change signal. Only
        // the way back from Dropbox selects Google Drive.
        providers->setCurrentIndex(1);
        QCOMPARE(f.service->activeProvider()->providerId(), QStringLiteral("dropbox"));
        providers->setCurrentIndex(0);
        QCOMPARE(f.service->activeProvider()->providerId(), QStringLiteral("google_drive"));
    }

    // The online entries can be chosen but do not sign in: after pressing "Anmelden" a refresh
    // still answers that the provider is not authenticated, and the table stays empty.
    void anOnlineProviderHidesTheFolderAndAnswersAsAPlaceholder()
    {
        Fixture f(false);
        named<QComboBox>(*f.dialog, "providerCombo")->setCurrentIndex(1);
        QVERIFY(f.folderEdit()->isHidden());
        QVERIFY(buttonWithText(*f.dialog, "Durchsuchen...")->isHidden());
        // The label is searched by its text among all labels. It stays visible although the field
        // and the browse button beside it are hidden.
        bool labelShown = false;
        for (QLabel *label : f.dialog->findChildren<QLabel *>())
            labelShown |= label->text() == QLatin1String("Zielordner:") && label->isVisible();
        QVERIFY(labelShown);
        QCOMPARE(f.providerStatus(), QStringLiteral("Status: Nicht verbunden"));
        press(*f.dialog, QStringLiteral("Anmelden"));
        QCOMPARE(buttonWithText(*f.dialog, "Anmelden")->text(), QStringLiteral("Anmelden"));
        press(*f.dialog, QStringLiteral("Aktualisieren"));
        QCOMPARE(f.status(), QStringLiteral("Nicht authentifiziert bei Dropbox."));
        QCOMPARE(f.table()->rowCount(), 0);
    }

    // Follows the folder through four places that must agree after each step: the field, the
    // provider, the store and the status line.
    void theFolderIsChosenStoredAndShownAsConnected()
    {
        Fixture f;
        QVERIFY(f.folderEdit()->isVisible());
        QCOMPARE(buttonWithText(*f.dialog, "Abmelden")->text(), QStringLiteral("Abmelden"));
        // No folder yet: not connected, whatever the provider says.
        QCOMPARE(f.providerStatus(), QStringLiteral("Status: Nicht konfiguriert"));

        f.chooseFolder();
        QCOMPARE(f.folderAsks.size(), 1);
        // With an empty field the chooser starts in the home folder; below, once a folder is set,
        // it starts there.
        QCOMPARE(f.folderAsks.at(0), (QStringList{"Sicherungsordner wählen", QDir::homePath()}));
        QCOMPARE(f.folderEdit()->text(), f.folder.path());
        QCOMPARE(localFolder(*f.service)->folderPath(), f.folder.path());
        QCOMPARE(CloudBackupKeys::openStore()->value("local_folder_path").toString(), f.folder.path());
        QCOMPARE(f.providerStatus(), QStringLiteral("Status: Verbunden"));

        // Browsing again starts at the folder; cancelling keeps it.
        f.folderAnswer.clear();
        press(*f.dialog, QStringLiteral("Durchsuchen..."));
        QCOMPARE(f.folderAsks.at(1).at(1), f.folder.path());
        QCOMPARE(f.folderEdit()->text(), f.folder.path());

        // Each keystroke is stored at once.
        f.folderEdit()->clear();
        QTest::keyClicks(f.folderEdit(), QStringLiteral("/m"));
        QCOMPARE(localFolder(*f.service)->folderPath(), QStringLiteral("/m"));
        QCOMPARE(CloudBackupKeys::openStore()->value("local_folder_path").toString(), QStringLiteral("/m"));
        // "/m" is stored as typed even though the status says not configured: storing does not
        // wait for the path to be usable.
        QCOMPARE(f.providerStatus(), QStringLiteral("Status: Nicht konfiguriert"));

        // "Abmelden" forgets the folder; the empty field is stored.
        press(*f.dialog, QStringLiteral("Abmelden"));
        QVERIFY(f.folderEdit()->text().isEmpty());
        QVERIFY(localFolder(*f.service)->folderPath().isEmpty());
        QCOMPARE(CloudBackupKeys::openStore()->value("local_folder_path").toString(), QString());
        QCOMPARE(buttonWithText(*f.dialog, "Abmelden")->text(), QStringLiteral("Abmelden"));
    }

    // One round trip on a real folder, where each step uses what the one before left behind: back
    // up, list, select, restore, delete. The buttons for restoring and deleting depend on a
    // selected row, so their state is checked before and after the selection.
    void backsUpListsRestoresAndDeletes()
    {
        Fixture f;
        f.chooseFolder();
        QVERIFY(buttonWithText(*f.dialog, "Jetzt sichern")->isEnabled());
        QVERIFY(buttonWithText(*f.dialog, "Aktualisieren")->isEnabled());
        QVERIFY(!buttonWithText(*f.dialog, "Wiederherstellen...")->isEnabled());
        QVERIFY(!buttonWithText(*f.dialog, "Löschen")->isEnabled());

        press(*f.dialog, QStringLiteral("Jetzt sichern"));
        // Built from kNow, so the exact name can be expected.
        const QString name = QStringLiteral("quelmon_data_backup_20261215_103000.json");
        const QString backup = f.folder.filePath(name);
        QCOMPARE(f.prompts.titles(), QStringList{"Sicherung"});
        QCOMPARE(f.prompts.lastText(), QStringLiteral("Sicherung erfolgreich: %1").arg(backup));
        // Compared by an outside tool on the files themselves, not by what the service reports.
        QVERIFY(sameBytes(f.dataFile, backup));
        QVERIFY(!f.dialog->findChild<QProgressBar *>()->isVisible());
        // The list was reloaded after the box.
        QCOMPARE(f.table()->rowCount(), 1);
        QCOMPARE(f.table()->item(0, 0)->text(), name);
        QCOMPARE(f.table()->item(0, 1)->text(), QStringLiteral("%1 B").arg(kDataFile.size()));
        QCOMPARE(f.table()->item(0, 3)->text(), QStringLiteral("local_folder"));
        QCOMPARE(f.status(), QStringLiteral("1 Sicherung gefunden."));
        // The reload leaves no row selected, so there is nothing yet to restore or delete.
        QVERIFY(!buttonWithText(*f.dialog, "Wiederherstellen...")->isEnabled());

        f.table()->setCurrentCell(0, 0);
        QVERIFY(buttonWithText(*f.dialog, "Wiederherstellen...")->isEnabled());
        QVERIFY(buttonWithText(*f.dialog, "Löschen")->isEnabled());

        // Cancelled: nothing.
        press(*f.dialog, QStringLiteral("Wiederherstellen..."));
        // saveAnswer is still empty, so this press is a cancel: the chooser was asked once, and
        // the status keeps the text of the last listing.
        QCOMPARE(f.saveAsks.size(), 1);
        QCOMPARE(f.saveAsks.at(0), (QStringList{"Wiederherstellen unter", QDir::homePath() + "/Quelmont_restored.json",
                                                "Quelmont-Dateien (*.json *.vzip *.sqlite *.db);;Alle Dateien (*.*)"}));
        QCOMPARE(f.status(), QStringLiteral("1 Sicherung gefunden."));

        f.saveAnswer = f.work.filePath(QStringLiteral("Quelmont_restored.json"));
        press(*f.dialog, QStringLiteral("Wiederherstellen..."));
        QCOMPARE(f.status(), QStringLiteral("Wiederherstellung erfolgreich: %1").arg(f.saveAnswer));
        QVERIFY(sameBytes(backup, f.saveAnswer));
        // json.tool exits with 0 only for valid JSON, which gives a second opinion on the restored
        // file from a parser outside the program.
        QCOMPARE(runTool(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("json.tool"), f.saveAnswer}), 0);
        QVERIFY(buttonWithText(*f.dialog, "Wiederherstellen...")->isEnabled());

        // "Löschen" asks first; No keeps the backup.
        const int boxes = f.prompts.requests.size();
        // The answers are used up in order: No for the first press, which leaves the file in
        // place, and Yes for the second, which removes it.
        f.prompts.answers = {QMessageBox::No, QMessageBox::Yes};
        press(*f.dialog, QStringLiteral("Löschen"));
        QCOMPARE(f.prompts.requests.size(), boxes + 1);
        // A reference into the recorder's list. It is read before the next press, because another
        // box appends to that list and may move its elements.
        const MessagePrompt::Request &question = f.prompts.requests.last();
        QCOMPARE(question.title, QStringLiteral("Sicherung löschen"));
        QCOMPARE(question.text, QStringLiteral("Soll die ausgewählte Sicherung wirklich gelöscht werden?\n%1").arg(name));
        // With No as the default, pressing Enter by reflex deletes nothing.
        QCOMPARE(question.defaultButton, QMessageBox::No);
        QVERIFY(QFileInfo::exists(backup));

        press(*f.dialog, QStringLiteral("Löschen"));
        QVERIFY(!QFileInfo::exists(backup));
        QCOMPARE(f.table()->rowCount(), 0);
        // Zero takes the plural form, while the single backup above was counted as "1 Sicherung".
        QCOMPARE(f.status(), QStringLiteral("0 Sicherungen gefunden."));
    }

    // The backup differs from the data file, next_id 1 against 7, so an overwrite would show in
    // the byte comparison at the end.
    void aRestoreIsNeverWrittenOverTheDataFileInUse()
    {
        Fixture f;
        f.chooseFolder();
        QVERIFY(writeBytes(f.folder.filePath("quelmon_data_backup_20261201_000000.json"), "{\"next_id\": 1}"));
        press(*f.dialog, QStringLiteral("Aktualisieren"));
        f.table()->setCurrentCell(0, 0);
        // The same file spelled differently. A plain comparison of the two path strings would not
        // match, so the paths have to be resolved before they are compared.
        f.saveAnswer = f.work.path() + QStringLiteral("/./quelmon_data.json");
        press(*f.dialog, QStringLiteral("Wiederherstellen..."));
        QCOMPARE(f.prompts.titles().last(), QStringLiteral("Wiederherstellen"));
        QCOMPARE(readBytes(f.dataFile), kDataFile);
        QCOMPARE(f.status(), QStringLiteral("1 Sicherung gefunden."));
    }

    // Takes restore, delete, backup and list through a failure each, on one dialog. The steps
    // build on each other: the damaged backup is first refused, and then its selected row is used
    // for the failing delete.
    void failuresAreShown()
    {
        Fixture f;
        f.chooseFolder();
        // A damaged backup is not restored.
        QVERIFY(writeBytes(f.folder.filePath("quelmon_data_backup_20261201_000000.json"), "{\"next_id\": "));
        press(*f.dialog, QStringLiteral("Aktualisieren"));
        f.table()->setCurrentCell(0, 0);
        f.saveAnswer = f.work.filePath(QStringLiteral("r.json"));
        press(*f.dialog, QStringLiteral("Wiederherstellen..."));
        QCOMPARE(f.status(), QStringLiteral("Fehler beim Wiederherstellen: %1 (Die Sicherung ist keine lesbare Datendatei)")
                                 .arg(f.saveAnswer));
        // The check of the content must leave no partial file at the target.
        QVERIFY(!QFileInfo::exists(f.saveAnswer));

        // Gone meanwhile: the delete fails with its box.
        QVERIFY(QFile::remove(f.folder.filePath("quelmon_data_backup_20261201_000000.json")));
        f.prompts.answers = {QMessageBox::Yes};
        press(*f.dialog, QStringLiteral("Löschen"));
        // Only the last title counts here, because the question answered with Yes comes before the
        // failure box.
        QCOMPARE(f.prompts.titles().last(), QStringLiteral("Löschen fehlgeschlagen"));
        QVERIFY(f.prompts.lastText().startsWith(QStringLiteral("Sicherungsdatei nicht gefunden: ")));

        // A file where the folder should be fails the backup with its box.
        const QString notAFolder = f.work.filePath(QStringLiteral("quelmon_data.json"));
        // The path exists but is a file, so a test for mere existence would accept it. setText
        // changes the field without the chooser, as typing does.
        f.folderEdit()->setText(notAFolder);
        press(*f.dialog, QStringLiteral("Jetzt sichern"));
        QCOMPARE(f.prompts.titles().last(), QStringLiteral("Sicherung fehlgeschlagen"));
        QCOMPARE(f.prompts.lastText(), QStringLiteral("Zielordner nicht konfiguriert oder nicht erreichbar: %1").arg(notAFolder));
        QCOMPARE(f.status(), f.prompts.lastText());
        // A failed backup has to give the button back, or the user could not try again.
        QVERIFY(buttonWithText(*f.dialog, "Jetzt sichern")->isEnabled());

        // A failed list empties the list.
        press(*f.dialog, QStringLiteral("Aktualisieren"));
        QCOMPARE(f.table()->rowCount(), 0);
        QCOMPARE(f.status(), QStringLiteral("Zielordner nicht konfiguriert oder nicht erreichbar."));
    }

    // Covers two guards: the button is disabled when the source is empty, and the handler warns on
    // its own when it is reached without a file.
    void withoutAFileToBackUpItWarns()
    {
        Fixture f;
        f.dialog->setSourceFile(QString());
        QVERIFY(!buttonWithText(*f.dialog, "Jetzt sichern")->isEnabled());
        // A dialog without a service must cope with null. It is declared after the fixture and so
        // destroyed before it, while the recorder still exists.
        CloudBackupDialog orphan(nullptr);
        f.answer(orphan);
        orphan.show();
        // Enabled by hand, since a dialog without a source keeps the button disabled and click()
        // would do nothing.
        buttonWithText(orphan, "Jetzt sichern")->setEnabled(true);
        buttonWithText(orphan, "Jetzt sichern")->click();
        QCOMPARE(f.prompts.titles(), QStringList{"Sicherung"});
        QCOMPARE(f.prompts.lastText(), QStringLiteral("Keine Datei zum Sichern ausgewählt."));
    }

    // Emits the service's own signal with made-up entries, so the table can be checked with sizes
    // and dates that need no files on disk.
    void showsSizesAndDatesAsTheListGivesThem()
    {
        Fixture f;
        QList<CloudBackupEntry> entries;
        // Values on and just past each limit. A unit changes only above 1024, not at it: 1024
        // stays "1024 B" and 1025 becomes "1,00 KB"; likewise 1048576 is still "1.024,00 KB" and
        // 1048577 is "1,00 MB".
        const QList<qint64> sizes = {0, 1024, 1025, 1536, 1048576, 1048577};
        for (qint64 size : sizes) {
            CloudBackupEntry entry;
            entry.id = entry.name = QStringLiteral("b%1.json").arg(size);
            entry.size = size;
            // The entry of size 0 also gets an invalid date, which the table shows as "-".
            entry.created = size ? QDateTime(QDate(2026, 12, 13), QTime(22, 48, 3)) : QDateTime();
            entry.providerId = QStringLiteral("local_folder");
            entries << entry;
        }
        emit f.service->listFinished(true, entries, QStringLiteral("6 Sicherungen gefunden."));
        QStringList shown;
        for (int row = 0; row < f.table()->rowCount(); ++row)
            shown << f.table()->item(row, 1)->text();
        QCOMPARE(shown, (QStringList{"0 B", "1024 B", "1,00 KB", "1,50 KB", "1.024,00 KB", "1,00 MB"}));
        QCOMPARE(f.table()->item(0, 2)->text(), QStringLiteral("-"));
        QCOMPARE(f.table()->item(1, 2)->text(), QStringLiteral("13.12.2026 22:48"));
        // The first column carries the entry's id as hidden data, apart from the text it shows.
        QCOMPARE(f.table()->item(2, 0)->data(Qt::UserRole).toString(), QStringLiteral("b1025.json"));

        // The entries are passed again along with the failure, to show that the flag decides and
        // not the list.
        emit f.service->listFinished(false, entries, QStringLiteral("Fehler"));
        QCOMPARE(f.table()->rowCount(), 0);
        QCOMPARE(f.status(), QStringLiteral("Fehler"));
    }

    // QProgressBar counts in int, which ends at 2147483647, while 6 GiB is 6442450944 bytes. Small
    // totals are passed on unchanged; for large ones only the ratio is checked, since half done
    // must still read as half.
    void progressAbove2GiBIsScaled()
    {
        Fixture f;
        auto *bar = f.dialog->findChild<QProgressBar *>();
        emit f.service->backupProgress(65536, 131072);
        QCOMPARE(bar->maximum(), 131072);
        QCOMPARE(bar->value(), 65536);
        const qint64 total = 6LL * 1024 * 1024 * 1024;
        emit f.service->backupProgress(total / 2, total);
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value() * 2, bar->maximum());
        // A total of 0 gives no ratio, so the bar keeps its last state, half full.
        emit f.service->backupProgress(5, 0);
        QCOMPARE(bar->value() * 2, bar->maximum());
    }

    void settingsTakeEffectAtOnce()
    {
        Fixture f;
        // The boxes are taken by their order in the dialog; the two text checks confirm that each
        // index means the expected box.
        auto *enabled = f.dialog->findChildren<QCheckBox *>().at(0);
        auto *onClose = f.dialog->findChildren<QCheckBox *>().at(1);
        QCOMPARE(enabled->text(), QStringLiteral("Automatische Sicherung aktivieren"));
        QCOMPARE(onClose->text(), QStringLiteral("Vor Beenden sichern"));
        QVERIFY(!f.service->autoBackupTimer());
        enabled->click();
        QVERIFY(f.service->isEnabled());
        // Starts the hourly check now, not at the next start.
        QVERIFY(f.service->autoBackupTimer() && f.service->autoBackupTimer()->isActive());
        // One click turns this off, so the box starts out checked.
        onClose->click();
        QVERIFY(!f.service->backupOnClose());
        named<QComboBox>(*f.dialog, "frequencyCombo")->setCurrentIndex(2);
        QCOMPARE(f.service->frequency(), 2);
        auto *keep = f.dialog->findChild<QSpinBox *>();
        QCOMPARE(keep->suffix(), QStringLiteral(" Sicherungen"));
        keep->setValue(4);
        QCOMPARE(f.service->keepCount(), 4);
        // Opened anew after the changes, so the values are read from the store and not from the
        // service.
        const auto store = CloudBackupKeys::openStore();
        QCOMPARE(store->value("enabled").toBool(), true);
        QCOMPARE(store->value("backup_on_close").toBool(), false);
        QCOMPARE(store->value("frequency").toInt(), 2);
        QCOMPARE(store->value("keep_count").toInt(), 4);

        // A change made elsewhere shows here.
        f.service->setKeepCount(7);
        QCOMPARE(keep->value(), 7);
    }

    // The stored 150 goes in before the service starts. The limit of 100 must reach all three
    // places, or the spin box would show one number while the service worked with another.
    void aStoredKeepCountAboveTheRangeIsClamped()
    {
        Fixture f(true, [] { CloudBackupKeys::openStore()->setValue("keep_count", 150); });
        QCOMPARE(f.dialog->findChild<QSpinBox *>()->value(), 100);
        QCOMPARE(f.service->keepCount(), 100);
        QCOMPARE(CloudBackupKeys::openStore()->value("keep_count").toInt(), 100);
    }

    // No button is pressed here: the box and the reloaded list must come from the service's
    // signals, whoever started the backup.
    void anAutomaticBackupShowsItsResultToo()
    {
        Fixture f;
        f.chooseFolder();
        f.service->setEnabled(true);
        // The callback refers to the fixture, which owns the service that keeps it, so the path it
        // returns lives long enough.
        f.service->setSourceFileProvider([&f] { return f.dataFile; });
        f.service->runAutoBackup();
        QCOMPARE(f.prompts.titles(), QStringList{"Sicherung"});
        QCOMPARE(f.table()->rowCount(), 1);
    }

    // "Schließen" ends the dialog as accepted; the settings were already stored as they changed,
    // so there is nothing to discard.
    void closes()
    {
        Fixture f;
        press(*f.dialog, QStringLiteral("Schließen"));
        QVERIFY(!f.dialog->isVisible());
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
    }
};

// The .moc file is included below because the class with Q_OBJECT is declared in this .cpp and not
// in a header.
QUELMONT_TEST_MAIN(TestCloudBackupDialog)
#include "TestCloudBackupDialog.moc"
