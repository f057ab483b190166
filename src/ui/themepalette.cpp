/*
 * Maps the colour placeholders of the style sheet template to a light colour, a dark colour and a
 * text form. ThemeManager walks the table from roles() and writes each entry into the sheet
 * through colorText(). Its colour getters ask color() for single entries, so those painted colours
 * and the sheet share one source.
 */
#include "ui/themepalette.h"

namespace {

QColor hex(const char *name) { return QColor(QString::fromLatin1(name)); }
QColor black(int alpha) { return QColor(0, 0, 0, alpha); }
QColor white(int alpha) { return QColor(255, 255, 255, alpha); }

} // namespace

// The table is built on the first call and kept for the rest of the program, so the returned
// reference stays valid.
const QVector<ThemePalette::Role> &ThemePalette::roles()
{
    using F = TextForm;
    static const QVector<Role> table = {
        {QStringLiteral("%BG_SOLID%"), hex("#F3F3F3"), hex("#202020"), F::Hex},
        {QStringLiteral("%BG_CARD2%"), hex("#F6F6F6"), hex("#272727"), F::Hex},
        {QStringLiteral("%BG_CARD%"), hex("#FBFBFB"), hex("#2B2B2B"), F::Hex},
        {QStringLiteral("%SUBTLE2%"), black(18), white(23), F::Rgba},
        {QStringLiteral("%SUBTLE%"), black(10), white(15), F::Rgba},
        {QStringLiteral("%CTRL_FILL2%"), hex("#F5F5F5"), white(23), F::Rgba},
        {QStringLiteral("%CTRL_FILL%"), hex("#FFFFFF"), white(15), F::Rgba},
        {QStringLiteral("%CTRL_STROKE%"), black(18), white(25), F::Rgba},
        {QStringLiteral("%TEXT_PRIMARY%"), hex("#1F1F1F"), hex("#FFFFFF"), F::Hex},
        {QStringLiteral("%TEXT_SEC%"), hex("#605E5C"), hex("#C8C6C4"), F::Hex},
        {QStringLiteral("%TEXT_TER%"), hex("#8A8886"), hex("#A19F9D"), F::Hex},
        {QStringLiteral("%TEXT_ON_ACCENT%"), hex("#FFFFFF"), hex("#FFFFFF"), F::Hex},
        {QStringLiteral("%DIVIDER%"), hex("#E5E5E5"), hex("#3A3A3A"), F::Hex},
        {QStringLiteral("%ACCENT_HOVER%"), hex("#00796B"), hex("#00897B"), F::Hex},
        {QStringLiteral("%ACCENT_PRESS%"), hex("#00695C"), hex("#00796B"), F::Hex},
        {QStringLiteral("%ACCENT%"), hex("#009688"), hex("#009688"), F::Hex},
        {QStringLiteral("%ERROR_HOVER%"), hex("#E74C3C"), hex("#E74C3C"), F::Hex},
        {QStringLiteral("%ERROR%"), hex("#D13438"), hex("#D13438"), F::Hex},
        {QStringLiteral("%SUCCESS%"), hex("#107C10"), hex("#107C10"), F::Hex},
        {QStringLiteral("%WARNING%"), hex("#F7B500"), hex("#F7B500"), F::Hex},
    };
    return table;
}

QString ThemePalette::colorText(const QColor &color, TextForm form)
{
    // #rrggbb has no place for an alpha value, so a Hex role with a translucent colour falls
    // through to rgba() as well.
    if (form == TextForm::Hex && color.alpha() == 255)
        return color.name(QColor::HexRgb); // lower-case #rrggbb
    // Alpha goes from 0-255 to 0-1: white(23) gives rgba(255,255,255,0.0901961), the opaque
    // #F5F5F5 of an Rgba role gives rgba(245,245,245,1).
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alpha() / 255.0, 'g', 6));
}

QColor ThemePalette::color(const QString &placeholder, bool dark)
{
    // The match is exact and includes both percent signs.
    for (const Role &role : roles()) {
        if (role.placeholder == placeholder)
            return dark ? role.dark : role.light;
    }
    return QColor();
}
