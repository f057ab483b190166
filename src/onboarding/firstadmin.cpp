/*
 * Checks the input for the first administrator, stores the account and opens its session. create()
 * does this in one blocking call, while createLater() returns a running change and logs in when
 * that finishes. Both apply the same two gates before touching the store: needsFirstAdmin() and
 * check(). They also build the account through the same helper, so role and trimming cannot drift
 * apart.
 */
#include "onboarding/firstadmin.h"

#include "users/auditlogger.h"
#include "users/usermanager.h"
#include "users/usersession.h"

#include <QCoreApplication>

namespace FirstAdmin {

Problem check(const QString &userName, const QString &password, const QString &repeated)
{
    // The first failing test wins: an empty name together with a short password reports
    // NoUserName.
    if (userName.trimmed().isEmpty())
        return Problem::NoUserName;
    if (!AccountRules::passwordLongEnough(password))
        return Problem::PasswordTooShort;
    if (password != repeated)
        return Problem::PasswordsDiffer;
    return Problem::None;
}

QString problemText(Problem problem)
{
    switch (problem) {
    case Problem::None:
        return QString();
    case Problem::NoUserName:
        return QCoreApplication::translate("FirstAdmin", "Bitte geben Sie einen Benutzernamen ein.");
    case Problem::PasswordTooShort:
        return AccountRules::passwordTooShortText();
    case Problem::PasswordsDiffer:
        return QCoreApplication::translate("FirstAdmin", "Die beiden Passwörter stimmen nicht überein.");
    }
    // Reached just for a value outside the enumerators; without a default label, a compiler can
    // warn when a new Problem lacks its text.
    return QString();
}

namespace {

User administrator(const QString &userName)
{
    User admin;
    admin.username = userName.trimmed();
    admin.displayName = QStringLiteral("Administrator");
    admin.role = User::Admin;
    admin.isActive = true;
    return admin;
}

} // namespace

bool create(UserManager &users, const QString &userName, const QString &password,
            const QString &repeated)
{
    if (!users.needsFirstAdmin() || check(userName, password, repeated) != Problem::None)
        return false;
    User admin = administrator(userName);
    if (!users.createUser(admin, password))
        return false;
    UserSession::begin(users, AuditLogger::instance(), admin);
    return true;
}

AccountChange *createLater(UserManager &users, const QString &userName, const QString &password,
                           const QString &repeated)
{
    if (!users.needsFirstAdmin() || check(userName, password, repeated) != Problem::None)
        return nullptr;
    // The store is the connection's context object, so the captured reference is not used after
    // the store is gone.
    AccountChange *change = users.createUserLater(administrator(userName), password, true);
    // Connected before the caller's: the login stands when the window hears of it.
    QObject::connect(change, &AccountChange::finished, &users, [&users](int userId) {
        // An id of 0 or less means no account was made. The user is read back by id, and no
        // session begins if it cannot be found.
        if (const std::optional<User> admin = userId > 0 ? users.findUser(userId) : std::nullopt)
            UserSession::begin(users, AuditLogger::instance(), *admin);
    });
    return change;
}

} // namespace FirstAdmin
