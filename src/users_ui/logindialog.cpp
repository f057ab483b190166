/*
 * Signs a user in by name and password and, where the account has it enabled, by a code as a
 * second step. attemptLogin() starts the password check, which reports later to passwordChecked();
 * that refuses, opens the code step or completes the login. Two fields tell the steps apart:
 * m_check is set while a check runs, m_codeUserId is above 0 while a code is awaited. updateUi()
 * derives the login button's state from them.
 */
#include "users_ui/logindialog.h"

#include "users/auditlogger.h"
#include "users/usermanager.h"
#include "users/usersession.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LoginDialog::LoginDialog(UserManager *users, QWidget *parent)
    : QDialog(parent)
    , m_users(users)
{
    setWindowTitle(tr("Anmelden - Quelmont"));
    setMinimumWidth(360);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->setContentsMargins(24, 24, 24, 24);

    auto *heading = new QLabel(tr("Willkommen bei Quelmont"), this);
    QFont headingFont = heading->font();
    headingFont.setPointSize(16);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);

    auto *intro = new QLabel(tr("Bitte melden Sie sich an, um fortzufahren."), this);
    intro->setAlignment(Qt::AlignCenter);
    layout->addWidget(intro);
    layout->addSpacing(16);

    auto *form = new QFormLayout;
    form->setSpacing(12);
    form->setLabelAlignment(Qt::AlignLeft);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    m_userName = new QLineEdit(this);
    m_userName->setObjectName(QStringLiteral("loginUserName"));
    m_userName->setPlaceholderText(tr("Benutzername"));
    m_userName->setMinimumHeight(32);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("loginPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(tr("Passwort"));
    m_password->setMinimumHeight(32);
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("loginCode"));
    m_code->setPlaceholderText(tr("Code der Authenticator-App oder Backup-Code"));
    m_code->setMinimumHeight(32);
    m_codeLabel = new QLabel(tr("Code:"), this);
    form->addRow(tr("Benutzername:"), m_userName);
    form->addRow(tr("Passwort:"), m_password);
    form->addRow(m_codeLabel, m_code);
    layout->addLayout(form);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("loginMessage"));
    m_message->setStyleSheet(QStringLiteral("color: #E81123;"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    layout->addWidget(m_message);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_quitButton = new QPushButton(tr("Beenden"), this);
    m_quitButton->setMinimumHeight(32);
    m_quitButton->setAutoDefault(false);
    m_loginButton = new QPushButton(tr("Anmelden"), this);
    m_loginButton->setMinimumHeight(32);
    m_loginButton->setDefault(true);
    buttons->addWidget(m_quitButton);
    buttons->addWidget(m_loginButton);
    layout->addLayout(buttons);

    connect(m_quitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_loginButton, &QPushButton::clicked, this, &LoginDialog::attemptLogin);
    connect(m_userName, &QLineEdit::textChanged, this, &LoginDialog::updateUi);
    connect(m_password, &QLineEdit::textChanged, this, &LoginDialog::updateUi);
    connect(m_code, &QLineEdit::textChanged, this, &LoginDialog::updateUi);
    // Enter is handled here, not by the default button: in the user-name
    // field it only moves on, and it never tries twice.
    m_userName->installEventFilter(this);
    m_password->installEventFilter(this);
    m_code->installEventFilter(this);

    setCodeStep(false);
    // No built-in first account: an empty store is told so and left as it
    // is; the first administrator is made by the first-start step.
    if (m_users && m_users->isUsersFileUnreadable())
        showMessage(tr("Die Benutzerdatei konnte nicht gelesen werden. Eine Anmeldung ist nicht möglich."));
    else if (m_users && !m_users->hasUsers())
        showMessage(tr("Es ist noch kein Benutzer angelegt."));

    m_userName->setFocus();
    updateUi();
}

// Looked up by id at each call, so a caller gets the store's present entry; null before a
// completed login.
const User *LoginDialog::loggedInUser() const
{
    return m_users && m_loggedInId > 0 ? m_users->userById(m_loggedInId) : nullptr;
}

bool LoginDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_userName)
                m_password->setFocus();
            else
                attemptLogin();
            // The key is used up here, so the dialog's default button does not see it and start a
            // second attempt.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A running check disables the button, the code step needs a code, otherwise name and password are
// needed. The texts are not trimmed here: a name of blanks enables the button and attemptLogin()
// turns it down.
void LoginDialog::updateUi()
{
    if (m_check)
        m_loginButton->setEnabled(false);
    else if (m_codeUserId > 0)
        m_loginButton->setEnabled(!m_code->text().isEmpty());
    else
        m_loginButton->setEnabled(!m_userName->text().isEmpty() && !m_password->text().isEmpty());
}

void LoginDialog::showMessage(const QString &text)
{
    m_message->setText(text);
}

// Entering the step needs m_codeUserId set beforehand, as updateUi() at the end reads it; leaving
// it forgets the id, so the next attempt starts with the password again. Name and password are
// locked during the step, since the code belongs to the account already checked.
void LoginDialog::setCodeStep(bool active)
{
    m_codeLabel->setVisible(active);
    m_code->setVisible(active);
    m_code->clear();
    m_userName->setEnabled(!active);
    m_password->setEnabled(!active);
    if (!active)
        m_codeUserId = 0;
    updateUi();
}

void LoginDialog::attemptLogin()
{
    if (!m_users) {
        showMessage(tr("Benutzerverwaltung nicht verfügbar."));
        return;
    }
    if (m_codeUserId > 0) {
        checkCode();
        return;
    }
    if (m_users->isUsersFileUnreadable()) {
        showMessage(tr("Die Benutzerdatei konnte nicht gelesen werden. Eine Anmeldung ist nicht möglich."));
        return;
    }
    // Blanks around the name are dropped, while the password is taken exactly as typed.
    const QString userName = m_userName->text().trimmed();
    const QString password = m_password->text();
    if (userName.isEmpty() || password.isEmpty()) {
        showMessage(tr("Bitte Benutzername und Passwort eingeben."));
        return;
    }

    if (m_check)
        return; // one check at a time, however often Enter is pressed
    // Counts a wrong password and may lock the account, also when the
    // dialog has gone by the time the hash is done.
    m_check = m_users->checkPasswordLater(userName, password);
    // The name is captured as it was sent, so the result can be compared with the field when it
    // comes.
    connect(m_check, &PasswordCheck::finished, this,
            [this, userName](int userId) { passwordChecked(userName, userId); });
    // Comes after m_check is set, or updateUi() would leave the button enabled.
    setChecking(true);
}

void LoginDialog::passwordChecked(const QString &userName, int userId)
{
    // Cleared first: with m_check still set, updateUi() in the next call would keep the button
    // disabled.
    m_check = nullptr;
    setChecking(false);
    // Another name typed meanwhile: this check is not for it.
    if (m_userName->text().trimmed() != userName)
        return;
    // An id of 0 or below means the check failed. An account removed while the check ran is not
    // found and is refused with the same message.
    const std::optional<User> user = userId > 0 ? m_users->findUser(userId) : std::nullopt;
    if (!user) {
        refuse(userName, tr("Ungültiger Benutzername oder Passwort."));
        return;
    }
    if (m_users->isTotpEnabled(user->id)) {
        // The id goes in before the step opens, and the login stays incomplete: m_loggedInId and
        // the session are untouched until the code is accepted.
        m_codeUserId = user->id;
        m_password->clear();
        setCodeStep(true);
        showMessage(QString());
        m_code->setFocus();
        return;
    }
    completeLogin(*user);
}

void LoginDialog::setChecking(bool checking)
{
    // The fields stay as typed while their check runs.
    m_userName->setReadOnly(checking);
    m_password->setReadOnly(checking);
    m_message->setStyleSheet(checking ? QString() : QStringLiteral("color: #E81123;"));
    showMessage(checking ? tr("Anmeldung wird geprüft …") : QString());
    updateUi();
}

void LoginDialog::done(int result)
{
    // Closed while a check runs: its outcome is still counted by the user
    // store, but signs nobody in here.
    if (m_check) {
        // accept() and reject() both end up in done(). Disconnecting keeps a late result from
        // reaching passwordChecked() on a closed dialog; setChecking(false) leaves the fields
        // usable if it is shown again.
        disconnect(m_check, nullptr, this, nullptr);
        m_check = nullptr;
        setChecking(false);
    }
    QDialog::done(result);
}

void LoginDialog::checkCode()
{
    const int userId = m_codeUserId;
    const QString code = m_code->text().trimmed();
    const std::optional<User> user = m_users->findUser(userId);
    const QString userName = user ? user->username : QString();
    // A wrong code counts towards the lock like a wrong password.
    if (user && m_users->verifyTotp(userId, code)) {
        // The account as the sign-in left it, unless it went meanwhile.
        if (const std::optional<User> signedIn = m_users->findUser(userId))
            completeLogin(*signedIn);
        return;
    }
    // Back to the password step first: the password field is disabled until then and could not
    // take the focus refuse() gives it. A wrong code thus costs a new password entry as well.
    setCodeStep(false);
    refuse(userName, tr("Ungültiger Code."));
}

void LoginDialog::refuse(const QString &userName, const QString &refusal)
{
    // The lock is looked up after the failed attempt, and its message takes the place of the
    // refusal.
    const User *user = m_users->userByName(userName);
    if (user && m_users->isLocked(*user))
        showMessage(tr("Konto vorübergehend gesperrt. Bitte 30 Minuten warten."));
    else
        showMessage(refusal);
    m_password->clear();
    m_password->setFocus();
}

void LoginDialog::completeLogin(const User &user)
{
    m_loggedInId = user.id;
    // The session begins before accept(), so whoever waits for the dialog finds the user already
    // current and the login recorded. The fields are emptied so that neither input stays in a
    // dialog that outlives the login.
    UserSession::begin(*m_users, AuditLogger::instance(), user);
    m_password->clear();
    m_code->clear();
    accept();
}
