#pragma once

#include <QHash>
#include <QList>

// The records of one kind as a list read them last: each id once (the
// first wins), in the order read, and found again by id for the cells.
template<typename Record>
class RecordSnapshot
{
public:
    const QList<int> &ids() const { return m_ids; }
    const Record *find(int id) const
    {
        const auto it = m_byId.constFind(id);
        return it == m_byId.cend() ? nullptr : &*it;
    }
    template<typename Range>
    void assign(const Range &records)
    {
        assign(records, [](const Record &) { return true; });
    }
    // Only the records `keep` takes.
    template<typename Range, typename Keep>
    void assign(const Range &records, const Keep &keep)
    {
        clear();
        for (const Record &record : records) {
            if (!keep(record) || m_byId.contains(record.id))
                continue;
            m_ids.append(record.id);
            m_byId.insert(record.id, record);
        }
    }
    void clear()
    {
        m_ids.clear();
        m_byId.clear();
    }

private:
    QList<int> m_ids;
    QHash<int, Record> m_byId;
};
