// From the start of the program to the calendar drawn with the ten-year
// house (bench/tenyearfixture.h), as the user sees it: the fixture is
// written once as the data file, an administrator account exists, and
// each round is a program of its own, started as the desk starts it. It
// builds the main window as main() does and runs its start: the file is
// read from the window's building on; the sign-in is answered after a
// fixed 0.5 s in the sign-in window, as a person at the desk would, and
// its password is checked as that window checks it. Every figure counts from the
// moment the round's process is started, until the calendar has been
// drawn with the file's rooms and bookings, the start view has settled and
// the event loop is idle. A heartbeat on the GUI thread from the window's
// first frame until 10 s after the start holds the longest the loop was
// held: the hand-over of the read model and the start-up work come inside
// it, and so does the sign-in; the longest gap beside the password check
// is printed as well. Each
// round reads the file as written, so the start-up work finds the same to
// do in each. Five rounds calm, five with 8 cores busy (every core on a smaller machine).

#include "benchmain.h"
#include "benchheartbeat.h"
#include "benchhome.h"
#include "benchtiming.h"
#include "benchwidgets.h"
#include "tenyearfixture.h"

#include "app/appcontext.h"
#include "app/mainwindow.h"
#include "app/settingssecretcodec.h"
#include "app/startup.h"
#include "app/windowstart.h"
#include "calendar_ui/calendarview.h"
#include "model/datastore.h"
#include "persistence/jsonpersistence.h"
#include "session/housefile.h"
#include "ui/promptanswers.h"
#include "users/user.h"
#include "users/usermanager.h"
#include "users_ui/logindialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include <sys/stat.h>

// Named: the benches are compiled together.
namespace startbench {
namespace {

using BenchTiming::spin;
using BenchWidgets::PaintCounter;

const QString kUser = QStringLiteral("chefin");
const QString kPassword = QStringLiteral("Hotel-Passwort-1");
constexpr int kSignInMs = 500;
constexpr double kLimitMs = 1500;
constexpr double kStallLimitMs = 50;
constexpr double kWatchedMs = 10000; // the heartbeat's end, from the start
constexpr int kRounds = 5;

qint64 monotonicNs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// What a round's process prints on its last line, ms from its start.
struct Round {
    double built = 0;      // the main window built
    double firstFrame = 0; // the window's first paint
    double signedIn = 0;   // the sign-in answered
    double read = 0;       // the file read, its model about to be taken over
    double handOver = 0;   // from then until the loop was free after it
    double drawn = 0;      // the calendar drawn with the file, settled, idle
    double stall = 0;      // the longest gap of the heartbeat
    double stallAt = 0;
    double stallCpu = 0;
    double passwordCheck = 0; // the sign-in's check of the password, Enter to the window closed
    double besideCheck = 0;   // the longest gap that is not that check
    double besideCheckAt = 0;
    bool complete = false;
};

QByteArray toLine(const Round &r)
{
    return QStringLiteral("round %1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11 %12 %13\n")
        .arg(r.built)
        .arg(r.firstFrame)
        .arg(r.signedIn)
        .arg(r.read)
        .arg(r.handOver)
        .arg(r.drawn)
        .arg(r.stall)
        .arg(r.stallAt)
        .arg(r.stallCpu)
        .arg(r.passwordCheck)
        .arg(r.besideCheck)
        .arg(r.besideCheckAt)
        .arg(int(r.complete))
        .toUtf8();
}

bool fromLine(const QByteArray &output, Round &r)
{
    const int at = output.lastIndexOf("round ");
    if (at < 0)
        return false;
    const QList<QByteArray> f = output.mid(at).trimmed().split(' ');
    if (f.size() != 14)
        return false;
    double *const fields[] = {&r.built, &r.firstFrame, &r.signedIn, &r.read, &r.handOver, &r.drawn, &r.stall,
                              &r.stallAt, &r.stallCpu, &r.passwordCheck, &r.besideCheck, &r.besideCheckAt};
    for (int i = 0; i < 12; ++i)
        *fields[i] = f[i + 1].toDouble();
    r.complete = f[13] == "1";
    return true;
}

// The first paint of any widget of the window: its first frame.
class FirstFrame : public QObject
{
public:
    FirstFrame(QWidget *window, std::function<void()> seen)
        : m_window(window), m_seen(std::move(seen))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window) {
            qApp->removeEventFilter(this);
            m_seen();
        }
        return false;
    }

private:
    QWidget *m_window;
    std::function<void()> m_seen;
};

// One start, in a process of its own: main() as the program has it, with
// the sign-in answered here.
int startRound(int argc, char **argv, qint64 startedNs, qsizetype rooms, qsizetype bookings)
{
    const auto sinceStart = [startedNs] { return double(monotonicNs() - startedNs) / 1e6; };
    Startup::prepareProcessEnvironment(argv[0]);
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    Startup::configureApplication(app);

    Round round;
    double checkFrom = 0, checkTo = 0;
    BenchTiming::Heartbeat heartbeat(sinceStart);
    MainWindow::Start start;
    start.codec = std::make_shared<const ProtectorSettingsCodec>();
    start.readAhead = true;
    MainWindow window(start);
    round.built = sinceStart();
    const FirstFrame first(&window, [&] {
        round.firstFrame = sinceStart();
        heartbeat.start();
    });
    // Nobody to answer a question: the first choice stands.
    PromptAnswers::attach(&window)->message = [](const MessagePrompt::Request &) { return QMessageBox::Yes; };
    window.context().setLoginPrompt([&](UserManager &users, QWidget *parent) {
        // The sign-in window itself, answered as a person at the desk does.
        LoginDialog dialog(&users, parent);
        QTimer::singleShot(kSignInMs, &dialog, [&] {
            dialog.findChild<QLineEdit *>(QStringLiteral("loginUserName"))->setText(kUser);
            auto *password = dialog.findChild<QLineEdit *>(QStringLiteral("loginPassword"));
            password->setText(kPassword);
            checkFrom = sinceStart();
            QTest::keyClick(password, Qt::Key_Return);
        });
        const bool accepted = dialog.exec() == QDialog::Accepted;
        checkTo = sinceStart();
        if (!accepted)
            return false;
        round.signedIn = sinceStart();
        return true;
    });
    QObject::connect(&window.houseFile(), &HouseFile::takingOverLoadedModel, &window,
                     [&] { round.read = sinceStart(); });
    // Posted after the window's own answers to the loaded file: it runs
    // once they are done.
    QObject::connect(&window.houseFile(), &HouseFile::loadFinished, &window, [&] {
        QTimer::singleShot(0, &window, [&] { round.handOver = sinceStart() - round.read; });
    });
    auto *calendar = window.findChild<CalendarView *>();
    PaintCounter painted(calendar->viewport());
    if (!WindowStart::run(window, false)) {
        std::fprintf(stderr, "the start ended at %.0f ms, before the file was taken over\n", sinceStart());
        return 1;
    }
    const auto holdsFile = [&] {
        return window.isDataReady() && window.dataStore() && window.dataStore()->bookingCount() == bookings
               && calendar->rowCount() == rooms;
    };
    while (!holdsFile() && sinceStart() < 60000)
        spin(1);
    const int before = painted.paints;
    while ((painted.paints == before || !window.startViewSettled()) && sinceStart() < 60000)
        spin(1);
    spin(0);
    round.drawn = sinceStart();
    round.complete = holdsFile() && painted.paints > before;
    if (!round.complete)
        std::fprintf(stderr, "after %.0f ms: data ready %d, %lld bookings, %d calendar rows, %d paints since, settled %d\n",
                     sinceStart(), int(window.isDataReady()),
                     window.dataStore() ? qlonglong(window.dataStore()->bookingCount()) : -1LL, calendar->rowCount(),
                     painted.paints - before, int(window.startViewSettled()));
    while (sinceStart() < kWatchedMs)
        spin(int(std::min(50.0, kWatchedMs - sinceStart())) + 1);
    heartbeat.stop();
    round.stall = heartbeat.longest;
    round.stallAt = heartbeat.at;
    round.stallCpu = heartbeat.cpu;
    round.passwordCheck = checkTo - checkFrom;
    const BenchTiming::Heartbeat::Gap beside = heartbeat.longestOutside(checkFrom, checkTo);
    round.besideCheck = beside.length;
    round.besideCheckAt = beside.at;
    const QByteArray line = toLine(round);
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
    return 0;
}

// The data file as written, before a round's start-up work saved over it:
// a save puts a new file in place, so the link keeps the old one.
bool restoreDataFile(const QString &dataFile, const QString &asWritten)
{
    struct stat now {}, kept {};
    if (::stat(QFile::encodeName(dataFile).constData(), &now) == 0
        && ::stat(QFile::encodeName(asWritten).constData(), &kept) == 0 && now.st_ino == kept.st_ino)
        return true;
    QFile::remove(dataFile);
    return ::link(QFile::encodeName(asWritten).constData(), QFile::encodeName(dataFile).constData()) == 0;
}

double longestOf(const std::vector<double> &values)
{
    return values.empty() ? 0.0 : *std::max_element(values.cbegin(), values.cend());
}

} // namespace
} // namespace startbench

QUELMONT_BENCH(bench_start)
{
    using namespace startbench;
    if (argc >= 5 && std::strcmp(argv[1], "--round") == 0)
        return startRound(1, argv, QByteArray(argv[2]).toLongLong(), QByteArray(argv[3]).toLongLong(),
                          QByteArray(argv[4]).toLongLong());

    const BenchHome home;
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
    BenchHome::asADeskInUse();

    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataDir);
    const QString dataFile = dataDir + QStringLiteral("/quelmon_data.json");
    const QString asWritten = home.path() + QStringLiteral("/as-written.json");
    qsizetype rooms = 0, bookings = 0;
    {
        DataStore built;
        BenchFixture::buildTenYearModel(built);
        rooms = built.roomCount();
        bookings = built.bookingCount();
        if (!JsonPersistence::saveToFile(built, dataFile))
            return 1;
    }
    if (::link(QFile::encodeName(dataFile).constData(), QFile::encodeName(asWritten).constData()) != 0)
        return 1;
    {
        UserManager users;
        User admin;
        admin.username = kUser;
        admin.displayName = QStringLiteral("Chefin");
        admin.role = User::Admin;
        if (!users.createUser(admin, kPassword))
            return 1;
    }
    std::printf("data file: %.0f MB, %lld rooms, %lld bookings; an administrator account, signed in after %d ms; "
                "figures in ms from the start of each round's process\n",
                double(QFileInfo(dataFile).size()) / (1024.0 * 1024.0), qlonglong(rooms), qlonglong(bookings),
                kSignInMs);

    bool allMet = true;
    for (const bool busy : {false, true}) {
        std::vector<double> drawn, stalls, handOvers, besides;
        std::unique_ptr<BenchTiming::BusyMachine> machine;
        if (busy)
            machine = std::make_unique<BenchTiming::BusyMachine>();
        for (int i = 0; i < kRounds; ++i) {
            if (!restoreDataFile(dataFile, asWritten)) {
                std::fprintf(stderr, "the data file could not be put back\n");
                return 1;
            }
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            const qint64 started = monotonicNs();
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("bench_start"), QStringLiteral("--round"), QString::number(started),
                         QString::number(rooms), QString::number(bookings)});
            Round round;
            const bool finished = child.waitForFinished(120000);
            const bool exitedWell = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
            const bool lined = finished && fromLine(child.readAllStandardOutput(), round);
            if (!exitedWell || !lined || !round.complete) {
                std::fprintf(stderr, "the calendar never showed the file: %s\n",
                             !finished                                      ? "the round did not end within 120 s"
                             : child.exitStatus() == QProcess::CrashExit    ? "the round crashed"
                             : child.exitCode() != 0                        ? "the round exited non-zero"
                             : !lined                                       ? "the round printed no figures"
                                                                            : "the round never held the file");
                return 1;
            }
            std::printf("  %s round %d: window built %4.0f, first frame %4.0f, signed in %5.0f, file read %5.0f, "
                        "handed over in %4.0f, calendar drawn and idle %5.0f; longest stall %5.1f ms at %.2f s "
                        "(own CPU %.1f ms), password check %.0f ms, longest beside it %5.1f ms at %.2f s  load %s\n",
                        busy ? "busy" : "calm", i + 1, round.built, round.firstFrame, round.signedIn, round.read,
                        round.handOver, round.drawn, round.stall, round.stallAt / 1000, round.stallCpu,
                        round.passwordCheck, round.besideCheck, round.besideCheckAt / 1000,
                        qPrintable(BenchTiming::loadAverage()));
            besides.push_back(round.besideCheck);
            drawn.push_back(round.drawn);
            stalls.push_back(round.stall);
            handOvers.push_back(round.handOver);
        }
        machine.reset();
        const char *what = busy ? BenchTiming::busyLabel() : "calm";
        const double mid = BenchTiming::median(drawn);
        const double stall = longestOf(stalls);
        allMet = allMet && mid < kLimitMs && stall < kStallLimitMs;
        std::printf("model handed over, %s: median %.0f ms, longest %.0f ms\n", what, BenchTiming::median(handOvers),
                    longestOf(handOvers));
        std::printf("start -> calendar with the file drawn, %s: median %.0f ms, longest %.0f ms, limit %.0f ms: %s\n",
                    what, mid, longestOf(drawn), kLimitMs, BenchTiming::verdict(mid < kLimitMs));
        std::printf("longest GUI stall, first frame to %.0f s, %s: %.1f ms, limit %.0f ms: %s\n", kWatchedMs / 1000,
                    what, stall, kStallLimitMs, BenchTiming::verdict(stall < kStallLimitMs));
        // What the sign-in's own check of the password leaves.
        std::printf("longest GUI stall beside the password check, %s: %.1f ms, limit %.0f ms: %s\n", what,
                    longestOf(besides), kStallLimitMs, BenchTiming::verdict(longestOf(besides) < kStallLimitMs));
    }
    return allMet ? 0 : 1;
}
