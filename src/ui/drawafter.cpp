/*
 * Keeps one widget from drawing until another has painted, is destroyed or a time limit runs out.
 * One timer serves both as the limit and, restarted at zero, as the release on the next turn.
 */
#include "ui/drawafter.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

void DrawAfter::hold(QWidget *held, QWidget *first, int limitMs)
{
    if (!held)
        return;
    // Not leaked: the held widget is its parent, and release() deletes it earlier.
    new DrawAfter(held, first, limitMs);
}

DrawAfter::DrawAfter(QWidget *held, QWidget *first, int limitMs)
    : QObject(held)
    , m_held(held)
    , m_first(first)
{
    held->setUpdatesEnabled(false);
    m_limit.setSingleShot(true);
    m_limit.setTimerType(Qt::PreciseTimer);
    connect(&m_limit, &QTimer::timeout, this, &DrawAfter::release);
    if (!first || !first->isVisible()) {
        // No paint is to be expected from a hidden widget, so the wait is short: a limit of 200
        // becomes 5, one of 3 stays.
        m_limit.start(std::min(limitMs, 5));
        return;
    }
    first->installEventFilter(this);
    connect(first, &QObject::destroyed, this, &DrawAfter::releaseOnNextTurn);
    m_limit.start(limitMs);
}

bool DrawAfter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_first && event->type() == QEvent::Paint)
        releaseOnNextTurn();
    return false;
}

void DrawAfter::releaseOnNextTurn()
{
    if (m_releasing)
        return;
    m_releasing = true;
    if (m_first)
        m_first->removeEventFilter(this);
    // Started now, it fires once this turn's drawing and messages are done.
    m_limit.start(0);
}

void DrawAfter::release()
{
    if (m_first)
        m_first->removeEventFilter(this);
    // Drawing allowed again repaints the whole widget.
    if (m_held)
        m_held->setUpdatesEnabled(true);
    // Deferred because this runs inside the timeout of the object's own timer.
    deleteLater();
}
