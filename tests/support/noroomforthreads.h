#pragma once

#include <QFile>

#include <thread>

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

// An address-space limit that leaves no room for another thread's stack,
// as when memory runs short: a thread cannot be created, while a small
// allocation still finds room on the heap. Lifted again when it goes.
// Meanwhile a new thread asks for a stack larger than those the C library
// keeps from ended threads for reuse, so it needs a fresh one.
class NoRoomForThreads
{
public:
    // `room`: what may still be mapped, well below a thread's stack.
    explicit NoRoomForThreads(rlim_t room = rlim_t(64) << 20)
    {
        pthread_getattr_default_np(&m_defaults);
        pthread_attr_getstacksize(&m_defaults, &m_stackSize);
        pthread_attr_t larger;
        pthread_getattr_default_np(&larger);
        pthread_attr_setstacksize(&larger, std::size_t(256) << 20);
        const bool stackSet = pthread_setattr_default_np(&larger) == 0;
        pthread_attr_destroy(&larger);
        getrlimit(RLIMIT_AS, &m_before);
        rlimit capped = m_before;
        capped.rlim_cur = mappedNow() + room;
        m_set = stackSet && mappedNow() > 0 && setrlimit(RLIMIT_AS, &capped) == 0;
    }
    ~NoRoomForThreads()
    {
        setrlimit(RLIMIT_AS, &m_before);
        pthread_attr_setstacksize(&m_defaults, m_stackSize);
        pthread_setattr_default_np(&m_defaults);
        pthread_attr_destroy(&m_defaults);
    }
    NoRoomForThreads(const NoRoomForThreads &) = delete;
    NoRoomForThreads &operator=(const NoRoomForThreads &) = delete;

    // The limit is set and a thread cannot be started under it.
    bool holds() const
    {
        if (!m_set)
            return false;
        try {
            std::thread([] {}).join();
            return false;
        } catch (const std::system_error &) {
            return true;
        }
    }

private:
    static rlim_t mappedNow()
    {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return 0;
        return rlim_t(statm.readAll().split(' ').value(0).toULongLong()) * rlim_t(sysconf(_SC_PAGESIZE));
    }

    rlimit m_before {};
    pthread_attr_t m_defaults {};
    std::size_t m_stackSize = 0;
    bool m_set = false;
};
