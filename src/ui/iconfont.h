#pragma once

#include <QFont>
#include <QList>
#include <QString>

class QAbstractButton;
class QWidget;

// Glyph icons drawn from an icon font: a Segoe icon font where one is
// installed (Windows), else the free Material Icons font.
namespace IconFont {

enum class Icon {
    CheckIn,
    CheckOut,
    Occupancy,
    Revenue,
    ArrowBack,
    ChevronLeft,
    ChevronRight,
    ArrowForward,
    AddGuest,
    Warning,
    InvoicesPaid,
    Add,
    Refresh,
    Settings,
    Clear,
    Export,
    Search,
    Edit,
    Delete,
    Remove,
    Import,
    Check,
    Document,
    Mail,
    Print,
    Birthday,
    Celebration,
    More,
};

struct Glyph {
    Icon icon;
    const char *name;
    char16_t segoe;    // code point in Segoe Fluent Icons / Segoe MDL2 Assets, 0: none
    char16_t fallback; // code point in Material Icons
};

// Every icon the program shows, with its code point in either font.
const QList<Glyph> &glyphs();

// The family the icons are drawn with on this machine.
QString family();
QFont font(int pointSize);
// Draws the widget's text in the icon font; the application style sheet
// keeps that family for it (its rules would set the text font otherwise).
void apply(QWidget *widget, int pointSize);
// The character of an icon in the font of family(); empty when that font
// has none for it.
QString glyph(Icon icon);
// The glyph as rich text: a span in the icon font, for labels that mix it
// with text.
QString html(Icon icon);
// The text font followed by the icon font, for items whose text starts with
// a glyph: letters come from the text font, the glyph from the icon font.
QFont withIcons(const QFont &textFont);
// The text with each emoji that font cannot draw (cake, printer, ...)
// replaced by its icon glyph where the font falls back to the icon font
// (withIcons), else by a text stand-in ("+") or left out.
QString drawable(const QString &text, const QFont &font);
// Makes the button show the glyph at exactly width x height (height < 1: square).
void setupButton(QAbstractButton *button, const QString &glyph, int width, int height, int pointSize);

} // namespace IconFont
