/*
 * Sets the suffix at once and on each value change, with the spin box as context so that the
 * connection ends with it.
 */
#include "ui/countedsuffix.h"

#include <QSpinBox>
#include <QString>

void countedSuffix(QSpinBox *spin, std::function<QString(int)> counted)
{
    if (!spin || !counted)
        return;
    const auto update = [spin, counted = std::move(counted)] {
        const QString text = counted(spin->value());
        const QString number = QString::number(spin->value());
        // "14 Tage" at 14 leaves " Tage"; a text not starting with the number follows whole after
        // a space.
        const QString suffix = text.startsWith(number) ? text.mid(number.size()) : QLatin1Char(' ') + text;
        if (spin->suffix() != suffix)
            spin->setSuffix(suffix);
    };
    QObject::connect(spin, &QSpinBox::valueChanged, spin, update);
    update();
}
