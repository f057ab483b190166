/*
 * Escapes text for HTML; line breaks become tags only after the escaping, which would otherwise
 * escape the tags too.
 */
#include "foundation/html.h"

namespace Html {

QString escape(const QString &text)
{
    return text.toHtmlEscaped();
}

QString escapeLines(const QString &text)
{
    QString lines = text;
    // Pairs go first, or each would end up as two breaks.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return escape(lines).replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

} // namespace Html
