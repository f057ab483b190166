// Shifting a stay by days within its room (Shift drag) and moving it to
// another room and days (plain drag), with their previews and commits.
//
// The drags hold the booking's id: the commit's message boxes run an event
// loop, and a request served meanwhile may change or remove the booking.

#include "calendar_ui/calendarview.h"
#include "calendar_ui/calendarparts.h"
#include "ui/editaccess.h"

#include "model/bookingpermissions.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "ui/messageprompt.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

#include <cstdlib>

namespace {

// Distance in pixels that a plain drag must exceed in one direction to count as a move: 5 is still
// a click, 6 is a drag. The Shift drag does not use it; there a change of day column decides.
constexpr int MoveThreshold = 5;

// "1 Tag", "-2 Tage"; with plusSign "+3 Tage". The plural form follows the
// count without its sign, since %n takes no negative number.
QString dayCount(int days, bool plusSign)
{
    const QString count = QCoreApplication::translate("CalendarView", "%n Tage", nullptr, std::abs(days));
    if (days < 0)
        return QLatin1Char('-') + count;
    // Zero gets no sign even with plusSign, which shows up when a stay is dragged to another room
    // on the same days.
    return plusSign && days > 0 ? QLatin1Char('+') + count : count;
}

} // namespace

// ---- Start, follow, end ---------------------------------------------------------

bool CalendarView::pressStartsDrag(QMouseEvent *event, int bookingId, const QPair<int, int> &cell)
{
    // Returns true when the press starts a drag and is used up. Other buttons, Ctrl presses and
    // presses beside a booking return false and are left to the caller.
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (event->button() != Qt::LeftButton || bookingId <= 0 || ctrl)
        return false;
    const Booking *booking = m_dataStore ? m_dataStore->bookingService().bookingById(bookingId) : nullptr;
    if (!booking)
        return false;
    // The columns of the bar at the time of the press. The preview is drawn from them, shifted by
    // the dragged days.
    const QPair<int, int> span = bookingColumnSpan(*booking);
    if (shift) {
        // A Shift press never changes the selection.
        m_shiftDragActive = true;
        // Start and current column begin equal, so releasing without moving gives a shift of 0
        // days and commits nothing.
        m_shiftDragStartColumn = m_shiftDragCurrentColumn = cell.second;
        m_shiftDragBookingId = bookingId;
        m_shiftDragSpan = span;
    } else {
        selectBooking(m_dataStore->bookingService().bookingById(bookingId));
        m_moveDragActive = true;
        m_moveDragPressPos = event->position().toPoint();
        m_moveDragStartColumn = m_moveDragCurrentColumn = cell.second;
        m_moveDragCurrentRow = cell.first;
        m_moveDragBookingId = bookingId;
        // Set to true only once the pointer has passed the threshold; until then a release leaves
        // it at the selection made above.
        m_moveDragMoved = false;
        m_moveDragSpan = span;
    }
    viewport()->update();
    event->accept();
    return true;
}

bool CalendarView::moveFollowsDrag(QMouseEvent *event, const QPair<int, int> &cell)
{
    // Returns false when no drag is running, so the caller can treat the movement as an ordinary
    // one.
    if (!m_shiftDragActive && !m_moveDragActive)
        return false;
    if (!(event->buttons() & Qt::LeftButton)) {
        // The button went up without a release reaching us (a popup took
        // it): the drag ends without a change.
        resetDrags();
        viewport()->update();
        return false;
    }
    // The item view never sees the drag: its own drag selection and
    // auto-scroll would move the grid under it.
    if (m_shiftDragActive) {
        // Over the room column or outside the grid the last day column stays in force. The row is
        // not followed, since a Shift drag keeps the room.
        if (cell.second >= 1) {
            m_shiftDragCurrentColumn = cell.second;
            viewport()->update();
        }
    } else if (isDayCell(cell)) {
        const QPoint delta = event->position().toPoint() - m_moveDragPressPos;
        // Once set, the flag stays set for the whole drag, even if the pointer returns to where it
        // started; commitMoveDrag then finds the same room and 0 days and changes nothing.
        if (std::abs(delta.x()) > MoveThreshold || std::abs(delta.y()) > MoveThreshold)
            m_moveDragMoved = true;
        m_moveDragCurrentRow = cell.first;
        m_moveDragCurrentColumn = cell.second;
    }
    viewport()->update();
    event->accept();
    return true;
}

bool CalendarView::releaseEndsDrag(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || (!m_shiftDragActive && !m_moveDragActive))
        return false;
    // A sweep selection ends with the same release, so its state is cleared together with the
    // drag.
    m_sweepSelecting = false;
    m_lastSweptBookingId = -1;
    if (m_shiftDragActive) {
        if (m_shiftDragBookingId > 0 && m_shiftDragCurrentColumn != m_shiftDragStartColumn)
            commitShiftDrag(m_shiftDragBookingId, m_shiftDragCurrentColumn - m_shiftDragStartColumn);
    } else {
        commitMoveDrag();
    }
    // Clears the drag on all paths, including a commit that was refused. After a successful commit
    // it has already been cleared, and doing it twice changes nothing.
    resetDrags();
    viewport()->update();
    event->accept();
    return true;
}

// Puts both drags back to idle. The values are those the guards test for: -1 for columns, rows and
// spans, 0 for the booking ids.
void CalendarView::resetDrags()
{
    m_shiftDragActive = false;
    m_shiftDragStartColumn = m_shiftDragCurrentColumn = -1;
    m_shiftDragSpan = {-1, -1};
    m_shiftDragBookingId = 0;
    m_moveDragActive = false;
    m_moveDragPressPos = QPoint();
    m_moveDragStartColumn = m_moveDragCurrentRow = m_moveDragCurrentColumn = -1;
    m_moveDragBookingId = 0;
    m_moveDragMoved = false;
    m_moveDragSpan = {-1, -1};
}

// ---- Commits ----------------------------------------------------------------------

void CalendarView::commitShiftDrag(int bookingId, int days)
{
    if (!m_dataStore || days == 0 || !m_dataStore->bookingService().bookingById(bookingId))
        return;
    // The room id 0 is only a filler here: with shift set, commitStayMove takes the booking's own
    // room.
    commitStayMove(bookingId, 0, days, tr("Buchung verschoben"), true);
}

void CalendarView::commitMoveDrag()
{
    // A press that never passed the threshold, or a position outside the day columns, ends without
    // a change.
    if (!m_moveDragBookingId || !m_moveDragMoved || m_moveDragCurrentRow < 0 || m_moveDragCurrentColumn < 1
        || !m_dataStore)
        return;
    const Booking *booking = m_dataStore->bookingService().bookingById(m_moveDragBookingId);
    if (!booking)
        return;
    const QTableWidgetItem *label = item(m_moveDragCurrentRow, 0);
    // The label in column 0 carries the room id of its row. A missing label gives -1, which
    // commitStayMove turns down as a target.
    const int targetRoomId = label ? label->data(Qt::UserRole).toInt() : -1;
    // Counted from the column that was pressed, not from the first day of the bar: pressed in
    // column 6 and dropped in column 8, the stay moves by 2 days wherever the bar was gripped.
    const int days = m_moveDragCurrentColumn - m_moveDragStartColumn;
    if (targetRoomId == booking->room_id && days == 0)
        return;
    QString title = tr("Zimmerwechsel");
    if (targetRoomId == booking->room_id)
        title = tr("Datum verschoben");
    else if (days != 0)
        title = tr("Zimmerwechsel + Datum");
    commitStayMove(m_moveDragBookingId, targetRoomId, days, title, false);
}

// Shared end of both drags; returns true only after the booking has been passed on to be updated.
// The checks run in order: edit access, permission for the status, valid dates, target room, and
// finally a free period. Id, room and days come by value, so resetting the drag members on the way
// does not affect them.
bool CalendarView::commitStayMove(int bookingId, int targetRoomId, int days, const QString &title, bool shift)
{
    const Booking *found = m_dataStore->bookingService().bookingById(bookingId);
    if (!found)
        return false;
    if (!EditAccess::allowed(this, m_dataStore, EditArea::Bookings)) {
        resetDrags();
        return false;
    }
    // Asking for edit access may have run an event loop, so the earlier pointer is dropped and the
    // booking is looked up again.
    found = m_dataStore->bookingService().bookingById(bookingId);
    if (!found)
        return false;
    Booking changed = *found;
    if (!BookingPermissions::allows(*m_dataStore, changed.status, BookingPermissions::Action::Move)) {
        MessagePrompt::warning(this, BookingPermissions::refusalTitle(),
                               BookingPermissions::refusalText(changed.status, BookingPermissions::Action::Move));
        return false;
    }
    // The times of day stay as they were.
    const QDateTime arrival = changed.start_date.addDays(days);
    const QDateTime departure = changed.end_date.addDays(days);
    // Stops dates that left the valid range and stays whose departure is not after their arrival.
    if (!arrival.isValid() || !departure.isValid() || !(arrival < departure))
        return false;
    // The room comes from the freshly read booking, so a room change made meanwhile is kept.
    if (shift)
        targetRoomId = changed.room_id;
    const Room *room = m_dataStore->reference().roomById(targetRoomId);
    // A plain move needs a target room known to the reference data. A Shift drag goes on without
    // one and merely shows a placeholder name.
    if (!shift && (targetRoomId <= 0 || !room))
        return false;
    const QString roomName = room ? room->name : tr("Unbekannt");

    // The model's rule: cancelled and checked-out stays never block, and a
    // departure and an arrival on one day do not collide.
    if (const int blocking = m_dataStore->bookingService().blockingBookingId(targetRoomId, arrival, departure, bookingId)) {
        MessagePrompt::warning(this, tr("Nicht verfügbar"),
                               tr("Zimmer '%1' ist im gewählten Zeitraum bereits belegt (Buchung #%2).")
                                   .arg(roomName)
                                   .arg(blocking));
        return false;
    }

    changed.room_id = targetRoomId;
    changed.start_date = arrival;
    changed.end_date = departure;
    changed.updated_at = QDateTime::currentDateTime();
    m_dataStore->bookingService().updateBooking(changed);
    // The bar now stands where the preview was: no preview under the box.
    resetDrags();
    refreshBookings();
    emit bookingsChanged();
    // Filled in two steps: here the first two places, and the two dates at the message below.
    // arg() replaces the lowest numbered places first, so this order must stay.
    const QString text = shift
        ? tr("Buchung #%1 wurde um %2 verschoben (%3 – %4).").arg(bookingId).arg(dayCount(days, false))
        : tr("Buchung #%1 wurde nach '%2' verschoben (%3 – %4).").arg(bookingId).arg(roomName);
    MessagePrompt::information(this, title, text.arg(CalendarParts::dayText(arrival), CalendarParts::dayText(departure)));
    return true;
}

// ---- Previews -----------------------------------------------------------------------

void CalendarView::paintDragPreviews(QPainter &painter)
{
    // Uses the same condition as the release, so a Shift preview appears only when letting go
    // would try to move the stay.
    if (m_shiftDragActive && m_shiftDragBookingId > 0 && m_shiftDragCurrentColumn != m_shiftDragStartColumn) {
        const int days = m_shiftDragCurrentColumn - m_shiftDragStartColumn;
        // Looked up for each painting because the room's row is needed; if the booking has been
        // removed during the drag, no bar is drawn.
        const Booking *booking = m_dataStore ? m_dataStore->bookingService().bookingById(m_shiftDragBookingId) : nullptr;
        if (booking)
            paintDragPreview(painter, m_shiftDragSpan, rowForRoom(booking->room_id), days,
                             QColor(120, 180, 255, 120), QColor(80, 140, 220, 200), QColor(40, 80, 160),
                             tr("Buchung #%1 → %2").arg(m_shiftDragBookingId).arg(dayCount(days, true)));
    }
    if (m_moveDragActive && m_moveDragBookingId > 0 && m_moveDragMoved && m_moveDragCurrentRow >= 0
        && m_moveDragCurrentColumn >= 1) {
        const int days = m_moveDragCurrentColumn - m_moveDragStartColumn;
        // The name comes from the row under the pointer, so the text shows the target room, not
        // the present one.
        const Room *room = m_dataStore ? m_dataStore->reference().roomById(roomIdForRow(m_moveDragCurrentRow)) : nullptr;
        paintDragPreview(painter, m_moveDragSpan, m_moveDragCurrentRow, days, QColor(180, 220, 120, 140),
                         QColor(120, 180, 80, 200), QColor(60, 100, 40),
                         tr("Buchung #%1 → %2 / %3")
                             .arg(m_moveDragBookingId)
                             .arg(room ? room->name : tr("Unbekannt"), dayCount(days, true)));
        // Tints the whole target row, starting to the right of the room column so that the room
        // labels keep their look. The low opacity lets the bars below show through.
        const int left = roomColumnPaintWidth();
        painter.fillRect(QRect(left, rowViewportPosition(m_moveDragCurrentRow), viewport()->width() - left,
                               rowHeight(m_moveDragCurrentRow)),
                         QColor(100, 255, 100, 50));
    }
}

void CalendarView::paintDragPreview(QPainter &painter, const QPair<int, int> &span, int row, int days,
                                    const QColor &fill, const QColor &outline, const QColor &textColor,
                                    const QString &text)
{
    // The columns the bar will cover once dropped.
    const int first = span.first + days;
    // With a bar over columns 4 to 6 and a drag of -2 days, the preview covers columns 2 to 4.
    const int last = span.second + days;
    // A span of -1 means that no columns are known. A bar that would start left of the first day
    // column is not drawn at all rather than cut off: columns 4 to 6 moved by -4 days would start
    // at 0.
    if (span.first < 0 || first < 1 || row < 0)
        return;
    // Both end columns belong to the bar, hence the + 1: columns 2 to 4 are three days wide. The
    // bar stays 3 pixels clear of the row's upper and lower edge.
    const QRectF rect(dayColumnX(first), rowViewportPosition(row) + 3, (last - first + 1) * laidOutDayWidth(),
                      rowHeight(row) - 6);
    // The painter belongs to the caller, so the pen and brush set here are put back at the end.
    painter.save();
    painter.fillRect(rect, fill);
    painter.setPen(QPen(outline, 2, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    // Drawn 1 pixel inwards, because a pen 2 pixels wide reaches 1 pixel to each side of its line
    // and would otherwise run over the filled area.
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), 4, 4);
    painter.setPen(QPen(textColor, 1));
    painter.drawText(rect.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}
