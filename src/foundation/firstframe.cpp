/*
 * Keeps two process-wide counts, of frames awaited and of frames being drawn, which threads can
 * change and query without a lock.
 */
#include "foundation/firstframe.h"

#include <atomic>

namespace {

// A count that never goes below none.
class Count
{
public:
    void add() { m_count.fetch_add(1, std::memory_order_acq_rel); }
    void takeOne()
    {
        int now = m_count.load(std::memory_order_acquire);
        // A failed exchange loads the current value into now, so the test against zero is repeated
        // before each try and the count cannot drop below it.
        while (now > 0 && !m_count.compare_exchange_weak(now, now - 1, std::memory_order_acq_rel)) {
        }
    }
    bool any() const { return m_count.load(std::memory_order_acquire) > 0; }

private:
    std::atomic<int> m_count{0};
};

Count s_awaited;
Count s_drawing;

} // namespace

void FirstFrame::awaited() { s_awaited.add(); }
void FirstFrame::drawn() { s_awaited.takeOne(); }
bool FirstFrame::pending() { return s_awaited.any(); }

void FirstFrame::drawingBegun() { s_drawing.add(); }
void FirstFrame::drawingEnded() { s_drawing.takeOne(); }
bool FirstFrame::beingDrawn() { return s_drawing.any(); }
