#pragma once

// A small model and a shown calendar over one fixed month, with every
// booking bar in an opaque colour of its own so screenshots can tell them
// apart.

#include "calendar_ui/calendarview.h"
#include "fixtures/stays.h"
#include "model/datastore.h"
#include "model/guest.h"
#include "model/room.h"
#include "model/bookingservice.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "ui/thememanager.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>

#include <memory>

namespace CalendarFixture {

// Day column 1 is 1 March 2026; 32 day columns (to 1 April).
inline QDate rangeStart() { return QDate(2026, 3, 1); }

inline QDateTime at(const QDate &day, int hour = 12)
{
    return QDateTime(day, QTime(hour, 0));
}

struct Model {
    DataStore store;
    int roomTypeId = 0;
    QList<int> roomIds;
    int guestId = 0;

    explicit Model(int rooms = 3, int capacity = 2)
    {
        RoomType type;
        type.name = QStringLiteral("Doppel");
        type.max_capacity = capacity;
        roomTypeId = store.reference().addRoomType(type);
        for (int i = 0; i < rooms; ++i) {
            Room room;
            room.name = QStringLiteral("Zimmer %1").arg(i + 1);
            room.room_type_id = roomTypeId;
            roomIds.append(store.reference().addRoom(room));
        }
        Guest guest = Fixtures::namedGuest(QStringLiteral("Anna"), QStringLiteral("Berg"));
        guestId = store.guestService().addGuest(guest);
    }

    int addLabel(const QString &color, const QString &name = QStringLiteral("Etikett"))
    {
        BookingLabel label;
        label.name = name;
        label.color = color;
        return store.bookingService().addBookingLabel(label);
    }

    // A copy of the stored booking; a default one when it is gone.
    Booking booking(int id) const
    {
        const Booking *found = store.bookingService().bookingById(id);
        return found ? *found : Booking();
    }

    void setStatus(int id, BookingStatus status)
    {
        Booking changed = booking(id);
        changed.status = status;
        store.bookingService().updateBooking(changed);
    }

    int addStay(int roomIndex, const QDate &arrival, const QDate &departure,
                BookingStatus status = BookingStatus::Confirmed, int labelId = 0)
    {
        Booking booking = Fixtures::stay(roomIds.at(roomIndex), arrival, departure, status);
        booking.guest_id = guestId;
        booking.label_id = labelId;
        return store.bookingService().addBooking(booking);
    }
};

// A calendar shown at a fixed size on the fixture month, scrolled to its
// start, bars opaque.
inline std::unique_ptr<CalendarView> shownView(DataStore *store, int width = 1000, int height = 400)
{
    if (store) {
        QVariantMap settings;
        settings.insert(QStringLiteral("transparency"), 100);
        store->setSettings(ModelData::OccupancySettings, settings);
    }
    auto view = std::make_unique<CalendarView>(store);
    view->resetZoom();
    view->resize(width, height);
    view->show();
    view->setDateRange(rangeStart(), 1);
    view->horizontalScrollBar()->setValue(0);
    QApplication::processEvents();
    return view;
}

inline int column(const CalendarView &view, const QDate &day)
{
    return int(view.startDate().daysTo(day)) + 1;
}

// A point inside the bar of a cell but below its text lines.
inline QPoint barPoint(const CalendarView &view, int row, int col)
{
    return QPoint(view.dayColumnX(col) + view.laidOutDayWidth() / 2,
                  view.rowViewportPosition(row) + view.rowHeight(row) - 5);
}

// A point in the middle of a cell.
inline QPoint cellCentre(const CalendarView &view, int row, int col)
{
    return QPoint(view.dayColumnX(col) + view.laidOutDayWidth() / 2,
                  view.rowViewportPosition(row) + view.rowHeight(row) / 2);
}

inline QImage screenshot(CalendarView &view)
{
    return view.viewport()->grab().toImage();
}

inline bool sameColor(const QColor &a, const QColor &b, int tolerance = 6)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

inline void startClean()
{
    QStandardPaths::setTestModeEnabled(true);
    QSettings(QStringLiteral("Quelmont"), QStringLiteral("QuelmontQt")).clear();
    ThemeManager::instance()->setTheme(ThemeManager::Dark);
}

} // namespace CalendarFixture
