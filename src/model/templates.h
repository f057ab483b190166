#pragma once

#include <QDateTime>
#include <QString>

// Wording and print options of an invoice. Field names match the data file.
struct InvoiceTemplate {
    int id = 0;
    QString name;
    QString language;
    QString letter_layout_id; // text id of a LetterLayout, not its uid
    QString design;
    QString salutation;
    QString header_text;
    QString footer_text;
    QString begin_string;
    QString end_string;
    QString payment_terms_string;
    QString invoice_number_text; // "[NUMBER]" stands for the number
    QString invoice_date_text;   // "[DATE]" stands for the date
    QString header_description;
    QString header_people;
    QString header_quantity;
    QString header_unit_price;
    QString header_tax;
    QString header_total;
    QString end_subtotal;
    QString end_total;
    QString tax_explanatory_text;
    QString currency_symbol;
    QString currency_format; // "%n" number, "%u" symbol
    QString currency_iso;
    bool print_inclusive_extra_items = false;
    bool print_flat_fee_extra_items = true;
    bool print_bundle_equal_extra_items = false;
    bool print_bundle_equal_logis = false;
    bool with_round_function = false;
    int unit_price_decimal_places = 2;
    QString address_format;
    QString giro_code_iban;
    QString giro_code_bic;
    QString giro_code_recipient;
    QString giro_code_purpose; // "[NUMBER]" stands for the invoice number
    bool giro_code_show_in_payment_text = false;
    bool giro_code_show_in_address_area = false;
    int giro_code_size = 0; // pixels; 0 = standard size
    bool is_active = true;
    QDateTime created_at;
    QDateTime updated_at;
};

struct EmailTemplate {
    int id = 0;
    QString name;
    QString type; // "booking_confirmation", "invoice", "payment_reminder", ...
    QString subject;
    QString body;
    QString language = QStringLiteral("de");
    bool is_default = false; // at most one per type
    bool is_html = false;
    bool is_active = true;
    QDateTime created_at;
    QDateTime updated_at;
};

bool operator==(const InvoiceTemplate &a, const InvoiceTemplate &b);
bool operator!=(const InvoiceTemplate &a, const InvoiceTemplate &b);
bool operator==(const EmailTemplate &a, const EmailTemplate &b);
bool operator!=(const EmailTemplate &a, const EmailTemplate &b);
