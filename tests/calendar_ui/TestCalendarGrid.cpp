// The calendar grid: range, column widths, zoom and scale, scrolling to a
// date, room rows and their labels, cell look-ups, refreshing and the
// room column settings.

#include "calendarfixture.h"
#include "model/bookingservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"

#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using namespace CalendarFixture;

// Drives a CalendarView through its public interface and checks the resulting geometry, item
// texts, look-ups, saved settings and signals. Qt Test runs the private slots; a slot ending in
// _data supplies rows to the slot of the same name, which reads them with QFETCH. Tests that need
// rooms or stays build a Model first and hand its store to the view, while pure layout tests pass
// a null store. Column 0 holds the rooms and column 1 the first day of the range, so a day's
// column is its offset from the start date plus one. Settings outlive a view, and some tests rely
// on that to check what a second view restores.
class TestCalendarGrid : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Qt Test calls init() before each test function and again before each data row, so one row
    // does not build on the view state of the row before.
    void init() { startClean(); }

    void defaultRangeSpans240MonthsFromTenYearsAgo();
    void dayWidths_data();
    void dayWidths();
    void zoomIsBoundedSavedAndRestored();
    void ctrlWheelZooms();
    void zoomKeepsTheMiddleDay_data();
    void zoomKeepsTheMiddleDay();
    void scaleFactorIsBoundedAndResizes();
    void scrollToDate_data();
    void scrollToDate();
    void scrollToDateOutsideRangeMovesRange();
    void showDateAtLeftEdge_data();
    void showDateAtLeftEdge();
    void scrollToRoomMovesOnlyVertically();
    void roomLabelsCountTodaysGuests();
    void roomLabelsIgnoreTheCacheWindowFarFromToday();
    void roomLabelsCountLongStaysOverTonight();
    void bookingAtFindsFirstShownStay();
    void bookingColumnSpan_data();
    void bookingColumnSpan();
    void refreshAfterDeleteDropsSelectionSilently();
    void priorityFromStatusKey();
    void roomColumnWidthIsSavedAboveFifty();
    void setDataStoreSwitchesModel();
    void scrollingCreatesCellItemsOncePaused();
};

// The column count is the days between start and end plus two: one column for the rooms, and one
// more because the end date has its own column. A start with today's date is computed here as
// well, so the expectation moves along with the calendar's default.
void TestCalendarGrid::defaultRangeSpans240MonthsFromTenYearsAgo()
{
    CalendarView view(nullptr);
    const QDate start = QDate::currentDate().addYears(-10);
    QCOMPARE(view.startDate(), start);
    QCOMPARE(view.endDate(), start.addMonths(240));
    QCOMPARE(view.columnCount(), int(start.daysTo(start.addMonths(240))) + 2);
    QCOMPARE(view.columnWidth(0), 180);
    QCOMPARE(view.columnWidth(1), 40);
    QCOMPARE(view.columnWidth(view.columnCount() - 1), 40);

    // A range of another length keeps the room column as it is.
    view.setDateRange(rangeStart(), 1);
    // 1 March to 1 April is 31 days, so 32 day columns and the room column make 33; the last index
    // is 32.
    QCOMPARE(view.columnCount(), 33);
    QCOMPARE(view.columnWidth(0), 180);
    QCOMPARE(view.columnWidth(32), 40);

    // An invalid start with zero months brings back the default range instead of leaving an empty
    // grid.
    view.setDateRange(QDate(), 0);
    QCOMPARE(view.columnWidth(0), 180);
    QCOMPARE(view.startDate(), start);
    QCOMPARE(view.columnCount(), int(start.daysTo(start.addMonths(240))) + 2);
}

// The widths fit 40 * scale * 1.15^zoom, cut to whole pixels rather than rounded: at scale 1.0 and
// zoom 2, 52.9 gives 52. The one exception is scale 0.75 at zoom -5, where 14.9 would be cut to 14
// but 15 is expected.
void TestCalendarGrid::dayWidths_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QList<int>>("widths"); // zoom -5 .. 5
    QTest::newRow("0.75") << 0.75 << QList<int>{15, 17, 19, 22, 26, 30, 34, 39, 45, 52, 60};
    QTest::newRow("1.0") << 1.0 << QList<int>{19, 22, 26, 30, 34, 40, 46, 52, 60, 69, 80};
    QTest::newRow("1.5") << 1.5 << QList<int>{29, 34, 39, 45, 52, 60, 69, 79, 91, 104, 120};
}

// Checks the width calculation by itself first, then that setZoomLevel() really applies it to the
// columns. The list starts at zoom -5, hence the index zoom + 5.
void TestCalendarGrid::dayWidths()
{
    QFETCH(double, scale);
    QFETCH(QList<int>, widths);
    CalendarView view(nullptr);
    view.setAppScaleFactor(scale);
    for (int zoom = -5; zoom <= 5; ++zoom)
        QCOMPARE(view.dayColumnWidthForZoom(zoom), widths.at(zoom + 5));
    // The laid-out columns follow the zoom, the room column does not.
    const int roomWidth = view.columnWidth(0);
    view.setZoomLevel(3);
    // Index 8 is zoom 3. A column in the middle is checked too, so that sizing only the first day
    // column would not pass.
    QCOMPARE(view.columnWidth(1), widths.at(8));
    QCOMPARE(view.columnWidth(view.columnCount() / 2), widths.at(8));
    QCOMPARE(view.columnWidth(0), roomWidth);
}

// The first view lives in its own block so that it is gone before the next one is built; the level
// can then reach the second view only through the settings.
void TestCalendarGrid::zoomIsBoundedSavedAndRestored()
{
    QSettings settings(QStringLiteral("Quelmont"), QStringLiteral("QuelmontQt"));
    {
        CalendarView view(nullptr);
        view.setZoomLevel(9);
        QCOMPARE(view.zoomLevel(), 5);
        settings.sync();
        QCOMPARE(settings.value(QStringLiteral("calendar/zoomLevel")).toInt(), 5);

        // The same level again writes nothing.
        settings.remove(QStringLiteral("calendar/zoomLevel"));
        // With the key removed, a repeated write would show up as the key coming back. The 9 is
        // bounded to 5 before it is compared with the current level, so it counts as no change
        // either.
        settings.sync();
        view.setZoomLevel(5);
        view.setZoomLevel(9);
        settings.sync();
        QVERIFY(!settings.contains(QStringLiteral("calendar/zoomLevel")));
        view.setZoomLevel(-2);
    }
    CalendarView next(nullptr);
    QCOMPARE(next.zoomLevel(), -2);
    // 30 is the width for zoom -2 at scale 1.0, so the restored level has been applied to the
    // columns and not just stored.
    QCOMPARE(next.columnWidth(1), 30);
}

void TestCalendarGrid::zoomKeepsTheMiddleDay_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QList<int>>("levels");
    QTest::newRow("in") << 1.0 << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("out") << 1.0 << QList<int>{-1, -2, -3, -4, -5};
    QTest::newRow("in and out, scaled") << 1.25 << QList<int>{3, -3, 2, -5, 0};
}

// The levels are absolute, not steps, so the last row jumps from 3 to -3 at once. Each change is
// checked before the next one, because a drift of one day per step could otherwise cancel out on
// the way back.
void TestCalendarGrid::zoomKeepsTheMiddleDay()
{
    // Zooming in and out step by step must not walk away from the day the
    // user was looking at.
    QFETCH(double, scale);
    QFETCH(QList<int>, levels);
    Model model(2);
    auto view = shownView(&model.store, 900, 300);
    view->setAppScaleFactor(scale);
    view->setDateRange(rangeStart(), 12);
    // Day 150 of a twelve-month range keeps the scroll bar away from both ends. Even at 15 pixels
    // a day, 2250 pixels lie to its left, far more than half of a 900 pixel view, so centring is
    // not cut short by the start of the range.
    const QDate day = rangeStart().addDays(150);
    view->scrollToDate(day);
    // Reads the widths afresh on each call, since a scale change alters the room column and with
    // it the middle of the visible day area. The 1 taken off turns a column into a day offset.
    const auto middleDay = [&] {
        const int roomWidth = view->roomColumnPaintWidth();
        const int middle = roomWidth + (view->viewport()->width() - roomWidth) / 2;
        return view->startDate().addDays(view->columnAtX(middle) - 1);
    };
    // Makes sure the day is centred to begin with; without this, a wrong scrollToDate() would look
    // like a zoom error below.
    QCOMPARE(middleDay(), day);
    for (const int level : std::as_const(levels)) {
        view->setZoomLevel(level);
        QVERIFY2(middleDay() == day,
                 qPrintable(QStringLiteral("level %1: %2").arg(level).arg(middleDay().toString(Qt::ISODate))));
    }
    // The program's zoom scales the calendar's columns too.
    for (const double factor : {1.5, 0.75, 1.0}) {
        view->setAppScaleFactor(factor);
        QVERIFY2(middleDay() == day,
                 qPrintable(QStringLiteral("scale %1: %2").arg(factor).arg(middleDay().toString(Qt::ISODate))));
    }
}

// Events go to the viewport, because that is where a scroll area receives its wheel input. A delta
// of 120 is one notch of an ordinary wheel.
void TestCalendarGrid::ctrlWheelZooms()
{
    // Thirty rooms do not fit into a height of 300, so the vertical scroll bar has somewhere to go
    // in the last check.
    Model model(30);
    auto view = shownView(&model.store, 600, 300);
    const QPointF pos(300, 100);
    auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(pos, view->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
        return event.isAccepted();
    };
    // A Ctrl event without vertical movement is still accepted but leaves the level alone;
    // treating zero as "not positive" would zoom out here.
    QVERIFY(wheel(0, Qt::ControlModifier));
    QCOMPARE(view->zoomLevel(), 0);
    QVERIFY(wheel(120, Qt::ControlModifier));
    QCOMPARE(view->zoomLevel(), 1);
    QVERIFY(wheel(-120, Qt::ControlModifier));
    QVERIFY(wheel(-120, Qt::ControlModifier));
    QCOMPARE(view->zoomLevel(), -1);

    const int before = view->verticalScrollBar()->value();
    wheel(-120, Qt::NoModifier);
    QCOMPARE(view->zoomLevel(), -1);
    QVERIFY(view->verticalScrollBar()->value() > before);
}

// Factors are bounded to 0.75 and 1.5. The sizes follow from 180 for the room column and 40 for
// rows and days: 2.0 becomes 1.5 and gives 270 and 60, while 0.5 becomes 0.75 and gives 135 and
// 30.
void TestCalendarGrid::scaleFactorIsBoundedAndResizes()
{
    Model model(2);
    CalendarView view(&model.store);
    QSignalSpy resized(view.horizontalHeader(), &QHeaderView::sectionResized);
    view.setAppScaleFactor(2.0);
    QCOMPARE(view.scaleFactor(), 1.5);
    QCOMPARE(view.columnWidth(0), 270);
    QCOMPARE(view.rowHeight(0), 60);
    QCOMPARE(view.rowHeight(1), 60);
    QCOMPARE(view.horizontalHeader()->maximumHeight(), 60);
    QCOMPARE(view.columnWidth(1), 60);

    resized.clear();
    view.setAppScaleFactor(1.5);
    // 1.5 is already the effective factor after bounding 2.0, so no section may be resized, not
    // even to the same layout by way of another width.
    QCOMPARE(resized.count(), 0);

    // A scale change replaces a width the user gave the room column.
    view.setColumnWidth(0, 300);
    view.setAppScaleFactor(0.5);
    QCOMPARE(view.scaleFactor(), 0.75);
    // 135 is 180 * 0.75; the 300 set by hand is not scaled along, which would give 225.
    QCOMPARE(view.columnWidth(0), 135);
    QCOMPARE(view.rowHeight(0), 30);
}

// With "left", the first day shown is dayOffset minus the margin, not below 0: 10 - 3 gives 7, and
// 10 - 30 gives 0. The comparison is case-sensitive, and the "Left" row shows that another
// spelling ends up centred.
void TestCalendarGrid::scrollToDate_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("alignment");
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("dayOffset");
    QTest::addColumn<int>("expectedDays"); // first day beside the room column; -1: centred

    QTest::newRow("left") << 1.0 << QStringLiteral("left") << 0 << 10 << 10;
    QTest::newRow("left at 125 %") << 1.25 << QStringLiteral("left") << 0 << 10 << 10;
    QTest::newRow("left with margin") << 1.0 << QStringLiteral("left") << 3 << 10 << 7;
    QTest::newRow("margin beyond offset") << 1.0 << QStringLiteral("left") << 30 << 10 << 0;
    QTest::newRow("Left is not left") << 1.0 << QStringLiteral("Left") << 0 << 20 << -1;
    QTest::newRow("centre") << 1.0 << QStringLiteral("center") << 0 << 20 << -1;
    QTest::newRow("centre at 125 %") << 1.25 << QStringLiteral("center") << 0 << 20 << -1;
    QTest::newRow("centre, wide") << 1.0 << QStringLiteral("center") << 0 << 40 << -1;
}

// The alignment and margin go into the store before scrollToDate() is called, since the call takes
// them from there. The scale is set before the range and the scrolling, so the columns already
// have their final width.
void TestCalendarGrid::scrollToDate()
{
    QFETCH(double, scale);
    QFETCH(QString, alignment);
    QFETCH(int, margin);
    QFETCH(int, dayOffset);
    QFETCH(int, expectedDays);

    Model model(2);
    auto view = shownView(&model.store, QTest::currentDataTag() == QByteArray("centre, wide") ? 1200 : 600, 300);
    view->setAppScaleFactor(scale);
    view->setDateRange(rangeStart(), 3);
    QVariantMap settings;
    settings.insert(QStringLiteral("scroll_alignment"), alignment);
    settings.insert(QStringLiteral("left_margin_days"), margin);
    model.store.setSettings(ModelData::OccupancySettings, settings);

    const QDate date = rangeStart().addDays(dayOffset);
    view->scrollToDate(date);
    const int roomWidth = view->roomColumnPaintWidth();
    if (expectedDays < 0) {
        // The day stands in the middle of the day columns, right of the
        // pinned room column, to the day.
        const int middle = roomWidth + (view->viewport()->width() - roomWidth) / 2;
        QCOMPARE(view->startDate().addDays(view->columnAtX(middle) - 1), date);
    } else {
        // firstVisibleDate() also accepts a day partly covered by the room column, so the second
        // check is needed to prove that the day starts exactly at the room column's edge.
        QCOMPARE(view->firstVisibleDate(), rangeStart().addDays(expectedDays));
        QCOMPARE(view->dayColumnX(expectedDays + 1), roomWidth); // whole, not cut
    }
    // A date inside the range is reached by scrolling alone; the range itself stays put.
    QCOMPARE(view->startDate(), rangeStart());
}

// A date outside the range becomes reachable by a new range that starts one month before it and
// runs the usual 240 months: for 20 July 2031, from 20 June 2031 to 20 June 2051. An invalid date
// changes nothing.
void TestCalendarGrid::scrollToDateOutsideRangeMovesRange()
{
    Model model(2);
    auto view = shownView(&model.store, 600, 300);
    const QDate far(2031, 7, 20);
    view->scrollToDate(far);
    QCOMPARE(view->startDate(), far.addMonths(-1));
    QCOMPARE(view->endDate(), far.addMonths(-1).addMonths(240));

    view->scrollToDate(QDate());
    QCOMPARE(view->startDate(), far.addMonths(-1));
}

// When a date cannot be brought to the left edge, the range is moved to start one month before it.
// That also applies to dates inside the range with too few days after them to fill the view.
void TestCalendarGrid::showDateAtLeftEdge_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("months"); // length of the range from 1 March 2026
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("rangeStart");

    const QDate start = rangeStart();
    QTest::newRow("inside") << 1.0 << 240 << QDate(2030, 5, 17) << start;
    QTest::newRow("inside at 125 %") << 1.25 << 240 << QDate(2030, 5, 17) << start;
    QTest::newRow("first day") << 1.0 << 240 << start << start;
    QTest::newRow("before the range") << 1.0 << 240 << QDate(2026, 2, 10) << QDate(2026, 1, 10);
    QTest::newRow("before the range at 125 %") << 1.25 << 240 << QDate(2026, 2, 10) << QDate(2026, 1, 10);
    QTest::newRow("last day") << 1.0 << 240 << start.addMonths(240) << start.addMonths(239);
    // From 25 March to 1 April there are only eight columns, 320 pixels at scale 1.0, while a 900
    // pixel view has about 720 beside the room column. The scroll bar would stop too early, so the
    // range moves to 25 February.
    QTest::newRow("too near the end") << 1.0 << 1 << QDate(2026, 3, 25) << QDate(2026, 2, 25);
    QTest::newRow("after the range") << 1.25 << 1 << QDate(2027, 1, 31) << QDate(2026, 12, 31);
}

// The fetched variable rangeStart hides the fixture function of that name, which is why the
// function is called with its namespace here.
void TestCalendarGrid::showDateAtLeftEdge()
{
    QFETCH(double, scale);
    QFETCH(int, months);
    QFETCH(QDate, date);
    QFETCH(QDate, rangeStart);

    Model model(2);
    auto view = shownView(&model.store, 900, 300);
    view->setAppScaleFactor(scale);
    view->setDateRange(CalendarFixture::rangeStart(), months);
    view->showDateAtLeftEdge(date);
    QCOMPARE(view->startDate(), rangeStart);
    QCOMPARE(view->firstVisibleDate(), date);
    // Asks for the exact edge, as firstVisibleDate() alone would accept a cut column too.
    QCOMPARE(view->dayColumnX(column(*view, date)), view->roomColumnPaintWidth());
    // A moved range has the usual length.
    if (rangeStart != CalendarFixture::rangeStart())
        QCOMPARE(view->endDate(), rangeStart.addMonths(240));

    // A column cut by the room column still counts as the first one shown.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + view->laidOutDayWidth() / 2);
    QCOMPARE(view->firstVisibleDate(), date);
}

// The range starts in 2016 and the view is scrolled ten years in, so the horizontal bar is far
// from zero and an unwanted reset would be noticed.
void TestCalendarGrid::scrollToRoomMovesOnlyVertically()
{
    Model model(40);
    auto view = shownView(&model.store, 800, 300);
    view->setDateRange(QDate(2016, 12, 1), 240);
    view->showDateAtLeftEdge(QDate(2026, 12, 16));
    const int horizontal = view->horizontalScrollBar()->value();

    QVERIFY(view->scrollToRoom(model.roomIds.at(35)));
    const int row = view->rowForRoom(model.roomIds.at(35));
    // Both conditions together mean that the whole row is visible, not just a strip of it.
    QVERIFY(view->rowViewportPosition(row) >= 0);
    QVERIFY(view->rowViewportPosition(row) + view->rowHeight(row) <= view->viewport()->height());
    QCOMPARE(view->horizontalScrollBar()->value(), horizontal);
    QCOMPARE(view->firstVisibleDate(), QDate(2026, 12, 16));

    // Back up to the first room; a row in view does not move.
    QVERIFY(view->scrollToRoom(model.roomIds.at(0)));
    QCOMPARE(view->rowViewportPosition(0), 0);
    const int vertical = view->verticalScrollBar()->value();
    // Row 1 is already in view below row 0, so the call succeeds without touching the scroll bar.
    // An unknown room id returns false and moves nothing.
    QVERIFY(view->scrollToRoom(model.roomIds.at(1)));
    QCOMPARE(view->verticalScrollBar()->value(), vertical);
    QVERIFY(!view->scrollToRoom(9999));
    QCOMPARE(view->horizontalScrollBar()->value(), horizontal);
}

// A stay counts if arrival <= today < departure and its status holds the room; adults and children
// are added up. The label shows guests and capacity, and the colour tells an empty room, a partly
// filled one and a full or overfilled one apart.
void TestCalendarGrid::roomLabelsCountTodaysGuests()
{
    Model model(5, 2);
    const QDate today = QDate::currentDate();
    Room noType;
    noType.name = QStringLiteral("Ohne Typ");
    model.store.reference().addRoom(noType);
    Room inactive;
    inactive.name = QStringLiteral("Gesperrt");
    inactive.is_active = false;
    model.store.reference().addRoom(inactive);

    auto stay = [&](int room, int fromDays, int toDays, BookingStatus status, int adults, int children) {
        Booking booking = Fixtures::stay(model.roomIds.at(room), today.addDays(fromDays), today.addDays(toDays), status);
        booking.guest_id = model.guestId;
        booking.adults = adults;
        booking.children = children;
        model.store.bookingService().addBooking(booking);
    };
    stay(0, -1, 2, BookingStatus::Confirmed, 1, 1);         // full: 2 of 2
    stay(1, -2, 0, BookingStatus::Confirmed, 2, 0);         // departs today: not counted
    stay(1, -1, 3, BookingStatus::CheckedOut, 2, 0);
    stay(1, -1, 3, BookingStatus::Cancelled, 2, 0);
    stay(2, 0, 1, BookingStatus::CheckedIn, 1, 0);          // arrives today: 1 of 2
    stay(3, -1, 3, BookingStatus::CancelledOnline, 2, 0);   // cancelled online holds nothing
    stay(4, -1, 3, BookingStatus::NewOnline, 3, 0);         // over capacity

    CalendarView view(&model.store);
    // Five rooms from the model plus the one without a type; the inactive room gets no row.
    QCOMPARE(view.rowCount(), 6);
    const QList<QPair<QString, QColor>> expected{
        {QStringLiteral("Zimmer 1 (2/2)"), QColor(239, 83, 80)},
        {QStringLiteral("Zimmer 2 (0/2)"), QColor(102, 187, 106)},
        {QStringLiteral("Zimmer 3 (1/2)"), QColor(3, 155, 229)},
        {QStringLiteral("Zimmer 4 (0/2)"), QColor(102, 187, 106)},
        {QStringLiteral("Zimmer 5 (3/2)"), QColor(239, 83, 80)},
    };
    for (int row = 0; row < expected.size(); ++row) {
        QCOMPARE(view.item(row, 0)->text(), expected.at(row).first);
        QCOMPARE(view.item(row, 0)->foreground().color(), expected.at(row).second);
        QCOMPARE(view.item(row, 0)->data(Qt::UserRole).toInt(), model.roomIds.at(row));
        QCOMPARE(view.item(row, 0)->flags(), Qt::ItemIsEnabled);
    }
    // Without a type there is no capacity, so the label shows 0/0 and the item gets no text colour
    // of its own, rather than passing for full because 0 guests reach a capacity of 0.
    QCOMPARE(view.item(5, 0)->text(), QStringLiteral("Ohne Typ (0/0)"));
    QCOMPARE(view.item(5, 0)->foreground().style(), Qt::NoBrush);
}

// The labels must not be counted from the paint cache, which covers only the dates around the
// view. A view scrolled three years ahead would otherwise report an empty room as soon as the
// rooms are reloaded.
void TestCalendarGrid::roomLabelsIgnoreTheCacheWindowFarFromToday()
{
    Model model(1, 2);
    const QDate today = QDate::currentDate();
    Booking now;
    now.room_id = model.roomIds.first();
    now.guest_id = model.guestId;
    now.start_date = at(today.addDays(-1));
    now.end_date = at(today.addDays(1));
    now.adults = 2;
    model.store.bookingService().addBooking(now);
    model.addStay(0, today.addYears(3), today.addYears(3).addDays(2));

    CalendarView view(&model.store);
    view.resize(800, 300);
    view.show();
    view.scrollToDate(today.addYears(3));
    view.viewport()->grab(); // paints, fills the cache around the far date
    QVERIFY(!view.cachedBookings().isEmpty());
    // Proves the precondition: the cache is filled but starts after today, so tonight's stay
    // cannot come from it.
    QVERIFY(view.cacheFrom() > today);
    view.reloadRooms();
    QCOMPARE(view.item(0, 0)->text(), QStringLiteral("Zimmer 1 (2/2)"));
}

// Guards against looking only at stays that begin near today: the first one began 90 days ago and
// still covers tonight.
void TestCalendarGrid::roomLabelsCountLongStaysOverTonight()
{
    // Stays that began months ago count tonight as well; one that ended
    // last month does not.
    Model model(2, 3);
    const QDate today = QDate::currentDate();
    model.addStay(0, today.addDays(-90), today.addDays(30));
    model.addStay(1, today.addYears(-1), today.addDays(-30));
    CalendarView view(&model.store);
    QCOMPARE(view.item(0, 0)->text(), QStringLiteral("Zimmer 1 (1/3)"));
    QCOMPARE(view.item(1, 0)->text(), QStringLiteral("Zimmer 2 (0/3)"));
}

// The stays share the same nights, so the order in which they were added decides. The two
// cancelled ones are passed over, and the checked-out stay wins over the confirmed one because it
// came first.
void TestCalendarGrid::bookingAtFindsFirstShownStay()
{
    Model model(2);
    auto view = shownView(&model.store);
    const QDate d(2026, 3, 10);
    const int cancelled = model.addStay(0, d, d.addDays(3), BookingStatus::Cancelled);
    const int cancelledOnline = model.addStay(0, d, d.addDays(3), BookingStatus::CancelledOnline);
    const int first = model.addStay(0, d, d.addDays(3), BookingStatus::CheckedOut);
    model.addStay(0, d, d.addDays(3), BookingStatus::Confirmed);
    Q_UNUSED(cancelled);
    Q_UNUSED(cancelledOnline);
    view->refreshBookings();

    const int col = column(*view, d.addDays(1));
    for (bool painted : {false, true}) {
        // Without and with the paint cache.
        if (painted)
            view->viewport()->grab();
        QVERIFY(view->bookingAt(0, col));
        QCOMPARE(view->bookingAt(0, col)->id, first);
        QCOMPARE(view->bookingIdAt(0, col), first);
        QVERIFY(!view->bookingAt(0, 0));
        QVERIFY(!view->bookingAt(0, column(*view, d.addDays(3)))); // departure day is free
        QVERIFY(!view->bookingAt(1, col));
    }
    // The cache keeps the cancelled stays as well; leaving them out is up to the look-up, not to
    // the loading.
    QCOMPARE(view->cachedBookings().size(), 4);
}

// A night takes the column of its date, and the departure day takes none: 3 to 6 March covers
// columns 3 to 5. Stays are clipped to columns 1 to 32, and one without a night in the range gives
// -1 for both ends.
void TestCalendarGrid::bookingColumnSpan_data()
{
    QTest::addColumn<QDate>("arrival");
    QTest::addColumn<QDate>("departure");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    const QDate s = rangeStart();
    QTest::newRow("one night") << s.addDays(4) << s.addDays(5) << 5 << 5;
    QTest::newRow("3rd to 6th") << QDate(2026, 3, 3) << QDate(2026, 3, 6) << 3 << 5;
    QTest::newRow("no night") << s.addDays(4) << s.addDays(4) << -1 << -1;
    QTest::newRow("backwards") << s.addDays(4) << s.addDays(2) << -1 << -1;
    QTest::newRow("before the range") << s.addDays(-5) << s.addDays(-2) << -1 << -1;
    QTest::newRow("departs on the first day") << s.addDays(-5) << s << -1 << -1;
    QTest::newRow("began before") << s.addDays(-5) << s.addDays(3) << 1 << 3;
    QTest::newRow("after the range") << s.addDays(40) << s.addDays(42) << -1 << -1;
    // Day offset 30 is 31 March in column 31, and the last column, 32, is 1 April, so the span
    // ends there although the stay goes on.
    QTest::newRow("runs past the end") << s.addDays(30) << s.addDays(40) << 31 << 32;
    QTest::newRow("invalid") << QDate() << s.addDays(3) << -1 << -1;
}

void TestCalendarGrid::bookingColumnSpan()
{
    QFETCH(QDate, arrival);
    QFETCH(QDate, departure);
    QFETCH(int, first);
    QFETCH(int, last);
    CalendarView view(nullptr);
    view.setDateRange(rangeStart(), 1);
    QCOMPARE(view.columnCount(), 33);
    Booking booking;
    booking.start_date = arrival.isValid() ? at(arrival, 15) : QDateTime();
    booking.end_date = at(departure, 11);
    QCOMPARE(view.bookingColumnSpan(booking), qMakePair(first, last));
}

// The booking is deleted in the service, behind the view's back, so the view finds out only when
// it refreshes. It must then let go of the selection without telling listeners.
void TestCalendarGrid::refreshAfterDeleteDropsSelectionSilently()
{
    Model model(1);
    auto view = shownView(&model.store);
    const int id = model.addStay(0, QDate(2026, 3, 5), QDate(2026, 3, 8));
    view->refreshBookings();
    view->selectBooking(model.store.bookingService().bookingById(id));
    QCOMPARE(view->selectedBookingId(), id);

    // The spies are created after selectBooking(), so they record only what the deletion and the
    // refresh emit.
    QSignalSpy selected(view.get(), &CalendarView::bookingSelected);
    QSignalSpy multi(view.get(), &CalendarView::multiSelectionChanged);
    QVERIFY(model.store.bookingService().deleteBooking(id));
    view->refreshBookings();
    QVERIFY(!view->selectedBooking());
    QCOMPARE(view->selectedBookingId(), -1);
    QCOMPARE(selected.count(), 0);
    QCOMPARE(multi.count(), 0);
}

// The setting's name is "priority_" followed by the status key. Numbers stored as text are
// converted, and a status without an entry gets 5.
void TestCalendarGrid::priorityFromStatusKey()
{
    QVariantMap settings;
    settings.insert(QStringLiteral("priority_new_online"), 9);
    settings.insert(QStringLiteral("priority_confirmed"), "3");
    Booking booking;
    booking.status = BookingStatus::NewOnline;
    QCOMPARE(CalendarView::bookingPriority(settings, booking), 9);
    booking.status = BookingStatus::Confirmed;
    QCOMPARE(CalendarView::bookingPriority(settings, booking), 3);
    booking.status = BookingStatus::Tentative;
    QCOMPARE(CalendarView::bookingPriority(settings, booking), 5);
    // This entry is what an empty status key would build. It must not be picked up, so Waitlist
    // still gets 5 and not 1.
    settings.insert(QStringLiteral("priority_"), 1);
    booking.status = BookingStatus::Waitlist; // no key: never configured
    QCOMPARE(CalendarView::bookingPriority(settings, booking), 5);

    Model model(1);
    model.store.setSettings(ModelData::OccupancySettings, settings);
    CalendarView view(&model.store);
    Booking online;
    online.status = BookingStatus::NewOnline;
    // The smaller number comes first: booking still has the status Waitlist with 5, and online has
    // 9.
    QVERIFY(view.comparePriority(booking, online));
    QVERIFY(!view.comparePriority(online, booking));
}

// Only widths above 50 are saved, so 50 leaves the settings untouched and 51 is written, together
// with the column's visibility. The views are built one after another because each reads the
// settings when it is constructed.
void TestCalendarGrid::roomColumnWidthIsSavedAboveFifty()
{
    QSettings settings(QStringLiteral("Quelmont"), QStringLiteral("QuelmontQt"));
    {
        CalendarView view(nullptr);
        view.setColumnWidth(0, 50);
        settings.sync();
        QVERIFY(!settings.contains(QStringLiteral("calendar/firstColumnWidth")));
        view.setColumnWidth(0, 51);
        settings.sync();
        QCOMPARE(settings.value(QStringLiteral("calendar/firstColumnWidth")).toInt(), 51);
        QCOMPARE(settings.value(QStringLiteral("calendar/roomColumnVisible")).toBool(), true);
        // Zooming sizes every day column but leaves the room column alone.
        view.setZoomLevel(2);
        QCOMPARE(view.columnWidth(0), 51);
    }
    CalendarView restored(nullptr);
    QCOMPARE(restored.columnWidth(0), 51);

    // 40 is below the limit for a saved width, so the view falls back to 180.
    // roomColumnPaintWidth() reports that width even though the column is hidden.
    settings.setValue(QStringLiteral("calendar/firstColumnWidth"), 40);
    settings.setValue(QStringLiteral("calendar/roomColumnVisible"), false);
    settings.sync();
    CalendarView hidden(nullptr);
    QVERIFY(hidden.isColumnHidden(0));
    QCOMPARE(hidden.roomColumnPaintWidth(), 180);
}

// The view is declared after both models and so destroyed before them; it does not outlive a store
// it points to.
void TestCalendarGrid::setDataStoreSwitchesModel()
{
    Model first(3);
    Model second(1);
    const int id = second.addStay(0, QDate(2026, 3, 2), QDate(2026, 3, 4));
    auto view = shownView(&first.store);
    QCOMPARE(view->rowCount(), 3);
    view->setDataStore(&second.store);
    QCOMPARE(view->rowCount(), 1);
    // Column 2 is 2 March, the arrival day. Finding the stay there shows that look-ups use the new
    // store and not just the new rows.
    QCOMPARE(view->bookingIdAt(0, 2), id);
    // Without a store, look-ups find nothing and painting must still work.
    view->setDataStore(nullptr);
    QVERIFY(!view->bookingAt(0, 2));
    QVERIFY(!view->viewport()->grab().isNull());
}

// Cell items are created late, since a long range has far more cells than are ever in view. The
// steps scroll to day offsets 195 to 199, and the last one puts column 200 right beside the room
// column.
void TestCalendarGrid::scrollingCreatesCellItemsOncePaused()
{
    Model model(3);
    auto view = shownView(&model.store, 600, 300);
    view->setDateRange(rangeStart(), 12);
    const int w = view->laidOutDayWidth();
    const int column = 200;
    QVERIFY(!view->item(0, column));
    // Several scroll steps in a row: no items until the scrolling pauses.
    for (int step = 0; step < 5; ++step)
        view->horizontalScrollBar()->setValue((column - 5 + step) * w);
    // The loop did not return to the event loop, so a delayed creation had no chance to run yet.
    // The wait below processes events until the item appears, for at most a second.
    QVERIFY(!view->item(0, column));
    QTRY_VERIFY_WITH_TIMEOUT(view->item(0, column), 1000);
    // Only the cells in view and a small margin get one.
    QVERIFY(view->item(2, column));
    // About ten day columns fit beside the room column, so one 40 columns further on lies well
    // outside the view and its margin.
    QVERIFY(!view->item(0, column + 40));
    QCOMPARE(view->item(0, column)->flags(), Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

// A class with Q_OBJECT defined in a .cpp file needs its moc file included after the definition,
// as the next line does; otherwise its meta-object code would be missing when linking.
QUELMONT_TEST_MAIN(TestCalendarGrid)
#include "TestCalendarGrid.moc"
