#pragma once

#include <QList>
#include <QString>

class DataStore;

// One line of the occupancy report: a room of a month, or a month of a year.
struct OccupancyRow {
    int year = 0;
    int month = 0;
    int roomId = 0; // 0 in year mode
    QString label;
    int roomNights = 0;
    int occupiedNights = 0;
    int bookings = 0;
    int guests = 0;
    double revenue = 0.0;

    // Percent of the room nights that were occupied; 0 without room nights.
    double rate() const;
};

namespace OccupancyReport {

// Month 1..12: one row per active room in room-list order. Month 0: one
// row per month over every room, active or not.
QList<OccupancyRow> calculate(const DataStore &store, int year, int month);

// The rows added up (nights, bookings, guests, revenue).
OccupancyRow total(const QList<OccupancyRow> &rows);

} // namespace OccupancyReport
