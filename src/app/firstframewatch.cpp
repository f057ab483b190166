/*
 * Tells FirstFrame when an awaited window starts to draw and when its first frame is done. Each
 * wait reports itself on construction, begins at the window's Show event, and ends one event loop
 * turn after the first Paint event or in its destructor, whichever comes first. WindowWait filters
 * the events of one known window; the NextWindow filter listens to the whole application until a
 * window other than the given one paints.
 */
#include "app/firstframewatch.h"

#include "foundation/firstframe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// One wait: begun when made, ended once.
class FrameWait : public QObject
{
public:
    FrameWait() { FirstFrame::awaited(); }
    ~FrameWait() override { end(); }

protected:
    // Its window is shown: the frame is being made.
    void begin()
    {
        if (!m_begun && !m_ended) {
            m_begun = true;
            FirstFrame::drawingBegun();
        }
    }
    // Fires once this turn's drawing is done.
    void endAfterThisTurn()
    {
        // An event filter sees the Paint event before the widget handles it, so ending there would
        // be too early. The zero timer runs after control is back in the event loop; it is dropped
        // if the wait is destroyed first, and then the destructor ends the wait.
        if (!m_ending) {
            m_ending = true;
            QTimer::singleShot(0, this, [this] { end(); });
        }
    }
    void end()
    {
        if (!m_ended) {
            m_ended = true;
            // Only a wait that began reports an end of drawing, so the two calls stay paired.
            if (m_begun)
                FirstFrame::drawingEnded();
            FirstFrame::drawn();
        }
    }

private:
    bool m_begun = false;
    bool m_ending = false;
    bool m_ended = false;
};

class WindowWait : public FrameWait
{
public:
    explicit WindowWait(QWidget *window)
    {
        // The window owns its wait, so a window destroyed unpainted still ends it.
        setParent(window);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            begin();
        } else if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            endAfterThisTurn();
        }
        return false;
    }
};

} // namespace

class FirstFrameWatch::NextWindow::Filter : public FrameWait
{
public:
    explicit Filter(QWidget *beside) : m_beside(beside) { QCoreApplication::instance()->installEventFilter(this); }
    ~Filter() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()
            && watched != m_beside.data()) {
            begin();
        } else if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            // Child widgets get Paint events too, so the window they belong to is compared.
            const QWidget *window = static_cast<QWidget *>(watched)->window();
            if (window != m_beside.data()) {
                QCoreApplication::instance()->removeEventFilter(this);
                endAfterThisTurn();
            }
        }
        return false;
    }

private:
    QPointer<QWidget> m_beside;
};

void FirstFrameWatch::window(QWidget *window)
{
    new WindowWait(window);
}

FirstFrameWatch::NextWindow::NextWindow(QWidget *beside)
    : m_filter(new Filter(beside))
{
}

FirstFrameWatch::NextWindow::~NextWindow()
{
    delete m_filter;
}
