/*
 * Converts a room type's price between stored cents and euros.
 */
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
