#pragma once

#include <QHash>
#include <QList>

#include <algorithm>
#include <limits>

// Where each id of a list stands in it: the position of the first item with
// that id, -1 for one that is not there. A house numbers its records one
// after another, so the ids of a list lie close together and a flat table
// from the smallest to the largest answers without hashing; ids spread far
// apart go to a hash instead.
class IdSlots
{
public:
    IdSlots() = default;

    // `idOf(item)` gives an item's id; the list is walked twice.
    template<typename List, typename IdOf>
    IdSlots(const List &list, IdOf idOf)
    {
        qsizetype count = 0;
        int low = std::numeric_limits<int>::max();
        int high = std::numeric_limits<int>::min();
        for (const auto &item : list) {
            const int id = idOf(item);
            low = std::min(low, id);
            high = std::max(high, id);
            ++count;
        }
        m_size = count;
        if (count == 0)
            return;
        const qint64 span = qint64(high) - qint64(low) + 1;
        qsizetype at = 0;
        if (span <= 4 * qint64(count) + 64) {
            m_low = low;
            m_flat.fill(-1, qsizetype(span));
            for (const auto &item : list) {
                int &slot = m_flat[qsizetype(qint64(idOf(item)) - low)];
                if (slot < 0)
                    slot = int(at);
                ++at;
            }
            return;
        }
        m_hashed = true;
        m_hash.reserve(count);
        for (const auto &item : list) {
            const int id = idOf(item);
            if (!m_hash.contains(id))
                m_hash.insert(id, at);
            ++at;
        }
    }

    explicit IdSlots(const QList<int> &ids)
        : IdSlots(ids, [](int id) { return id; })
    {
    }

    qsizetype slotOf(int id) const
    {
        if (m_hashed)
            return m_hash.value(id, -1);
        const qint64 at = qint64(id) - m_low;
        return at >= 0 && at < m_flat.size() ? m_flat.at(qsizetype(at)) : -1;
    }
    bool contains(int id) const { return slotOf(id) >= 0; }
    // Items in the list the slots were made of, repeated ids included.
    qsizetype size() const { return m_size; }

private:
    QList<int> m_flat; // by id - m_low
    int m_low = 0;
    bool m_hashed = false;
    QHash<int, qsizetype> m_hash;
    qsizetype m_size = 0;
};
