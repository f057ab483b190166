/*
 * Labels a booking by its room's name, falling back to the booking number without a store or room.
 */
#include "booking_ui/guestchooser.h"

#include "model/booking.h"
#include "model/datastore.h"
#include "model/referencedata.h"

QString GuestChooser::bookingLabel(const DataStore *store, const Booking &booking)
{
    const Room *room = store ? store->reference().roomById(booking.room_id) : nullptr;
    return room ? room->name : QString::number(booking.id);
}
