#include "onboarding/firstadmin.h"

#include "users/usermanager.h"

#include <QCoreApplication>

namespace FirstAdmin {

Problem check(const QString &userName, const QString &password, const QString &repeated)
{
    if (userName.trimmed().isEmpty())
        return Problem::NoUserName;
    if (password.size() < MinPasswordLength)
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
        return QCoreApplication::translate("FirstAdmin", "Das Passwort muss mindestens %1 Zeichen lang sein.")
            .arg(MinPasswordLength);
    case Problem::PasswordsDiffer:
        return QCoreApplication::translate("FirstAdmin", "Die beiden Passwörter stimmen nicht überein.");
    }
    return QString();
}

bool create(UserManager &users, const QString &userName, const QString &password,
            const QString &repeated)
{
    if (!users.needsFirstAdmin() || check(userName, password, repeated) != Problem::None)
        return false;
    User admin;
    admin.username = userName.trimmed();
    admin.displayName = QStringLiteral("Administrator");
    admin.role = User::Admin;
    admin.isActive = true;
    if (!users.createUser(admin, password))
        return false;
    users.setCurrentUserId(admin.id);
    return true;
}

} // namespace FirstAdmin
