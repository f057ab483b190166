#include "receivables/personname.h"

#include <QVarLengthArray>

namespace PersonName {

namespace {

bool isApostrophe(QChar c)
{
    return c == QLatin1Char('\'') || c == QChar(0x2019) || c == QChar(0x2018) || c == QLatin1Char('`')
        || c == QChar(0x00B4);
}

// Appends one character of a name, folded, to `out`; a break becomes a space.
void appendFolded(QString &out, QChar c)
{
    switch (c.unicode()) {
    case 0x00E4: out += QLatin1String("ae"); return; // ä
    case 0x00F6: out += QLatin1String("oe"); return; // ö
    case 0x00FC: out += QLatin1String("ue"); return; // ü
    case 0x00DF: out += QLatin1String("ss"); return; // ß
    default: break;
    }
    if (c.isLetterOrNumber()) {
        if (c.unicode() < 0x80) {
            out += c;
            return;
        }
        // Other accents go: é -> e, ç -> c; letters without a plain form
        // (ø, ł) stay as they are.
        const QString plain = QString(c).normalized(QString::NormalizationForm_D);
        for (const QChar part : plain) {
            if (part.isLetterOrNumber())
                out += part;
        }
        return;
    }
    if (!isApostrophe(c))
        out += QLatin1Char(' ');
}

bool isAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// words() for a text of ASCII only, as most names on statements and in the
// guest list are: the same folding in one pass, without the copies.
QStringList asciiWords(const QString &text)
{
    QStringList result;
    QVarLengthArray<QChar, 64> word;
    const auto finish = [&]() {
        if (!word.isEmpty())
            result.append(QString(word.constData(), word.size()));
        word.clear();
    };
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'A' && u <= u'Z')
            word.append(QChar(char16_t(u - u'A' + u'a')));
        else if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
            word.append(c);
        else if (!isApostrophe(c))
            finish();
    }
    finish();
    return result;
}

} // namespace

QStringList words(const QString &text)
{
    if (isAscii(text))
        return asciiWords(text);
    // Composed first, so that an "a" followed by a combining diaeresis
    // folds like "ä"; lower case before the umlauts, so "Ä" does too.
    QString lower = text.toLower();
    bool ascii = true;
    for (const QChar c : std::as_const(lower)) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (!ascii)
        lower = lower.normalized(QString::NormalizationForm_C);
    QString folded;
    folded.reserve(lower.size() + 8);
    for (const QChar c : std::as_const(lower))
        appendFolded(folded, c);
    return folded.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool matches(const QStringList &writtenWords, const QStringList &nameWords)
{
    if (nameWords.isEmpty())
        return false;
    for (const QString &word : nameWords) {
        if (!writtenWords.contains(word))
            return false;
    }
    return true;
}

bool matches(const QString &written, const QString &name)
{
    return matches(words(written), words(name));
}

} // namespace PersonName
