#include "foundation/freedmemory.h"

#include "foundation/workthreads.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <atomic>
#include <cerrno>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

std::atomic<bool> running{false};
std::atomic<bool> askedAgain{false};
std::atomic<FreedMemory::Trim> trim{nullptr};

void giveBackHere()
{
    if (const FreedMemory::Trim instead = trim.load()) {
        instead();
        return;
    }
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void startGiving()
{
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

// A thread gets the priority of the one that starts it. The hand-back holds
// the allocator's locks, the window's among them: started from a thread that
// gives way to others (a save's), it would keep the window waiting for as
// long as that thread waits for the processor.
bool belowTheProgramsPriority()
{
#ifdef Q_OS_LINUX
    errno = 0;
    const int here = getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
    const int program = getpriority(PRIO_PROCESS, id_t(getpid()));
    return errno == 0 && here > program;
#else
    return false;
#endif
}

} // namespace

void FreedMemory::giveBack()
{
    askedAgain = true;
    if (running.exchange(true))
        return; // the running one goes round once more
    QCoreApplication *const app = QCoreApplication::instance();
    if (app && belowTheProgramsPriority() && QMetaObject::invokeMethod(app, &startGiving, Qt::QueuedConnection))
        return;
    startGiving();
}

void FreedMemory::setTrimForTest(Trim instead)
{
    trim = instead;
}
