#include "foundation/firstframe.h"

#include <atomic>

namespace {

std::atomic<bool> s_pending{false};

} // namespace

void FirstFrame::awaited()
{
    s_pending.store(true, std::memory_order_release);
}

void FirstFrame::drawn()
{
    s_pending.store(false, std::memory_order_release);
}

bool FirstFrame::pending()
{
    return s_pending.load(std::memory_order_acquire);
}
