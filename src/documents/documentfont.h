#pragma once

#include <QFont>
#include <QString>

// The faces documents are set in. A page must come out the same on every
// machine, so documents name only families the program installs
// (Debian's fonts-liberation2), never whatever a font substitution picks.
// The names stored in settings and designs ("Arial", "Times New Roman",
// ...) stay as they are; this is the one place that maps them:
// - Times New Roman, Georgia and other serif names: Liberation Serif
// - Courier New and other monospaced names: Liberation Mono
// - Arial, Helvetica, Verdana and every other name: Liberation Sans
// Liberation Sans, Serif and Mono keep the widths of Arial, Times New
// Roman and Courier New, so a page breaks where it did with those.
namespace DocumentFont {

// The installed family that stands for the stored name; empty or unknown
// names give Liberation Sans.
QString family(const QString &stored = QString());

// The CSS font-family value for that family with its generic fallback,
// e.g. "'Liberation Sans', sans-serif". Always one of three fixed values,
// so no stored text reaches a style sheet.
QString css(const QString &stored = QString());

// The font for painting or as a text document's default: that family at
// the given size (10 pt, the program's own text size, by default).
QFont font(const QString &stored = QString(), qreal points = 10.0);

} // namespace DocumentFont
