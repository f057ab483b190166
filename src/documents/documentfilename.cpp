#include "documents/documentfilename.h"

namespace DocumentFileName {

QString safePart(const QString &text)
{
    QString part = text;
    for (QChar &c : part) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    // Without a separator left, ".." is just part of a name.
    return part;
}

QString pdf(const QString &kind, const QString &number)
{
    return kind + QLatin1Char('_') + safePart(number) + QStringLiteral(".pdf");
}

} // namespace DocumentFileName
