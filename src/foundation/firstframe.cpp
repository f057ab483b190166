#include "foundation/firstframe.h"

#include <atomic>

namespace {

std::atomic<int> s_awaited{0};
std::atomic<int> s_drawing{0};

} // namespace

void FirstFrame::awaited()
{
    s_awaited.fetch_add(1, std::memory_order_acq_rel);
}

void FirstFrame::drawn()
{
    int awaited = s_awaited.load(std::memory_order_acquire);
    while (awaited > 0 && !s_awaited.compare_exchange_weak(awaited, awaited - 1, std::memory_order_acq_rel)) {
    }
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
    int drawing = s_drawing.load(std::memory_order_acquire);
    while (drawing > 0 && !s_drawing.compare_exchange_weak(drawing, drawing - 1, std::memory_order_acq_rel)) {
    }
}

bool FirstFrame::beingDrawn()
{
    return s_drawing.load(std::memory_order_acquire) > 0;
}
