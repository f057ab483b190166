#pragma once

#include "model/recordkeys.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <unordered_map>
#include <unordered_set>
#include <utility>

// A list of records kept in chunks of a few hundred, each chunk implicitly
// shared on its own. A copy (a save's snapshot) shares every chunk; a write
// to one record afterwards copies only that record's chunk and the small
// chunk table, never the whole list. The interface follows QList where the
// model uses it. There is no implicit conversion to QList: toList() copies
// every record and is for places that really need one.
//
// Look-ups by id (records with an int member `id`) go through a hash from
// id to place, built on the first look-up and kept by appends, removals and
// writes through non-const access. Const members, the look-ups included,
// may run on several threads at once; the hash has a mutex of its own.
//
// Records are also found through a second hash, from key to the chunks
// holding records with that key (RecordKeys: by default the booking a
// record belongs to), built on the first such look-up or by indexKeys().
// A change marks its chunk, and a look-up indexes the marked chunks anew
// before it answers.
template<typename T>
class RecordList
{
    using Chunk = QList<T>;

    // One step of either iterator: the record after a chunk's last is the
    // next chunk's first.
    static void stepForward(const QList<Chunk> &chunks, qsizetype &chunk, qsizetype &offset)
    {
        if (++offset >= chunks.at(chunk).size()) {
            ++chunk;
            offset = 0;
        }
    }
    static void stepBack(const QList<Chunk> &chunks, qsizetype &chunk, qsizetype &offset)
    {
        if (offset == 0) {
            --chunk;
            offset = chunks.at(chunk).size() - 1;
        } else {
            --offset;
        }
    }

public:
    static constexpr qsizetype ChunkSize = 256;

    class const_iterator;
    class iterator;

    RecordList() = default;
    RecordList(std::initializer_list<T> records)
    {
        for (const T &record : records)
            append(record);
    }
    explicit RecordList(const QList<T> &records) { append(records); }
    RecordList(const RecordList &other)
        : m_chunks(other.m_chunks), m_starts(other.m_starts), m_size(other.m_size)
    {
    }
    RecordList(RecordList &&other) noexcept { swap(other); }
    RecordList &operator=(const RecordList &other)
    {
        if (this != &other) {
            RecordList copy(other);
            swap(copy);
        }
        return *this;
    }
    RecordList &operator=(RecordList &&other) noexcept
    {
        if (this != &other) {
            RecordList taken(std::move(other));
            swap(taken);
        }
        return *this;
    }
    // A reader's list taken over: its records are moved when it holds them
    // alone.
    RecordList &operator=(QList<T> &&records)
    {
        RecordList made;
        if (records.isDetached()) {
            for (T &record : records)
                made.append(std::move(record));
        } else {
            made.append(std::as_const(records));
        }
        records.clear();
        swap(made);
        return *this;
    }
    RecordList &operator=(const QList<T> &records)
    {
        RecordList made(records);
        swap(made);
        return *this;
    }
    RecordList &operator=(std::initializer_list<T> records)
    {
        RecordList made(records);
        swap(made);
        return *this;
    }

    void swap(RecordList &other) noexcept
    {
        m_chunks.swap(other.m_chunks);
        m_starts.swap(other.m_starts);
        std::swap(m_size, other.m_size);
        m_index.swap(other.m_index);
        m_touched.swap(other.m_touched);
        m_removedIds.swap(other.m_removedIds);
        std::swap(m_indexBuilt, other.m_indexBuilt);
        m_keyChunks.swap(other.m_keyChunks);
        m_chunkKeys.swap(other.m_chunkKeys);
        m_staleChunks.swap(other.m_staleChunks);
        std::swap(m_keyIndexBuilt, other.m_keyIndexBuilt);
    }

    QList<T> toList() const
    {
        QList<T> list;
        list.reserve(m_size);
        for (const Chunk &chunk : m_chunks)
            list.append(chunk);
        return list;
    }

    // ---- Size ----
    qsizetype size() const { return m_size; }
    qsizetype count() const { return m_size; }
    qsizetype length() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    bool empty() const { return m_size == 0; }
    void reserve(qsizetype) {}

    // ---- Reading ----
    const T &at(qsizetype i) const
    {
        const Place p = placeOf(i);
        return m_chunks.at(p.chunk).at(p.offset);
    }
    const T &operator[](qsizetype i) const { return at(i); }
    T value(qsizetype i) const { return i >= 0 && i < m_size ? at(i) : T(); }
    const T &first() const { return m_chunks.first().first(); }
    const T &last() const { return m_chunks.last().last(); }
    const T &constFirst() const { return first(); }
    const T &constLast() const { return last(); }
    const T &front() const { return first(); }
    const T &back() const { return last(); }

    // ---- Writing one record (copies its chunk when it is shared) ----
    T &operator[](qsizetype i) { return writable(placeOf(i)); }
    T &first() { return writable(Place{0, 0}); }
    T &last()
    {
        const int c = int(m_chunks.size()) - 1;
        return writable(Place{c, int(m_chunks.at(c).size()) - 1});
    }
    T &front() { return first(); }
    T &back() { return last(); }
    void replace(qsizetype i, const T &record) { (*this)[i] = record; }

    // ---- Adding and removing ----
    void append(const T &record) { emplaceBack(record); }
    void append(T &&record) { emplaceBack(std::move(record)); }
    void append(const QList<T> &records)
    {
        for (const T &record : records)
            append(record);
    }
    void append(const RecordList &records)
    {
        for (const T &record : records)
            append(record);
    }
    void push_back(const T &record) { append(record); }
    void push_back(T &&record) { append(std::move(record)); }
    RecordList &operator<<(const T &record)
    {
        append(record);
        return *this;
    }
    RecordList &operator+=(const T &record)
    {
        append(record);
        return *this;
    }
    template<typename... Args>
    T &emplaceBack(Args &&...args)
    {
        if (m_chunks.isEmpty() || m_chunks.constLast().size() >= ChunkSize) {
            m_starts.append(m_size);
            m_chunks.append(Chunk());
            m_chunks.last().reserve(ChunkSize);
        }
        Chunk &chunk = m_chunks.last();
        chunk.emplaceBack(std::forward<Args>(args)...);
        ++m_size;
        const Place p{int(m_chunks.size()) - 1, int(chunk.size()) - 1};
        markStale(p.chunk);
        noteAdded(p);
        return chunk.last();
    }

    void insert(qsizetype i, const T &record)
    {
        if (i >= m_size) {
            append(record);
            return;
        }
        const Place p = placeOf(i);
        chunkAt(p.chunk).insert(p.offset, record);
        ++m_size;
        for (qsizetype c = p.chunk + 1; c < m_starts.size(); ++c)
            ++m_starts[c];
        if (m_chunks.at(p.chunk).size() > 2 * ChunkSize)
            splitChunk(p.chunk);
        forgetIndex();
        forgetKeyIndex();
    }

    void removeAt(qsizetype i)
    {
        const Place p = placeOf(i);
        const bool keepIndex = m_indexBuilt && !m_chunks.at(p.chunk).isEmpty();
        if (keepIndex)
            unindex(p);
        Chunk &chunk = chunkAt(p.chunk);
        chunk.removeAt(p.offset);
        --m_size;
        for (qsizetype c = p.chunk + 1; c < m_starts.size(); ++c)
            --m_starts[c];
        if (chunk.isEmpty()) {
            m_chunks.removeAt(p.chunk);
            m_starts.removeAt(p.chunk);
            forgetIndex();
            forgetKeyIndex();
            return;
        }
        markStale(p.chunk);
        if (keepIndex)
            shiftIndexAfterRemoval(p);
    }
    void removeFirst() { removeAt(0); }
    void removeLast() { removeAt(m_size - 1); }
    T takeAt(qsizetype i)
    {
        T record = at(i);
        removeAt(i);
        return record;
    }

    // Removes every record the predicate holds for; chunks without one stay
    // shared. Returns how many went.
    template<typename Predicate>
    qsizetype removeIf(Predicate pred)
    {
        qsizetype removed = 0;
        for (qsizetype c = 0; c < m_chunks.size(); ++c) {
            const Chunk &chunk = m_chunks.at(c);
            if (std::none_of(chunk.cbegin(), chunk.cend(), pred))
                continue;
            removed += chunkAt(c).removeIf(pred);
            markStale(c);
        }
        if (removed > 0) {
            m_size -= removed;
            const qsizetype chunksBefore = m_chunks.size();
            dropEmptyChunks();
            forgetIndex();
            if (m_chunks.size() != chunksBefore)
                forgetKeyIndex();
        }
        return removed;
    }

    // Calls change on each record the predicate holds for; only those
    // records are written to, so other chunks stay shared. Returns how many.
    template<typename Predicate, typename Change>
    qsizetype changeWhere(Predicate pred, Change change)
    {
        qsizetype changed = 0;
        for (int c = 0; c < m_chunks.size(); ++c) {
            for (int o = 0; o < m_chunks.at(c).size(); ++o) {
                if (!pred(m_chunks.at(c).at(o)))
                    continue;
                change(writable(Place{c, o}));
                ++changed;
            }
        }
        return changed;
    }

    void clear()
    {
        RecordList empty;
        swap(empty);
    }

    // ---- Searching ----
    template<typename Predicate>
    qsizetype indexWhere(Predicate pred, qsizetype from = 0) const
    {
        for (qsizetype i = std::max<qsizetype>(from, 0); i < m_size;) {
            const Place p = placeOf(i);
            const Chunk &chunk = m_chunks.at(p.chunk);
            for (qsizetype o = p.offset; o < chunk.size(); ++o, ++i) {
                if (pred(chunk.at(o)))
                    return i;
            }
        }
        return -1;
    }
    template<typename Predicate>
    bool containsWhere(Predicate pred) const
    {
        return indexWhere(pred) >= 0;
    }

    // Position of the first record with this id, or -1; through the id hash.
    qsizetype indexOfId(int id) const
    {
        QMutexLocker locker(&m_indexMutex);
        const Place p = findIdLocked(id);
        return p.chunk < 0 ? -1 : m_starts.at(p.chunk) + p.offset;
    }
    const T *findId(int id) const
    {
        QMutexLocker locker(&m_indexMutex);
        const Place p = findIdLocked(id);
        return p.chunk < 0 ? nullptr : &m_chunks.at(p.chunk).at(p.offset);
    }
    T *findId(int id)
    {
        Place p;
        {
            QMutexLocker locker(&m_indexMutex);
            p = findIdLocked(id);
        }
        return p.chunk < 0 ? nullptr : &writable(p);
    }
    bool containsId(int id) const { return indexOfId(id) >= 0; }

    // Calls fn on each record whose booking_id is one of bookingIds, in list
    // order; only the chunks holding such records are read.
    template<typename Fn>
    void forEachOfBookings(const QSet<int> &bookingIds, Fn fn) const
    {
        static_assert(RecordKeys<T>::ByBooking, "the key hash of these records is not by booking");
        for (const int c : chunksWithKeys(bookingIds)) {
            for (const T &record : m_chunks.at(c)) {
                if (bookingIds.contains(record.booking_id))
                    fn(record);
            }
        }
    }
    template<typename Fn>
    void forEachOfBooking(int bookingId, Fn fn) const
    {
        forEachOfBookings(QSet<int>{bookingId}, fn);
    }
    QList<T> recordsOfBooking(int bookingId) const
    {
        QList<T> result;
        forEachOfBooking(bookingId, [&result](const T &record) { result.append(record); });
        return result;
    }
    // Calls fn on every record of the chunks holding a record under one of
    // these keys, in list order: all records under them, and others beside
    // them that fn must tell apart.
    template<typename Fn>
    void forEachNearKeys(const QSet<int> &keys, Fn fn) const
    {
        for (const int c : chunksWithKeys(keys)) {
            for (const T &record : m_chunks.at(c))
                fn(record);
        }
    }
    // Builds the key hash now rather than on the first look-up.
    void indexKeys() const { chunksWithKeys(QSet<int>()); }
    // Builds the id hash now rather than on the first look-up by id.
    void indexIds() const
    {
        QMutexLocker locker(&m_indexMutex);
        if (!m_indexBuilt)
            buildIndexLocked();
    }

    // ---- Sharing ----
    qsizetype chunkCount() const { return m_chunks.size(); }
    // How many of this list's chunks are held by `other` too.
    qsizetype sharedChunkCount(const RecordList &other) const
    {
        QSet<const T *> theirs;
        for (const Chunk &chunk : other.m_chunks)
            theirs.insert(chunk.constData());
        qsizetype shared = 0;
        for (const Chunk &chunk : m_chunks)
            shared += theirs.contains(chunk.constData()) ? 1 : 0;
        return shared;
    }

    bool operator==(const RecordList &other) const
    {
        return m_size == other.m_size && std::equal(begin(), end(), other.begin());
    }
    bool operator!=(const RecordList &other) const { return !(*this == other); }

    // ---- Iteration ----
    class const_iterator
    {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = T;
        using difference_type = qsizetype;
        using pointer = const T *;
        using reference = const T &;

        const_iterator() = default;
        const T &operator*() const { return m_chunks->at(m_chunk).at(m_offset); }
        const T *operator->() const { return &**this; }
        const_iterator &operator++()
        {
            stepForward(*m_chunks, m_chunk, m_offset);
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        const_iterator &operator--()
        {
            stepBack(*m_chunks, m_chunk, m_offset);
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator before = *this;
            --*this;
            return before;
        }
        bool operator==(const const_iterator &o) const
        {
            return m_chunk == o.m_chunk && m_offset == o.m_offset;
        }
        bool operator!=(const const_iterator &o) const { return !(*this == o); }

    private:
        friend class RecordList;
        const_iterator(const QList<Chunk> *chunks, qsizetype chunk, qsizetype offset)
            : m_chunks(chunks), m_chunk(chunk), m_offset(offset)
        {
        }
        const QList<Chunk> *m_chunks = nullptr;
        qsizetype m_chunk = 0;
        qsizetype m_offset = 0;
    };

    // Reaching a record through it copies that record's chunk when shared;
    // walking the whole list this way copies every shared chunk.
    class iterator
    {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = T;
        using difference_type = qsizetype;
        using pointer = T *;
        using reference = T &;

        iterator() = default;
        T &operator*() const { return m_list->writable(Place{int(m_chunk), int(m_offset)}); }
        T *operator->() const { return &**this; }
        iterator &operator++()
        {
            stepForward(m_list->m_chunks, m_chunk, m_offset);
            return *this;
        }
        iterator operator++(int)
        {
            iterator before = *this;
            ++*this;
            return before;
        }
        iterator &operator--()
        {
            stepBack(m_list->m_chunks, m_chunk, m_offset);
            return *this;
        }
        iterator operator--(int)
        {
            iterator before = *this;
            --*this;
            return before;
        }
        bool operator==(const iterator &o) const
        {
            return m_chunk == o.m_chunk && m_offset == o.m_offset;
        }
        bool operator!=(const iterator &o) const { return !(*this == o); }

    private:
        friend class RecordList;
        iterator(RecordList *list, qsizetype chunk, qsizetype offset)
            : m_list(list), m_chunk(chunk), m_offset(offset)
        {
        }
        RecordList *m_list = nullptr;
        qsizetype m_chunk = 0;
        qsizetype m_offset = 0;
    };

    const_iterator begin() const { return const_iterator(&m_chunks, 0, 0); }
    const_iterator end() const { return const_iterator(&m_chunks, m_chunks.size(), 0); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }
    iterator begin() { return iterator(this, 0, 0); }
    iterator end() { return iterator(this, m_chunks.size(), 0); }

private:
    struct Place {
        int chunk = -1;
        int offset = 0;
    };
    // Places written to since the hash was last brought up to date; more
    // than this are folded into it.
    static constexpr int TouchedLimit = 64;

    Place placeOf(qsizetype i) const
    {
        Q_ASSERT(i >= 0 && i < m_size);
        // Chunks are full unless records were removed from them.
        qsizetype c = std::min<qsizetype>(i / ChunkSize, m_chunks.size() - 1);
        if (m_starts.at(c) > i || m_starts.at(c) + m_chunks.at(c).size() <= i) {
            const auto next = std::upper_bound(m_starts.cbegin(), m_starts.cend(), i);
            c = (next - m_starts.cbegin()) - 1;
        }
        return Place{int(c), int(i - m_starts.at(c))};
    }

    Chunk &chunkAt(qsizetype c) { return m_chunks[c]; }

    T &writable(Place p)
    {
        markStale(p.chunk);
        if (m_indexBuilt) {
            if (m_touched.size() >= TouchedLimit)
                foldTouched();
            m_touched.append(p);
        }
        return m_chunks[p.chunk][p.offset];
    }

    void splitChunk(qsizetype c)
    {
        Chunk &full = chunkAt(c);
        Chunk tail = full.mid(ChunkSize);
        full.resize(ChunkSize);
        m_chunks.insert(c + 1, std::move(tail));
        m_starts.insert(c + 1, m_starts.at(c) + ChunkSize);
    }

    void dropEmptyChunks()
    {
        QList<Chunk> kept;
        QList<qsizetype> starts;
        qsizetype start = 0;
        for (const Chunk &chunk : std::as_const(m_chunks)) {
            if (chunk.isEmpty())
                continue;
            kept.append(chunk);
            starts.append(start);
            start += chunk.size();
        }
        m_chunks.swap(kept);
        m_starts.swap(starts);
    }

    // ---- Key hash (mutations run with the list to themselves) ----
    void markStale(int chunk)
    {
        if (m_keyIndexBuilt)
            m_staleChunks.insert(chunk);
    }

    void forgetKeyIndex()
    {
        m_keyIndexBuilt = false;
        m_keyChunks.clear();
        m_chunkKeys.clear();
        m_staleChunks.clear();
    }

    // The keys of the chunk's records, each once, ascending.
    QList<int> keysOfChunk(int c) const
    {
        QList<int> keys;
        for (const T &record : m_chunks.at(c))
            RecordKeys<T>::of(record, [&keys](int key) { keys.append(key); });
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        return keys;
    }

    void indexChunkLocked(int c) const
    {
        QList<int> &keys = m_chunkKeys[c];
        for (const int key : std::as_const(keys)) {
            const auto it = m_keyChunks.find(key);
            if (it == m_keyChunks.end())
                continue;
            it->second.removeOne(c);
            if (it->second.isEmpty())
                m_keyChunks.erase(it);
        }
        keys = keysOfChunk(c);
        for (const int key : std::as_const(keys)) {
            KeyChunks &chunks = m_keyChunks[key];
            chunks.insert(std::lower_bound(chunks.begin(), chunks.end(), c), c);
        }
    }

    // The chunks holding records under these keys, ascending.
    QList<int> chunksWithKeys(const QSet<int> &keys) const
    {
        QMutexLocker locker(&m_indexMutex);
        if (!m_keyIndexBuilt) {
            m_keyChunks.clear();
            m_chunkKeys.clear();
            m_staleChunks.clear();
            m_chunkKeys.resize(m_chunks.size());
            qsizetype listed = 0;
            for (int c = 0; c < m_chunks.size(); ++c) {
                m_chunkKeys[c] = keysOfChunk(c);
                listed += m_chunkKeys.at(c).size();
            }
            // Chunks come in ascending order.
            m_keyChunks.reserve(size_t(listed));
            for (int c = 0; c < m_chunks.size(); ++c) {
                for (const int key : std::as_const(m_chunkKeys.at(c)))
                    m_keyChunks[key].append(c);
            }
            m_keyIndexBuilt = true;
        } else if (!m_staleChunks.empty()) {
            m_chunkKeys.resize(m_chunks.size());
            for (const int c : std::as_const(m_staleChunks))
                indexChunkLocked(c);
            m_staleChunks.clear();
        }
        QList<int> chunks;
        for (const int key : keys) {
            const auto found = m_keyChunks.find(key);
            if (found == m_keyChunks.cend())
                continue;
            for (const int c : found->second)
                chunks.append(c);
        }
        std::sort(chunks.begin(), chunks.end());
        chunks.erase(std::unique(chunks.begin(), chunks.end()), chunks.end());
        return chunks;
    }

    // ---- Id hash (mutations run with the list to themselves) ----
    void forgetIndex()
    {
        m_indexBuilt = false;
        m_index.clear();
        m_touched.clear();
        m_removedIds.clear();
    }

    // Takes the ids now held at the written places into the hash.
    void foldTouched()
    {
        for (const Place &t : std::as_const(m_touched)) {
            if (!isPlace(t))
                continue;
            const int id = m_chunks.at(t.chunk).at(t.offset).id;
            const auto it = m_index.find(id);
            if (it == m_index.cend() || !holds(it->second, id)
                || m_starts.at(it->second.chunk) + it->second.offset > m_starts.at(t.chunk) + t.offset)
                m_index.insert_or_assign(id, t);
        }
        m_touched.clear();
    }

    void noteAdded(Place p)
    {
        if (!m_indexBuilt)
            return;
        const int id = m_chunks.at(p.chunk).at(p.offset).id;
        const auto it = m_index.find(id);
        if (it == m_index.cend() || !holds(it->second, id))
            m_index.insert_or_assign(id, p);
        // Its id may still be set through the reference handed back.
        writable(p);
    }

    void unindex(Place p)
    {
        const int id = m_chunks.at(p.chunk).at(p.offset).id;
        const auto it = m_index.find(id);
        if (it != m_index.cend() && it->second.chunk == p.chunk && it->second.offset == p.offset) {
            m_index.erase(it);
            m_removedIds.insert(id);
        }
        m_touched.removeIf([p](Place t) { return t.chunk == p.chunk && t.offset == p.offset; });
    }

    // The records behind p in its chunk moved up by one.
    void shiftIndexAfterRemoval(Place p)
    {
        const Chunk &chunk = m_chunks.at(p.chunk);
        for (int o = p.offset; o < chunk.size(); ++o) {
            const auto it = m_index.find(chunk.at(o).id);
            if (it != m_index.end() && it->second.chunk == p.chunk && it->second.offset == o + 1)
                it->second.offset = o;
        }
        for (Place &t : m_touched) {
            if (t.chunk == p.chunk && t.offset > p.offset)
                --t.offset;
        }
    }

    bool isPlace(Place p) const
    {
        return p.chunk >= 0 && p.chunk < m_chunks.size() && p.offset < m_chunks.at(p.chunk).size();
    }
    bool holds(Place p, int id) const
    {
        return isPlace(p) && m_chunks.at(p.chunk).at(p.offset).id == id;
    }

    void buildIndexLocked() const
    {
        m_index.clear();
        m_index.reserve(size_t(m_size));
        m_touched.clear();
        m_removedIds.clear();
        for (int c = 0; c < m_chunks.size(); ++c) {
            const Chunk &chunk = m_chunks.at(c);
            for (int o = 0; o < chunk.size(); ++o) {
                const int id = chunk.at(o).id;
                m_index.emplace(id, Place{c, o}); // the first in list order stays
            }
        }
        m_indexBuilt = true;
    }

    Place findIdLocked(int id) const
    {
        if (!m_indexBuilt)
            buildIndexLocked();
        Place found;
        qsizetype foundAt = -1;
        const auto it = m_index.find(id);
        if (it != m_index.cend() && holds(it->second, id)) {
            found = it->second;
            foundAt = m_starts.at(found.chunk) + found.offset;
        }
        // A record written through non-const access may have taken the id;
        // the first in list order wins, as with a scan.
        for (const Place &t : std::as_const(m_touched)) {
            if (!holds(t, id))
                continue;
            const qsizetype at = m_starts.at(t.chunk) + t.offset;
            if (foundAt < 0 || at < foundAt) {
                found = t;
                foundAt = at;
            }
        }
        // A removed record may have shared its id with another one.
        if (foundAt < 0 && m_removedIds.erase(id) > 0) {
            for (int c = 0; c < m_chunks.size() && foundAt < 0; ++c) {
                const Chunk &chunk = m_chunks.at(c);
                for (int o = 0; o < chunk.size(); ++o) {
                    if (chunk.at(o).id == id) {
                        found = Place{c, o};
                        foundAt = 0;
                        break;
                    }
                }
            }
        }
        if (foundAt >= 0 && (it == m_index.cend() || it->second.chunk != found.chunk || it->second.offset != found.offset))
            m_index.insert_or_assign(id, found);
        return found;
    }

    QList<Chunk> m_chunks;
    QList<qsizetype> m_starts; // position of each chunk's first record
    qsizetype m_size = 0;

    mutable QMutex m_indexMutex;
    // Standard containers: a QHash insert that runs out of memory ends the
    // program (it is noexcept), and these grow while a file is loaded.
    mutable std::unordered_map<int, Place> m_index;
    mutable QList<Place> m_touched; // places written since the hash was built
    mutable std::unordered_set<int> m_removedIds; // ids whose indexed record was removed
    mutable bool m_indexBuilt = false;

    // Most keys lie in one chunk or two: no allocation of their own.
    using KeyChunks = QVarLengthArray<int, 2>;
    mutable std::unordered_map<int, KeyChunks> m_keyChunks; // key -> chunks, ascending
    mutable QList<QList<int>> m_chunkKeys; // chunk -> keys it is indexed under
    mutable std::unordered_set<int> m_staleChunks; // chunks changed since they were indexed
    mutable bool m_keyIndexBuilt = false;
};
