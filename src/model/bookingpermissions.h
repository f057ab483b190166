#pragma once

#include "model/booking.h"
#include "model/bookingstatus.h"

#include <QString>
#include <QVariantMap>

class DataStore;

// Whether a booking's status lets the user move or delete it, from the
// per-status switches of the booking settings ("action_<status>_move",
// "action_<status>_delete"). Every path that moves or deletes a booking
// asks here: the calendar's drags and menu, the editor's save, bulk
// deletion. An absent switch allows the action, and statuses without a
// settings key (no-show, cancelled, waiting list) are never restricted.
namespace BookingPermissions {

enum class Action { Move, Delete };

bool allows(const QVariantMap &bookingSettings, BookingStatus status, Action action);
bool allows(const DataStore &store, BookingStatus status, Action action);

// Does saving `changed` over `stored` move the stay: another room, or
// another arrival or departure day? Times of day alone do not move it.
bool movesStay(const Booking &stored, const Booking &changed);
// Saving `changed` over `stored` is allowed: it does not move the stay, or
// the stored status lets it move.
bool allowsChange(const DataStore &store, const Booking &stored, const Booking &changed);

// The refusal a user is shown ("Nicht erlaubt" is its title).
QString refusalTitle();
QString refusalText(BookingStatus status, Action action);

} // namespace BookingPermissions
