#include "storage/sqlitecolumns.h"

#include <QHash>

namespace SqliteValue {

namespace {
constexpr qsizetype CacheLimit = 4096;
}

namespace {

// Digits at [from, from + count), or -1.
int digits(const QString &text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The form the file is written in, "yyyy-MM-dd", read without Qt's general
// parser; anything else goes to Qt's ISO rule.
QDate plainDate(const QString &text)
{
    if (text.size() < 10 || text.at(4) != u'-' || text.at(7) != u'-')
        return QDate();
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    if (year < 0 || month < 0 || day < 0)
        return QDate();
    return QDate(year, month, day);
}

} // namespace

QDate readDateText(const QString &text)
{
    if (text.size() == 10) {
        const QDate date = plainDate(text);
        if (date.isValid())
            return date;
    }
    return QDate::fromString(text, Qt::ISODate);
}

QTime readTimeExactText(const QString &text)
{
    if (text.isEmpty())
        return QTime();
    if (text.size() == 8 && text.at(2) == u':' && text.at(5) == u':') {
        const int hour = digits(text, 0, 2);
        const int minute = digits(text, 3, 2);
        const int second = digits(text, 6, 2);
        if (hour >= 0 && minute >= 0 && second >= 0 && QTime::isValid(hour, minute, second))
            return QTime(hour, minute, second);
    }
    return QTime::fromString(text, QStringLiteral("HH:mm:ss"));
}

QDateTime readDateTimeText(const QString &text)
{
    if (text.isEmpty())
        return QDateTime();
    thread_local QHash<QString, QDateTime> recent;
    const auto hit = recent.constFind(text);
    if (hit != recent.constEnd())
        return hit.value();
    if (recent.size() >= CacheLimit)
        recent.clear();
    QDateTime parsed;
    // Local "yyyy-MM-ddTHH:mm:ss", as the file holds it, without the parser.
    if (text.size() == 19 && text.at(10) == u'T' && text.at(13) == u':' && text.at(16) == u':') {
        const QDate date = plainDate(text);
        const int hour = digits(text, 11, 2);
        const int minute = digits(text, 14, 2);
        const int second = digits(text, 17, 2);
        if (date.isValid() && hour >= 0 && minute >= 0 && second >= 0 && QTime::isValid(hour, minute, second))
            parsed = QDateTime(date, QTime(hour, minute, second));
    }
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    recent.insert(text, parsed);
    return parsed;
}

} // namespace SqliteValue
