#pragma once

#include "users/user.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

// The small form of one account: "Neuer Benutzer" or "Benutzer
// bearbeiten". It only collects; the user administration checks and
// stores what was entered.
class UserFormDialog : public QDialog
{
    Q_OBJECT

public:
    // `user` is the account to edit, or null for a new one.
    explicit UserFormDialog(const User *user, QWidget *parent = nullptr);

    // Names and e-mail trimmed; the password and its repetition as typed.
    QString userName() const;
    QString displayName() const;
    QString email() const;
    User::Role role() const;
    bool isActive() const;
    QString password() const;
    QString repeatedPassword() const;

private:
    QLineEdit *m_userName = nullptr;
    QLineEdit *m_displayName = nullptr;
    QLineEdit *m_email = nullptr;
    QComboBox *m_role = nullptr;
    QCheckBox *m_active = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_repeated = nullptr;
};
