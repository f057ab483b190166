/*
 * Works out one day's arrivals, departures, occupancy and revenue from plain lists of bookings and
 * rooms. The overloads that take a DataStore fetch the stays near the day through bookingsAround
 * and hand them to the list versions, so both ways give figures from the same calculation. Which
 * stay arrives, leaves or holds a room is left to StayRules.
 */
#include "app/dashboardfigures.h"

#include "foundation/numbertext.h"
#include "model/bookingservice.h"
#include "model/bookingstatus.h"
#include "model/datastore.h"
#include "model/stayrules.h"

#include <algorithm>
#include <cmath>

QSet<int> DashboardFigures::occupiedRoomsTonight(const QList<Booking> &bookings, const QList<Room> &rooms,
                                                 const QDate &today)
{
    // Only rooms that are offered count, so the figure stays within the
    // units.
    QSet<int> activeRoomIds;
    for (const Room &room : rooms) {
        if (room.is_active)
            activeRoomIds.insert(room.id);
    }
    return StayRules::roomsHeldOn(bookings, activeRoomIds, today);
}

DashboardFigures DashboardFigures::compute(const QList<Booking> &bookings, const QList<Room> &rooms,
                                           const QDate &today)
{
    DashboardFigures figures;

    figures.activeRooms = int(std::count_if(rooms.cbegin(), rooms.cend(),
                                            [](const Room &room) { return room.is_active; }));
    figures.occupiedRooms = int(occupiedRoomsTonight(bookings, rooms, today).size());

    // One stay can add to several figures, and the status check further down only skips the
    // revenue. A stay that began on the 8th asks, for the 10th, for the share of one night at
    // offset 2 and adds that part of its total.
    for (const Booking &booking : bookings) {
        if (StayRules::arrivesOn(booking, today))
            ++figures.arrivals;
        if (StayRules::leavesOn(booking, today))
            ++figures.departures;
        // Tonight's revenue leaves out what was called off or never came.
        if (StayRules::isCancelled(booking.status) || booking.status == BookingStatus::NoShow
            || !StayRules::coversNight(booking, today))
            continue;
        // Tonight's share of the stay's total, whatever its price unit.
        if (booking.nights() > 0)
            figures.revenue +=
                booking.totalPrice() * booking.shareOfNights(int(booking.start_date.date().daysTo(today)), 1);
    }
    // Without an active room the percentage stays 0, which avoids a division by zero; 3 of 8 rooms
    // give 37.5.
    if (figures.activeRooms > 0)
        figures.occupancyPercent = 100.0 * figures.occupiedRooms / figures.activeRooms;
    return figures;
}

QList<Booking> DashboardFigures::bookingsAround(const DataStore &store, const QDate &today)
{
    // For 10 May the range runs from 9 May 00:00 to 12 May 00:00.
    return store.bookingService()
        .bookingsInRange(QDateTime(today.addDays(-1), QTime(0, 0)), QDateTime(today.addDays(2), QTime(0, 0)))
        .toList();
}

DashboardFigures DashboardFigures::forDay(const DataStore &store, const QDate &today)
{
    return compute(bookingsAround(store, today), store.rooms(), today);
}

QSet<int> DashboardFigures::occupiedRoomsTonight(const DataStore &store, const QDate &today)
{
    return occupiedRoomsTonight(bookingsAround(store, today), store.rooms(), today);
}

QString DashboardFigures::occupancyText() const
{
    // With 3 of 8 rooms held the last part reads 38 %, as 37.5 is rounded up.
    return QStringLiteral("%1/%2  \u00B7  %3")
        .arg(occupiedRooms)
        .arg(activeRooms)
        .arg(wholePercent(occupancyPercent));
}

QString wholePercent(double percent)
{
    return NumberText::percent(std::floor(percent + 0.5), 0);
}
