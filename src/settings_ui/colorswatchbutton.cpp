/*
 * A button that shows a colour as its background and opens a colour dialog when clicked.
 * setColor() only updates the display, while a colour picked by the user is also announced through
 * colorChanged() with the key given at construction.
 */
#include "settings_ui/colorswatchbutton.h"

#include <QColorDialog>

ColorSwatchButton::ColorSwatchButton(const QString &key, const QColor &color, const QString &name,
                                     QWidget *parent)
    : QPushButton(parent)
    , m_colorKey(key)
    , m_label(name)
{
    setColor(color);
    setFixedSize(60, 30);
    connect(this, &QPushButton::clicked, this, &ColorSwatchButton::openColorPicker);
}

void ColorSwatchButton::setColor(const QColor &color)
{
    m_color = color;
    // name() gives the form #rrggbb, so any transparency of the colour is not shown.
    setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border-radius: 4px; "
                                 "border: 1px solid rgba(0,0,0,0.2); min-width: 40px; min-height: 28px; }")
                      .arg(color.name()));
}

void ColorSwatchButton::openColorPicker()
{
    const QColor picked = QColorDialog::getColor(m_color, this, tr("Farbe für %1").arg(m_label));
    // A cancelled dialog returns an invalid colour; the old one then stays and no signal is sent.
    if (!picked.isValid())
        return;
    setColor(picked);
    emit colorChanged(m_colorKey, picked);
}
