#include "model/room.h"

#include "foundation/money.h"

#include <tuple>

namespace {

auto fields(const RoomType &r)
{
    return std::tie(r.id, r.name, r.code, r.base_capacity, r.max_capacity, r.base_price);
}

auto fields(const Property &r)
{
    return std::tie(r.id, r.name, r.color, r.timezone, r.check_in_from, r.check_out_until,
                    r.street, r.zip, r.city, r.federal_state, r.country, r.amenities,
                    r.child_discount_age, r.child_discount_percent, r.is_active);
}

auto fields(const Room &r)
{
    return std::tie(r.id, r.name, r.room_type_id, r.property_id, r.floor, r.building,
                    r.description, r.is_active);
}

} // namespace

double RoomType::basePrice() const
{
    return Money::toEuros(base_price);
}

void RoomType::setBasePrice(double euros)
{
    base_price = Money::fromEuros(euros);
}

bool operator==(const RoomType &a, const RoomType &b) { return fields(a) == fields(b); }
bool operator!=(const RoomType &a, const RoomType &b) { return !(a == b); }
bool operator==(const Property &a, const Property &b) { return fields(a) == fields(b); }
bool operator!=(const Property &a, const Property &b) { return !(a == b); }
bool operator==(const Room &a, const Room &b) { return fields(a) == fields(b); }
bool operator!=(const Room &a, const Room &b) { return !(a == b); }
