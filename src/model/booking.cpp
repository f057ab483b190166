/*
 * Works out what a stay costs from the price, its unit, the persons and, where set, runs of nights
 * at different prices. nightRuns and setNightRuns translate between the text in night_prices and a
 * list. nightsSum prices a span of nights over that list; stayPriceCents and shareOfNights build
 * on it, and stayParts uses the shares to split a given total. totalPriceCents adds the city tax
 * to the stay price.
 */
#include "model/booking.h"

#include "foundation/money.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Periods per stay for units priced per week/month/year: whole periods
// started, unless the unit is day-proportional ("tagebezogen").
double periods(int nights, double daysPerPeriod, bool proportional)
{
    // Ten nights at 7 days per period make 2 weeks, or about 1.43 when proportional.
    const double exact = nights / daysPerPeriod;
    return proportional ? exact : std::ceil(exact);
}

// Units the runs of night_prices apply to: those priced night by night.
bool pricedByNight(QStringView unit)
{
    // The words match anywhere and in any case, so "pro Woche/Person" is not priced by night,
    // while "pro Tag" and unknown units are.
    for (const char *word : {"woche", "monat", "jahr", "pauschale"}) {
        if (unit.contains(QLatin1String(word), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

// Beyond this a run list is damaged, not a stay.
constexpr int kMaxRunNights = 3660;

} // namespace

// Reads text such as "3x80.00 2x95.00" as 3 nights at 8000 cents and 2 at 9500. One bad part
// discards the whole list, so callers fall back to price_per_night and do not charge half a stay.
QList<NightRun> Booking::nightRuns() const
{
    QList<NightRun> runs;
    if (night_prices.isEmpty())
        return runs;
    qint64 nightsSoFar = 0;
    for (const QStringView part : QStringView(night_prices).split(u' ', Qt::SkipEmptyParts)) {
        const qsizetype cross = part.indexOf(u'x');
        bool nightsOk = false;
        bool priceOk = false;
        // Without an "x", or with nothing before it, both flags stay false and the part is refused
        // below.
        const int nights = cross > 0 ? part.left(cross).toInt(&nightsOk) : 0;
        const double euros = cross > 0 ? part.mid(cross + 1).toDouble(&priceOk) : 0.0;
        nightsSoFar += nights;
        if (!nightsOk || !priceOk || nights < 1 || euros < 0.0 || nightsSoFar > kMaxRunNights
            || std::abs(euros) > Money::toEuros(Money::MaxCents))
            return {};
        runs.append({nights, Money::fromEuros(euros)});
    }
    return runs;
}

// An empty list only clears the text and leaves price_per_night alone. A single run needs no text,
// as one price then holds for every night.
void Booking::setNightRuns(const QList<NightRun> &runs)
{
    night_prices.clear();
    if (runs.isEmpty())
        return;
    if (runs.size() == 1) {
        price_per_night = runs.first().cents;
        return;
    }
    QStringList parts;
    qint64 sum = 0;
    qint64 count = 0;
    for (const NightRun &run : runs) {
        // Written with a point as decimal sign whatever the locale, which is what nightRuns reads
        // back.
        parts.append(QStringLiteral("%1x%2").arg(run.nights).arg(QString::number(Money::toEuros(run.cents), 'f', 2)));
        sum = Money::addCents(sum, Money::multiplyCents(run.cents, run.nights));
        count += run.nights;
    }
    night_prices = parts.join(QLatin1Char(' '));
    // The average per night, used where no run applies: 3 nights at 80.00 and 2 at 95.00 make
    // 430.00 over 5 nights, so 86.00.
    price_per_night = count > 0 ? Money::roundCents(double(sum) / double(count)) : 0;
}

// Nights count from 0. With runs of 3 and 2 nights, night 2 is the last of the first run, night 3
// starts the second, and night 5 gets price_per_night.
qint64 Booking::nightCents(int night) const
{
    int from = 0;
    for (const NightRun &run : nightRuns()) {
        if (night >= from && night < from + run.nights)
            return run.cents;
        from += run.nights;
    }
    // Nights the runs do not reach (a stay made longer by hand) cost the
    // booking's price.
    return price_per_night;
}

namespace {

// The nights' prices from `first` for `count` nights, walking the runs
// once; nights past them cost `rest`.
qint64 nightsSum(const QList<NightRun> &runs, qint64 rest, int first, int count)
{
    qint64 sum = 0;
    int from = 0;
    const int end = first + count;
    for (const NightRun &run : runs) {
        // The part of the run inside the span, with the end not included. For runs of 3 and 2
        // nights and a span of 3 from night 2, the first run gives 1 night and the second 2.
        const int lo = std::max(first, from);
        const int hi = std::min(end, from + run.nights);
        if (hi > lo)
            sum = Money::addCents(sum, Money::multiplyCents(run.cents, hi - lo));
        from += run.nights;
    }
    // After the loop `from` is the number of nights the runs cover. With 5 covered and a span of 4
    // from night 4, the end is 8 and 3 nights cost `rest`.
    const int past = end - std::max(first, from);
    if (past > 0)
        sum = Money::addCents(sum, Money::multiplyCents(rest, std::min(past, count)));
    return sum;
}

} // namespace

double Booking::shareOfNights(int first, int count) const
{
    // At least one night, so the division at the end has no zero below it.
    const int n = std::max(1, nights());
    first = std::clamp(first, 0, n);
    // Cuts the span to the stay: in 5 nights, 9 nights from night 3 become 2.
    count = std::clamp(count, 0, n - first);
    const QList<NightRun> runs = pricedByNight(QStringView(price_unit).trimmed()) ? nightRuns() : QList<NightRun>();
    if (!runs.isEmpty()) {
        const qint64 all = nightsSum(runs, price_per_night, 0, n);
        // Weighs nights by price: of 3 nights at 80.00 and 2 at 95.00, the first three are 240 of
        // 430, about 0.56 and not 0.6. If all nights cost nothing, the plain count below decides.
        if (all > 0)
            return double(nightsSum(runs, price_per_night, first, count)) / double(all);
    }
    return double(count) / double(n);
}

QList<Booking::StayPart> Booking::stayParts(qint64 totalCents) const
{
    const QDate arrival = start_date.date();
    const int n = nights();
    const QList<NightRun> runs = n > 1 && pricedByNight(QStringView(price_unit).trimmed()) ? nightRuns() : QList<NightRun>();
    // With fewer than two runs there is nothing to split, and one part carries the whole total.
    if (runs.size() < 2)
        return {{arrival, end_date.date(), n, price_per_night, totalCents}};
    QList<StayPart> parts;
    int first = 0;
    // What the parts have received so far. For 100.00 over three one-night runs at the same price,
    // each gets 33.33, and the missing cent makes the last 33.34.
    qint64 given = 0;
    for (const NightRun &run : runs) {
        // Cuts runs that reach past the stay: for 4 nights, runs of 3 and 2 give parts of 3 and 1.
        const int count = std::min(run.nights, n - first);
        if (count <= 0)
            break;
        const qint64 cents = Money::roundCents(double(totalCents) * shareOfNights(first, count));
        parts.append({arrival.addDays(first), arrival.addDays(first + count), count, run.cents, cents});
        given = Money::addCents(given, cents);
        first += count;
    }
    // This part starts at 0 cents and receives the whole remainder below, which is its own share
    // plus the rounding.
    if (first < n) {
        // Nights the runs do not reach cost the booking's price.
        parts.append({arrival.addDays(first), end_date.date(), n - first, price_per_night, 0});
    }
    // What rounding left over goes to the last line.
    parts.last().cents = Money::addCents(parts.last().cents, totalCents - given);
    return parts;
}

double Booking::pricePerNight() const
{
    return Money::toEuros(price_per_night);
}

// With old runs left in place, stayPriceCents would go on charging them and ignore the new price.
void Booking::setPricePerNight(double euros)
{
    // One price for every night.
    night_prices.clear();
    price_per_night = Money::fromEuros(euros);
}

double Booking::cityTaxPerNight() const
{
    return Money::toEuros(city_tax_per_night);
}

void Booking::setCityTaxPerNight(double euros)
{
    city_tax_per_night = Money::fromEuros(euros);
}

// Counts calendar days and ignores the time of day. It is 0 without valid dates and negative when
// the end lies before the start, so the price methods raise it to at least 1.
int Booking::nights() const
{
    if (!start_date.isValid() || !end_date.isValid())
        return 0;
    return int(start_date.date().daysTo(end_date.date()));
}

bool Booking::hasCustomTimes() const
{
    return check_in_time.isValid() || check_out_time.isValid();
}

// Runs decide the price for units priced by night; otherwise it is the price times a factor. At
// 500.00 "pro Woche", 10 nights cost 1000.00, or 714.29 with "(tagebezogen)"; "/Person" multiplies
// by the persons.
qint64 Booking::stayPriceCents() const
{
    // Counts from a file may be anything; the sum of persons is taken in
    // 64 bits and every product of cents stops at the range's end.
    const int n = std::max(1, nights());
    const qint64 p = std::max<qint64>(1, qint64(adults) + children);
    // Compared in place: a lowered copy per call was most of the cost of a
    // list of prices.
    const QStringView unit = QStringView(price_unit).trimmed();
    const bool plainUnit = unit == QLatin1String("pro Nacht")
        || unit.compare(QLatin1String("pro Nacht"), Qt::CaseInsensitive) == 0;
    // The usual stay: one price for every night, per night.
    if (plainUnit && night_prices.isEmpty())
        return Money::roundCents(double(price_per_night) * double(n));
    const auto says = [&](const char *word) { return unit.contains(QLatin1String(word), Qt::CaseInsensitive); };
    if (!night_prices.isEmpty() && pricedByNight(unit)) {
        const QList<NightRun> runs = nightRuns();
        // An unreadable list comes back empty, and the stay is then priced with price_per_night.
        if (!runs.isEmpty()) {
            const qint64 sum = nightsSum(runs, price_per_night, 0, n);
            return says("person") ? Money::multiplyCents(sum, p) : sum;
        }
    }
    // Reached by a plain unit whose runs could not be read.
    if (plainUnit)
        return Money::roundCents(double(price_per_night) * double(n));
    const bool proportional = says("tagebezogen");

    // The number of nights stays the factor for units naming no longer period, such as "pro Tag"
    // or "pro Nacht/Person".
    double factor = n;
    if (says("pauschale"))
        factor = 1.0;
    else if (says("jahr"))
        factor = periods(n, 365.0, proportional);
    else if (says("monat"))
        factor = periods(n, 30.0, proportional);
    else if (says("woche"))
        factor = periods(n, 7.0, proportional);

    if (says("person"))
        factor *= double(p);

    return Money::roundCents(double(price_per_night) * factor);
}

qint64 Booking::totalPriceCents() const
{
    qint64 total = stayPriceCents();
    // Charged per night and person whatever the price unit, even for a flat price: 2.00 for 5
    // nights and 2 persons adds 20.00.
    if (city_tax_per_night > 0)
        total = Money::addCents(
            total, Money::multiplyCents(Money::multiplyCents(city_tax_per_night, std::max(1, nights())),
                                        std::max<qint64>(1, qint64(adults) + children)));
    return total;
}

double Booking::totalPrice() const
{
    return Money::toEuros(totalPriceCents());
}

// Prices depend on the words in these texts, which stayPriceCents and pricedByNight search for, so
// rewording an entry can change how it is charged.
QStringList Booking::priceUnits()
{
    return {QStringLiteral("pro Nacht"),
            QStringLiteral("pro Nacht/Person"),
            QStringLiteral("pro Tag"),
            QStringLiteral("pro Tag/Person"),
            QStringLiteral("pro Woche"),
            QStringLiteral("pro Woche/Person"),
            QStringLiteral("pro Woche (tagebezogen)"),
            QStringLiteral("pro Woche/Person (tagebezogen)"),
            QStringLiteral("pro Monat"),
            QStringLiteral("pro Monat/Person"),
            QStringLiteral("pro Jahr"),
            QStringLiteral("pro Jahr/Person"),
            QStringLiteral("Pauschale"),
            QStringLiteral("Pauschale/Person")};
}
