/*
 * Fits top-level windows into the free area of their screen in two stages. An application-wide
 * event filter calls fit() when a window is shown, which bounds its sizes and lets the body scroll
 * if the layout needs more. Once the window system has reported the frame, keepFrameInside()
 * corrects size and position by the real outer size. The frame margins last handled are kept in a
 * dynamic property on the window, so later move and resize events act only when the frame differs.
 */
#include "ui/screenfit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

// scrollBody() finds its own earlier work by this object name, which keeps it from wrapping a
// window twice.
const char *const kScrollAreaName = "screenFitScrollArea";
const char *const kFrameProperty = "screenFitFrame";

// Windows the window manager frames and the user arranges; not menus,
// tool tips, splash screens or floating tool windows.
bool isFramedWindow(const QWidget *widget)
{
    if (!widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet;
}

// A horizontal row holding at least one button and besides buttons only
// labels and spacing.
bool isRowOfButtons(QLayout *layout)
{
    auto *box = qobject_cast<QBoxLayout *>(layout);
    if (!box || (box->direction() != QBoxLayout::LeftToRight && box->direction() != QBoxLayout::RightToLeft))
        return false;
    int buttons = 0;
    for (int i = 0; i < box->count(); ++i) {
        QLayoutItem *item = box->itemAt(i);
        if (item->spacerItem())
            continue;
        // Null for a nested layout: the casts then all fail and the row is turned down.
        QWidget *widget = item->widget();
        if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QDialogButtonBox *>(widget))
            ++buttons;
        else if (!qobject_cast<QLabel *>(widget))
            return false;
    }
    return buttons > 0;
}

bool isButtonRow(QLayoutItem *item)
{
    if (QWidget *widget = item->widget()) {
        if (qobject_cast<QDialogButtonBox *>(widget))
            return true;
        return widget->layout() && isRowOfButtons(widget->layout());
    }
    if (QLayout *layout = item->layout())
        return isRowOfButtons(layout);
    return false;
}

// Takes the smaller value in each direction and never goes below zero: 500x900 in a room of
// 800x600 gives 500x600.
QSize bounded(const QSize &size, const QSize &room)
{
    return size.boundedTo(room).expandedTo(QSize(0, 0));
}

class ScreenFitFilter : public QObject
{
public:
    using QObject::QObject;

    // Returns false on every path, so the windows still receive the events watched here.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize)
            return false;
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !isFramedWindow(widget))
            return false;
        if (type == QEvent::Show) {
            // A spontaneous show comes from the window system, for example when a minimised window
            // is restored; the window was fitted before.
            if (event->spontaneous())
                return false;
            ScreenFit::fit(widget);
            QPointer<QWidget> guard(widget);
            // Waits for the event loop, because the frame is usually not known during the show
            // event. The window may be gone by then, hence the guard.
            QTimer::singleShot(0, widget, [guard] {
                if (guard)
                    settle(guard);
            });
            return false;
        }
        // The window manager tells the frame only after the window maps.
        if (widget->isVisible() && widget->windowHandle()) {
            const QMargins frame = widget->windowHandle()->frameMargins();
            if (widget->property(kFrameProperty).value<QMargins>() != frame)
                settle(widget);
        }
        return false;
    }

private:
    static void settle(QWidget *widget)
    {
        // Stored before the window is moved or resized: the events this causes then find the same
        // margins and do not settle it again.
        if (widget->windowHandle())
            widget->setProperty(kFrameProperty, QVariant::fromValue(widget->windowHandle()->frameMargins()));
        ScreenFit::keepFrameInside(widget);
    }
};

} // namespace

namespace ScreenFit {

QRect availableGeometry(const QWidget *window)
{
    QScreen *screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QMargins frameMargins(const QWidget *window)
{
    if (window && window->isVisible() && window->windowHandle())
        return window->windowHandle()->frameMargins();
    // Before the window is shown, the frame of another window serves as an estimate. The greatest
    // top plus bottom wins, so 30 + 4 is preferred to 28 + 1.
    QMargins widest;
    for (QWidget *other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible() || !isFramedWindow(other) || !other->windowHandle())
            continue;
        const QMargins frame = other->windowHandle()->frameMargins();
        if (frame.top() + frame.bottom() > widest.top() + widest.bottom())
            widest = frame;
    }
    return widest;
}

QSize room(const QWidget *window)
{
    const QRect available = availableGeometry(window);
    const QMargins frame = frameMargins(window);
    // With 1280x720 available and a frame of 1 left, 1 right, 30 top and 1 bottom, 1278x689
    // remains for the client area.
    return QSize(available.width() - frame.left() - frame.right(),
                 available.height() - frame.top() - frame.bottom());
}

bool clampToScreen(QWidget *window)
{
    const QSize space = room(window);
    // Without a screen the room is zero or negative, and the sizes are left alone.
    if (space.isEmpty())
        return false;
    bool changed = false;
    // The minimum has to come down first, since resize() does not go below it.
    const QSize minimum = window->minimumSize();
    if (minimum.width() > space.width() || minimum.height() > space.height()) {
        window->setMinimumSize(bounded(minimum, space));
        changed = true;
    }
    const QSize size = window->size();
    if (size.width() > space.width() || size.height() > space.height()) {
        window->resize(bounded(size, space));
        changed = true;
    }
    return changed;
}

QScrollArea *scrollBody(QWidget *window)
{
    // A main window's bars and docks stay; its central widget scrolls.
    if (auto *main = qobject_cast<QMainWindow *>(window))
        window = main->centralWidget();
    if (!window)
        return nullptr;
    // Only direct children count, so a scroll area inside a nested widget is not taken for this
    // window's own.
    if (auto *done = window->findChild<QScrollArea *>(QLatin1String(kScrollAreaName), Qt::FindDirectChildrenOnly))
        return done;
    QLayout *top = window->layout();
    if (!top)
        return nullptr;

    // The button rows at the foot of a column stay below the scroll area.
    int firstOfTail = top->count();
    auto *column = qobject_cast<QBoxLayout *>(top);
    if (column && column->direction() == QBoxLayout::TopToBottom) {
        // With a body, a stretch and a button row, the walk back stops at index 1. The loop after
        // it steps over the stretch to 2, so only the button row is taken out.
        while (firstOfTail > 0) {
            QLayoutItem *item = top->itemAt(firstOfTail - 1);
            if (!isButtonRow(item) && !item->spacerItem())
                break;
            --firstOfTail;
        }
        // Spacing between the body and its buttons stays with the body.
        while (firstOfTail < top->count() && top->itemAt(firstOfTail)->spacerItem())
            ++firstOfTail;
    }
    // Nothing but buttons, or an empty layout. This is tested before items are taken out, so the
    // layout is still whole on return.
    if (firstOfTail == 0)
        return nullptr;
    QList<QLayoutItem *> tail;
    // Later items move up after each takeAt(), so the index stays the same. The items taken belong
    // to this function until the new layout receives them below.
    while (top->count() > firstOfTail)
        tail.append(top->takeAt(firstOfTail));

    const QMargins margins = top->contentsMargins();
    // A grid layout reports -1 when its horizontal and vertical spacing differ; 6 is used then.
    const int spacing = top->spacing() >= 0 ? top->spacing() : 6;
    auto *area = new QScrollArea(window);
    area->setObjectName(QLatin1String(kScrollAreaName));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("screenFitBody"));
    body->setAutoFillBackground(false);
    // Takes the layout off the window together with the widgets it holds.
    body->setLayout(top);
    area->setWidget(body);

    // A widget accepts a new layout only when it has none, so this has to follow the body's
    // setLayout().
    auto *outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(area, 1);
    if (!tail.isEmpty()) {
        // The bottom margin passes from the body to the buttons, and the former spacing becomes
        // the gap above them.
        top->setContentsMargins(margins.left(), margins.top(), margins.right(), 0);
        auto *buttons = new QVBoxLayout;
        buttons->setContentsMargins(margins.left(), spacing, margins.right(), margins.bottom());
        buttons->setSpacing(spacing);
        for (QLayoutItem *item : tail) {
            if (QWidget *widget = item->widget()) {
                buttons->addWidget(widget);
                // addWidget() makes a layout item of its own, so the old one is deleted; that does
                // not delete the widget.
                delete item;
            } else if (QLayout *row = item->layout()) {
                // A nested layout is its own item, so it is handed over and must not be deleted.
                buttons->addLayout(row);
            } else {
                buttons->addItem(item);
            }
        }
        outer->addLayout(buttons);
    }
    // fit() asks for the new minimum size right after this call, so the layout is brought up to
    // date here.
    outer->activate();
    return area;
}

void fit(QWidget *window)
{
    if (!window || window->isMaximized() || window->isFullScreen())
        return;
    const QSize space = room(window);
    if (space.isEmpty())
        return;
    if (QLayout *layout = window->layout()) {
        // Sizes the style sheet changed since the layout last asked count.
        layout->invalidate();
        layout->activate();
        QSize needed = layout->totalMinimumSize();
        if (needed.width() > space.width() || needed.height() > space.height()) {
            scrollBody(window);
            // Asked through the window again: after scrollBody() the pointer in layout may refer
            // to the layout that now belongs to the scrolled body.
            needed = window->layout()->totalMinimumSize();
        }
        // A minimum set by hand below what the layout needs squeezes the
        // content; the window grows to it as far as the screen allows.
        const QSize minimum = window->minimumSize().expandedTo(bounded(needed, space));
        // The minimum is only ever raised here: 300x200 set by hand, 640x500 needed and a room of
        // 1000x700 give 640x500.
        if (minimum != window->minimumSize()) {
            window->setMinimumSize(minimum);
            window->resize(window->size().expandedTo(minimum));
        }
    }
    // Comes last because a minimum or size set by hand can exceed the room even when the layout's
    // own needs fit.
    clampToScreen(window);
}

void keepFrameInside(QWidget *window)
{
    if (!window || !window->isVisible() || window->isMaximized() || window->isFullScreen())
        return;
    const QRect available = availableGeometry(window);
    if (available.isEmpty())
        return;
    QRect frame = window->frameGeometry();
    // What the frame adds to the client size: 802x632 outside and 800x600 inside give 2x32, which
    // leaves 1278x688 of a 1280x720 screen.
    const QSize chrome = frame.size() - window->size();
    const QSize space = available.size() - chrome;
    if (window->width() > space.width() || window->height() > space.height()) {
        window->setMinimumSize(bounded(window->minimumSize(), space));
        window->resize(bounded(window->size(), space));
        frame.setSize(window->size() + chrome);
    }
    QPoint corner = frame.topLeft();
    // QRect::right() is left + width - 1, hence the + 1 below: a right edge at 1279 and a frame
    // 802 wide put the corner at 478.
    if (frame.right() > available.right())
        corner.setX(available.right() - frame.width() + 1);
    if (frame.bottom() > available.bottom())
        corner.setY(available.bottom() - frame.height() + 1);
    // Left and top are applied last and win over right and bottom, so a window that is still too
    // large keeps its title bar on the screen.
    corner.setX(std::max(corner.x(), available.left()));
    corner.setY(std::max(corner.y(), available.top()));
    if (corner != frame.topLeft())
        window->move(corner);
}

void installForApplication()
{
    // The filter is a child of the application object. The pointer turns null when it is deleted,
    // so a later application object can get a filter too.
    static QPointer<ScreenFitFilter> filter;
    if (filter || !qApp)
        return;
    filter = new ScreenFitFilter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace ScreenFit
