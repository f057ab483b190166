/*
 * Fills the forms of four option pages, each constructor naming its settings group, its keys and
 * its rows. Numbers go through the ranged bind methods of OptionPage, so a stored value outside
 * the limits set here is corrected on the next collection. The proxy password is the exception to
 * plain binding: it is written but never shown, and ProxyPage::load resets its field after the
 * base class has loaded the rest.
 */
#include "settings_ui/optionpages.h"

#include "settings/optionkeys.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

ConfirmationPage::ConfirmationPage(DataStore *store, QWidget *parent)
    : OptionPage(store, ModelData::ConfirmationSettings, OptionKeys::confirmationKeys(),
                 tr("Rückbestätigungsoptionen"), parent)
{
    form()->addRow(QString(), bindCheck(new QCheckBox(tr("Automatische Bestätigung bei Buchungsannahme")),
                                        QStringLiteral("auto_confirmation")));
    form()->addRow(tr("Textvorlage:"), bindPlainText(new QPlainTextEdit, QStringLiteral("template_text")));
    auto *method = new QComboBox;
    method->addItems({tr("E-Mail"), tr("Druck"), tr("E-Mail und Druck")});
    form()->addRow(tr("Versandmethode:"), bindComboText(method, QStringLiteral("send_method")));
}

DownPaymentPage::DownPaymentPage(DataStore *store, QWidget *parent)
    : OptionPage(store, ModelData::DownPaymentSettings, OptionKeys::downPaymentKeys(), tr("Anzahlungsoptionen"),
                 parent)
{
    // With two decimals a stored 33.333 shows as 33.33. A stored 150 is over the limit: the box
    // shows 100, and OptionPage hands 100 back.
    auto *rate = new QDoubleSpinBox;
    rate->setRange(0, 100);
    rate->setDecimals(2);
    rate->setSuffix(QStringLiteral(" %"));
    form()->addRow(tr("Standard-Anzahlungssatz:"), bindRangedDouble(rate, QStringLiteral("default_rate")));
    auto *due = new QSpinBox;
    due->setRange(0, 365);
    form()->addRow(tr("Fälligkeit (Tage vor Anreise):"),
                   bindRangedSpin(due, QStringLiteral("due_days_before_arrival")));
    form()->addRow(QString(),
                   bindCheck(new QCheckBox(tr("Erinnerungen aktivieren")), QStringLiteral("reminder_enabled")));
    auto *reminder = new QSpinBox;
    // The lowest value is 1, not 0 as for the due days, so a stored 0 is shown and handed back as
    // 1.
    reminder->setRange(1, 90);
    form()->addRow(tr("Erinnerung (Tage vorher):"), bindRangedSpin(reminder, QStringLiteral("reminder_days_before")));
}

UpdatePage::UpdatePage(DataStore *store, QWidget *parent)
    : OptionPage(store, ModelData::UpdateSettings, OptionKeys::updateKeys(), tr("Updates"), parent)
{
    form()->addRow(QString(),
                   bindCheck(new QCheckBox(tr("Automatisch auf Updates prüfen")), QStringLiteral("auto_check")));
    form()->addRow(QString(), bindCheck(new QCheckBox(tr("Beta-Versionen erlauben")), QStringLiteral("beta_channel")));
    form()->addRow(tr("Update-URL:"), bindLine(QStringLiteral("update_url"),
                                               QStringLiteral("https://updates.example.com/quelmont/updates")));
}

ProxyPage::ProxyPage(DataStore *store, QWidget *parent)
    : OptionPage(store, ModelData::ProxySettings, OptionKeys::proxyKeys(), tr("Proxy-Einstellungen"), parent)
{
    form()->addRow(tr("Proxy-Host:"), bindLine(QStringLiteral("host")));
    auto *port = new QSpinBox;
    port->setRange(1, 65535);
    // Set before the box is bound, so the preset does not count as an edit. Without it a new box
    // would start at its minimum, port 1.
    port->setValue(8080);
    form()->addRow(tr("Port:"), bindRangedSpin(port, QStringLiteral("port")));
    form()->addRow(tr("Benutzername:"), bindLine(QStringLiteral("username")));

    // Bound by hand because reading and writing differ: reading passes the typed text through
    // proxyPasswordForModel, and writing does nothing, which keeps a stored password out of the
    // field.
    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    // Only a typed password goes back; the stored one never reaches the field.
    bind(QStringLiteral("password"), [this] { return QVariant(OptionKeys::proxyPasswordForModel(m_password->text())); },
         [](const QVariant &) {});
    whenTyped(m_password, [this] { touch(QStringLiteral("password")); });
    form()->addRow(tr("Passwort:"), m_password);
}

// The base class loads first; since the password binding ignores written values, the field has to
// be emptied here. Otherwise a password typed before a reload would remain in it.
void ProxyPage::load()
{
    OptionPage::load();
    // Only whether a password is stored is kept, not its text, and that decides if the placeholder
    // note appears.
    const bool stored = !storedGroup().value(QStringLiteral("password")).toString().isEmpty();
    // Run as loading because clearing the field is not an edit by the user.
    whileLoading([this, stored] {
        m_password->clear();
        m_password->setPlaceholderText(stored ? tr("gespeichert – zum Ändern neu eingeben") : QString());
    });
}
