#include "model/paymentplan.h"

#include "foundation/money.h"

#include <tuple>

namespace {

auto fields(const PaymentPlanEntry &r)
{
    return std::tie(r.id, r.invoice_id, r.due_date, r.amount_cents, r.is_paid, r.paid_date,
                    r.payment_method_id, r.notes, r.created_at);
}

auto fields(const PaymentPlan &r)
{
    return std::tie(r.id, r.invoice_id, r.name, r.total_installments, r.entries, r.is_active,
                    r.created_at, r.updated_at);
}

} // namespace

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
    return fields(a) == fields(b);
}
bool operator!=(const PaymentPlanEntry &a, const PaymentPlanEntry &b) { return !(a == b); }
bool operator==(const PaymentPlan &a, const PaymentPlan &b) { return fields(a) == fields(b); }
bool operator!=(const PaymentPlan &a, const PaymentPlan &b) { return !(a == b); }
