#pragma once

#include <string_view>
#include <tuple>

// One table per record kind lists each member once: its key in the data
// file, the member itself and the form it takes there. Equality compares
// along the table; the persistence area reads and writes the data file
// from the same table and holds the JSON code of every form. Here a form
// is only a name, so the model stays free of the file's code.
//
// A table is a specialisation next to its record:
//
//   template<> struct FieldTable<Room> {
//       static constexpr auto fields = std::make_tuple(
//           Fields::plain("id", &Room::id), ...);
//   };
//
// It names every member, those kept in memory only as well, so that
// equality misses none.
template<typename Record>
struct FieldTable;

// How a member stands in the data file. Readers are tolerant: a missing
// member or one of the wrong JSON type reads as the record's default,
// except where a form says otherwise.
namespace FieldForm {
struct Plain {};         // int, double, bool or text as that JSON type; text reads as empty
struct TextOrDefault {}; // text; an empty one keeps the record's default
struct TextIfSet {};     // text, left out when empty
struct Money {};         // cents as a JSON number of euros; reads as 0 when missing
struct MoneyText {};     // cents as text with two decimals ("85.00"); reads like Money
struct DecimalText {};   // a double as text with two decimals ("19.00")
struct Date {};          // "yyyy-MM-dd", "" when invalid
struct DateIfSet {};     // the same, left out when invalid
struct DateTime {};      // ISO 8601 to the second, "" when invalid
struct DateTimeIfSet {}; // the same, left out when invalid
struct Time {};          // "HH:mm:ss", "" when invalid; an empty one keeps the default
struct TimeIfSet {};     // "HH:mm:ss", left out when invalid; only that form reads back
struct StatusKey {};     // a booking status by its key
struct ByHand {};        // in the file, but read and written by hand beside the table
struct MemoryOnly {};    // not in the data file
} // namespace FieldForm

template<typename Form, typename Owner, typename T>
struct Field {
    using form = Form;
    std::string_view key; // empty for a member kept in memory only
    T Owner::*member;     // Owner may be a base of the record
};

namespace Fields {

template<typename Form>
struct Maker {
    template<typename Owner, typename T>
    constexpr Field<Form, Owner, T> operator()(std::string_view key, T Owner::*member) const
    {
        return {key, member};
    }
};

inline constexpr Maker<FieldForm::Plain> plain{};
inline constexpr Maker<FieldForm::TextOrDefault> textOrDefault{};
inline constexpr Maker<FieldForm::TextIfSet> textIfSet{};
inline constexpr Maker<FieldForm::Money> money{};
inline constexpr Maker<FieldForm::MoneyText> moneyText{};
inline constexpr Maker<FieldForm::DecimalText> decimalText{};
inline constexpr Maker<FieldForm::Date> date{};
inline constexpr Maker<FieldForm::DateIfSet> dateIfSet{};
inline constexpr Maker<FieldForm::DateTime> dateTime{};
inline constexpr Maker<FieldForm::DateTimeIfSet> dateTimeIfSet{};
inline constexpr Maker<FieldForm::Time> time{};
inline constexpr Maker<FieldForm::TimeIfSet> timeIfSet{};
inline constexpr Maker<FieldForm::StatusKey> statusKey{};
inline constexpr Maker<FieldForm::ByHand> byHand{};

template<typename Owner, typename T>
constexpr Field<FieldForm::MemoryOnly, Owner, T> memoryOnly(T Owner::*member)
{
    return {std::string_view(), member};
}

// Every member of the table equal.
template<typename Record>
bool equal(const Record &a, const Record &b)
{
    return std::apply([&a, &b](const auto &...field) { return ((a.*field.member == b.*field.member) && ...); },
                      FieldTable<Record>::fields);
}

} // namespace Fields
