#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include "foundation/threadcurrent.h"
#include "foundation/workthreads.h"
#include "model/loadlimits.h"

#include <algorithm>
#include <atomic>
#include <vector>

// The one pattern of every record array in the data file: each record
// becomes one object, in list order; on reading, a missing or non-array
// member gives an empty list and an element that is not an object gives a
// record with all defaults. No element is skipped, but while a load counts
// its entries without content (EmptyEntryCount), a list that takes the
// count past its bound is not read at all.
//
// Large lists are written in chunks on a few threads: each record converts
// on its own, the lists are only read, and the results are joined in list
// order. The calling thread takes part, and does it all when no thread can
// be started.

// The entries without content of one load, over all the threads it reads
// on. A reading thread takes part while an EmptyEntryCount::Scope is open.
class EmptyEntryCount
{
public:
    explicit EmptyEntryCount(qint64 textBytes) : m_allowed(LoadLimits::allowedEmptyEntries(textBytes)) {}

    // A count of its own under the same bound, for a read that may yet be
    // given up; what it counted is added to this one only when it is taken.
    struct Bound {
        qint64 allowed;
    };
    explicit EmptyEntryCount(Bound bound) : m_allowed(bound.allowed) {}
    Bound bound() const { return Bound{m_allowed}; }
    // A count of one part of a read: what it counts goes to the whole
    // read's count as well, whose bound holds; this one only keeps that
    // part's share.
    struct PartOf {
        EmptyEntryCount &whole;
    };
    explicit EmptyEntryCount(PartOf part) : m_allowed(part.whole.m_allowed), m_whole(&part.whole) {}

    // Adds one list's entries without content; false once the load holds
    // more than it may, and then for every list after.
    bool add(qint64 empty)
    {
        const bool within = m_count.fetch_add(empty) + empty <= m_allowed;
        return m_whole ? m_whole->add(empty) : within;
    }
    bool exceeded() const { return m_count.load() > m_allowed; }
    qint64 count() const { return m_count.load(); }

    static EmptyEntryCount *current() { return ThreadCurrent<EmptyEntryCount>::get(); }
    using Scope = ThreadCurrent<EmptyEntryCount>::Scope;

private:
    const qint64 m_allowed;
    EmptyEntryCount *const m_whole = nullptr;
    std::atomic<qint64> m_count{0};
};

namespace JsonArrayDetail {

// No object, or one whose members are all null, false, 0, "" or empty:
// {"a":0} is no more a record than {}.
inline bool isContentless(const QJsonValue &element)
{
    if (!element.isObject())
        return true;
    const QJsonObject object = element.toObject();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QJsonValue value = it.value();
        const bool blank = value.isNull() || value.isUndefined() || (value.isBool() && !value.toBool())
                           || (value.isDouble() && value.toDouble() == 0.0)
                           || (value.isString() && value.toString().isEmpty())
                           || (value.isArray() && value.toArray().isEmpty())
                           || (value.isObject() && value.toObject().isEmpty());
        if (!blank)
            return false;
    }
    return true;
}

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
    std::vector<QList<Result>> parts(chunks.size());
    WorkThreads::forEach(qsizetype(chunks.size()), [&convert, &chunks, &parts](qsizetype c) {
        const std::pair<qsizetype, qsizetype> &range = chunks[std::size_t(c)];
        QList<Result> &part = parts[std::size_t(c)];
        part.reserve(range.second - range.first);
        for (qsizetype i = range.first; i < range.second; ++i)
            part.append(convert(i));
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
    if (EmptyEntryCount *count = EmptyEntryCount::current()) {
        qint64 empty = 0;
        for (const QJsonValue &element : array)
            empty += JsonArrayDetail::isContentless(element);
        if (!count->add(empty))
            return records;
    }
    records.reserve(array.size());
    for (const QJsonValue &element : array)
        records.append(read(element.toObject()));
    return records;
}
