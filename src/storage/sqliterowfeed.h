#pragma once

#include "storage/sqlitebound.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Makes the bound values of a table's rows on a thread of its own while the
// connection steps the rows before them: putting a record into values costs
// about half as much as SQLite's insert, so the two overlap instead of
// adding up. The rows come in blocks through a short queue, and used blocks
// go back to the maker, so their text buffers are reused and at most a few
// blocks exist at once.
class RowFeed
{
public:
    // fill(row, values) puts row `row` into `columns` values.
    using Fill = std::function<void(std::size_t row, BoundValue *values)>;

    RowFeed(std::size_t rows, std::size_t columns, Fill fill);
    // Stops the maker if the rows were not all taken, and waits for it.
    ~RowFeed();
    RowFeed(const RowFeed &) = delete;
    RowFeed &operator=(const RowFeed &) = delete;

    // The values of the next rows, row after row, with their number in
    // `rows`; nullptr after the last one. They stay as they are until the
    // next call.
    const BoundValue *next(std::size_t &rows);

private:
    struct Block {
        std::vector<BoundValue> values;
        std::size_t rows = 0;
    };

    void make();

    static constexpr std::size_t BlockRows = 256;
    static constexpr std::size_t BlockCount = 4;

    const std::size_t m_rows;
    const std::size_t m_columns;
    const Fill m_fill;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Block *> m_ready; // filled, in row order
    std::deque<Block *> m_free;
    bool m_stop = false;
    Block m_blocks[BlockCount];

    Block *m_current = nullptr; // the block being read, with the reader only
    std::size_t m_taken = 0;
    std::thread m_maker;
};
