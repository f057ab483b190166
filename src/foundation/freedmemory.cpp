#include "foundation/freedmemory.h"

#include "foundation/workthreads.h"

#include <atomic>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

std::atomic<bool> running{false};
std::atomic<bool> askedAgain{false};

void giveBackHere()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

void FreedMemory::giveBack()
{
    askedAgain = true;
    if (running.exchange(true))
        return; // the running one goes round once more
    const auto work = [] {
        // Once more when asked between the last round and the flag going down.
        do {
            while (askedAgain.exchange(false))
                giveBackHere();
            running = false;
        } while (askedAgain && !running.exchange(true));
    };
    std::thread thread;
    if (WorkThreads::tryStart(thread, work))
        thread.detach();
    else
        running = false;
}
