#pragma once

#include <algorithm>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

// One table per record kind lists each member once: its key in the data
// file, the member itself, the form it takes there and its names in the
// other formats (CSV, REST, reports). Equality compares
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

// A member's name in a format beside the data file and its place there
// (1 = first column); a place of 0 leaves the member out of that format.
struct FormatName {
    std::string_view name;
    int at = 0;
};

// How the OpenAPI document shows a member that a REST body takes, under
// its body name.
enum class InputSchema : unsigned char {
    None,
    Create,   // in the schema of a new record only
    Change,   // in the schemas of a new record and of a change
    Required, // as Change, and a new record must give it
};

// The other formats a member appears in, each under the name that format
// gives it; an empty name leaves it out. Each writer and reader takes its
// columns from here, so a member is named once per format.
struct FieldNames {
    FormatName sqlite;         // column of the SQLite table; an empty name there is the data-file key
    FormatName csv;            // the record's own CSV file, as written
    std::string_view csvReads; // header names the CSV reader takes for it, '|' between; empty: not read
    std::string_view rest;     // member of the REST representation
    FormatName restBody;       // taken from a REST create or update body, at its place in the reading order
    FormatName restCsv;        // column of the REST CSV export
    FormatName report;         // column of the export report table
    std::string_view bulk;     // member of a bulk import entry (or bulk operation item)
    FormatName listReport;     // column of the list report of report jobs
    FormatName revenueReport;  // column of the revenue report of report jobs
    InputSchema inputSchema = InputSchema::None; // in the OpenAPI body schemas
    FormatName listDocument;    // column of the booking-list document
    FormatName revenueDocument; // column of the revenue document
    std::string_view jsonImport; // member of an entry of the JSON import
    std::string_view portal;     // member of the guest-portal answer; "a.b" is member b of its object a
    bool restCompact = false;    // in the short REST form another record embeds (a booking's guest)
    bool restSchema = false;     // in the OpenAPI schema of a record that shows fewer members than it writes
};

template<typename Form, typename Owner, typename T>
struct Field {
    using form = Form;
    using value_type = T;
    std::string_view key; // empty for a member kept in memory only
    T Owner::*member;     // Owner may be a base of the record
    FieldNames names{};

    constexpr Field sqlite(int at, std::string_view name = {}) const { return with(&FieldNames::sqlite, {name, at}); }
    constexpr Field csv(int at, std::string_view name, std::string_view reads = {}) const
    {
        return with(&FieldNames::csv, {name, at}).csvReadOnly(reads);
    }
    constexpr Field csvReadOnly(std::string_view reads) const { return with(&FieldNames::csvReads, reads); }
    constexpr Field rest(std::string_view name) const { return with(&FieldNames::rest, name); }
    // Shown and taken under one name. Members of one place are read in
    // the table's order; the place matters where a body reports only its
    // first refusal.
    constexpr Field restWritable(std::string_view name) const { return restWritable(1, name); }
    constexpr Field restWritable(int at, std::string_view name) const { return rest(name).restBody(at, name); }
    // Taken from a body, whether shown or not.
    constexpr Field restBody(int at, std::string_view name) const { return with(&FieldNames::restBody, {name, at}); }
    constexpr Field restCsv(int at, std::string_view name) const { return with(&FieldNames::restCsv, {name, at}); }
    constexpr Field report(int at, std::string_view name) const { return with(&FieldNames::report, {name, at}); }
    constexpr Field bulk(std::string_view name) const { return with(&FieldNames::bulk, name); }
    constexpr Field listReport(int at, std::string_view name) const
    {
        return with(&FieldNames::listReport, {name, at});
    }
    constexpr Field revenueReport(int at, std::string_view name) const
    {
        return with(&FieldNames::revenueReport, {name, at});
    }
    constexpr Field inputSchema(InputSchema schema) const { return with(&FieldNames::inputSchema, schema); }
    constexpr Field listDocument(int at, std::string_view name) const
    {
        return with(&FieldNames::listDocument, {name, at});
    }
    constexpr Field revenueDocument(int at, std::string_view name) const
    {
        return with(&FieldNames::revenueDocument, {name, at});
    }
    constexpr Field jsonImport(std::string_view name) const { return with(&FieldNames::jsonImport, name); }
    constexpr Field portal(std::string_view name) const { return with(&FieldNames::portal, name); }
    constexpr Field restCompact() const { return with(&FieldNames::restCompact, true).restSchema(); }
    constexpr Field restSchema() const { return with(&FieldNames::restSchema, true); }

private:
    template<typename Name>
    constexpr Field with(Name FieldNames::*column, Name name) const
    {
        Field f = *this;
        f.names.*column = name;
        return f;
    }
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

// For every field that `format` places, its place there and make(field).
// make returns one type for every field. A writer whose format also has
// columns no member stands behind adds them with their places and hands
// the whole list to inOrder.
template<typename Record, typename Make>
auto placed(FormatName FieldNames::*format, Make make)
{
    using Column = decltype(make(std::get<0>(FieldTable<Record>::fields)));
    std::vector<std::pair<int, Column>> columns;
    std::apply(
        [&](const auto &...field) {
            ((void)((field.names.*format).at > 0 && (columns.emplace_back((field.names.*format).at, make(field)), true)),
             ...);
        },
        FieldTable<Record>::fields);
    return columns;
}

// The columns by their places.
template<typename Column>
std::vector<Column> inOrder(std::vector<std::pair<int, Column>> placed)
{
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<Column> columns;
    columns.reserve(placed.size());
    for (auto &entry : placed)
        columns.push_back(std::move(entry.second));
    return columns;
}

// For every field that `format` places, make(field), in the format's
// column order. make returns one type for every field.
template<typename Record, typename Make>
auto ordered(FormatName FieldNames::*format, Make make)
{
    return inOrder(placed<Record>(format, make));
}

// The same with the format's columns that no member stands behind, each
// at its place among them.
template<typename Record, typename Make, typename Column>
std::vector<Column> ordered(FormatName FieldNames::*format, Make make, std::vector<std::pair<int, Column>> others)
{
    auto columns = placed<Record>(format, make);
    for (auto &column : others)
        columns.push_back(std::move(column));
    return inOrder(std::move(columns));
}

// Calls fn(field) for every field of the record's table.
template<typename Record, typename Fn>
void forEach(Fn fn)
{
    std::apply([&](const auto &...field) { (fn(field), ...); }, FieldTable<Record>::fields);
}

} // namespace Fields

// Records compare along their table.
template<typename Record, typename = decltype(FieldTable<Record>::fields)>
bool operator==(const Record &a, const Record &b)
{
    return Fields::equal(a, b);
}

template<typename Record, typename = decltype(FieldTable<Record>::fields)>
bool operator!=(const Record &a, const Record &b)
{
    return !(a == b);
}
