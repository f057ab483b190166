#pragma once

#include <QMutexLocker>

#include <utility>

// The accessors of objects shared between threads: one member read or
// written under the lock that guards it.
template<typename Mutex, typename T>
T guardedRead(Mutex &mutex, const T &member)
{
    QMutexLocker locker(&mutex);
    return member;
}

template<typename Mutex, typename T, typename V>
void guardedWrite(Mutex &mutex, T &member, V &&value)
{
    QMutexLocker locker(&mutex);
    member = std::forward<V>(value);
}
