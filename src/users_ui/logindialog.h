#pragma once

#include <QDialog>
#include <QPointer>

class PasswordCheck;
class QLabel;
class QLineEdit;
class QPushButton;
class User;
class UserManager;

// "Anmelden - Quelmont": user name and password, and for an account with
// one-time codes a second step that asks for a code. Accepted once an
// account is logged in (store and audit trail); nothing is ever created
// here, not even on an empty store. The password is checked off this
// thread; the dialog stays responsive meanwhile and starts no second check.
class LoginDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LoginDialog(UserManager *users, QWidget *parent = nullptr);

    // The account logged in by this dialog; null before.
    const User *loggedInUser() const;
    // A password check is running.
    bool isChecking() const { return !m_check.isNull(); }

public slots:
    void attemptLogin();
    void updateUi();
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void checkCode();
    void passwordChecked(const QString &userName, int userId);
    void setChecking(bool checking);
    void completeLogin(const User &user);
    // After a refusal: the lock message or `refusal`, the password field
    // emptied and focused.
    void refuse(const QString &userName, const QString &refusal);
    void setCodeStep(bool active);
    void showMessage(const QString &text);

    UserManager *m_users = nullptr;
    int m_loggedInId = 0;
    int m_codeUserId = 0; // the account whose password was right, awaiting its code
    QPointer<PasswordCheck> m_check;
    QLineEdit *m_userName = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_codeLabel = nullptr;
    QLineEdit *m_code = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_loginButton = nullptr;
    QPushButton *m_quitButton = nullptr;
};
