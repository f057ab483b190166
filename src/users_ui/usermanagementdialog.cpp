/*
 * Lists the accounts and carries out the changes the user asks for. Deleting, unlocking and
 * changed fields go to the store directly, while a new account or password comes back as an
 * AccountChange that await() follows until it finishes. As long as m_change points to one, the
 * dialog counts as busy: the action slots return early and onSelectionChanged() keeps their
 * buttons disabled. After setting or clearing m_change the buttons must be worked out again, which
 * setWorking() does.
 */
#include "users_ui/usermanagementdialog.h"

#include "ui/messageprompt.h"
#include "users/accountrules.h"
#include "users/usermanager.h"
#include "users_ui/listtable.h"
#include "users_ui/userlistmodel.h"
#include "users_ui/userformdialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A free function has no tr() of its own; borrowing the dialog's keeps the text in the dialog's
// translation context. Shared by deleting and editing, which can both take away the last
// administrator.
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

    m_model = new UserListModel(users, this);
    m_table = new QTableView(this);
    m_table->setModel(m_model);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setupReadOnlyList(m_table);
    layout->addWidget(m_table, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("userStatus"));
    m_status->setVisible(false);
    layout->addWidget(m_status);

    m_newButton = new QPushButton(tr("+ Neu"), this);
    m_editButton = new QPushButton(tr("Bearbeiten"), this);
    m_deleteButton = new QPushButton(tr("Löschen"), this);
    m_unlockButton = new QPushButton(tr("Entsperren"), this);
    m_closeButton = new QPushButton(tr("Schließen"), this);
    layout->addLayout(
        listButtonRow({m_newButton, m_editButton, m_deleteButton, m_unlockButton}, m_closeButton));

    // setModel() creates the selection model, so this connection has to come after it.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &UserManagementDialog::onSelectionChanged);
    connect(m_newButton, &QPushButton::clicked, this, &UserManagementDialog::addUser);
    connect(m_editButton, &QPushButton::clicked, this, &UserManagementDialog::editSelectedUser);
    connect(m_deleteButton, &QPushButton::clicked, this, &UserManagementDialog::deleteSelectedUser);
    connect(m_unlockButton, &QPushButton::clicked, this, &UserManagementDialog::unlockSelectedUser);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);

    refreshTable();
}

void UserManagementDialog::refreshTable()
{
    // The rows follow the store on their own; after its own change the
    // dialog starts again without a selection.
    m_table->clearSelection();
    // clearSelection() signals nothing when no row was selected, so the buttons are brought up to
    // date here in any case.
    onSelectionChanged();
}

int UserManagementDialog::selectedRow() const
{
    // selectedRows() counts only rows selected across all columns; of several, the first is used.
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

int UserManagementDialog::selectedUserId() const
{
    // Without a selection the row is -1, and the model answers 0 for a row outside its range.
    return m_model->userIdAt(selectedRow());
}

void UserManagementDialog::onSelectionChanged()
{
    const bool idle = !m_change;
    const bool selected = selectedRow() >= 0;
    m_newButton->setEnabled(idle);
    m_editButton->setEnabled(idle && selected);
    m_deleteButton->setEnabled(idle && selected);
    // Asks the store rather than the table: an account that is gone yields nullopt and leaves the
    // unlock button disabled.
    const std::optional<User> user = m_users && selected ? m_users->findUser(selectedUserId()) : std::nullopt;
    m_unlockButton->setEnabled(idle && user && m_users->isLocked(*user));
}

void UserManagementDialog::warn(const QString &text)
{
    MessagePrompt::warning(this, tr("Fehler"), text);
}

void UserManagementDialog::addUser()
{
    if (!m_change)
        showUserForm(nullptr);
}

void UserManagementDialog::editSelectedUser()
{
    if (!m_users || m_change)
        return;
    // Id 0 stands for no account, so the store is not asked for it and no form opens. The local
    // copy in `user` lives until showUserForm() returns, which covers the whole time the form is
    // open.
    const int userId = selectedUserId();
    if (const std::optional<User> user = userId != 0 ? m_users->findUser(userId) : std::nullopt)
        showUserForm(&*user);
}

void UserManagementDialog::deleteSelectedUser()
{
    const int row = selectedRow();
    if (!m_users || row < 0 || m_change)
        return;
    // Id and name are taken before the question, so a yes applies to the account named in it,
    // whatever is selected by then.
    const int userId = selectedUserId();
    const QString userName = m_model->index(row, UserListModel::UserNameColumn).data().toString();
    // Nobody could manage the accounts any more.
    if (m_users->isLastActiveAdmin(userId)) {
        warn(lastAdminText());
        return;
    }
    const auto answer = MessagePrompt::question(
        this, tr("Benutzer löschen"), tr("Möchten Sie den Benutzer \"%1\" wirklich löschen?").arg(userName));
    if (answer != QMessageBox::Yes)
        return;
    // The store may still refuse, and then the selection stays as it was.
    if (m_users->deleteUser(userId))
        refreshTable();
    else
        warn(tr("Benutzer konnte nicht gelöscht werden. Möglicherweise versuchen Sie, sich selbst zu löschen."));
}

void UserManagementDialog::unlockSelectedUser()
{
    if (!m_users || selectedRow() < 0 || m_change)
        return;
    m_users->unlockUser(selectedUserId());
    refreshTable();
}

// Shows the form, checks its entries and saves them, for a new account and an edit alike. The
// entries are checked after the form has closed; each failed check warns and returns before
// anything is written.
void UserManagementDialog::showUserForm(const User *user)
{
    if (!m_users)
        return;
    // Only the id is carried over the time the form is open; the account itself is fetched again
    // afterwards. 0 marks a new account.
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
    // The password checks are skipped for an empty password, which is allowed on an edit; for a
    // new account it is turned down further below.
    if (!password.isEmpty() && password != form.repeatedPassword()) {
        warn(tr("Die Passwörter stimmen nicht überein."));
        return;
    }
    if (!password.isEmpty() && !AccountRules::passwordLongEnough(password)) {
        warn(AccountRules::passwordTooShortText());
        return;
    }

    if (stored) {
        // Starts from the account as stored now and replaces only the four fields the form can
        // change, so the rest, such as the last login, is not set back to what it was when the
        // form opened.
        User changed = *stored;
        changed.displayName = form.displayName();
        changed.email = form.email();
        changed.role = form.role();
        changed.isActive = form.isActive();
        // Asked with the edited copy before saving: taking the role from the only active
        // administrator, or clearing "Aktiv", stops here, and a password typed along with it is
        // not saved either.
        if (m_users->wouldRemoveLastAdmin(changed)) {
            warn(lastAdminText());
            return;
        }
        const QString failed = tr("Benutzer konnte nicht gespeichert werden.");
        // A form that only brings a new password writes the file once, off this thread.
        const bool fieldsChanged = changed.displayName != stored->displayName || changed.email != stored->email
                                   || changed.role != stored->role || changed.isActive != stored->isActive;
        // Fields first, then the password: if the fields cannot be saved, the password is not
        // tried. With a new e-mail and a new password both steps run; with nothing changed and no
        // password, neither does.
        if (fieldsChanged && !m_users->updateUser(changed))
            warn(failed);
        else if (!password.isEmpty())
            await(m_users->changePasswordLater(userId, password), tr("Passwort wird gespeichert …"), failed);
        // A password change may still be running here; the selection is cleared, but the buttons
        // stay disabled because m_change is set.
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
    // Nothing is refreshed here; the handler in await() does that once the account exists or the
    // attempt has failed.
    await(m_users->createUserLater(created, password), tr("Konto wird angelegt …"),
          tr("Benutzer konnte nicht angelegt werden. Möglicherweise existiert der Benutzername bereits."));
}

void UserManagementDialog::await(AccountChange *change, const QString &working, const QString &failure)
{
    m_change = change;
    // With `this` as context the handler is dropped when the dialog is destroyed, and done() can
    // disconnect it. `failure` is captured by value because it runs long after await() has
    // returned.
    connect(change, &AccountChange::finished, this, [this, failure](int userId) {
        // Cleared before setWorking(), which reads m_change to decide whether the buttons may be
        // enabled again.
        m_change = nullptr;
        setWorking(QString());
        // A saved change reports the id of its account; 0 or less means that it was not saved.
        if (userId <= 0)
            warn(failure);
        refreshTable();
    });
    setWorking(working);
}

// An empty text hides the status line. The buttons are updated too, so m_change must already have
// its new value when this is called.
void UserManagementDialog::setWorking(const QString &text)
{
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
    onSelectionChanged();
}

void UserManagementDialog::done(int result)
{
    // Closed while a change is saved: the store still saves it, but this
    // dialog hears nothing more of it.
    if (m_change) {
        // Removes the handler from await(), so no warning pops up for a closed dialog. Clearing
        // m_change and the status line leaves the dialog idle should it be shown again.
        disconnect(m_change, nullptr, this, nullptr);
        m_change = nullptr;
        setWorking(QString());
    }
    QDialog::done(result);
}
