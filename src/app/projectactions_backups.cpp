// The backups of the "Datei" menu: import (JSON or the older ".zqdb"),
// the cloud backup and the restore of a local copy.

#include "app/projectactions.h"

#include "app/appcontext.h"
#include "backup_ui/cloudbackupdialog.h"
#include "model/datastore.h"
#include "session/housefile.h"
#include "session/importcheck.h"
#include "ui/dialogprompts.h"
#include "ui/messageprompt.h"
#include "users/rights.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

// show() returns at once, unlike the exec() of the other dialogs. The dialog therefore has to live
// on the heap and delete itself on closing. Its source file is the path as it stands at opening.
void ProjectActions::cloudBackup()
{
    HouseFile &file = *m_context.houseFile();
    auto *dialog = new CloudBackupDialog(&file.cloudBackup(), m_hooks.window);
    dialog->setSourceFile(file.filePath());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

// Replaces the current data by a backup in a fixed order: right and confirmation, choice of file,
// import, save, validation report, success message. Each early return before the import leaves the
// data as it was.
void ProjectActions::importBackup()
{
    if (!mayRun(Right::ImportBackup)
        || !confirmed(tr("Backup importieren"),
                      tr("Bestehende Daten werden durch die importierten Daten ersetzt.\nMöchten Sie fortfahren?")))
        return;
    HouseFile &file = *m_context.houseFile();

    QString startDir = dataDir() + QStringLiteral("/backups");
    // A "backups" folder next to the data folder is preferred to the one inside it, but only if it
    // holds a .zqdb file. For a data folder "/house/data", cleanPath() turns
    // "/house/data/../backups" into "/house/backups".
    const QDir beside(QDir::cleanPath(dataDir() + QStringLiteral("/../backups")));
    if (beside.exists() && !beside.entryList({QStringLiteral("*.zqdb")}, QDir::Files).isEmpty())
        startDir = beside.absolutePath();
    const QString path = DialogPrompts::askOpenFile(
        m_hooks.window, tr("Backup importieren (JSON oder ZQDB)"), startDir,
        tr("Quelmont-Backups (*.json *.zqdb);;JSON-Backup (*.json);;Quelmont Ostrel (*.zqdb);;Alle Dateien (*.*)"));
    if (path.isEmpty())
        return;

    QString error;
    bool ok = false;
    // The prompt also offers all files, so the chosen path is tested before anything is loaded. A
    // .zqdb then goes through the progress window and the rest straight to the HouseFile; both
    // fill the same error text.
    if (!HouseFile::isImportable(path))
        error = tr("Nur .json- oder .zqdb-Dateien werden unterstützt.");
    else if (path.endsWith(QStringLiteral(".zqdb"), Qt::CaseInsensitive))
        ok = importZqdbBackup(path, error);
    else
        ok = file.importBackup(path, error);
    if (!ok) {
        // An import may fail without giving a reason, and the general sentence then stands in for
        // it.
        MessagePrompt::warning(m_hooks.window, tr("Fehler"),
                               error.isEmpty() ? tr("Import der Backup-Datei fehlgeschlagen.") : error);
        return;
    }
    // Comes before the message boxes below, because they block: the imported data would otherwise
    // wait for this save until the user had closed them.
    m_hooks.saveAndWait();
    const QString report = ImportCheck::report(*m_context.model());
    // An empty report means there is nothing to tell, so no box appears.
    if (!report.isEmpty())
        MessagePrompt::information(m_hooks.window, tr("Import-Validierung"), report);
    QString text = tr("Backup wurde erfolgreich importiert:\n%1").arg(QFileInfo(path).fileName());
    if (path.endsWith(QStringLiteral(".zqdb"), Qt::CaseInsensitive))
        text += tr("\n\n(Zimmer/Buchungen aus JSON, Rechnungen/Zahlungen aus der ZQDB abgeglichen.)");
    MessagePrompt::information(m_hooks.window, tr("Import erfolgreich"), text);
    m_hooks.showStatus(tr("Backup importiert: %1").arg(QFileInfo(path).fileName()), 5000);
}

// Asks for the same right as the import. The confirmation follows only on the button in the
// dialog, once a copy has been picked. The list is read once at opening, so a copy made later does
// not show up in it.
void ProjectActions::restoreBackup()
{
    if (!mayRun(Right::ImportBackup))
        return;
    HouseFile &file = *m_context.houseFile();
    const QFileInfoList copies = file.backupCopies();
    if (copies.isEmpty()) {
        QMessageBox::information(m_hooks.window, tr("Info"), tr("Keine Backups verfügbar."));
        return;
    }

    auto *dialog = new QDialog(m_hooks.window);
    // The dialog is deleted in one place only, by deleteLater() after exec(); closing it must not
    // do so as well.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowTitle(tr("Backup wiederherstellen"));
    dialog->setMinimumSize(500, 400);
    auto *layout = new QVBoxLayout(dialog);
    auto *list = new QListWidget(dialog);
    for (const QFileInfo &copy : copies) {
        auto *item = new QListWidgetItem(
            copy.fileName() + QStringLiteral("  (")
                + copy.lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) + QLatin1Char(')'),
            list);
        // The visible text joins name and time and cannot serve as a path, so the absolute path
        // travels with the item and is read back on restoring.
        item->setData(Qt::UserRole, copy.absoluteFilePath());
    }
    layout->addWidget(list);
    auto *buttons = new QHBoxLayout;
    auto *restoreButton = new QPushButton(tr("Wiederherstellen"), dialog);
    auto *cancelButton = new QPushButton(tr("Abbrechen"), dialog);
    buttons->addWidget(restoreButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    connect(cancelButton, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(restoreButton, &QPushButton::clicked, dialog, [this, dialog, list] {
        QListWidgetItem *current = list->currentItem();
        if (!current)
            return;
        const auto answer = QMessageBox::question(
            dialog, tr("Bestätigen"),
            tr("Aktuelle Daten werden durch das Backup ersetzt.\nMöchten Sie fortfahren?"),
            QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes)
            return;
        QString error;
        // On failure the dialog stays open, so another copy can be tried.
        if (!m_context.houseFile()->restoreBackup(current->data(Qt::UserRole).toString(), error)) {
            QMessageBox::warning(dialog, tr("Fehler"), tr("Wiederherstellung fehlgeschlagen:\n%1").arg(error));
            return;
        }
        // The restored data is saved before the success message, which blocks, and before the
        // dialog closes.
        m_hooks.saveAndWait();
        QMessageBox::information(dialog, tr("Erfolg"), tr("Backup wurde erfolgreich wiederhergestellt."));
        dialog->accept();
    });
    dialog->exec();
    dialog->deleteLater();
}

bool ProjectActions::importZqdbBackup(const QString &path, QString &error)
{
    HouseFile &file = *m_context.houseFile();
    // The range 0 to 3 only holds until the first progress callback, which sets the real total.
    QProgressDialog progress(tr("ZQDB wird geladen..."), tr("Abbrechen"), 0, 3, m_hooks.window);
    progress.setWindowTitle(tr("Backup importieren"));
    progress.setWindowModality(Qt::WindowModal);
    // Shown at once: while it is open the window takes no input.
    progress.setMinimumDuration(0);
    progress.setValue(0);
    // Both callbacks refer to the local progress window, so they may be called only until
    // importBackup() returns.
    const bool ok = file.importBackup(
        path, error,
        [&progress](int step, int total, const QString &message) {
            // The maximum goes first because a value beyond it is ignored: step 4 of 5 would not
            // show while the maximum is still 3.
            progress.setMaximum(total);
            progress.setLabelText(message);
            // In a modal progress dialog setValue() also processes events. That is how a click on
            // "Abbrechen" gets through during the import and is seen by wasCanceled().
            progress.setValue(step);
        },
        [&progress] { return progress.wasCanceled(); });
    // Takes the window away on success and failure alike, before importBackup() shows its
    // messages.
    progress.reset();
    return ok;
}
