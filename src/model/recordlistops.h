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
using DataStoreLookup::recordsWith;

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

// Gives the record the next id, lets `prepare` finish it and appends it.
// 0, and nothing added, when no id is left.
template<template<typename> class L, typename T, typename Prepare>
int addWithNextId(L<T> &list, T &record, int &nextId, Prepare prepare)
{
    record.id = RecordIds::take(nextId);
    if (record.id == 0)
        return 0;
    prepare(record);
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
    return recordsWith(list, &T::booking_id, bookingId);
}

template<typename T>
QList<T> recordsOfBooking(const RecordList<T> &list, int bookingId)
{
    return list.recordsOfBooking(bookingId);
}

inline void stampIfUnset(QDateTime &stamp, const QDateTime &now)
{
    if (!stamp.isValid())
        stamp = now;
}

// The stamps of a write, as hooks for the shared writes (recordwrites.h).
// An add keeps the stamps a record brings along.
struct StampAdded {
    template<typename T>
    void operator()(T &record) const
    {
        const QDateTime now = QDateTime::currentDateTime();
        stampIfUnset(record.created_at, now);
        stampIfUnset(record.updated_at, now);
    }
};
// Keeps a creation stamp the record brings along; updated now.
struct StampSaved {
    template<typename T>
    void operator()(T &record) const
    {
        const QDateTime now = QDateTime::currentDateTime();
        stampIfUnset(record.created_at, now);
        record.updated_at = now;
    }
};
struct StampCreated {
    template<typename T>
    void operator()(T &record) const { stampIfUnset(record.created_at, QDateTime::currentDateTime()); }
};
struct StampUpdated {
    template<typename T>
    void operator()(T &record) const { record.updated_at = QDateTime::currentDateTime(); }
};
inline constexpr StampAdded stampAdded{};
inline constexpr StampSaved stampSaved{};
inline constexpr StampCreated stampCreated{};
inline constexpr StampUpdated stampUpdated{};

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

// ---- Lists with one default record ----

template<typename L>
void clearDefaults(L &list)
{
    for (auto &record : list)
        record.is_default = false;
}

// Leaves exactly the record with this id marked default.
template<typename L>
void makeOnlyDefault(L &list, int id)
{
    for (auto &record : list)
        record.is_default = (record.id == id);
}

// A list that lost its default to a removal makes its first record the
// default.
template<typename L, typename T>
void keepADefault(L &list, const T &removed)
{
    if (removed.is_default && !list.isEmpty())
        list.first().is_default = true;
}

// At most one default per e-mail template type: a saved default takes the
// mark from the others of its type.
inline void clearOtherDefaults(QList<EmailTemplate> &templates, const EmailTemplate &saved)
{
    if (!saved.is_default)
        return;
    for (EmailTemplate &t : templates) {
        if (t.id != saved.id && t.type == saved.type)
            t.is_default = false;
    }
}

} // namespace RecordListOps
