#include "booking_ui/staycommands.h"
#include "ui/editaccess.h"

#include "ui/messageprompt.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/bookingservice.h"
#include "model/guestservice.h"
#include "users/auditlogger.h"

namespace {

QString auditGuestName(const DataStore *store, const Booking &booking)
{
    const Guest *guest = store->guestService().guestById(booking.guest_id);
    return guest ? guestDisplayName(*guest) : QStringLiteral("(unbekannt)");
}

} // namespace

void StayCommands::setStatus(DataStore *store, int bookingId, int status)
{
    // This booking alone: the rest of its group keeps its statuses.
    store->bookingService().setBookingStatus(bookingId, static_cast<BookingStatus>(status));
}

StayCommands::Outcome StayCommands::checkIn(DataStore *store, int bookingId, QWidget *parent)
{
    const Booking *booking = store ? store->bookingService().bookingById(bookingId) : nullptr;
    if (!booking)
        return Outcome::NotFound;
    if (!EditAccess::allowed(parent, store, EditArea::Bookings))
        return Outcome::Refused;
    const auto status = booking->status;
    if (status == BookingStatus::CheckedIn) {
        MessagePrompt::information(parent, tr("Info"), tr("Diese Buchung ist bereits eingecheckt."));
        return Outcome::Refused;
    }
    if (status == BookingStatus::CheckedOut || status == BookingStatus::Cancelled) {
        MessagePrompt::warning(parent, tr("Warnung"), tr("Diese Buchung kann nicht mehr eingecheckt werden."));
        return Outcome::Refused;
    }
    setStatus(store, bookingId, int(BookingStatus::CheckedIn));
    const Booking *stored = store->bookingService().bookingById(bookingId);
    AuditLogger::instance().logCheckIn(bookingId, auditGuestName(store, *stored));
    return Outcome::Done;
}

StayCommands::Outcome StayCommands::checkOut(DataStore *store, int bookingId, QWidget *parent)
{
    const Booking *booking = store ? store->bookingService().bookingById(bookingId) : nullptr;
    if (!booking)
        return Outcome::NotFound;
    if (!EditAccess::allowed(parent, store, EditArea::Bookings))
        return Outcome::Refused;
    const auto status = booking->status;
    if (status == BookingStatus::CheckedOut) {
        MessagePrompt::information(parent, tr("Info"), tr("Diese Buchung ist bereits ausgecheckt."));
        return Outcome::Refused;
    }
    if (status != BookingStatus::CheckedIn) {
        const auto answer = MessagePrompt::question(
            parent, tr("Bestätigen"), tr("Diese Buchung ist noch nicht eingecheckt. Trotzdem auschecken?"));
        if (answer != QMessageBox::Yes)
            return Outcome::Declined;
        // The question ran an event loop; the booking may be gone.
        booking = store->bookingService().bookingById(bookingId);
        if (!booking)
            return Outcome::NotFound;
        if (booking->status == BookingStatus::CheckedOut)
            return Outcome::Refused;
    }
    setStatus(store, bookingId, int(BookingStatus::CheckedOut));
    const Booking *stored = store->bookingService().bookingById(bookingId);
    AuditLogger::instance().logCheckOut(bookingId, auditGuestName(store, *stored));
    return Outcome::Done;
}
