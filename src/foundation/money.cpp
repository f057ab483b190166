#include "foundation/money.h"

#include <QLocale>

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

QString displayText(double euros)
{
    return QLocale(QLocale::German, QLocale::Germany).toString(euros, 'f', 2) + QStringLiteral(" \u20AC");
}

} // namespace Money
