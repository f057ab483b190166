// How long a booking edit keeps the real main window's event loop busy on
// the ten-year fixture: from the moment the edit is committed until a 0 ms
// timer posted right after it fires, i.e. until the loop is free again,
// with the calendar, the docks, the dashboard, the status line and the save
// of the data file all following it. Four kinds of edit, each through the
// window's own slot as its command would reach it: a booking saved in the
// editor, a stay drawn on the calendar, a check-in of the selected booking
// and an undo. Edits come every 50 ms, as a quick user's would, so most of
// them meet a save still running. Then keystrokes in the guest dock's
// search over the 50,000 guests, timed the same way. Last, editor saves
// with the booking overview's date window on two busy months of the
// fixture, so that its page holds rows the edits change. And the booking
// editor opened on stored bookings through the window's own command, from
// the call until the editor is painted and the event loop idle, calm and
// with a busy machine. And the time from an edit until the data file on
// disk holds it, calm and busy.
//
// Beside these, calm and on a busy machine, each on a window of its own:
// the longest the event loop is held in the 10 s from the moment the
// window is handed the fixture, the hand-over and the start-up work inside
// it (a heartbeat every 5 ms that measures its own lateness), and the GUI
// thread's CPU time in the whole second after each edit, with every
// throttled refresh that follows it.

#include "benchmain.h"
#include "benchheartbeat.h"
#include "benchhome.h"
#include "foundation/localtimezone.h"
#include "benchtiming.h"
#include "tenyearfixture.h"

#include "app/bookingoverviewpanel.h"
#include "app/bookinghistoryactions.h"
#include "app/bookingcommands.h"
#include "app/mainwindow.h"
#include "ui/promptanswers.h"
#include "calendar_ui/calendarview.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "session/housefile.h"
#include "booking_ui/bookingdialog.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

using BenchTiming::msSince;
using BenchTiming::spin;

constexpr double kStallLimitMs = 50;
constexpr double kSecondCpuLimitMs = 30;

// CPU time of the calling (GUI) thread: what the edit itself costs,
// whatever else the machine runs meanwhile.
double threadCpuMs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

QList<double> editCpu;

// From the call until the event loop is free again.
double timeToFreeLoopAndCpu(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu = threadCpuMs();
    work();
    spin(0);
    editCpu << threadCpuMs() - cpu;
    return msSince(timer);
}

void printMedian90thLongest(const char *what, QList<double> figures)
{
    std::sort(figures.begin(), figures.end());
    const qsizetype n = figures.size();
    std::printf("%-34s n=%3lld  median %6.1f ms   90th %6.1f ms   longest %6.1f ms\n", what, qlonglong(n),
                figures.at(n / 2), figures.at(std::min(n - 1, n * 9 / 10)), figures.last());
}

struct Stall {
    double longest = 0;
    double at = 0;
    double cpu = 0;
};

// Hands the model to the window, as the load's end does, with a heartbeat
// beating from just before it until `ms` later; the hand-over's own time
// from the call until the loop is free again.
Stall handOverWithin(MainWindow &window, std::unique_ptr<DataStore> model, int ms, double *handOverMs)
{
    QElapsedTimer clock;
    clock.start();
    BenchTiming::Heartbeat heartbeat([&clock] { return msSince(clock); });
    heartbeat.start();
    const double handOver = timeToFreeLoopAndCpu([&] {
        window.setDataStore(std::move(model));
        // The views follow in the steps a finished load gives them.
        window.scheduleRefreshAllViews();
    });
    if (handOverMs)
        *handOverMs = handOver;
    // As once the program took over the data file it found: every edit
    // saves.
    window.houseFile().setReady(true);
    spin(std::max(0, ms - int(clock.elapsed())));
    heartbeat.stop();
    return Stall{heartbeat.longest, heartbeat.at, heartbeat.cpu};
}

// GUI-thread CPU time from each edit until a second after it.
QList<double> cpuInSecondAfterEach(const QList<std::function<void()>> &edits)
{
    QList<double> figures;
    for (const auto &edit : edits) {
        const double cpu = threadCpuMs();
        edit();
        spin(1000);
        figures << threadCpuMs() - cpu;
    }
    return figures;
}

// The four kinds of edit of the loop below, `rounds` of each, on the days
// after `firstDay`; each kind in turn.
QList<std::function<void()>> editsOf(MainWindow &window, DataStore &model, int rounds, const QDate &firstDay)
{
    QList<std::function<void()>> edits;
    auto *calendar = window.findChild<CalendarView *>();
    auto *commands = window.findChild<BookingCommands *>();
    auto *history = window.findChild<BookingHistoryActions *>();
    for (int i = 0; i < rounds; ++i) {
        const int roomId = model.roomList().at((i * 11) % model.roomList().size()).id;
        const QDate arrival = firstDay.addDays(i * 3);
        edits << [&model, commands, i] {
            Booking changed = model.bookingList().at((i * 3571) % model.bookingList().size());
            changed.notes = QStringLiteral("Sekunde %1").arg(i);
            changed.adults = 1 + i % 3;
            model.bookingService().updateBooking(changed);
            commands->bookingSaved();
        };
        edits << [&window, roomId, arrival] {
            QMetaObject::invokeMethod(&window, "onBookingDrawn", Q_ARG(int, roomId), Q_ARG(QDate, arrival),
                                      Q_ARG(QDate, arrival.addDays(2)));
        };
        edits << [&model, calendar, commands, roomId, arrival] {
            for (const Booking &candidate : model.bookingService().bookingsForRoom(roomId)) {
                if (candidate.start_date.date() == arrival)
                    calendar->selectBooking(model.bookingService().bookingById(candidate.id));
            }
            commands->action(BookingCommands::Command::CheckIn)->trigger();
        };
        edits << [history] { history->undo(); };
    }
    return edits;
}

void printStall(const char *what, const Stall &stall)
{
    std::printf("%-34s longest %6.1f ms (limit %.0f ms)  %s   at %.1f s, own CPU in it %.1f ms   load %s\n", what,
                stall.longest, kStallLimitMs, BenchTiming::verdict(stall.longest < kStallLimitMs),
                stall.at / 1000, stall.cpu, qPrintable(BenchTiming::loadAverage()));
}

void printSecondCpu(const char *what, QList<double> figures)
{
    std::sort(figures.begin(), figures.end());
    const double median = figures.at(figures.size() / 2);
    std::printf("%-34s n=%3lld  median %6.1f ms   max %6.1f ms (limit %.0f ms)  %s   load %s\n", what,
                qlonglong(figures.size()), median, figures.last(), kSecondCpuLimitMs,
                BenchTiming::verdict(figures.last() < kSecondCpuLimitMs), qPrintable(BenchTiming::loadAverage()));
}

// The editor runs modally. Its first paint means it is shown; a 0 ms timer
// posted then fires once the loop has nothing before it, and closes it.
class EditorWatcher : public QObject
{
public:
    explicit EditorWatcher(QElapsedTimer &clock) : m_clock(clock) { qApp->installEventFilter(this); }
    double openedMs = -1;
    double openedCpuMs = 0; // the GUI thread's CPU clock then

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<BookingDialog *>(watched);
        if (dialog && event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            QTimer::singleShot(0, dialog, [this, dialog] {
                openedMs = msSince(m_clock);
                openedCpuMs = threadCpuMs();
                dialog->reject();
            });
        }
        return false;
    }

private:
    QElapsedTimer &m_clock;
    bool m_painted = false;
};

// Opens the editor on each booking in turn; the time of each open.
std::vector<double> editorOpens(BookingCommands *commands, const QList<int> &ids)
{
    std::vector<double> times;
    for (const int id : ids) {
        QElapsedTimer clock;
        EditorWatcher watcher(clock);
        clock.start();
        const double cpu = threadCpuMs();
        commands->editBooking(id);
        times.push_back(watcher.openedMs);
        editCpu << watcher.openedCpuMs - cpu;
        spin(20); // the closed editor goes
    }
    return times;
}

void reportEditorOpens(const char *what, const std::vector<double> &times, double limitMs)
{
    const double mid = BenchTiming::median(times);
    const double longest = *std::max_element(times.cbegin(), times.cend());
    std::printf("%-44s n=%3zu  median %6.1f ms %s   longest %6.1f ms %s   (limit %g ms)\n", what, times.size(), mid,
                BenchTiming::verdict(mid < limitMs), longest, BenchTiming::verdict(longest < limitMs), limitMs);
}

} // namespace

QUELMONT_BENCH(bench_window_edit)
{
    LocalTimeZone::pin(); // as the program does at its start
    const BenchHome home;
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    BenchHome::asADeskInUse();

    auto owned = std::make_unique<DataStore>();
    DataStore *model = owned.get();
    BenchFixture::buildTenYearModel(*model);
    // For the busy round's own window: the same content, shared.
    const ModelData fixture = model->snapshot();
    std::printf("fixture: %d bookings, %d guests, %d rooms\n", model->bookingCount(), model->guestCount(),
                model->roomCount());

    MainWindow window;
    // No person to answer the questions: the first choice stands.
    PromptAnswers::attach(&window)->message = [](const MessagePrompt::Request &) { return QMessageBox::Yes; };
    window.resize(1600, 900);
    window.show();
    spin(1000); // the window's first frames
    double handOver = 0;
    const Stall first = handOverWithin(window, std::move(owned), 10000, &handOver);
    std::printf("model handed to the window: %.0f ms\n", handOver);
    editCpu.clear();
    // The hand-over and the deferred start-up work inside.
    printStall("stall, 10 s from the hand-over", first);

    auto *calendar = window.findChild<CalendarView *>();
    const RecordList<Booking> bookings = model->bookings();
    const QList<Room> rooms = model->rooms();
    QMap<QString, QList<double>> stalls;
    const int rounds = 10;
    for (int i = 0; i < rounds; ++i) {
        // A booking saved in the editor.
        Booking changed = bookings.at((i * 2741) % bookings.size());
        changed.notes = QStringLiteral("Geändert %1").arg(i);
        changed.adults = 1 + i % 3;
        stalls[QStringLiteral("editor save")] << timeToFreeLoopAndCpu([&] {
            model->bookingService().updateBooking(changed);
            window.findChild<BookingCommands *>()->bookingSaved();
        });
        spin(50);

        // A stay drawn on the calendar, in days no fixture stay holds.
        const int roomId = rooms.at((i * 7) % rooms.size()).id;
        const QDate arrival = QDate::currentDate().addYears(2).addDays(i * 3);
        stalls[QStringLiteral("drawn booking")] << timeToFreeLoopAndCpu([&] {
            QMetaObject::invokeMethod(&window, "onBookingDrawn", Q_ARG(int, roomId), Q_ARG(QDate, arrival),
                                      Q_ARG(QDate, arrival.addDays(2)));
        });
        spin(50);

        // The drawn stay checked in from the calendar's selection.
        Booking *drawn = nullptr;
        for (const Booking &candidate : model->bookingService().bookingsForRoom(roomId)) {
            if (candidate.start_date.date() == arrival)
                drawn = model->bookingService().bookingById(candidate.id);
        }
        if (!drawn) {
            std::fprintf(stderr, "drawn booking not found\n");
            return 1;
        }
        calendar->selectBooking(drawn);
        stalls[QStringLiteral("check-in")] << timeToFreeLoopAndCpu([&] {
            window.findChild<BookingCommands *>()->action(BookingCommands::Command::CheckIn)->trigger();
        });
        spin(50);

        // And taken back.
        stalls[QStringLiteral("undo")] << timeToFreeLoopAndCpu([&] {
            window.findChild<BookingHistoryActions *>()->undo();
        });
        spin(50);
    }
    window.waitForPendingSaves();

    QList<double> all;
    for (auto it = stalls.cbegin(); it != stalls.cend(); ++it) {
        printMedian90thLongest(qPrintable(QStringLiteral("event loop busy, %1").arg(it.key())), it.value());
        all << it.value();
    }
    printMedian90thLongest("event loop busy, every booking edit", all);
    printMedian90thLongest("GUI-thread CPU time per edit", editCpu);

    // Typing in the guest dock's search and taking it back.
    auto *search = window.findChild<QDockWidget *>(QStringLiteral("guests_dock"))->findChild<QLineEdit *>();
    auto *guests = window.findChild<QDockWidget *>(QStringLiteral("guests_dock"))->findChild<QTreeView *>();
    QList<double> keystrokes;
    const QString typed = QStringLiteral("nachname4711");
    for (int round = 0; round < 2; ++round) {
        for (int length = 1; length <= typed.size(); ++length) {
            keystrokes << timeToFreeLoopAndCpu([&] { search->setText(typed.left(length)); });
            spin(20);
        }
        for (int length = typed.size() - 1; length >= 0; --length) {
            keystrokes << timeToFreeLoopAndCpu([&] { search->setText(typed.left(length)); });
            spin(20);
        }
    }
    printMedian90thLongest("guest search keystroke (50,000)", keystrokes);
    std::printf("guest rows shown after the search: %d\n", guests->model()->rowCount());

    // The overview on two months four years into the house's stays, then
    // bookings of those months saved in the editor.
    auto *overview = window.findChild<BookingOverviewPanel *>();
    const QList<QDateEdit *> dateEdits = overview->findChildren<QDateEdit *>();
    const QDate busyFrom = BenchFixture::firstDay().addYears(4);
    const QDate busyTo = busyFrom.addMonths(2).addDays(-1);
    dateEdits.at(0)->setDate(busyFrom);
    dateEdits.at(1)->setDate(busyTo);
    overview->onFilterBookingsByDate();
    spin(0);
    QList<Booking> busy;
    for (const Booking &booking : model->bookings()) {
        if (booking.start_date.date() >= busyFrom && booking.start_date.date() <= busyTo)
            busy << booking;
    }
    QList<double> busySaves;
    editCpu.clear();
    for (int i = 0; i < rounds; ++i) {
        Booking changed = busy.at((i * 97) % busy.size());
        changed.adults = 1 + (changed.adults % 3);
        busySaves << timeToFreeLoopAndCpu([&] {
            model->bookingService().updateBooking(changed);
            window.findChild<BookingCommands *>()->bookingSaved();
        });
        spin(50);
    }
    window.waitForPendingSaves();
    printMedian90thLongest("editor save, overview on 2 busy months", busySaves);
    printMedian90thLongest("GUI-thread CPU time per such save", editCpu);
    QString found;
    for (const QLabel *label : overview->findChildren<QLabel *>()) {
        if (label->text().endsWith(QStringLiteral("gefunden")))
            found = label->text();
    }
    std::printf("overview rows shown: %d, %s\n", overview->findChild<QTableView *>()->model()->rowCount(),
                qPrintable(found));

    const int secondRounds = 4;
    printSecondCpu("GUI-thread CPU, 1 s after an edit",
                   cpuInSecondAfterEach(editsOf(window, *model, secondRounds, QDate::currentDate().addYears(3))));
    window.waitForPendingSaves();

    // The same on a busy machine, on a window of its own.
    {
        const BenchTiming::BusyMachine busyMachine;
        auto busyOwned = std::make_unique<DataStore>();
        DataStore *busyModel = busyOwned.get();
        busyModel->replaceContent(ModelData(fixture));
        MainWindow busyWindow;
        PromptAnswers::attach(&busyWindow)->message = [](const MessagePrompt::Request &) { return QMessageBox::Yes; };
        busyWindow.resize(1600, 900);
        busyWindow.show();
        spin(1000);
        double busyHandOver = 0;
        const Stall busyFirst = handOverWithin(busyWindow, std::move(busyOwned), 10000, &busyHandOver);
        std::printf("model handed to the window, busy: %.0f ms\n", busyHandOver);
        printStall("stall, 10 s from the hand-over, busy", busyFirst);
        printSecondCpu("GUI-thread CPU, 1 s after, busy",
                       cpuInSecondAfterEach(
                           editsOf(busyWindow, *busyModel, secondRounds, QDate::currentDate().addYears(4))));
        busyWindow.waitForPendingSaves();
    }
    // The editor on bookings spread over the ten years.
    QList<int> opened;
    for (int i = 0; i < 30; ++i)
        opened << bookings.at((i * 3671 + 17) % bookings.size()).id;
    auto *commands = window.findChild<BookingCommands *>();
    constexpr double EditorLimitMs = 80;
    std::printf("load average (1, 5, 15 min): %s\n", qPrintable(BenchTiming::loadAverage()));
    editCpu.clear();
    reportEditorOpens("booking editor opened, calm", editorOpens(commands, opened), EditorLimitMs);
    printMedian90thLongest("GUI-thread CPU time per open, calm", editCpu);
    {
        editCpu.clear();
        BenchTiming::BusyMachine busy;
        reportEditorOpens(qPrintable(QStringLiteral("booking editor opened, %1").arg(QLatin1String(BenchTiming::busyLabel()))),
                          editorOpens(commands, opened), EditorLimitMs);
        printMedian90thLongest("GUI-thread CPU time per open, busy", editCpu);
    }
    std::printf("load average (1, 5, 15 min): %s\n", qPrintable(BenchTiming::loadAverage()));
    // An edit until the data file on disk holds it: an editor save made
    // while the save of the edit before it is still being written, as a
    // quick user meets it, until the window's data file is written again
    // and no change is left unsaved. Calm and with the machine busy.
    HouseFile &file = window.houseFile();
    const QFileInfo dataFile(file.filePath());
    if (file.filePath().isEmpty()) {
        std::fprintf(stderr, "the window has no data file\n");
        return 1;
    }
    for (const bool busy : {false, true}) {
        auto spinners = BenchTiming::startRound(busy);
        QList<double> onDisk;
        for (int i = 0; i < 4; ++i) {
            window.waitForPendingSaves();
            Booking first = bookings.at((i * 4099 + 17) % bookings.size());
            first.notes = QStringLiteral("Vorher %1 %2").arg(busy).arg(i);
            model->bookingService().updateBooking(first);
            window.findChild<BookingCommands *>()->bookingSaved();
            spin(50);
            const QDateTime before = QFileInfo(dataFile.filePath()).lastModified();
            QElapsedTimer timer;
            timer.start();
            Booking edited = bookings.at((i * 2053 + 5) % bookings.size());
            edited.notes = QStringLiteral("Auf der Platte %1 %2").arg(busy).arg(i);
            model->bookingService().updateBooking(edited);
            window.findChild<BookingCommands *>()->bookingSaved();
            while (file.isModified() || QFileInfo(dataFile.filePath()).lastModified() == before) {
                if (timer.elapsed() > 120000) {
                    std::fprintf(stderr, "the edit did not reach the disk\n");
                    return 1;
                }
                spin(5);
            }
            onDisk << msSince(timer);
        }
        spinners.reset();
        printMedian90thLongest(qPrintable(QStringLiteral("edit -> on disk, %1")
                                              .arg(QLatin1String(busy ? BenchTiming::busyLabel() : "calm"))),
                               onDisk);
        const double longest = *std::max_element(onDisk.cbegin(), onDisk.cend());
        std::printf("edit -> on disk, %s: longest %.1f s, limit 10 s: %s\n", busy ? "busy" : "calm",
                    longest / 1000.0, BenchTiming::verdict(longest < 10000));
    }
    return 0;
}
