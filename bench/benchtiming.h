#pragma once

// The figures every window bench prints: the median and the maximum of
// runs timed from the user's action to an idle event loop; and the small
// clocks and the machine's load the benches print beside their figures.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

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

} // namespace BenchTiming
