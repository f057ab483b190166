#pragma once

#include <QHash>

#include <utility>

// The cells of the shown records of a RecordTableModel, built when the view
// first asks. refresh() rebuilds a cached row and says whether it differs,
// so a change that leaves a row's cells alone does not reach the view.
template<typename Row>
class RecordRowCache
{
public:
    template<typename Build>
    const Row &get(int id, const Build &build)
    {
        auto it = m_rows.find(id);
        if (it == m_rows.end())
            it = m_rows.insert(id, build(id));
        return *it;
    }

    template<typename Build>
    bool refresh(int id, const Build &build)
    {
        const auto it = m_rows.find(id);
        // Never shown: built when the view asks.
        if (it == m_rows.end())
            return false;
        Row row = build(id);
        if (row == *it)
            return false;
        *it = std::move(row);
        return true;
    }

    void forget(int id) { m_rows.remove(id); }
    void clear() { m_rows.clear(); }

private:
    QHash<int, Row> m_rows;
};
