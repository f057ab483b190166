#pragma once

// Look-ups in the model's record lists, shared by the model's .cpp files:
// linear in a QList, through the id hash in a RecordList when the key is
// the id. Internal: include only from the model's own .cpp files.

#include "model/recordlist.h"

#include <QList>

#include <type_traits>

namespace DataStoreLookup {

// Position of the first record whose member equals the key, or -1. The
// member may belong to a base of the record (a document's header).
template<typename T, typename Owner, typename M, typename K>
int indexOf(const QList<T> &list, M Owner::*member, const K &key)
{
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).*member == key)
            return i;
    }
    return -1;
}

template<typename T, typename Owner, typename M, typename K>
int indexOf(const RecordList<T> &list, M Owner::*member, const K &key)
{
    if constexpr (std::is_same_v<M, int> && std::is_convertible_v<K, int>) {
        const int T::*asRecord = member;
        const int T::*id = &T::id;
        if (asRecord == id)
            return int(list.indexOfId(key));
    }
    return int(list.indexWhere([&](const T &record) { return record.*member == key; }));
}

// Copies of the records whose member equals the key, in list order.
template<typename L, typename Owner, typename M, typename K>
auto recordsWith(const L &list, M Owner::*member, const K &key)
{
    QList<std::decay_t<decltype(*list.begin())>> result;
    for (const auto &record : list) {
        if (record.*member == key)
            result.append(record);
    }
    return result;
}

template<typename L, typename Owner, typename M, typename K>
auto find(L &list, M Owner::*member, const K &key) -> decltype(&list[0])
{
    const int i = indexOf(list, member, key);
    return i < 0 ? nullptr : &list[i];
}

template<typename L, typename Owner, typename M, typename K>
auto find(const L &list, M Owner::*member, const K &key) -> decltype(&list.at(0))
{
    const int i = indexOf(list, member, key);
    return i < 0 ? nullptr : &list.at(i);
}

} // namespace DataStoreLookup
