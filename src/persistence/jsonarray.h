#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

// The one pattern of every record array in the data file: each record
// becomes one object, in list order; on reading, a missing or non-array
// member gives an empty list and an element that is not an object gives a
// record with all defaults. No element is skipped.

template<typename T, typename Writer>
QJsonArray recordsToJsonArray(const QList<T> &records, Writer write)
{
    QJsonArray array;
    for (const T &record : records)
        array.append(write(record));
    return array;
}

template<typename T, typename Reader>
QList<T> recordsFromJsonArray(const QJsonValue &member, Reader read)
{
    const QJsonArray array = member.toArray();
    QList<T> records;
    records.reserve(array.size());
    for (const QJsonValue &element : array)
        records.append(read(element.toObject()));
    return records;
}
