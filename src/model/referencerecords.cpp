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

bool operator==(const BookingGroup &a, const BookingGroup &b) { return Fields::equal(a, b); }
bool operator!=(const BookingGroup &a, const BookingGroup &b) { return !(a == b); }
bool operator==(const Package &a, const Package &b) { return Fields::equal(a, b); }
bool operator!=(const Package &a, const Package &b) { return !(a == b); }
bool operator==(const BookingLabel &a, const BookingLabel &b) { return Fields::equal(a, b); }
bool operator!=(const BookingLabel &a, const BookingLabel &b) { return !(a == b); }
bool operator==(const VatRate &a, const VatRate &b) { return Fields::equal(a, b); }
bool operator!=(const VatRate &a, const VatRate &b) { return !(a == b); }
bool operator==(const CityTaxConfig &a, const CityTaxConfig &b) { return Fields::equal(a, b); }
bool operator!=(const CityTaxConfig &a, const CityTaxConfig &b) { return !(a == b); }
bool operator==(const PaymentMethod &a, const PaymentMethod &b) { return Fields::equal(a, b); }
bool operator!=(const PaymentMethod &a, const PaymentMethod &b) { return !(a == b); }
bool operator==(const LetterLayout &a, const LetterLayout &b) { return Fields::equal(a, b); }
bool operator!=(const LetterLayout &a, const LetterLayout &b) { return !(a == b); }
bool operator==(const Agent &a, const Agent &b) { return Fields::equal(a, b); }
bool operator!=(const Agent &a, const Agent &b) { return !(a == b); }
