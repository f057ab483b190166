#pragma once

// List operations shared by the model's services. Internal: include only
// from the model's own .cpp files.

#include "model/datastore_lookup.h"
#include "model/recordids.h"
#include "model/templates.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace RecordListOps {

using DataStoreLookup::find;
using DataStoreLookup::indexOf;

// Adds a copy of the record with the next id; the caller's record stays.
// 0, and nothing added, when no id is left.
template<template<typename> class L, typename T>
int appendWithNextId(L<T> &list, T record, int &nextId)
{
    record.id = RecordIds::take(nextId);
    if (record.id != 0)
        list.append(record);
    return record.id;
}

template<template<typename> class L, typename T>
T *replaceRecord(L<T> &list, const T &record)
{
    T *stored = find(list, &T::id, record.id);
    if (stored)
        *stored = record;
    return stored;
}

template<template<typename> class L, typename T>
bool removeRecord(L<T> &list, int id)
{
    const int position = indexOf(list, &T::id, id);
    if (position < 0)
        return false;
    list.removeAt(position);
    return true;
}

template<template<typename> class L, typename T>
QList<T> recordsOfBooking(const L<T> &list, int bookingId)
{
    QList<T> result;
    for (const T &record : list) {
        if (record.booking_id == bookingId)
            result.append(record);
    }
    return result;
}

inline void stampIfUnset(QDateTime &stamp, const QDateTime &now)
{
    if (!stamp.isValid())
        stamp = now;
}

template<typename L>
auto firstActiveOrFirst(L &templates) -> decltype(&templates.first())
{
    for (auto &t : templates) {
        if (t.is_active)
            return &t;
    }
    return templates.isEmpty() ? nullptr : &templates.first();
}

template<typename L>
auto emailTemplateOfType(L &templates, const QString &type) -> decltype(&templates.first())
{
    for (auto &t : templates) {
        if (t.type == type && t.is_default && t.is_active)
            return &t;
    }
    for (auto &t : templates) {
        if (t.type == type && t.is_active)
            return &t;
    }
    return nullptr;
}

// At most one default per e-mail template type.
inline void clearOtherDefaults(QList<EmailTemplate> &templates, const QString &type, int keepId)
{
    for (EmailTemplate &t : templates) {
        if (t.id != keepId && t.type == type)
            t.is_default = false;
    }
}

} // namespace RecordListOps
