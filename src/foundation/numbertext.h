#pragma once

#include <QString>

#include <optional>

// The one reading of numbers that people type: amounts, percentages and
// quantities, in the German form ("12,50", "1.234,50") or the plain form
// ("12.50"), whatever the system locale. A currency sign and spaces around
// the number are ignored.
namespace NumberText {

// The value, or nothing for an empty text, letters, a second sign or a
// separator where none can stand.
std::optional<double> parse(const QString &text);

// True while the text can still become a number as more is typed ("", "-",
// "12," and the like).
bool isIncomplete(const QString &text);

// German form with a thousands separator: 1234.5 -> "1.234,50".
QString format(double value, int decimals = 2);

// German form without grouping, a decimal comma only: 1234.5 -> "1234,50".
QString formatPlain(double value, int decimals = 2);

// The one percent text of the windows: German form, at most maxDecimals
// places with trailing zeros dropped, a space before the sign:
// 7.0 -> "7 %", 1.6 -> "1,6 %", 12.345 -> "12,35 %".
QString percent(double value, int maxDecimals = 2);

} // namespace NumberText
