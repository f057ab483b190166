#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QScrollArea;
class QWidget;

// Keeps top-level windows inside a small screen. A window whose minimum or
// asked-for size is larger than what its screen leaves free takes what is
// free; when its layout still needs more, everything above its button rows
// goes into a scroll area, so the buttons stay in reach. Sizes that fit are
// left as the window asked for them.
namespace ScreenFit {

// The available geometry of the window's screen (the primary screen before
// the window has one).
QRect availableGeometry(const QWidget *window);

// The window manager's frame as far as it is known: the window's own once
// shown, else that of another visible top-level window, else none.
QMargins frameMargins(const QWidget *window);

// The largest client size whose frame fits the available geometry.
QSize room(const QWidget *window);

// Bounds the window's minimum size and size by room(); true if either shrank.
bool clampToScreen(QWidget *window);

// Moves everything of the window's layout except its trailing button rows
// (button boxes, rows of buttons) into a frameless scroll area; the button
// rows stay below it. The scroll area, also when done before; null when
// the window has no layout or nothing but buttons.
QScrollArea *scrollBody(QWidget *window);

// clampToScreen(), and scrollBody() when the layout's own minimum does not
// fit either.
void fit(QWidget *window);

// Once the frame is known: shrinks a window whose frame is larger than the
// available geometry and moves it inside.
void keepFrameInside(QWidget *window);

// Every top-level window of the application is fitted as it is shown, and
// kept inside once its frame is known. Calling it again does nothing.
void installForApplication();

} // namespace ScreenFit
