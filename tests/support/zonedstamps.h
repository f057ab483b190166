#pragma once

// For the tests of local times: the zone in TZ, and a date-time as one
// comparable text.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <ctime>

namespace TestSupport {

inline void useZone(const QByteArray &zone)
{
    qputenv("TZ", zone);
    tzset();
}

// Value, spec and offset, and for an invalid one its date and time.
inline QString describe(const QDateTime &dt)
{
    if (!dt.isValid())
        return QStringLiteral("invalid %1 %2").arg(dt.date().toString(Qt::ISODate), dt.time().toString(Qt::ISODateWithMs));
    return QStringLiteral("%1 spec %2 offset %3 ms %4 %5")
        .arg(dt.toString(Qt::ISODateWithMs))
        .arg(int(dt.timeSpec()))
        .arg(dt.offsetFromUtc())
        .arg(dt.toMSecsSinceEpoch())
        .arg(dt.isDaylightTime());
}

} // namespace TestSupport
