#pragma once

// The figures every window bench prints: the median and the maximum of
// runs timed from the user's action to an idle event loop; and the small
// clocks and the machine's load the benches print beside their figures.

#include "benchmain.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <sched.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace BenchTiming {

inline double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

inline void report(const char *what, const std::vector<double> &values)
{
    std::printf("%-40s median %9.3f ms  max %9.3f ms  (n=%zu)\n", what, median(values),
                values.empty() ? 0.0 : *std::max_element(values.begin(), values.end()), values.size());
}

inline double timeToIdle(const std::function<void()> &action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Turns the event loop for `ms`; spin(0) returns once the events posted
// before it are done.
inline void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The 1, 5 and 15 minute load averages, "?" where /proc has none.
inline QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2)
                                          : QStringLiteral("?");
}

// The busy rounds keep 8 cores busy: one spinner per core, 8 at most.
// A machine with fewer cores than that has every core busy; more spinners
// than cores would measure a queue for the processor, not the program.
inline int busyCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    const int usable = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 8;
    return std::clamp(usable, 1, 8);
}

// "busy (8 spinners)", with the count the busy rounds use here.
inline const char *busyLabel()
{
    static const QByteArray label = QByteArrayLiteral("busy (") + QByteArray::number(busyCores()) + " spinners)";
    return label.constData();
}

// A busy machine while it lives: `count` processes that spin at normal
// priority, as other programs on the user's machine do. They are started
// afresh, not forked: a forked copy of a bench holding the house would
// share its pages, and every page the bench then wrote would be copied.
// Each one ends by itself once the bench is gone, killed or not.
class BusyMachine
{
public:
    explicit BusyMachine(int count = busyCores())
    {
        std::fflush(stdout);
        char shell[] = "/bin/sh";
        char flag[] = "-c";
        char loop[] = "while kill -0 $PPID 2>/dev/null; do i=0; while [ $i -lt 200000 ]; do i=$((i+1)); done; done";
        char *const argv[] = {shell, flag, loop, nullptr};
        for (int i = 0; i < count; ++i) {
            pid_t pid = 0;
            if (posix_spawn(&pid, shell, nullptr, nullptr, argv, environ) == 0)
                m_children.push_back(pid);
        }
    }
    ~BusyMachine()
    {
        for (const pid_t pid : m_children)
            kill(pid, SIGKILL);
        for (const pid_t pid : m_children)
            waitpid(pid, nullptr, 0);
    }
    BusyMachine(const BusyMachine &) = delete;
    BusyMachine &operator=(const BusyMachine &) = delete;

private:
    std::vector<pid_t> m_children;
};

// One round of figures: with the machine busy or calm, the load printed
// before it. Reset the pointer to end the spinners.
inline std::unique_ptr<BusyMachine> startRound(bool busy)
{
    std::printf("load average %s\n", qPrintable(loadAverage()));
    return busy ? std::make_unique<BusyMachine>() : nullptr;
}

// "met" or "NOT MET", for the verdict each limit prints; a limit missed
// is the program's failure.
inline const char *verdict(bool met)
{
    if (!met)
        BenchMain::limitMissed();
    return met ? "met" : "NOT MET";
}

} // namespace BenchTiming
