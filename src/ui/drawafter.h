#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// Holds one widget's drawing until another one has drawn, and lets it draw
// on the turn after: drawn in one turn, the two held the window for longer
// than a frame, with the system's messages to it unanswered. A first
// widget that is not shown, or does not draw within `limitMs`, holds it no
// longer than that. The hold goes with either widget.
class DrawAfter : public QObject
{
public:
    static void hold(QWidget *held, QWidget *first, int limitMs);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DrawAfter(QWidget *held, QWidget *first, int limitMs);
    void releaseOnNextTurn();
    void release();

    QPointer<QWidget> m_held;
    QPointer<QWidget> m_first;
    QTimer m_limit;
    bool m_releasing = false;
};
