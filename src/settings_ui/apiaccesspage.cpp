/*
 * Edits the REST API and OAuth2 server preferences, which live in QSettings and not in the model's
 * group. The widgets are bound under the preference names, so the base class collects changes
 * under the very keys that takeEdits() writes. The API key takes a path of its own: load() opens
 * it with the store's codec, and takeEdits() protects it again before writing. load() fills the
 * widgets under the loading guard and then discards whatever the base has collected.
 */
#include "settings_ui/apiaccesspage.h"

#include "model/datastore.h"
#include "model/secretcodec.h"
#include "settings/apiaccesskeys.h"
#include "settings_ui/settingswindow.h"
#include "ui/thememanager.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

QSpinBox *portSpin(int shown)
{
    auto *spin = new QSpinBox;
    // QSpinBox clamps to this range, so a stored port of 80 would be shown as 1024.
    spin->setRange(1024, 65535);
    spin->setValue(shown);
    return spin;
}

// The codec of the model the page edits, the one its passwords go through.
std::shared_ptr<const SecretCodec> codecOf(const DataStore *store)
{
    return store ? store->secretCodec() : nullptr;
}

// The stored key opened; a value that cannot be opened shows nothing.
QString openedApiKey(const QString &stored, const SecretCodec *codec)
{
    if (stored.isEmpty())
        return QString();
    QString value;
    QString error;
    // The value must be in the protected form and must also open. Plain text found in the
    // preferences is therefore not shown, and neither is a key when the store gives no codec.
    if (codec && codec->isProtected(stored) && codec->unprotect(stored, value, error))
        return value;
    return QString();
}

} // namespace

ApiAccessPage::ApiAccessPage(DataStore *store, QWidget *parent)
    : SettingsPage(store, ModelData::EmailSettings, {}, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    auto *rest = new QGroupBox(tr("REST API v2"));
    auto *restForm = new QFormLayout(rest);
    restForm->setSpacing(8);
    m_restEnabled = new QCheckBox(tr("REST API Server aktivieren"));
    m_restEnabled->setObjectName(key(ApiAccessKeys::restEnabled));
    restForm->addRow(m_restEnabled);
    m_restPort = portSpin(ApiAccessKeys::defaultRestPort);
    m_restPort->setObjectName(key(ApiAccessKeys::restPort));
    restForm->addRow(tr("API Port:"), m_restPort);

    m_apiKey = new QLineEdit;
    m_apiKey->setObjectName(key(ApiAccessKeys::restApiKey));
    m_apiKey->setEchoMode(QLineEdit::Password);
    m_apiKey->setPlaceholderText(tr("API-Key für v1 Legacy-Zugriff (optional)"));
    m_showKey = new QPushButton(tr("Anzeigen"));
    m_showKey->setObjectName(QStringLiteral("showApiKey"));
    m_showKey->setCheckable(true);
    auto *generate = new QPushButton(tr("Neu erzeugen"));
    generate->setObjectName(QStringLiteral("generateApiKey"));
    auto *keyRow = new QHBoxLayout;
    keyRow->addWidget(m_apiKey, 1);
    keyRow->addWidget(m_showKey);
    keyRow->addWidget(generate);
    restForm->addRow(tr("API Key (v1):"), keyRow);

    auto *oauth = new QGroupBox(tr("OAuth2 Server"));
    auto *oauthForm = new QFormLayout(oauth);
    oauthForm->setSpacing(8);
    m_oauthEnabled = new QCheckBox(tr("OAuth2 Authorization Server aktivieren"));
    m_oauthEnabled->setObjectName(key(ApiAccessKeys::oauthEnabled));
    oauthForm->addRow(m_oauthEnabled);
    m_oauthPort = portSpin(ApiAccessKeys::defaultOauthPort);
    m_oauthPort->setObjectName(key(ApiAccessKeys::oauthPort));
    oauthForm->addRow(tr("OAuth2 Port:"), m_oauthPort);
    auto *clients = new QPushButton(tr("OAuth2 Clients verwalten →"));
    oauthForm->addRow(clients);

    auto *note = new QLabel(tr("<b>REST API v2:</b> Ermöglicht externen Apps Zugriff auf Buchungen, Gäste, Rechnungen "
                               "und mehr. API v1 ist veraltet und wird in einer zukünftigen Version entfernt.<br><br>"
                               "<b>OAuth2:</b> Sichere Authentifizierung für Mobile Apps und Integrationen. Clients "
                               "können über den Button oben verwaltet werden."));
    note->setObjectName(QStringLiteral("apiNote"));
    note->setWordWrap(true);
    note->setTextFormat(Qt::RichText);
    note->setStyleSheet(QStringLiteral("QLabel { color: %1; }")
                            .arg(ThemeManager::instance()->textSecondaryColor().name()));

    layout->addWidget(rest);
    layout->addWidget(oauth);
    layout->addWidget(note);
    layout->addStretch();

    // The names double as QSettings keys: takeEdits() writes each collected value under the key it
    // was bound with, so a name changed here must also change in load().
    bindCheck(m_restEnabled, key(ApiAccessKeys::restEnabled));
    bindSpin(m_restPort, key(ApiAccessKeys::restPort));
    bindLine(m_apiKey, key(ApiAccessKeys::restApiKey));
    bindCheck(m_oauthEnabled, key(ApiAccessKeys::oauthEnabled));
    bindSpin(m_oauthPort, key(ApiAccessKeys::oauthPort));

    // Only the display changes here; the text and its edit state stay as they are.
    connect(m_showKey, &QPushButton::toggled, this, [this](bool shown) {
        m_apiKey->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        m_showKey->setText(shown ? tr("Verbergen") : tr("Anzeigen"));
    });
    connect(generate, &QPushButton::clicked, this, [this] {
        m_apiKey->setText(ApiAccessKeys::generateApiKey());
        // Setting the text from code does not count as typing for a QLineEdit, so the new key has
        // to be reported as an edit by hand.
        touch(key(ApiAccessKeys::restApiKey));
    });
    connect(clients, &QPushButton::clicked, this, &ApiAccessPage::requestClientsDialog);
}

void ApiAccessPage::load()
{
    QSettings prefs;
    // The guard keeps the values set here from being taken for the user's edits.
    whileLoading([&] {
        m_restEnabled->setChecked(prefs.value(key(ApiAccessKeys::restEnabled), false).toBool());
        m_restPort->setValue(prefs.value(key(ApiAccessKeys::restPort), ApiAccessKeys::defaultRestPort).toInt());
        // The shared pointer returned by codecOf() is a temporary that lives until the end of this
        // statement, which keeps the raw pointer valid during the call.
        m_apiKey->setText(openedApiKey(prefs.value(key(ApiAccessKeys::restApiKey)).toString(),
                                       codecOf(store()).get()));
        m_apiKey->setModified(false);
        // If the key was visible, this fires toggled, which masks the field again and resets the
        // button's caption, so a reload hides the key.
        m_showKey->setChecked(false);
        m_oauthEnabled->setChecked(prefs.value(key(ApiAccessKeys::oauthEnabled), false).toBool());
        m_oauthPort->setValue(prefs.value(key(ApiAccessKeys::oauthPort), ApiAccessKeys::defaultOauthPort).toInt());
    });
    // Drops what the base would have shown from the model's group.
    SettingsPage::takeEdits();
}

QVariantMap ApiAccessPage::takeEdits()
{
    // The base hands over the collected edits; from here on they exist only in this map, and the
    // empty result at the end keeps them out of the model.
    const QVariantMap edits = SettingsPage::takeEdits();
    QSettings prefs;
    for (auto it = edits.cbegin(); it != edits.cend(); ++it) {
        // Switches, ports and other plain values are written unchanged; only the API key goes on
        // to the steps below.
        if (it.key() != key(ApiAccessKeys::restApiKey)) {
            prefs.setValue(it.key(), it.value());
            continue;
        }
        const QString plain = it.value().toString();
        // A cleared field removes the preference altogether. The next load() then reads an empty
        // string and shows an empty field.
        if (plain.isEmpty()) {
            prefs.remove(it.key());
            continue;
        }
        // Never kept in the clear: without protection the old value stays.
        const auto codec = codecOf(store());
        // Filled by protect() and written only when that succeeds. With no codec, protect() is not
        // called and the warning below carries an empty error text.
        QString stored;
        QString error;
        if (codec && codec->protect(plain, stored, error))
            prefs.setValue(it.key(), stored);
        else
            qWarning("API key not stored: it cannot be protected (%s)", qPrintable(error));
    }
    return {};
}

void ApiAccessPage::requestClientsDialog()
{
    // The request is left as a flag in the preferences. It is set before the signal goes out, so
    // that a slot reacting to settingsApplied() already finds it. If the page sits in some other
    // window, the cast gives null and only the flag is set.
    QSettings().setValue(key(ApiAccessKeys::showClientsDialog), true);
    if (auto *settingsWindow = qobject_cast<SettingsWindow *>(window()))
        emit settingsWindow->settingsApplied();
}
