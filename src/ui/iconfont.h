#pragma once

#include <QFont>
#include <QString>

class QAbstractButton;

// Glyph icons drawn from the system icon fonts.
namespace IconFont {

QString family();
QFont font(int pointSize);
// Makes the button show the glyph at exactly width x height (height < 1: square).
void setupButton(QAbstractButton *button, const char *glyph, int width, int height, int pointSize);

} // namespace IconFont
