#pragma once

#include <QString>

// What a new account or a new password must meet, wherever a person
// chooses one (first administrator, user form).
namespace AccountRules {

constexpr int MinPasswordLength = 10;

bool passwordLongEnough(const QString &password);
// "Das Passwort muss mindestens 10 Zeichen lang sein."
QString passwordTooShortText();

} // namespace AccountRules
