#pragma once

#include <QDialog>
#include <QPointer>

class AccountChange;
class QLabel;
class QPushButton;
class QTableView;
class User;
class UserListModel;
class UserManager;

// "Benutzerverwaltung": the accounts of the user store in a table, with
// new, edit, delete and unlock. Every change goes straight through the
// store, which saves the users file at once. A new account and a new
// password are made off this thread; meanwhile the dialog says so and its
// actions start nothing.
class UserManagementDialog : public QDialog
{
    Q_OBJECT

public:
    explicit UserManagementDialog(UserManager *users, QWidget *parent = nullptr);

    // A new account or a new password is being saved.
    bool isWorking() const { return !m_change.isNull(); }
    void done(int result) override;

public slots:
    void refreshTable();
    void onSelectionChanged();
    void addUser();
    void editSelectedUser();
    void deleteSelectedUser();
    void unlockSelectedUser();

private:
    // `user` is the stored account to edit, or null for a new one.
    void showUserForm(const User *user);
    // -1 without a selection.
    int selectedRow() const;
    // 0 without a selection.
    int selectedUserId() const;
    void warn(const QString &text);
    // Follows the change; `failure` is warned of when it did not save.
    void await(AccountChange *change, const QString &working, const QString &failure);
    void setWorking(const QString &text);

    UserManager *m_users = nullptr;
    UserListModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QPushButton *m_newButton = nullptr;
    QPushButton *m_editButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_unlockButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    QLabel *m_status = nullptr;
    QPointer<AccountChange> m_change;
};
