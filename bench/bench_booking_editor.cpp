// The booking editor on the ten-year fixture while the data file is being
// saved in the background: 20 stored bookings spread over the years, each
// opened through the main window's own command, from the call until the
// editor is painted and the event loop idle; then every page turned to for
// the first time ("Leistungen" and its pages, "Gäste / Gruppe",
// "Schriftverkehr", "Überblick"), from the click on its tab until it is
// painted and the loop idle. A save of the whole file is started before
// each opening, so each one meets it running. Calm and with 8 cores busy
// (every core on a smaller machine); the longest of each must stay under
// 80 ms.

#include "benchmain.h"
#include "benchhome.h"
#include "benchtiming.h"
#include "tenyearfixture.h"
#include "foundation/localtimezone.h"

#include "app/bookingcommands.h"
#include "app/mainwindow.h"
#include "booking_ui/bookingdialog.h"
#include "model/datastore.h"
#include "session/housefile.h"
#include "ui/promptanswers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QPointer>
#include <QStandardPaths>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

// Named: the benches are compiled together, several to a unit.
namespace BookingEditorBench {

using BenchTiming::msSince;
using BenchTiming::spin;

constexpr double kLimitMs = 80;
constexpr int kOpens = 20;

bool s_allMet = true;

bool within(const QObject *object, const QWidget *widget)
{
    for (; object; object = object->parent())
        if (object == widget)
            return true;
    return false;
}

// Paints anywhere inside a widget, for the wait until what was asked for
// is on screen.
class PaintWatch : public QObject
{
public:
    PaintWatch() { qApp->installEventFilter(this); }
    void watch(const QWidget *widget)
    {
        m_widget = widget;
        m_painted = false;
    }
    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_widget && event->type() == QEvent::Paint && within(watched, m_widget))
            m_painted = true;
        return false;
    }

private:
    const QWidget *m_widget = nullptr;
    bool m_painted = false;
};

// From now until the watched widget has painted and the event loop has nothing left.
double untilPaintedAndIdle(const PaintWatch &paints, const QElapsedTimer &clock)
{
    while (!paints.painted() && clock.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QApplication::processEvents();
    return msSince(clock);
}

struct Figures {
    std::vector<double> opens;
    QMap<QString, std::vector<double>> pages; // first visits, by page
    int metSaving = 0; // openings that found the save still running at their end
};

// The editor runs modally: once it has painted, its pages are turned to in
// turn from a timer inside its loop, then it is closed.
class EditorVisit : public QObject
{
public:
    EditorVisit(Figures &figures, PaintWatch &paints, const QElapsedTimer &clock)
        : m_figures(figures), m_paints(paints), m_clock(clock)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<BookingDialog *>(watched);
        if (dialog && event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, dialog, [this, dialog] { visit(dialog); });
        }
        return false;
    }

private:
    void visit(BookingDialog *dialog)
    {
        QApplication::processEvents();
        m_figures.opens.push_back(msSince(m_clock));
        auto *tabs = dialog->findChild<QTabWidget *>();
        for (int i = 1; tabs && i < tabs->count(); ++i) {
            turnTo(tabs, i, tabs->tabText(i));
            // The pages inside a page, once it is built.
            const QList<QTabWidget *> inner = tabs->widget(i)->findChildren<QTabWidget *>();
            for (QTabWidget *sub : inner)
                for (int j = 1; j < sub->count(); ++j)
                    turnTo(sub, j, tabs->tabText(i) + QStringLiteral(" / ") + sub->tabText(j));
        }
        dialog->reject();
    }

    void turnTo(QTabWidget *tabs, int index, const QString &name)
    {
        QElapsedTimer clock;
        m_paints.watch(tabs->widget(index));
        clock.start();
        tabs->setCurrentIndex(index);
        m_figures.pages[name].push_back(untilPaintedAndIdle(m_paints, clock));
    }

    Figures &m_figures;
    PaintWatch &m_paints;
    const QElapsedTimer &m_clock;
    bool m_seen = false;
};

void report(const QString &what, const std::vector<double> &times)
{
    const double longest = times.empty() ? 0.0 : *std::max_element(times.cbegin(), times.cend());
    const bool met = !times.empty() && longest < kLimitMs;
    s_allMet = s_allMet && met;
    std::printf("  %-52s n=%2zu  median %6.1f ms  longest %6.1f ms  (limit %g ms) %s\n", qPrintable(what),
                times.size(), BenchTiming::median(times), longest, kLimitMs, BenchTiming::verdict(met));
}

Figures opensWhileSaving(MainWindow &window, const QList<int> &ids)
{
    Figures figures;
    PaintWatch paints;
    auto *commands = window.findChild<BookingCommands *>();
    int saving = 0;
    const QMetaObject::Connection done = QObject::connect(&window.houseFile(), &HouseFile::saveFinished, [&saving] {
        saving = std::max(0, saving - 1);
    });
    for (const int id : ids) {
        window.houseFile().waitForSaves();
        spin(0);
        ++saving;
        window.houseFile().save();
        spin(30); // the save is under way in its thread
        QElapsedTimer clock;
        EditorVisit visit(figures, paints, clock);
        clock.start();
        commands->editBooking(id);
        figures.metSaving += saving > 0 ? 1 : 0;
        spin(20); // the closed editor goes
    }
    window.houseFile().waitForSaves();
    spin(0);
    QObject::disconnect(done);
    return figures;
}

void reportRound(const char *round, const Figures &figures)
{
    std::printf("-- %s, load average (1, 5, 15 min): %s; the save still running at the end of %d of %zu\n", round,
                qPrintable(BenchTiming::loadAverage()), figures.metSaving, figures.opens.size());
    report(QStringLiteral("editor opened"), figures.opens);
    std::vector<double> all = figures.opens;
    for (auto it = figures.pages.cbegin(); it != figures.pages.cend(); ++it) {
        report(QStringLiteral("first visit: %1").arg(it.key()), it.value());
        all.insert(all.end(), it.value().cbegin(), it.value().cend());
    }
    report(QStringLiteral("longest of all, %1").arg(QLatin1String(round)), all);
}

} // namespace BookingEditorBench

QUELMONT_BENCH(bench_booking_editor)
{
    using namespace BookingEditorBench;
    LocalTimeZone::pin(); // as the program does at its start
    const BenchHome home;
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    BenchHome::asADeskInUse();

    auto owned = std::make_unique<DataStore>();
    DataStore *model = owned.get();
    BenchFixture::buildTenYearModel(*model);
    std::printf("fixture: %d bookings, %d guests, %d rooms on %d cores\n", model->bookingCount(),
                model->guestCount(), model->roomCount(), QThread::idealThreadCount());

    MainWindow window;
    // No person to answer the questions: the first choice stands.
    PromptAnswers::attach(&window)->message = [](const MessagePrompt::Request &) { return QMessageBox::Yes; };
    window.resize(1600, 900);
    window.show();
    spin(1000);
    window.setDataStore(std::move(owned));
    window.refreshAllViews();
    window.houseFile().setReady(true);
    window.houseFile().save();
    window.houseFile().waitForSaves();
    spin(4000); // past the start-up work

    // Bookings spread over the ten years, others in the busy round.
    const RecordList<Booking> &bookings = model->bookingList();
    QList<int> calm;
    QList<int> busy;
    for (int i = 0; i < kOpens; ++i) {
        calm << bookings.at((i * 5417 + 31) % bookings.size()).id;
        busy << bookings.at((i * 5417 + 2711) % bookings.size()).id;
    }
    reportRound("calm", opensWhileSaving(window, calm));
    {
        const BenchTiming::BusyMachine machine;
        reportRound(BenchTiming::busyLabel(), opensWhileSaving(window, busy));
    }
    std::printf("%s\n", s_allMet ? "all limits met" : "a limit NOT MET");
    return s_allMet ? 0 : 1;
}
