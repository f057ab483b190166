/*
 * Holds the wording for invoices and e-mails as data, so that texts can change without a change to
 * the program. An invoice template combines texts with placeholders, print switches and the
 * details of a payment code, and it names its page layout by text id; an e-mail template holds
 * subject and body for one type of message. The tables at the end tie the members to their keys in
 * the data file. A member left out of its table still compiles, so add new ones in both places.
 */
#pragma once

#include "model/fieldtable.h"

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
    // A text "Invoice [NUMBER]" reads "Invoice 1024" for number 1024; without the placeholder the
    // number has no place in it.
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
    // The format sets the order and the gap: for 12.50 and the symbol €, "%n %u" gives "12.50 €"
    // and "%u%n" gives "€12.50".
    QString currency_format; // "%n" number, "%u" symbol
    // Held beside the symbol because a symbol can be ambiguous: "$" serves several currencies,
    // "USD" names one.
    QString currency_iso;
    bool print_inclusive_extra_items = false;
    // Of the four print switches this is the one that starts on.
    bool print_flat_fee_extra_items = true;
    bool print_bundle_equal_extra_items = false;
    bool print_bundle_equal_logis = false;
    bool with_round_function = false;
    // Two places show whole cents. A divided price can need more: 10.00 over 3 is 3.33 with two
    // places and 3.333 with three.
    int unit_price_decimal_places = 2;
    QString address_format;
    QString giro_code_iban;
    QString giro_code_bic;
    QString giro_code_recipient;
    QString giro_code_purpose; // "[NUMBER]" stands for the invoice number
    // This switch and the next are independent and both start off, so a new template shows the
    // code in neither place.
    bool giro_code_show_in_payment_text = false;
    bool giro_code_show_in_address_area = false;
    // As 0 is a marker and not a size, drawing code has to replace it before it scales anything.
    int giro_code_size = 0; // pixels; 0 = standard size
    bool is_active = true;
    QDateTime created_at;
    QDateTime updated_at;
};

struct EmailTemplate {
    int id = 0;
    QString name;
    // Free text, so a misspelt type still compiles and then matches no lookup for the right one.
    QString type; // "booking_confirmation", "invoice", "payment_reminder", ...
    QString subject;
    QString body;
    // Starts as "de", whereas InvoiceTemplate::language starts empty.
    QString language = QStringLiteral("de");
    // Making a template the default means clearing the flag on the former one of the same type; a
    // new "invoice" default leaves the one for "payment_reminder" alone.
    bool is_default = false; // at most one per type
    // Tells how body is to be read: when false, an angle bracket in it is an ordinary character
    // and not the start of a tag.
    bool is_html = false;
    bool is_active = true;
    QDateTime created_at;
    QDateTime updated_at;
};

template<> struct FieldTable<InvoiceTemplate> {
    // The entries follow the order of the struct, which makes a missing one easier to spot. The
    // compiler does not compare a key with its member: "header_tax" paired with header_total would
    // build, as both are QString, and put the text in the wrong place.
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &InvoiceTemplate::id),
        Fields::plain("name", &InvoiceTemplate::name),
        Fields::plain("language", &InvoiceTemplate::language),
        Fields::plain("letter_layout_id", &InvoiceTemplate::letter_layout_id),
        Fields::plain("design", &InvoiceTemplate::design),
        Fields::plain("salutation", &InvoiceTemplate::salutation),
        Fields::plain("header_text", &InvoiceTemplate::header_text),
        Fields::plain("footer_text", &InvoiceTemplate::footer_text),
        Fields::plain("begin_string", &InvoiceTemplate::begin_string),
        Fields::plain("end_string", &InvoiceTemplate::end_string),
        Fields::plain("payment_terms_string", &InvoiceTemplate::payment_terms_string),
        Fields::plain("invoice_number_text", &InvoiceTemplate::invoice_number_text),
        Fields::plain("invoice_date_text", &InvoiceTemplate::invoice_date_text),
        Fields::plain("header_description", &InvoiceTemplate::header_description),
        Fields::plain("header_people", &InvoiceTemplate::header_people),
        Fields::plain("header_quantity", &InvoiceTemplate::header_quantity),
        Fields::plain("header_unit_price", &InvoiceTemplate::header_unit_price),
        Fields::plain("header_tax", &InvoiceTemplate::header_tax),
        Fields::plain("header_total", &InvoiceTemplate::header_total),
        Fields::plain("end_subtotal", &InvoiceTemplate::end_subtotal),
        Fields::plain("end_total", &InvoiceTemplate::end_total),
        Fields::plain("tax_explanatory_text", &InvoiceTemplate::tax_explanatory_text),
        Fields::plain("currency_symbol", &InvoiceTemplate::currency_symbol),
        Fields::plain("currency_format", &InvoiceTemplate::currency_format),
        Fields::plain("currency_iso", &InvoiceTemplate::currency_iso),
        Fields::plain("print_inclusive_extra_items", &InvoiceTemplate::print_inclusive_extra_items),
        Fields::plain("print_flat_fee_extra_items", &InvoiceTemplate::print_flat_fee_extra_items),
        Fields::plain("print_bundle_equal_extra_items", &InvoiceTemplate::print_bundle_equal_extra_items),
        Fields::plain("print_bundle_equal_logis", &InvoiceTemplate::print_bundle_equal_logis),
        Fields::plain("with_round_function", &InvoiceTemplate::with_round_function),
        Fields::plain("unit_price_decimal_places", &InvoiceTemplate::unit_price_decimal_places),
        Fields::plain("address_format", &InvoiceTemplate::address_format),
        Fields::plain("giro_code_iban", &InvoiceTemplate::giro_code_iban),
        Fields::plain("giro_code_bic", &InvoiceTemplate::giro_code_bic),
        Fields::plain("giro_code_recipient", &InvoiceTemplate::giro_code_recipient),
        Fields::plain("giro_code_purpose", &InvoiceTemplate::giro_code_purpose),
        Fields::plain("giro_code_show_in_payment_text", &InvoiceTemplate::giro_code_show_in_payment_text),
        Fields::plain("giro_code_show_in_address_area", &InvoiceTemplate::giro_code_show_in_address_area),
        Fields::plain("giro_code_size", &InvoiceTemplate::giro_code_size),
        Fields::plain("is_active", &InvoiceTemplate::is_active),
        Fields::dateTimeIfSet("created_at", &InvoiceTemplate::created_at),
        Fields::dateTimeIfSet("updated_at", &InvoiceTemplate::updated_at));
};

template<> struct FieldTable<EmailTemplate> {
    // language is plain although the struct gives it a default, unlike Property::color, which uses
    // textOrDefault. type and is_default are separate entries, so the table cannot enforce one
    // default per type; code that adds or changes templates has to keep that rule.
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &EmailTemplate::id),
        Fields::plain("name", &EmailTemplate::name),
        Fields::plain("type", &EmailTemplate::type),
        Fields::plain("subject", &EmailTemplate::subject),
        Fields::plain("body", &EmailTemplate::body),
        Fields::plain("language", &EmailTemplate::language),
        Fields::plain("is_default", &EmailTemplate::is_default),
        Fields::plain("is_html", &EmailTemplate::is_html),
        Fields::plain("is_active", &EmailTemplate::is_active),
        Fields::dateTimeIfSet("created_at", &EmailTemplate::created_at),
        Fields::dateTimeIfSet("updated_at", &EmailTemplate::updated_at));
};
