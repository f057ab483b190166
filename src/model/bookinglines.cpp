/*
 * Turns a booking, or the stored bookings of its group, into invoice positions. fromBooking()
 * gathers the bookings and lets appendLines() add each one's stay lines, followed by the services
 * that billedServices() keeps. finalLines() puts the deductions drawn from the booking's invoices
 * behind them.
 */
#include "model/bookinglines.h"

#include "foundation/money.h"
#include "model/booking.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guest.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/invoicevat.h"
#include "model/referencedata.h"
#include "model/room.h"

#include <QCoreApplication>

namespace BookingLines {

namespace {

// Gives the factor for multiplying totals: a discount of 10 percent yields 0.9. No guest, an
// unknown guest or a discount of 0 or less yields 1.0, which leaves prices as they are.
double discountFactor(const DataStore &store, const Booking &booking)
{
    if (booking.guest_id <= 0)
        return 1.0;
    const Guest *guest = store.guestService().guestById(booking.guest_id);
    return guest && guest->discount > 0.0 ? 1.0 - guest->discount / 100.0 : 1.0;
}

void appendLines(const DataStore &store, const Booking &stored, QList<InvoicePosition> &lines)
{
    const Booking b = store.reference().pricedStay(stored);
    const Room *room = store.reference().roomById(b.room_id);
    const QString roomLabel = room ? room->name : QCoreApplication::translate("InvoiceLineBuilder", "Unterkunft");
    const double factor = discountFactor(store, b);
    const double stayRate = store.reference().vatRateForBooking(b);
    // The discount comes off the total before stayParts() divides it, so the parts must not be
    // reduced again. A stay priced at 0 gets no line, but its services below still do.
    if (b.totalPrice() > 0.0) {
        // A stay over a change of season bills each price with its nights.
        for (const Booking::StayPart &part : b.stayParts(Money::fromEuros(b.totalPrice() * factor)))
            lines.append(InvoicePosition(roomLabel, Money::toEuros(part.cents), stayRate, part.nights,
                                         Money::toEuros(part.nightCents), b.adults + b.children, part.from, part.to));
    }
    // Only the line total carries the guest's discount: 2 units at 10.00 with 10 percent off show
    // a unit price of 10.00 and a total of 18.00.
    for (const Service &s : billedServices(store, b.id)) {
        lines.append(InvoicePosition(s.description.isEmpty() ? roomLabel : s.description, s.totalPrice() * factor,
                                     s.vatRateFor(stayRate), double(s.billedUnits()), s.unitPrice(), 0, s.from_date,
                                     s.to_date));
    }
}

} // namespace

QList<Service> billedServices(const DataStore &store, int bookingId)
{
    QList<Service> billed = store.records().servicesForBooking(bookingId);
    billed.removeIf([](const Service &s) {
        return s.category == QLatin1String("accommodation") || s.category == QLatin1String("tax");
    });
    return billed;
}

QList<Booking> bookingsOfGroup(const DataStore &store, const Booking &booking)
{
    // An ungrouped booking is billed as passed in, without a look-up in the store.
    if (booking.group_id <= 0)
        return {booking};
    QList<Booking> group;
    for (const Booking &member : store.bookingService().bookingsInGroup(booking.group_id)) {
        // Members are read again by id, and one that the look-up does not find is left out.
        if (const Booking *stored = store.bookingService().bookingById(member.id))
            group.append(*stored);
    }
    return group;
}

QList<InvoicePosition> fromBooking(const DataStore &store, const Booking &booking)
{
    QList<InvoicePosition> lines;
    for (const Booking &b : bookingsOfGroup(store, booking))
        appendLines(store, b, lines);
    return lines;
}

QList<InvoicePosition> finalLines(const DataStore &store, const Booking &booking)
{
    return fromBooking(store, booking) + InvoiceVat::deductionLines(store.invoicing().invoicesForBooking(booking.id));
}

} // namespace BookingLines
