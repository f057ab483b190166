#pragma once

// A test's child program run under a cap of address space (prlimit), as a
// house short of memory would run it.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#if !defined(QUELMONT_ASAN)
#if defined(__SANITIZE_ADDRESS__)
#define QUELMONT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUELMONT_ASAN 1
#endif
#endif
#endif

namespace TestSupport {

struct CappedRun {
    bool ended = false; // started, finished in time and not crashed
    int exitCode = -1;
    QString output;     // its standard output, or why it did not end
    QString errors;     // its standard error
};

// The sanitiser reserves terabytes of shadow memory, so no cap can stand
// beside it there; what the child says is still checked.
inline CappedRun runUnderAddressCap(const QString &program, const QStringList &args, qint64 capMegabytes,
                                    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess child;
    child.setProcessEnvironment(environment);
#ifdef QUELMONT_ASAN
    Q_UNUSED(capMegabytes);
    child.start(program, args);
#else
    child.start(QStringLiteral("prlimit"),
                QStringList{QStringLiteral("--as=%1").arg(capMegabytes * 1024 * 1024), program} + args);
#endif
    CappedRun run;
    if (!child.waitForStarted()) {
        run.output = QStringLiteral("prlimit is missing");
        return run;
    }
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        run.output = QStringLiteral("did not finish");
        return run;
    }
    run.errors = QString::fromUtf8(child.readAllStandardError());
    if (child.exitStatus() != QProcess::NormalExit) {
        run.output = QStringLiteral("crashed: ") + run.errors.right(2000);
        return run;
    }
    run.ended = true;
    run.exitCode = child.exitCode();
    run.output = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    return run;
}

} // namespace TestSupport
