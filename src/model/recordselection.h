#pragma once

#include "model/recordlist.h"

#include <QList>

#include <iterator>
#include <utility>

// Some records of a RecordList, in a given order, without copying them.
// The selection keeps a copy of the list, which shares its chunks: a later
// write to the list copies the chunk it writes to, so the selected records
// stay as they were, and where they were, for as long as the selection
// lives. A query's answer of a few thousand bookings then costs a pointer
// each instead of a record each, made and later destroyed.
template<typename T>
class RecordSelection
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = qsizetype;
        using pointer = const T *;
        using reference = const T &;

        const_iterator() = default;
        explicit const_iterator(const T *const *at) : m_at(at) {}

        reference operator*() const { return **m_at; }
        pointer operator->() const { return *m_at; }
        reference operator[](difference_type n) const { return *m_at[n]; }
        const_iterator &operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++m_at;
            return was;
        }
        const_iterator &operator--()
        {
            --m_at;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator was = *this;
            --m_at;
            return was;
        }
        const_iterator &operator+=(difference_type n)
        {
            m_at += n;
            return *this;
        }
        const_iterator &operator-=(difference_type n)
        {
            m_at -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const_iterator a, const_iterator b) { return a.m_at - b.m_at; }
        friend bool operator==(const_iterator a, const_iterator b) { return a.m_at == b.m_at; }
        friend bool operator!=(const_iterator a, const_iterator b) { return a.m_at != b.m_at; }
        friend bool operator<(const_iterator a, const_iterator b) { return a.m_at < b.m_at; }
        friend bool operator>(const_iterator a, const_iterator b) { return a.m_at > b.m_at; }
        friend bool operator<=(const_iterator a, const_iterator b) { return a.m_at <= b.m_at; }
        friend bool operator>=(const_iterator a, const_iterator b) { return a.m_at >= b.m_at; }

    private:
        const T *const *m_at = nullptr;
    };
    using iterator = const_iterator;
    using value_type = T;
    using size_type = qsizetype;

    RecordSelection() = default;
    // The records at `positions` of `list`, in that order.
    RecordSelection(const RecordList<T> &list, const QList<int> &positions) : m_list(list)
    {
        m_records.reserve(positions.size());
        for (int position : positions)
            m_records.append(&std::as_const(m_list).at(position));
    }

    qsizetype size() const { return m_records.size(); }
    qsizetype count() const { return m_records.size(); }
    bool isEmpty() const { return m_records.isEmpty(); }
    bool empty() const { return m_records.isEmpty(); }

    const T &at(qsizetype i) const { return *m_records.at(i); }
    const T &operator[](qsizetype i) const { return at(i); }
    const T &first() const { return *m_records.first(); }
    const T &last() const { return *m_records.last(); }
    const T &constFirst() const { return first(); }
    const T &constLast() const { return last(); }

    const_iterator begin() const { return const_iterator(m_records.constData()); }
    const_iterator end() const { return const_iterator(m_records.constData() + m_records.size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

    // Copies of the records, for a caller that keeps or changes them.
    QList<T> toList() const
    {
        QList<T> list;
        list.reserve(m_records.size());
        for (const T *record : m_records)
            list.append(*record);
        return list;
    }

    void clear()
    {
        m_records.clear();
        m_list = RecordList<T>();
    }

private:
    RecordList<T> m_list;
    QList<const T *> m_records;
};
