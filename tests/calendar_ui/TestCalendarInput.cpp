// Pointer and keyboard input: selection, multi-selection, sweep, hover,
// drawing a stay, double clicks and keys.

#include "calendarfixture.h"
#include "model/bookingservice.h"
#include "support/testmain.h"

#include <QHoverEvent>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QTest>

using namespace CalendarFixture;

namespace {

// One calendar over three rooms with a stay for each case the tests need. Rows count from 0, so
// room 1 is row 0. The departure day is not a night of the stay: 3rd to 6th covers the columns of
// the 3rd, 4th and 5th. The members' order matters, as the view is given a pointer to the model's
// store and must be destroyed before it.
struct InputScene {
    Model model{3};
    std::unique_ptr<CalendarView> view;
    int first = 0;   // room 1, 3rd-6th
    int second = 0;  // room 1, 8th-10th
    int third = 0;   // room 2, 4th-7th
    int cancelledOnline = 0; // room 3, 4th-7th

    InputScene()
    {
        first = model.addStay(0, QDate(2026, 3, 3), QDate(2026, 3, 6));
        second = model.addStay(0, QDate(2026, 3, 8), QDate(2026, 3, 10));
        third = model.addStay(1, QDate(2026, 3, 4), QDate(2026, 3, 7));
        cancelledOnline = model.addStay(2, QDate(2026, 3, 4), QDate(2026, 3, 7), BookingStatus::CancelledOnline);
        // The view comes last so that the stays are in the store when it is first shown.
        view = shownView(&model.store);
    }

    // Goes through the date rather than using the day as a column, so the point stays right if the
    // range starts elsewhere.
    QPoint cell(int row, int day) const { return cellCentre(*view, row, column(*view, QDate(2026, 3, day))); }
    QWidget *viewport() const { return view->viewport(); }
    void click(int row, int day, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(viewport(), Qt::LeftButton, modifiers, cell(row, day));
    }
};

// The rectangles a widget is asked to paint.
class PaintRects : public QObject
{
public:
    // Keeps a reference to the caller's list, which must outlive this object. Qt drops an event
    // filter when the filter object is destroyed, so nothing has to be uninstalled.
    PaintRects(QWidget *widget, QList<QRect> &rects)
        : m_widget(widget), m_rects(rects)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // For a paint of several separate pieces, rect() is the box around them together; two
        // small pieces far apart would count as one wide rectangle.
        if (watched == m_widget && event->type() == QEvent::Paint)
            m_rects << static_cast<QPaintEvent *>(event)->rect();
        // The event is passed on, so the widget still paints as usual while being watched.
        return false;
    }

private:
    QWidget *m_widget;
    QList<QRect> &m_rects;
};

// Reads the booking id from one recorded emission; usable for signals whose first argument is that
// id.
int idOf(const QList<QVariant> &arguments)
{
    return arguments.first().toInt();
}

// The drawing preview: translucent yellow over the grid.
bool isPreview(const QColor &color)
{
    return color.red() > 150 && color.green() > 150 && color.blue() < 100;
}

} // namespace

// Sends synthetic mouse, hover and key events to a shown CalendarView and compares the signals it
// emits with the state it reports. Most tests build their own InputScene, so selection and draw
// mode start afresh each time. Mouse events go to the viewport, while keys and the Leave event go
// to the view itself.
class TestCalendarInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
    }
    void init() { startClean(); }

    void clickSelectsOnce();
    void ctrlClickBuildsMultiSelection();
    void clicksOnFreeCells();
    void sweepWithCtrlAndShift();
    void hoverFollowsThePointer();
    void pointerLeavingRepaintsTheBarOnly();
    void drawingEmitsTheDrawnStay_data();
    void drawingEmitsTheDrawnStay();
    void drawingReleasedInAnotherRowEndsOnTheStartRow();
    void doubleClick();
    void keys();
    void ctrlASelectsTheBookingsInView();
    void selectionSurvivesTheBookingGoing();
    void receiversThatAddBookingsGetTheClickedOne();
};

void TestCalendarInput::clickSelectsOnce()
{
    InputScene scene;
    QSignalSpy selected(scene.view.get(), &CalendarView::bookingSelected);
    QSignalSpy multi(scene.view.get(), &CalendarView::multiSelectionChanged);
    scene.click(0, 4);
    QCOMPARE(selected.count(), 1);
    QCOMPARE(idOf(selected.first()), scene.first);
    QCOMPARE(multi.count(), 1);
    QCOMPARE(scene.view->selectedBookingIds(), QSet<int>{scene.first});
    // A click on one night selects the cells of the whole stay: columns 3, 4 and 5.
    QCOMPARE(scene.view->selectedItems().size(), 3); // the stay's three nights

    scene.click(0, 5);
    // The 5th is another night of the same stay, so the selection does not change and no second
    // signal comes.
    QCOMPARE(selected.count(), 1);
    scene.click(1, 5);
    QCOMPARE(selected.count(), 2);
    // A plain click replaces the selection: the first stay is no longer a member.
    QCOMPARE(scene.view->selectedBookingIds(), QSet<int>{scene.third});
}

void TestCalendarInput::ctrlClickBuildsMultiSelection()
{
    InputScene scene;
    QSignalSpy selected(scene.view.get(), &CalendarView::bookingSelected);
    scene.click(0, 4, Qt::ControlModifier);
    scene.click(0, 9, Qt::ControlModifier);
    scene.click(1, 4, Qt::ControlModifier);
    QCOMPARE(scene.view->selectedBookingIds(), (QSet<int>{scene.first, scene.second, scene.third}));
    QCOMPARE(scene.view->selectedBookingId(), scene.first);
    // The first Ctrl click makes its booking the selected one. The later ones extend the set
    // around it, so bookingSelected is not emitted again.
    QCOMPARE(selected.count(), 1);

    // Removing the selected one makes another member the selected booking.
    scene.click(0, 3, Qt::ControlModifier);
    // A Ctrl click on a member takes it out, and another night of the stay serves as well: it was
    // added on the 4th and is removed on the 3rd.
    QCOMPARE(scene.view->selectedBookingIds(), (QSet<int>{scene.second, scene.third}));
    // QSet has no defined order, so the test accepts either remaining booking as the new selected
    // one. What must hold is that the selected id is a member of the set.
    QVERIFY(scene.view->selectedBookingIds().contains(scene.view->selectedBookingId()));
    QCOMPARE(selected.count(), 2);
    QCOMPARE(idOf(selected.last()), scene.view->selectedBookingId());

    // Cancelled online stays are not on the plan: nothing to add.
    scene.click(2, 5, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!scene.view->isBookingMultiSelected(scene.cancelledOnline));
}

void TestCalendarInput::clicksOnFreeCells()
{
    InputScene scene;
    scene.click(0, 4);
    // Created after the first click, so the count below covers just the clicks on free cells.
    QSignalSpy multi(scene.view.get(), &CalendarView::multiSelectionChanged);
    scene.click(0, 20, Qt::ShiftModifier);
    // Shift on a free cell keeps the selection, whereas Ctrl on the same cell clears it. The
    // single multiSelectionChanged counted below therefore belongs to the Ctrl click.
    QCOMPARE(scene.view->selectedBookingId(), scene.first);
    scene.click(0, 20, Qt::ControlModifier);
    QCOMPARE(scene.view->selectedBookingId(), -1);
    QVERIFY(scene.view->selectedBookingIds().isEmpty());
    QCOMPARE(multi.count(), 1);
    QVERIFY(multi.first().first().value<QSet<int>>().isEmpty());

    // Escape and clicks beside the days with nothing selected: no signal.
    QSignalSpy selected(scene.view.get(), &CalendarView::bookingSelected);
    QTest::keyClick(scene.view.get(), Qt::Key_Escape);
    // Pixel 20 lies in the room column, left of the first day.
    QTest::mouseClick(scene.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(selected.count(), 0);

    // A click on the room column clears a selection.
    scene.click(1, 5);
    QTest::mouseClick(scene.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(scene.view->selectedBookingId(), -1);
}

void TestCalendarInput::sweepWithCtrlAndShift()
{
    InputScene scene;
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
    QTest::mousePress(scene.viewport(), Qt::LeftButton, both, scene.cell(0, 4));
    // Built by hand because QTest::mouseMove() takes no modifiers. A move reports no button of its
    // own but lists the left one as held, as a window system does during a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(scene.cell(1, 5)), scene.viewport()->mapToGlobal(QPointF(scene.cell(1, 5))),
                     Qt::NoButton, Qt::LeftButton, both);
    QApplication::sendEvent(scene.viewport(), &move);
    QTest::mouseRelease(scene.viewport(), Qt::LeftButton, both, scene.cell(1, 5));
    // The booking under the press and the one under the move are both collected, although they lie
    // in different rows.
    QCOMPARE(scene.view->selectedBookingIds(), (QSet<int>{scene.first, scene.third}));

    // After the release, moving adds nothing.
    QMouseEvent later(QEvent::MouseMove, QPointF(scene.cell(0, 9)), scene.viewport()->mapToGlobal(QPointF(scene.cell(0, 9))),
                      Qt::NoButton, Qt::LeftButton, both);
    // This move still claims a held left button and both modifiers. The sweep must therefore have
    // been ended by the release, not be inferred from the event's state.
    QApplication::sendEvent(scene.viewport(), &later);
    QVERIFY(!scene.view->isBookingMultiSelected(scene.second));
}

void TestCalendarInput::hoverFollowsThePointer()
{
    InputScene scene;
    QTest::mouseMove(scene.viewport(), scene.cell(0, 4));
    QCOMPARE(scene.view->hoveredBookingId(), scene.first);
    QCOMPARE(scene.viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(scene.viewport(), scene.cell(0, 20));
    QCOMPARE(scene.view->hoveredBookingId(), -1);
    QCOMPARE(scene.viewport()->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(scene.viewport(), scene.cell(2, 5));
    // The stay cancelled online covers the 5th in this row, yet it is not hovered, in line with
    // its being left off the plan.
    QCOMPARE(scene.view->hoveredBookingId(), -1);

    QTest::mouseMove(scene.viewport(), scene.cell(1, 5));
    QCOMPARE(scene.view->hoveredBookingId(), scene.third);
    QEvent leave(QEvent::Leave);
    // Sent to the view, not to its viewport, and it must reset the hover without a further mouse
    // move.
    QApplication::sendEvent(scene.view.get(), &leave);
    QCOMPARE(scene.view->hoveredBookingId(), -1);

    scene.view->setDrawMode(true);
    QTest::mouseMove(scene.viewport(), scene.cell(0, 4));
    // The pointer is over a booking here, which outside draw mode gives the pointing hand; draw
    // mode takes precedence.
    QCOMPARE(scene.viewport()->cursor().shape(), Qt::CrossCursor);
}

// As when a dialog opens over the calendar: the hovered bar is drawn anew,
// not the whole grid.
void TestCalendarInput::pointerLeavingRepaintsTheBarOnly()
{
    InputScene scene;
    // As the application's sheet, with its item hover, has it.
    scene.viewport()->setAttribute(Qt::WA_Hover);
    QTest::mouseMove(scene.viewport(), scene.cell(0, 20));
    QTest::mouseMove(scene.viewport(), scene.cell(0, 4));
    QCOMPARE(scene.view->hoveredBookingId(), scene.first);
    // Lets the paints caused by the two moves finish before the filter is installed, so that they
    // are not recorded as part of leaving.
    QTest::qWait(30);
    QList<QRect> painted;
    PaintRects rects(scene.viewport(), painted);
    // With WA_Hover set, Qt itself asks for a repaint when the pointer enters or leaves a widget.
    // This event is the one that would bring the whole viewport into the list.
    QHoverEvent hoverLeave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(scene.cell(0, 4)));
    QApplication::sendEvent(scene.viewport(), &hoverLeave);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(scene.view.get(), &leave);
    // Update requests are posted, so the event loop has to run before the list can be read.
    QTest::qWait(30);
    // An empty list would pass the loop below without checking a thing, and would also mean that
    // the bar kept its hover look.
    QVERIFY(!painted.isEmpty());
    for (const QRect &rect : painted)
        QVERIFY2(rect.width() < scene.viewport()->width() / 2, qPrintable(QStringLiteral("%1 px wide").arg(rect.width())));
}

void TestCalendarInput::drawingEmitsTheDrawnStay_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QDate>("arrival");
    QTest::addColumn<QDate>("departure");
    // Direction does not matter: the earlier day is the arrival, and the departure is the day
    // after the later one. Drawing from 17 to 14 gives nights 14 to 17 and departure on the 18th.
    QTest::newRow("backwards 17 to 14") << 17 << 14 << false << QDate(2026, 3, 14) << QDate(2026, 3, 18);
    QTest::newRow("one night") << 15 << 15 << false << QDate(2026, 3, 15) << QDate(2026, 3, 16);
    QTest::newRow("with Shift") << 12 << 13 << true << QDate(2026, 3, 12) << QDate(2026, 3, 14);
}

void TestCalendarInput::drawingEmitsTheDrawnStay()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, shift);
    QFETCH(QDate, arrival);
    QFETCH(QDate, departure);
    InputScene scene;
    scene.view->setDrawMode(true);
    QSignalSpy drawn(scene.view.get(), &CalendarView::bookingDrawn);
    const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
    QTest::mousePress(scene.viewport(), Qt::LeftButton, modifiers, scene.cell(1, from));
    QTest::mouseMove(scene.viewport(), scene.cell(1, to));
    QVERIFY(isPreview(screenshot(*scene.view).pixelColor(barPoint(*scene.view, 1, column(*scene.view, QDate(2026, 3, to))))));
    // Uses the day number as a column, which holds because the range begins on 1 March. For 17 to
    // 14 this samples column 19, two past the last drawn night.
    QVERIFY(!isPreview(screenshot(*scene.view).pixelColor(barPoint(*scene.view, 1, std::max(from, to) + 2))));
    QTest::mouseRelease(scene.viewport(), Qt::LeftButton, modifiers, scene.cell(1, to));

    QCOMPARE(drawn.count(), 1);
    // The signal carries the room's id, not its row.
    QCOMPARE(drawn.first().at(0).toInt(), scene.model.roomIds.at(1));
    QCOMPARE(drawn.first().at(1).toDate(), arrival);
    QCOMPARE(drawn.first().at(2).toDate(), departure);
    // Shift keeps draw mode on for a further stay; without it one drawn stay ends the mode.
    QCOMPARE(scene.view->drawMode(), shift);
    QCOMPARE(scene.view->selectedBookingId(), -1);
}

void TestCalendarInput::drawingReleasedInAnotherRowEndsOnTheStartRow()
{
    InputScene scene;
    scene.view->setDrawMode(true);
    QSignalSpy drawn(scene.view.get(), &CalendarView::bookingDrawn);
    QTest::mousePress(scene.viewport(), Qt::LeftButton, Qt::NoModifier, scene.cell(1, 14));
    // The hand drifts a row down while the button is held: the range and
    // its preview stay in the start row.
    QTest::mouseMove(scene.viewport(), scene.cell(2, 16));
    QVERIFY(isPreview(screenshot(*scene.view).pixelColor(barPoint(*scene.view, 1, column(*scene.view, QDate(2026, 3, 16))))));
    QTest::mouseRelease(scene.viewport(), Qt::LeftButton, Qt::NoModifier, scene.cell(2, 16));
    QCOMPARE(drawn.count(), 1);
    QCOMPARE(drawn.first().at(0).toInt(), scene.model.roomIds.at(1));
    QCOMPARE(drawn.first().at(1).toDate(), QDate(2026, 3, 14));
    // The day still follows the pointer while the row does not: the 16th is the last night, so
    // departure is the 17th, in the room where the press was.
    QCOMPARE(drawn.first().at(2).toDate(), QDate(2026, 3, 17));
    QVERIFY(!scene.view->drawMode());

    // With the button up no range is left under way: no preview follows.
    scene.view->setDrawMode(true);
    // No press came before this move, so a start cell remembered from the previous drawing would
    // show up here as a preview and, at the release, as a second signal.
    QTest::mouseMove(scene.viewport(), scene.cell(1, 18));
    QVERIFY(!isPreview(screenshot(*scene.view).pixelColor(barPoint(*scene.view, 1, column(*scene.view, QDate(2026, 3, 18))))));
    QTest::mouseRelease(scene.viewport(), Qt::LeftButton, Qt::NoModifier, scene.cell(1, 18));
    QCOMPARE(drawn.count(), 1);

    QTest::mousePress(scene.viewport(), Qt::LeftButton, Qt::NoModifier, scene.cell(1, 14));
    // Leaving draw mode with the button held drops the range begun by the press; the release after
    // it must emit nothing.
    scene.view->setDrawMode(false);
    QTest::mouseRelease(scene.viewport(), Qt::LeftButton, Qt::NoModifier, scene.cell(1, 14));
    QCOMPARE(drawn.count(), 1);
}

void TestCalendarInput::doubleClick()
{
    InputScene scene;
    QSignalSpy opened(scene.view.get(), &CalendarView::bookingDoubleClicked);
    QSignalSpy requested(scene.view.get(), &CalendarView::newBookingRequested);

    QTest::mouseDClick(scene.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // The room column belongs to no day, so a double click there neither opens a booking nor asks
    // for a new one.
    QCOMPARE(opened.count() + requested.count(), 0);

    QTest::mouseDClick(scene.viewport(), Qt::LeftButton, Qt::NoModifier, scene.cell(0, 4));
    QCOMPARE(opened.count(), 1);
    QCOMPARE(idOf(opened.first()), scene.first);

    // A free day, and a day whose only stay was cancelled online.
    for (int day : {20, 5}) {
        // Both days ask for a new booking. The 5th counts as free because a stay cancelled online
        // does not occupy its cells.
        QTest::mouseDClick(scene.viewport(), Qt::LeftButton, Qt::NoModifier, scene.cell(2, day));
        QCOMPARE(requested.last().at(0).toInt(), scene.model.roomIds.at(2));
        QCOMPARE(requested.last().at(1).toDate(), QDate(2026, 3, day));
    }
    QCOMPARE(requested.count(), 2);
    QCOMPARE(opened.count(), 1);

    scene.view->setDrawMode(true);
    QTest::mouseDClick(scene.viewport(), Qt::LeftButton, Qt::NoModifier, scene.cell(1, 5));
    // Draw mode does not stop a double click on an existing stay from opening it.
    QCOMPARE(opened.count(), 2);
}

void TestCalendarInput::keys()
{
    InputScene scene;
    scene.view->setFocus();
    QSignalSpy opened(scene.view.get(), &CalendarView::bookingDoubleClicked);
    scene.view->setCurrentCell(0, 1);
    QTest::keyClick(scene.view.get(), Qt::Key_Left);
    // Column 1 is the first day. Left must not step into the room column, and Up must not leave
    // row 0.
    QCOMPARE(scene.view->currentColumn(), 1);
    QTest::keyClick(scene.view.get(), Qt::Key_Up);
    QCOMPARE(scene.view->currentRow(), 0);
    QCOMPARE(scene.view->selectedBookingId(), -1);

    QTest::keyClick(scene.view.get(), Qt::Key_Right);
    QTest::keyClick(scene.view.get(), Qt::Key_Right);
    QCOMPARE(scene.view->currentColumn(), 3);
    // Moving the current cell selects what lies there: two steps from column 1 reach the 3rd, the
    // first night of the stay in room 1.
    QCOMPARE(scene.view->selectedBookingId(), scene.first);
    QTest::keyClick(scene.view.get(), Qt::Key_Down);
    QCOMPARE(scene.view->selectedBookingId(), -1); // room 2 arrives on the 4th
    QTest::keyClick(scene.view.get(), Qt::Key_Right);
    QCOMPARE(scene.view->selectedBookingId(), scene.third);

    QTest::keyClick(scene.view.get(), Qt::Key_Return);
    QCOMPARE(opened.count(), 1);
    QCOMPARE(idOf(opened.first()), scene.third);
    QTest::keyClick(scene.view.get(), Qt::Key_Escape);
    QCOMPARE(scene.view->selectedBookingId(), -1);
    QTest::keyClick(scene.view.get(), Qt::Key_Space);
    // With the selection cleared Space has nothing to open, so the count stays at the one from
    // Return.
    QCOMPARE(opened.count(), 1);

    QTest::keyClick(scene.view.get(), Qt::Key_Down);
    QTest::keyClick(scene.view.get(), Qt::Key_Down);
    QTest::keyClick(scene.view.get(), Qt::Key_Down);
    // The cursor was in row 1, so three steps down would reach row 4; it stops at the last of the
    // three rows.
    QCOMPARE(scene.view->currentRow(), 2);
}

void TestCalendarInput::ctrlASelectsTheBookingsInView()
{
    // Thirty rooms do not fit into a window 300 high, so rows 0 and 25 cannot be in view together.
    // Both stays have the same dates, which leaves the row as the one difference between them.
    Model model(30);
    const int top = model.addStay(0, QDate(2026, 3, 3), QDate(2026, 3, 6));
    const int low = model.addStay(25, QDate(2026, 3, 3), QDate(2026, 3, 6));
    auto view = shownView(&model.store, 800, 300);
    QSignalSpy multi(view.get(), &CalendarView::multiSelectionChanged);
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(view->selectedBookingIds(), QSet<int>{top});
    QCOMPARE(view->selectedBookingId(), top);

    view->clearSelection();
    // The row's position is relative to the viewport, so the present scroll value is added to get
    // its place in the whole content. Row 22 then comes to the top with row 25 a little below it.
    view->verticalScrollBar()->setValue(view->rowViewportPosition(22) + view->verticalScrollBar()->value());
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(view->selectedBookingIds(), QSet<int>{low});

    // Nothing in view: nothing changes.
    multi.clear();
    // Twenty day widths to the right puts the nights of 3 to 5 March out of view. The earlier
    // selection stays as it was, so no signal is due.
    view->horizontalScrollBar()->setValue(view->laidOutDayWidth() * 20);
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(multi.count(), 0);
}

void TestCalendarInput::selectionSurvivesTheBookingGoing()
{
    // A receiver of a calendar signal may run a dialog; the booking list
    // can change meanwhile. The calendar holds ids, so nothing dangles.
    InputScene scene;
    int seen = 0;
    connect(scene.view.get(), &CalendarView::bookingSelected, this, [&](int bookingId) {
        // An id of 0 or less names no booking; the receiver acts just on a real selection.
        if (bookingId <= 0)
            return;
        seen = bookingId;
        // Many new bookings move the list's storage.
        for (int i = 0; i < 200; ++i)
            scene.model.addStay(2, QDate(2027, 1, 1).addDays(2 * i), QDate(2027, 1, 2).addDays(2 * i));
        // The deletion runs inside the signal, while the view is still handling the click.
        scene.model.store.bookingService().deleteBooking(bookingId);
    });
    scene.click(0, 4);
    QCOMPARE(seen, scene.first);
    // The lookup goes from the held id to the store, so a deleted booking gives null and not a
    // stale pointer.
    QVERIFY(!scene.view->selectedBooking());
    QSignalSpy opened(scene.view.get(), &CalendarView::bookingDoubleClicked);
    scene.view->setFocus();
    // Return has to look the booking up again and, finding none, must not announce an id that no
    // longer exists.
    QTest::keyClick(scene.view.get(), Qt::Key_Return);
    QCOMPARE(opened.count(), 0);
    scene.view->refreshBookings();
    // Rebuilding from the store is the point at which the id of a vanished booking is given up.
    QCOMPARE(scene.view->selectedBookingId(), -1);
    QVERIFY(!screenshot(*scene.view).isNull());
}

void TestCalendarInput::receiversThatAddBookingsGetTheClickedOne()
{
    // A receiver that adds bookings moves the model's list before it uses
    // what the signal carried; that must still name the booking clicked.
    InputScene scene;
    // Kept for comparing addresses: after the list has grown, the same id must lead to the same
    // record.
    const Booking *storedBefore = scene.model.store.bookingService().bookingById(scene.first);
    auto addMany = [&scene] {
        for (int i = 0; i < 300; ++i)
            scene.model.addStay(2, QDate(2027, 1, 1).addDays(2 * i), QDate(2027, 1, 2).addDays(2 * i));
    };
    // Returns a copy, so the checks further down do not depend on the store. A booking that is not
    // found gives a default one, whose id would not match.
    auto lookUp = [&scene](int bookingId) {
        const Booking *booking = scene.model.store.bookingService().bookingById(bookingId);
        return booking ? *booking : Booking();
    };
    Booking selected;
    Booking opened;
    connect(scene.view.get(), &CalendarView::bookingSelected, this, [&](int bookingId) {
        // Adding before looking up is the point of this receiver: the id is used after the list
        // has changed under the signal.
        addMany();
        selected = lookUp(bookingId);
    });
    connect(scene.view.get(), &CalendarView::bookingDoubleClicked, this, [&](int bookingId) {
        addMany();
        opened = lookUp(bookingId);
    });

    scene.click(0, 4);
    // The list grew by more than a chunk; its stored records stay in place.
    QVERIFY(scene.model.store.bookingService().bookingById(scene.first) == storedBefore);
    // Confirms that the added stays did spill into a further chunk; otherwise the address check
    // above would prove nothing.
    QVERIFY(scene.model.store.bookingList().chunkCount() > 1);
    QCOMPARE(selected.id, scene.first);
    QCOMPARE(selected.room_id, scene.model.roomIds.at(0));
    QCOMPARE(selected.start_date.date(), QDate(2026, 3, 3));

    QTest::mouseDClick(scene.viewport(), Qt::LeftButton, Qt::NoModifier, scene.cell(1, 5));
    // QTest::mouseDClick() sends an ordinary press and release first, so the third booking is
    // selected, and the first receiver runs again, before the double click opens it.
    QCOMPARE(selected.id, scene.third);
    QCOMPARE(opened.id, scene.third);
    QCOMPARE(opened.room_id, scene.model.roomIds.at(1));
    QCOMPARE(opened.end_date.date(), QDate(2026, 3, 7));
}

QUELMONT_TEST_MAIN(TestCalendarInput)
#include "TestCalendarInput.moc"
