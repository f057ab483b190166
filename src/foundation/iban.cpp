/*
 * Checks hand-typed account numbers and bank codes, and lays account numbers out for print. The
 * checks work on a compacted copy, so blanks, dashes and case do not matter, and test length and
 * characters before the costlier remainder. The Swiss check builds on the general one and the QR
 * check on the Swiss one, so neither accepts a number that fails the mod-97 rule.
 */
#include "foundation/iban.h"

#include <QStringView>

namespace {

// The lengths of the IBAN registry for the countries whose guests and
// houses are likely; an IBAN of another country is held to the bounds of
// the standard only.
int registeredLength(const QString &country)
{
    struct Entry {
        const char *country;
        int length;
    };
    static const Entry lengths[] = {
        {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"BA", 20}, {"BE", 16}, {"BG", 22}, {"BH", 22},
        {"BR", 29}, {"CH", 21}, {"CY", 28}, {"CZ", 24}, {"DE", 22}, {"DK", 18}, {"EE", 20}, {"ES", 24},
        {"FI", 18}, {"FO", 18}, {"FR", 27}, {"GB", 22}, {"GI", 23}, {"GL", 18}, {"GR", 27}, {"HR", 21},
        {"HU", 28}, {"IE", 22}, {"IL", 23}, {"IS", 26}, {"IT", 27}, {"LI", 21}, {"LT", 20}, {"LU", 20},
        {"LV", 21}, {"MC", 27}, {"ME", 22}, {"MK", 19}, {"MT", 31}, {"NL", 18}, {"NO", 15}, {"PL", 28},
        {"PT", 25}, {"RO", 24}, {"RS", 22}, {"SA", 24}, {"SE", 24}, {"SI", 19}, {"SK", 24}, {"SM", 27},
        {"TR", 26}, {"UA", 29}, {"VA", 22}, {"XK", 20},
    };
    for (const Entry &entry : lengths) {
        if (country == QLatin1String(entry.country))
            return entry.length;
    }
    // 0 means no length is known, and isValid then keeps to its general bounds.
    return 0;
}

bool isLetter(QChar c)
{
    // Plain ASCII ranges instead of Qt's Unicode classes: mod97 computes with the distance from
    // 'A' and '0', which an umlaut or another script's digit would upset.
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool allAlphanumeric(QStringView text)
{
    for (const QChar c : text) {
        if (!isLetter(c) && !isDigit(c))
            return false;
    }
    return true;
}

} // namespace

namespace Iban {

int mod97(QStringView text)
{
    // Taken piecewise, so no digit string is ever built.
    int remainder = 0;
    for (const QChar c : text) {
        // A digit shifts the number by one place, a letter by two, since it spells 10 to 35. "A1"
        // spells 101: A leaves 10, then 10 * 10 + 1 = 101 leaves 4. The remainder stays below 97,
        // so no step can overflow.
        if (isDigit(c))
            remainder = (remainder * 10 + (c.unicode() - '0')) % 97;
        else if (isLetter(c))
            remainder = (remainder * 100 + (c.unicode() - 'A' + 10)) % 97;
        else
            return -1;
    }
    return remainder;
}

QString compact(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace() && c != QLatin1Char('-'))
            result.append(c.toUpper());
    }
    return result;
}

bool isValid(const QString &text)
{
    const QString iban = compact(text);
    // Also makes sure that the first four places exist before they are read below.
    if (iban.size() < 15 || iban.size() > 34)
        return false;
    if (!isLetter(iban.at(0)) || !isLetter(iban.at(1)) || !isDigit(iban.at(2)) || !isDigit(iban.at(3))
        || !allAlphanumeric(iban))
        return false;
    const int length = registeredLength(iban.left(2));
    // A "DE" number must have exactly 22 places; an unlisted country passes with 15 to 34.
    if (length > 0 && iban.size() != length)
        return false;
    // The check digits are right when the number, its first four places
    // moved to the end, leaves 1.
    return mod97(QString(iban.mid(4) + iban.left(4))) == 1;
}

bool isSwiss(const QString &text)
{
    const QString iban = compact(text);
    return (iban.startsWith(QLatin1String("CH")) || iban.startsWith(QLatin1String("LI"))) && isValid(iban);
}

bool isQrIban(const QString &text)
{
    if (!isSwiss(text))
        return false;
    bool ok = false;
    // The five places after country and check digits. A letter among them makes toInt fail, and
    // the number is then no QR-IBAN; leading zeros do no harm, "00762" reads as 762.
    const int institution = compact(text).mid(4, 5).toInt(&ok);
    return ok && institution >= 30000 && institution <= 31999;
}

QString grouped(const QString &text)
{
    const QString iban = compact(text);
    QString result;
    // The last group takes what is left: 22 places give five groups of four and one of two.
    for (qsizetype i = 0; i < iban.size(); i += 4) {
        if (!result.isEmpty())
            result.append(QLatin1Char(' '));
        result.append(iban.mid(i, 4));
    }
    return result;
}

} // namespace Iban

namespace Bic {

bool isValid(const QString &text)
{
    const QString bic = Iban::compact(text);
    if (bic.size() != 8 && bic.size() != 11)
        return false;
    // Bank and country must be letters; the remaining two or five places may also be digits, which
    // the last test covers.
    for (qsizetype i = 0; i < 6; ++i) {
        if (!isLetter(bic.at(i)))
            return false;
    }
    return allAlphanumeric(bic);
}

} // namespace Bic
