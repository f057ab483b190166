/*
 * Passes filled rows from one producing thread to one reader. Blocks circulate between a free and
 * a ready queue under one mutex, and a block taken from a queue belongs to its taker alone, so
 * rows are filled and read without the lock.
 */
#include "storage/sqliterowfeed.h"

RowFeed::RowFeed(std::size_t rows, std::size_t columns, Fill fill)
    : m_rows(rows), m_columns(columns), m_fill(std::move(fill))
{
    for (Block &block : m_blocks) {
        block.values.resize(BlockRows * m_columns);
        m_free.push_back(&block);
    }
    m_maker = std::thread([this] { make(); });
}

RowFeed::~RowFeed()
{
    {
        // Set under the mutex, so the maker cannot test the flag, miss the wake-up and sleep on,
        // which would hang the join.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_maker.join();
}

void RowFeed::make()
{
    for (std::size_t first = 0; first < m_rows; first += BlockRows) {
        Block *block = nullptr;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stop || !m_free.empty(); });
            if (m_stop)
                return;
            block = m_free.front();
            m_free.pop_front();
        }
        // The last block may be short: 600 rows give blocks of 256, 256 and 88.
        block->rows = std::min(BlockRows, m_rows - first);
        for (std::size_t r = 0; r < block->rows; ++r)
            m_fill(first + r, block->values.data() + r * m_columns);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ready.push_back(block);
        }
        m_changed.notify_all();
    }
}

const BoundValue *RowFeed::next(std::size_t &rows)
{
    if (m_current) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_free.push_back(m_current);
        }
        m_changed.notify_all();
        m_current = nullptr;
    }
    rows = 0;
    // Checked before waiting: after the last row, or with no rows at all, no block will come and
    // the wait would not end.
    if (m_taken == m_rows)
        return nullptr;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_ready.empty(); });
        m_current = m_ready.front();
        m_ready.pop_front();
    }
    rows = m_current->rows;
    m_taken += rows;
    return m_current->values.data();
}
