#pragma once

#include "app/windowhandler.h"

#include <QObject>

#include <functional>

class AppContext;
class QAction;
class QComboBox;

// The house's settings and what hangs on them: "Einstellungen" with the
// settings window and its write of the data file, the program's proxy and
// the auto-save interval taken from the settings, and the command bar's
// display language.
class SettingsActions : public WindowHandler
{
    Q_OBJECT

public:
    // What saved settings change elsewhere in the window.
    struct Hooks {
        // The dashboard, the guest list and the calendar drawn anew.
        std::function<void()> refreshViews;
        // The REST API reads its settings again.
        std::function<void()> reloadApi;
    };

    // Applies the proxy and the auto-save interval of the current model
    // at once; the language combo is parented to `window.window`.
    SettingsActions(AppContext &context, WindowHooks window, Hooks hooks);

    // "Einstellungen"; enabled by the account's right to change settings.
    QAction *settingsAction() const { return m_settingsAction; }
    // One entry per language (its flag, or its name where the font has no
    // flag); choosing one switches the program to it.
    QComboBox *languageCombo() const { return m_languageCombo; }

    // The settings window on the current model, for an account that may
    // change settings.
    void onShowSettings();
    // Everything that follows the settings once they were saved.
    void onSettingsSaved();
    // The proxy of the current model's settings for the whole program; no
    // host, no proxy.
    void applyProxySettings();
    void configureAutoBackupTimer();
    // Refills the combo and selects the current language.
    void populateLanguageCombo();
    void onLanguageChanged(int index);

private:
    // The settings window's write of the data file through the one save
    // path, without a box of its own (the settings window reports).
    bool saveForSettings(QString *error, bool *notActivated);
    void fitLanguageCombo();

    Hooks m_back;
    QAction *m_settingsAction = nullptr;
    QComboBox *m_languageCombo = nullptr;
};
