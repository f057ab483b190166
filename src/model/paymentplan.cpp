/*
 * Reads and writes an instalment's stored cents as euros through Money.
 */
#include "model/paymentplan.h"

#include "foundation/money.h"

double PaymentPlanEntry::amount() const
{
    return Money::toEuros(amount_cents);
}

void PaymentPlanEntry::setAmount(double euros)
{
    amount_cents = Money::fromEuros(euros);
}
