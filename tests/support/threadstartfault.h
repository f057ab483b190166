#pragma once

#include <QString>

// Thread creation that fails on demand, for the test children that link
// the threadstartfault library: it takes the place of pthread_create in the
// whole program, so Qt's threads and the standard library's fail alike, as
// they do when the address space or the process's limit runs out.
namespace ThreadStartFault {

enum class Kind {
    Once,       // the one creation fails
    FromThenOn, // it and every one after it fail
};

// The n-th thread creation from now (0: the next one) fails with EAGAIN.
void arm(long n, Kind kind);
// Ends the failures; true when a creation failed since arm().
bool disarm();
// Thread creations since the program started, failed ones included.
long attempts();

struct Walk {
    long creations = 0; // thread creations walked
    long runs = 0;      // runs with a failed creation, all held
    long refused = 0;   // of them refused with the reason
    QString fault;      // what went wrong in the run that did not hold
};

// Runs `run(refused, fired)` with the n-th thread creation failing, once
// and from then on, for every n until a run creates no more threads. The
// run disarms where the part under test ends, says whether a creation
// failed in it and whether it refused, and returns what went wrong.
template<typename Run>
Walk walk(Run run)
{
    Walk walked;
    for (;; ++walked.creations) {
        bool any = false;
        for (const Kind kind : {Kind::Once, Kind::FromThenOn}) {
            bool refused = false;
            bool fired = false;
            arm(walked.creations, kind);
            const QString fault = run(refused, fired);
            disarm();
            if (!fault.isEmpty()) {
                walked.fault = QStringLiteral("thread creation %1 failing %2: %3")
                                   .arg(walked.creations)
                                   .arg(kind == Kind::Once ? QStringLiteral("once") : QStringLiteral("from then on"), fault);
                return walked;
            }
            if (!fired)
                break;
            any = true;
            ++walked.runs;
            walked.refused += refused ? 1 : 0;
        }
        if (!any)
            break;
    }
    if (walked.creations == 0)
        walked.fault = QStringLiteral("no thread was started");
    return walked;
}

// The walk's figures for the parent's log, or its fault.
inline QString report(const Walk &walked)
{
    return walked.fault.isEmpty() ? QStringLiteral("%1 thread creations walked, %2 runs held, %3 of them refused")
                                        .arg(walked.creations)
                                        .arg(walked.runs)
                                        .arg(walked.refused)
                                  : walked.fault;
}

} // namespace ThreadStartFault
