#include "model/bookingitems.h"

#include "foundation/money.h"

#include <algorithm>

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

qint64 Service::totalPriceCents() const
{
    qint64 count = std::max(1, quantity);
    if (price_unit.trimmed().toLower().contains(QLatin1String("nacht"))) {
        qint64 days = 1;
        if (from_date.isValid() && to_date.isValid())
            days = std::max<qint64>(1, from_date.daysTo(to_date));
        count *= days;
    }
    const qint64 total = Money::subtractCents(Money::multiplyCents(unit_price, count), discount_amount);
    return std::max<qint64>(0, total);
}

void Service::setOwnVatRate(double percent)
{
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
