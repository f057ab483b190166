/*
 * Picks one icon font for the whole run and maps each icon to its character in that font. family()
 * makes the choice, glyph() reads the table column that belongs to it, and the other functions
 * build on these two. For text that mixes letters and icons, withIcons() puts the icon font behind
 * the text font, and drawable() looks for it there before it puts in a glyph.
 */
#include "ui/iconfont.h"

#include "ui/widgethelpers.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

namespace IconFont {

// Searched by `icon`, so the rows need no fixed order. Birthday and Celebration have 0 in the
// Segoe column, and glyph() answers with an empty string for them when a Segoe font is in use.
const QList<Glyph> &glyphs()
{
    static const QList<Glyph> table = {
        {Icon::CheckIn, "check-in", 0xE74A, 0xEA77},        // login
        {Icon::CheckOut, "check-out", 0xE74B, 0xE9BA},      // logout
        {Icon::Occupancy, "occupancy", 0xE825, 0xE53A},     // hotel
        {Icon::Revenue, "revenue", 0xE8C7, 0xEF63},         // payments
        {Icon::ArrowBack, "arrow-back", 0xE72B, 0xE5C4},    // arrow_back
        {Icon::ChevronLeft, "chevron-left", 0xE76B, 0xE5CB},
        {Icon::ChevronRight, "chevron-right", 0xE76C, 0xE5CC},
        {Icon::ArrowForward, "arrow-forward", 0xE72A, 0xE5C8},
        {Icon::AddGuest, "add-guest", 0xE710, 0xE7FE},      // person_add
        {Icon::Warning, "warning", 0xE7BA, 0xE002},
        {Icon::InvoicesPaid, "invoices-paid", 0xF182, 0xEF6E}, // receipt_long
        {Icon::Add, "add", 0xE710, 0xE145},
        {Icon::Refresh, "refresh", 0xE72C, 0xE5D5},
        {Icon::Settings, "settings", 0xE713, 0xE8B8},
        {Icon::Clear, "clear", 0xE711, 0xE14C},
        {Icon::Export, "export", 0xE74E, 0xE161},           // save
        {Icon::Search, "search", 0xE721, 0xE8B6},
        {Icon::Edit, "edit", 0xE70F, 0xE3C9},
        {Icon::Delete, "delete", 0xE74D, 0xE872},
        {Icon::Remove, "remove", 0xE738, 0xE15B},
        {Icon::Import, "import", 0xE8B5, 0xE9FC},           // upload_file
        {Icon::Check, "check", 0xE73E, 0xE5CA},
        {Icon::Document, "document", 0xE8A5, 0xE873},       // description
        {Icon::Mail, "mail", 0xE715, 0xE158},
        {Icon::Print, "print", 0xE749, 0xE8AD},
        {Icon::Birthday, "birthday", 0, 0xE7E9},            // cake
        {Icon::Celebration, "celebration", 0, 0xEA65},
        {Icon::More, "more", 0xE712, 0xE5D3},               // more_horiz
    };
    return table;
}

namespace {

const QString kFallbackFamily = QStringLiteral("Material Icons");

} // namespace

QString family()
{
    // Chosen at the first call and then kept, so a Segoe font registered later is not picked up.
    // The font database needs the application object, so nothing may call this before that exists.
    static const QString chosen = [] {
        // Fluent Icons keeps the code points of MDL2 Assets.
        const QStringList families = QFontDatabase::families();
        // The order decides: with both installed, Segoe Fluent Icons is taken.
        for (const char *segoe : {"Segoe Fluent Icons", "Segoe MDL2 Assets"}) {
            if (families.contains(QLatin1String(segoe)))
                return QString::fromLatin1(segoe);
        }
        return kFallbackFamily;
    }();
    return chosen;
}

QFont font(int pointSize)
{
    QFont f;
    f.setFamily(family());
    f.setPointSize(pointSize);
    return f;
}

void apply(QWidget *widget, int pointSize)
{
    widget->setFont(font(pointSize));
    widget->setProperty("iconFont", true);
    // Style sheet rules on a property are matched when the widget is polished. One that is already
    // polished needs it done again to pick up "iconFont"; a new one gets it before it is first
    // shown.
    if (widget->testAttribute(Qt::WA_WState_Polished))
        repolish(widget);
}

QString glyph(Icon icon)
{
    for (const Glyph &entry : glyphs()) {
        if (entry.icon == icon) {
            // The column has to match the family: AddGuest is U+E710 in the Segoe fonts but U+E7FE
            // in Material Icons.
            const char16_t code = family() == kFallbackFamily ? entry.fallback : entry.segoe;
            // A QChar made from 0 would give a string of one null character, which the isEmpty()
            // checks of the callers would take for an icon.
            return code ? QString(QChar(code)) : QString();
        }
    }
    return QString();
}

QString html(Icon icon)
{
    const QString text = glyph(icon);
    if (text.isEmpty())
        return QString();
    // The code point goes in as a hexadecimal entity: Print in a Segoe font becomes "&#xe749;".
    // One QChar is enough, as the table's code points are 16 bits wide.
    return QStringLiteral("<span style=\"font-family:'%1';\">&#x%2;</span>")
        .arg(family(), QString::number(text.at(0).unicode(), 16));
}

QFont withIcons(const QFont &textFont)
{
    // The family actually drawn with: a requested one that is not installed
    // would otherwise leave the icon font as the first one found.
    QFont f = textFont;
    f.setFamilies({QFontInfo(textFont).family(), family()});
    return f;
}

QString drawable(const QString &text, const QFont &font)
{
    // The icon glyph only where the font falls back to the icon font: a
    // private-use code point in a text font is whatever that font puts there.
    static const struct {
        char32_t emoji;
        Icon icon;
        const char *plain; // stand-in from the text font; empty: left out
    } standIns[] = {
        {U'\U0001F382', Icon::Birthday, ""}, {U'\U0001F389', Icon::Celebration, ""},
        {U'\U0001F5A8', Icon::Print, ""},    {U'\U0001F5D1', Icon::Delete, ""},
        {U'\u2795', Icon::Add, "+"},
    };
    // True for a font made by withIcons(), whose family list names the icon font.
    const bool iconFallback = font.families().contains(family());
    QString result = text;
    const QFontMetrics metrics(font);
    for (const auto &standIn : standIns) {
        const QString emoji = QString::fromUcs4(&standIn.emoji, 1);
        // An emoji the font can draw itself stays in the text.
        if (!result.contains(emoji) || metrics.inFontUcs4(uint(standIn.emoji)))
            continue;
        const QString icon = iconFallback ? glyph(standIn.icon) : QString();
        if (!icon.isEmpty()) {
            result.replace(emoji, icon);
        } else if (*standIn.plain) {
            result.replace(emoji, QLatin1String(standIn.plain));
        } else {
            // The space after the emoji goes with it, so that a cake, a space and "Heute" become
            // "Heute" with no blank in front. The second call takes the emoji that no space
            // follows.
            result.replace(emoji + QLatin1Char(' '), QString());
            result.remove(emoji);
        }
    }
    return result;
}

void setupButton(QAbstractButton *button, const QString &glyph, int width, int height, int pointSize)
{
    if (!button)
        return;
    if (height < 1)
        height = width;
    button->setText(glyph);
    apply(button, pointSize);
    // The style may make it taller; its row then makes room instead of cutting it.
    button->setFixedWidth(width);
    button->setMinimumHeight(height);
    button->setProperty("variant", QStringLiteral("icon"));
    button->setCursor(Qt::PointingHandCursor);
}

} // namespace IconFont
