/*
 * Asks for the first administrator and has the account made in the background. onCreate() checks
 * the fields and starts an AccountChange, whose finished signal leads to created(), which closes
 * the dialog or shows the failure. m_change is set only while that work runs: it blocks a second
 * start, and done() uses it to cut the connection when the dialog closes early. offer() is the way
 * in from outside and settles an unreadable users file before the dialog appears.
 */
#include "onboarding_ui/firstadmindialog.h"

#include "ui/messageprompt.h"
#include "onboarding/firstadmin.h"
#include "users/usermanager.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FirstAdminDialog::FirstAdminDialog(UserManager &users, QWidget *parent)
    : QDialog(parent)
    , m_users(users)
{
    setWindowTitle(tr("Administrator anlegen"));
    setMinimumWidth(440);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    auto *intro = new QLabel(tr("Legen Sie das erste Administratorkonto an. Mit ihm melden Sie sich künftig an "
                                "und verwalten weitere Benutzer.\n\nOhne Konto bleibt das Programm "
                                "ungeschützt; dieser Schritt erscheint dann beim nächsten Start wieder."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *form = new QFormLayout;
    m_userName = new QLineEdit(this);
    m_userName->setObjectName(QStringLiteral("adminUserName"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("adminPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setPlaceholderText(tr("Mindestens %1 Zeichen").arg(FirstAdmin::MinPasswordLength));
    m_repeated = new QLineEdit(this);
    m_repeated->setObjectName(QStringLiteral("adminPasswordRepeated"));
    m_repeated->setEchoMode(QLineEdit::Password);
    form->addRow(tr("Benutzername:"), m_userName);
    form->addRow(tr("Passwort:"), m_password);
    form->addRow(tr("Passwort wiederholen:"), m_repeated);
    layout->addLayout(form);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("adminProblem"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: #C42B1C;"));
    // Room for the message from the start, so the fields keep their size.
    m_problem->setMinimumHeight(2 * m_problem->fontMetrics().lineSpacing());
    layout->addWidget(m_problem);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    m_later = new QPushButton(tr("Später"), this);
    m_create = new QPushButton(tr("Anlegen"), this);
    m_create->setObjectName(QStringLiteral("adminCreate"));
    // As the default button it is also pressed by Enter in one of the fields.
    m_create->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(m_later);
    buttons->addWidget(m_create);
    layout->addLayout(buttons);

    connect(m_later, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, &FirstAdminDialog::onCreate);
    adjustSize();
}

void FirstAdminDialog::onCreate()
{
    if (m_change)
        return; // one account at a time, however often Enter is pressed
    const FirstAdmin::Problem problem = FirstAdmin::check(m_userName->text(), m_password->text(), m_repeated->text());
    if (problem != FirstAdmin::Problem::None) {
        // The cursor goes to the user name when that is missing, and to the first password field
        // for each other problem.
        m_problem->setText(FirstAdmin::problemText(problem));
        (problem == FirstAdmin::Problem::NoUserName ? m_userName : m_password)->setFocus();
        return;
    }
    m_change = FirstAdmin::createLater(m_users, m_userName->text(), m_password->text(), m_repeated->text());
    // No change object means that no work was started; user id 0 sends this down the same path as
    // a failed save.
    if (!m_change) {
        created(0);
        return;
    }
    // The connection is made only after createLater() has returned, so finished must not be
    // emitted inside that call, or created() would never run and the dialog would stay in its
    // working state.
    connect(m_change, &AccountChange::finished, this, &FirstAdminDialog::created);
    setWorking(true);
}

// Takes the new user's id, with 0 or less meaning failure. m_change is cleared first, so that
// accept(), which ends in done(), does not treat a success as a dialog closed early.
// setWorking(false) empties the message label, so the error text has to be set after it.
void FirstAdminDialog::created(int userId)
{
    m_change = nullptr;
    setWorking(false);
    if (userId <= 0) {
        m_problem->setText(tr("Das Konto konnte nicht gespeichert werden:\n%1").arg(m_users.usersFilePath()));
        return;
    }
    // The typed passwords are wiped from the fields before the dialog closes; after a failure they
    // stay, so the operator can try again at once.
    m_password->clear();
    m_repeated->clear();
    accept();
}

// Switches between typing and waiting. Both buttons are disabled while waiting, but Escape and the
// window's close button still work and lead to done(). The label serves both states: progress in
// the normal text colour, problems in red.
void FirstAdminDialog::setWorking(bool working)
{
    // The fields stay as typed while their account is made.
    m_userName->setReadOnly(working);
    m_password->setReadOnly(working);
    m_repeated->setReadOnly(working);
    m_create->setEnabled(!working);
    m_later->setEnabled(!working);
    m_problem->setStyleSheet(working ? QString() : QStringLiteral("color: #C42B1C;"));
    m_problem->setText(working ? tr("Konto wird angelegt …") : QString());
}

// accept(), reject() and closing the window all end here.
void FirstAdminDialog::done(int result)
{
    // Closed while the account is made: the store still makes it (and logs
    // it in), but this dialog hears nothing more of it.
    if (m_change) {
        // Without this, finished would still call created() on a dialog that is already closed and
        // could accept it after the fact.
        disconnect(m_change, nullptr, this, nullptr);
        m_change = nullptr;
        setWorking(false);
    }
    QDialog::done(result);
}

bool FirstAdminDialog::offer(UserManager &users, QWidget *parent)
{
    if (users.isUsersFileUnreadable()) {
        const auto answer = MessagePrompt::question(
            parent, tr("Benutzerdatei nicht lesbar"),
            tr("Die Benutzerdatei konnte nicht gelesen werden:\n%1\n\nSie bleibt unverändert.\n\n"
               "Ja = die Datei als Kopie aufbewahren und einen neuen Administrator anlegen\n"
               "Nein = die Datei so lassen, es wird kein Konto angelegt")
                .arg(users.usersFilePath()),
            QMessageBox::No);
        // Only an explicit yes goes on; otherwise the file stays untouched and no account is made.
        if (answer != QMessageBox::Yes)
            return false;
        // An empty result means the file is still in its place, so the offer ends before a new
        // account could be stored over it.
        if (users.setAsideUnreadableFile().isEmpty()) {
            MessagePrompt::critical(parent, tr("Benutzerdatei nicht lesbar"),
                                    tr("Die Benutzerdatei konnte nicht beiseitegelegt werden."));
            return false;
        }
    }
    // Asked only after the unreadable file is out of the way, so the answer reflects the store as
    // it is then. A store that needs no first administrator shows no dialog.
    if (!users.needsFirstAdmin())
        return false;
    FirstAdminDialog dialog(users, parent);
    return dialog.exec() == QDialog::Accepted;
}
