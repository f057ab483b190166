#pragma once

#include <QRect>

class QWidget;

namespace TestSupport {

// The part of the widget, in its window's coordinates, that its ancestors
// up to the window leave in view.
QRect visiblePart(const QWidget *widget);

} // namespace TestSupport
