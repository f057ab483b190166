/*
 * Converts cell text to values and back; numbers go through NumberText, counts and dates through
 * Qt, whose failure signs become an empty optional.
 */
#include "booking_ui/celltext.h"

#include "foundation/numbertext.h"

namespace CellText {

std::optional<double> amount(const QString &text)
{
    return NumberText::parse(text.trimmed());
}

std::optional<double> percent(const QString &text)
{
    QString t = text.trimmed();
    // Removes the sign wherever it stands, so "19%" is parsed as "19".
    t.remove(QLatin1Char('%'));
    return NumberText::parse(t);
}

std::optional<int> count(const QString &text)
{
    bool ok = false;
    // ok is also false for empty text and numbers beyond int.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QDate> date(const QString &text)
{
    const QDate day = QDate::fromString(text.trimmed(), DateFormat);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

QString amountText(double euros)
{
    return NumberText::format(euros, 2);
}

QString percentText(double rate)
{
    return NumberText::format(rate, 1);
}

QString dateText(const QDate &date)
{
    return date.toString(DateFormat);
}

} // namespace CellText
