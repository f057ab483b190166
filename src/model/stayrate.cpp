/*
 * Prices a stay night by night: nightCents finds the price of one day, nightRuns joins equal
 * neighbouring nights, and perNightCents averages the runs. A stay that cannot be priced travels
 * up as an empty list, which the average turns into 0.
 */
#include "model/stayrate.h"

#include "foundation/money.h"

#include <algorithm>

namespace StayRate {

namespace {

// Beyond this a stay's dates come from a damaged file, not from a guest;
// walking its nights one by one would stall the window.
constexpr qint64 kMaxPricedNights = 3660;

bool isWeekendNight(const QDate &day)
{
    return day.dayOfWeek() == Qt::Friday || day.dayOfWeek() == Qt::Saturday;
}

} // namespace

qint64 nightCents(const RoomType &type, const QList<SeasonalPrice> &seasons, const QDate &day)
{
    // The first season that fits wins, so where two overlap, the order of the list decides.
    for (const SeasonalPrice &season : seasons) {
        if (!season.is_active || season.room_type_id != type.id || season.price <= 0)
            continue;
        if (!season.start_date.isValid() || !season.end_date.isValid())
            continue;
        if (day < season.start_date || day > season.end_date)
            continue;
        if (isWeekendNight(day) && season.weekend_price > 0)
            return season.weekend_price;
        return season.price;
    }
    return std::max<qint64>(0, type.base_price);
}

QList<NightRun> nightRuns(const RoomType &type, const QList<SeasonalPrice> &seasons, const QDate &arrival,
                          const QDate &departure)
{
    QList<NightRun> runs;
    if (!arrival.isValid() || !departure.isValid())
        return runs;
    // Equal or reversed dates give 0 or less; raising that to 1 prices the arrival night.
    const qint64 nights = std::max<qint64>(1, arrival.daysTo(departure));
    if (nights > kMaxPricedNights)
        return runs;
    for (qint64 night = 0; night < nights; ++night) {
        const qint64 price = nightCents(type, seasons, arrival.addDays(night));
        // One unpriced night discards the runs gathered so far.
        if (price <= 0)
            return {};
        // Just the last run is compared, so 100, 140, 100 stays three runs.
        if (!runs.isEmpty() && runs.last().cents == price)
            ++runs.last().nights;
        else
            runs.append({1, price});
    }
    return runs;
}

qint64 perNightCents(const RoomType &type, const QList<SeasonalPrice> &seasons, const QDate &arrival,
                     const QDate &departure)
{
    qint64 sum = 0;
    qint64 nights = 0;
    for (const NightRun &run : nightRuns(type, seasons, arrival, departure)) {
        sum = Money::addCents(sum, Money::multiplyCents(run.cents, run.nights));
        nights += run.nights;
    }
    // 3 nights at 10500 and 2 at 14000 give 59500 / 5 = 11900.
    return nights > 0 ? Money::roundCents(double(sum) / double(nights)) : 0;
}

} // namespace StayRate
