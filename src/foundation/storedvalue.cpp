/*
 * Turns one JSON value, a number or a numeric text, into an int, a double or a euro amount without
 * ever failing. Euro amounts go through the double reader first and are then held to the limit of
 * Money.
 */
#include "foundation/storedvalue.h"

#include "foundation/money.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace StoredValue {

int wholeNumber(const QJsonValue &value, int defaultValue)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The range is checked before the cast, because converting a double that int can't hold is
        // undefined.
        if (std::isfinite(number) && std::trunc(number) == number
            && number >= static_cast<double>(std::numeric_limits<int>::min())
            && number <= static_cast<double>(std::numeric_limits<int>::max()))
            return static_cast<int>(number);
        return 0;
    }
    if (value.isString()) {
        bool ok = false;
        const int number = value.toString().trimmed().toInt(&ok, 10);
        // Text such as "12.5" or one too large for an int gives the default, where the same JSON
        // number gives 0.
        return ok ? number : defaultValue;
    }
    return defaultValue;
}

double number(const QJsonValue &value, double defaultValue)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        QString text = value.toString().trimmed();
        if (text.isEmpty())
            return defaultValue;
        // "1.234,5" turns into "1.234.5", which doesn't parse, so grouped text gives the default.
        text.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double number = QLocale::c().toDouble(text, &ok);
        return ok && std::isfinite(number) ? number : defaultValue;
    }
    return defaultValue;
}

double euros(const QJsonValue &value)
{
    const double amount = number(value, 0.0);
    return Money::eurosWithinLimit(amount) ? amount : 0.0;
}

} // namespace StoredValue
