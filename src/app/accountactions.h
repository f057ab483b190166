#pragma once

#include "app/windowhandler.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class AppContext;
class QAction;
class QLabel;
class User;
enum class Right;

// Accounts and rights: the login where accounts exist, the signed-in line
// of the status bar, the "Benutzer" menu (user administration, audit log,
// logout) and which commands the signed-in role leaves enabled.
class AccountActions : public WindowHandler
{
    Q_OBJECT

public:
    // What the logout needs of the rest of the window.
    struct Hooks {
        // Closes the open guest windows; false when one of them stays open.
        std::function<bool()> closeGuestWindows;
        // Ends the program: nobody signed in again after a logout.
        std::function<void()> quit;
    };
    // One of User's permission predicates.
    using Permission = bool (User::*)() const;

    AccountActions(AppContext &context, WindowHooks window, Hooks hooks);

    // "Benutzerverwaltung..." (enabled for the roles that manage users),
    // "Audit-Log...", "Abmelden".
    QAction *userManagementAction() const { return m_userManagement; }
    QAction *auditLogAction() const { return m_auditLog; }
    QAction *logoutAction() const { return m_logout; }
    // For the status bar: "Angemeldet: <name>", "(nur Lesen)" for a role
    // that may change nothing; hidden while nobody is signed in.
    QLabel *signedInStatus() const { return m_signedInStatus; }

    // A command of another part of the window that is enabled exactly
    // while the applied account has `permission`.
    void enableFor(QAction *action, Permission permission);
    // The same for a command that asks one of the rights; entries a role
    // could not run are drawn disabled rather than refusing when chosen.
    void enableFor(QAction *action, Right right);
    // A command that changes records of no one right: disabled for a role
    // that may change nothing.
    void enableForWriters(QAction *action);
    // Told every applied account, for what depends on more than the role.
    void followUser(std::function<void(const User &)> follower);

    // Where accounts exist and nobody is logged in, asks for a login (an
    // unreadable users file is first offered to be set aside). True when
    // work may go on: logged in, or no accounts at all.
    bool requireLogin();
    void updateSignedInStatus();
    // Closes every window of this session but the main window and its
    // docks; false when one stays open (it asks about unsaved input).
    bool closeSessionWindows();

public slots:
    // Null leaves every command as it is.
    void applyUserPermissions(User *user);
    void onUserManagement();
    void onShowAuditLog();
    void onLogout();

private:
    bool mayRun(Right right);

    struct Guarded {
        QPointer<QAction> action;
        std::function<bool(const User &)> allows;
    };

    Hooks m_back;
    QAction *m_userManagement = nullptr;
    QAction *m_auditLog = nullptr;
    QAction *m_logout = nullptr;
    QLabel *m_signedInStatus = nullptr;
    QList<Guarded> m_guarded;
    QList<std::function<void(const User &)>> m_followers;
};
