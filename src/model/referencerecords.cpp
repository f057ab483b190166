/*
 * Converts a package's price between the whole cents it stores and euros.
 */
#include "model/referencerecords.h"

#include "foundation/money.h"

double Package::basePrice() const
{
    return Money::toEuros(base_price);
}

void Package::setBasePrice(double euros)
{
    base_price = Money::fromEuros(euros);
}
