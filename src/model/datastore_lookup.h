#pragma once

// Linear look-ups in the model's flat record lists, shared by the
// DataStore's .cpp files. Internal: include only from datastore_*.cpp.

#include <QList>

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
T *find(QList<T> &list, M Owner::*member, const K &key)
{
    const int i = indexOf(list, member, key);
    return i < 0 ? nullptr : &list[i];
}

template<typename T, typename Owner, typename M, typename K>
const T *find(const QList<T> &list, M Owner::*member, const K &key)
{
    const int i = indexOf(list, member, key);
    return i < 0 ? nullptr : &list.at(i);
}

} // namespace DataStoreLookup
