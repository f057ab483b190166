#include "app/accountactions.h"

#include "app/appcontext.h"
#include "app/firstframewatch.h"
#include "app/guestwindows.h"
#include "app/rightcheck.h"
#include "app/startup.h"
#include "onboarding_ui/firstadmindialog.h"
#include "session/housefile.h"
#include "ui/messageprompt.h"
#include "users/auditlogger.h"
#include "users/rights.h"
#include "users/user.h"
#include "users/usermanager.h"
#include "users/usersession.h"
#include "users_ui/auditlogdialog.h"
#include "users_ui/logindialog.h"
#include "users_ui/usermanagementdialog.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QPointer>

namespace {

bool runLoginDialog(UserManager &users, QWidget *parent)
{
    LoginDialog dialog(&users, parent);
    Startup::centerOnScreen(&dialog);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

AccountActions::AccountActions(AppContext &context, WindowHooks window, Hooks hooks)
    : WindowHandler(context, std::move(window))
    , m_back(std::move(hooks))
{
    m_userManagement = addCommand(tr("Benutzerverwaltung..."), QKeySequence(), [this] { onUserManagement(); });
    enableFor(m_userManagement, &User::canManageUsers);
    m_auditLog = addCommand(tr("Audit-Log..."), QKeySequence(), [this] { onShowAuditLog(); });
    enableFor(m_auditLog, Right::ViewAuditLog);
    m_logout = addCommand(tr("Abmelden"), QKeySequence(), [this] { onLogout(); });

    m_signedInStatus = new QLabel(m_hooks.window);
    m_signedInStatus->setObjectName(QStringLiteral("signedInStatus"));
    m_signedInStatus->setVisible(false); // until somebody signs in
    // Whoever signs in (the first administrator too) and whatever changes
    // the account's name or role: the line follows the user store.
    connect(&context.users(), &UserManager::currentUserChanged, this, &AccountActions::updateSignedInStatus);
    connect(&context.users(), &UserManager::changed, this, &AccountActions::updateSignedInStatus);
}

void AccountActions::enableFor(QAction *action, Permission permission)
{
    m_guarded.append({action, [permission](const User &user) { return (user.*permission)(); }});
}

void AccountActions::enableFor(QAction *action, Right right)
{
    m_guarded.append({action, [right](const User &user) { return Rights::roleAllows(user, right); }});
}

void AccountActions::enableForWriters(QAction *action)
{
    m_guarded.append({action, [](const User &user) { return !Rights::readsOnly(user); }});
}

void AccountActions::followUser(std::function<void(const User &)> follower)
{
    m_followers.append(std::move(follower));
}

void AccountActions::applyUserPermissions(User *user)
{
    if (!user)
        return;
    for (const Guarded &guarded : std::as_const(m_guarded)) {
        if (guarded.action)
            guarded.action->setEnabled(guarded.allows(*user));
    }
    for (const auto &follower : std::as_const(m_followers))
        follower(*user);
}

bool AccountActions::requireLogin()
{
    UserManager &users = m_context.users();
    // An unreadable users file is never written over; the operator may set
    // it aside and start with a new administrator, or keep it and log in
    // once it is repaired.
    if (users.isUsersFileUnreadable())
        FirstAdminDialog::offer(users, m_hooks.window);
    if (Rights::loginRequired(users) && !users.currentUser()) {
        const AppContext::LoginPrompt &prompt = m_context.loginPrompt();
        // At a start the file is read meanwhile; the sign-in comes up first.
        const FirstFrameWatch::NextWindow signInFrame(m_hooks.window);
        const bool accepted = prompt ? prompt(users, m_hooks.window) : runLoginDialog(users, m_hooks.window);
        if (!accepted || !users.currentUser())
            return false;
    }
    applyUserPermissions(users.currentUser());
    return true;
}

void AccountActions::updateSignedInStatus()
{
    // A copy: sign-ins over the REST API may change the stored account.
    const UserManager &users = m_context.users();
    const std::optional<User> user = users.findUser(users.currentUserId());
    if (!user) {
        m_signedInStatus->clear();
        m_signedInStatus->setToolTip(QString());
        m_signedInStatus->setVisible(false);
        return;
    }
    const QString name = user->displayName.trimmed().isEmpty() ? user->username : user->displayName.trimmed();
    m_signedInStatus->setText(Rights::readsOnly(*user) ? tr("Angemeldet: %1 (nur Lesen)").arg(name)
                                               : tr("Angemeldet: %1").arg(name));
    m_signedInStatus->setToolTip(tr("Rolle: %1").arg(user->roleName()));
    m_signedInStatus->setVisible(true);
}

bool AccountActions::mayRun(Right right)
{
    return ::mayRun(m_context.users(), right, m_hooks.window);
}

void AccountActions::onUserManagement()
{
    if (!m_context.model() || !mayRun(Right::ManageUsers))
        return;
    UserManagementDialog dialog(&m_context.users(), m_hooks.window);
    dialog.exec();
}

void AccountActions::onShowAuditLog()
{
    if (!m_context.model() || !mayRun(Right::ViewAuditLog))
        return;
    AuditLogDialog dialog(m_hooks.window);
    dialog.exec();
}

void AccountActions::onLogout()
{
    if (!m_context.model())
        return;
    if (MessagePrompt::question(m_hooks.window, tr("Abmelden"), tr("Möchten Sie sich wirklich abmelden?"))
        != QMessageBox::Yes)
        return;
    // What this session changed is on disk before anybody else logs in;
    // with nothing changed the file stays as it is.
    const HouseFile *file = m_context.houseFile();
    if ((!file || file->isModified()) && !m_hooks.saveAndWait()
        && MessagePrompt::question(m_hooks.window, tr("Abmelden"),
                                   tr("Die Daten konnten nicht gespeichert werden.\nTrotzdem abmelden?"))
               != QMessageBox::Yes)
        return;
    // The next person at the desk sees nothing of this session before
    // signing in: its windows closed, the main window and its docks hidden.
    if (!closeSessionWindows()) {
        m_hooks.showStatus(tr("Abmelden abgebrochen: ein Fenster ist noch geöffnet."), 5000);
        return;
    }
    UserSession::end(m_context.users(), m_context.auditTrail());
    updateSignedInStatus();
    QList<QPointer<QWidget>> covered;
    for (QDockWidget *dock : m_hooks.window->findChildren<QDockWidget *>()) {
        if (dock->isFloating() && dock->isVisible())
            covered.append(dock);
    }
    const bool wasShown = m_hooks.window->isVisible();
    for (const QPointer<QWidget> &widget : std::as_const(covered))
        widget->hide();
    m_hooks.window->hide();
    // Only the sign-in is on screen now; closing it must not end the program.
    const bool quitOnLast = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    const bool signedIn = requireLogin();
    QApplication::setQuitOnLastWindowClosed(quitOnLast);
    // Nobody works on without logging in again: a refused login ends the
    // program.
    if (!signedIn) {
        m_back.quit();
        return;
    }
    if (wasShown)
        m_hooks.window->show();
    for (const QPointer<QWidget> &widget : std::as_const(covered)) {
        if (widget)
            widget->show();
    }
}

bool AccountActions::closeSessionWindows()
{
    if (!m_back.closeGuestWindows())
        return false;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget == m_hooks.window || !widget->isVisible() || qobject_cast<QDockWidget *>(widget)
            || (widget->windowType() != Qt::Window && widget->windowType() != Qt::Dialog))
            continue;
        if (!widget->close())
            return false;
    }
    return true;
}
