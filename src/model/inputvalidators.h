#pragma once

#include <QString>

// Stateless checks for text that comes from outside the windows (bulk
// imports, API parameters). Safe to call from any thread.
namespace InputValidators {

bool isNotBlank(const QString &text);
bool isWithinLength(const QString &text, int maximum);
bool isValidName(const QString &text);
bool isValidEmail(const QString &text);
bool isValidPhone(const QString &text);
bool isValidPostalCode(const QString &text);
bool isValidGermanPostalCode(const QString &text);
QString normalizeWhitespace(const QString &text);

} // namespace InputValidators
