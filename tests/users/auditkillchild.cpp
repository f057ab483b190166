// Makes audited actions from several threads, the way the server's handlers
// do, and prints the marker of each one whose entry the journal holds, until
// it is killed.

#include "users/auditlogger.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    // The parent's name, so both see the same trail.
    QCoreApplication::setApplicationName(QString::fromLocal8Bit(argv[1]));
    QStandardPaths::setTestModeEnabled(true);
    const int base = QByteArray(argv[2]).toInt();
    const int count = QByteArray(argv[3]).toInt();
    AuditLogger &logger = AuditLogger::instance();
    std::printf("ready\n");
    std::fflush(stdout);

    constexpr int Threads = 4;
    std::mutex out;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back(QThread::create([&, t] {
            for (int i = t; i < count; i += Threads) {
                const int marker = base + i;
                logger.logForUser(AuditAction::Create, AuditEntity::Booking, marker, QStringLiteral("Kill"),
                                  QStringLiteral("Eintrag %1").arg(marker), QStringLiteral("api"), 0);
                if (!logger.waitForJournal(logger.ticket()))
                    continue;
                // Now and then the file is rewritten, so kills land in it too.
                if (i % 16 == 0)
                    logger.flushPending();
                std::lock_guard<std::mutex> lock(out);
                std::printf("acked %d\n", marker);
                std::fflush(stdout);
            }
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        thread->wait();
    std::printf("done\n");
    std::fflush(stdout);
    // Waits for the kill.
    for (;;)
        QThread::sleep(1);
}
