// The sample hotel of a demo start.
#include "model/demodata.h"

#include "model/bookingrecords.h"
#include "model/bookingrepository.h"
#include "model/bookingservice.h"
#include "model/checkoutinvoice.h"
#include "model/guestrepository.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"

#include <QCoreApplication>
#include <QWriteLocker>

namespace {

// Texts are UTF-8 literals, which load() converts with fromUtf8(); names such as "Müller" depend
// on that.
struct DemoGuest {
    const char *firstName;
    const char *lastName;
    const char *email;
    const char *phone;
    const char *city;
    const char *country;
};

// Made-up sample persons; the e-mail domain is reserved for examples.
const DemoGuest kDemoGuests[] = {
    {"Anna", "Schmidt", "anna.schmidt@example.com", "+49 30 1234567", "Berlin", "Deutschland"},
    {"Thomas", "Müller", "thomas.mueller@example.com", "+49 89 2345678", "München", "Deutschland"},
    {"John", "Smith", "john.smith@example.com", "+1 212 5550123", "New York", "USA"},
    {"Marie", "Dubois", "marie.dubois@example.com", "+33 1 42345678", "Paris", "Frankreich"},
    {"Lukas", "Weber", "lukas.weber@example.com", "+49 40 3456789", "Hamburg", "Deutschland"},
    {"Sophie", "Becker", "sophie.becker@example.com", "+49 221 4567890", "Köln", "Deutschland"},
    {"Felix", "Wagner", "felix.wagner@example.com", "+49 69 5678901", "Frankfurt", "Deutschland"},
    {"Emma", "Johnson", "emma.johnson@example.com", "+44 20 79460123", "London", "Großbritannien"},
};

// Guest and room are positions in the tables, not record ids; load() translates them once the ids
// have been given out. Inserting or reordering guests or rooms therefore means adjusting these
// numbers.
struct DemoBooking {
    int guest;  // index into kDemoGuests
    int room;   // index into the demo rooms
    int offset; // arrival, days from today
    int nights;
    BookingStatus status;
    double pricePerNight; // euros
    int adults;
    int children;
};

// Row positions matter: kDemoInvoices and kDepositBooking refer to them, so new rows belong at the
// end. Stays in the same room must not overlap. Room 4, for example, is taken from day -2 to 5,
// from 8 to 13 and from 20 to 26. Adults and children together stay within the maximum capacity of
// the room's type, as in the suite with 3 + 1 = 4.
const DemoBooking kDemoBookings[] = {
    {0, 0, -5, 3, BookingStatus::CheckedIn, 267, 1, 0},
    {1, 2, -3, 5, BookingStatus::CheckedIn, 645, 2, 0},
    {2, 4, -2, 7, BookingStatus::Confirmed, 1393, 3, 1},
    {3, 1, 2, 2, BookingStatus::Confirmed, 178, 1, 0},
    {4, 3, 4, 4, BookingStatus::Confirmed, 516, 2, 0},
    {5, 0, 5, 3, BookingStatus::Tentative, 267, 1, 0},
    {6, 2, 7, 2, BookingStatus::Confirmed, 258, 2, 0},
    {7, 4, 8, 5, BookingStatus::Confirmed, 995, 3, 1},
    {0, 1, 12, 4, BookingStatus::Confirmed, 356, 1, 0},
    {2, 3, 15, 3, BookingStatus::Tentative, 387, 2, 0},
    {4, 0, 18, 2, BookingStatus::Confirmed, 178, 1, 0},
    {1, 4, 20, 6, BookingStatus::Confirmed, 1194, 3, 1},
};

// How a demo invoice came to be and what was paid on it.
struct DemoInvoice {
    int booking;       // index into kDemoBookings
    int issuedOffset;  // days from today
    int dueDays;       // after issue
    // Has to match the name of a stored payment method exactly, since the id is looked up by that
    // text.
    const char *method; // payment-method name; empty: nothing paid
    int paidOffset;    // days from today
    double paid;       // euros; 0: paid in full
};

// The offsets have to fit the stay they bill. Booking 0 arrives on day -5 for 3 nights and so
// leaves on day -2, which is both its issue and its payment day. Booking 3 arrives only on day 2;
// its invoice dates from day -10, is due on day -3 and was paid on day -6.
const DemoInvoice kDemoInvoices[] = {
    {0, -2, 14, "Bar", -2, 0},          // departed, paid at check-out
    {3, -10, 7, "Überweisung", -6, 0},  // paid in advance
    {1, 0, 14, "EC-Karte", 0, 300},     // part paid
    {2, 0, 14, "", 0, 0},               // open
};

// A deposit on a future stay, booked as a payment of the booking.
constexpr int kDepositBooking = 4;
// The booking at position 4 arrives in four days and has no row in kDemoInvoices, so this payment
// stands without an invoice.
constexpr double kDepositEuros = 150;
constexpr int kDepositOffset = -1;

} // namespace

// Builds the records in order of dependency: room types, rooms, guests, then bookings, each step
// keeping the new ids in a list by table position for the next one to use. All ids come from the
// single counter next_id. Starting at 1, the types would get 1 to 3, the rooms 4 to 8, the guests
// 9 to 16 and the bookings 17 to 28.
void DemoData::load()
{
    m_store.invalidateCaches();
    // Declared before the locker and therefore destroyed after it: when the method ends, the write
    // lock is released first, and the notice's destructor runs without it.
    ChangeNotice notice(m_store, ModelChange::All, ModelChange::Added);
    notice.commit();

    // Read once, so that all stays count from the same day even if midnight passes during the
    // load.
    const QDate today = QDate::currentDate();
    const QDateTime now = QDateTime::currentDateTime();

    // Held to the end of the method, so readers that take the lock see either none of the sample
    // hotel or all of it.
    QWriteLocker locker(lock());

    const struct {
        const char *name;
        double basePrice;
        int baseCapacity;
        int maxCapacity;
    } roomTypes[] = {
        {"Einzelzimmer", 89, 1, 1},
        {"Doppelzimmer", 129, 2, 2},
        {"Suite", 199, 2, 4},
    };
    // Position i holds the id of roomTypes[i]; the rooms below find their type through it.
    QList<int> roomTypeIds;
    for (const auto &t : roomTypes) {
        RoomType type;
        type.id = d().next_id++;
        type.name = QString::fromUtf8(t.name);
        type.setBasePrice(t.basePrice);
        type.base_capacity = t.baseCapacity;
        type.max_capacity = t.maxCapacity;
        d().room_types.append(type);
        roomTypeIds.append(type.id);
    }

    const struct {
        const char *name;
        int roomType; // index into roomTypes
        const char *floor;
    } rooms[] = {
        {"101", 0, "1"}, {"102", 0, "1"}, {"201", 1, "2"}, {"202", 1, "2"}, {"301", 2, "3"},
    };
    QList<int> roomIds;
    for (const auto &r : rooms) {
        Room room;
        room.id = d().next_id++;
        room.name = QString::fromUtf8(r.name);
        room.room_type_id = roomTypeIds.at(r.roomType);
        room.floor = QString::fromUtf8(r.floor);
        room.is_active = true;
        d().rooms.append(room);
        roomIds.append(room.id);
    }

    QList<int> guestIds;
    for (const DemoGuest &g : kDemoGuests) {
        Guest guest;
        guest.id = d().next_id++;
        guest.first_name = QString::fromUtf8(g.firstName);
        guest.last_name = QString::fromUtf8(g.lastName);
        guest.email = QString::fromUtf8(g.email);
        guest.phone = QString::fromUtf8(g.phone);
        guest.city = QString::fromUtf8(g.city);
        guest.country = QString::fromUtf8(g.country);
        d().guests.append(guest);
        guestIds.append(guest.id);
    }

    for (const DemoBooking &entry : kDemoBookings) {
        Booking booking;
        booking.id = d().next_id++;
        booking.guest_id = guestIds.at(entry.guest);
        booking.room_id = roomIds.at(entry.room);
        const QDate arrival = today.addDays(entry.offset);
        // Arrival is at 15:00 and departure at 11:00, so a room can be left and taken again on one
        // day without the two stays overlapping. With offset 5 and 3 nights, the stay runs from
        // 15:00 on day 5 to 11:00 on day 8.
        booking.start_date = QDateTime(arrival, QTime(15, 0));
        booking.end_date = QDateTime(arrival.addDays(entry.nights), QTime(11, 0));
        booking.status = entry.status;
        booking.setPricePerNight(entry.pricePerNight);
        booking.adults = entry.adults;
        booking.children = entry.children;
        booking.created_at = now;
        booking.updated_at = now;
        d().bookings.append(booking);
        // Kept in the object beyond this call, because addInvoicesAndPayments() finds its bookings
        // by table position.
        m_bookingIds.append(booking.id);
    }

    // addInvoicesAndPayments() later looks up payment methods by name, so they have to exist
    // before it runs.
    m_store.reference().ensureDefaultPaymentMethods();

    VatRate standard;
    standard.id = d().next_id++;
    standard.name = QStringLiteral("Standard");
    standard.rate = 19.0;
    standard.is_default = true;
    standard.is_locked = false;
    d().vat_rates.append(standard);

    // The records went straight into the lists: indexes built before
    // would not know them.
    m_store.bookingService().invalidateBookingIndexes();
}

// Takes no lock of its own and makes its changes through the services, unlike load(), which writes
// straight into the lists. For each row it creates the invoice, moves its dates and then books the
// payment, if there is one.
void DemoData::addInvoicesAndPayments()
{
    // The table positions used below are valid only with one id per row of kDemoBookings. Without
    // a load() before it the list is empty, and nothing is created.
    if (m_bookingIds.size() != int(std::size(kDemoBookings)))
        return;
    const QDate today = QDate::currentDate();
    const QList<PaymentMethod> methods = m_store.paymentMethods();
    // Gives the id of the first method with exactly this name, or 0 when there is none.
    const auto methodId = [&methods](const QString &name) {
        for (const PaymentMethod &method : methods)
            if (method.name == name)
                return method.id;
        return 0;
    };

    InvoiceService &invoicing = m_store.invoicing();
    for (const DemoInvoice &entry : kDemoInvoices) {
        const int id = CheckOutInvoice::create(m_store, m_bookingIds.at(entry.booking));
        const Invoice *made = invoicing.invoiceById(id);
        // Without an invoice there is nothing to date or pay; the remaining rows still get their
        // turn.
        if (!made)
            continue;
        // The lookup gives read access only, so the dates are changed in a copy and stored through
        // updateInvoice(). They are set afterwards because create() is given just the store and
        // the booking id.
        Invoice dated = *made;
        const QDate issued = today.addDays(entry.issuedOffset);
        dated.issue_date = QDateTime(issued, QTime(10, 0));
        dated.due_date = QDateTime(issued.addDays(entry.dueDays), QTime(10, 0));
        dated.created_at = dated.issue_date;
        invoicing.updateInvoice(dated);

        // An empty method ends the row here: the invoice for booking 2 keeps its new dates and
        // stays open.
        const QString method = QString::fromUtf8(entry.method);
        if (method.isEmpty())
            continue;
        const QDate paidOn = today.addDays(entry.paidOffset);
        // A positive amount is booked as it stands, such as the 300 euros on booking 1. With 0 the
        // table does not know the total, so markInvoicePaid() is called without an amount.
        if (entry.paid > 0)
            invoicing.addInvoicePayment(id, entry.paid, paidOn, methodId(method));
        else
            invoicing.markInvoicePaid(id, paidOn, methodId(method));
    }

    // Tied to the booking by its id alone. The method is stored here as text, not as an id from
    // methodId().
    Payment deposit;
    deposit.booking_id = m_bookingIds.at(kDepositBooking);
    deposit.payment_date = QDateTime(today.addDays(kDepositOffset), QTime(12, 0));
    deposit.setAmount(kDepositEuros);
    deposit.method = QStringLiteral("Überweisung");
    deposit.notes = QCoreApplication::translate("DemoData", "Anzahlung");
    m_store.records().addPayment(deposit);
}
