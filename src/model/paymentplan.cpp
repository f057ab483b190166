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

bool operator==(const PaymentPlanEntry &a, const PaymentPlanEntry &b)
{
    return Fields::equal(a, b);
}
bool operator!=(const PaymentPlanEntry &a, const PaymentPlanEntry &b) { return !(a == b); }
bool operator==(const PaymentPlan &a, const PaymentPlan &b) { return Fields::equal(a, b); }
bool operator!=(const PaymentPlan &a, const PaymentPlan &b) { return !(a == b); }
