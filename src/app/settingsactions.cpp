/*
 * Opens the settings window, carries saved settings into the running program and runs the language
 * selector. A save from the window goes through saveForSettings, which waits for the file to be
 * written and reports the reason for a failure. Saved settings arrive in onSettingsSaved, which
 * refreshes the views, the autosave timer, the proxy and the API in that order. The constructor
 * applies the timer and proxy settings once itself, so they hold before anything is saved.
 */
#include "app/settingsactions.h"

#include "app/appcontext.h"
#include "app/modelbounddialog.h"
#include "app/rightcheck.h"

#include "model/datastore.h"
#include "session/housefile.h"
#include "settings/apiaccesskeys.h"
#include "settings_ui/settingswindow.h"
#include "ui/languagemanager.h"
#include "ui/settingsnotifier.h"
#include "ui/uiscalemanager.h"
#include "users/rights.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QNetworkProxy>
#include <QSettings>
#include <QSignalBlocker>

#include <algorithm>

SettingsActions::SettingsActions(AppContext &context, WindowHooks window, Hooks hooks)
    : WindowHandler(context, std::move(window))
    , m_back(std::move(hooks))
{
    m_settingsAction = new QAction(tr("Einstellungen"), this);
    connect(m_settingsAction, &QAction::triggered, this, &SettingsActions::onShowSettings);
    // Saved settings change what the window shows and how it saves.
    connect(SettingsNotifier::instance(), &SettingsNotifier::settingsChanged, this,
            &SettingsActions::onSettingsSaved);

    // Created, sized and filled before its change signal is connected, so building the list is not
    // taken for a choice by the user.
    m_languageCombo = new QComboBox(m_hooks.window);
    m_languageCombo->setToolTip(tr("Anzeigesprache ändern"));
    fitLanguageCombo();
    connect(UiScaleManager::instance(), &UiScaleManager::scaleChanged, this, &SettingsActions::fitLanguageCombo);
    populateLanguageCombo();
    connect(m_languageCombo, &QComboBox::currentIndexChanged, this, &SettingsActions::onLanguageChanged);

    configureAutoBackupTimer();
    applyProxySettings();
}

void SettingsActions::onShowSettings()
{
    // The shared pointer keeps this model alive until the window has closed, even if the context
    // changes to another one meanwhile.
    const std::shared_ptr<DataStore> model = m_context.model();
    if (!model || !mayRun(m_context.users(), Right::ChangeSettings, m_hooks.window))
        return;
    // Used only to compare addresses. That is reliable because the pointer above holds the model:
    // a replacement cannot be created at the same address while the window is open.
    const DataStore *edited = model.get();
    auto *window = new SettingsWindow(
        model.get(),
        [this, edited] {
            SettingsWindow::WriteResult result;
            result.targetPath = m_context.houseFile() ? m_context.houseFile()->filePath() : QString();
            // The window's model was replaced meanwhile: its file is not that one.
            if (m_context.model().get() != edited) {
                result.error = tr("Nicht gespeichert: die Daten wurden inzwischen ersetzt.");
                return result;
            }
            result.ok = saveForSettings(&result.error, &result.notActivated);
            return result;
        },
        m_hooks.window);
    bindDialogToModel(window, m_context);
    connect(window, &SettingsWindow::settingsApplied, this, &SettingsActions::onSettingsSaved);
    // Blocks until the window closes, so the write callback and the signals above all run inside
    // this call.
    window->exec();
    window->deleteLater();
}

void SettingsActions::onSettingsSaved()
{
    // The hooks for the views and the API are optional and are skipped when unset.
    if (m_back.refreshViews)
        m_back.refreshViews();
    configureAutoBackupTimer();
    applyProxySettings();
    if (m_back.reloadApi)
        m_back.reloadApi();
    // The request for the OAuth2 client administration is answered here;
    // with no OAuth2 server in the program yet it is only cleared.
    QSettings prefs;
    if (prefs.value(QString::fromLatin1(ApiAccessKeys::showClientsDialog), false).toBool())
        prefs.setValue(QString::fromLatin1(ApiAccessKeys::showClientsDialog), false);
}

// Returns true only when the data has been written. On false, `error` holds a text for the user;
// `notActivated` is true only when the write failed in its Replace stage. Both pointers must be
// valid, as they are written without a check.
bool SettingsActions::saveForSettings(QString *error, bool *notActivated)
{
    *notActivated = false;
    HouseFile *file = m_context.houseFile();
    // The same gate as every save: a data file not taken over yet, or one
    // that could not be read at start, is never written over.
    switch (file ? file->saveGate() : HouseFile::SaveGate::NotReady) {
    case HouseFile::SaveGate::NotReady:
        *error = tr("Nicht gespeichert: die Datendatei ist noch nicht geladen.");
        return false;
    case HouseFile::SaveGate::Blocked:
        *error = tr("Nicht gespeichert: die Datendatei konnte beim Start nicht gelesen werden.");
        return false;
    case HouseFile::SaveGate::NoFile:
        *error = tr("Nicht gespeichert: das Projekt hat noch keine Datei (Speichern unter...).");
        return false;
    case HouseFile::SaveGate::ReadOnly:
        *error = Rights::refusalText(Right::ChangeSettings);
        return false;
    case HouseFile::SaveGate::Open:
        break;
    }
    AsyncDataSaver::Outcome outcome;
    // False here means there is no outcome to evaluate, so the message stays general. A save that
    // ran and failed is handled below with its own error text.
    if (!file->saveQuietlyAndWait(&outcome)) {
        *error = tr("Nicht gespeichert.");
        return false;
    }
    if (!outcome.ok) {
        *notActivated = outcome.failedStage == AsyncDataSaver::Stage::Replace;
        *error = outcome.error;
        return false;
    }
    if (m_hooks.showStatus)
        m_hooks.showStatus(tr("Daten gespeichert"), 2000);
    return true;
}

// Sets the proxy for the whole application, at start and after each settings save. With no model
// or no host, NoProxy is set explicitly, because a proxy from earlier settings would otherwise
// stay in force.
void SettingsActions::applyProxySettings()
{
    const std::shared_ptr<DataStore> model = m_context.model();
    if (!model) {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        return;
    }
    const QVariantMap proxy = model->settings(ModelData::ProxySettings);
    // Trimmed, so a host made only of spaces counts as none.
    const QString host = proxy.value(QStringLiteral("host")).toString().trimmed();
    if (host.isEmpty()) {
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        return;
    }
    QNetworkProxy httpProxy(QNetworkProxy::HttpProxy);
    httpProxy.setHostName(host);
    // 8080 applies only when no port is stored.
    httpProxy.setPort(static_cast<quint16>(proxy.value(QStringLiteral("port"), 8080).toInt()));
    const QString user = proxy.value(QStringLiteral("username")).toString();
    // Without a user name the stored password is ignored as well. The password is kept as Base64
    // of its UTF-8 bytes; Base64 is plain ASCII, so toLatin1 loses nothing before decoding.
    if (!user.isEmpty()) {
        httpProxy.setUser(user);
        const QByteArray encoded = proxy.value(QStringLiteral("password")).toString().toLatin1();
        httpProxy.setPassword(QString::fromUtf8(QByteArray::fromBase64(encoded)));
    }
    QNetworkProxy::setApplicationProxy(httpProxy);
}

void SettingsActions::configureAutoBackupTimer()
{
    // The timer is the data file's: it saves and keeps the backup copies.
    if (HouseFile *file = m_context.houseFile())
        file->configureAutoSave();
}

void SettingsActions::populateLanguageCombo()
{
    // Refilling passes through other rows: none of them is a choice.
    const QSignalBlocker quiet(m_languageCombo);
    m_languageCombo->clear();
    LanguageManager *languages = LanguageManager::instance();
    // Without an emoji font a flag is two empty boxes: the name stands in.
    const QFontMetrics metrics(m_languageCombo->font());
    for (const LanguageInfo &language : languages->availableLanguages()) {
        // Split into whole code points, because flag emoji lie outside the 16-bit range and a
        // single QChar holds just half of one. The font must have them all, or the entry shows the
        // language's name.
        const QList<uint> flag = language.flag.toUcs4();
        const bool drawable = std::all_of(flag.cbegin(), flag.cend(),
                                          [&metrics](uint c) { return metrics.inFontUcs4(c); });
        m_languageCombo->addItem(drawable ? language.flag + QLatin1Char(' ') : language.name, language.code);
    }
    // A current language missing from the list gives -1, and the row selected while filling stays.
    const int current = m_languageCombo->findData(languages->currentLanguage());
    if (current >= 0)
        m_languageCombo->setCurrentIndex(current);
}

void SettingsActions::onLanguageChanged(int)
{
    LanguageManager *languages = LanguageManager::instance();
    // The language code is read from the entry's data, as the visible text may be only a flag.
    // Choosing the current language again does nothing, and the windows are updated only if
    // setLanguage accepted the code.
    const QString code = m_languageCombo->currentData().toString();
    if (code != languages->currentLanguage() && languages->setLanguage(code))
        languages->updateAllWindows();
}

// Called again at each scale change, since the limits are fixed pixel values once set: the width
// stays between 100 and 140 units of the current scale.
void SettingsActions::fitLanguageCombo()
{
    const UiScaleManager *scale = UiScaleManager::instance();
    m_languageCombo->setMinimumWidth(scale->scaled(100));
    m_languageCombo->setMaximumWidth(scale->scaled(140));
}
