#pragma once

#include "model/booking.h"
#include "model/room.h"
#include "model/seasonalprice.h"

#include <QDate>
#include <QList>

// The one rule for what a night in a room type costs: the room type's base
// price, unless an active season of that room type covers the night's day
// (both ends of the season included); then the season's price, or its
// weekend price on Friday and Saturday nights when it has one. A season
// without a price does not price its nights. The minimum stay of a season
// restricts bookings, not the price, and is not read here.
namespace StayRate {

// Price of the night that begins on `day`, in cents; 0 when nothing prices
// it.
qint64 nightCents(const RoomType &type, const QList<SeasonalPrice> &seasons, const QDate &day);

// The price per night of a stay from `arrival` to `departure`: the mean of
// its nights' prices, rounded half away from zero to whole cents. A stay
// without a night is priced as its arrival night. 0 when a night has no
// price, a date is invalid or the stay runs over ten years: an average over
// unpriced nights would be no price at all.
qint64 perNightCents(const RoomType &type, const QList<SeasonalPrice> &seasons, const QDate &arrival,
                     const QDate &departure);

// The nights of the stay from `arrival` to `departure`, priced one by one,
// as runs of nights at one price in their order: 3 nights at 105 € and 2
// at 140 € over a change of season. Empty where perNightCents gives 0.
QList<NightRun> nightRuns(const RoomType &type, const QList<SeasonalPrice> &seasons, const QDate &arrival,
                          const QDate &departure);

} // namespace StayRate
