#pragma once

// The figures every window bench prints: the median and the maximum of
// runs timed from the user's action to an idle event loop.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace BenchTiming {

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

} // namespace BenchTiming
