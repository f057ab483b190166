#pragma once

#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/referencedata.h"
#include "fixtures/stays.h"

#include <QDate>
#include <QDateTime>

// Overdue invoices counted back from today, for the dunning tests.
namespace ReminderFixture {

// A guest "Muster, Erika" in a booking of a fresh room; the booking's id.
inline int bookingWithGuest(DataStore &store, const QString &lastName = QStringLiteral("Muster"))
{
    Room room;
    room.name = QStringLiteral("Zimmer ") + lastName;
    const int roomId = store.reference().addRoom(room);
    Guest guest = Fixtures::namedGuest(QStringLiteral("Erika"), lastName);
    guest.email = lastName.toLower() + QStringLiteral("@example.org");
    const int guestId = store.guestService().addGuest(guest);
    Booking booking = Fixtures::stay(roomId, QDate::currentDate().addDays(-90), 2);
    booking.guest_id = guestId;
    return store.bookingService().addBooking(booking);
}

// An invoice of `cents` due `daysOverdue` days ago, at a dunning level,
// last reminded `daysSinceReminder` days ago (none when negative).
inline Invoice overdue(int bookingId, const QString &number, int daysOverdue, int level = 0,
                       int daysSinceReminder = -1, qint64 cents = 10000)
{
    Invoice invoice;
    invoice.booking_id = bookingId;
    invoice.invoice_number = number;
    invoice.total_amount = cents;
    invoice.issue_date = QDateTime(QDate::currentDate().addDays(-daysOverdue - 14), QTime(9, 0));
    invoice.due_date = QDateTime(QDate::currentDate().addDays(-daysOverdue), QTime(9, 0));
    invoice.dunning_level = level;
    if (daysSinceReminder >= 0) {
        invoice.last_reminder_date = QDateTime::currentDateTime().addDays(-daysSinceReminder);
        invoice.reminder_history << invoice.last_reminder_date;
    }
    return invoice;
}

} // namespace ReminderFixture
