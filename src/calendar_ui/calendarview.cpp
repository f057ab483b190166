// Grid, day columns, zoom and scale, room rows, the booking cache and the
// cell look-ups of the calendar.

#include "calendar_ui/calendarview.h"

#include "calendar_ui/bookingbarstyle.h"
#include "calendar_ui/doubleheaderview.h"
#include "calendar_ui/fixedzimmerheaderwidget.h"
#include "calendar_ui/invisiblecolumndelegate.h"
#include "model/bookingstatus.h"
#include "model/datastore.h"
#include "model/room.h"
#include "model/stayrules.h"
#include "model/bookingservice.h"
#include "model/referencedata.h"
#include "ui/thememanager.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Twenty years; as the default start lies ten years back, today falls about in the middle of the
// range.
constexpr int DefaultMonths = 240;
constexpr int DefaultRoomColumnWidth = 180;
// Each level multiplies the day width by 1.15, so a base of 40 pixels runs from 19 at level -5 to
// 80 at level 5.
constexpr int MinZoom = -5;
constexpr int MaxZoom = 5;
// Days fetched on either side of the visible ones, so that scrolling a few weeks needs no new
// query.
constexpr int CacheMarginDays = 90;
// Laid-out bar texts kept over refills; a few windows of a busy house.
constexpr int MaxKeptBarTexts = 20000;
const char *const ZoomKey = "calendar/zoomLevel";
const char *const RoomColumnVisibleKey = "calendar/roomColumnVisible";
const char *const RoomColumnWidthKey = "calendar/firstColumnWidth";

} // namespace

// The order matters: the settings object and zoom level must exist before setUpTable, which sizes
// the header by them, and the columns must exist before reload fills the rooms. The invalid date
// makes setDateRange choose its default start.
CalendarView::CalendarView(DataStore *store, QWidget *parent)
    : QTableWidget(parent)
    , m_dataStore(store)
{
    setMouseTracking(true);
    m_calendarSettings = new QSettings(QStringLiteral("Quelmont"), QStringLiteral("QuelmontQt"), this);
    m_zoomLevel = qBound(MinZoom, m_calendarSettings->value(QLatin1String(ZoomKey), 0).toInt(), MaxZoom);
    setUpTable();
    setDateRange(QDate(), DefaultMonths);
    reload();
    if (m_dataStore)
        m_modelConnection = connect(m_dataStore, &DataStore::changed, this, &CalendarView::onModelChanged);
}

CalendarView::~CalendarView() = default;

// Builds the parts that do not depend on data: scrolling, headers, corner widget, timer and
// connections. The header comes before the corner widget, whose geometry is taken from the
// header's height.
void CalendarView::setUpTable()
{
    setObjectName(QStringLiteral("calendarView"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAttribute(Qt::WA_NoSystemBackground, false);
    viewport()->setMouseTracking(true);
    // The paint override covers the whole viewport, pinned room column
    // included; without a filled background Qt repaints after scrolling
    // instead of moving the old pixels, which would drag the pinned column
    // along.
    viewport()->setAutoFillBackground(false);

    // The position arithmetic in this class reads the scroll bar values as pixels, so both
    // directions must scroll per pixel and not per item.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setPageStep(100);
    horizontalScrollBar()->setTracking(true);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(true);
    setDragEnabled(false);
    setAcceptDrops(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);

    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(40);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    m_headerView = new DoubleHeaderView(this, this);
    setHorizontalHeader(m_headerView);
    m_headerView->setMinimumHeight(40);
    m_headerView->setMaximumHeight(40);
    // Keeps the style's own minimum from widening narrow days, which may go down to 15 pixels and
    // would then no longer match the computed width.
    m_headerView->setMinimumSectionSize(1);
    m_headerView->setSectionResizeMode(QHeaderView::Fixed);
    m_headerView->setDefaultSectionSize(dayColumnWidth());

    setItemDelegateForColumn(0, new InvisibleColumnDelegate(this));

    m_cornerWidget = new FixedZimmerHeaderWidget(this, this);
    m_cornerWidget->show();
    m_cornerWidget->raise();
    updateCornerWidgetGeometry();

    m_scrollThrottleTimer = new QTimer(this);
    // onScroll restarts this timer at each movement, so it fires once, 30 ms after the last one,
    // and not at intervals during a long scroll.
    m_scrollThrottleTimer->setSingleShot(true);
    m_scrollThrottleTimer->setInterval(30);

    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &CalendarView::onHorizontalScroll);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &CalendarView::onScroll);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &CalendarView::ensureFirstColumnVisible);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CalendarView::onScroll);
    connect(m_scrollThrottleTimer, &QTimer::timeout, this, &CalendarView::throttledViewportUpdate);
    connect(ThemeManager::instance(), &ThemeManager::themeChanged, this, &CalendarView::applyTheme);
    connect(this, &QWidget::customContextMenuRequested, this, &CalendarView::showContextMenu);
    connect(m_headerView, &QHeaderView::sectionResized, this,
            [this](int logicalIndex, int, int newSize) {
                // Stores widths set outside the guarded sections, such as a drag by the user. The
                // limit of 50 is the one restoreRoomColumnState applies when reading, and it also
                // passes over the size 0 reported when the column is hidden.
                if (logicalIndex == 0 && newSize > 50 && !m_adjustingColumns)
                    saveRoomColumnState();
                if (logicalIndex == 0)
                    updateCornerWidgetGeometry();
            });

    applyTheme();
    restoreRoomColumnState();
}

// ---- Model and range --------------------------------------------------------

void CalendarView::setDataStore(DataStore *store)
{
    // Hover belongs to the old model's list; the selection is kept by id
    // and resolved again in the new one.
    disconnect(m_modelConnection);
    m_dataStore = store;
    if (m_dataStore)
        m_modelConnection = connect(m_dataStore, &DataStore::changed, this, &CalendarView::onModelChanged);
    m_hoveredBookingId = -1;
    // Must come before reload: reloadRooms counts tonight's guests from the cache if that covers
    // today, and would otherwise count the old store's bookings.
    invalidateBookingCache();
    reload();
}

void CalendarView::reload()
{
    // Without a store the table is left as it stands.
    if (!m_dataStore)
        return;
    if (!m_startDate.isValid())
        setDateRange(QDate::currentDate().addYears(-10), DefaultMonths);
    reloadRooms();
    refreshBookings();
}

// Shows `months` months from `start`, replacing an invalid start or a count of zero or less with
// the defaults. Column 0 holds the rooms and column c the day `start` + c - 1, a mapping on which
// the look-ups below rely.
void CalendarView::setDateRange(QDate start, int months)
{
    if (!start.isValid())
        start = QDate::currentDate().addYears(-10);
    if (months <= 0)
        months = DefaultMonths;

    invalidateBookingCache();
    m_startDate = start;
    m_endDate = start.addMonths(months);
    // The end date gets a column as well: a month of 31 days gives 32 day columns, or 33 columns
    // with the rooms.
    const int dayColumns = int(m_startDate.daysTo(m_endDate)) + 1;

    // The previous states are remembered and put back, so a caller that has already switched
    // updates or signals off keeps them off.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    const bool blocked = blockSignals(true);

    const int wanted = dayColumns + 1;
    // With an unchanged count the columns can stay, because the day cells hold empty text and no
    // date; a new start date alone gives them their new meaning.
    const bool countChanged = columnCount() != wanted;
    if (countChanged) {
        // New sections take the header's default size, which is always the
        // current day width.
        const bool firstBuild = columnCount() == 0;
        setColumnCount(wanted);
        if (firstBuild) {
            m_headerView->setSectionResizeMode(0, QHeaderView::Interactive);
            // The default width would pass the test in the sectionResized handler and overwrite
            // the stored width just before restoreRoomColumnState reads it. The flag prevents
            // that.
            m_adjustingColumns = true;
            setColumnWidth(0, DefaultRoomColumnWidth);
            m_adjustingColumns = false;
            restoreRoomColumnState();
        }
    }
    applyDayColumnWidth(dayColumnWidth());
    if (countChanged) {
        ensureVisibleItems();
        layOutNow();
    }

    blockSignals(blocked);
    setUpdatesEnabled(updates);

    int fontSize = 10;
    if (m_dataStore)
        fontSize = m_dataStore->settings(ModelData::OccupancySettings).value(QStringLiteral("timeline_font_size"), 10).toInt();
    QFont font = m_headerView->font();
    // Bounded to 6 to 24 points; a setting that is not a number reads as 0 and gives 6.
    font.setPointSize(qBound(6, fontSize, 24));
    m_headerView->setFont(font);
    m_headerView->viewport()->update();
    viewport()->update();
    updateCornerWidgetGeometry();
}

void CalendarView::applyDayColumnWidth(int width)
{
    // The header sizes every visible section at once; the room column is
    // put back afterwards. One call instead of one per section keeps a
    // range of 7300 days cheap.
    const bool hasColumns = columnCount() > 0;
    // A hidden column reports width 0, so there is no width to put back and it is left alone.
    const bool roomHidden = hasColumns && isColumnHidden(0);
    const int roomWidth = hasColumns ? columnWidth(0) : 0;
    // The header also resizes column 0 to the day width for a moment. A day wider than 50 pixels
    // would then be stored as the room column's width if the flag were not set.
    m_adjustingColumns = true;
    m_headerView->setDefaultSectionSize(std::max(1, width));
    if (hasColumns && !roomHidden && columnWidth(0) != roomWidth)
        m_headerView->resizeSection(0, roomWidth);
    m_adjustingColumns = false;
}

// ---- Column widths, zoom, scale -----------------------------------------------

int CalendarView::baseDayColumnWidth() const
{
    return std::max(15, qRound(40 * m_scaleFactor));
}

int CalendarView::dayColumnWidthForZoom(int level) const
{
    // At scale 1 the limits are 15 and 120. Level 2 gives 40 * 1.3225 = 52.9, cut to 52; at scale
    // 0.75 level -5 gives 30 * 0.497, cut to 14 and raised to 15.
    const int limit = std::max(60, qRound(120 * m_scaleFactor));
    const int width = int(baseDayColumnWidth() * std::pow(1.15, level));
    return qBound(15, width, limit);
}

int CalendarView::dayColumnWidth() const
{
    return dayColumnWidthForZoom(m_zoomLevel);
}

// The day in the middle of the day columns, right of the pinned room
// column, is kept there over a zoom or scale step: as days (with the
// fraction) from the first day column to that middle.
int CalendarView::dayAreaMiddle() const
{
    const int roomWidth = roomColumnPaintWidth();
    // A viewport of 1180 pixels with a room column of 180 has its middle at 180 + 500 = 680.
    return roomWidth + (viewport()->width() - roomWidth) / 2;
}

// `dayWidth` must be the width the columns have at this moment, so this is called before they are
// resized. Scrolled to 4000 with the middle at 680, a room column of 180 and days of 40 pixels,
// the result is 4500 / 40 = 112.5 days.
double CalendarView::middleDays(int dayWidth) const
{
    if (columnCount() < 2)
        return 0.0;
    return double(horizontalScrollBar()->value() + dayAreaMiddle() - m_headerView->sectionPosition(1)) / dayWidth;
}

void CalendarView::showDaysInMiddle(double days, int dayWidth)
{
    if (columnCount() < 2)
        return;
    // Rounded inside the day, so that steps never carry it over an edge.
    const double whole = std::floor(days);
    const int into = std::clamp(int(std::floor((days - whole) * dayWidth)), 0, dayWidth - 1);
    // The reverse of middleDays. For 112.5 days at a new width of 46 the left edge is 180 + 112 *
    // 46 + 23 - 680 = 4675, which puts the same half day back in the middle.
    const qint64 left = m_headerView->sectionPosition(1) + qint64(whole) * dayWidth + into - dayAreaMiddle();
    horizontalScrollBar()->setValue(int(std::clamp<qint64>(left, 0, std::numeric_limits<int>::max())));
}

void CalendarView::setZoomLevel(int level)
{
    level = qBound(MinZoom, level, MaxZoom);
    if (level == m_zoomLevel)
        return;
    const int previous = m_zoomLevel;
    m_zoomLevel = level;

    // m_zoomLevel is already the new one here, so the width still laid out has to be worked out
    // from the previous level.
    const int oldWidth = std::max(1, dayColumnWidthForZoom(previous));
    const int newWidth = dayColumnWidth();
    const double middle = middleDays(oldWidth);

    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    applyDayColumnWidth(newWidth);
    // Brings the scroll bar's maximum up to date with the new widths. Without it the next setValue
    // could be cut off at the old, shorter range when zooming in.
    updateGeometries();
    showDaysInMiddle(middle, newWidth);
    setUpdatesEnabled(updates);

    QFont font = m_headerView->font();
    // Level 0 gives 10 points and level 5 gives 15, while level -5 is raised from 5 to 6.
    font.setPointSize(qBound(6, level + 10, 18));
    m_headerView->setFont(font);
    m_headerView->viewport()->update();

    // The bars are the same at every zoom level: the cache stays, and the
    // next paint refills it only where the view reaches past it.
    ensureVisibleItems();
    viewport()->update();
    m_calendarSettings->setValue(QLatin1String(ZoomKey), level);
}

void CalendarView::setAppScaleFactor(double factor)
{
    const double f = qBound(0.75, factor, 1.5);
    if (qFuzzyCompare(f, m_scaleFactor))
        return;

    // Taken before m_scaleFactor changes, because dayColumnWidth depends on it and must still
    // describe the present columns.
    const double middle = middleDays(std::max(1, dayColumnWidth()));
    const int vw = viewport() ? viewport()->width() : 0;

    m_scaleFactor = f;
    const int rowHeight = std::max(24, qRound(40 * f));
    const int headerHeight = std::max(28, qRound(40 * f));
    const int roomWidth = std::max(120, qRound(180 * f));

    verticalHeader()->setDefaultSectionSize(rowHeight);
    m_headerView->setMinimumHeight(headerHeight);
    m_headerView->setMaximumHeight(headerHeight);
    // Set before applyDayColumnWidth, which keeps the width that column 0 has when it is called.
    if (columnCount() > 0)
        setColumnWidth(0, roomWidth);

    setUpdatesEnabled(false);
    const int newWidth = std::max(1, dayColumnWidth());
    applyDayColumnWidth(newWidth);
    for (int row = 0; row < rowCount(); ++row)
        setRowHeight(row, rowHeight);
    setUpdatesEnabled(true);

    // A viewport without width has no middle to hold on to.
    if (vw > 0) {
        updateGeometries();
        showDaysInMiddle(middle, newWidth);
    }
    updateCornerWidgetGeometry();
    // Cached bookings are tied to the scale they were fetched under, so the cache is dropped and
    // the view refilled.
    refreshBookings();
}

void CalendarView::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // One event is one zoom step however far the wheel turned. A purely horizontal turn with
        // Ctrl has a delta of 0 and is swallowed without zooming.
        const int delta = event->angleDelta().y();
        if (delta > 0)
            setZoomLevel(m_zoomLevel + 1);
        else if (delta < 0)
            setZoomLevel(m_zoomLevel - 1);
        event->accept();
        return;
    }
    QTableWidget::wheelEvent(event);
}

// ---- Scrolling ------------------------------------------------------------------

qint64 CalendarView::rangeOffsetFor(QDate date, bool needsLeftEdge)
{
    // Gives the number of days from m_startDate to `date`, and moves the range first if the date
    // lies outside it. Callers have to use the offset with the range as it is afterwards, since
    // m_startDate may have changed.
    if (date >= m_startDate && date <= m_endDate) {
        const qint64 offset = m_startDate.daysTo(date);
        if (!needsLeftEdge)
            return offset;
        updateGeometries();
        // Near the end of the range the scroll bar stops before the day reaches the left edge. The
        // range is then rebuilt to start a month before the date, which leaves room on both sides.
        if (offset * laidOutDayWidth() <= horizontalScrollBar()->maximum())
            return offset;
    }
    setDateRange(date.addMonths(-1), DefaultMonths);
    return m_startDate.daysTo(date);
}

int CalendarView::visibleDayCount() const
{
    // The room column is painted over the viewport's left part.
    const int area = std::max(0, viewport()->width() - roomColumnPaintWidth());
    // Counts whole days: 1180 pixels less a room column of 180 hold 25 days of 40. At least 1 is
    // returned, even when no day fits.
    return std::max(1, area / laidOutDayWidth());
}

void CalendarView::scrollToDate(QDate date)
{
    if (!date.isValid() || !m_startDate.isValid())
        return;

    QString alignment = QStringLiteral("center");
    int margin = 0;
    if (m_dataStore) {
        const QVariantMap settings = m_dataStore->settings(ModelData::OccupancySettings);
        alignment = settings.value(QStringLiteral("scroll_alignment"), alignment).toString();
        // The margin counts for the "left" alignment; other alignments centre the day.
        margin = settings.value(QStringLiteral("left_margin_days"), 0).toInt();
    }

    const qint64 offset = rangeOffsetFor(date, false);
    const int w = laidOutDayWidth();
    qint64 target = 0;
    if (alignment == QLatin1String("left")) {
        target = offset - margin;
    } else {
        // With offset 100 and 25 visible days the view starts at day 88, which leaves 12 days to
        // the left of the date.
        target = offset - visibleDayCount() / 2;
    }
    // The maximum must match the current columns before the value is set, or the scroll bar would
    // cut it off.
    updateGeometries();
    horizontalScrollBar()->setValue(int(std::max<qint64>(0, target) * w));
}

void CalendarView::showDateAtLeftEdge(QDate date)
{
    if (!date.isValid())
        return;
    if (!m_startDate.isValid())
        setDateRange(date.addMonths(-1), DefaultMonths);
    const qint64 offset = rangeOffsetFor(date, true);
    // A scroll value of offset times day width puts the day directly beside the pinned room
    // column, not at the viewport's edge beneath it.
    horizontalScrollBar()->setValue(int(offset * laidOutDayWidth()));
}

QDate CalendarView::firstVisibleDate() const
{
    if (!m_startDate.isValid())
        return {};
    // Looks at the first pixel right of the room column, so a day that is partly covered there
    // still counts as the first. Past the last column the result is the end of the range.
    const int column = columnAtX(roomColumnPaintWidth());
    if (column < 0)
        return m_endDate;
    return m_startDate.addDays(std::max(1, column) - 1);
}

bool CalendarView::scrollToRoom(int roomId)
{
    const int row = rowForRoom(roomId);
    if (row < 0)
        return false;
    // Only the vertical bar moves: the item lies in the room column, and
    // scrolling to it would take the calendar back to the range's first day.
    QScrollBar *bar = verticalScrollBar();
    // Positions are relative to the viewport: a top of -30 scrolls back by 30, and a bottom of 420
    // in a height of 400 scrolls on by 20. A room in full view moves nothing and still returns
    // true.
    const int top = rowViewportPosition(row);
    const int bottom = top + rowHeight(row);
    const int height = viewport()->height();
    if (top < 0)
        bar->setValue(bar->value() + top);
    else if (bottom > height)
        bar->setValue(bar->value() + std::min(top, bottom - height));
    return true;
}

void CalendarView::onHorizontalScroll(int value)
{
    // The header follows at once, ahead of the delayed update, so dates and bars do not drift
    // apart while scrolling.
    m_headerView->setOffset(value);
    m_headerView->viewport()->update();
}

void CalendarView::onScroll()
{
    m_scrollThrottleTimer->start(30);
}

void CalendarView::throttledViewportUpdate()
{
    ensureVisibleItems();
    viewport()->update();
}

void CalendarView::ensureFirstColumnVisible()
{
    // The room column is painted pinned; nothing to scroll.
}

// Creates cell items just around the visible part, with two rows and three columns to spare.
// Twenty years are about 7300 columns, so 50 rooms would otherwise need some 365,000 items.
void CalendarView::ensureVisibleItems()
{
    const int rows = rowCount();
    const int columns = columnCount();
    if (rows == 0 || columns < 2)
        return;
    // Off the table (-1) at an edge: the table's end on that side.
    const auto orEdge = [](int index, int edge) { return index < 0 ? edge : index; };
    const int firstRow = orEdge(rowAt(0), 0);
    const int lastRow = orEdge(rowAt(viewport()->height() - 1), rows - 1);
    const int firstColumn = orEdge(columnAt(1), 1);
    const int lastColumn = orEdge(columnAt(viewport()->width() - 1), columns - 1);
    for (int row = std::max(0, firstRow - 2); row <= std::min(rows - 1, lastRow + 2); ++row) {
        for (int column = std::max(1, firstColumn - 3); column <= std::min(columns - 1, lastColumn + 3); ++column)
            ensureCellItem(row, column);
    }
}

void CalendarView::ensureCellItem(int row, int column)
{
    // Column 0 is refused because reloadRooms puts the room labels there, and an item already in
    // place is kept.
    if (row < 0 || column < 1 || row >= rowCount() || column >= columnCount() || item(row, column))
        return;
    auto *cell = new QTableWidgetItem(QString());
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // The table takes ownership of the item and deletes it with its row or column.
    setItem(row, column, cell);
}

// ---- Rooms ----------------------------------------------------------------------

void CalendarView::reloadRooms()
{
    // Rebuilds a row for each active room, in the store's order, labelled with tonight's guests
    // and the capacity. The guests are counted before refreshBookings at the end, which empties
    // the cache they may be counted from.
    if (!m_dataStore)
        return;
    m_roomRows.clear();

    QList<Room> rooms;
    for (const Room &room : m_dataStore->rooms()) {
        if (room.is_active)
            rooms.append(room);
    }
    setRowCount(int(rooms.size()));

    const QDate today = QDate::currentDate();
    const bool cacheCoversToday = !m_bookingCache.isEmpty() && m_cacheFrom.isValid()
        && m_cacheFrom <= today && today <= m_cacheTo;
    // The same formula as in setAppScaleFactor; the two must agree, or reloading would change the
    // row height.
    const int rowHeight = std::max(24, qRound(40 * m_scaleFactor));
    // Without the cache, only the stays around tonight from the index: the
    // whole of every room's history would be copied to count one night.
    QHash<int, QList<Booking>> tonightByRoom;
    if (!cacheCoversToday) {
        for (const Booking &booking : m_dataStore->bookingService().bookingsNearDays(today, today))
            tonightByRoom[booking.room_id].append(booking);
    }

    for (int row = 0; row < rooms.size(); ++row) {
        const Room &room = rooms.at(row);
        int capacity = 0;
        if (const RoomType *type = m_dataStore->reference().roomTypeById(room.room_type_id))
            capacity = type->max_capacity;

        int occupied = 0;
        auto count = [&](const Booking &booking) {
            if (booking.room_id != room.id || !StayRules::blocksRoom(booking.status))
                return;
            // Adds up persons, not bookings, so several stays in one room tonight are counted
            // together.
            if (StayRules::coversNight(booking, today))
                occupied += booking.adults + booking.children;
        };
        if (cacheCoversToday) {
            for (int position : cachedPositionsForRoom(room.id))
                count(m_bookingCache.at(position));
        } else {
            for (const Booking &booking : std::as_const(tonightByRoom[room.id]))
                count(booking);
        }

        auto *label = new QTableWidgetItem(QStringLiteral("%1 (%2/%3)").arg(room.name).arg(occupied).arg(capacity));
        // roomIdForRow reads the id back from here, and the separate role holds the plain name
        // without the count in brackets.
        label->setData(Qt::UserRole, room.id);
        label->setData(RoomNameRole, room.name);
        label->setToolTip(label->text());
        label->setFlags(Qt::ItemIsEnabled);
        // A room whose type is unknown or has no capacity keeps the normal text colour. Otherwise
        // red means full, green empty and blue partly taken, as for "12 (2/3)".
        if (capacity > 0) {
            if (occupied >= capacity)
                label->setForeground(QColor(239, 83, 80));
            else if (occupied <= 0)
                label->setForeground(QColor(102, 187, 106));
            else
                label->setForeground(QColor(3, 155, 229));
        }
        setRowHeight(row, rowHeight);
        // Replaces the label from the previous load, which the table deletes.
        setItem(row, 0, label);
        m_roomRows.insert(room.id, row);
    }
    refreshBookings();
    layOutNow();
}

void CalendarView::layOutNow()
{
    // New rows or days are laid out at once, scroll bars included, not in
    // the delayed layout after the next paint: that draws the whole view a
    // second time, one scroll bar narrower.
    executeDelayedItemsLayout();
}

int CalendarView::rowForRoom(int roomId) const
{
    const auto it = m_roomRows.constFind(roomId);
    if (it != m_roomRows.cend())
        return it.value();
    for (int row = 0; row < rowCount(); ++row) {
        // Rows without a label report room 0, so 0 is excluded from the search and does not match
        // them.
        if (roomIdForRow(row) == roomId && roomId != 0)
            return row;
    }
    return -1;
}

int CalendarView::roomIdForRow(int row) const
{
    if (row < 0 || row >= rowCount())
        return 0;
    const QTableWidgetItem *label = item(row, 0);
    return label ? label->data(Qt::UserRole).toInt() : 0;
}

// ---- Refreshing and the booking cache ---------------------------------------------

void CalendarView::refreshBookings()
{
    // Drops the cached bookings, then clears a selection or hover whose booking no longer exists.
    // Without a store the hover is cleared too, while the selected id is kept.
    invalidateBookingCache();
    ensureVisibleItems();
    if (m_selectedBookingId > 0 && m_dataStore && !m_dataStore->bookingService().bookingById(m_selectedBookingId))
        m_selectedBookingId = -1;
    if (m_hoveredBookingId > 0 && (!m_dataStore || !m_dataStore->bookingService().bookingById(m_hoveredBookingId)))
        m_hoveredBookingId = -1;
    viewport()->update();
}

void CalendarView::invalidateBookingCache()
{
    m_bookingCache.clear();
    m_cacheByRoom.clear();
    m_cacheDays.clear();
    // A refill after a change brings back mostly the same bars: their laid
    // out texts stay and are checked against the new records when painted.
    ++m_barTextGeneration;
    if (m_barTexts.size() > MaxKeptBarTexts)
        m_barTexts.clear();
    m_cacheFrom = QDate();
    m_cacheTo = QDate();
    // Scale factors are bounded to 0.75 to 1.5, so -1 matches none of them.
    m_cacheScaleFactor = -1.0;
}

bool CalendarView::isBookingCacheValid(QDate from, QDate to) const
{
    // An empty cache is not valid, so a period without bookings is queried again at the next call.
    if (m_bookingCache.isEmpty() || !m_cacheFrom.isValid())
        return false;
    if (!qFuzzyCompare(m_cacheScaleFactor, m_scaleFactor))
        return false;
    return m_cacheFrom <= from && m_cacheTo >= to;
}

void CalendarView::ensureBookingCache()
{
    int cw = columnCount() > 1 ? columnWidth(1) : 0;
    if (cw < 1)
        cw = std::max(1, dayColumnWidth());
    const int hs = horizontalScrollBar()->value();
    // Scrolled by 400 with days of 40 pixels, the first column is 11, the day ten after the start.
    // The last is reckoned from the whole viewport width plus two, which errs on the wide side.
    const int first = std::max(1, hs / cw + 1);
    const int last = std::min(columnCount() - 1, viewport()->width() / cw + first + 2);
    const QDate visibleStart = m_startDate.addDays(first - 1);
    const QDate visibleEnd = m_startDate.addDays(last);
    if (isBookingCacheValid(visibleStart, visibleEnd))
        return;
    invalidateBookingCache();
    if (!m_dataStore || !m_startDate.isValid())
        return;
    const QDate from = visibleStart.addDays(-CacheMarginDays);
    const QDate to = visibleEnd.addDays(CacheMarginDays);
    // Fetched from the start of the first day to 23:59 of the last, margins included, so that both
    // border days count in full.
    m_bookingCache = m_dataStore->bookingService().bookingsInRange(QDateTime(from, QTime(0, 0, 0)),
                                                  QDateTime(to, QTime(23, 59, 0)));
    m_cacheFrom = from;
    m_cacheTo = to;
    m_cacheScaleFactor = m_scaleFactor;
    rebuildCacheIndex();
}

// Both indexes refer to positions in m_bookingCache and are rebuilt whenever it is filled.
// m_cacheDays gets an entry for stays with unusable dates too, so that its positions keep matching
// the cache.
void CalendarView::rebuildCacheIndex()
{
    m_cacheByRoom.clear();
    m_cacheDays.clear();
    m_cacheDays.reserve(m_bookingCache.size());
    for (int position = 0; position < m_bookingCache.size(); ++position) {
        m_cacheByRoom[m_bookingCache.at(position).room_id].append(position);
        m_cacheDays.append(stayDays(m_bookingCache.at(position)));
    }
}

QList<int> CalendarView::cachedPositionsForRoom(int roomId) const
{
    return m_cacheByRoom.value(roomId);
}

// ---- Look-ups -----------------------------------------------------------------------

int CalendarView::bookingIdAt(int row, int column) const
{
    // Returns the id of the first shown stay covering the cell's night, or 0 for the room column,
    // a row without a room or a free cell.
    if (column < 1 || column >= columnCount() || row < 0 || row >= rowCount() || !m_dataStore)
        return 0;
    const int roomId = roomIdForRow(row);
    if (roomId == 0)
        return 0;
    const QDate day = m_startDate.addDays(column - 1);
    if (!day.isValid())
        return 0;

    auto covers = [&day](const Booking &booking) {
        if (!BookingBarStyle::showsOnCalendar(int(booking.status)))
            return false;
        const QDate arrival = booking.start_date.date();
        const QDate departure = booking.end_date.date();
        // The departure day does not belong to the stay: from the 10th to the 12th it covers the
        // 10th and 11th, and the 12th is free for the next arrival.
        return arrival.isValid() && departure.isValid() && arrival <= day && day < departure;
    };
    // A filled cache answers alone, and a room missing from it has no booking. The store's list
    // for the room is walked while the cache is empty.
    if (!m_bookingCache.isEmpty()) {
        const auto it = m_cacheByRoom.constFind(roomId);
        if (it == m_cacheByRoom.cend())
            return 0;
        for (int position : it.value()) {
            const Booking &booking = m_bookingCache.at(position);
            if (covers(booking))
                return booking.id;
        }
        return 0;
    }
    for (const Booking &booking : m_dataStore->bookingService().bookingsForRoom(roomId)) {
        if (covers(booking))
            return booking.id;
    }
    return 0;
}

Booking *CalendarView::bookingAt(int row, int column) const
{
    const int id = bookingIdAt(row, column);
    // An id above 0 implies a store, since bookingIdAt returns 0 without one.
    return id > 0 ? m_dataStore->bookingService().bookingById(id) : nullptr;
}

Booking *CalendarView::selectedBooking() const
{
    if (m_selectedBookingId <= 0 || !m_dataStore)
        return nullptr;
    // Resolved from the id at each call, so no pointer is held across changes to the store.
    return m_dataStore->bookingService().bookingById(m_selectedBookingId);
}

bool CalendarView::isValidDateRange(QDate first, QDate second)
{
    // Arrival and departure on the same day do not count, as there is no night between them.
    return first.isValid() && second.isValid() && first < second;
}

CalendarView::StayDays CalendarView::stayDays(const Booking &booking)
{
    const QDate arrival = booking.start_date.date();
    const QDate departure = booking.end_date.date();
    if (!isValidDateRange(arrival, departure))
        return {};
    // Julian day numbers turn the column arithmetic in columnSpan into plain integer subtraction.
    return {arrival.toJulianDay(), departure.toJulianDay(), true};
}

QPair<int, int> CalendarView::bookingColumnSpan(const Booking &booking) const
{
    return columnSpan(stayDays(booking));
}

QPair<int, int> CalendarView::columnSpan(const StayDays &days) const
{
    if (!days.valid || !m_startDate.isValid())
        return {-1, -1};
    const int columns = columnCount();
    // Column 1 is the start date and the last column is that of the last night. With the start at
    // day 100, a stay from 103 to 105 takes columns 4 and 5, the nights of 103 and 104.
    const qint64 first = days.arrival - m_startDate.toJulianDay() + 1;
    const qint64 last = days.departure - m_startDate.toJulianDay();
    if (first >= columns || last <= 0)
        return {-1, -1};
    const qint64 lastColumn = columns - 1;
    // A stay that reaches beyond the range is cut to the day columns; one entirely outside has
    // already returned -1.
    const int f = int(qBound<qint64>(1, first, lastColumn));
    const int l = std::max(int(qBound<qint64>(1, last, lastColumn)), f);
    return {f, l};
}

bool CalendarView::passesFilters(const Booking &booking) const
{
    // A negative filter is off, so 0 remains usable as a status or group to filter by. Both
    // filters have to match.
    return (m_statusFilter < 0 || int(booking.status) == m_statusFilter)
        && (m_groupFilter < 0 || booking.group_id == m_groupFilter);
}

void CalendarView::setStatusFilter(int status)
{
    m_statusFilter = status;
    refreshBookings();
}

void CalendarView::setGroupFilter(int groupId)
{
    m_groupFilter = groupId;
    refreshBookings();
}

QString CalendarView::statusText(int status)
{
    return bookingStatusDisplayName(status);
}

int CalendarView::bookingPriority(const QVariantMap &occupancySettings, const Booking &booking)
{
    const QString key = bookingStatusSettingsKey(booking.status);
    if (key.isEmpty())
        return 5;
    const auto it = occupancySettings.constFind(QStringLiteral("priority_") + key);
    // Statuses without a settings key or a configured value share the middle value 5.
    return it == occupancySettings.cend() ? 5 : it.value().toInt();
}

bool CalendarView::comparePriority(const Booking &a, const Booking &b) const
{
    const QVariantMap settings = m_dataStore ? m_dataStore->settings(ModelData::OccupancySettings) : QVariantMap();
    // The smaller number comes first, and equal numbers put neither booking before the other. The
    // settings are fetched at each comparison; bookingPriority takes them as an argument for
    // callers that already hold them.
    return bookingPriority(settings, a) < bookingPriority(settings, b);
}

// ---- Geometry -------------------------------------------------------------------------

int CalendarView::roomColumnPaintWidth() const
{
    const int width = columnCount() > 0 ? columnWidth(0) : 0;
    // A column that is hidden or not yet built has width 0 and counts with the default of 180.
    return width > 0 ? width : DefaultRoomColumnWidth;
}

int CalendarView::laidOutDayWidth() const
{
    const int width = columnCount() > 1 ? columnWidth(1) : 0;
    // Prefers the width the header really uses over the computed one, so that positions fit the
    // columns on screen. The result is at least 1, as other methods divide by it.
    return width >= 1 ? width : std::max(1, dayColumnWidth());
}

int CalendarView::dayColumnX(int column) const
{
    // Column 11 with days of 40 pixels, a room column of 180 and a scroll value of 400 starts at
    // 180 + 400 - 400 = 180.
    return roomColumnPaintWidth() + (column - 1) * laidOutDayWidth() - horizontalScrollBar()->value();
}

int CalendarView::columnAtX(int x) const
{
    if (columnCount() < 1 || x < 0)
        return -1;
    const int w0 = roomColumnPaintWidth();
    if (x < w0)
        return 0;
    // The reverse of dayColumnX: x = 180 in the same view gives 400 / 40 + 1 = 11. Pixels over the
    // room column have already returned 0, even where days are scrolled beneath it.
    const int column = (x - w0 + horizontalScrollBar()->value()) / laidOutDayWidth() + 1;
    return column < columnCount() ? column : -1;
}

QRect CalendarView::bookingRect(const Booking &booking) const
{
    const int row = rowForRoom(booking.room_id);
    if (row < 0)
        return {};
    const QPair<int, int> span = bookingColumnSpan(booking);
    if (span.first < 0)
        return {};
    // The span includes both ends, so columns 4 to 5 at 40 pixels are 80 wide. The rectangle is in
    // viewport coordinates and may lie partly under the room column.
    const int width = (span.second - span.first + 1) * laidOutDayWidth();
    return QRect(dayColumnX(span.first), rowViewportPosition(row), width, rowHeight(row));
}

// ---- Room column state, theme, corner ---------------------------------------------------

void CalendarView::saveRoomColumnState()
{
    if (columnCount() < 1)
        return;
    m_calendarSettings->setValue(QLatin1String(RoomColumnVisibleKey), !isColumnHidden(0));
    m_calendarSettings->setValue(QLatin1String(RoomColumnWidthKey), columnWidth(0));
    m_calendarSettings->sync();
}

void CalendarView::restoreRoomColumnState()
{
    // The call from setUpTable comes before there are columns and ends here; setDateRange calls
    // again once it has built them.
    if (columnCount() < 1)
        return;
    // Keeps the sectionResized handler from writing the values back while they are being applied.
    m_adjustingColumns = true;
    const bool visible = m_calendarSettings->value(QLatin1String(RoomColumnVisibleKey), true).toBool();
    if (!visible)
        setColumnHidden(0, true);
    const int width = m_calendarSettings->value(QLatin1String(RoomColumnWidthKey), DefaultRoomColumnWidth).toInt();
    if (width > 50)
        setColumnWidth(0, width);
    m_adjustingColumns = false;
}

void CalendarView::applyTheme()
{
    setStyleSheet(QString());
    // Removing and applying the style again makes it work out the widget's look anew after a theme
    // change.
    style()->unpolish(this);
    style()->polish(this);
    if (m_headerView) {
        m_headerView->setStyleSheet(QString());
        m_headerView->viewport()->update();
    }
    if (m_cornerWidget)
        m_cornerWidget->update();
    viewport()->update();
    update();
}

void CalendarView::updateCornerWidgetGeometry()
{
    if (!m_cornerWidget)
        return;
    // Covers the corner above the pinned room column, so it has to follow each change of that
    // column's width or of the header's height.
    m_cornerWidget->setGeometry(0, 0, roomColumnPaintWidth(), horizontalHeader()->height());
}

void CalendarView::resizeEvent(QResizeEvent *event)
{
    // The base class lays the headers out first, and the corner widget then takes its height from
    // the result.
    QTableWidget::resizeEvent(event);
    updateCornerWidgetGeometry();
}
