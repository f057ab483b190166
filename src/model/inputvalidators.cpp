/*
 * Checks and tidies single pieces of text: names, e-mail addresses, phone numbers and postal
 * codes. Each pattern is built on first use and kept for later calls; the language has it
 * initialised once even when several threads arrive together. The e-mail and postal code checks do
 * not trim, so a caller that wants to forgive stray blanks has to normalise the text first.
 */
#include "model/inputvalidators.h"

#include <QRegularExpression>

namespace InputValidators {

namespace {

// The expressions use the engine defaults, so \d and \s stay ASCII. The
// checks are anchored as a whole: "$" alone would let a trailing line feed
// through into an address or a postal code.
const QRegularExpression &emailPattern()
{
    static const QRegularExpression re(
        QRegularExpression::anchoredPattern(
            QStringLiteral("[A-Za-z0-9._%+\\-]+@(?:[A-Za-z0-9\\-]+\\.)+[A-Za-z]{2,}")));
    return re;
}

const QRegularExpression &postalCodePattern()
{
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9\\- ]{3,10}")));
    return re;
}

const QRegularExpression &germanPostalCodePattern()
{
    static const QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral("\\d{5}")));
    return re;
}

const QRegularExpression &whitespaceRun()
{
    static const QRegularExpression re(QStringLiteral("\\s+"));
    return re;
}

// Digits count as name characters, so "Haus 7" passes while a comma or an underscore does not.
bool isNameCharacter(char32_t c)
{
    if (c == U' ' || c == U'-' || c == U'\'' || c == U'.')
        return true;
    return QChar::isLetterOrNumber(c);
}

} // namespace

bool isNotBlank(const QString &text)
{
    return !text.trimmed().isEmpty();
}

bool isWithinLength(const QString &text, int maximum)
{
    return text.size() <= maximum;
}

bool isValidName(const QString &text)
{
    // Needed before the loop, which would accept a text of blanks only.
    if (text.trimmed().isEmpty())
        return false;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar ch = text.at(i);
        char32_t code = ch.unicode();
        // Letters outside the basic plane arrive as surrogate pairs.
        if (ch.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(ch, text.at(i + 1));
            ++i;
        }
        if (!isNameCharacter(code))
            return false;
    }
    return true;
}

bool isValidEmail(const QString &text)
{
    return emailPattern().match(text).hasMatch();
}

bool isValidPhone(const QString &text)
{
    int digits = 0;
    for (const QChar ch : text) {
        if (ch.isDigit()) {
            ++digits;
            continue;
        }
        switch (ch.unicode()) {
        case '+': case '-': case ' ': case '(': case ')': case '/':
            continue;
        default:
            return false;
        }
    }
    // Only digits count towards the length, not separators: "030/123" has six and just passes,
    // "12-34" has four and fails.
    return digits >= 6 && digits <= 20;
}

bool isValidPostalCode(const QString &text)
{
    return postalCodePattern().match(text).hasMatch();
}

bool isValidGermanPostalCode(const QString &text)
{
    return germanPostalCodePattern().match(text).hasMatch();
}

QString normalizeWhitespace(const QString &text)
{
    QString out = text;
    // Replacing before trimming turns tabs and line feeds into blanks too, and leaves at most one
    // at either end for trimmed() to remove.
    out.replace(whitespaceRun(), QStringLiteral(" "));
    return out.trimmed();
}

} // namespace InputValidators
