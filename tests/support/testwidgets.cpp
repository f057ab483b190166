/*
 * Cuts a widget's rectangle down by each ancestor's, all in window coordinates; a widget scrolled
 * wholly out of view leaves an empty one.
 */
#include "support/testwidgets.h"

#include <QWidget>

namespace TestSupport {

QRect visiblePart(const QWidget *widget)
{
    QRect part(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        part &= QRect(up->isWindow() ? QPoint(0, 0) : up->mapTo(widget->window(), QPoint(0, 0)), up->size());
        if (up->isWindow())
            break;
    }
    return part;
}

} // namespace TestSupport
