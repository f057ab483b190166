#include "model/bookingaccount.h"

#include "foundation/idslots.h"
#include "foundation/money.h"
#include "model/booking.h"
#include "model/bookingitems.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/documents.h"
#include "model/guest.h"
#include "model/guestservice.h"
#include "model/invoiceaccount.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"

#include <QSet>

#include <cstdlib>

#include <algorithm>
#include <optional>

double BookingAmounts::open() const
{
    const qint64 cents = Money::subtractCents(Money::fromEuros(total), Money::fromEuros(paid));
    return std::abs(cents) <= InvoiceAccount::ToleranceCents ? 0.0 : Money::toEuros(cents);
}

namespace BookingAccount {

namespace {

bool isBilledService(const Service &service)
{
    return service.category != QLatin1String("accommodation") && service.category != QLatin1String("tax");
}

double factorOf(const Guest &guest)
{
    return guest.discount > 0.0 ? 1.0 - guest.discount / 100.0 : 1.0;
}

double discountFactor(const DataStore &store, const Booking &booking)
{
    const Guest *guest = booking.guest_id > 0 ? store.guestService().guestById(booking.guest_id) : nullptr;
    return guest ? factorOf(*guest) : 1.0;
}

double bookingPayments(const DataStore &store, int bookingId)
{
    return bookingId > 0 ? store.records().totalPaidForBooking(bookingId) : 0.0;
}

struct InvoiceSums {
    double paid = 0.0;    // on the invoices themselves
    double cityTax = 0.0; // billed by the regular ones
};

// Of the invoices whose booking id is one of `owners`, cancelled ones left
// out: what was paid on them (each its own entries, never the share of
// the booking's payments, which bookingPayments() counts) and the city
// tax they bill.
InvoiceSums invoiceSums(const DataStore &store, int bookingId, const QSet<int> &owners)
{
    InvoiceSums sums;
    if (bookingId <= 0)
        return sums;
    qint64 paid = 0;
    qint64 cityTax = 0;
    for (const Invoice &invoice : store.invoicing().invoicesForBooking(bookingId)) {
        if (invoice.storno_date.isValid() || !owners.contains(invoice.booking_id))
            continue;
        // An invoice paid on its own (marked paid without an amount, say)
        // counts its total.
        const InvoiceAccount own(invoice);
        paid = Money::addCents(paid, own.isPaid() ? std::max(own.ownPaidCents(), own.totalCents()) : own.ownPaidCents());
        if (!invoice.is_down_payment)
            cityTax = Money::addCents(cityTax, InvoiceService::cityTaxBilledCents(invoice));
    }
    sums.paid = Money::toEuros(paid);
    sums.cityTax = Money::toEuros(cityTax);
    return sums;
}

qint64 stayCents(const DataStore &store, const Booking &booking)
{
    // A priced stay is its own answer: copying every booking of a house
    // would cost more than the rest of its totals.
    return booking.isUnpriced() ? store.reference().pricedStay(booking).totalPriceCents() : booking.totalPriceCents();
}

double discountedBy(const DataStore &store, const Booking &booking, qint64 extrasCents, double factor)
{
    const qint64 cents = Money::addCents(stayCents(store, booking), extrasCents);
    return Money::toEuros(Money::roundCents(double(cents) * factor));
}

double discounted(const DataStore &store, const Booking &booking, qint64 extrasCents)
{
    return discountedBy(store, booking, extrasCents, discountFactor(store, booking));
}

} // namespace

double total(const DataStore &store, const Booking &booking)
{
    qint64 extras = 0;
    if (booking.id > 0) {
        for (const Service &service : store.records().servicesForBooking(booking.id)) {
            if (isBilledService(service))
                extras = Money::addCents(extras, service.totalPriceCents());
        }
    }
    return discounted(store, booking, extras);
}

namespace {

// Every guest's discount factor, in a flat list by the guest's place:
// looking each booking's guest up among the records would touch a record
// per booking. The first guest of an id counts, as in discountFactor().
class GuestFactors
{
public:
    explicit GuestFactors(const DataStore &store)
        : m_guests(store.guests())
        , m_at(m_guests, [](const Guest &guest) { return guest.id; })
    {
        m_factors.reserve(m_guests.size());
        for (const Guest &guest : m_guests)
            m_factors.append(factorOf(guest));
    }
    double of(const Booking &booking) const
    {
        const qsizetype at = booking.guest_id > 0 ? m_at.slotOf(booking.guest_id) : -1;
        return at >= 0 ? m_factors.at(at) : 1.0;
    }

private:
    const RecordList<Guest> m_guests;
    const IdSlots m_at;
    QList<double> m_factors;
};

template<typename List>
QHash<int, double> totalsOf(const DataStore &store, const List &bookings)
{
    QHash<int, qint64> extras;
    extras.reserve(bookings.size());
    for (const Booking &booking : bookings)
        extras.insert(booking.id, 0);
    const auto add = [&extras](const Service &service) {
        auto it = extras.find(service.booking_id);
        if (service.booking_id > 0 && it != extras.end() && isBilledService(service))
            *it = Money::addCents(*it, service.totalPriceCents());
    };
    // For most of the house one walk over the shared list of services
    // beats copying nearly all of them out.
    if (2 * qsizetype(bookings.size()) > qsizetype(store.bookingCount())) {
        const RecordList<Service> services = store.records().allServices();
        for (const Service &service : services)
            add(service);
    } else {
        QSet<int> ids;
        ids.reserve(bookings.size());
        for (const Booking &booking : bookings)
            ids.insert(booking.id);
        for (const Service &service : store.records().servicesOfBookings(ids))
            add(service);
    }
    // For many bookings one walk over the guests is cheaper than a look-up
    // by id for each booking.
    const bool walkGuests = bookings.size() >= 1000;
    const std::optional<GuestFactors> factors =
        walkGuests ? std::make_optional<GuestFactors>(store) : std::nullopt;
    QHash<int, double> result;
    result.reserve(bookings.size());
    for (const Booking &booking : bookings) {
        const double factor = factors ? factors->of(booking) : discountFactor(store, booking);
        result.insert(booking.id, discountedBy(store, booking, extras.value(booking.id), factor));
    }
    return result;
}

} // namespace

QHash<int, double> totals(const DataStore &store, const QList<Booking> &bookings)
{
    return totalsOf(store, bookings);
}

QHash<int, double> totals(const DataStore &store, const RecordList<Booking> &bookings)
{
    return totalsOf(store, bookings);
}

QList<qint64> totalCentsInOrder(const DataStore &store, const RecordList<Booking> &bookings)
{
    const IdSlots placeOf(bookings, [](const Booking &booking) { return booking.id; });
    QList<qint64> extras(bookings.size(), 0);
    const RecordList<Service> services = store.records().allServices();
    for (const Service &service : services) {
        if (service.booking_id <= 0 || !isBilledService(service))
            continue;
        const qsizetype at = placeOf.slotOf(service.booking_id);
        if (at >= 0)
            extras[at] = Money::addCents(extras.at(at), service.totalPriceCents());
    }
    const GuestFactors factors(store);
    QList<qint64> result;
    result.reserve(bookings.size());
    qsizetype at = 0;
    for (const Booking &booking : bookings)
        result.append(Money::fromEuros(discountedBy(store, booking, extras.at(at++), factors.of(booking))));
    return result;
}

double paidOf(double total, double bookingPayments, double invoicePayments)
{
    // Either kind alone may exceed the total (an overpayment shows as a
    // credit); together they count at most up to the total.
    const double together = std::min(std::max(total, 0.0), bookingPayments + invoicePayments);
    return std::max({bookingPayments, invoicePayments, together});
}

namespace {

// The two sums in cents by slot: the position of a booking id in the list
// the slots were made of.
struct SlotSums {
    QList<qint64> byBooking;
    QList<qint64> byInvoices;
};

SlotSums sumsBySlot(const DataStore &store, const IdSlots &slotOf)
{
    const qsizetype count = slotOf.size();
    SlotSums sums{QList<qint64>(count, 0), QList<qint64>(count, 0)};
    qint64 *byBooking = sums.byBooking.data();
    qint64 *byInvoices = sums.byInvoices.data();
    for (const Payment &payment : store.paymentList()) {
        if (payment.booking_id <= 0)
            continue;
        const qsizetype at = slotOf.slotOf(payment.booking_id);
        if (at >= 0)
            byBooking[at] = Money::addCents(byBooking[at], payment.amount_cents);
    }
    // As invoicePayments(): cancelled invoices left out, an invoice number
    // counted once per booking. Most bookings have one invoice, so the ones
    // counted are chained per booking and compared only with each other.
    const RecordList<Invoice> invoices = store.invoices(); // const: no detaching copy
    const auto sameDocument = [](const Invoice &a, const Invoice &b) {
        if (a.is_down_payment != b.is_down_payment || a.invoice_number.isEmpty() != b.invoice_number.isEmpty())
            return false;
        return a.invoice_number.isEmpty() ? a.id == b.id : a.invoice_number == b.invoice_number;
    };
    QList<qsizetype> lastCounted(count, 0); // one past the index, 0 for none
    QList<qsizetype> counted(invoices.size(), -1); // the one counted before, same booking
    qsizetype i = 0;
    for (const Invoice &invoice : invoices) {
        const qsizetype index = i++;
        if (invoice.booking_id <= 0 || invoice.storno_date.isValid())
            continue;
        const qsizetype at = slotOf.slotOf(invoice.booking_id);
        if (at < 0)
            continue;
        qsizetype &last = lastCounted[at];
        bool seen = false;
        for (qsizetype j = last - 1; j >= 0 && !seen; j = counted.at(j))
            seen = sameDocument(invoices.at(j), invoice);
        if (seen)
            continue;
        counted[index] = last - 1;
        last = index + 1;
        byInvoices[at] = Money::addCents(byInvoices[at], invoice.paid_amount);
    }
    return sums;
}

} // namespace

QHash<int, PaymentSums> paymentSums(const DataStore &store, const QList<int> &bookingIds)
{
    const IdSlots slotOf(bookingIds);
    const SlotSums sums = sumsBySlot(store, slotOf);
    QHash<int, PaymentSums> result;
    result.reserve(bookingIds.size());
    for (const int id : bookingIds) {
        const qsizetype at = slotOf.slotOf(id);
        result.insert(id, {Money::toEuros(sums.byBooking.at(at)), Money::toEuros(sums.byInvoices.at(at))});
    }
    return result;
}

QList<PaymentSums> paymentSumsInOrder(const DataStore &store, const RecordList<Booking> &bookings)
{
    const IdSlots slotOf(bookings, [](const Booking &booking) { return booking.id; });
    const SlotSums sums = sumsBySlot(store, slotOf);
    QList<PaymentSums> result;
    result.reserve(bookings.size());
    for (const Booking &booking : bookings) {
        const qsizetype at = slotOf.slotOf(booking.id);
        result.append({Money::toEuros(sums.byBooking.at(at)), Money::toEuros(sums.byInvoices.at(at))});
    }
    return result;
}

BookingAmounts amounts(const DataStore &store, const Booking &booking)
{
    BookingAmounts result;
    const InvoiceSums invoices = invoiceSums(store, booking.id, {booking.id});
    result.total = total(store, booking) + invoices.cityTax;
    result.paid = paidOf(result.total, bookingPayments(store, booking.id), invoices.paid);
    return result;
}

BookingAmounts groupAmounts(const DataStore &store, const Booking &booking)
{
    if (booking.group_id <= 0)
        return amounts(store, booking);
    BookingAmounts result;
    double byBooking = 0.0;
    QSet<int> owners{booking.group_id};
    for (const Booking &member : store.bookingService().bookingsInGroup(booking.group_id)) {
        const Booking &counted = member.id == booking.id ? booking : member;
        result.total += total(store, counted);
        byBooking += bookingPayments(store, member.id);
        owners.insert(member.id);
    }
    owners.insert(booking.id);
    const InvoiceSums invoices = invoiceSums(store, booking.id, owners);
    result.total += invoices.cityTax;
    result.paid = paidOf(result.total, byBooking, invoices.paid);
    return result;
}

InvoiceTally invoiceTally(const DataStore &store, const Booking &booking)
{
    InvoiceTally tally;
    if (booking.id <= 0)
        return tally;
    for (const Invoice &invoice : store.invoicing().invoicesForBooking(booking.id)) {
        const InvoiceAccount account = store.invoicing().account(invoice);
        if (account.isCancelled())
            continue;
        ++tally.count;
        if (account.isPaid())
            ++tally.paid;
    }
    return tally;
}

} // namespace BookingAccount
