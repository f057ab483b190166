#pragma once

#include "api/reportlookup.h"
#include "model/booking.h"

#include <QString>

#include <utility>
#include <vector>

// The booking columns of the report tables and documents.
namespace BookingColumns {

template<typename T>
struct Of {
    using type = T;
};

// For each member the field table places in `format`: make(its name
// there, Of<its type>, a cell that hands the member's value to `value`);
// then the format's other columns at their places, all in order. A cell
// is called with the booking and a ReportLookup.
template<typename Column, typename Value, typename Make>
std::vector<Column> placed(FormatName FieldNames::*format, Value value, Make make,
                           std::vector<std::pair<int, Column>> others)
{
    return Fields::ordered<Booking>(
        format,
        [format, value, make](const auto &field) {
            using T = typename std::decay_t<decltype(field)>::value_type;
            const std::string_view name = (field.names.*format).name;
            return make(QString::fromUtf8(name.data(), qsizetype(name.size())), Of<T>{},
                        [member = field.member, value](const Booking &b, const ReportLookup &) {
                            return value(b.*member);
                        });
        },
        std::move(others));
}

} // namespace BookingColumns
