#pragma once

#include <QDate>
#include <QDateTime>
#include <QLatin1String>
#include <QStringView>
#include <QTime>

class LocalTimeTable;

// Qt's ISO 8601 readers, fast for the forms our files are written in:
// "yyyy-MM-dd", "yyyy-MM-ddTHH:mm:ss" with or without ".zzz" and with or
// without "Z" or "+HH:mm" / "-HH:mm", and "HH:mm:ss". Each function gives
// exactly what its Qt counterpart gives for the same text; text of any
// other form is handed to Qt. Pure and safe on any thread.
namespace IsoDateTime {

// Only the forms above, with a valid result: true and `out` set to what Qt
// gives; false otherwise, and `out` untouched. The Latin-1 forms take the
// bytes of a UTF-8 text as they stand (the forms are plain ASCII).
bool quickDate(QStringView text, QDate &out);
bool quickDate(QLatin1String text, QDate &out);
bool quickDateTime(QStringView text, QDateTime &out);
bool quickDateTime(QLatin1String text, QDateTime &out);
// The same, with local times made from the table where it holds them.
bool quickDateTime(QLatin1String text, QDateTime &out, const LocalTimeTable &localTimes);
bool quickTime(QStringView text, QTime &out);

// QDate::fromString(text, Qt::ISODate)
QDate date(QStringView text);
// QDateTime::fromString(text, Qt::ISODate); the same as Qt::ISODateWithMs
QDateTime dateTime(QStringView text);
// QTime::fromString(text, Qt::ISODate)
QTime time(QStringView text);
// QTime::fromString(text, "HH:mm:ss")
QTime timeOfDay(QStringView text);

} // namespace IsoDateTime
