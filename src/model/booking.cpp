#include "model/booking.h"

#include "foundation/money.h"

#include <algorithm>
#include <cmath>

namespace {

// Periods per stay for units priced per week/month/year: whole periods
// started, unless the unit is day-proportional ("tagebezogen").
double periods(int nights, double daysPerPeriod, bool proportional)
{
    const double exact = nights / daysPerPeriod;
    return proportional ? exact : std::ceil(exact);
}

} // namespace

double Booking::pricePerNight() const
{
    return Money::toEuros(price_per_night);
}

void Booking::setPricePerNight(double euros)
{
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

qint64 Booking::stayPriceCents() const
{
    // Counts from a file may be anything; the sum of persons is taken in
    // 64 bits and every product of cents stops at the range's end.
    const int n = std::max(1, nights());
    const qint64 p = std::max<qint64>(1, qint64(adults) + children);
    // Compared in place: a lowered copy per call was most of the cost of a
    // list of prices.
    const QStringView unit = QStringView(price_unit).trimmed();
    // The usual unit holds none of the words below.
    if (unit.compare(QLatin1String("pro Nacht"), Qt::CaseInsensitive) == 0)
        return Money::roundCents(double(price_per_night) * double(n));
    const auto says = [&](const char *word) { return unit.contains(QLatin1String(word), Qt::CaseInsensitive); };
    const bool proportional = says("tagebezogen");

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
