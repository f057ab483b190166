/*
 * Builds the fields for one account, fills them from the given user or with defaults for a new
 * one, and hands the entries back through getters. Both buttons only end the dialog, so the caller
 * reads the getters after exec() returns, while the form still exists. The role box holds display
 * names only; setting and reading a role both go through its position in User::allRoles().
 */
#include "users_ui/userformdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

UserFormDialog::UserFormDialog(const User *user, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(user ? tr("Benutzer bearbeiten") : tr("Neuer Benutzer"));
    setMinimumWidth(380);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->setContentsMargins(16, 16, 16, 16);
    auto *form = new QFormLayout;
    form->setSpacing(10);

    const auto lineEdit = [this](const char *name, const QString &placeholder) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setPlaceholderText(placeholder);
        return edit;
    };
    m_userName = lineEdit("formUserName", tr("Benutzername"));
    m_displayName = lineEdit("formDisplayName", tr("Anzeigename"));
    m_email = lineEdit("formEmail", tr("E-Mail"));
    m_role = new QComboBox(this);
    m_role->setObjectName(QStringLiteral("formRole"));
    // These names must come in the order of User::allRoles(), since a position in the box is used
    // as an index into that list.
    m_role->addItems(User::allRoleDisplayNames());
    m_active = new QCheckBox(tr("Aktiv"), this);
    m_active->setObjectName(QStringLiteral("formActive"));
    // On an edit an empty password means no change, so the field starts empty and the hint says
    // so.
    m_password = lineEdit("formPassword", user ? tr("Leer = unverändert") : tr("Passwort"));
    m_password->setEchoMode(QLineEdit::Password);
    m_repeated = lineEdit("formRepeated", tr("Passwort wiederholen"));
    m_repeated->setEchoMode(QLineEdit::Password);

    if (user) {
        m_userName->setText(user->username);
        // A disabled field still returns its text, so userName() gives the stored name on an edit
        // too.
        m_userName->setEnabled(false);
        m_displayName->setText(user->displayName);
        m_email->setText(user->email);
        m_role->setCurrentIndex(int(User::allRoles().indexOf(user->role)));
        m_active->setChecked(user->isActive);
    } else {
        // Looked up rather than written as a number, so the default survives a reordering of the
        // roles.
        m_role->setCurrentIndex(int(User::allRoles().indexOf(User::Receptionist)));
        m_active->setChecked(true);
    }

    form->addRow(tr("Benutzername:"), m_userName);
    form->addRow(tr("Anzeigename:"), m_displayName);
    form->addRow(tr("E-Mail:"), m_email);
    form->addRow(tr("Rolle:"), m_role);
    form->addRow(QString(), m_active);
    form->addRow(tr("Passwort:"), m_password);
    form->addRow(tr("Wiederholen:"), m_repeated);
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(tr("Abbrechen"), this);
    // A focused auto-default button would take the Enter key; this leaves Enter to the default
    // button, which saves.
    cancel->setAutoDefault(false);
    auto *save = new QPushButton(tr("Speichern"), this);
    save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
}

QString UserFormDialog::userName() const { return m_userName->text().trimmed(); }
QString UserFormDialog::displayName() const { return m_displayName->text().trimmed(); }
QString UserFormDialog::email() const { return m_email->text().trimmed(); }
bool UserFormDialog::isActive() const { return m_active->isChecked(); }
// Not trimmed, because spaces may be part of a password.
QString UserFormDialog::password() const { return m_password->text(); }
QString UserFormDialog::repeatedPassword() const { return m_repeated->text(); }

User::Role UserFormDialog::role() const
{
    const QList<User::Role> roles = User::allRoles();
    const int index = m_role->currentIndex();
    // The index is -1 when nothing is chosen, also when indexOf() did not find the stored role;
    // that reads as Receptionist.
    return index >= 0 && index < roles.size() ? roles.at(index) : User::Receptionist;
}
