#include "model/referencerecords.h"

#include "foundation/money.h"

#include <tuple>

namespace {

auto fields(const BookingGroup &r)
{
    return std::tie(r.id, r.name, r.description, r.group_type, r.contact_guest_id,
                    r.start_date, r.end_date, r.notes, r.created_at, r.updated_at);
}

auto fields(const Package &r)
{
    return std::tie(r.id, r.name, r.description, r.base_price, r.duration_days, r.is_active,
                    r.valid_from, r.valid_to, r.created_at, r.updated_at);
}

auto fields(const BookingLabel &r)
{
    return std::tie(r.id, r.name, r.color);
}

auto fields(const VatRate &r)
{
    return std::tie(r.id, r.name, r.abbreviation, r.rate, r.is_default, r.is_locked);
}

auto fields(const CityTaxConfig &r)
{
    return std::tie(r.city_name, r.amount, r.amount_type, r.amount_source, r.amount_addition,
                    r.vat_applicable, r.vat_rate_id, r.vat_addition, r.placement,
                    r.accounting_account);
}

auto fields(const PaymentMethod &r)
{
    return std::tie(r.id, r.name, r.abbreviation, r.is_active, r.is_default, r.sort_order,
                    r.created_at, r.updated_at);
}

auto fields(const LetterLayout &r)
{
    return std::tie(r.uid, r.id, r.name, r.print_return_address, r.preprinted_letter_paper,
                    r.preprinted_footer_height, r.preprinted_header_height,
                    r.preprinted_header_height_unit, r.preprinted_footer_height_unit,
                    r.header_as_styled_text, r.header_text, r.header_adjust_to_text,
                    r.header_text_print_all_pages, r.header_text_is_language_dependent,
                    r.picture_align, r.picture_print_all_pages, r.picture_scale_value,
                    r.picture_scale_slider_value, r.footer_text, r.footer_height,
                    r.footer_height_unit, r.footer_text_print_all_pages,
                    r.footer_text_is_language_dependent, r.address_field_justification,
                    r.address_field_additional_spacing,
                    r.address_field_additional_spacing_unit, r.address_field_width,
                    r.address_field_width_unit, r.address_field_spacing_to_letter, r.deleted,
                    r.created_at, r.updated_at);
}

auto fields(const Agent &r)
{
    return std::tie(r.id, r.name, r.company, r.email, r.phone, r.commission_rate, r.address,
                    r.city, r.postal_code, r.country, r.notes, r.is_active, r.created_at);
}

} // namespace

double Package::basePrice() const
{
    return Money::toEuros(base_price);
}

void Package::setBasePrice(double euros)
{
    base_price = Money::fromEuros(euros);
}

bool operator==(const BookingGroup &a, const BookingGroup &b) { return fields(a) == fields(b); }
bool operator!=(const BookingGroup &a, const BookingGroup &b) { return !(a == b); }
bool operator==(const Package &a, const Package &b) { return fields(a) == fields(b); }
bool operator!=(const Package &a, const Package &b) { return !(a == b); }
bool operator==(const BookingLabel &a, const BookingLabel &b) { return fields(a) == fields(b); }
bool operator!=(const BookingLabel &a, const BookingLabel &b) { return !(a == b); }
bool operator==(const VatRate &a, const VatRate &b) { return fields(a) == fields(b); }
bool operator!=(const VatRate &a, const VatRate &b) { return !(a == b); }
bool operator==(const CityTaxConfig &a, const CityTaxConfig &b) { return fields(a) == fields(b); }
bool operator!=(const CityTaxConfig &a, const CityTaxConfig &b) { return !(a == b); }
bool operator==(const PaymentMethod &a, const PaymentMethod &b) { return fields(a) == fields(b); }
bool operator!=(const PaymentMethod &a, const PaymentMethod &b) { return !(a == b); }
bool operator==(const LetterLayout &a, const LetterLayout &b) { return fields(a) == fields(b); }
bool operator!=(const LetterLayout &a, const LetterLayout &b) { return !(a == b); }
bool operator==(const Agent &a, const Agent &b) { return fields(a) == fields(b); }
bool operator!=(const Agent &a, const Agent &b) { return !(a == b); }
