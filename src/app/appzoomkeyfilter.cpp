/*
 * Sorts key presses into zoom in, zoom out and reset through ZoomKeys::classify() and runs the
 * callback held for the result. Other events and keys go on to the base class.
 */
#include "app/appzoomkeyfilter.h"

#include "foundation/zoomkeys.h"

#include <QKeyEvent>

AppZoomKeyFilter::AppZoomKeyFilter(Callback zoomIn, Callback zoomOut, Callback zoomReset, QObject *parent)
    : QObject(parent)
    , m_zoomIn(std::move(zoomIn))
    , m_zoomOut(std::move(zoomOut))
    , m_zoomReset(std::move(zoomReset))
{
}

bool AppZoomKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const Callback *callback = nullptr;
    switch (ZoomKeys::classify(key->key(), key->modifiers(), key->text())) {
    case ZoomKeys::Command::ZoomIn:
        callback = &m_zoomIn;
        break;
    case ZoomKeys::Command::ZoomOut:
        callback = &m_zoomOut;
        break;
    case ZoomKeys::Command::Reset:
        callback = &m_zoomReset;
        break;
    case ZoomKeys::Command::None:
        return QObject::eventFilter(watched, event);
    }
    // An empty callback is skipped, yet the press is still consumed, so the watched object does
    // not receive the zoom key.
    if (*callback)
        (*callback)();
    return true;
}
