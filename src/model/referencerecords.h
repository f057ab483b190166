#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// Small records that bookings and documents refer to by id or name.
// Field names match the data file.

struct BookingGroup {
    int id = 0; // a group made from bookings takes its main booking's id
    QString name;
    QString description;
    QString group_type;
    int contact_guest_id = 0;
    QDate start_date;
    QDate end_date;
    QString notes;
    QDateTime created_at;
    QDateTime updated_at;
};

struct Package {
    int id = 0;
    QString name;
    QString description;
    qint64 base_price = 0; // cents
    int duration_days = 1;
    bool is_active = true;
    QDate valid_from;
    QDate valid_to;
    QDateTime created_at;
    QDateTime updated_at;

    double basePrice() const;
    void setBasePrice(double euros);
};

struct BookingLabel {
    int id = 0;
    QString name;
    QString color;
};

struct VatRate {
    int id = 0;
    QString name;
    QString abbreviation;
    double rate = 0.0; // percent
    bool is_default = false;
    bool is_locked = false; // built-in; the store refuses to delete it
};

// Tourist tax rule of one city; the city name is its key in the store.
// The texts are free: the values below are those the program itself uses.
struct CityTaxConfig {
    QString city_name;
    double amount = 0.0; // percent or euros per person and night, not cents
    QString amount_type = QStringLiteral("percentage");       // or "fixed"
    QString amount_source = QStringLiteral("net_lodging");    // or "gross_lodging"
    QString amount_addition = QStringLiteral("additional");   // or "included"
    bool vat_applicable = true;
    int vat_rate_id = 0;
    QString vat_addition = QStringLiteral("additional");      // or "included"
    QString placement = QStringLiteral("with_lodging");       // or "separate"
    QString accounting_account = QStringLiteral("0");
};

struct PaymentMethod {
    int id = 0;
    QString name;
    QString abbreviation;
    bool is_active = true;
    bool is_default = false;
    int sort_order = 0;
    QDateTime created_at;
    QDateTime updated_at;
};

// Page layout of a letter. Two identities: the numeric uid assigned by
// the store, and the text id by which documents refer to the layout.
// Lengths are whole numbers in the unit of the field next to them.
struct LetterLayout {
    int uid = 0;
    QString id;
    QString name;
    bool print_return_address = true;
    bool preprinted_letter_paper = false;
    int preprinted_footer_height = 0;
    int preprinted_header_height = 0;
    QString preprinted_header_height_unit = QStringLiteral("mm");
    QString preprinted_footer_height_unit = QStringLiteral("mm");
    bool header_as_styled_text = false;
    QString header_text;
    // From here to address_field_spacing_to_letter: memory only (filled
    // by the legacy import), except the footer text, height and unit.
    bool header_adjust_to_text = false;
    bool header_text_print_all_pages = false;
    bool header_text_is_language_dependent = false;
    QString picture_align;
    bool picture_print_all_pages = false;
    int picture_scale_value = 100;
    int picture_scale_slider_value = 100;
    QString footer_text;
    int footer_height = 0;
    QString footer_height_unit = QStringLiteral("mm");
    bool footer_text_print_all_pages = false;
    bool footer_text_is_language_dependent = false;
    int address_field_justification = 0;
    int address_field_additional_spacing = 0;
    QString address_field_additional_spacing_unit = QStringLiteral("mm");
    int address_field_width = 0;
    QString address_field_width_unit = QStringLiteral("mm");
    int address_field_spacing_to_letter = 0;
    bool deleted = false; // kept in the list, left out of the data file
    QDateTime created_at;
    QDateTime updated_at;
};

struct Agent {
    int id = 0;
    QString name;
    QString company;
    QString email;
    QString phone;
    double commission_rate = 0.0; // percent
    QString address;
    QString city;
    QString postal_code;
    QString country;
    QString notes;
    bool is_active = true;
    QDateTime created_at;
};

bool operator==(const BookingGroup &a, const BookingGroup &b);
bool operator!=(const BookingGroup &a, const BookingGroup &b);
bool operator==(const Package &a, const Package &b);
bool operator!=(const Package &a, const Package &b);
bool operator==(const BookingLabel &a, const BookingLabel &b);
bool operator!=(const BookingLabel &a, const BookingLabel &b);
bool operator==(const VatRate &a, const VatRate &b);
bool operator!=(const VatRate &a, const VatRate &b);
bool operator==(const CityTaxConfig &a, const CityTaxConfig &b);
bool operator!=(const CityTaxConfig &a, const CityTaxConfig &b);
bool operator==(const PaymentMethod &a, const PaymentMethod &b);
bool operator!=(const PaymentMethod &a, const PaymentMethod &b);
bool operator==(const LetterLayout &a, const LetterLayout &b);
bool operator!=(const LetterLayout &a, const LetterLayout &b);
bool operator==(const Agent &a, const Agent &b);
bool operator!=(const Agent &a, const Agent &b);
