#include "foundation/localtimetable.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace {

constexpr qint64 kDayMs = 86400000;
constexpr qint64 kDaySecs = 86400;
const qint64 kEpochDay = QDate(1970, 1, 1).toJulianDay();

// The form Qt keeps a short local time in: the wall-clock milliseconds
// above a byte of flags. Only where QDateTime is that one word; whether
// the layout is Qt's is what the checks of build() find out.
constexpr bool kOneWord = sizeof(QDateTime) == sizeof(quint64);

quint64 wordOf(const QDateTime &stamp)
{
    quint64 word = 0;
    if constexpr (kOneWord)
        std::memcpy(&word, &stamp, sizeof word);
    return word;
}

QDateTime stampOf(quint64 word)
{
    QDateTime stamp;
    if constexpr (kOneWord)
        std::memcpy(static_cast<void *>(&stamp), &word, sizeof word);
    return stamp;
}

quint64 wordFor(qint64 wallMs, quint64 flags)
{
    return (quint64(wallMs) << 8) | flags;
}

QDateTime qtLocal(qint64 wallMs)
{
    const qint64 day = wallMs >= 0 ? wallMs / kDayMs : -((-wallMs + kDayMs - 1) / kDayMs);
    return QDateTime(QDate::fromJulianDay(kEpochDay + day), QTime::fromMSecsSinceStartOfDay(int(wallMs - day * kDayMs)),
                     Qt::LocalTime);
}

// The offset and daylight flag the C library gives a UTC second.
struct Offset {
    long seconds = 0;
    int daylight = 0;
    bool operator==(const Offset &other) const { return seconds == other.seconds && daylight == other.daylight; }
    bool operator!=(const Offset &other) const { return !(*this == other); }
};

Offset offsetAt(qint64 utcSecs)
{
    const time_t at = time_t(utcSecs);
    tm local;
    if (!localtime_r(&at, &local))
        return {};
    return {local.tm_gmtoff, local.tm_isdst > 0 ? 1 : 0};
}

// A run of UTC seconds with one offset: [from, next run's from).
struct Run {
    qint64 from;
    Offset offset;
};

// Day by day, each change found to the second; no zone changes twice a day.
std::vector<Run> runsBetween(qint64 fromSecs, qint64 toSecs)
{
    std::vector<Run> runs{{fromSecs, offsetAt(fromSecs)}};
    for (qint64 at = fromSecs; at < toSecs; at += kDaySecs) {
        const qint64 next = std::min(at + kDaySecs, toSecs);
        if (offsetAt(next) == runs.back().offset)
            continue;
        qint64 low = at, high = next; // the change lies in (low, high]
        while (high - low > 1) {
            const qint64 middle = low + (high - low) / 2;
            (offsetAt(middle) == runs.back().offset ? low : high) = middle;
        }
        runs.push_back({high, offsetAt(high)});
    }
    return runs;
}

} // namespace

LocalTimeTable LocalTimeTable::build(int firstYear, int lastYear)
{
    LocalTimeTable table;
    if (!kOneWord || firstYear > lastYear)
        return table;
    tzset();
    // A day more on each side: a wall-clock time of the years may lie
    // there in UTC; the first and last runs start and end a day inside.
    const qint64 fromSecs = (QDate(firstYear, 1, 1).toJulianDay() - kEpochDay - 2) * kDaySecs;
    const qint64 toSecs = (QDate(lastYear + 1, 1, 1).toJulianDay() - kEpochDay + 2) * kDaySecs;
    const std::vector<Run> runs = runsBetween(fromSecs, toSecs);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Offset offset = runs[i].offset;
        const qint64 endSecs = i + 1 < runs.size() ? runs[i + 1].from : toSecs;
        // Without the wall-clock hours this run shares with its neighbours.
        qint64 from = runs[i].from + offset.seconds + (i == 0 ? kDaySecs : 0);
        if (i > 0)
            from = std::max(from, runs[i].from + runs[i - 1].offset.seconds);
        qint64 to = endSecs + offset.seconds - (i + 1 == runs.size() ? kDaySecs : 0);
        if (i + 1 < runs.size())
            to = std::min(to, endSecs + runs[i + 1].offset.seconds);
        if (from >= to)
            continue;
        const Stretch stretch{from * 1000, to * 1000, 0};
        // The flags of a time Qt made in the middle, and Qt's own times at
        // both ends and there, made from them.
        const qint64 middle = (from + (to - from) / 2) * 1000;
        const quint64 word = wordOf(qtLocal(middle));
        const quint64 flags = word & 0xff;
        bool same = true;
        for (const qint64 at : {stretch.from, middle, stretch.to - 1})
            same = same && wordOf(qtLocal(at)) == wordFor(at, flags);
        if (same)
            table.m_stretches.push_back({stretch.from, stretch.to, flags});
    }
    return table;
}

bool LocalTimeTable::localDateTime(QDate date, QTime time, QDateTime &out) const
{
    if (m_stretches.empty() || !date.isValid() || !time.isValid())
        return false;
    const qint64 wallMs = (date.toJulianDay() - kEpochDay) * kDayMs + time.msecsSinceStartOfDay();
    const auto after = std::upper_bound(m_stretches.cbegin(), m_stretches.cend(), wallMs,
                                        [](qint64 ms, const Stretch &stretch) { return ms < stretch.from; });
    if (after == m_stretches.cbegin())
        return false;
    const Stretch &stretch = *(after - 1);
    if (wallMs >= stretch.to)
        return false;
    out = stampOf(wordFor(wallMs, stretch.flags));
    return true;
}
