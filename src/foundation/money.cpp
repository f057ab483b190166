/*
 * Converts between euro doubles and whole cents, and does cent arithmetic that clamps at the
 * 64-bit ends. fromEuros only scales by 100 and leaves rounding, NaN and range to roundCents. The
 * two limit checks merely report; no conversion or sum here applies them.
 */
#include "foundation/money.h"

#include "foundation/numbertext.h"

#include <QtNumeric>

#include <cmath>
#include <limits>

namespace Money {

qint64 roundCents(double cents)
{
    if (std::isnan(cents))
        return 0;
    const double rounded = std::round(cents); // halves away from zero
    // 2^63 is exactly representable; anything at or beyond it would
    // overflow the conversion.
    constexpr double limit = 9223372036854775808.0;
    if (rounded >= limit)
        return std::numeric_limits<qint64>::max();
    // -2^63 itself fits a qint64, so this test leaves equality out while the upper one includes
    // it.
    if (rounded < -limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(rounded);
}

qint64 fromEuros(double euros)
{
    return roundCents(euros * 100.0);
}

double toEuros(qint64 cents)
{
    return static_cast<double>(cents) / 100.0;
}

bool centsWithinLimit(qint64 cents)
{
    return cents >= -MaxCents && cents <= MaxCents;
}

bool eurosWithinLimit(double euros)
{
    // NaN fails both comparisons.
    return euros >= -double(MaxCents) / 100.0 && euros <= double(MaxCents) / 100.0;
}

namespace {

constexpr qint64 kHighest = std::numeric_limits<qint64>::max();
constexpr qint64 kLowest = std::numeric_limits<qint64>::min();

} // namespace

qint64 addCents(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!qAddOverflow(a, b, &sum))
        return sum;
    // A sum overflows only when both operands share a sign, so the sign of b tells which end was
    // passed.
    return b > 0 ? kHighest : kLowest;
}

qint64 subtractCents(qint64 a, qint64 b)
{
    qint64 difference = 0;
    if (!qSubOverflow(a, b, &difference))
        return difference;
    return b < 0 ? kHighest : kLowest;
}

qint64 multiplyCents(qint64 cents, qint64 factor)
{
    qint64 product = 0;
    if (!qMulOverflow(cents, factor, &product))
        return product;
    // Equal signs give a positive product; a zero factor never overflows, so it never gets here.
    return (cents < 0) == (factor < 0) ? kHighest : kLowest;
}

QString displayText(double euros)
{
    return NumberText::format(euros, 2) + QStringLiteral(" \u20AC");
}

} // namespace Money
