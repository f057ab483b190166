// The settings window: the command that opens it, its write of the data
// file, and what the main window does once settings were saved.

#include "app/mainwindow.h"

#include "app/appcontext.h"
#include "app/modelbounddialog.h"
#include "app/rightcheck.h"

#include "app/localapihost.h"
#include "app/sidepanels.h"

#include "api/restapiserver.h"
#include "calendar_ui/calendarview.h"
#include "model/datastore.h"
#include "settings/apiaccesskeys.h"
#include "settings_ui/settingswindow.h"
#include "users/rights.h"

#include <QSettings>
#include <QStatusBar>

void MainWindow::onShowSettings()
{
    if (!m_dataStore || !::mayRun(m_context->users(), Right::ChangeSettings, this))
        return;
    const DataStore *edited = m_dataStore.get();
    auto *window = new SettingsWindow(
        m_dataStore.get(),
        [this, edited] {
            SettingsWindow::WriteResult result;
            result.targetPath = dataFilePath();
            // The window's model was replaced meanwhile: its file is not that one.
            if (m_dataStore.get() != edited) {
                result.error = tr("Nicht gespeichert: die Daten wurden inzwischen ersetzt.");
                return result;
            }
            result.ok = saveForSettings(&result.error, &result.notActivated);
            return result;
        },
        this);
    bindDialogToModel(window, *m_context);
    connect(window, &SettingsWindow::settingsApplied, this, &MainWindow::onSettingsSaved);
    window->exec();
    window->deleteLater();
}

void MainWindow::onSettingsSaved()
{
    refreshDashboard();
    m_panels->refreshGuestList();
    if (m_calendarView)
        m_calendarView->refreshBookings();
    configureAutoBackupTimer();
    applyProxySettings();
    if (m_localApi)
        m_localApi->reloadSettings();
    // The request for the OAuth2 client administration is answered here;
    // with no OAuth2 server in the program yet it is only cleared.
    QSettings prefs;
    if (prefs.value(QString::fromLatin1(ApiAccessKeys::showClientsDialog), false).toBool())
        prefs.setValue(QString::fromLatin1(ApiAccessKeys::showClientsDialog), false);
}

bool MainWindow::saveForSettings(QString *error, bool *notActivated)
{
    *notActivated = false;
    // The same gate as every save: a data file not taken over yet, or one
    // that could not be read at start, is never written over.
    switch (m_houseFile->saveGate()) {
    case HouseFile::SaveGate::NotReady:
        *error = tr("Nicht gespeichert: die Datendatei ist noch nicht geladen.");
        return false;
    case HouseFile::SaveGate::Blocked:
        *error = tr("Nicht gespeichert: die Datendatei konnte beim Start nicht gelesen werden.");
        return false;
    case HouseFile::SaveGate::NoFile:
        *error = tr("Nicht gespeichert: das Projekt hat noch keine Datei (Speichern unter...).");
        return false;
    case HouseFile::SaveGate::Open:
        break;
    }
    AsyncDataSaver::Outcome outcome;
    if (!m_houseFile->saveQuietlyAndWait(&outcome)) {
        *error = tr("Nicht gespeichert.");
        return false;
    }
    if (!outcome.ok) {
        *notActivated = outcome.failedStage == AsyncDataSaver::Stage::Replace;
        *error = outcome.error;
        return false;
    }
    if (m_statusBar)
        m_statusBar->showMessage(tr("Daten gespeichert"), 2000);
    return true;
}
