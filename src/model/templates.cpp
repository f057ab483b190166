#include "model/templates.h"

#include <tuple>

namespace {

auto fields(const InvoiceTemplate &r)
{
    return std::tie(r.id, r.name, r.language, r.letter_layout_id, r.design, r.salutation,
                    r.header_text, r.footer_text, r.begin_string, r.end_string,
                    r.payment_terms_string, r.invoice_number_text, r.invoice_date_text,
                    r.header_description, r.header_people, r.header_quantity,
                    r.header_unit_price, r.header_tax, r.header_total, r.end_subtotal,
                    r.end_total, r.tax_explanatory_text, r.currency_symbol, r.currency_format,
                    r.currency_iso, r.print_inclusive_extra_items, r.print_flat_fee_extra_items,
                    r.print_bundle_equal_extra_items, r.print_bundle_equal_logis,
                    r.with_round_function, r.unit_price_decimal_places, r.address_format,
                    r.giro_code_iban, r.giro_code_bic, r.giro_code_recipient,
                    r.giro_code_purpose, r.giro_code_show_in_payment_text,
                    r.giro_code_show_in_address_area, r.giro_code_size, r.is_active,
                    r.created_at, r.updated_at);
}

auto fields(const EmailTemplate &r)
{
    return std::tie(r.id, r.name, r.type, r.subject, r.body, r.language, r.is_default,
                    r.is_html, r.is_active, r.created_at, r.updated_at);
}

} // namespace

bool operator==(const InvoiceTemplate &a, const InvoiceTemplate &b)
{
    return fields(a) == fields(b);
}
bool operator!=(const InvoiceTemplate &a, const InvoiceTemplate &b) { return !(a == b); }
bool operator==(const EmailTemplate &a, const EmailTemplate &b) { return fields(a) == fields(b); }
bool operator!=(const EmailTemplate &a, const EmailTemplate &b) { return !(a == b); }
