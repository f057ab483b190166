#include "booking_ui/staycommands.h"
#include "ui/editaccess.h"

#include "ui/messageprompt.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/bookingservice.h"
#include "model/guestservice.h"
#include "users/auditlogger.h"

#include <optional>

namespace {

using Outcome = StayCommands::Outcome;

// Finds the booking a command may bring to `target`; the outcome instead
// when there is none, the user may not edit bookings or it is there
// already, which `already` tells.
std::optional<Outcome> findBookingToChange(DataStore *store, int bookingId, QWidget *parent, BookingStatus target,
                                           const QString &already, const Booking *&booking)
{
    booking = store ? store->bookingService().bookingById(bookingId) : nullptr;
    if (!booking)
        return Outcome::NotFound;
    if (!EditAccess::allowed(parent, store, EditArea::Bookings))
        return Outcome::Refused;
    if (booking->status == target) {
        MessagePrompt::information(parent, StayCommands::tr("Info"), already);
        return Outcome::Refused;
    }
    return std::nullopt;
}

// This booking alone: the rest of its group keeps its statuses. The audit
// entry names the guest as stored after the change.
Outcome changeStatus(DataStore *store, int bookingId, BookingStatus status,
                     void (AuditLogger::*log)(int, const QString &))
{
    store->bookingService().setBookingStatus(bookingId, status);
    const Booking *stored = store->bookingService().bookingById(bookingId);
    const Guest *guest = store->guestService().guestById(stored->guest_id);
    (AuditLogger::instance().*log)(bookingId, guest ? guestDisplayName(*guest) : QStringLiteral("(unbekannt)"));
    return Outcome::Done;
}

} // namespace

StayCommands::Outcome StayCommands::checkIn(DataStore *store, int bookingId, QWidget *parent)
{
    const Booking *booking = nullptr;
    if (const auto refusal = findBookingToChange(store, bookingId, parent, BookingStatus::CheckedIn,
                                                 tr("Diese Buchung ist bereits eingecheckt."), booking))
        return *refusal;
    if (booking->status == BookingStatus::CheckedOut || booking->status == BookingStatus::Cancelled) {
        MessagePrompt::warning(parent, tr("Warnung"), tr("Diese Buchung kann nicht mehr eingecheckt werden."));
        return Outcome::Refused;
    }
    return changeStatus(store, bookingId, BookingStatus::CheckedIn, &AuditLogger::logCheckIn);
}

StayCommands::Outcome StayCommands::checkOut(DataStore *store, int bookingId, QWidget *parent)
{
    const Booking *booking = nullptr;
    if (const auto refusal = findBookingToChange(store, bookingId, parent, BookingStatus::CheckedOut,
                                                 tr("Diese Buchung ist bereits ausgecheckt."), booking))
        return *refusal;
    if (booking->status != BookingStatus::CheckedIn) {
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
    return changeStatus(store, bookingId, BookingStatus::CheckedOut, &AuditLogger::logCheckOut);
}
