#pragma once

#include "users/accountrules.h"

#include <QString>

class AccountChange;
class UserManager;

// The first administrator of an installation. There is no built-in
// password: the operator chooses the user name and types the password
// twice.
namespace FirstAdmin {

constexpr int MinPasswordLength = AccountRules::MinPasswordLength;

enum class Problem { None, NoUserName, PasswordTooShort, PasswordsDiffer };

// The user name counts trimmed; the password as typed.
Problem check(const QString &userName, const QString &password, const QString &repeated);
// The German text for the problem; empty for None.
QString problemText(Problem problem);

// Creates the administrator when the store needs its first one (no
// account, and the users file is not merely unreadable) and the input
// passes check(). It is logged in (store and audit trail). False when nothing was
// created or the users file could not be written.
bool create(UserManager &users, const QString &userName, const QString &password,
            const QString &repeated);
// The same for a window: the hash and the write run off its thread, and
// the administrator is logged in when the change reports success, also
// when nobody listens to it any more. Null when nothing is started (no
// first administrator needed, or the input does not pass check()).
AccountChange *createLater(UserManager &users, const QString &userName, const QString &password,
                           const QString &repeated);

} // namespace FirstAdmin
