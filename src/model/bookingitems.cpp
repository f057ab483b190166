/*
 * Converts payment and service amounts between the whole cents they are stored in and the euros
 * callers see, and works out what a service costs. The price runs from billedUnits() into
 * totalPriceCents() and becomes euros only in totalPrice(). The VAT functions share one encoding
 * of vat_rate: positive is an own rate, negative an own rate of zero, and 0 follows the stay.
 */
#include "model/bookingitems.h"

#include "foundation/money.h"
#include "model/booking.h"

#include <algorithm>
#include <limits>

double Payment::amount() const
{
    return Money::toEuros(amount_cents);
}

void Payment::setAmount(double euros)
{
    amount_cents = Money::fromEuros(euros);
}

double Service::unitPrice() const
{
    return Money::toEuros(unit_price);
}

void Service::setUnitPrice(double euros)
{
    unit_price = Money::fromEuros(euros);
}

double Service::discountAmount() const
{
    return Money::toEuros(discount_amount);
}

void Service::setDiscountAmount(double euros)
{
    discount_amount = Money::fromEuros(euros);
}

qint64 Service::billedUnits() const
{
    qint64 count = std::max(1, quantity);
    // Searched in place: a lowered copy per service was most of the cost of
    // a house's totals.
    if (QStringView(price_unit).contains(QLatin1String("nacht"), Qt::CaseInsensitive)) {
        qint64 days = 1;
        // Without two valid dates, or with an end not after the start, one night counts. From 1 to
        // 4 May gives 3, so quantity 2 bills 6 units.
        if (from_date.isValid() && to_date.isValid())
            days = std::max<qint64>(1, from_date.daysTo(to_date));
        count *= days;
    }
    return count;
}

qint64 Service::totalPriceCents() const
{
    const qint64 total = Money::subtractCents(Money::multiplyCents(unit_price, billedUnits()), discount_amount);
    // A discount above the price gives 0, not a credit.
    return std::max<qint64>(0, total);
}

void Service::setOwnVatRate(double percent)
{
    // Zero has to become -1.0 here, as a stored 0 would bill the stay's rate.
    vat_rate = percent > 0.0 ? percent : -1.0;
}

double Service::vatRateFor(double stayRate) const
{
    if (vat_rate > 0.0)
        return vat_rate;
    return vat_rate < 0.0 ? 0.0 : stayRate;
}

double Service::totalPrice() const
{
    return Money::toEuros(totalPriceCents());
}

int Service::proposedQuantity(const QString &priceUnit, const Booking &booking)
{
    if (!priceUnit.contains(QLatin1String("person"), Qt::CaseInsensitive))
        return 1;
    // Counts from a file may be anything.
    const qint64 persons = qint64(std::max(0, booking.adults)) + std::max(0, booking.children);
    return int(std::clamp<qint64>(persons, 1, std::numeric_limits<int>::max()));
}
