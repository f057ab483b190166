#include "ui/needlessrepaints.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QSplitter>

namespace {

bool isItemViewport(const QObject *object)
{
    const auto *view = qobject_cast<const QAbstractItemView *>(object->parent());
    return view && view->viewport() == object;
}

class NeedlessRepaintFilter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
            // A view's own hover (its frame), not its viewport's, where the
            // items follow the pointer; a splitter's, not its handles'.
            return qobject_cast<QAbstractScrollArea *>(watched) || qobject_cast<QSplitter *>(watched);
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
            // Only while active and inactive look alike.
            return isItemViewport(watched)
                   && static_cast<QWidget *>(watched)->palette().isEqual(QPalette::Active, QPalette::Inactive);
        default:
            return false;
        }
    }
};

} // namespace

void NeedlessRepaints::installForApplication()
{
    static QPointer<NeedlessRepaintFilter> filter;
    if (filter || !qApp)
        return;
    filter = new NeedlessRepaintFilter(qApp);
    qApp->installEventFilter(filter);
}
