#pragma once

#include "app/windowhandler.h"

#include <QObject>

class AppContext;
enum class Right;
class QAction;

// The house file from the "Datei" menu: a new project, open, save, save
// as, and the backups (import, cloud backup, restore). The file work is
// the HouseFile's; this asks the questions and tells the outcome.
// projectactions.cpp (project commands), projectactions_backups.cpp.
class ProjectActions : public WindowHandler
{
    Q_OBJECT

public:
    ProjectActions(AppContext &context, WindowHooks hooks);

    QAction *newProjectAction() const { return m_newProject; }
    QAction *openAction() const { return m_open; }
    QAction *saveAction() const { return m_save; }
    QAction *saveAsAction() const { return m_saveAs; }
    QAction *importBackupAction() const { return m_importBackup; }
    QAction *cloudBackupAction() const { return m_cloudBackup; }
    QAction *restoreBackupAction() const { return m_restoreBackup; }

    void newProject();
    void open();
    void save();
    void saveAs();
    void importBackup();
    void cloudBackup();
    void restoreBackup();

private:
    // Loads a ".zqdb" with its JSON data file into the current model, with
    // a progress window; false with the reason in `error`.
    bool importZqdbBackup(const QString &path, QString &error);
    // The commands that replace the project: none while a file loads, and
    // only with the right (asked for, or refused with a word).
    bool mayRun(Right right);
    // A yes/no question over the window, "No" the default.
    bool confirmed(const QString &title, const QString &question);
    QString dataDir() const;

    QAction *m_newProject = nullptr;
    QAction *m_open = nullptr;
    QAction *m_save = nullptr;
    QAction *m_saveAs = nullptr;
    QAction *m_importBackup = nullptr;
    QAction *m_cloudBackup = nullptr;
    QAction *m_restoreBackup = nullptr;
};
