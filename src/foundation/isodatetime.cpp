/*
 * Reads ISO dates and times of fixed layout by character position, from UTF-16 and Latin-1 text
 * through the same templates. False from a quick function means only that the text is not handled
 * here, not that it is wrong. The functions that return a value try the quick way first and hand
 * what it declines to Qt's parser. Where a LocalTimeTable is given, it is asked first for local
 * times, before Qt computes them.
 */
#include "foundation/isodatetime.h"

#include "foundation/localtimetable.h"

#include <QString>

namespace {

// `count` ASCII digits at p, as a number; false for anything else.
template<typename Char>
bool readDigits(const Char *p, int count, int &value)
{
    int result = 0;
    for (int i = 0; i < count; ++i) {
        // A character below '0' wraps round to a huge unsigned number, so the one comparison
        // rejects both sides of the digit range.
        const unsigned digit = unsigned(p[i]) - unsigned('0');
        if (digit > 9)
            return false;
        result = result * 10 + int(digit);
    }
    value = result;
    return true;
}

// "yyyy-MM-dd" at p; Qt takes no year 0.
template<typename Char>
bool readDate(const Char *p, QDate &out)
{
    int year, month, day;
    // Reads ten characters without a size, so callers check the length first.
    if (p[4] != Char('-') || p[7] != Char('-') || !readDigits(p, 4, year) || !readDigits(p + 5, 2, month)
        || !readDigits(p + 8, 2, day) || year == 0)
        return false;
    out = QDate(year, month, day);
    // Digits alone do not make a date: "2023-02-30" comes this far and is refused here.
    return out.isValid();
}

// "HH:mm:ss" at p, without 24:00 and without leap seconds, which Qt treats
// in ways of its own.
template<typename Char>
bool readTime(const Char *p, int &hour, int &minute, int &second)
{
    // Needs eight characters at p. The numbers are compared only after all three were read; after
    // false they may be unset and must not be used.
    return p[2] == Char(':') && p[5] == Char(':') && readDigits(p, 2, hour) && readDigits(p + 3, 2, minute)
        && readDigits(p + 6, 2, second) && hour < 24 && minute < 60 && second < 60;
}

template<typename Char>
bool quickDateOf(const Char *p, qsizetype size, QDate &out)
{
    // readDate can store an invalid date before it returns false, so it works on a local and out
    // keeps its value.
    QDate date;
    if (size != 10 || !readDate(p, date))
        return false;
    out = date;
    return true;
}

template<typename Char>
bool quickDateTimeOf(const Char *p, qsizetype size, QDateTime &out, const LocalTimeTable *localTimes = nullptr)
{
    QDate date;
    if (size < 10 || !readDate(p, date))
        return false;
    if (size == 10) {
        // A bare date is its start of day, as with Qt; that is midnight
        // wherever midnight is not skipped.
        if (localTimes && localTimes->localDateTime(date, QTime(0, 0), out))
            return true;
        const QDateTime start = date.startOfDay();
        if (!start.isValid())
            return false;
        out = start;
        return true;
    }
    int hour, minute, second, msec = 0;
    if (size < 19 || p[10] != Char('T') || !readTime(p + 11, hour, minute, second))
        return false;
    qsizetype at = 19;
    if (at < size && p[at] == Char('.')) {
        // Exactly three digits are taken. With ".123456" the rest "456" fits no zone below, and
        // the text is declined.
        if (size - at < 4 || !readDigits(p + at + 1, 3, msec))
            return false;
        at += 4;
    }
    Qt::TimeSpec spec = Qt::LocalTime;
    int offset = 0;
    // What remains decides the zone: "Z" is UTC, a sign with hh:mm is an offset, nothing is local
    // time. Any other rest, such as "+0530" without a colon, is declined.
    if (size - at == 1 && p[at] == Char('Z')) {
        spec = Qt::UTC;
    } else if (size - at == 6 && (p[at] == Char('+') || p[at] == Char('-')) && p[at + 3] == Char(':')) {
        int offsetHours, offsetMinutes;
        if (!readDigits(p + at + 1, 2, offsetHours) || !readDigits(p + at + 4, 2, offsetMinutes)
            || offsetHours > 23 || offsetMinutes > 59)
            return false;
        spec = Qt::OffsetFromUTC;
        // In seconds: "-05:30" gives (5 * 60 + 30) * 60 * -1 = -19800.
        offset = (offsetHours * 60 + offsetMinutes) * 60 * (p[at] == Char('-') ? -1 : 1);
    } else if (size != at) {
        return false;
    }
    // Only local times go to the table; when it returns false, the ordinary construction below
    // takes over.
    if (spec == Qt::LocalTime && localTimes && localTimes->localDateTime(date, QTime(hour, minute, second, msec), out))
        return true;
    // The very construction Qt's parser ends with, so spec and offset agree
    // too (an offset of zero is UTC).
    const QDateTime result(date, QTime(hour, minute, second, msec), spec, offset);
    if (!result.isValid())
        return false;
    out = result;
    return true;
}

} // namespace

namespace IsoDateTime {

bool quickDate(QStringView text, QDate &out)
{
    return quickDateOf(text.utf16(), text.size(), out);
}

bool quickDate(QLatin1String text, QDate &out)
{
    return quickDateOf(text.data(), text.size(), out);
}

bool quickDateTime(QStringView text, QDateTime &out)
{
    return quickDateTimeOf(text.utf16(), text.size(), out);
}

bool quickDateTime(QLatin1String text, QDateTime &out)
{
    return quickDateTimeOf(text.data(), text.size(), out);
}

bool quickDateTime(QLatin1String text, QDateTime &out, const LocalTimeTable &localTimes)
{
    return quickDateTimeOf(text.data(), text.size(), out, &localTimes);
}

bool quickTime(QStringView text, QTime &out)
{
    int hour, minute, second;
    // The exact length declines fractions and zones, which time() then leaves to Qt.
    if (text.size() != 8 || !readTime(text.utf16(), hour, minute, second))
        return false;
    out = QTime(hour, minute, second);
    return true;
}

QDate date(QStringView text)
{
    QDate result;
    // Text that Qt cannot read either comes back as an invalid date.
    return quickDate(text, result) ? result : QDate::fromString(text, Qt::ISODate);
}

QDateTime dateTime(QStringView text)
{
    QDateTime result;
    return quickDateTime(text, result) ? result : QDateTime::fromString(text, Qt::ISODate);
}

QTime time(QStringView text)
{
    QTime result;
    return quickTime(text, result) ? result : QTime::fromString(text, Qt::ISODate);
}

QTime timeOfDay(QStringView text)
{
    QTime result;
    // The fallback keeps to the one format, unlike time(): "12:30" is a valid time there and an
    // invalid one here.
    return quickTime(text, result) ? result : QTime::fromString(text, u"HH:mm:ss");
}

} // namespace IsoDateTime
