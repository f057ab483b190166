#include "users_ui/usermanagementdialog.h"

#include "ui/messageprompt.h"
#include "users/accountrules.h"
#include "users/usermanager.h"
#include "users_ui/listtable.h"
#include "users_ui/userformdialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum Column { IdColumn, UserNameColumn, DisplayNameColumn, RoleColumn, StatusColumn, LastLoginColumn };

QString lastAdminText()
{
    return UserManagementDialog::tr("Der letzte aktive Administrator kann nicht gelöscht, deaktiviert "
                                    "oder einer anderen Rolle zugeordnet werden.");
}

} // namespace

UserManagementDialog::UserManagementDialog(UserManager *users, QWidget *parent)
    : QDialog(parent)
    , m_users(users)
{
    setWindowTitle(tr("Benutzerverwaltung"));
    setMinimumSize(640, 420);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->setContentsMargins(16, 16, 16, 16);

    auto *intro = new QLabel(tr("Hier können Sie Benutzer anlegen, bearbeiten und löschen. Der Administrator hat "
                                "vollen Zugriff, Manager können alle Daten verwalten, Rezeptionisten können "
                                "Buchungen und Rechnungen erstellen, und Nur-Lesen-Benutzer können nur Daten "
                                "ansehen."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    m_table = new QTableWidget(0, 6, this);
    m_table->setHorizontalHeaderLabels({tr("ID"), tr("Benutzername"), tr("Anzeigename"), tr("Rolle"), tr("Status"),
                                        tr("Letzte Anmeldung")});
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setupReadOnlyList(m_table);
    layout->addWidget(m_table, 1);

    m_newButton = new QPushButton(tr("+ Neu"), this);
    m_editButton = new QPushButton(tr("Bearbeiten"), this);
    m_deleteButton = new QPushButton(tr("Löschen"), this);
    m_unlockButton = new QPushButton(tr("Entsperren"), this);
    m_closeButton = new QPushButton(tr("Schließen"), this);
    layout->addLayout(
        listButtonRow({m_newButton, m_editButton, m_deleteButton, m_unlockButton}, m_closeButton));

    connect(m_table, &QTableWidget::itemSelectionChanged, this, &UserManagementDialog::onSelectionChanged);
    connect(m_newButton, &QPushButton::clicked, this, &UserManagementDialog::addUser);
    connect(m_editButton, &QPushButton::clicked, this, &UserManagementDialog::editSelectedUser);
    connect(m_deleteButton, &QPushButton::clicked, this, &UserManagementDialog::deleteSelectedUser);
    connect(m_unlockButton, &QPushButton::clicked, this, &UserManagementDialog::unlockSelectedUser);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);

    refreshTable();
}

void UserManagementDialog::refreshTable()
{
    m_table->clearSelection();
    m_table->setRowCount(0);
    if (!m_users) {
        onSelectionChanged();
        return;
    }
    const QList<User> users = m_users->users();
    m_table->setRowCount(int(users.size()));
    for (int row = 0; row < users.size(); ++row) {
        const User &user = users.at(row);
        const bool locked = m_users->isLocked(user);
        QString status = user.isActive ? tr("Aktiv") : tr("Inaktiv");
        if (locked)
            status += tr(" (gesperrt)");
        const QString lastLogin = user.lastLogin.isValid()
                                      ? user.lastLogin.toString(QStringLiteral("dd.MM.yyyy hh:mm"))
                                      : tr("Nie");
        const QStringList texts = {QString::number(user.id), user.username, user.displayName, user.roleName(),
                                   status, lastLogin};
        for (int column = 0; column < texts.size(); ++column)
            m_table->setItem(row, column, new QTableWidgetItem(texts.at(column)));
        QTableWidgetItem *statusItem = m_table->item(row, StatusColumn);
        if (!user.isActive)
            statusItem->setForeground(QColor(Qt::gray));
        else if (locked)
            statusItem->setForeground(QColor(QStringLiteral("#E81123")));
    }
    onSelectionChanged();
}

int UserManagementDialog::selectedUserId() const
{
    const QList<QTableWidgetItem *> selected = m_table->selectedItems();
    if (selected.isEmpty())
        return 0;
    const QTableWidgetItem *idItem = m_table->item(selected.first()->row(), IdColumn);
    return idItem ? idItem->text().toInt() : 0;
}

void UserManagementDialog::onSelectionChanged()
{
    const bool selected = !m_table->selectedItems().isEmpty();
    m_editButton->setEnabled(selected);
    m_deleteButton->setEnabled(selected);
    const std::optional<User> user = m_users && selected ? m_users->findUser(selectedUserId()) : std::nullopt;
    m_unlockButton->setEnabled(user && m_users->isLocked(*user));
}

void UserManagementDialog::warn(const QString &text)
{
    MessagePrompt::warning(this, tr("Fehler"), text);
}

void UserManagementDialog::addUser()
{
    showUserForm(nullptr);
}

void UserManagementDialog::editSelectedUser()
{
    if (!m_users)
        return;
    const int userId = selectedUserId();
    if (const std::optional<User> user = userId != 0 ? m_users->findUser(userId) : std::nullopt)
        showUserForm(&*user);
}

void UserManagementDialog::deleteSelectedUser()
{
    if (!m_users || m_table->selectedItems().isEmpty())
        return;
    const int userId = selectedUserId();
    const QTableWidgetItem *nameItem = m_table->item(m_table->selectedItems().first()->row(), UserNameColumn);
    const QString userName = nameItem ? nameItem->text() : QString();
    // Nobody could manage the accounts any more.
    if (m_users->isLastActiveAdmin(userId)) {
        warn(lastAdminText());
        return;
    }
    const auto answer = MessagePrompt::question(
        this, tr("Benutzer löschen"), tr("Möchten Sie den Benutzer \"%1\" wirklich löschen?").arg(userName));
    if (answer != QMessageBox::Yes)
        return;
    if (m_users->deleteUser(userId))
        refreshTable();
    else
        warn(tr("Benutzer konnte nicht gelöscht werden. Möglicherweise versuchen Sie, sich selbst zu löschen."));
}

void UserManagementDialog::unlockSelectedUser()
{
    if (!m_users || m_table->selectedItems().isEmpty())
        return;
    m_users->unlockUser(selectedUserId());
    refreshTable();
}

void UserManagementDialog::showUserForm(const User *user)
{
    if (!m_users)
        return;
    const int userId = user ? user->id : 0;
    UserFormDialog form(user, this);
    if (form.exec() != QDialog::Accepted)
        return;
    // The form may have outlived a change of the list.
    const std::optional<User> stored = userId ? m_users->findUser(userId) : std::nullopt;
    if (userId && !stored)
        return;

    const QString password = form.password();
    if (form.userName().isEmpty() || form.displayName().isEmpty()) {
        warn(tr("Benutzername und Anzeigename sind erforderlich."));
        return;
    }
    if (!password.isEmpty() && password != form.repeatedPassword()) {
        warn(tr("Die Passwörter stimmen nicht überein."));
        return;
    }
    if (!password.isEmpty() && !AccountRules::passwordLongEnough(password)) {
        warn(AccountRules::passwordTooShortText());
        return;
    }

    if (stored) {
        User changed = *stored;
        changed.displayName = form.displayName();
        changed.email = form.email();
        changed.role = form.role();
        changed.isActive = form.isActive();
        if (m_users->wouldRemoveLastAdmin(changed)) {
            warn(lastAdminText());
            return;
        }
        if (!m_users->updateUser(changed) || (!password.isEmpty() && !m_users->changePassword(userId, password)))
            warn(tr("Benutzer konnte nicht gespeichert werden."));
        refreshTable();
        return;
    }

    if (password.isEmpty()) {
        warn(tr("Für neue Benutzer ist ein Passwort erforderlich."));
        return;
    }
    User created;
    created.username = form.userName();
    created.displayName = form.displayName();
    created.email = form.email();
    created.role = form.role();
    created.isActive = form.isActive();
    if (!m_users->createUser(created, password)) {
        warn(tr("Benutzer konnte nicht angelegt werden. Möglicherweise existiert der Benutzername bereits."));
        return;
    }
    refreshTable();
}
