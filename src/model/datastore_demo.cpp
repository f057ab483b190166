// Default records of a new model and the sample hotel.
#include "model/datastore.h"

#include <QCoreApplication>
#include <QWriteLocker>

namespace {

// Plain C strings in UTF-8; loadDemoData() converts them with QString::fromUtf8, which keeps the
// umlauts intact.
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

// Guest and room are given by position, because their ids are only handed out while the data is
// loaded.
struct DemoBooking {
    int guest;  // index into kDemoGuests
    int room;   // index into the demo rooms
    // Negative values lie in the past: an offset of -3 with 5 nights means arrival three days ago
    // and departure in two days.
    int offset; // arrival, days from today
    int nights;
    BookingStatus status;
    double pricePerNight; // euros
    int adults;
    int children;
};

// These rows reach the model without an availability check, so the table itself must keep stays in
// the same room apart. Room index 4, for example, is taken from day -2 to 5, 8 to 13 and 20 to 26.
// The party must also fit the room: 3 adults and 1 child fill the suite's maximum of 4.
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

} // namespace

// Fills the list only when it is empty, so a single existing method is enough to keep the defaults
// out. Takes no lock; loadDemoData() calls it with the write lock held.
void DataStore::ensureDefaultPaymentMethods()
{
    if (!m_paymentMethods.isEmpty())
        return;
    const struct {
        const char *name;
        const char *abbreviation;
        bool isDefault;
    } defaults[] = {
        {"Bar", "BAR", true},
        {"EC-Karte", "EC", false},
        {"Überweisung", "UEW", false},
    };
    int sortOrder = 0;
    for (const auto &d : defaults) {
        PaymentMethod method;
        // Methods, properties, VAT rates and the demo records draw their ids from this one
        // counter, so an id is not repeated between these kinds either.
        method.id = m_nextId++;
        method.name = QString::fromUtf8(d.name);
        method.abbreviation = QString::fromUtf8(d.abbreviation);
        method.is_active = true;
        method.is_default = d.isDefault;
        // Counts from 0, so the order of the table becomes the sort order: 0, 1, 2.
        method.sort_order = sortOrder++;
        method.created_at = QDateTime::currentDateTime();
        // Copied rather than read from the clock again, so both times of a new record are exactly
        // equal.
        method.updated_at = method.created_at;
        m_paymentMethods.append(method);
    }
}

// Adds one placeholder property, and only if the model has none at all.
void DataStore::ensureDefaultProperty()
{
    if (!m_properties.isEmpty())
        return;
    Property property;
    property.id = m_nextId++;
    property.name = QStringLiteral("Mein Hotel");
    property.street = QStringLiteral("Musterstraße 1");
    property.zip = QStringLiteral("10115");
    property.city = QStringLiteral("Berlin");
    property.country = QStringLiteral("Deutschland");
    property.is_active = true;
    m_properties.append(property);
}

// Returns the default VAT rate and creates the three built-in ones if the list is empty. The
// pointer leads into m_vatRates and holds only until that list changes. Callers must expect null.
VatRate *DataStore::ensureDefaultVatRates()
{
    for (VatRate &rate : m_vatRates) {
        if (rate.is_default)
            return &rate;
    }
    // Rates exist but none is marked as default: nothing is added or chosen on the user's behalf,
    // and the caller gets null.
    if (!m_vatRates.isEmpty())
        return nullptr;

    // The name comes in as a QString because one of the three passes through the translation and
    // the others are literals.
    const auto addRate = [this](const QString &name, const char *abbreviation, double percent,
                                bool isDefault) {
        VatRate rate;
        rate.id = m_nextId++;
        rate.name = name;
        rate.abbreviation = QString::fromLatin1(abbreviation);
        rate.rate = percent;
        rate.is_default = isDefault;
        rate.is_locked = true; // built-in rates cannot be deleted
        m_vatRates.append(rate);
    };
    addRate(QStringLiteral("Mehrwertsteuer voll"), "V", 19.0, true);
    addRate(QCoreApplication::translate("DataStore", "Mehrwertsteuer ermäßigt"), "E", 7.0, false);
    addRate(QStringLiteral("Ohne Mehrwertsteuer"), "O", 0.0, false);
    // The list was empty before, so the first entry is the 19 % rate just marked as default. Its
    // address is taken after the last append, since an append may move the elements.
    return &m_vatRates.first();
}

// Adds a sample hotel to the lists as they are; nothing is cleared first. The order matters: room
// types before rooms, and rooms and guests before bookings, because each step looks up ids
// collected by an earlier one.
void DataStore::loadDemoData()
{
    invalidateAllCaches();

    // Read once, so the offsets of all bookings count from the same day even if loading runs past
    // midnight.
    const QDate today = QDate::currentDate();
    const QDateTime now = QDateTime::currentDateTime();

    // Held to the end of the method. The helpers called below take no lock of their own.
    QWriteLocker locker(&m_lock);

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
    // Holds the new ids in table order, so position 2 gives the id of the suite.
    QList<int> roomTypeIds;
    for (const auto &t : roomTypes) {
        RoomType type;
        type.id = m_nextId++;
        type.name = QString::fromUtf8(t.name);
        type.setBasePrice(t.basePrice);
        type.base_capacity = t.baseCapacity;
        type.max_capacity = t.maxCapacity;
        m_roomTypes.append(type);
        roomTypeIds.append(type.id);
    }

    // The order is fixed by kDemoBookings, which refers to these rooms by position: index 0 is
    // room 101 and index 4 is room 301.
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
        room.id = m_nextId++;
        room.name = QString::fromUtf8(r.name);
        room.room_type_id = roomTypeIds.at(r.roomType);
        room.floor = QString::fromUtf8(r.floor);
        room.is_active = true;
        m_rooms.append(room);
        roomIds.append(room.id);
    }

    QList<int> guestIds;
    for (const DemoGuest &g : kDemoGuests) {
        Guest guest;
        guest.id = m_nextId++;
        guest.first_name = QString::fromUtf8(g.firstName);
        guest.last_name = QString::fromUtf8(g.lastName);
        guest.email = QString::fromUtf8(g.email);
        guest.phone = QString::fromUtf8(g.phone);
        guest.city = QString::fromUtf8(g.city);
        guest.country = QString::fromUtf8(g.country);
        m_guests.append(guest);
        guestIds.append(guest.id);
    }

    for (const DemoBooking &d : kDemoBookings) {
        Booking booking;
        booking.id = m_nextId++;
        // Position becomes id here. An index outside the table would trip the range check of at()
        // in a debug build.
        booking.guest_id = guestIds.at(d.guest);
        booking.room_id = roomIds.at(d.room);
        const QDate arrival = today.addDays(d.offset);
        booking.start_date = QDateTime(arrival, QTime(15, 0));
        // Departure at 11:00 and arrival at 15:00 let two stays share a changeover day without
        // overlapping.
        booking.end_date = QDateTime(arrival.addDays(d.nights), QTime(11, 0));
        booking.status = d.status;
        booking.setPricePerNight(d.pricePerNight);
        booking.adults = d.adults;
        booking.children = d.children;
        booking.created_at = now;
        booking.updated_at = now;
        // Appended directly, since addBooking() would ask for the lock already held here and
        // record an undo entry for each sample booking.
        m_bookings.append(booking);
    }

    ensureDefaultPaymentMethods();

    // With this rate marked as default, a later ensureDefaultVatRates() finds a default and does
    // not add its three built-in rates.
    VatRate standard;
    standard.id = m_nextId++;
    standard.name = QStringLiteral("Standard");
    standard.rate = 19.0;
    standard.is_default = true;
    // Not locked, unlike the built-in rates.
    standard.is_locked = false;
    m_vatRates.append(standard);

    // The records went straight into the lists: indexes built before
    // would not know them.
    invalidateBookingIndexes();
}
