/*
 * Converts a DocumentDesign to and from JSON and compares two designs, all driven by four tables
 * that pair a JSON key with a pointer to the member. There is one table per value type, because
 * each type has its own check on reading. Writing, reading and comparing loop over the same
 * tables, so a new member needs just one new row; without a row it would be neither saved, loaded
 * nor compared.
 */
#include "model/documentdesign.h"

#include <QJsonValue>

#include <cmath>
#include <cstddef>
#include <limits>

namespace {

// The field is a pointer to a data member, not an address: it yields a value only together with a
// design, as in design.*m.field, where m.field is evaluated first.
template<typename T>
struct Member {
    const char *key;
    T DocumentDesign::*field;
};

// The keys are the stored format. A key changed here no longer finds the value in existing data,
// and that member falls back to its default. Row order has no effect on the output, since
// QJsonObject sorts by key.
const Member<int> kIntMembers[] = {
    {"id", &DocumentDesign::id},
    {"logo_width", &DocumentDesign::logo_width},
    {"logo_height", &DocumentDesign::logo_height},
    {"font_size_body", &DocumentDesign::font_size_body},
    {"font_size_header", &DocumentDesign::font_size_header},
    {"font_size_subheader", &DocumentDesign::font_size_subheader},
    {"margin_top", &DocumentDesign::margin_top},
    {"margin_bottom", &DocumentDesign::margin_bottom},
    {"margin_left", &DocumentDesign::margin_left},
    {"margin_right", &DocumentDesign::margin_right},
    {"header_height", &DocumentDesign::header_height},
    {"footer_height", &DocumentDesign::footer_height},
    {"address_block_top", &DocumentDesign::address_block_top},
    {"address_block_left", &DocumentDesign::address_block_left},
};

const Member<bool> kBoolMembers[] = {
    {"is_default", &DocumentDesign::is_default},
    {"is_active", &DocumentDesign::is_active},
    {"use_serif_font", &DocumentDesign::use_serif_font},
    {"show_header", &DocumentDesign::show_header},
    {"header_show_logo", &DocumentDesign::header_show_logo},
    {"header_show_contact", &DocumentDesign::header_show_contact},
    {"show_footer", &DocumentDesign::show_footer},
    {"footer_show_page_numbers", &DocumentDesign::footer_show_page_numbers},
    {"footer_show_date", &DocumentDesign::footer_show_date},
    {"address_block_show_return_address", &DocumentDesign::address_block_show_return_address},
};

const Member<QString> kTextMembers[] = {
    {"name", &DocumentDesign::name},
    {"logo_path", &DocumentDesign::logo_path},
    {"logo_align", &DocumentDesign::logo_align},
    {"primary_color", &DocumentDesign::primary_color},
    {"secondary_color", &DocumentDesign::secondary_color},
    {"text_color", &DocumentDesign::text_color},
    {"background_color", &DocumentDesign::background_color},
    {"font_family", &DocumentDesign::font_family},
    {"header_line1", &DocumentDesign::header_line1},
    {"header_line2", &DocumentDesign::header_line2},
    {"header_line3", &DocumentDesign::header_line3},
    {"footer_text", &DocumentDesign::footer_text},
    {"return_address", &DocumentDesign::return_address},
    {"invoice_prefix", &DocumentDesign::invoice_prefix},
    {"offer_prefix", &DocumentDesign::offer_prefix},
    {"confirmation_prefix", &DocumentDesign::confirmation_prefix},
    {"reminder_prefix", &DocumentDesign::reminder_prefix},
};

// Kept apart from the texts because a stamp can be unset and has to be converted to and from ISO
// text.
const Member<QDateTime> kStampMembers[] = {
    {"created_at", &DocumentDesign::created_at},
    {"updated_at", &DocumentDesign::updated_at},
};

// Only a whole JSON number inside the 32-bit range counts as an integer.
bool readWholeInt(const QJsonValue &value, int *out)
{
    if (!value.isDouble())
        return false;
    // 11.0 passes as 11, while 11.5 fails the floor test. 3000000000 is whole but fails the range
    // test below, which has to come before the cast because converting a double outside the int
    // range is undefined. On failure *out stays untouched.
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d)
        return false;
    if (d < double(std::numeric_limits<int>::min()) || d > double(std::numeric_limits<int>::max()))
        return false;
    *out = int(d);
    return true;
}

// Every member stands in exactly one of the lists above.
template<typename T, std::size_t N>
bool sameMembers(const Member<T> (&members)[N], const DocumentDesign &a, const DocumentDesign &b)
{
    // The array is taken by reference so that its length N is known to the loop. The first
    // difference ends the comparison.
    for (const auto &m : members) {
        if (!(a.*m.field == b.*m.field))
            return false;
    }
    return true;
}

} // namespace

QJsonObject DocumentDesign::toJson() const
{
    QJsonObject object;
    for (const auto &m : kIntMembers)
        object.insert(QLatin1String(m.key), this->*m.field);
    for (const auto &m : kBoolMembers)
        object.insert(QLatin1String(m.key), this->*m.field);
    for (const auto &m : kTextMembers)
        object.insert(QLatin1String(m.key), this->*m.field);
    for (const auto &m : kStampMembers) {
        const QDateTime &stamp = this->*m.field;
        // An unset stamp gets no key at all, so reading the object back leaves it unset.
        // Qt::ISODate writes whole seconds: a stamp with milliseconds comes back without them, and
        // the design then no longer equals the one saved.
        if (stamp.isValid())
            object.insert(QLatin1String(m.key), stamp.toString(Qt::ISODate));
    }
    return object;
}

QJsonObject DocumentDesign::toJson(const DocumentDesign &design)
{
    return design.toJson();
}

// A missing key yields an undefined value, which fails each type check just as a wrong type does,
// so the default set by the constructor stays. Keys that are in no table are ignored.
DocumentDesign DocumentDesign::fromJson(const QJsonObject &object)
{
    DocumentDesign design;
    for (const auto &m : kIntMembers) {
        int value = 0;
        if (readWholeInt(object.value(QLatin1String(m.key)), &value))
            design.*m.field = value;
    }
    for (const auto &m : kBoolMembers) {
        const QJsonValue value = object.value(QLatin1String(m.key));
        if (value.isBool())
            design.*m.field = value.toBool();
    }
    for (const auto &m : kTextMembers) {
        const QJsonValue value = object.value(QLatin1String(m.key));
        // An empty string is a valid value and replaces the default: "invoice_prefix": "" gives no
        // prefix, while leaving the key out gives "RE-".
        if (value.isString())
            design.*m.field = value.toString();
    }
    for (const auto &m : kStampMembers) {
        // A value that is not a string becomes empty text here and is skipped. Text that is not an
        // ISO date gives an invalid stamp, which toJson() leaves out again.
        const QString text = object.value(QLatin1String(m.key)).toString();
        if (!text.isEmpty())
            design.*m.field = QDateTime::fromString(text, Qt::ISODate);
    }
    return design;
}

// Compares id and time stamps too, so two designs that look the same but were stored as separate
// records are not equal.
bool operator==(const DocumentDesign &a, const DocumentDesign &b)
{
    return sameMembers(kIntMembers, a, b) && sameMembers(kBoolMembers, a, b) && sameMembers(kTextMembers, a, b)
        && sameMembers(kStampMembers, a, b);
}
bool operator!=(const DocumentDesign &a, const DocumentDesign &b) { return !(a == b); }
