/*
 * Reads date and time cells through the IsoDateTime parsers; empty text becomes an invalid time or
 * date-time without calling them.
 */
#include "storage/sqlitecolumns.h"

#include "foundation/isodatetime.h"

namespace SqliteValue {

QDate readDateText(const QString &text)
{
    return IsoDateTime::date(text);
}

QTime readTimeExactText(const QString &text)
{
    return text.isEmpty() ? QTime() : IsoDateTime::timeOfDay(text);
}

QDateTime readDateTimeText(const QString &text)
{
    return text.isEmpty() ? QDateTime() : IsoDateTime::dateTime(text);
}

} // namespace SqliteValue
