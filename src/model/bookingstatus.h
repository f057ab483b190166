#pragma once

#include <QColor>
#include <QString>

// Where a stay stands. The underlying int is what other code and old data
// may hold; values outside 0-10 can occur and every mapping below has a
// fallback for them.
enum class BookingStatus : int {
    Tentative = 0,
    Confirmed = 1,
    Guaranteed = 2,
    CheckedIn = 3,
    CheckedOut = 4,
    NoShow = 5,
    Cancelled = 6,
    Waitlist = 7,
    Offer = 8,
    NewOnline = 9,
    CancelledOnline = 10,
};

// Storage key as held in the data file; "confirmed" for unknown values.
QString bookingStatusKey(int status);
QString bookingStatusKey(BookingStatus status);

// Tolerant parse of a storage key: trimmed, case-insensitive, exact key
// match only. Anything else (display names, numbers, "blocked") gives
// BookingStatus::Confirmed.
BookingStatus bookingStatusFromKey(const QString &key);

// Key fragment for the per-status entries of the booking settings group;
// empty for NoShow, Cancelled, Waitlist and unknown values (no per-status
// settings exist for them).
QString bookingStatusSettingsKey(int status);
QString bookingStatusSettingsKey(BookingStatus status);

// German label shown wherever a user reads a status.
QString bookingStatusDisplayName(int status);
QString bookingStatusDisplayName(BookingStatus status);

// Display colour, always with alpha 220.
QColor bookingStatusColor(int status);
QColor bookingStatusColor(BookingStatus status);
