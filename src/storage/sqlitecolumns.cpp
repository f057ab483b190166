#include "storage/sqlitecolumns.h"

#include <QHash>

namespace SqliteValue {

namespace {
constexpr qsizetype CacheLimit = 4096;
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
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
    recent.insert(text, parsed);
    return parsed;
}

} // namespace SqliteValue
