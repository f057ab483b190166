// The program's memory once its start is over: the main window built as
// the program builds it, the data file read and handed to the window, the
// calendar drawn, the start-up work done (the document upkeep, the linked
// older file's look) and the event loop idle; then once more after a save
// of the house. Each start runs in a process of its own, so that one
// start's memory does not count in the next: a house of one room (the
// window alone) and the ten-year house (bench/tenyearfixture.h), each calm
// and with 8 cores busy (every core on a smaller machine). The limit: the resident size of the
// idle ten-year house at most 1.2 x its data file. "--detail" also prints
// where the memory lies and what the allocator holds free.

#include "benchmain.h"
#include "benchhome.h"
#include "benchtiming.h"
#include "tenyearfixture.h"

#include "app/appcontext.h"
#include "app/mainwindow.h"
#include "app/settingssecretcodec.h"
#include "app/startup.h"
#include "app/windowstart.h"
#include "calendar_ui/calendarview.h"
#include "foundation/localtimezone.h"
#include "model/datastore.h"
#include "persistence/jsonpersistence.h"
#include "session/documentupkeeprunner.h"
#include "session/housefile.h"
#include "ui/promptanswers.h"
#include "users/auditlogger.h"
#include "users/user.h"
#include "users/usermanager.h"
#include "users/usersession.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <malloc.h>

// Named: the benches are compiled together.
namespace IdleMemory {

using BenchTiming::spin;

const QString kUser = QStringLiteral("chefin");
const QString kPassword = QStringLiteral("Hotel-Passwort-1");
constexpr double kLimit = 1.2;
// From the window built to idle: past the upkeep (3 s) and the linked
// older file's look (8 s).
constexpr int kSettleMs = 10000;

struct Figures {
    qint64 rssKiB = -1;
    qint64 pssKiB = -1;
    qint64 anonKiB = -1;
};

// The sums of /proc/self/smaps_rollup in KiB.
Figures ownFigures()
{
    Figures figures;
    QFile rollup(QStringLiteral("/proc/self/smaps_rollup"));
    if (!rollup.open(QIODevice::ReadOnly | QIODevice::Text))
        return figures;
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts.at(0) == "Rss:")
            figures.rssKiB = parts.at(1).toLongLong();
        else if (parts.at(0) == "Pss:")
            figures.pssKiB = parts.at(1).toLongLong();
        else if (parts.at(0) == "Anonymous:")
            figures.anonKiB = parts.at(1).toLongLong();
    }
    return figures;
}

// Resident KiB by kind of mapping: the heap, other anonymous memory (the
// allocator's arenas, large blocks, stacks), and each file.
void printDetail()
{
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QMap<QString, qint64> byName;
    QString name;
    qint64 anonymousMappings = 0;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.isEmpty() || parts.at(0).isEmpty())
            continue;
        if (parts.at(0).contains('-') && !parts.at(0).endsWith(':')) {
            name = parts.size() >= 6 ? QString::fromUtf8(parts.at(5)) : QStringLiteral("[anonymous]");
            if (name == QLatin1String("[anonymous]"))
                ++anonymousMappings;
        } else if (parts.at(0) == "Rss:") {
            byName[name] += parts.at(1).toLongLong();
        }
    }
    QList<QPair<qint64, QString>> sorted;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        sorted.append({it.value(), it.key()});
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::printf("    resident by mapping (%lld anonymous mappings):\n", qlonglong(anonymousMappings));
    for (qsizetype i = 0; i < sorted.size() && i < 12; ++i)
        std::printf("      %8.1f MiB  %s\n", double(sorted.at(i).first) / 1024.0, qPrintable(sorted.at(i).second));
    const struct mallinfo2 info = mallinfo2();
    std::printf("    allocator: %.1f MiB in use, %.1f MiB in large blocks, %.1f MiB free in its arenas (%.1f MiB "
                "at their tops)\n",
                double(info.uordblks) / 1048576.0, double(info.hblkhd) / 1048576.0, double(info.fordblks) / 1048576.0,
                double(info.keepcost) / 1048576.0);
    QElapsedTimer trim;
    trim.start();
    malloc_trim(0);
    std::printf("    after handing free memory back (%.1f ms): resident %.1f MiB\n", BenchTiming::msSince(trim),
                double(ownFigures().rssKiB) / 1024.0);
}

// One start of the program on the data file in place; prints
// "idle <rss KiB> <pss KiB> <anonymous KiB>".
int childStart(qsizetype bookings, bool detail)
{
    QElapsedTimer clock;
    clock.start();
    MainWindow window;
    window.context().setSecretCodec(std::make_shared<const ProtectorSettingsCodec>());
    PromptAnswers::attach(&window)->message = [](const MessagePrompt::Request &) { return QMessageBox::Yes; };
    window.context().setLoginPrompt([](UserManager &users, QWidget *) {
        User *user = users.authenticate(kUser, kPassword);
        if (!user)
            return false;
        UserSession::begin(users, AuditLogger::instance(), *user);
        return true;
    });
    if (!WindowStart::run(window, false))
        return 1;
    // Where a start that never comes to rest stopped: read by the parent
    // when it gives up on the child.
    const auto reached = [&](const char *stage) {
        std::printf("reached %s after %lld ms\n", stage, qlonglong(clock.elapsed()));
        std::fflush(stdout);
    };
    reached("the window's start");
    const auto holdsFile = [&] {
        return window.isDataReady() && window.dataStore() && window.dataStore()->bookingCount() == bookings
               && window.startViewSettled();
    };
    while (!holdsFile() && clock.elapsed() < 120000)
        spin(5);
    if (!holdsFile()) {
        std::fprintf(stderr, "the window never showed the file\n");
        return 1;
    }
    reached("the file shown");
    if (detail) {
        const struct mallinfo2 info = mallinfo2();
        std::printf("    in the window: resident %.1f MiB, allocator %.1f MiB in use, %.1f MiB free\n",
                    double(ownFigures().rssKiB) / 1024.0, double(info.uordblks) / 1048576.0,
                    double(info.fordblks) / 1048576.0);
    }
    auto *upkeep = window.findChild<DocumentUpkeepRunner *>();
    while ((clock.elapsed() < kSettleMs || (upkeep && upkeep->isRunning())) && clock.elapsed() < 180000)
        spin(50);
    reached(upkeep && upkeep->isRunning() ? "the end of the wait, the upkeep still running" : "the upkeep done");
    spin(500);
    const Figures figures = ownFigures();
    std::printf("idle %lld %lld %lld\n", qlonglong(figures.rssKiB), qlonglong(figures.pssKiB),
                qlonglong(figures.anonKiB));
    std::fflush(stdout);
    // Then a save of the house, as the auto-save makes, and idle again.
    AsyncDataSaver::Outcome outcome;
    if (!window.houseFile().saveQuietlyAndWait(&outcome) || !outcome.ok) {
        std::fprintf(stderr, "the save failed\n");
        return 1;
    }
    spin(2000);
    const Figures saved = ownFigures();
    std::printf("saved %lld %lld %lld\n", qlonglong(saved.rssKiB), qlonglong(saved.pssKiB), qlonglong(saved.anonKiB));
    if (detail)
        printDetail();
    std::fflush(stdout);
    return 0;
}

bool writeAdministrator()
{
    UserManager users;
    User admin;
    admin.username = kUser;
    admin.displayName = QStringLiteral("Chefin");
    admin.role = User::Admin;
    return users.createUser(admin, kPassword);
}

struct Idle {
    Figures started; // after the start
    Figures saved;   // after a save of the house
};

Figures figuresOf(const QList<QByteArray> &parts)
{
    Figures figures;
    figures.rssKiB = parts.at(1).toLongLong();
    figures.pssKiB = parts.at(2).toLongLong();
    figures.anonKiB = parts.at(3).toLongLong();
    return figures;
}

// Runs one start in a process of its own; its figures, or none.
bool startInOwnProcess(const QString &program, qsizetype bookings, bool detail, Idle &idle)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral("bench_idle_memory"), QStringLiteral("--child"), QString::number(bookings)};
    if (detail)
        arguments << QStringLiteral("--detail");
    child.start(program, arguments);
    const bool finished = child.waitForFinished(300000);
    const QByteArray said = child.readAllStandardOutput();
    if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        if (!finished)
            std::fprintf(stderr, "the child still ran after 300 s\n");
        else
            std::fprintf(stderr, "the child ended with %d\n",
                         child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1);
        std::fprintf(stderr, "%s", said.constData());
        return false;
    }
    for (const QByteArray &line : said.split('\n')) {
        if (line.startsWith("reached "))
            continue;
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 4 && parts.at(0) == "idle")
            idle.started = figuresOf(parts);
        else if (parts.size() == 4 && parts.at(0) == "saved")
            idle.saved = figuresOf(parts);
        else if (!line.isEmpty())
            std::printf("%s\n", line.constData());
    }
    return idle.started.rssKiB > 0 && idle.saved.rssKiB > 0;
}

double mib(qint64 kib)
{
    return double(kib) / 1024.0;
}

} // namespace IdleMemory

QUELMONT_BENCH(bench_idle_memory)
{
    using namespace IdleMemory;
    LocalTimeZone::pin(); // as the program does at its start
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const bool detail = arguments.contains(QStringLiteral("--detail"));
    QStandardPaths::setTestModeEnabled(true);
    const int child = int(arguments.indexOf(QStringLiteral("--child")));
    if (child > 0 && child + 1 < arguments.size()) {
        Startup::configureApplication(app);
        return childStart(arguments.at(child + 1).toLongLong(), detail);
    }

    const BenchHome home;
    Startup::configureApplication(app);
    BenchHome::asADeskInUse();
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataDir);
    const QString dataFile = dataDir + QStringLiteral("/quelmon_data.json");
    if (!writeAdministrator())
        return 1;
    const QString program = QCoreApplication::applicationFilePath();

    bool allMet = true;
    qint64 emptyKiB = 0;
    for (const bool tenYears : {false, true}) {
        qsizetype bookings = 0;
        {
            DataStore built;
            if (tenYears) {
                BenchFixture::buildTenYearModel(built);
            } else {
                // A room, so that the start takes the file as a house.
                Room room;
                room.name = QStringLiteral("Zimmer 101");
                built.reference().addRoom(room);
            }
            bookings = built.bookingCount();
            if (!JsonPersistence::saveToFile(built, dataFile))
                return 1;
        }
        const qint64 fileBytes = QFileInfo(dataFile).size();
        std::printf("%s: data file %.1f MiB, %lld bookings\n", tenYears ? "ten-year house" : "one-room house",
                    double(fileBytes) / 1048576.0, qlonglong(bookings));
        for (const bool busy : {false, true}) {
            const auto machine = BenchTiming::startRound(busy);
            Idle idle;
            if (!startInOwnProcess(program, bookings, detail, idle)) {
                std::fprintf(stderr, "the start did not come to rest\n");
                return 1;
            }
            if (!tenYears)
                emptyKiB = std::max(emptyKiB, idle.started.rssKiB);
            const char *how = busy ? BenchTiming::busyLabel() : "calm";
            for (const bool afterSave : {false, true}) {
                const Figures &figures = afterSave ? idle.saved : idle.started;
                std::printf("  %s, %s: resident %.0f MiB (proportional %.0f MiB, anonymous %.0f MiB)", how,
                            afterSave ? "idle after a save " : "idle after the start", mib(figures.rssKiB),
                            mib(figures.pssKiB), mib(figures.anonKiB));
                if (!tenYears) {
                    std::printf("\n");
                    continue;
                }
                const double ratio = double(figures.rssKiB) * 1024.0 / double(fileBytes);
                const bool met = ratio <= kLimit;
                allMet = allMet && met;
                std::printf(", %.2f x the data file (the one-room house: %.0f MiB), limit %.2f: %s\n", ratio,
                            mib(emptyKiB), kLimit, BenchTiming::verdict(met));
            }
        }
    }
    return allMet ? 0 : 1;
}
