/*
 * Maps a record key to a length limit and tests texts against it. forKey() picks the limit, and
 * both refusal() and tooLong() measure with it, so a changed limit reaches the English and the
 * German message alike. Lengths are QString::size(), which counts UTF-16 units: an emoji outside
 * the basic plane counts as two. Nothing is kept between calls.
 */
#include "model/textlimits.h"

#include "model/inputvalidators.h"

#include <algorithm>

namespace {

bool isCurrencyKey(const QString &key)
{
    return key.endsWith(QLatin1String("currency_code"));
}

bool isCurrencyCode(const QString &text)
{
    // Trimmed and matched in either case, so " eur " passes; the text itself is not normalised
    // here.
    const QString code = text.trimmed();
    return code.size() == 3 && std::all_of(code.cbegin(), code.cend(), [](QChar c) {
               return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
           });
}

} // namespace

int TextLimits::forKey(const QString &key)
{
    if (key == QLatin1String("email"))
        return Email;
    if (key == QLatin1String("url"))
        return Url;
    if (key == QLatin1String("token"))
        return Token;
    // Suffix matches cover whole families of keys: "guest_notes" gets 10000, and further down
    // "last_name" gets 200.
    if (key.endsWith(QLatin1String("notes")) || key == QLatin1String("description")
        || key == QLatin1String("special_requests") || key == QLatin1String("message"))
        return Note;
    if (key.endsWith(QLatin1String("name")) || key == QLatin1String("company"))
        return Name;
    return Line;
}

QString TextLimits::refusal(const QString &key, const QString &text)
{
    const int limit = forKey(key);
    if (text.size() > limit)
        return QStringLiteral("must be at most %1 characters").arg(limit);
    if (key == QLatin1String("email") && !text.isEmpty() && !InputValidators::isValidEmail(text.trimmed()))
        return QStringLiteral("must be an e-mail address");
    // An empty e-mail passes above, but an empty currency code is refused, because its size is 0
    // and not 3.
    if (isCurrencyKey(key) && !isCurrencyCode(text))
        return QStringLiteral("must be a three-letter currency code such as EUR");
    return {};
}

QString TextLimits::tooLong(const QString &key, const QString &label, const QString &text)
{
    const int limit = forKey(key);
    return text.size() > limit ? tr("%1 darf höchstens %2 Zeichen lang sein.").arg(label).arg(limit) : QString();
}

QString TextLimits::label(const QString &key)
{
    if (key.endsWith(QLatin1String("notes")))
        return tr("Notizen");
    if (key == QLatin1String("special_requests"))
        return tr("Sonderwünsche");
    if (key == QLatin1String("description"))
        return tr("Beschreibung");
    if (key == QLatin1String("message"))
        return tr("Nachricht");
    return key;
}
