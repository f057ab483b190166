#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <vector>

// The one pattern of every record array in the data file: each record
// becomes one object, in list order; on reading, a missing or non-array
// member gives an empty list and an element that is not an object gives a
// record with all defaults. No element is skipped.
//
// Large lists are written in chunks on the global thread pool: each record
// converts on its own, the lists are only read, and the results are joined
// in list order. The calling thread takes part, so this also works when
// called from a pool thread.

namespace JsonArrayDetail {

constexpr qsizetype chunkSize = 2048;

template<typename Result, typename Convert>
QList<Result> convertInChunks(qsizetype count, Convert convert)
{
    QList<Result> results;
    results.reserve(count);
    if (count <= chunkSize) {
        for (qsizetype i = 0; i < count; ++i)
            results.append(convert(i));
        return results;
    }
    std::vector<std::pair<qsizetype, qsizetype>> chunks;
    for (qsizetype begin = 0; begin < count; begin += chunkSize)
        chunks.emplace_back(begin, std::min(count, begin + chunkSize));
    const QList<QList<Result>> parts =
        QtConcurrent::blockingMapped<QList<QList<Result>>>(chunks, [&convert](const std::pair<qsizetype, qsizetype> &range) {
            QList<Result> part;
            part.reserve(range.second - range.first);
            for (qsizetype i = range.first; i < range.second; ++i)
                part.append(convert(i));
            return part;
        });
    for (const QList<Result> &part : parts)
        results.append(part);
    return results;
}

} // namespace JsonArrayDetail

template<typename T, typename Writer>
QJsonArray recordsToJsonArray(const QList<T> &records, Writer write)
{
    const QList<QJsonObject> objects = JsonArrayDetail::convertInChunks<QJsonObject>(
        records.size(), [&records, &write](qsizetype i) { return write(records.at(i)); });
    QJsonArray array;
    for (const QJsonObject &object : objects)
        array.append(object);
    return array;
}

// Reading stays on the calling thread: local date-times go through the C
// library's time-zone code, which serialises threads on a lock of its own.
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
