#pragma once

#include <QColor>
#include <QPushButton>
#include <QString>

// A button whose face is a colour; a click lets the user pick another in
// the standard colour dialog. The key names the colour to its owner in the
// change signal, the name is shown in the dialog's title.
class ColorSwatchButton : public QPushButton
{
    Q_OBJECT

public:
    ColorSwatchButton(const QString &key, const QColor &color, const QString &name, QWidget *parent = nullptr);

    // Shows the colour (opaque: the face uses its #rrggbb name); emits nothing.
    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    QString colorKey() const { return m_colorKey; }

public slots:
    void openColorPicker();

signals:
    // After a pick in the dialog, also when the colour stayed the same.
    void colorChanged(const QString &colorKey, const QColor &color);

private:
    QString m_colorKey;
    QString m_label;
    QColor m_color;
};
