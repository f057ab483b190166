/*
 * Maps a stored font name to one of three fixed faces and hands that face out as a family name, a
 * CSS value or a QFont. All three functions go through faceOf(), so screen, print and style sheet
 * agree on the face.
 */
#include "documents/documentfont.h"

namespace DocumentFont {

namespace {

struct Face {
    const char *family;
    const char *generic;
    QFont::StyleHint hint;
};

const Face Sans{"Liberation Sans", "sans-serif", QFont::SansSerif};
const Face Serif{"Liberation Serif", "serif", QFont::Serif};
const Face Mono{"Liberation Mono", "monospace", QFont::Monospace};

const Face &faceOf(const QString &stored)
{
    const QString name = stored.trimmed().toLower();
    const auto has = [&name](const char *part) { return name.contains(QLatin1String(part)); };
    // Monospaced names are tested before "sans", since a name like "DejaVu Sans Mono" contains
    // both.
    if (has("mono") || has("courier"))
        return Mono;
    // "sans" first: "Sans Serif" is no serif face.
    if (has("sans"))
        return Sans;
    if (has("serif") || has("times") || has("georgia"))
        return Serif;
    return Sans;
}

} // namespace

QString family(const QString &stored)
{
    return QString::fromLatin1(faceOf(stored).family);
}

QString css(const QString &stored)
{
    const Face &face = faceOf(stored);
    return QStringLiteral("'%1', %2").arg(QLatin1String(face.family), QLatin1String(face.generic));
}

QFont font(const QString &stored, qreal points)
{
    const Face &face = faceOf(stored);
    QFont result(QString::fromLatin1(face.family));
    // The hint guides Qt's choice of a substitute if the family is not installed.
    result.setStyleHint(face.hint);
    result.setPointSizeF(points);
    return result;
}

} // namespace DocumentFont
