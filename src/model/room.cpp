#include "model/room.h"

#include "foundation/money.h"


double RoomType::basePrice() const
{
    return Money::toEuros(base_price);
}

void RoomType::setBasePrice(double euros)
{
    base_price = Money::fromEuros(euros);
}

bool operator==(const RoomType &a, const RoomType &b) { return Fields::equal(a, b); }
bool operator!=(const RoomType &a, const RoomType &b) { return !(a == b); }
bool operator==(const Property &a, const Property &b) { return Fields::equal(a, b); }
bool operator!=(const Property &a, const Property &b) { return !(a == b); }
bool operator==(const Room &a, const Room &b) { return Fields::equal(a, b); }
bool operator!=(const Room &a, const Room &b) { return !(a == b); }
