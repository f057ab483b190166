// Mouse and keyboard input of the calendar: selection, multi-selection,
// sweep, hover, drawing a stay, opening and requesting bookings, keys. The
// drags that shift and move stays take their turn in calendarview_drag.cpp.
//
// Signals may run the event loop in their receivers (dialogs, message
// boxes), and the booking list can change meanwhile. So the handlers work
// with booking ids, and the signals carry ids too.

#include "calendar_ui/calendarview.h"
#include "ui/editaccess.h"

#include "model/datastore.h"
#include "model/bookingservice.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace {

Booking *lookUp(DataStore *store, int id)
{
    return (store && id > 0) ? store->bookingService().bookingById(id) : nullptr;
}

} // namespace

QPair<int, int> CalendarView::cellAt(const QPoint &pos) const
{
    return {rowAt(pos.y()), columnAtX(pos.x())};
}

bool CalendarView::isDayCell(const QPair<int, int> &cell) const
{
    return cell.first >= 0 && cell.second >= 1;
}

// ---- Selection ------------------------------------------------------------------

void CalendarView::selectBooking(Booking *booking)
{
    if (!booking) {
        clearSelection();
        return;
    }
    // A plain click on one of several selected bookings keeps that one only.
    if (booking->id == m_selectedBookingId && m_selectedBookingIds.size() < 2)
        return;
    const Booking chosen = *booking;
    m_selectedBookingId = chosen.id;
    m_selectedBookingIds = {chosen.id};
    const QPair<int, int> span = bookingColumnSpan(chosen);
    QAbstractItemView::clearSelection();
    selectCellRange(rowForRoom(chosen.room_id), span.first, span.second);

    emit bookingSelected(chosen.id);
    emit multiSelectionChanged(m_selectedBookingIds);
    viewport()->update();
}

void CalendarView::selectCellRange(int row, int firstColumn, int lastColumn)
{
    if (row < 0 || firstColumn < 1)
        return;
    const SelectionMode mode = selectionMode();
    setSelectionMode(QAbstractItemView::MultiSelection);
    for (int column = firstColumn; column <= lastColumn && column < columnCount(); ++column) {
        if (QTableWidgetItem *cell = item(row, column))
            cell->setSelected(true);
    }
    setSelectionMode(mode);
}

void CalendarView::addToMultiSelection(Booking *booking)
{
    if (!booking)
        return;
    const int id = booking->id;
    if (m_selectedBookingId <= 0) {
        m_selectedBookingId = id;
        emit bookingSelected(id);
    }
    m_selectedBookingIds.insert(id);
    emit multiSelectionChanged(m_selectedBookingIds);
    viewport()->update();
}

void CalendarView::removeFromMultiSelection(Booking *booking)
{
    if (!booking)
        return;
    const int id = booking->id;
    m_selectedBookingIds.remove(id);
    if (id == m_selectedBookingId) {
        m_selectedBookingId = m_selectedBookingIds.isEmpty() ? -1 : *m_selectedBookingIds.cbegin();
        emit bookingSelected(std::max(0, m_selectedBookingId));
    }
    emit multiSelectionChanged(m_selectedBookingIds);
    viewport()->update();
}

void CalendarView::clearSelection()
{
    if (m_selectedBookingIds.isEmpty() && m_selectedBookingId <= 0)
        return;
    m_selectedBookingId = -1;
    m_selectedBookingIds.clear();
    QAbstractItemView::clearSelection();
    viewport()->update();
    emit bookingSelected(0);
    emit multiSelectionChanged(QSet<int>());
}

bool CalendarView::isBookingMultiSelected(int bookingId) const
{
    return m_selectedBookingIds.contains(bookingId);
}

void CalendarView::selectVisibleBookings()
{
    if (!m_dataStore || rowCount() == 0 || columnCount() < 2)
        return;
    int firstRow = rowAt(0);
    if (firstRow < 0)
        firstRow = 0;
    const int lastRow = std::min(rowCount() - 1,
                                 viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize())
                                     + firstRow + 1);
    const int cw = std::max(1, columnWidth(1));
    const int firstColumn = std::max(1, horizontalScrollBar()->value() / cw + 1);
    const int lastColumn = std::min(columnCount() - 1, viewport()->width() / cw + firstColumn + 2);

    QSet<int> found;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            if (const int id = bookingIdAt(row, column))
                found.insert(id);
        }
    }
    if (found.isEmpty())
        return;
    m_selectedBookingIds.unite(found);
    m_selectedBookingId = *found.cbegin();
    emit bookingSelected(m_selectedBookingId);
    emit multiSelectionChanged(m_selectedBookingIds);
    viewport()->update();
}

// ---- Drawing mode ---------------------------------------------------------------

void CalendarView::setDrawMode(bool on)
{
    m_drawMode = on;
    if (on) {
        viewport()->setCursor(Qt::CrossCursor);
    } else {
        viewport()->setCursor(Qt::ArrowCursor);
        resetDrawRange();
        m_drawKeepMode = false;
    }
    viewport()->update();
}

void CalendarView::resetDrawRange()
{
    m_drawStartPos = QPoint();
    m_drawStartRow = -1;
    m_drawStartColumn = -1;
    m_drawCurrentCell = {-1, -1};
}

// ---- Mouse ----------------------------------------------------------------------

void CalendarView::mousePressEvent(QMouseEvent *event)
{
    m_sweepSelecting = false;
    m_lastSweptBookingId = -1;

    const QPoint pos = event->position().toPoint();
    const QPair<int, int> cell = cellAt(pos);
    const bool dayCell = isDayCell(cell);
    const bool left = event->button() == Qt::LeftButton;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int bookingId = dayCell ? bookingIdAt(cell.first, cell.second) : 0;

    if (left && bookingId > 0 && ctrl && !shift) {
        if (m_selectedBookingIds.contains(bookingId))
            removeFromMultiSelection(lookUp(m_dataStore, bookingId));
        else
            addToMultiSelection(lookUp(m_dataStore, bookingId));
        viewport()->update();
        event->accept();
        return;
    }
    if (pressStartsDrag(event, bookingId, cell))
        return;
    if (m_drawMode && left && dayCell && roomIdForRow(cell.first) != 0) {
        m_drawStartPos = pos;
        m_drawStartRow = cell.first;
        m_drawStartColumn = cell.second;
        m_drawCurrentCell = cell;
        m_drawKeepMode = shift;
        viewport()->update();
        return;
    }
    if (!dayCell) {
        if (left)
            clearSelection();
        QTableWidget::mousePressEvent(event);
        return;
    }

    ensureCellItem(cell.first, cell.second);
    QTableWidget::mousePressEvent(event);
    if (left) {
        if (bookingId > 0) {
            // Only with Ctrl and Shift together: the start of a sweep.
            addToMultiSelection(lookUp(m_dataStore, bookingId));
            m_sweepSelecting = true;
            m_lastSweptBookingId = bookingId;
        } else if (!shift) {
            clearSelection();
        }
    }
    viewport()->update();
}

void CalendarView::mouseMoveEvent(QMouseEvent *event)
{
    const QPair<int, int> cell = cellAt(event->position().toPoint());
    const bool dayCell = isDayCell(cell);

    if (m_drawMode && !m_drawStartPos.isNull()) {
        if (event->buttons() & Qt::LeftButton) {
            // The range stays on the row it began in, however the hand
            // drifts. The item view never sees the drag: its own drag
            // selection and auto-scroll would move the grid under it.
            const int column = columnAtX(event->position().toPoint().x());
            if (column >= 1) {
                m_drawCurrentCell = {m_drawStartRow, column};
                viewport()->update();
            }
            event->accept();
            return;
        }
        // The button went up without a release reaching us: no range.
        resetDrawRange();
        viewport()->update();
    }
    if (moveFollowsDrag(event, cell))
        return;

    const int bookingId = dayCell ? bookingIdAt(cell.first, cell.second) : 0;
    if (m_sweepSelecting && !m_drawMode && (event->buttons() & Qt::LeftButton) && bookingId > 0
        && bookingId != m_lastSweptBookingId) {
        addToMultiSelection(lookUp(m_dataStore, bookingId));
        m_lastSweptBookingId = bookingId;
    }

    setHoveredBooking(bookingId);
    QTableWidget::mouseMoveEvent(event);
}

void CalendarView::setHoveredBooking(int bookingId)
{
    // Hovering changes only the look of the bars left and entered.
    if (bookingId > 0 && bookingId != m_hoveredBookingId) {
        if (m_hoveredBookingId > 0)
            updateBookingBar(m_hoveredBookingId);
        m_hoveredBookingId = bookingId;
        updateBookingBar(bookingId);
        if (!m_drawMode)
            viewport()->setCursor(Qt::PointingHandCursor);
    } else if (bookingId <= 0 && m_hoveredBookingId > 0) {
        updateBookingBar(m_hoveredBookingId);
        m_hoveredBookingId = -1;
        if (!m_drawMode)
            viewport()->setCursor(Qt::ArrowCursor);
    }
}

void CalendarView::updateBookingBar(int bookingId)
{
    // The cached record is the one painted; the stored booking only says in
    // which room's list to look for it.
    if (const Booking *stored = lookUp(m_dataStore, bookingId)) {
        const auto it = m_cacheByRoom.constFind(stored->room_id);
        if (it != m_cacheByRoom.cend()) {
            for (int position : it.value()) {
                const Booking &cached = m_bookingCache.at(position);
                if (cached.id == bookingId) {
                    viewport()->update(bookingRect(cached));
                    return;
                }
            }
        }
    }
    viewport()->update();
}

void CalendarView::mouseReleaseEvent(QMouseEvent *event)
{
    if (releaseEndsDrag(event))
        return;
    const bool left = event->button() == Qt::LeftButton;
    if (left) {
        m_sweepSelecting = false;
        m_lastSweptBookingId = -1;
    }

    if (left && m_drawMode && !m_drawStartPos.isNull()) {
        // The day under the pointer on the start row; off the days (over
        // the room column, past the last day), the last day reached.
        const int column = columnAtX(event->position().toPoint().x());
        const int end = column >= 1 ? column : m_drawCurrentCell.second;
        const int roomId = roomIdForRow(m_drawStartRow);
        const int first = std::min(m_drawStartColumn, end);
        const int last = std::max(m_drawStartColumn, end);
        // The range is over (and drawing mode with it, unless Shift was
        // held) before anyone hears of it, so receivers see the mode the
        // calendar is left in.
        const bool keep = m_drawKeepMode;
        resetDrawRange();
        viewport()->update();
        if (roomId != 0 && first >= 1) {
            if (!keep)
                setDrawMode(false);
            emit bookingDrawn(roomId, m_startDate.addDays(first - 1), m_startDate.addDays(last));
        }
        event->accept();
        return;
    }
    QTableWidget::mouseReleaseEvent(event);
}

void CalendarView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPair<int, int> cell = cellAt(event->position().toPoint());
    if (isDayCell(cell)) {
        if (const int bookingId = bookingIdAt(cell.first, cell.second)) {
            emit bookingDoubleClicked(bookingId);
        } else {
            const int roomId = roomIdForRow(cell.first);
            const QDate day = m_startDate.addDays(cell.second - 1);
            if (roomId != 0 && day.isValid() && EditAccess::allowed(this, m_dataStore, EditArea::Bookings))
                emit newBookingRequested(roomId, day);
        }
    }
    QTableWidget::mouseDoubleClickEvent(event);
}

void CalendarView::leaveEvent(QEvent *event)
{
    if (m_hoveredBookingId > 0) {
        updateBookingBar(m_hoveredBookingId);
        m_hoveredBookingId = -1;
    }
    QTableWidget::leaveEvent(event);
}

// ---- Keys -----------------------------------------------------------------------

void CalendarView::keyPressEvent(QKeyEvent *event)
{
    if (m_drawMode) {
        QTableWidget::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    if (key == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        selectVisibleBookings();
        event->accept();
        return;
    }
    if (key == Qt::Key_Escape) {
        clearSelection();
        event->accept();
        return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right) {
        const QModelIndex current = currentIndex();
        int row = current.isValid() && current.row() >= 0 ? current.row() : 0;
        int column = current.isValid() && current.column() >= 0 ? current.column() : 1;
        if (key == Qt::Key_Up)
            row = std::max(0, row - 1);
        else if (key == Qt::Key_Down)
            row = std::min(rowCount() - 1, row + 1);
        else if (key == Qt::Key_Left)
            column = std::max(1, column - 1);
        else
            column = std::min(columnCount() - 1, column + 1);
        if (row >= 0 && column >= 1) {
            setCurrentCell(row, column);
            if (const int bookingId = bookingIdAt(row, column))
                selectBooking(lookUp(m_dataStore, bookingId));
            else
                clearSelection();
        }
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        if (const Booking *booking = selectedBooking()) {
            emit bookingDoubleClicked(booking->id);
            event->accept();
            return;
        }
    }
    QTableWidget::keyPressEvent(event);
}

bool CalendarView::viewportEvent(QEvent *event)
{
    // The bars follow the pointer themselves (see setHoveredBooking); the
    // item view would repaint the whole grid as the pointer comes and goes,
    // as it does each time a dialog opens over the calendar.
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
        return true;
    // The room column is painted pinned at the left edge, wherever the
    // table has scrolled its own column 0: its tip follows the painting.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int row = rowAt(help->pos().y());
        if (help->pos().x() < roomColumnPaintWidth() && row >= 0) {
            if (const QTableWidgetItem *label = item(row, 0)) {
                QToolTip::showText(help->globalPos(), label->toolTip(), viewport());
                return true;
            }
        }
    }
    return QTableWidget::viewportEvent(event);
}
