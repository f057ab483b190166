#pragma once

#include <QTimer>

// The timer that sends the queued calls again: repeating, running from the
// start, owned by the sender.
template<typename Sender>
QTimer *startRetryTimer(Sender *sender, int intervalMs, void (Sender::*retry)())
{
    auto *timer = new QTimer(sender);
    timer->setInterval(intervalMs);
    timer->setSingleShot(false);
    QObject::connect(timer, &QTimer::timeout, sender, retry);
    timer->start();
    return timer;
}
