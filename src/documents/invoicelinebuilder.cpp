#include "documents/invoicelinebuilder.h"

#include "foundation/money.h"
#include "model/booking.h"
#include "model/bookingitems.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guest.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/invoicevat.h"
#include "model/referencedata.h"
#include "model/room.h"

#include <QAbstractItemModel>
#include <QCoreApplication>

namespace InvoiceLineBuilder {

namespace {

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
    if (b.totalPrice() > 0.0) {
        // A stay over a change of season bills each price with its nights.
        for (const Booking::StayPart &part : b.stayParts(Money::fromEuros(b.totalPrice() * factor)))
            lines.append(makeLine(roomLabel, Money::toEuros(part.cents), stayRate, part.nights,
                                  Money::toEuros(part.nightCents), b.adults + b.children, part.from, part.to));
    }
    for (const Service &s : billedServices(store, b.id)) {
        lines.append(makeLine(s.description.isEmpty() ? roomLabel : s.description, s.totalPrice() * factor,
                                     s.vatRateFor(stayRate), s.quantity, s.unitPrice(), 0,
                                     s.from_date, s.to_date));
    }
}

bool isCancelled(const Invoice &invoice)
{
    return invoice.storno_date.isValid();
}

template<typename Position>
Position toLetterPosition(const InvoicePosition &line)
{
    Position position;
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

} // namespace

QList<Service> billedServices(const DataStore &store, int bookingId)
{
    QList<Service> billed = store.records().servicesForBooking(bookingId);
    billed.removeIf([](const Service &s) {
        return s.category == QLatin1String("accommodation") || s.category == QLatin1String("tax");
    });
    return billed;
}

InvoicePosition makeLine(const QString &label, double totalEuros, double vatRate, double quantity,
                         double unitPriceEuros, int peopleCount, const QDate &dateFrom, const QDate &dateTo)
{
    return InvoicePosition(label, totalEuros, vatRate, quantity, unitPriceEuros, peopleCount, dateFrom, dateTo);
}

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
    return toLetterPosition<OfferPosition>(line);
}

ConfirmationPosition toConfirmationPosition(const InvoicePosition &line)
{
    return toLetterPosition<ConfirmationPosition>(line);
}

QList<OfferPosition> positionsFromBooking(const DataStore *store, const Booking &booking)
{
    QList<OfferPosition> positions;
    for (const InvoicePosition &line : fromBooking(store, booking))
        positions.append(toOfferPosition(line));
    return positions;
}

QList<ConfirmationPosition> confirmationPositionsFromBooking(const DataStore *store, const Booking &booking)
{
    QList<ConfirmationPosition> positions;
    for (const InvoicePosition &line : fromBooking(store, booking))
        positions.append(toConfirmationPosition(line));
    return positions;
}

double vatRateOf(const Booking *booking, double fallback)
{
    return booking ? booking->vat_rate : fallback;
}

double doubleOr(const QVariant &value, double fallback)
{
    return value.isValid() ? value.toDouble() : fallback;
}

QList<InvoicePosition> linesFromTable(const QAbstractItemModel *table, const Booking &booking)
{
    QList<InvoicePosition> lines;
    if (!table || table->columnCount() < 3)
        return lines;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QVariant check = table->index(row, 0).data(Qt::CheckStateRole);
        if (check.isValid() && check.toInt() != Qt::Checked)
            continue;
        const QModelIndex item = table->index(row, 2);
        const double amount = item.data(Qt::UserRole).toDouble();
        if (!(amount > 0.0))
            continue;
        const double rate = doubleOr(item.data(Qt::UserRole + 1), booking.vat_rate);
        const int quantity = item.data(QuantityRole).toInt();
        lines.append(makeLine(item.data(Qt::DisplayRole).toString(), amount, rate, quantity > 0 ? quantity : 1.0, 0.0,
                              item.data(PeopleRole).toInt(), item.data(DateFromRole).toDate(),
                              item.data(DateToRole).toDate()));
    }
    return lines;
}

bool isFullyInvoiced(const DataStore *store, const Booking &booking)
{
    if (!store)
        return false;
    // A final invoice bills the total less the down payments, so both
    // together count; down payments alone never settle the booking.
    qint64 invoiced = 0;
    bool any = false;
    for (const Invoice &invoice : store->invoicing().invoicesForBooking(booking.id)) {
        if (isCancelled(invoice))
            continue;
        invoiced += invoice.total_amount;
        any = any || !invoice.is_down_payment;
    }
    qint64 due = 0;
    for (const InvoicePosition &line : fromBooking(store, booking))
        due += line.total_amount;
    return any && invoiced + 1 >= due;
}

QList<InvoicePosition> deductionLines(const DataStore *store, const Booking &booking)
{
    return store ? InvoiceVat::deductionLines(store->invoicing().invoicesForBooking(booking.id))
                 : QList<InvoicePosition>();
}

QList<InvoicePosition> finalLines(const DataStore *store, const Booking &booking)
{
    return fromBooking(store, booking) + deductionLines(store, booking);
}

QList<InvoicePosition> linesFromTableOrBooking(const DataStore *store, const Booking &booking,
                                               const QAbstractItemModel *table)
{
    const QList<InvoicePosition> picked = linesFromTable(table, booking);
    if (!picked.isEmpty())
        return picked + deductionLines(store, booking);
    if (isFullyInvoiced(store, booking))
        return {};
    return finalLines(store, booking);
}

QList<InvoicePosition> downPaymentLines(const DataStore *store, const Booking &booking,
                                        const QAbstractItemModel *table, double percent)
{
    QList<InvoicePosition> basis = linesFromTable(table, booking);
    if (basis.isEmpty())
        basis = fromBooking(store, booking);
    if (basis.isEmpty() && booking.totalPrice() > 0.0)
        basis.append(makeLine(QString(), booking.totalPrice(), booking.vat_rate, 1.0));
    const QString label = QCoreApplication::translate("InvoiceLineBuilder", "Anzahlung (%1 %)")
                              .arg(QString::number(percent, 'g', 4));
    return InvoiceVat::downPaymentLines(basis, percent, label);
}

} // namespace InvoiceLineBuilder
