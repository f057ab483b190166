#pragma once

#include <QColor>
#include <QString>
#include <QVariantMap>

class DataStore;
struct Booking;

// What a booking bar on the calendar looks like and says, apart from where
// it is: its colour, its text and the font size of that text.
namespace BookingBarStyle {

// Cancelled stays (at the desk or online) stay in the data but take no
// place on the plan; checked-out stays still show where the guest was.
bool showsOnCalendar(int status);

// Label colour, else a configured status colour (only for the first five
// statuses and only without a label), else the built-in status colour;
// then the "transparency" percentage of the occupancy settings as alpha.
QColor barColor(DataStore *store, const Booking &booking, const QVariantMap &occupancySettings);

// Name line (by "default_labeling"), label name above it, persons and
// custom check-in/check-out times below it. Empty without a store.
QString barText(DataStore *store, const Booking &booking, const QVariantMap &occupancySettings,
                const QVariantMap &bookingSettings);

// "booking_font_size" bounded to 6..16 (9 without the key).
int fontPointSize(const QVariantMap &occupancySettings);

// The stay's total in the model's money format.
QString priceText(DataStore *store, const Booking &booking);

} // namespace BookingBarStyle
