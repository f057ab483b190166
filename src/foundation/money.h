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

// The largest amount taken from outside, 10^13 cents either way; a data
// file amount beyond it is unreadable.
constexpr qint64 MaxCents = 10000000000000LL;
bool centsWithinLimit(qint64 cents);
bool eurosWithinLimit(double euros);

// Sums and products of cents that stop at the ends of the 64-bit range
// instead of wrapping round to the other sign.
qint64 addCents(qint64 a, qint64 b);
qint64 subtractCents(qint64 a, qint64 b);
qint64 multiplyCents(qint64 cents, qint64 factor);

// The program's default amount text, "1.234,50 €". Windows that show money
// use it until amounts follow the currency settings.
QString displayText(double euros);

} // namespace Money
