/*
 * Converts between the euro values callers read and write and the integer cents the records hold,
 * and builds an invoice line from its parts. The accessors go through Money in both directions, so
 * a record keeps integers that can be compared exactly. Each setter changes its own field alone:
 * no total, price or flag is brought in line with another, and a caller changing one of them must
 * set the rest.
 */
#include "model/documents.h"

#include "foundation/money.h"

#include <cmath>
#include <limits>

namespace {

// Cuts toward zero; out-of-range or NaN quantities end at the int limits
// (or 0) instead of undefined behaviour.
int wholeUnits(double quantity)
{
    // NaN compares false against both limits below and would otherwise reach the int cast, which
    // is undefined for it.
    if (std::isnan(quantity))
        return 0;
    const double cut = std::trunc(quantity);
    // The limits are tested before the cast because converting an out-of-range double is
    // undefined. Infinities end here too, while 2.9 passes through as 2 and -2.9 as -2.
    if (cut >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (cut <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(cut);
}

} // namespace

double DocumentLine::amount() const { return Money::toEuros(amount_hundredths); }
// A quantity, not a sum of money; it can share the conversion because both are held in hundredths.
void DocumentLine::setAmount(double quantity) { amount_hundredths = Money::fromEuros(quantity); }
double DocumentLine::unitPrice() const { return Money::toEuros(unit_price); }
void DocumentLine::setUnitPrice(double euros) { unit_price = Money::fromEuros(euros); }
double DocumentLine::totalAmount() const { return Money::toEuros(total_amount); }
void DocumentLine::setTotalAmount(double euros) { total_amount = Money::fromEuros(euros); }

InvoicePosition::InvoicePosition(const QString &label_, double totalEuros, double vatRate,
                                 double quantity, double unitPriceEuros, int peopleCount,
                                 const QDate &dateFrom, const QDate &dateTo)
    : label(label_)
    , amount(wholeUnits(quantity))
    , vat_rate(vatRate)
    , people_count(peopleCount)
    , date_from(dateFrom)
    , date_to(dateTo)
{
    // The total is stored as given and never recomputed, so stored units times unit price may miss
    // it: 2 units at 40 make 80, not 100. A quantity of 0.5 stores 0 units but still doubles the
    // total into the unit price. A NaN quantity stores 0 units and, without a given price, takes
    // the total as unit price.
    setTotalAmount(totalEuros);
    // The unit price is derived from the uncut quantity, so 2.5 units of a
    // 100 total give 40 per unit even though 2 units are stored.
    if (unitPriceEuros > 0.0)
        setUnitPrice(unitPriceEuros);
    else if (quantity > 0.0)
        setUnitPrice(totalEuros / quantity);
    else
        setUnitPrice(totalEuros);
}

double InvoicePosition::unitPrice() const { return Money::toEuros(unit_price); }
void InvoicePosition::setUnitPrice(double euros) { unit_price = Money::fromEuros(euros); }
double InvoicePosition::totalAmount() const { return Money::toEuros(total_amount); }
void InvoicePosition::setTotalAmount(double euros) { total_amount = Money::fromEuros(euros); }
double InvoicePosition::originalPriceForPriceLabel() const
{
    return Money::toEuros(original_price_for_price_label);
}
void InvoicePosition::setOriginalPriceForPriceLabel(double euros)
{
    original_price_for_price_label = Money::fromEuros(euros);
}
double InvoicePosition::inclusiveUnitPrice() const { return Money::toEuros(inclusive_unit_price); }
void InvoicePosition::setInclusiveUnitPrice(double euros)
{
    inclusive_unit_price = Money::fromEuros(euros);
}
double InvoicePosition::inclusiveTotalPrice() const
{
    return Money::toEuros(inclusive_total_price);
}
// Independent of the inclusive unit price; neither is derived from the other.
void InvoicePosition::setInclusiveTotalPrice(double euros)
{
    inclusive_total_price = Money::fromEuros(euros);
}

double InvoicePayment::amount() const { return Money::toEuros(amount_cents); }
void InvoicePayment::setAmount(double euros) { amount_cents = Money::fromEuros(euros); }
double InvoicePayment::paidOverdueFines() const { return Money::toEuros(paid_overdue_fines); }
void InvoicePayment::setPaidOverdueFines(double euros)
{
    paid_overdue_fines = Money::fromEuros(euros);
}

double DocumentHeader::totalAmount() const { return Money::toEuros(total_amount); }
// Not summed from the lines; offers, confirmations and invoices inherit it as a plain stored
// value.
void DocumentHeader::setTotalAmount(double euros) { total_amount = Money::fromEuros(euros); }

double Invoice::paidAmount() const { return Money::toEuros(paid_amount); }
// Leaves is_paid, paid_date and the payments list as they are.
void Invoice::setPaidAmount(double euros) { paid_amount = Money::fromEuros(euros); }
double Invoice::commissionAmount() const { return Money::toEuros(commission_amount); }
void Invoice::setCommissionAmount(double euros) { commission_amount = Money::fromEuros(euros); }
double Invoice::dunningFees() const { return Money::toEuros(dunning_fees); }
void Invoice::setDunningFees(double euros) { dunning_fees = Money::fromEuros(euros); }
