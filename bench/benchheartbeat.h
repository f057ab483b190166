#pragma once

// A heartbeat on the GUI thread: a timer due every 5 ms that measures its
// own lateness. The longest gap is the longest the event loop was held
// while it beat, whatever held it (a slot, a paint, a nested loop that
// does not turn timers); with when it came and how much of it was this
// thread's own work (the rest it waited or was not given a processor).

#include <QObject>
#include <QTimer>

#include <ctime>
#include <functional>
#include <vector>

namespace BenchTiming {

inline double threadCpuNowMs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

class Heartbeat : public QObject
{
public:
    static constexpr int PeriodMs = 5;
    // Gaps over this are kept, to tell what held the loop.
    static constexpr double KeptGapMs = 10;

    struct Gap {
        double length = 0; // ms beyond the period
        double at = 0;     // ms on the clock when it began
        double cpu = 0;    // this thread's CPU time in it, ms
    };

    // `at` counts on this clock: ms since a start of the caller's.
    explicit Heartbeat(std::function<double()> clockMs)
        : m_clock(std::move(clockMs))
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(PeriodMs);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { beat(); });
    }

    void start()
    {
        if (m_timer.isActive())
            return;
        m_last = now();
        m_lastCpu = threadCpuNowMs();
        m_timer.start();
    }
    // The gap up to now counts too.
    void stop()
    {
        if (!m_timer.isActive())
            return;
        beat();
        m_timer.stop();
    }
    bool running() const { return m_timer.isActive(); }

    double longest = 0; // ms beyond the period
    double at = 0;      // ms on the clock when the longest gap began
    double cpu = 0;     // this thread's CPU time in it, ms
    int beats = 0;
    std::vector<Gap> gaps; // every gap over KeptGapMs, in order

    // The longest gap that does not overlap [from, to).
    Gap longestOutside(double from, double to) const
    {
        Gap found;
        for (const Gap &gap : gaps) {
            const bool overlaps = gap.at < to && gap.at + gap.length + PeriodMs > from;
            if (!overlaps && gap.length > found.length)
                found = gap;
        }
        return found;
    }

private:
    double now() const { return m_clock(); }
    void beat()
    {
        const double t = now();
        const double c = threadCpuNowMs();
        ++beats;
        if (t - m_last - PeriodMs > KeptGapMs)
            gaps.push_back(Gap{t - m_last - PeriodMs, m_last, c - m_lastCpu});
        if (t - m_last - PeriodMs > longest) {
            longest = t - m_last - PeriodMs;
            at = m_last;
            cpu = c - m_lastCpu;
        }
        m_last = t;
        m_lastCpu = c;
    }

    std::function<double()> m_clock;
    QTimer m_timer;
    double m_last = 0;
    double m_lastCpu = 0;
};

} // namespace BenchTiming
