#pragma once

#include <QDate>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QRect>
#include <QSet>
#include "model/modelchange.h"

#include <QTableWidget>
#include <QVariantMap>

#include "calendar_ui/barbackgrounds.h"
#include "calendar_ui/elidableline.h"
#include "model/booking.h"
#include "model/recordselection.h"

class DataStore;
class DoubleHeaderView;
class FixedZimmerHeaderWidget;
class QMenu;
class QPainter;
class QSettings;
class QTimer;
struct ViewProfile;

// The occupancy plan: one row per active room, one column per day after the
// room column. Bookings are never table items; they are painted over the
// grid from a cache: the range's bookings as they were when it was filled.
//
// Every day column has the same width, so positions are computed, not
// summed. The room column is painted pinned to the left edge; pointer
// positions are mapped to cells with the same arithmetic as the painting,
// so what is clicked is what is seen.
//
// The calendar keeps booking ids, never pointers into the model: the
// booking list changes under it whenever the event loop runs. Its signals
// carry ids for the same reason; a receiver looks the booking up when it
// needs it. Pointers from the getters are looked up at that moment and
// meant for immediate use.
//
// The definition is split by concern: calendarview.cpp (grid, columns,
// zoom, scale, rooms, cache, look-ups), calendarview_paint.cpp,
// calendarview_input.cpp (mouse, keys, selection), calendarview_drag.cpp
// (shifting and moving stays), calendarview_actions.cpp (context menu and
// booking actions) and calendarview_groups.cpp (group bookings).
class CalendarView : public QTableWidget
{
    Q_OBJECT
    Q_PROPERTY(int currentProfileId READ currentProfileId)

public:
    // Data role of a room row's label item: the room's name alone.
    static constexpr int RoomNameRole = Qt::UserRole + 1;

    CalendarView(DataStore *store, QWidget *parent = nullptr);
    ~CalendarView() override;

    // ---- Driven by the main window ----
    void setDataStore(DataStore *store);
    // Rooms and bookings follow the model's change signal.
    void onModelChanged(const ModelChange &change);
    DataStore *dataStore() const { return m_dataStore; }
    void setDateRange(QDate start, int months);
    // Brings the date into view as the occupancy settings align it (left
    // edge less a margin, or the middle of the day columns).
    void scrollToDate(QDate date);
    // Puts the date into the first day column beside the room column. A
    // date the range cannot show there moves the range to start one month
    // before it.
    void showDateAtLeftEdge(QDate date);
    // The day whose column stands (at least partly) beside the room column.
    QDate firstVisibleDate() const;
    // Scrolls vertically until the room's row is in view; the dates shown
    // stay. False for a room without a row.
    bool scrollToRoom(int roomId);
    void setAppScaleFactor(double factor);
    void reloadRooms();
    void refreshBookings();
    void reload();
    void setDrawMode(bool on);
    bool drawMode() const { return m_drawMode; }

    QDate startDate() const { return m_startDate; }
    QDate endDate() const { return m_endDate; }
    Booking *selectedBooking() const;
    int selectedBookingId() const { return m_selectedBookingId; }
    QSet<int> selectedBookingIds() const { return m_selectedBookingIds; }
    int hoveredBookingId() const { return m_hoveredBookingId; }

    void setZoomLevel(int level);
    void resetZoom() { setZoomLevel(0); }
    int zoomLevel() const { return m_zoomLevel; }
    double scaleFactor() const { return m_scaleFactor; }
    void setStatusFilter(int status);
    void setGroupFilter(int groupId);
    int statusFilter() const { return m_statusFilter; }
    int groupFilter() const { return m_groupFilter; }
    int currentProfileId() const { return m_currentProfileId; }

    // ---- Saved views (calendarview_profiles.cpp), printing (calendarview_print.cpp) ----
    // Does nothing for a profile without a visible date.
    void applyViewProfile(const ViewProfile &profile);
    ViewProfile captureViewProfile() const;
    // Asks for a PDF file and a printer, then prints the occupancy plan.
    void printCalendar();

    // ---- Selection ----
    void selectBooking(Booking *booking);
    void addToMultiSelection(Booking *booking);
    void removeFromMultiSelection(Booking *booking);
    void clearSelection();
    void selectVisibleBookings();
    bool isBookingMultiSelected(int bookingId) const;

    // ---- Shared cell operations ----
    int dayColumnWidth() const;
    int dayColumnWidthForZoom(int level) const;
    int baseDayColumnWidth() const;
    Booking *bookingAt(int row, int column) const;
    // The same look-up, as an id (0 for none).
    int bookingIdAt(int row, int column) const;
    QPair<int, int> bookingColumnSpan(const Booking &booking) const;
    static bool isValidDateRange(QDate first, QDate second);
    bool isBookingCacheValid(QDate from, QDate to) const;
    void invalidateBookingCache();
    bool passesFilters(const Booking &booking) const;
    static QString statusText(int status);
    static int bookingPriority(const QVariantMap &occupancySettings, const Booking &booking);
    bool comparePriority(const Booking &a, const Booking &b) const;
    void ensureCellItem(int row, int column);
    void ensureVisibleItems();
    void saveRoomColumnState();
    void restoreRoomColumnState();
    void applyTheme();
    void updateCornerWidgetGeometry();

    // ---- Geometry, in viewport pixels ----
    // Width of the room column as painted: 180 while the column reads 0.
    int roomColumnPaintWidth() const;
    // Width of one day column as laid out (all are equal).
    int laidOutDayWidth() const;
    // Left edge of a day column (column >= 1).
    int dayColumnX(int column) const;
    // The column under a viewport x: 0 over the pinned room column, -1 right
    // of the last day column.
    int columnAtX(int x) const;
    // The row of a room id, or -1.
    int rowForRoom(int roomId) const;
    // The room id of a row (0 for none).
    int roomIdForRow(int row) const;
    // Bar rectangle of a booking before insetting; empty when not shown.
    QRect bookingRect(const Booking &booking) const;

    // The cached bookings of the painted window, as they were when cached.
    const RecordSelection<Booking> &cachedBookings() const { return m_bookingCache; }
    QDate cacheFrom() const { return m_cacheFrom; }
    QDate cacheTo() const { return m_cacheTo; }

    // ---- Moving by dragging (calendarview_drag.cpp) ----
    // Every action below takes a booking id and looks the booking up again
    // after each message box: the list may change while a box is open.
    void commitShiftDrag(int bookingId, int days);
    void commitMoveDrag();
    bool shiftDragActive() const { return m_shiftDragActive; }
    bool moveDragActive() const { return m_moveDragActive; }

    // ---- Context menu and booking actions (calendarview_actions.cpp) ----
    // The menu for a viewport point, owned by the caller; null where none
    // opens. showContextMenu runs it at the pointer.
    QMenu *buildContextMenu(const QPoint &pos, QWidget *parent = nullptr);
    void showDayStatistics(QDate date);
    void deleteBooking(int bookingId);
    void duplicateBooking(int bookingId);
    void changeBookingStatus(int bookingId, BookingStatus status);
    void checkInBooking(int bookingId);
    void checkOutBooking(int bookingId);
    int createCheckOutInvoice(int bookingId);
    void cancelBooking(int bookingId);

    // ---- Group actions (calendarview_groups.cpp) ----
    void createGroupBookingWithMainContact(int bookingId);
    void removeFromGroupBooking(int bookingId);
    void selectGroupBookings(int groupId);
    // The discount rule of joining (or leaving) a group; changes the given
    // copy, the caller stores it.
    void applyGroupDiscount(Booking &booking, bool joining) const;
    // The guest named as main contact for a group made from this booking
    // (and the multi-selection holding it); 0 for none.
    int groupMainContactId(int bookingId) const;
    // The bookings a menu action on this booking acts on: the booking
    // first, then the rest of a multi-selection of several that holds it;
    // the booking alone when the selection does not hold it.
    QList<int> menuTargets(int bookingId) const;
    // The bookings a new group from the menu takes: menuTargets without
    // those already in a group.
    QList<int> newGroupMembers(int bookingId) const;

signals:
    // The selected booking's id; 0 when nothing is selected.
    void bookingSelected(int bookingId);
    void bookingDoubleClicked(int bookingId);
    void newBookingRequested(int roomId, QDate date);
    void splitBookingRequested(int bookingId);
    void showInfoPanelRequested();
    void paymentRequested(int bookingId);
    void invoiceRequested(int bookingId);
    void bookingDrawn(int roomId, QDate startDate, QDate endDate);
    void bookingsChanged();
    void multiSelectionChanged(QSet<int> selectedBookingIds);

public slots:
    void showContextMenu(const QPoint &pos);
    void onHorizontalScroll(int value);
    void onScroll();
    void throttledViewportUpdate();
    void ensureFirstColumnVisible();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void setUpTable();
    // Moves the range to start one month before a date it cannot show at
    // the left edge; returns the date's day offset in the range.
    qint64 rangeOffsetFor(QDate date, bool needsLeftEdge);
    // Whole day columns beside the pinned room column (at least 1); half
    // of them lie left of a centred date.
    int visibleDayCount() const;
    // Sets every day column to width, keeping the room column as it was.
    void applyDayColumnWidth(int width);
    int dayAreaMiddle() const;
    double middleDays(int dayWidth) const;
    void showDaysInMiddle(double days, int dayWidth);
    void ensureBookingCache();
    void rebuildCacheIndex();
    // A stay's arrival and departure as day numbers; valid only for a
    // proper range of valid dates.
    struct StayDays {
        qint64 arrival = 0;
        qint64 departure = 0;
        bool valid = false;
    };
    static StayDays stayDays(const Booking &booking);
    QPair<int, int> columnSpan(const StayDays &days) const;
    QList<int> cachedPositionsForRoom(int roomId) const;
    struct BarPaintSettings;
    void paintBooking(QPainter &painter, const Booking &booking, const QRect &cells, bool hovered, bool selected,
                      const BarPaintSettings &settings);
    struct BarText {
        StackedLines text;
        QFont font; // the bar font, made smaller where the lines would not fit
        int width = 0; // the width its lines were shortened to
        QString source; // the lines before shortening
        int generation = 0; // of the booking cache it was checked against
        // Per line, the least width it was found whole at in this font: it
        // stays whole at any width from there on.
        QList<int> fitsFrom;
        // The lines shaped in `font`, so that the next width shortens them
        // and cuts their glyphs without laying them out again.
        QList<ElidableLine> measured;
        // The last widths cut before this one, for a zoom back.
        struct Shaped {
            int width = 0;
            StackedLines text;
        };
        QList<Shaped> earlier;
    };
    // Laid out to fit a text area of the given size.
    const BarText &barStaticText(const Booking &booking, const BarPaintSettings &settings, const QSize &area);
    void layOutNow();
    // Paints the rows first to last of the pinned room column.
    void paintRoomColumn(QPainter &painter, int w0, const QPair<int, int> &rows);
    void paintDrawPreview(QPainter &painter);
    void setHoveredBooking(int bookingId);
    // Repaints the cells of a booking's bar, where a change of its look
    // shows; the whole viewport when the bar is not in the cache.
    void updateBookingBar(int bookingId);
    // Cell under a viewport position: (row, column), -1 where none.
    QPair<int, int> cellAt(const QPoint &pos) const;
    bool isDayCell(const QPair<int, int> &cell) const;
    void resetDrawRange();
    void selectCellRange(int row, int firstColumn, int lastColumn);
    // Drags: start, follow, end; false when no drag took the event.
    bool pressStartsDrag(QMouseEvent *event, int bookingId, const QPair<int, int> &cell);
    bool moveFollowsDrag(QMouseEvent *event, const QPair<int, int> &cell);
    bool releaseEndsDrag(QMouseEvent *event);
    void resetDrags();
    void paintDragPreviews(QPainter &painter);
    void paintDragPreview(QPainter &painter, const QPair<int, int> &span, int row, int days,
                          const QColor &fill, const QColor &outline, const QColor &textColor,
                          const QString &text);
    // Stores a changed stay after the permission and availability checks;
    // false when refused (a message said why) or nothing changed.
    bool commitStayMove(int bookingId, int targetRoomId, int days, const QString &title, bool shift);
    // What a question adds when a status change reaches the booking's whole
    // group; empty for a booking that is alone.
    QString groupNote(int bookingId) const;
    // The booking first, then the rest of its group.
    QList<int> groupMemberIds(int bookingId) const;
    // The first of the bookings whose guest exists: the group's main one.
    const Booking *groupMainBooking(const QList<int> &members) const;
    // Before an action changes several bookings: the question with each of
    // them named, the action's button and "Abbrechen". True for a single
    // booking, or when the user goes on.
    bool confirmChanges(const QString &title, const QString &question, const QString &go, const QList<int> &ids);
    // Stores a booking whose new status the model hands on to its group,
    // the whole group as one undo step.
    void storeForGroup(const Booking &changed);
    void addBookingMenuEntries(QMenu *menu, int bookingId);

    // Members in declaration order.
    QMetaObject::Connection m_modelConnection;
    DataStore *m_dataStore = nullptr;
    QDate m_startDate;
    QDate m_endDate;
    QHash<int, int> m_roomRows;             // room id -> row
    int m_statusFilter = -1;
    int m_groupFilter = -1;
    int m_selectedBookingId = -1;           // -1: none
    QSet<int> m_selectedBookingIds;
    int m_hoveredBookingId = -1;            // -1: none
    bool m_sweepSelecting = false;
    int m_lastSweptBookingId = -1;
    bool m_drawMode = false;
    QPoint m_drawStartPos;
    int m_drawStartRow = -1;
    int m_drawStartColumn = -1;
    QPair<int, int> m_drawCurrentCell{-1, -1};
    bool m_drawKeepMode = false;
    bool m_shiftDragActive = false;
    int m_shiftDragStartColumn = -1;
    int m_shiftDragCurrentColumn = -1;
    QPair<int, int> m_shiftDragSpan{-1, -1};
    int m_shiftDragBookingId = 0;
    bool m_moveDragActive = false;
    QPoint m_moveDragPressPos;
    int m_moveDragStartColumn = -1;
    int m_moveDragCurrentRow = -1;
    int m_moveDragCurrentColumn = -1;
    int m_moveDragBookingId = 0;
    QPair<int, int> m_moveDragSpan{-1, -1};
    bool m_moveDragMoved = false;
    RecordSelection<Booking> m_bookingCache;
    QHash<int, QList<int>> m_cacheByRoom;   // room id -> positions in m_bookingCache
    // Days of each cached stay, read once per fill: every paint walks the
    // whole cache, and a day read from a local time asks the time zone.
    QList<StayDays> m_cacheDays;
    QDate m_cacheFrom;
    QDate m_cacheTo;
    double m_cacheScaleFactor = -1.0;
    QTimer *m_scrollThrottleTimer = nullptr;
    DoubleHeaderView *m_headerView = nullptr;
    FixedZimmerHeaderWidget *m_cornerWidget = nullptr;
    QSettings *m_calendarSettings = nullptr;
    int m_currentProfileId = -1;
    int m_zoomLevel = 0;
    double m_scaleFactor = 1.0;
    bool m_adjustingColumns = false;        // own width changes are not saved
    QHash<int, BarText> m_barTexts;         // booking id -> laid-out bar text
    BarBackgrounds m_barBackgrounds;
    int m_barTextGeneration = 0;            // counts booking cache refills
    QFont m_barTextFont;
    int m_barTextHeight = 0;
};
