/*
 * Holds plain value records for the data around bookings, each paired with a FieldTable
 * specialization further down that ties a text key to a pointer to the member. A struct sets the
 * defaults of a fresh record; its table says which kind of value each key carries, such as plain,
 * date, date-time, money or text with a default. Nothing in the language links the two, so a new
 * member has to be entered in both. Links to other records are bare ids or names, and whoever
 * follows one has to look up its target.
 */
#pragma once

#include "model/fieldtable.h"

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
    // Just the guest's id is held, so the group has no copy of the guest's details that could go
    // stale.
    int contact_guest_id = 0;
    // A default QDate is invalid, so a fresh group has no period. Test isValid() before comparing:
    // an invalid date sorts before all valid ones.
    QDate start_date;
    QDate end_date;
    QString notes;
    QDateTime created_at;
    QDateTime updated_at;
};

// The price exists once, as whole cents; the two methods are a euro view of that member, so there
// is no second value to keep in step.
struct Package {
    int id = 0;
    QString name;
    QString description;
    qint64 base_price = 0; // cents
    // Starts at 1, not 0, so a package that was given no length still spans a day.
    int duration_days = 1;
    bool is_active = true;
    // Nothing here demands that either end is set or that they are in order. An unset end is an
    // invalid date and sorts first, so a plain test such as day <= valid_to fails for a package
    // with an open end.
    QDate valid_from;
    QDate valid_to;
    QDateTime created_at;
    QDateTime updated_at;

    // Meant for showing and editing: 12950 cents read as 129.5. Sums belong on base_price, because
    // a double cannot hold most cent fractions, such as 0.10, exactly.
    double basePrice() const;
    // Replaces the stored amount as a whole: 129.50 euros become 12950 cents.
    void setBasePrice(double euros);
};

struct BookingLabel {
    int id = 0;
    QString name;
    // Free text; the record does not check that it names a colour.
    QString color;
};

struct VatRate {
    int id = 0;
    QString name;
    QString abbreviation;
    // 19.0 means 19 percent, so the factor for a net amount is rate / 100, here 0.19.
    double rate = 0.0; // percent
    // The flag sits on the rate itself, so the type alone cannot rule out two rates that both
    // carry it.
    bool is_default = false;
    bool is_locked = false; // built-in; the store refuses to delete it
};

// Tourist tax rule of one city; the city name is its key in the store.
// The texts are free: the values below are those the program itself uses.
struct CityTaxConfig {
    // There is no numeric id beside it, so renaming a city amounts to changing its key.
    QString city_name;
    // The number has no meaning without amount_type: 5.0 is 5 percent under "percentage" but 5.00
    // euros under "fixed". That double use is why it is not held as cents like the prices; passing
    // it to code that expects cents would be wrong by a factor of 100.
    double amount = 0.0; // percent or euros per person and night, not cents
    QString amount_type = QStringLiteral("percentage");       // or "fixed"
    QString amount_source = QStringLiteral("net_lodging");    // or "gross_lodging"
    QString amount_addition = QStringLiteral("additional");   // or "included"
    bool vat_applicable = true;
    // Refers to a VatRate by id and copies no percentage. Since vat_applicable starts as true and
    // this as 0, a fresh rule asks for VAT before a rate has been picked.
    int vat_rate_id = 0;
    QString vat_addition = QStringLiteral("additional");      // or "included"
    QString placement = QStringLiteral("with_lodging");       // or "separate"
    // Text rather than a number, so that leading zeros survive: "0800" stays four characters long.
    QString accounting_account = QStringLiteral("0");
};

struct PaymentMethod {
    int id = 0;
    QString name;
    QString abbreviation;
    bool is_active = true;
    bool is_default = false;
    // Methods that were given no position share the value 0, so a sort on this member alone leaves
    // their order open; a second criterion such as the id settles it.
    int sort_order = 0;
    QDateTime created_at;
    QDateTime updated_at;
};

// Page layout of a letter. Two identities: the numeric uid assigned by
// the store, and the text id by which documents refer to the layout.
// Lengths are whole numbers in the unit of the field next to them.
struct LetterLayout {
    int uid = 0;
    // Changing this text cuts the link from documents that name the layout, among them
    // InvoiceTemplate::letter_layout_id; the uid does not help them to find it again.
    QString id;
    QString name;
    bool print_return_address = true;
    bool preprinted_letter_paper = false;
    // Value and unit are separate members, and the two heights come footer first while their units
    // come header first, so pair them by name and not by position. Changing a unit alone changes
    // the length: 20 "mm" switched to "cm" is ten times as long.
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
    // Held apart from the slider value below. Both start at 100, but nothing here moves one along
    // with the other.
    int picture_scale_value = 100;
    int picture_scale_slider_value = 100;
    QString footer_text;
    // A second footer height beside preprinted_footer_height, with a unit of its own; neither is
    // derived from the other here.
    int footer_height = 0;
    QString footer_height_unit = QStringLiteral("mm");
    bool footer_text_print_all_pages = false;
    bool footer_text_is_language_dependent = false;
    int address_field_justification = 0;
    int address_field_additional_spacing = 0;
    QString address_field_additional_spacing_unit = QStringLiteral("mm");
    int address_field_width = 0;
    QString address_field_width_unit = QStringLiteral("mm");
    // This length has no unit member of its own, unlike the additional spacing and the width
    // above.
    int address_field_spacing_to_letter = 0;
    // Because the record stays in the list, code that offers layouts for choice has to test this
    // flag itself.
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
    // 12.5 means 12.5 percent, so 200 euros of turnover give 25 euros.
    double commission_rate = 0.0; // percent
    QString address;
    QString city;
    // Text keeps a leading zero, as in "01234", which an integer would drop.
    QString postal_code;
    QString country;
    QString notes;
    bool is_active = true;
    QDateTime created_at;
};

// Specializing the template per record lets generic code walk the fields of a type it does not
// know. An entry holds a pointer to member, not a value, so one table serves all objects of the
// type. A static constexpr member is implicitly inline since C++17, so the header can be included
// in many source files. The keys match the data file: a member may be renamed freely, but a
// changed key no longer finds the values already written.
template<> struct FieldTable<BookingGroup> {
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &BookingGroup::id),
        Fields::plain("name", &BookingGroup::name),
        Fields::plain("description", &BookingGroup::description),
        Fields::plain("group_type", &BookingGroup::group_type),
        Fields::plain("contact_guest_id", &BookingGroup::contact_guest_id),
        Fields::date("start_date", &BookingGroup::start_date),
        Fields::date("end_date", &BookingGroup::end_date),
        Fields::plain("notes", &BookingGroup::notes),
        Fields::dateTime("created_at", &BookingGroup::created_at),
        Fields::dateTime("updated_at", &BookingGroup::updated_at));
};

template<> struct FieldTable<Package> {
    // base_price is entered as money because a bare qint64 does not tell that it counts cents. The
    // entry points at the stored member, not at the euro methods.
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &Package::id),
        Fields::plain("name", &Package::name),
        Fields::plain("description", &Package::description),
        Fields::money("base_price", &Package::base_price),
        Fields::plain("duration_days", &Package::duration_days),
        Fields::plain("is_active", &Package::is_active),
        Fields::date("valid_from", &Package::valid_from),
        Fields::date("valid_to", &Package::valid_to),
        Fields::dateTime("created_at", &Package::created_at),
        Fields::dateTime("updated_at", &Package::updated_at));
};

template<> struct FieldTable<BookingLabel> {
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &BookingLabel::id),
        Fields::plain("name", &BookingLabel::name),
        Fields::plain("color", &BookingLabel::color));
};

template<> struct FieldTable<VatRate> {
    // rate is plain although it is a decimal number, since it is a percentage and not an amount of
    // money. is_locked is an entry like the rest, so the protection of a built-in rate belongs to
    // its data and not to a list of names in code.
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &VatRate::id),
        Fields::plain("name", &VatRate::name),
        Fields::plain("abbreviation", &VatRate::abbreviation),
        Fields::plain("rate", &VatRate::rate),
        Fields::plain("is_default", &VatRate::is_default),
        Fields::plain("is_locked", &VatRate::is_locked));
};

// The texts take what the file says, even when it says nothing.
template<> struct FieldTable<CityTaxConfig> {
    // Because these texts are plain, an empty one from the file replaces a default such as
    // "percentage". Readers must therefore expect values other than the two named at each member.
    // amount is not entered as money, as it may be a percentage.
    static constexpr auto fields = std::make_tuple(
        Fields::plain("city_name", &CityTaxConfig::city_name),
        Fields::plain("amount", &CityTaxConfig::amount),
        Fields::plain("amount_type", &CityTaxConfig::amount_type),
        Fields::plain("amount_source", &CityTaxConfig::amount_source),
        Fields::plain("amount_addition", &CityTaxConfig::amount_addition),
        Fields::plain("vat_applicable", &CityTaxConfig::vat_applicable),
        Fields::plain("vat_rate_id", &CityTaxConfig::vat_rate_id),
        Fields::plain("vat_addition", &CityTaxConfig::vat_addition),
        Fields::plain("placement", &CityTaxConfig::placement),
        Fields::plain("accounting_account", &CityTaxConfig::accounting_account));
};

template<> struct FieldTable<PaymentMethod> {
    // The two times use dateTimeIfSet, whereas BookingGroup and Package use dateTime. The choice
    // is made per record, so check it when copying entries from one table to another.
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &PaymentMethod::id),
        Fields::plain("name", &PaymentMethod::name),
        Fields::plain("abbreviation", &PaymentMethod::abbreviation),
        Fields::plain("is_active", &PaymentMethod::is_active),
        Fields::plain("is_default", &PaymentMethod::is_default),
        Fields::plain("sort_order", &PaymentMethod::sort_order),
        Fields::dateTimeIfSet("created_at", &PaymentMethod::created_at),
        Fields::dateTimeIfSet("updated_at", &PaymentMethod::updated_at));
};

// Every field is kept, also those only the legacy import fills, so that an
// imported layout looks the same after a restart.
template<> struct FieldTable<LetterLayout> {
    // Both identities are entries, and here "id" is the text while "uid" is the number; in the
    // tables above, "id" is a number. The unit texts use textOrDefault, since a length with an
    // empty unit could not be read, while an empty header_text is a valid value and stays plain.
    static constexpr auto fields = std::make_tuple(
        Fields::plain("uid", &LetterLayout::uid),
        Fields::plain("id", &LetterLayout::id),
        Fields::plain("name", &LetterLayout::name),
        Fields::plain("print_return_address", &LetterLayout::print_return_address),
        Fields::plain("preprinted_letter_paper", &LetterLayout::preprinted_letter_paper),
        Fields::plain("preprinted_footer_height", &LetterLayout::preprinted_footer_height),
        Fields::plain("preprinted_header_height", &LetterLayout::preprinted_header_height),
        Fields::textOrDefault("preprinted_header_height_unit", &LetterLayout::preprinted_header_height_unit),
        Fields::textOrDefault("preprinted_footer_height_unit", &LetterLayout::preprinted_footer_height_unit),
        Fields::plain("header_as_styled_text", &LetterLayout::header_as_styled_text),
        Fields::plain("header_text", &LetterLayout::header_text),
        Fields::plain("header_adjust_to_text", &LetterLayout::header_adjust_to_text),
        Fields::plain("header_text_print_all_pages", &LetterLayout::header_text_print_all_pages),
        Fields::plain("header_text_is_language_dependent", &LetterLayout::header_text_is_language_dependent),
        Fields::plain("picture_align", &LetterLayout::picture_align),
        Fields::plain("picture_print_all_pages", &LetterLayout::picture_print_all_pages),
        Fields::plain("picture_scale_value", &LetterLayout::picture_scale_value),
        Fields::plain("picture_scale_slider_value", &LetterLayout::picture_scale_slider_value),
        Fields::plain("footer_text", &LetterLayout::footer_text),
        Fields::plain("footer_height", &LetterLayout::footer_height),
        Fields::textOrDefault("footer_height_unit", &LetterLayout::footer_height_unit),
        Fields::plain("footer_text_print_all_pages", &LetterLayout::footer_text_print_all_pages),
        Fields::plain("footer_text_is_language_dependent", &LetterLayout::footer_text_is_language_dependent),
        Fields::plain("address_field_justification", &LetterLayout::address_field_justification),
        Fields::plain("address_field_additional_spacing", &LetterLayout::address_field_additional_spacing),
        Fields::textOrDefault("address_field_additional_spacing_unit", &LetterLayout::address_field_additional_spacing_unit),
        Fields::plain("address_field_width", &LetterLayout::address_field_width),
        Fields::textOrDefault("address_field_width_unit", &LetterLayout::address_field_width_unit),
        Fields::plain("address_field_spacing_to_letter", &LetterLayout::address_field_spacing_to_letter),
        Fields::plain("deleted", &LetterLayout::deleted),
        Fields::dateTimeIfSet("created_at", &LetterLayout::created_at),
        Fields::dateTimeIfSet("updated_at", &LetterLayout::updated_at));
};

template<> struct FieldTable<Agent> {
    // commission_rate is a percentage and therefore plain. There is a created_at entry but no
    // updated_at, matching the struct, so an agent does not record when it was last changed.
    static constexpr auto fields = std::make_tuple(
        Fields::plain("id", &Agent::id),
        Fields::plain("name", &Agent::name),
        Fields::plain("company", &Agent::company),
        Fields::plain("email", &Agent::email),
        Fields::plain("phone", &Agent::phone),
        Fields::plain("commission_rate", &Agent::commission_rate),
        Fields::plain("address", &Agent::address),
        Fields::plain("city", &Agent::city),
        Fields::plain("postal_code", &Agent::postal_code),
        Fields::plain("country", &Agent::country),
        Fields::plain("notes", &Agent::notes),
        Fields::plain("is_active", &Agent::is_active),
        Fields::dateTime("created_at", &Agent::created_at));
};
