#pragma once

#include <QString>

class DataStore;

// The printed lists of bookings, guests and rooms: one HTML page with a
// table, every record in list order. Every value is escaped, so a name
// with markup in it is printed as the text it is. A booking's price is its
// whole total, services included, as every other window shows it.
namespace ListHtml {

enum class List { Bookings, Guests, Rooms };

QString build(const DataStore &store, List list);

} // namespace ListHtml
