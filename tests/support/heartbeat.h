#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace TestSupport {

// The longest time between two turns of the event loop while it runs.
struct Heartbeat {
    Heartbeat()
    {
        clock.start();
        timer.setInterval(2);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            if (double(now - last) / 1e6 > longestMs) {
                longestMs = double(now - last) / 1e6;
                endedAtMs = double(now) / 1e6;
            }
            last = now;
        });
        last = clock.nsecsElapsed();
        timer.start();
    }
    QElapsedTimer clock;
    QTimer timer;
    qint64 last = 0;
    double longestMs = 0;
    double endedAtMs = 0; // since the start
};

// Gaps a sanitised build may show without any work of ours on the thread.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double HeartbeatLimitMs = 150;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr double HeartbeatLimitMs = 150;
#else
constexpr double HeartbeatLimitMs = 50;
#endif
#else
constexpr double HeartbeatLimitMs = 50;
#endif

} // namespace TestSupport
