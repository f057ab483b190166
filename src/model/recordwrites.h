/*
 * Runs each change to a model list under the write lock and reports its outcome to a ChangeNotice.
 * The list methods pass their work as a lambda to writeAdded, which returns an id, or writeDone,
 * which returns success. The lambda runs only once the notice has not refused and the lock is
 * held, so the hooks passed in run under that lock too.
 */
#pragma once

// The record-list writes declared in ModelService. Internal: include only
// from the model's own .cpp files.

#include "model/modelservice.h"
#include "model/recordids.h"
#include "model/recordlistops.h"

#include <QWriteLocker>

template<typename Write>
int ModelService::writeAdded(ModelChange::Kind kind, Write write, ModelChange::Action action)
{
    // Declared before the locker, so it is destroyed after it: the lock is already released when
    // the notice ends.
    ChangeNotice notice(m_store, kind, action);
    if (notice.refused())
        return 0;
    QWriteLocker locker(lock());
    return notice.added(write());
}

template<typename Write>
bool ModelService::writeDone(ModelChange::Kind kind, ModelChange::Action action, int id, Write write)
{
    ChangeNotice notice(m_store, kind, action);
    if (notice.refused())
        return false;
    QWriteLocker locker(lock());
    return notice.done(write(), id);
}

// The caller's record itself receives the new id and whatever `prepare` sets.
template<typename T, template<typename> class L, typename Prepare>
int ModelService::addTo(ModelChange::Kind kind, L<T> ModelData::*list, T &record, Prepare prepare)
{
    return writeAdded(kind, [&] { return RecordListOps::addWithNextId(d().*list, record, d().next_id, prepare); });
}

template<typename T, template<typename> class L, typename Prepare>
int ModelService::addCopyTo(ModelChange::Kind kind, L<T> ModelData::*list, const T &record, Prepare prepare)
{
    T copy = record;
    return addTo(kind, list, copy, prepare);
}

template<typename T, template<typename> class L, typename Prepare>
int ModelService::saveTo(ModelChange::Kind kind, L<T> ModelData::*list, T &record, Prepare prepare)
{
    // A record whose id is not in the list is appended under that id, not rejected.
    const auto save = [&] {
        record.id = RecordIds::ownOrTake(d().next_id, record.id);
        if (record.id == 0)
            return 0; // no id left
        prepare(record);
        if (!RecordListOps::replaceRecord(d().*list, record))
            (d().*list).append(record);
        return record.id;
    };
    return writeAdded(kind, save, ModelChange::Changed);
}

template<typename T, template<typename> class L, typename After>
bool ModelService::updateIn(ModelChange::Kind kind, L<T> ModelData::*list, const T &record, After after)
{
    // `after` gets the stored copy, so its changes don't reach the caller's record.
    return writeDone(kind, ModelChange::Changed, record.id, [&] {
        T *stored = RecordListOps::replaceRecord(d().*list, record);
        if (stored)
            after(*stored);
        return stored != nullptr;
    });
}

template<template<typename> class L, typename T, typename Check, typename After>
bool ModelService::removeFrom(ModelChange::Kind kind, L<T> ModelData::*list, int id, Check allow,
                                After after)
{
    return writeDone(kind, ModelChange::Removed, id, [&] {
        L<T> &records = d().*list;
        const int position = RecordListOps::indexOf(records, &T::id, id);
        if (position < 0 || !allow(records.at(position)))
            return false;
        // `after` sees the list already without the record, so it can choose a successor from what
        // remains.
        after(records.takeAt(position));
        return true;
    });
}
