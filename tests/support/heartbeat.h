#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace TestSupport {

// The longest time between two turns of the event loop while it runs.
// Time the thread spent ready but waiting for a processor (the machine
// was busy, not the thread) is left out where the system counts it, so a
// loaded test machine does not make a gap of its own.
struct Heartbeat {
    Heartbeat()
    {
        clock.start();
        timer.setInterval(2);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            const qint64 waited = runQueueWaitNs();
            const double gapMs = double((now - last) - (waited - lastWaited)) / 1e6;
            if (gapMs > longestMs) {
                longestMs = gapMs;
                endedAtMs = double(now) / 1e6;
            }
            last = now;
            lastWaited = waited;
        });
        last = clock.nsecsElapsed();
        lastWaited = runQueueWaitNs();
        timer.start();
    }
    ~Heartbeat()
    {
        if (schedstat >= 0)
            ::close(schedstat);
    }
    Heartbeat(const Heartbeat &) = delete;
    Heartbeat &operator=(const Heartbeat &) = delete;

    // Nanoseconds this thread has waited to run; 0 where not counted.
    qint64 runQueueWaitNs()
    {
        if (schedstat < 0)
            return 0;
        char text[96];
        const ssize_t n = ::pread(schedstat, text, sizeof text - 1, 0);
        if (n <= 0)
            return 0;
        text[n] = 0;
        // "<on the processor> <waiting to run> <time slices>", in ns
        char *end = nullptr;
        std::strtoll(text, &end, 10);
        return std::strtoll(end, nullptr, 10);
    }

    QElapsedTimer clock;
    QTimer timer;
    int schedstat = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    qint64 last = 0;
    qint64 lastWaited = 0;
    double longestMs = 0;
    double endedAtMs = 0; // since the start
};

// Gaps a sanitised build may show without any work of ours on the thread.
// Such a build runs our own code several times slower, so the length of
// work done on the thread in steps is judged in the plain build only.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool SanitisedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool SanitisedBuild = true;
#else
constexpr bool SanitisedBuild = false;
#endif
#else
constexpr bool SanitisedBuild = false;
#endif
constexpr double HeartbeatLimitMs = SanitisedBuild ? 150 : 50;

} // namespace TestSupport
