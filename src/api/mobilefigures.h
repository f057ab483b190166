#pragma once

#include "model/modeldata.h"

#include <QDate>
#include <QJsonObject>

// The day summary and the month calendar of the mobile endpoints, over one
// snapshot of the model. Tonight's rooms, arrivals and departures follow
// the stay rules (model/stayrules.h) as the desktop dashboard does, so
// occupancy stays within 100 % and free rooms at 0 or above.
namespace MobileFigures {

// A stay the calendar and the revenue count: the guest came or is
// expected, from its start day up to the day before its end day; no-shows
// and cancelled stays count nothing. Checked-out stays still fill the days
// they were in the house.
bool occupies(const Booking &booking);
// The last occupied night; the start day for a stay within one day.
QDate lastNight(const Booking &booking);

QJsonObject dashboard(const ModelData &data, const QDate &today);

// False (and nothing built) for a year outside 1..9999 or a month outside
// 1..12. One pass over the bookings, whatever the month's length.
bool calendar(const ModelData &data, int year, int month, const QDate &today, QJsonObject *out);

} // namespace MobileFigures
