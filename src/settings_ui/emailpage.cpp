/*
 * Binds the SMTP server, port, login and encryption fields to their settings keys, leaving loading
 * and collecting edits to the base class. The password and the encryption choice have bindings of
 * their own, because what they show differs from what they store.
 */
#include "settings_ui/emailpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSpinBox>

EmailPage::EmailPage(DataStore *store, QWidget *parent)
    : SettingsPage(store, ModelData::EmailSettings, SettingsCatalogue::emailKeys(), parent)
{
    auto *form = addFormBox(tr("SMTP-Einstellungen"));
    form->addRow(tr("SMTP-Server:"), bindLine(QStringLiteral("smtp_server"), tr("z.B. smtp.gmx.net")));
    // The range is set by hand because a QSpinBox otherwise stops at 99, below port 465.
    auto *port = new QSpinBox;
    port->setRange(1, 65535);
    form->addRow(tr("SMTP-Port:"), bindSpin(port, QStringLiteral("smtp_port")));
    form->addRow(tr("Benutzername:"), bindLine(QStringLiteral("email_user"), tr("E-Mail-Adresse")));

    // The stored password is never put back into the field: a hint says
    // one is stored, and only a newly typed one replaces it. The model
    // keeps it Base64-encoded; the data file protects it.
    auto *password = new QLineEdit;
    const QString key = QStringLiteral("email_password");
    password->setObjectName(key);
    password->setEchoMode(QLineEdit::Password);
    password->setPlaceholderText(tr("Passwort"));
    // The text is encoded as UTF-8 first, so umlauts survive: "ä" becomes the bytes C3 A4 and then
    // "w6Q=". Base64 is plain ASCII, so reading it as Latin-1 loses nothing. In the other
    // direction the stored value is not decoded; it just decides which placeholder is shown.
    bind(key, [password] { return QVariant(QString::fromLatin1(password->text().toUtf8().toBase64())); },
         [password](const QVariant &value) {
             password->clear();
             password->setModified(false);
             password->setPlaceholderText(value.toString().isEmpty() ? tr("Passwort") : storedPasswordHint());
         });
    whenTyped(password, [this, key] { touch(key); });
    form->addRow(tr("Passwort:"), password);

    auto *tls = new QCheckBox(tr("Verbindung verschlüsseln (TLS/SSL)"));
    form->addRow(bindCheck(tls, QStringLiteral("email_tls")));
    // Port 465 speaks TLS from the first byte, 587 and 25 upgrade with
    // STARTTLS; "Automatisch" goes by the port.
    auto *encryption = new QComboBox;
    const QString encryptionKey = QStringLiteral("email_encryption");
    encryption->setObjectName(encryptionKey);
    encryption->addItem(tr("Automatisch (Port 465: SSL/TLS, sonst STARTTLS)"), QStringLiteral("auto"));
    encryption->addItem(tr("STARTTLS (Port 587 oder 25)"), QStringLiteral("starttls"));
    encryption->addItem(tr("SSL/TLS (Port 465)"), QStringLiteral("ssl"));
    // The word in the item data is stored, not the translated text, so changing the language keeps
    // the choice. An unknown or missing word falls back to the first entry, which therefore has to
    // stay "auto".
    bind(encryptionKey, [encryption] { return encryption->currentData(); },
         [encryption](const QVariant &value) {
             const int index = encryption->findData(value.toString());
             encryption->setCurrentIndex(index >= 0 ? index : 0);
         });
    connect(encryption, &QComboBox::currentIndexChanged, this, [this, encryptionKey] { touch(encryptionKey); });
    connect(tls, &QCheckBox::toggled, encryption, &QWidget::setEnabled);
    form->addRow(tr("Verschlüsselung:"), encryption);
}

QString EmailPage::storedPasswordHint()
{
    return tr("Gespeichert – zum Ändern neu eingeben");
}
