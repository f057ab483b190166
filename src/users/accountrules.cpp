/*
 * Checks a password's length and words the refusal, both from MinPasswordLength, so a new limit
 * changes rule and message together.
 */
#include "users/accountrules.h"

#include <QCoreApplication>

namespace AccountRules {

bool passwordLongEnough(const QString &password)
{
    return password.size() >= MinPasswordLength;
}

QString passwordTooShortText()
{
    return QCoreApplication::translate("AccountRules", "Das Passwort muss mindestens %1 Zeichen lang sein.")
        .arg(MinPasswordLength);
}

} // namespace AccountRules
