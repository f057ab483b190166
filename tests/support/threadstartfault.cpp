/*
 * Takes the place of pthread_create and counts down to the creation that is to fail; the others go
 * to the real function. arm() starts the countdown, disarm() ends it and tells whether it struck.
 */
#include "support/threadstartfault.h"

#include <atomic>
#include <cerrno>

#include <dlfcn.h>
#include <pthread.h>

namespace {

using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);

// Looked up before main, so that no failing allocation meets the lookup.
const Create realCreate = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));

std::atomic<long> countdown{-1};
std::atomic<bool> onward{false};
std::atomic<bool> fired{false};
std::atomic<long> created{0};

bool failsNow()
{
    ++created;
    if (countdown.load() < 0)
        return false;
    if (fired.load() && onward.load())
        return true;
    // fetch_sub gives the value before the subtraction: armed with 2, three calls see 2, 1 and 0,
    // and the third fails.
    if (countdown.fetch_sub(1) != 0)
        return false;
    fired = true;
    return true;
}

} // namespace

extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*start)(void *), void *arg)
{
    if (failsNow())
        return EAGAIN;
    return realCreate(thread, attr, start, arg);
}

void ThreadStartFault::arm(long n, Kind kind)
{
    fired = false;
    onward = kind == Kind::FromThenOn;
    countdown = n;
}

bool ThreadStartFault::disarm()
{
    countdown = -1;
    return fired.exchange(false);
}

long ThreadStartFault::attempts()
{
    return created.load();
}
