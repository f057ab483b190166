#include "documents/invoicelinebuilder.h"

#include "model/booking.h"
#include "model/bookingitems.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guest.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "model/room.h"

#include <QCoreApplication>

namespace InvoiceLineBuilder {

namespace {

bool isBilledService(const Service &service)
{
    return service.category != QLatin1String("accommodation") && service.category != QLatin1String("tax");
}

double discountFactor(const DataStore &store, const Booking &booking)
{
    if (booking.guest_id <= 0)
        return 1.0;
    const Guest *guest = store.guestService().guestById(booking.guest_id);
    return guest && guest->discount > 0.0 ? 1.0 - guest->discount / 100.0 : 1.0;
}

void appendLines(const DataStore &store, const Booking &b, QList<InvoicePosition> &lines)
{
    const Room *room = store.reference().roomById(b.room_id);
    const QString roomLabel = room ? room->name : QCoreApplication::translate("InvoiceLineBuilder", "Unterkunft");
    const double factor = discountFactor(store, b);
    if (b.totalPrice() > 0.0) {
        lines.append(InvoicePosition(roomLabel, b.totalPrice() * factor, b.vat_rate, b.nights(), b.pricePerNight(),
                                     b.adults + b.children, b.start_date.date(), b.end_date.date()));
    }
    for (const Service &s : store.records().servicesForBooking(b.id)) {
        if (!isBilledService(s))
            continue;
        lines.append(InvoicePosition(s.description.isEmpty() ? roomLabel : s.description, s.totalPrice() * factor,
                                     s.vat_rate > 0.0 ? s.vat_rate : b.vat_rate, s.quantity, s.unitPrice(), 0,
                                     s.from_date, s.to_date));
    }
}

} // namespace

QList<Booking> bookingsOfGroup(const DataStore *store, const Booking &booking)
{
    if (!store || booking.group_id <= 0)
        return {booking};
    QList<Booking> group;
    for (const Booking &member : store->bookingService().bookingsInGroup(booking.group_id)) {
        if (const Booking *stored = store->bookingService().bookingById(member.id))
            group.append(*stored);
    }
    return group;
}

QList<InvoicePosition> fromBooking(const DataStore *store, const Booking &booking)
{
    QList<InvoicePosition> lines;
    if (!store)
        return lines;
    const QList<Booking> billed =
        booking.group_id > 0 ? bookingsOfGroup(store, booking) : QList<Booking>{booking};
    for (const Booking &b : billed)
        appendLines(*store, b, lines);
    return lines;
}

double linesTotal(const QList<InvoicePosition> &lines)
{
    double sum = 0.0;
    for (const InvoicePosition &line : lines)
        sum += line.totalAmount();
    return sum;
}

double bookingTotal(const DataStore *store, const Booking &booking)
{
    return linesTotal(fromBooking(store, booking));
}

OfferPosition toOfferPosition(const InvoicePosition &line)
{
    OfferPosition position;
    position.label = line.label;
    position.setAmount(line.amount);
    position.setUnitPrice(line.unitPrice());
    position.vat_rate = line.vat_rate;
    position.setTotalAmount(line.totalAmount());
    position.people_count = line.people_count;
    position.date_from = line.date_from;
    position.date_to = line.date_to;
    return position;
}

QList<OfferPosition> positionsFromBooking(const DataStore *store, const Booking &booking)
{
    QList<OfferPosition> positions;
    for (const InvoicePosition &line : fromBooking(store, booking))
        positions.append(toOfferPosition(line));
    return positions;
}

} // namespace InvoiceLineBuilder
