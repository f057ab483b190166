// Calendar timings on the ten-year house (bench/tenyearfixture.h: 100
// rooms, 110,000 stays, 50,000 guests), in a viewport of 1600 x 900 pixels
// on a summer day of the fixture's years. Prints the median and the
// longest of each figure and whether its limit is met.

#include "benchmain.h"
#include "foundation/localtimezone.h"
#include "calendar_ui/calendarview.h"
#include "model/datastore.h"
#include "model/guest.h"
#include "model/room.h"
#include "model/bookingservice.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "users/auditlogger.h"

#include "benchtiming.h"
#include "benchwidgets.h"
#include "tenyearfixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using BenchTiming::loadAverage;
using BenchTiming::median;
using BenchTiming::msSince;

bool s_allMet = true;

// limitMs > 0: the median must stay below it.
void reportMedianAgainst(const char *what, const std::vector<double> &values, double limitMs)
{
    const double mid = median(values);
    const bool met = limitMs <= 0 || mid < limitMs;
    s_allMet = s_allMet && met;
    std::printf("%-44s median %8.3f ms  max %8.3f ms  (n=%zu, limit %s)%s\n", what, mid,
                values.empty() ? 0.0 : *std::max_element(values.begin(), values.end()), values.size(),
                limitMs > 0 ? qPrintable(QStringLiteral("%1 ms").arg(limitMs)) : "none",
                limitMs > 0 ? (met ? " met" : " NOT MET") : "");
}

// limitMs: every run must stay below it, as every step is felt on its own.
void reportMaxAgainst(const char *what, const std::vector<double> &values, double limitMs)
{
    const double worst = values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
    const bool met = worst < limitMs;
    s_allMet = s_allMet && met;
    std::printf("%-44s median %8.3f ms  max %8.3f ms  (n=%zu, limit %g ms on each) %s\n", what, median(values), worst,
                values.size(), limitMs, met ? "met" : "NOT MET");
}

using BenchWidgets::PaintCounter;

// From the user's action until the viewport has painted what it asked for
// and the event loop is idle again.
double msToPaintedAndIdle(PaintCounter &counter, const std::function<void()> &action)
{
    const int before = counter.paints;
    QElapsedTimer timer;
    timer.start();
    action();
    QApplication::processEvents();
    while (counter.paints == before && timer.elapsed() < 1000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QApplication::processEvents();
    return msSince(timer);
}

// The bare-Qt anchor of a hover: a plain widget that repaints the two
// rectangles the pointer moves between with a fill and a rounded outline.
class HoverAnchor : public QWidget
{
public:
    HoverAnchor(const QRect &first, const QRect &second) : m_rects{first, second} { setMouseTracking(true); }

protected:
    void mouseMoveEvent(QMouseEvent *event) override
    {
        const int hovered = m_rects[1].contains(event->position().toPoint()) ? 1 : 0;
        if (hovered != m_hovered) {
            m_hovered = hovered;
            update(m_rects[0]);
            update(m_rects[1]);
        }
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), QColor(30, 30, 32));
        for (int i = 0; i < 2; ++i) {
            painter.setPen(QPen(i == m_hovered ? QColor(100, 181, 246) : QColor(158, 158, 158), i == m_hovered ? 2 : 1));
            painter.setBrush(QColor(60, 120, 200));
            painter.drawRoundedRect(QRectF(m_rects[i]).adjusted(2, 2, -2, -2), 3, 3);
        }
    }

private:
    QRect m_rects[2];
    int m_hovered = -1;
};

} // namespace

QUELMONT_BENCH(bench_calendar)
{
    LocalTimeZone::pin(); // as the program does at its start
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The calendar keeps its zoom level in the user's settings; keep the
    // bench off the real ones.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    std::printf("load average (1, 5, 15 min) before: %s\n", qPrintable(loadAverage()));
    DataStore store;
    QElapsedTimer timer;
    timer.start();
    BenchFixture::buildTenYearModel(store);
    std::printf("model filled: %d rooms, %d bookings in %.0f ms\n", store.roomCount(), store.bookingCount(),
                msSince(timer));

    timer.restart();
    CalendarView view(&store);
    view.resetZoom();
    view.show();
    // Viewport 1600 x 900: add the frame and the header.
    const QSize extra = view.size() - view.viewport()->size();
    view.resize(QSize(1600, 900) + extra);
    QApplication::processEvents();
    view.scrollToDate(BenchFixture::firstDay().addYears(5));
    QApplication::processEvents();
    std::printf("calendar built and shown in %.0f ms, viewport %dx%d, %d columns\n", msSince(timer),
                view.viewport()->width(), view.viewport()->height(), view.columnCount());

    QWidget *viewport = view.viewport();
    timer.restart();
    viewport->repaint();
    std::printf("first paint (fills the booking cache: %lld bookings) %.3f ms\n",
                static_cast<long long>(view.cachedBookings().size()), msSince(timer));

    // The figures with a limit: calm on the summer day of 2020, then with
    // a busy machine on one of 2022, where the bars are met afresh. The
    // bare-Qt anchor below takes the calm round's two bars.
    QRect aRect;
    QRect bRect;
    QPoint a;
    QPoint b;
    const auto limitedRounds = [&](const QString &round, bool keepBars) {
        std::printf("-- %s, load average (1, 5, 15 min): %s\n", qPrintable(round), qPrintable(loadAverage()));
        const auto named = [&](const char *what) { return QStringLiteral("%1, %2").arg(QLatin1String(what), round).toUtf8(); };
        // Two cells in view that show different bookings.
        QPoint first;
        QPoint second;
        int firstId = 0;
        for (int row = 2; row < 18 && second.isNull(); ++row) {
            for (int x = view.roomColumnPaintWidth() + 20; x < 1500 && second.isNull(); x += 20) {
                const QPoint pos(x, view.rowViewportPosition(row) + 20);
                const int id = view.bookingIdAt(view.rowAt(pos.y()), view.columnAtX(pos.x()));
                if (id > 0 && first.isNull()) {
                    first = pos;
                    firstId = id;
                } else if (id > 0 && id != firstId) {
                    second = pos;
                }
            }
        }
        if (keepBars) {
            const int secondId = view.bookingIdAt(view.rowAt(second.y()), view.columnAtX(second.x()));
            a = first;
            b = second;
            aRect = view.bookingRect(*store.bookingService().bookingById(firstId));
            bRect = view.bookingRect(*store.bookingService().bookingById(secondId));
        }

        // The pointer moves from one bar to the other as the user's mouse
        // does, through the platform's cursor; what the calendar repaints for
        // it is its own choice.
        PaintCounter counter(viewport);
        QTest::mouseMove(viewport, first);
        QApplication::processEvents();
        std::vector<double> hover;
        const int paintsBefore = counter.paints;
        const qint64 pixelsBefore = counter.pixels;
        for (int i = 0; i < 101; ++i)
            hover.push_back(msToPaintedAndIdle(counter, [&] { QTest::mouseMove(viewport, i % 2 ? first : second); }));
        const int hoverPaints = counter.paints - paintsBefore;
        reportMedianAgainst(named("hover to idle (mouse moved to another bar)").constData(), hover, 8);
        std::printf("  %d paints, %.0f %% of the viewport each on average\n", hoverPaints,
                    hoverPaints ? 100.0 * double(counter.pixels - pixelsBefore) / hoverPaints
                            / (double(viewport->width()) * viewport->height())
                                : 0.0);

        std::vector<double> change;
        for (int i = 0; i < 41; ++i) {
            const int id = view.bookingIdAt(view.rowAt(first.y()), view.columnAtX(first.x()));
            Booking changed = *store.bookingService().bookingById(id);
            changed.adults = 1 + i % 2;
            changed.notes = QStringLiteral("Änderung %1").arg(i);
            timer.restart();
            store.bookingService().updateBooking(changed);
            view.refreshBookings();
            viewport->repaint();
            change.push_back(msSince(timer));
        }
        reportMedianAgainst(named("repaint after a booking change").constData(), change, 30);

        std::vector<double> zoom;
        for (int i = 0; i < 20; ++i) {
            timer.restart();
            view.setZoomLevel(i % 2 ? 0 : 1);
            viewport->repaint();
            view.horizontalHeader()->viewport()->repaint();
            zoom.push_back(msSince(timer));
        }
        reportMaxAgainst(named("one zoom step (with repaint)").constData(), zoom, 50);

        // Out and in again step by step, as the wheel does: each level's bar
        // texts are met afresh on the way out.
        std::vector<double> sweep;
        const int sweepLevels[] = {1, 2, 3, 2, 1, 0, -1, -2, -3, -2, -1, 0};
        for (int pass = 0; pass < 2; ++pass) {
            for (const int level : sweepLevels) {
                timer.restart();
                view.setZoomLevel(level);
                viewport->repaint();
                view.horizontalHeader()->viewport()->repaint();
                sweep.push_back(msSince(timer));
            }
        }
        reportMaxAgainst(named("zoom steps through the levels (with repaint)").constData(), sweep, 50);
    };
    limitedRounds(QStringLiteral("calm"), true);
    view.scrollToDate(BenchFixture::firstDay().addYears(7));
    QApplication::processEvents();
    {
        BenchTiming::BusyMachine busy;
        limitedRounds(QString::fromLatin1(BenchTiming::busyLabel()), false);
    }
    view.scrollToDate(BenchFixture::firstDay().addYears(5));
    QApplication::processEvents();

    std::vector<double> scroll;
    for (int i = 0; i < 41; ++i) {
        timer.restart();
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value() + (i % 2 ? -40 : 40));
        viewport->repaint();
        view.horizontalHeader()->viewport()->repaint();
        scroll.push_back(msSince(timer));
    }
    reportMedianAgainst("scroll by one day (with repaint)", scroll, 0);

    std::vector<double> months;
    for (int i = 0; i < 6; ++i) {
        const QDate start = view.startDate().addMonths(i % 2 ? -1 : 1);
        timer.restart();
        view.setDateRange(start, 240);
        viewport->repaint();
        months.push_back(msSince(timer));
    }
    reportMedianAgainst("range moved by one month (with repaint)", months, 0);

    std::vector<double> rooms;
    for (int i = 0; i < 5; ++i) {
        timer.restart();
        view.reloadRooms();
        viewport->repaint();
        rooms.push_back(msSince(timer));
    }
    reportMedianAgainst("room rows reloaded (with repaint)", rooms, 0);
    // The same pointer path over a bare widget in the calendar's place.
    {
        HoverAnchor anchor(aRect, bRect);
        anchor.setGeometry(QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size()));
        view.hide();
        anchor.show();
        QApplication::processEvents();
        PaintCounter anchorCounter(&anchor);
        QTest::mouseMove(&anchor, a);
        QApplication::processEvents();
        std::vector<double> bare;
        for (int i = 0; i < 101; ++i)
            bare.push_back(msToPaintedAndIdle(anchorCounter, [&] { QTest::mouseMove(&anchor, i % 2 ? a : b); }));
        reportMedianAgainst("bare Qt: hover repainting two rectangles", bare, 0);
    }
    std::printf("load average (1, 5, 15 min) after: %s\n", qPrintable(loadAverage()));
    return s_allMet ? 0 : 1;
}
