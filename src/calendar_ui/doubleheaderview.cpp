/*
 * Paints a two-row calendar header, months above days, and lets the month row be dragged to scroll
 * the table. Geometry comes from the table: column 0 is the room column, and day column c starts
 * at room width + (c - 1) * day width - offset(). Both paint rows rely on that formula and on
 * firstDate(), so they stay aligned with each other only while they share them. A drag runs from
 * press through move to release, with its state in m_dragging, m_dragStartPos and
 * m_dragStartScroll.
 */
#include "calendar_ui/doubleheaderview.h"

#include "calendar_ui/calendarview.h"
#include "ui/thememanager.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {
// Room left and right of a pinned month name.
constexpr int MonthLabelPadding = 6;

// Both rows write bold, each at its own size.
void setBoldFont(QPainter &painter, int pointSize)
{
    // The font stays set on the painter, so text measured afterwards uses it. Each row therefore
    // calls this before it measures or draws.
    QFont font = painter.font();
    font.setPointSize(pointSize);
    font.setBold(true);
    painter.setFont(font);
}
}

DoubleHeaderView::DoubleHeaderView(CalendarView *table, QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
    , m_table(table)
{
    // With tracking on, moves arrive without a pressed button too, which is why mouseMoveEvent has
    // to ask whether a drag is running.
    setMouseTracking(true);
    // Everything is painted here; see the calendar's own viewport.
    viewport()->setAutoFillBackground(false);
}

QSize DoubleHeaderView::sizeHint() const
{
    // Both rows are painted here at a fixed height, and the view lays a
    // horizontal header out by its height alone. Qt's hint would measure
    // two hundred day labels after every zoom step only to be overridden.
    return QSize(defaultSectionSize(), 40);
}

QSize DoubleHeaderView::minimumSizeHint() const
{
    // Keeps Qt's minimum width but fixes the height at the same 40 as sizeHint(), so the two hints
    // agree.
    QSize size = QHeaderView::minimumSizeHint();
    size.setHeight(40);
    return size;
}

int DoubleHeaderView::roomWidth() const
{
    // Without columns, or with a room column of width 0, the days are placed as if it were 180
    // wide.
    const int width = m_table->columnCount() > 0 ? m_table->columnWidth(0) : 0;
    return width > 0 ? width : 180;
}

int DoubleHeaderView::dayWidth() const
{
    // paintDayRow divides by this width, so it must not be 0.
    return m_table->laidOutDayWidth();
}

QDate DoubleHeaderView::firstDate() const
{
    // An invalid start date falls back to today, so spans and labels always have a real date to
    // count from.
    const QDate start = m_table->startDate();
    return start.isValid() ? start : QDate::currentDate();
}

// Walks the day columns and closes a span wherever the month changes. Starting on 30 January with
// 5 columns, the days 30, 31, 1 and 2 give the spans (1, 2) and (3, 4). The result is reused until
// the column count or the start date changes, because every repaint asks for it.
QList<QPair<int, int>> DoubleHeaderView::monthSpans()
{
    const int count = m_table->columnCount();
    if (count <= 1)
        return {};
    if (!m_monthSpanCache.isEmpty() && m_monthSpanColumnCount == count
        && m_monthSpanStartDate == m_table->startDate())
        return m_monthSpanCache;

    QList<QPair<int, int>> spans;
    const QDate d0 = firstDate();
    int month = d0.month();
    int year = d0.year();
    int spanStart = 1;
    for (int column = 1; column < count; ++column) {
        const QDate day = d0.addDays(column - 1);
        if (day.month() != month || day.year() != year) {
            spans.append({spanStart, column - 1});
            spanStart = column;
            month = day.month();
            year = day.year();
        }
    }
    // The loop closes a month only on meeting the next one, so the last month, often a partial
    // one, is added here.
    if (spanStart < count)
        spans.append({spanStart, count - 1});

    m_monthSpanCache = spans;
    m_monthSpanColumnCount = count;
    m_monthSpanStartDate = m_table->startDate();
    return spans;
}

QString DoubleHeaderView::monthLabel(const QDate &day)
{
    // The standalone form is the one used without a day number; some languages inflect the month
    // name inside a full date.
    return QLocale().standaloneMonthName(day.month()) + QLatin1Char(' ') + QString::number(day.year());
}

QString DoubleHeaderView::dayLabel(const QDate &day)
{
    // "Sa." and "sam." lose their dot: the column is narrow.
    QString name = QLocale().standaloneDayName(day.dayOfWeek(), QLocale::ShortFormat);
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name.toUpper() + QLatin1Char('\n') + QString::number(day.day());
}

void DoubleHeaderView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    if (!painter.isActive())
        return;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);
    const QRect r = viewport()->rect();
    const int half = r.height() / 2;
    paintMonthRow(painter, QRect(r.left(), r.top(), r.width(), half));
    paintDayRow(painter, QRect(r.left(), r.top() + half, r.width(), half));
    painter.setPen(QPen(ThemeManager::instance()->isDark() ? QColor(100, 100, 100) : QColor(200, 200, 205), 1));
    // Drawn after both rows, whose fills would otherwise cover it.
    painter.drawLine(r.left(), r.top() + half, r.width(), r.top() + half);
}

void DoubleHeaderView::paintMonthRow(QPainter &painter, const QRect &rect)
{
    const ThemeManager *theme = ThemeManager::instance();
    const bool dark = theme->isDark();
    painter.fillRect(rect, dark ? QColor(25, 25, 26) : theme->cardColor());

    const int w0 = roomWidth();
    const int cw = dayWidth();
    const QDate d0 = firstDate();
    setBoldFont(painter, 9);
    const QPen outline(dark ? QColor(61, 90, 254, 180) : QColor(0, 150, 136, 180), 1);

    for (const QPair<int, int> &span : monthSpans()) {
        // With a room column of 180, days 30 wide and an offset of 45, the span (3, 4) starts at
        // 180 + 60 - 45 = 195 and is 60 wide.
        const int x = w0 + (span.first - 1) * cw - offset();
        const int width = (span.second - span.first + 1) * cw;
        // Skips months that lie wholly behind the room column or beyond the right edge.
        if (!(w0 < x + width && x < rect.width()))
            continue;
        const QRect cell(x, rect.top(), width, rect.height());
        painter.fillRect(cell, dark ? QColor(45, 45, 48) : theme->backgroundColor());
        painter.setPen(outline);
        painter.drawRect(cell);
        painter.setPen(theme->textPrimaryColor());
        // Centred on the month, but held inside the part of it that is in
        // view, so the name stays readable once the 1st is scrolled away.
        const QRect shown = cell.intersected(QRect(w0, rect.top(), rect.width() - w0, rect.height()));
        // A month nearly scrolled out shortens its name rather than cut it.
        const QString label = painter.fontMetrics().elidedText(monthLabel(d0.addDays(span.first - 1)),
                                                               Qt::ElideRight, shown.width() - 2 * MonthLabelPadding);
        if (label.isEmpty())
            continue;
        const int textWidth = painter.fontMetrics().horizontalAdvance(label) + 2 * MonthLabelPadding;
        // The padding was taken off before eliding and is added back to the text width, so the
        // label normally fits inside the shown part. The left edge is checked last and wins if
        // both cannot be met.
        QRect place(cell.center().x() - textWidth / 2, rect.top(), textWidth, rect.height());
        if (place.right() > shown.right())
            place.moveRight(shown.right());
        if (place.left() < shown.left())
            place.moveLeft(shown.left());
        // The clip applies to this name only. Without the restore it would also cut off the
        // following months and the day row.
        painter.save();
        painter.setClipRect(shown);
        painter.drawText(place, Qt::AlignCenter, label);
        painter.restore();
    }
}

void DoubleHeaderView::paintDayRow(QPainter &painter, const QRect &rect)
{
    const ThemeManager *theme = ThemeManager::instance();
    const bool dark = theme->isDark();
    painter.fillRect(rect, dark ? QColor(25, 25, 26) : theme->cardColor());

    const int count = m_table->columnCount();
    if (count <= 1)
        return;
    const int w0 = roomWidth();
    const int cw = dayWidth();
    const QDate d0 = firstDate();
    setBoldFont(painter, 7);
    const QPen outline(theme->borderColor(), 1);

    // Equal widths: the first column that reaches right of the room column
    // follows from the offset.
    const int firstColumn = std::max(1, offset() / cw + 1);
    for (int column = firstColumn; column < count; ++column) {
        const int x = w0 + (column - 1) * cw - offset();
        if (x >= rect.width())
            break;
        if (x + cw <= w0)
            continue;
        const QDate day = d0.addDays(column - 1);
        const QRect cell(x, rect.top(), cw, rect.height());
        // Qt numbers the days from Monday as 1, so 6 and 7 are Saturday and Sunday.
        const bool weekend = day.dayOfWeek() >= 6;
        if (weekend)
            painter.fillRect(cell, dark ? QColor(50, 50, 52) : QColor(245, 245, 248));
        else
            painter.fillRect(cell, dark ? QColor(37, 37, 38) : theme->backgroundColor());
        painter.setPen(outline);
        painter.drawRect(cell);
        painter.setPen(theme->textPrimaryColor());
        painter.drawText(cell, Qt::AlignCenter, dayLabel(day));
    }
}

void DoubleHeaderView::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Only a left press in the upper half, the month row, starts a drag. Presses elsewhere keep
    // QHeaderView's own handling.
    if (event->button() == Qt::LeftButton && pos.y() < viewport()->rect().height() / 2) {
        m_dragging = true;
        m_dragStartPos = pos;
        m_dragStartScroll = m_table->horizontalScrollBar()->value();
        viewport()->setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void DoubleHeaderView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && m_dragStartPos != QPoint(0, 0)) {
        QScrollBar *bar = m_table->horizontalScrollBar();
        // Measured from the press, not from the last move, so rounding and clamping do not add up.
        // Pressed at x 200 with the bar at 300, a pointer at 150 gives 300 + 50 = 350: the days
        // follow the hand.
        const int moved = event->position().toPoint().x() - m_dragStartPos.x();
        const int value = qBound(0, m_dragStartScroll - moved, bar->maximum());
        bar->setValue(value);
        // Painting reads the header's own offset, so it is set along with the scroll bar.
        setOffset(value);
        event->accept();
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}

void DoubleHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    // Ends a drag wherever the button is let go, even outside the month row. Other releases go to
    // QHeaderView, which also got their press.
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        viewport()->setCursor(Qt::ArrowCursor);
        m_dragStartPos = QPoint(0, 0);
        m_dragStartScroll = 0;
        event->accept();
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}
