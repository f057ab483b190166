#pragma once

#include <QString>
#include <QtGlobal>

// Money in the records is held as whole cents so that sums stay exact;
// everything outside the records sees euros. These are the only
// conversions between the two forms.
namespace Money {

// Rounds a floating-point number of cents to whole cents, halves away
// from zero (12.5 -> 13, -12.5 -> -13). NaN gives 0; values beyond the
// 64-bit range are clamped to its ends.
qint64 roundCents(double cents);

// Euros -> cents: euros * 100, then roundCents. 0.125 -> 13, 1.005 -> 100
// (1.005 * 100 is just below 100.5 in binary floating point).
qint64 fromEuros(double euros);

// Cents -> euros.
double toEuros(qint64 cents);

// The program's default amount text, "1.234,50 €". Windows that show money
// use it until amounts follow the currency settings.
QString displayText(double euros);

} // namespace Money
