#pragma once

class AuditLogger;
class User;
class UserManager;

// Who is logged in is known to two places: the user store (rights) and
// the audit trail (who made an entry). Logging in and out goes through
// here, so both always name the same account.
namespace UserSession {

// The account becomes the current user of both and the login is recorded.
void begin(UserManager &users, AuditLogger &audit, const User &user);
// The logout is recorded for the current user, if any; then nobody is
// logged in.
void end(UserManager &users, AuditLogger &audit);

} // namespace UserSession
