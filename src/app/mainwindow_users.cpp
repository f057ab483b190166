// Accounts and rights in the main window: the login where accounts exist,
// the right checks of the guarded commands, the user administration, the
// audit log and the logout.

#include "app/mainwindow.h"

#include "app/appcontext.h"
#include "app/guestwindows.h"
#include "app/rightcheck.h"
#include "app/startup.h"
#include "onboarding_ui/firstadmindialog.h"
#include "ui/messageprompt.h"
#include "users/auditlogger.h"
#include "users/rights.h"
#include "users/usermanager.h"
#include "users/usersession.h"
#include "users_ui/auditlogdialog.h"
#include "users_ui/logindialog.h"
#include "users_ui/usermanagementdialog.h"

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>

namespace {

// A role that may change none of the records only reads.
bool readsOnly(const User &user)
{
    for (Right right : {Right::EditBookings, Right::EditGuests, Right::EditInvoices, Right::EditPayments}) {
        if (Rights::roleAllows(user, right))
            return false;
    }
    return true;
}

bool runLoginDialog(UserManager &users, QWidget *parent)
{
    LoginDialog dialog(&users, parent);
    Startup::centerOnScreen(&dialog);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

bool MainWindow::requireLogin()
{
    UserManager &users = m_context->users();
    // An unreadable users file is never written over; the operator may set
    // it aside and start with a new administrator, or keep it and log in
    // once it is repaired.
    if (users.isUsersFileUnreadable())
        FirstAdminDialog::offer(users, this);
    if (Rights::loginRequired(users) && !users.currentUser()) {
        const AppContext::LoginPrompt &prompt = m_context->loginPrompt();
        const bool accepted = prompt ? prompt(users, this) : runLoginDialog(users, this);
        if (!accepted || !users.currentUser()) {
            updateSignedInStatus();
            return false;
        }
    }
    applyUserPermissions(users.currentUser());
    updateSignedInStatus();
    return true;
}

void MainWindow::updateSignedInStatus()
{
    if (!m_signedInStatus)
        return;
    // A copy: sign-ins over the REST API may change the stored account.
    const UserManager &users = m_context->users();
    const std::optional<User> user = users.findUser(users.currentUserId());
    if (!user) {
        m_signedInStatus->clear();
        m_signedInStatus->setToolTip(QString());
        m_signedInStatus->setVisible(false);
        return;
    }
    const QString name = user->displayName.trimmed().isEmpty() ? user->username : user->displayName.trimmed();
    m_signedInStatus->setText(readsOnly(*user) ? tr("Angemeldet: %1 (nur Lesen)").arg(name)
                                               : tr("Angemeldet: %1").arg(name));
    m_signedInStatus->setToolTip(tr("Rolle: %1").arg(user->roleName()));
    m_signedInStatus->setVisible(true);
}

bool MainWindow::mayRun(Right right)
{
    return ::mayRun(m_context->users(), right, this);
}

void MainWindow::onUserManagement()
{
    if (!m_dataStore || !mayRun(Right::ManageUsers))
        return;
    UserManagementDialog dialog(&m_context->users(), this);
    dialog.exec();
    // The signed-in account's own name or role may have changed.
    updateSignedInStatus();
}

void MainWindow::onShowAuditLog()
{
    if (!m_dataStore || !mayRun(Right::ViewAuditLog))
        return;
    AuditLogDialog dialog(this);
    dialog.exec();
}

void MainWindow::onLogout()
{
    if (!m_dataStore)
        return;
    if (MessagePrompt::question(this, tr("Abmelden"), tr("Möchten Sie sich wirklich abmelden?"))
        != QMessageBox::Yes)
        return;
    // What this session changed is on disk before anybody else logs in.
    if (!saveDataAndWait()
        && MessagePrompt::question(this, tr("Abmelden"),
                                   tr("Die Daten konnten nicht gespeichert werden.\nTrotzdem abmelden?"))
               != QMessageBox::Yes)
        return;
    // The next person at the desk sees nothing of this session before
    // signing in: its windows closed, the main window and its docks hidden.
    if (!closeSessionWindows()) {
        statusBar()->showMessage(tr("Abmelden abgebrochen: ein Fenster ist noch geöffnet."), 5000);
        return;
    }
    UserSession::end(m_context->users(), m_context->auditTrail());
    updateSignedInStatus();
    QList<QPointer<QWidget>> covered;
    for (QDockWidget *dock : findChildren<QDockWidget *>()) {
        if (dock->isFloating() && dock->isVisible())
            covered.append(dock);
    }
    const bool wasShown = isVisible();
    for (const QPointer<QWidget> &widget : std::as_const(covered))
        widget->hide();
    hide();
    // Only the sign-in is on screen now; closing it must not end the program.
    const bool quitOnLast = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(false);
    const bool signedIn = requireLogin();
    QApplication::setQuitOnLastWindowClosed(quitOnLast);
    // Nobody works on without logging in again: a refused login ends the
    // program.
    if (!signedIn) {
        onQuit();
        return;
    }
    if (wasShown)
        show();
    for (const QPointer<QWidget> &widget : std::as_const(covered)) {
        if (widget)
            widget->show();
    }
}

bool MainWindow::closeSessionWindows()
{
    if (!m_guests->closeGuestWindows())
        return false;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget == this || !widget->isVisible() || qobject_cast<QDockWidget *>(widget)
            || (widget->windowType() != Qt::Window && widget->windowType() != Qt::Dialog))
            continue;
        if (!widget->close())
            return false;
    }
    return true;
}
