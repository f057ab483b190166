/*
 * Sets or clears the current account in store and trail together; begin() logs after setting it,
 * end() logs before the user store forgets it.
 */
#include "users/usersession.h"

#include "users/auditlogger.h"
#include "users/usermanager.h"

namespace UserSession {

void begin(UserManager &users, AuditLogger &audit, const User &user)
{
    users.setCurrentUserId(user.id);
    audit.setCurrentUser(user.username, user.id);
    audit.logLogin(user.username, true);
}

void end(UserManager &users, AuditLogger &audit)
{
    if (const User *user = users.currentUser())
        audit.logLogout(user->username);
    users.logout();
    audit.clearCurrentUser();
}

} // namespace UserSession
