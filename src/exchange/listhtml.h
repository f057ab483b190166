#pragma once

#include <QString>

struct ModelData;

// The printed lists of bookings, guests and rooms: one HTML page with a
// table, every record in list order. Every value is escaped, so a name
// with markup in it is printed as the text it is.
namespace ListHtml {

enum class List { Bookings, Guests, Rooms };

QString build(const ModelData &content, List list);

} // namespace ListHtml
