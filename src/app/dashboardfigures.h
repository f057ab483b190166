#pragma once

#include "model/booking.h"
#include "model/room.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

class DataStore;

// Today's figures of the dashboard strip, computed from copies of the
// model's lists so they can be checked without a window.
struct DashboardFigures {
    int arrivals = 0;
    int departures = 0;
    int occupiedRooms = 0; // active rooms held tonight (occupiedRoomsTonight)
    int activeRooms = 0;
    double occupancyPercent = 0.0; // 0..100
    double revenue = 0.0;          // euros earned for tonight

    static DashboardFigures compute(const QList<Booking> &bookings, const QList<Room> &rooms,
                                    const QDate &today);
    // The active rooms a stay holds on the night that begins today, by the
    // model's stay rules. The dashboard and the room dock count these.
    static QSet<int> occupiedRoomsTonight(const QList<Booking> &bookings, const QList<Room> &rooms,
                                          const QDate &today);

    // The same figures from the model, looking only at the stays its
    // booking index finds around today (bookingsAround), not at every stay.
    static DashboardFigures forDay(const DataStore &store, const QDate &today);
    static QSet<int> occupiedRoomsTonight(const DataStore &store, const QDate &today);
    // Every stay that arrives, leaves or stays on that day, and a few
    // more: a day of slack on each side keeps stays held in another time
    // spec. A stay without a proper period is in no index and so is not
    // among them.
    static QList<Booking> bookingsAround(const DataStore &store, const QDate &today);

    // "%1/%2  ·  %3 %"
    QString occupancyText() const;
};

// Whole percent as the percent text ("13 %"), halves rounded up.
QString wholePercent(double percent);

