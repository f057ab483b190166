#include "foundation/firstframe.h"

#include <atomic>

namespace {

std::atomic<int> s_awaited{0};
std::atomic<int> s_drawing{0};

// One off the count, which never goes below none.
void takeOne(std::atomic<int> &count)
{
    int now = count.load(std::memory_order_acquire);
    while (now > 0 && !count.compare_exchange_weak(now, now - 1, std::memory_order_acq_rel)) {
    }
}

} // namespace

void FirstFrame::awaited()
{
    s_awaited.fetch_add(1, std::memory_order_acq_rel);
}

void FirstFrame::drawn()
{
    takeOne(s_awaited);
}

bool FirstFrame::pending()
{
    return s_awaited.load(std::memory_order_acquire) > 0;
}

void FirstFrame::drawingBegun()
{
    s_drawing.fetch_add(1, std::memory_order_acq_rel);
}

void FirstFrame::drawingEnded()
{
    takeOne(s_drawing);
}

bool FirstFrame::beingDrawn()
{
    return s_drawing.load(std::memory_order_acquire) > 0;
}
