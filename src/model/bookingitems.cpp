#include "model/bookingitems.h"

#include "foundation/money.h"

#include <algorithm>
#include <tuple>

namespace {

auto fields(const Payment &r)
{
    return std::tie(r.id, r.booking_id, r.payment_date, r.amount_cents, r.method, r.notes);
}

auto fields(const Service &r)
{
    return std::tie(r.id, r.booking_id, r.from_date, r.to_date, r.unit_price, r.price_unit,
                    r.description, r.discount_amount, r.quantity, r.vat_rate, r.category);
}

auto fields(const Correspondence &r)
{
    return std::tie(r.id, r.booking_id, r.type, r.subject, r.content, r.date, r.amount,
                    r.status);
}

} // namespace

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

double Service::totalPrice() const
{
    return Money::toEuros(totalPriceCents());
}

bool operator==(const Payment &a, const Payment &b) { return fields(a) == fields(b); }
bool operator!=(const Payment &a, const Payment &b) { return !(a == b); }
bool operator==(const Service &a, const Service &b) { return fields(a) == fields(b); }
bool operator!=(const Service &a, const Service &b) { return !(a == b); }
bool operator==(const Correspondence &a, const Correspondence &b) { return fields(a) == fields(b); }
bool operator!=(const Correspondence &a, const Correspondence &b) { return !(a == b); }
