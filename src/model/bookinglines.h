#pragma once

#include "model/bookingitems.h"
#include "model/documents.h"

#include <QList>

class DataStore;
struct Booking;

// The lines a booking, or every booking of its group, is billed with: per
// booking one line per price of its stay (room, nights, price of a night),
// then a line per extra service with its units (times the nights for a
// per-night item) and unit price, the guest's discount taken off the
// totals. The invoice window (through
// InvoiceLineBuilder) and the check-out invoice both bill from here.
namespace BookingLines {

QList<InvoicePosition> fromBooking(const DataStore &store, const Booking &booking);
// fromBooking, then per down-payment invoice not yet taken back one
// negative line per VAT rate.
QList<InvoicePosition> finalLines(const DataStore &store, const Booking &booking);
// The booking's stored items that get lines of their own: neither the stay
// itself nor a tax.
QList<Service> billedServices(const DataStore &store, int bookingId);
// Every stored booking of the booking's group in the store's order, or
// the booking alone (no group).
QList<Booking> bookingsOfGroup(const DataStore &store, const Booking &booking);

} // namespace BookingLines
