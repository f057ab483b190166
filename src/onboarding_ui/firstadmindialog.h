#pragma once

#include <QDialog>
#include <QPointer>

class AccountChange;
class QLabel;
class QLineEdit;
class QPushButton;
class UserManager;

// "Administrator anlegen": the first account of an installation, with a
// user name and a password the operator types twice. Accepted only once
// the account is stored; "Später" leaves the store without an account,
// and the step comes again at the next start. The account is made off
// this thread; meanwhile the dialog says so and starts nothing else.
class FirstAdminDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FirstAdminDialog(UserManager &users, QWidget *parent = nullptr);

    // At a start whose user store has no usable account: asks first when
    // the users file exists but cannot be read (it is only ever set aside,
    // never written over), then runs the dialog. True when an
    // administrator was created.
    static bool offer(UserManager &users, QWidget *parent);

    // The account is being made.
    bool isWorking() const { return !m_change.isNull(); }
    void done(int result) override;

private:
    void onCreate();
    void created(int userId);
    void setWorking(bool working);

    UserManager &m_users;
    QLineEdit *m_userName = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_repeated = nullptr;
    QLabel *m_problem = nullptr;
    QPushButton *m_later = nullptr;
    QPushButton *m_create = nullptr;
    QPointer<AccountChange> m_change;
};
