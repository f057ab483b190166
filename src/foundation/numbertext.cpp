/*
 * Reads typed numbers in German or plain form and writes numbers as German text. Parsing strips
 * spaces and euro signs, takes off one sign, decides which separator marks the decimals, checks
 * the grouping, and then hands a plain digits-and-point text to Qt. The check for unfinished input
 * reuses that parser on the text with a digit added, so the two follow the same rules.
 */
#include "foundation/numbertext.h"

#include <QLocale>

#include <cmath>

namespace NumberText {

namespace {

// Removes these characters wherever they stand, not just at the ends: "1 234,50 €" becomes
// "1234,50".
QString cleaned(const QString &text)
{
    QString t = text;
    t.remove(QChar(0x20AC)); // euro sign
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0)); // no-break space
    t.remove(QChar(0x202F)); // narrow no-break space
    return t;
}

// Digits in groups of three after the first group, as a thousands
// separator wants them.
bool groupedByThousands(const QStringList &groups)
{
    if (groups.isEmpty() || groups.first().isEmpty() || groups.first().size() > 3)
        return false;
    for (int i = 1; i < groups.size(); ++i) {
        if (groups.at(i).size() != 3)
            return false;
    }
    return true;
}

bool allDigits(const QString &s)
{
    for (const QChar c : s) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

} // namespace

std::optional<double> parse(const QString &text)
{
    QString t = cleaned(text);
    bool negative = false;
    // Takes off one sign only; a second one stays in the text and fails the digit check below.
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    if (t.isEmpty())
        return std::nullopt;

    const int lastComma = int(t.lastIndexOf(QLatin1Char(',')));
    const int lastDot = int(t.lastIndexOf(QLatin1Char('.')));
    QString integerPart = t;
    QString fraction;
    QChar group;
    if (lastComma >= 0 && lastDot >= 0) {
        // Both: the later one separates the decimals, the other groups.
        const int decimal = std::max(lastComma, lastDot);
        // For "1.234,50" the comma comes later, so the point groups, the integer part is "1.234"
        // and the fraction "50".
        group = decimal == lastComma ? QLatin1Char('.') : QLatin1Char(',');
        integerPart = t.left(decimal);
        fraction = t.mid(decimal + 1);
    } else if (lastComma >= 0 || lastDot >= 0) {
        const QChar sep = lastComma >= 0 ? QLatin1Char(',') : QLatin1Char('.');
        // A lone separator is never read as grouping, so "1.234" gives 1.234 and not 1234.
        if (t.count(sep) == 1) {
            // One separator is the decimal one: "12,50", "12.50".
            integerPart = t.left(std::max(lastComma, lastDot));
            fraction = t.mid(std::max(lastComma, lastDot) + 1);
        } else {
            group = sep; // "1.234.567"
        }
    }

    if (!group.isNull()) {
        const QStringList groups = integerPart.split(group);
        if (groups.size() > 1 && !groupedByThousands(groups))
            return std::nullopt;
        integerPart = groups.join(QString());
    }
    if (integerPart.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // The grouping check counts characters, not digits: in "1.2,3,4" the group "2,3" passes as
    // three long, and its comma is caught here.
    if (!allDigits(integerPart) || !allDigits(fraction))
        return std::nullopt;

    bool ok = false;
    // Either side may be empty, but not both: ",5" becomes "0.5" and "12," becomes "12".
    const QString plain = (integerPart.isEmpty() ? QStringLiteral("0") : integerPart)
                          + (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction);
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

// A trailing separator counts as incomplete even where parse already accepts the text, as with
// "12,". Otherwise the text must fail now and parse with one more digit: "1.234.56" fails,
// "1.234.560" does not.
bool isIncomplete(const QString &text)
{
    const QString t = cleaned(text);
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("+"))
        return true;
    // A separator typed last, before its digits follow.
    if (t.endsWith(QLatin1Char(',')) || t.endsWith(QLatin1Char('.')))
        return parse(t + QLatin1Char('0')).has_value();
    // "1.23" on the way to "1.234": grouping still possible.
    return parse(t + QStringLiteral("0")).has_value() && !parse(t).has_value();
}

QString format(double value, int decimals)
{
    return QLocale(QLocale::German, QLocale::Germany).toString(value, 'f', decimals);
}

QString formatPlain(double value, int decimals)
{
    return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString percent(double value, int maxDecimals)
{
    QString number = format(value, qBound(0, maxDecimals, 6));
    const qsizetype comma = number.indexOf(QLatin1Char(','));
    // Zeros are dropped only behind a comma, so "100" without decimals keeps its own. 7.0 goes
    // from "7,00" to "7," and then "7".
    if (comma >= 0) {
        while (number.endsWith(QLatin1Char('0')))
            number.chop(1);
        if (number.endsWith(QLatin1Char(',')))
            number.chop(1);
    }
    // -0.001 rounds to "-0", which no one writes.
    if (number == QLatin1String("-0"))
        number = QStringLiteral("0");
    return number + QStringLiteral(" %");
}

} // namespace NumberText
