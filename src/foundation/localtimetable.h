#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <vector>

// The local zone's stretches of one UTC offset, read once from the C
// library, so that a reader of many time stamps makes its local times
// without it: Qt builds every Qt::LocalTime QDateTime through mktime under
// a process-wide lock, on which the threads of a load queue. What Qt keeps
// of a local time is its wall-clock time and a daylight flag, the same all
// through a stretch; each stretch is checked against Qt's own construction
// when the table is built. A time in no stretch (a skipped or doubled
// hour, outside the years, a stretch that failed its check) is left to Qt.
// Read-only once built, so safe on any thread.
class LocalTimeTable
{
public:
    LocalTimeTable() = default; // holds no stretch

    // The local zone as TZ names it now, from the start of firstYear to
    // the end of lastYear.
    static LocalTimeTable build(int firstYear, int lastYear);

    // True and `out` set to QDateTime(date, time, Qt::LocalTime) where a
    // stretch holds the time; false otherwise, and `out` untouched.
    bool localDateTime(QDate date, QTime time, QDateTime &out) const;
    bool isEmpty() const { return m_stretches.empty(); }

private:
    // Wall-clock milliseconds since 1970 in [from, to), and the flags Qt
    // gives a local time there.
    struct Stretch {
        qint64 from;
        qint64 to;
        quint64 flags;
    };
    std::vector<Stretch> m_stretches;
};
