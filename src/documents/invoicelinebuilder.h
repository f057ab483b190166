#pragma once

#include "model/bookingitems.h"
#include "model/documents.h"

#include <QDate>
#include <QList>
#include <QVariant>

class DataStore;
class QAbstractItemModel;
struct Booking;

// Invoice lines for the document windows: a booking's own lines (the
// model's BookingLines, which the check-out invoice bills too), the lines
// picked in an item table, down payments and their deductions. Stateless;
// a null store gives no lines.
namespace InvoiceLineBuilder {

// One line: the quantity is cut toward zero; without a unit price it is
// derived from the total.
InvoicePosition makeLine(const QString &label, double totalEuros, double vatRate, double quantity,
                         double unitPriceEuros = 0.0, int peopleCount = 0,
                         const QDate &dateFrom = QDate(), const QDate &dateTo = QDate());
QList<InvoicePosition> fromBooking(const DataStore *store, const Booking &booking);
// The booking's stored items that get lines of their own: neither the stay
// itself nor a tax.
QList<Service> billedServices(const DataStore &store, int bookingId);
// Line totals added up, in euros.
double linesTotal(const QList<InvoicePosition> &lines);
double bookingTotal(const DataStore *store, const Booking &booking);
// Every stored booking of the booking's group in the store's order, or
// the booking alone (no store, or no group).
QList<Booking> bookingsOfGroup(const DataStore *store, const Booking &booking);
OfferPosition toOfferPosition(const InvoicePosition &line);
ConfirmationPosition toConfirmationPosition(const InvoicePosition &line);
QList<OfferPosition> positionsFromBooking(const DataStore *store, const Booking &booking);
QList<ConfirmationPosition> confirmationPositionsFromBooking(const DataStore *store, const Booking &booking);

// Further data of an item table's text cell: quantity (nights of a stay),
// people and the dates. A row without a quantity is one unit.
constexpr int QuantityRole = Qt::UserRole + 2;
constexpr int PeopleRole = Qt::UserRole + 3;
constexpr int DateFromRole = Qt::UserRole + 4;
constexpr int DateToRole = Qt::UserRole + 5;

// Lines picked in an item table (the invoice dialog's items to invoice):
// column 0 a check cell, column 2 the text with the euro amount as
// Qt::UserRole, the VAT rate as Qt::UserRole + 1 and the roles above.
// The unit price is the amount over the quantity. Unchecked rows and
// rows without a positive amount give no line. A null table gives none.
QList<InvoicePosition> linesFromTable(const QAbstractItemModel *table, const Booking &booking);
// What a final invoice bills: the lines picked in the table, or with none
// picked every line of the booking, then the deductions of the down
// payments not yet taken back. A booking whose invoices already cover its
// lines gives no line at all when nothing is picked, so it is not billed
// twice.
QList<InvoicePosition> linesFromTableOrBooking(const DataStore *store, const Booking &booking,
                                               const QAbstractItemModel *table);
// The booking's lines in full, then per down-payment invoice not yet taken
// back one negative line per VAT rate.
QList<InvoicePosition> finalLines(const DataStore *store, const Booking &booking);
QList<InvoicePosition> deductionLines(const DataStore *store, const Booking &booking);
// The lines of a down payment of percent of the picked lines (of the whole
// stay when none is picked), one per VAT rate.
QList<InvoicePosition> downPaymentLines(const DataStore *store, const Booking &booking,
                                        const QAbstractItemModel *table, double percent);
// True when the booking (and its group) has an uncancelled regular
// invoice and its uncancelled invoices, down payments included, reach
// the total of its lines.
bool isFullyInvoiced(const DataStore *store, const Booking &booking);

double vatRateOf(const Booking *booking, double fallback);
double doubleOr(const QVariant &value, double fallback);

} // namespace InvoiceLineBuilder
