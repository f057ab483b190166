#pragma once

#include <QHash>
#include <QList>

template<typename T>
class RecordList;

class DataStore;
struct Booking;

// What a booking costs, what was paid for it and what is still open, in
// euros. Every window, list, prompt and report takes these figures from
// here, so one booking shows one total everywhere.
struct BookingAmounts {
    double total = 0.0;
    double paid = 0.0;
    // To the cent, negative when paid over; a cent either way is nothing,
    // as for an invoice's account.
    double open() const;
};

namespace BookingAccount {

// The stay as given (a form's unsaved copy, say; one without a price yet at
// its room type's rate) and the stored extras of that booking, less the
// guest's discount: what its invoice bills. City tax is not part of it.
double total(const DataStore &store, const Booking &booking);

// total() of each booking, keyed by id, going through the services once.
QHash<int, double> totals(const DataStore &store, const QList<Booking> &bookings);
QHash<int, double> totals(const DataStore &store, const RecordList<Booking> &bookings);
// total() in cents of every booking of a list with unique ids, in list
// order: for the whole house, without a hash by id.
QList<qint64> totalCentsInOrder(const DataStore &store, const RecordList<Booking> &bookings);

// Total and paid of this one booking, as the booking windows and their
// payment forms show them. The total is total() and the city tax that the
// booking's invoices (cancelled ones left out) bill, so a payment form asks
// for what the invoice asks. Paid counts the booking's payments and the
// payments on its invoices; the two meet through paidOf(), as money taken
// at the booking counts toward its invoices.
BookingAmounts amounts(const DataStore &store, const Booking &booking);

// The same over the booking's whole group (the given copy stands in for its
// stored self); a booking of no group alone.
BookingAmounts groupAmounts(const DataStore &store, const Booking &booking);

// The booking's invoices (of its whole group) that are not cancelled, and
// how many of them their accounts call paid: "X von Y Rechnungen bezahlt".
struct InvoiceTally {
    int paid = 0;
    int count = 0;
};
InvoiceTally invoiceTally(const DataStore &store, const Booking &booking);

// The rule by which the two kinds of payment meet, on their own.
double paidOf(double total, double bookingPayments, double invoicePayments);

// The two kinds of payment that amounts() meets through paidOf(), for many
// bookings at once (the statement matcher), going through the payments
// and the invoices once. Every id asked for is in the result.
struct PaymentSums {
    double byBooking = 0.0;
    double byInvoices = 0.0;
};
QHash<int, PaymentSums> paymentSums(const DataStore &store, const QList<int> &bookingIds);
// The same for every booking of a list, in list order.
QList<PaymentSums> paymentSumsInOrder(const DataStore &store, const RecordList<Booking> &bookings);

} // namespace BookingAccount
