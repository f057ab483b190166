// From the start of the program to the calendar drawn with the ten-year
// house (bench/tenyearfixture.h), through the window's own start path: the
// fixture is written once as the data file, an administrator account
// exists, and each round builds the main window as the program does, runs
// its start (the sign-in answered here after a fixed 0.5 s, as a person
// at the desk would; the file is read meanwhile), and waits until the
// calendar has been drawn with the file's rooms and bookings, the start
// view has settled and the event loop is idle. Three rounds calm, three
// with 8 busy processes beside.

#include "benchmain.h"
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
#include "foundation/localtimezone.h"
#include "model/datastore.h"
#include "persistence/jsonpersistence.h"
#include "session/housefile.h"
#include "ui/promptanswers.h"
#include "users/auditlogger.h"
#include "users/user.h"
#include "users/usermanager.h"
#include "users/usersession.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>
#include <vector>

namespace {

using BenchTiming::msSince;
using BenchTiming::spin;
using BenchWidgets::PaintCounter;

const QString kUser = QStringLiteral("chefin");
const QString kPassword = QStringLiteral("Hotel-Passwort-1");
constexpr int kSignInMs = 500;
constexpr double kLimitMs = 1500;

struct Round {
    double built = 0;     // the window built
    double signedIn = 0;  // the sign-in answered
    double read = 0;      // the file read, its model about to be taken over
    double handedOver = 0; // the file's model in the window and its views
    double drawn = 0;     // the calendar drawn with it, settled, loop idle
    bool complete = false;
};

Round startOnce(qsizetype rooms, qsizetype bookings)
{
    Round round;
    QElapsedTimer clock;
    clock.start();
    MainWindow window;
    round.built = msSince(clock);
    window.context().setSecretCodec(std::make_shared<const ProtectorSettingsCodec>());
    // Nobody to answer a question: the first choice stands.
    PromptAnswers::attach(&window)->message = [](const MessagePrompt::Request &) { return QMessageBox::Yes; };
    window.context().setLoginPrompt([&](UserManager &users, QWidget *) {
        spin(kSignInMs);
        User *user = users.authenticate(kUser, kPassword);
        if (!user)
            return false;
        UserSession::begin(users, AuditLogger::instance(), *user);
        round.signedIn = msSince(clock);
        return true;
    });
    QObject::connect(&window.houseFile(), &HouseFile::takingOverLoadedModel, &window,
                     [&] { round.read = msSince(clock); });
    auto *calendar = window.findChild<CalendarView *>();
    PaintCounter painted(calendar->viewport());
    if (!WindowStart::run(window, false))
        return round;
    QElapsedTimer waited;
    waited.start();
    const auto holdsFile = [&] {
        return window.isDataReady() && window.dataStore() && window.dataStore()->bookingCount() == bookings
               && calendar->rowCount() == rooms;
    };
    while (!holdsFile() && waited.elapsed() < 60000)
        spin(1);
    round.handedOver = msSince(clock);
    const int before = painted.paints;
    while ((painted.paints == before || !window.startViewSettled()) && waited.elapsed() < 60000)
        spin(1);
    spin(0);
    round.drawn = msSince(clock);
    round.complete = holdsFile() && painted.paints > before;
    return round;
}

} // namespace

QUELMONT_BENCH(bench_start)
{
    LocalTimeZone::pin(); // as the program does at its start
    const BenchHome home;
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    Startup::configureApplication(app);

    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataDir);
    const QString dataFile = dataDir + QStringLiteral("/quelmon_data.json");
    qsizetype rooms = 0, bookings = 0;
    {
        DataStore built;
        BenchFixture::buildTenYearModel(built);
        rooms = built.roomCount();
        bookings = built.bookingCount();
        if (!JsonPersistence::saveToFile(built, dataFile))
            return 1;
    }
    {
        UserManager users;
        User admin;
        admin.username = kUser;
        admin.displayName = QStringLiteral("Chefin");
        admin.role = User::Admin;
        if (!users.createUser(admin, kPassword))
            return 1;
    }
    std::printf("data file: %.0f MB, %lld rooms, %lld bookings; an administrator account, signed in after %d ms\n",
                double(QFileInfo(dataFile).size()) / (1024.0 * 1024.0), qlonglong(rooms), qlonglong(bookings),
                kSignInMs);

    bool allMet = true;
    for (const bool busy : {false, true}) {
        std::vector<double> drawn;
        std::unique_ptr<BenchTiming::BusyMachine> machine;
        if (busy)
            machine = std::make_unique<BenchTiming::BusyMachine>(8);
        for (int i = 0; i < 3; ++i) {
            const Round round = startOnce(rooms, bookings);
            if (!round.complete) {
                std::fprintf(stderr, "the calendar never showed the file\n");
                return 1;
            }
            std::printf("  %s round %d: window built %4.0f ms, signed in %5.0f ms, file read %5.0f ms, in the window %5.0f ms, calendar drawn "
                        "and idle %5.0f ms (load %s)\n",
                        busy ? "busy" : "calm", i + 1, round.built, round.signedIn, round.read, round.handedOver, round.drawn,
                        qPrintable(BenchTiming::loadAverage()));
            drawn.push_back(round.drawn);
        }
        machine.reset();
        const double mid = BenchTiming::median(drawn);
        allMet = allMet && mid < kLimitMs;
        std::printf("start -> calendar with the file drawn, %s: median %.0f ms, limit %.0f ms: %s\n",
                    busy ? "busy (8 spinners)" : "calm", mid, kLimitMs, BenchTiming::verdict(mid < kLimitMs));
    }
    return allMet ? 0 : 1;
}
