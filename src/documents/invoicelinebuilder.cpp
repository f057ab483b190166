/*
 * Turns bookings and rows ticked in an item table into invoice lines, and derives totals, offer
 * positions and confirmation positions from those lines. A booking's own lines come from
 * BookingLines, and the arithmetic of down payments and their deductions from InvoiceVat. For a
 * final invoice the picked rows come first, then the check whether the booking is already covered,
 * then the booking's full lines. The functions keep no state, so each call reads the store and the
 * table as they are at that time.
 */
#include "documents/invoicelinebuilder.h"

#include "model/booking.h"
#include "model/bookinglines.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"
#include "model/invoicevat.h"

#include <QAbstractItemModel>
#include <QCoreApplication>

namespace InvoiceLineBuilder {

namespace {

// A valid cancellation date is the only mark of a cancelled invoice here; isFullyInvoiced relies
// on it to leave such invoices out of its sum.
bool isCancelled(const Invoice &invoice)
{
    return invoice.storno_date.isValid();
}

// Offer and confirmation positions are separate types with the same fields and setters, so one
// template copies a line into either. A field added to both has to be added here too, or it is
// lost on the way into the letters.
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
    return BookingLines::billedServices(store, bookingId);
}

InvoicePosition makeLine(const QString &label, double totalEuros, double vatRate, double quantity,
                         double unitPriceEuros, int peopleCount, const QDate &dateFrom, const QDate &dateTo)
{
    return InvoicePosition(label, totalEuros, vatRate, quantity, unitPriceEuros, peopleCount, dateFrom, dateTo);
}

QList<Booking> bookingsOfGroup(const DataStore *store, const Booking &booking)
{
    // Without a store the group cannot be looked up, so the result holds the given booking and is
    // not empty.
    return store ? BookingLines::bookingsOfGroup(*store, booking) : QList<Booking>{booking};
}

QList<InvoicePosition> fromBooking(const DataStore *store, const Booking &booking)
{
    return store ? BookingLines::fromBooking(*store, booking) : QList<InvoicePosition>();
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
    // Tests for a valid value, not for zero: a stored VAT rate of 0 stays 0 and only a missing one
    // takes the fallback. A valid value that is no number reads as 0.
    return value.isValid() ? value.toDouble() : fallback;
}

QList<InvoicePosition> linesFromTable(const QAbstractItemModel *table, const Booking &booking)
{
    QList<InvoicePosition> lines;
    // Column 2 is read below, so a narrower table yields no lines.
    if (!table || table->columnCount() < 3)
        return lines;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QVariant check = table->index(row, 0).data(Qt::CheckStateRole);
        // A row with no check state at all counts as picked. A partly checked one does not, since
        // only Qt::Checked passes.
        if (check.isValid() && check.toInt() != Qt::Checked)
            continue;
        const QModelIndex item = table->index(row, 2);
        const double amount = item.data(Qt::UserRole).toDouble();
        // Written as a negation so that NaN is dropped together with zero, negative and missing
        // amounts.
        if (!(amount > 0.0))
            continue;
        const double rate = doubleOr(item.data(Qt::UserRole + 1), booking.vat_rate);
        const int quantity = item.data(QuantityRole).toInt();
        // The unit price of 0.0 makes the line derive it from the total: 240.0 over a quantity of
        // 3 gives 80.0. A missing or negative quantity becomes 1, which also keeps the divisor
        // from being zero.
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
    // The one unit of tolerance absorbs a rounding difference: with 30000 due, 29999 invoiced is
    // enough and 29998 is not. A down payment of 9000 and a final invoice of 21000 reach the total
    // together, while down payments alone leave any false.
    return any && invoiced + 1 >= due;
}

QList<InvoicePosition> deductionLines(const DataStore *store, const Booking &booking)
{
    return store ? InvoiceVat::deductionLines(store->invoicing().invoicesForBooking(booking.id))
                 : QList<InvoicePosition>();
}

QList<InvoicePosition> finalLines(const DataStore *store, const Booking &booking)
{
    return store ? BookingLines::finalLines(*store, booking) : QList<InvoicePosition>();
}

QList<InvoicePosition> linesFromTableOrBooking(const DataStore *store, const Booking &booking,
                                               const QAbstractItemModel *table)
{
    // A selection wins over the check below, so rows ticked by hand are billed even when the
    // booking is already covered. The deductions are appended here because the table supplies only
    // positive amounts.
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
    // The basis is found in three steps: picked rows, the booking's lines, then a single unnamed
    // line with the booking's total price at its VAT rate. If that price is not positive either,
    // the basis stays empty.
    QList<InvoicePosition> basis = linesFromTable(table, booking);
    if (basis.isEmpty())
        basis = fromBooking(store, booking);
    if (basis.isEmpty() && booking.totalPrice() > 0.0)
        basis.append(makeLine(QString(), booking.totalPrice(), booking.vat_rate, 1.0));
    // Four significant digits without trailing zeros: 30.0 prints as 30, 12.5 as 12.5 and 33.333
    // as 33.33.
    const QString label = QCoreApplication::translate("InvoiceLineBuilder", "Anzahlung (%1 %)")
                              .arg(QString::number(percent, 'g', 4));
    return InvoiceVat::downPaymentLines(basis, percent, label);
}

} // namespace InvoiceLineBuilder
