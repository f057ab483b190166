// The project commands of the "Datei" menu: new, open, save, save as.

#include "app/projectactions.h"

#include "app/appcontext.h"
#include "app/datafileheld.h"
#include "app/rightcheck.h"
#include "model/datastore.h"
#include "session/housefile.h"
#include "users/rights.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

ProjectActions::ProjectActions(AppContext &context, WindowHooks hooks)
    : WindowHandler(context, std::move(hooks))
{
    // Wraps a member function so that all seven commands are registered through addCommand() in
    // the same way. A command without a shortcut passes an empty QKeySequence.
    const auto make = [this](const QString &text, const QKeySequence &shortcut, void (ProjectActions::*run)()) {
        return addCommand(text, shortcut, [this, run] { (this->*run)(); });
    };
    m_newProject = make(tr("Neues Projekt"), QKeySequence::New, &ProjectActions::newProject);
    m_open = make(tr("Öffnen..."), QKeySequence::Open, &ProjectActions::open);
    m_save = make(tr("Speichern"), QKeySequence::Save, &ProjectActions::save);
    m_saveAs = make(tr("Speichern unter..."), QKeySequence::SaveAs, &ProjectActions::saveAs);
    m_importBackup = make(tr("Backup importieren..."), QKeySequence(), &ProjectActions::importBackup);
    m_cloudBackup = make(tr("Cloud-Sicherung..."), QKeySequence(), &ProjectActions::cloudBackup);
    m_restoreBackup = make(tr("Backup wiederherstellen..."), QKeySequence(), &ProjectActions::restoreBackup);
}

// While a file loads, the && stops at once and the rights are not looked at, so the user is asked
// nothing. The leading :: is needed because this member hides the free function of the same name.
// A house file must exist here, as it is used unchecked.
bool ProjectActions::mayRun(Right right)
{
    return !m_context.houseFile()->isLoading() && ::mayRun(m_context.users(), right, m_hooks.window);
}

// Only an explicit Yes gives true; closing the box counts as No.
bool ProjectActions::confirmed(const QString &title, const QString &question)
{
    return QMessageBox::question(m_hooks.window, title, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

QString ProjectActions::dataDir() const
{
    return m_context.houseFile()->dataDir();
}

// Does nothing without a model. The saving itself is done by the window's hook, and mayRun() is
// not asked.
void ProjectActions::save()
{
    if (m_context.model())
        m_hooks.save();
}

void ProjectActions::newProject()
{
    // The right comes before the question, so a user who is refused is not asked to confirm first.
    if (!mayRun(Right::NewProject)
        || !confirmed(tr("Neues Projekt"),
                      tr("Möchten Sie ein neues Projekt erstellen? Nicht gespeicherte Änderungen gehen verloren.")))
        return;
    // The previous project's file is left alone: the new project has no
    // file until the user picks one (the next save asks for it, auto-save
    // waits for it).
    m_context.houseFile()->newProject();
    m_hooks.showStatus(tr("Neues Projekt erstellt"), 0);
}

void ProjectActions::open()
{
    if (!mayRun(Right::OpenProject))
        return;
    HouseFile &file = *m_context.houseFile();
    const QString path = QFileDialog::getOpenFileName(m_hooks.window, tr("Projekt öffnen"), dataDir(),
                                                      tr("JSON-Dateien (*.json)"));
    if (path.isEmpty())
        return;
    // A failure has two forms: if refusedBy() holds a value, DataFileHeld tells the user about it,
    // otherwise the general message appears. Either way the status line is left alone.
    if (!file.open(path)) {
        if (file.refusedBy())
            DataFileHeld::tell(m_hooks.window, path, *file.refusedBy(), tr("Das Projekt wurde nicht geöffnet."));
        else
            QMessageBox::critical(m_hooks.window, tr("Fehler"), tr("Fehler beim Laden des Projekts."));
        return;
    }
    m_hooks.showStatus(tr("Projekt geladen: %1").arg(QFileInfo(path).fileName()), 0);
}

// Checks the model and the loading state itself instead of calling mayRun(), so no right is asked
// for, and no save starts in the middle of a load.
void ProjectActions::saveAs()
{
    HouseFile &file = *m_context.houseFile();
    if (!m_context.model() || file.isLoading())
        return;
    QString path = QFileDialog::getSaveFileName(m_hooks.window, tr("Projekt speichern"), dataDir(),
                                                tr("JSON-Dateien (*.json)"));
    if (path.isEmpty())
        return;
    m_hooks.showBusy(true, tr("Speichern..."));
    const bool ok = file.saveAs(path);
    // Busy ends before the result is looked at, so the return on failure cannot leave the window
    // busy and the messages appear over a normal one.
    m_hooks.showBusy(false, QString());
    if (!ok) {
        if (file.refusedBy())
            DataFileHeld::tell(m_hooks.window, path, *file.refusedBy(), tr("Die Datei wurde nicht überschrieben."));
        else
            QMessageBox::warning(m_hooks.window, tr("Fehler"), tr("Konnte JSON nicht speichern."));
        return;
    }
    // The status names the file the HouseFile now holds, which need not be spelled as it was in
    // the prompt.
    path = file.filePath();
    m_hooks.showStatus(tr("Gespeichert: %1").arg(QFileInfo(path).fileName()), 2000);
}
