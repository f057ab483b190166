#pragma once

#include "model/documents.h"

#include <QList>

class DataStore;
struct Booking;

// The one rule set that turns a booking, or every booking of its group,
// into invoice lines: per booking an accommodation line (when it has a
// price), then a line per extra service, the guest's discount taken off
// the totals. Stateless; a null store gives no lines.
namespace InvoiceLineBuilder {

QList<InvoicePosition> fromBooking(const DataStore *store, const Booking &booking);
// Line totals added up, in euros.
double linesTotal(const QList<InvoicePosition> &lines);
double bookingTotal(const DataStore *store, const Booking &booking);
// Every stored booking of the booking's group in the store's order, or
// the booking alone (no store, or no group).
QList<Booking> bookingsOfGroup(const DataStore *store, const Booking &booking);
OfferPosition toOfferPosition(const InvoicePosition &line);
QList<OfferPosition> positionsFromBooking(const DataStore *store, const Booking &booking);

} // namespace InvoiceLineBuilder
