#pragma once

class DataStore;

// The invoice that checking a guest out may bring with it. Every check-out
// (the main window's command, the calendar's menu) asks `wanted` first, so
// a booking is never invoiced twice.
namespace CheckOutInvoice {

// True when "auto_invoice_checkout" of the invoice settings is set and
// neither the booking nor a booking of its group has a regular (not
// down-payment) invoice yet.
bool wanted(const DataStore &store, int bookingId);

// Adds an invoice dated now, in the booking's currency, with the lines of
// BookingLines (the room and the stay price when that lists nothing), the
// city tax still open, then a deduction per rate for each down payment.
// Returns its id, 0 for an unknown booking.
int create(DataStore &store, int bookingId);

} // namespace CheckOutInvoice
