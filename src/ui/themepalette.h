#pragma once

#include <QColor>
#include <QString>
#include <QVector>

// The colour roles of the application style sheet. Each role is named by the
// placeholder the template uses for it.
class ThemePalette
{
public:
    enum class TextForm { Hex, Rgba };

    struct Role {
        QString placeholder;   // with its percent signs, e.g. "%ACCENT%"
        QColor light;
        QColor dark;
        TextForm form;
    };

    // Roles in the order the template is filled.
    static const QVector<Role> &roles();

    // Colour of one role for a theme; invalid for an unknown placeholder.
    static QColor color(const QString &placeholder, bool dark);

    // Text written into the sheet for one colour.
    static QString colorText(const QColor &color, TextForm form);
};
