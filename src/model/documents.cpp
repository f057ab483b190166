#include "model/documents.h"

#include "foundation/money.h"

#include <cmath>
#include <limits>
#include <tuple>

namespace {

auto fields(const OfferPosition &r)
{
    return std::tie(r.id, r.offer_number, r.label, r.amount_hundredths, r.unit_price,
                    r.vat_rate, r.total_amount, r.position_id, r.pos_number, r.booking_type,
                    r.people_count, r.date_from, r.date_to, r.print_line_bold, r.inclusive,
                    r.room_name);
}

auto fields(const ConfirmationPosition &r)
{
    return std::tie(r.id, r.confirmation_number, r.label, r.amount_hundredths, r.unit_price,
                    r.vat_rate, r.total_amount, r.position_id, r.pos_number, r.booking_type,
                    r.people_count, r.date_from, r.date_to, r.print_line_bold, r.inclusive,
                    r.room_name);
}

auto fields(const InvoicePosition &r)
{
    return std::tie(r.id, r.invoice_number, r.label, r.amount, r.unit_price, r.vat_rate,
                    r.total_amount, r.position_id, r.pos_number, r.booking_type,
                    r.booking_type_id, r.zl_row_id, r.belongs_to_pos_number, r.people_count,
                    r.inclusive, r.flat_fee, r.account, r.rentable_unit_id, r.object_id,
                    r.date_from, r.date_to, r.original_price_for_price_label,
                    r.inclusive_unit_price, r.inclusive_total_price, r.item_print_line_bold);
}

auto fields(const InvoicePayment &r)
{
    return std::tie(r.id, r.invoice_number, r.payment_date, r.amount_cents,
                    r.payment_method_id, r.financial_account, r.notes,
                    r.exported_for_bookkeeping, r.paid_overdue_fines, r.dunning_account,
                    r.status);
}

auto fields(const Offer &r)
{
    return std::tie(r.id, r.booking_id, r.offer_number, r.issue_date, r.valid_until,
                    r.total_amount, r.currency_code, r.notes, r.is_accepted, r.accepted_date,
                    r.created_at, r.status, r.positions, r.correspondence_language,
                    r.letter_layout_id, r.design, r.begin_string, r.end_string,
                    r.recipient_name, r.recipient_address);
}

auto fields(const Confirmation &r)
{
    return std::tie(r.id, r.booking_id, r.confirmation_number, r.issue_date, r.notes,
                    r.created_at, r.status, r.total_amount, r.currency_code, r.positions,
                    r.correspondence_language, r.letter_layout_id, r.design, r.begin_string,
                    r.end_string, r.recipient_name, r.recipient_address);
}

auto fields(const Invoice &r)
{
    return std::tie(r.id, r.booking_id, r.invoice_number, r.issue_date, r.due_date,
                    r.total_amount, r.paid_amount, r.currency_code, r.is_paid, r.paid_date,
                    r.is_down_payment, r.storno_date, r.zq_key, r.notes, r.created_at,
                    r.updated_at, r.template_id, r.payment_method_id, r.positions, r.payments,
                    r.commission_amount, r.dunning_fees, r.language, r.recipient_name,
                    r.recipient_address, r.dunning_level, r.last_reminder_date,
                    r.reminder_history);
}

// Cuts toward zero; out-of-range or NaN quantities end at the int limits
// (or 0) instead of undefined behaviour.
int wholeUnits(double quantity)
{
    if (std::isnan(quantity))
        return 0;
    const double cut = std::trunc(quantity);
    if (cut >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (cut <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(cut);
}

} // namespace

double OfferPosition::amount() const { return Money::toEuros(amount_hundredths); }
void OfferPosition::setAmount(double quantity) { amount_hundredths = Money::fromEuros(quantity); }
double OfferPosition::unitPrice() const { return Money::toEuros(unit_price); }
void OfferPosition::setUnitPrice(double euros) { unit_price = Money::fromEuros(euros); }
double OfferPosition::totalAmount() const { return Money::toEuros(total_amount); }
void OfferPosition::setTotalAmount(double euros) { total_amount = Money::fromEuros(euros); }

double ConfirmationPosition::amount() const { return Money::toEuros(amount_hundredths); }
void ConfirmationPosition::setAmount(double quantity)
{
    amount_hundredths = Money::fromEuros(quantity);
}
double ConfirmationPosition::unitPrice() const { return Money::toEuros(unit_price); }
void ConfirmationPosition::setUnitPrice(double euros) { unit_price = Money::fromEuros(euros); }
double ConfirmationPosition::totalAmount() const { return Money::toEuros(total_amount); }
void ConfirmationPosition::setTotalAmount(double euros) { total_amount = Money::fromEuros(euros); }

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
void DocumentHeader::setTotalAmount(double euros) { total_amount = Money::fromEuros(euros); }

double Invoice::paidAmount() const { return Money::toEuros(paid_amount); }
void Invoice::setPaidAmount(double euros) { paid_amount = Money::fromEuros(euros); }
double Invoice::commissionAmount() const { return Money::toEuros(commission_amount); }
void Invoice::setCommissionAmount(double euros) { commission_amount = Money::fromEuros(euros); }
double Invoice::dunningFees() const { return Money::toEuros(dunning_fees); }
void Invoice::setDunningFees(double euros) { dunning_fees = Money::fromEuros(euros); }

bool operator==(const OfferPosition &a, const OfferPosition &b) { return fields(a) == fields(b); }
bool operator!=(const OfferPosition &a, const OfferPosition &b) { return !(a == b); }
bool operator==(const ConfirmationPosition &a, const ConfirmationPosition &b)
{
    return fields(a) == fields(b);
}
bool operator!=(const ConfirmationPosition &a, const ConfirmationPosition &b) { return !(a == b); }
bool operator==(const InvoicePosition &a, const InvoicePosition &b)
{
    return fields(a) == fields(b);
}
bool operator!=(const InvoicePosition &a, const InvoicePosition &b) { return !(a == b); }
bool operator==(const InvoicePayment &a, const InvoicePayment &b) { return fields(a) == fields(b); }
bool operator!=(const InvoicePayment &a, const InvoicePayment &b) { return !(a == b); }
bool operator==(const Offer &a, const Offer &b) { return fields(a) == fields(b); }
bool operator!=(const Offer &a, const Offer &b) { return !(a == b); }
bool operator==(const Confirmation &a, const Confirmation &b) { return fields(a) == fields(b); }
bool operator!=(const Confirmation &a, const Confirmation &b) { return !(a == b); }
bool operator==(const Invoice &a, const Invoice &b) { return fields(a) == fields(b); }
bool operator!=(const Invoice &a, const Invoice &b) { return !(a == b); }
