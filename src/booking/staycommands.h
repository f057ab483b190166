#pragma once

#include <QCoreApplication>

class DataStore;
class QWidget;

// Check-in and check-out of one booking: the status rules, their messages
// and the audit entry. The main window's commands and the calendar's
// context actions both go through here, so the two never disagree.
//
// Both take the booking's id, not a pointer: the check-out question runs
// an event loop, during which the booking list may change. The booking is
// looked up again after every message.
class StayCommands
{
    Q_DECLARE_TR_FUNCTIONS(StayCommands)

public:
    enum class Outcome {
        Done,      // the status was changed and the change is in the model
        Refused,   // the status does not allow it; a message said so
        Declined,  // the user answered the question with No
        NotFound,  // no booking with that id
    };

    // Any status but checked in, checked out and cancelled becomes checked
    // in. Only this booking changes: its group keeps its statuses.
    static Outcome checkIn(DataStore *store, int bookingId, QWidget *parent);
    // Checked in becomes checked out at once; any other status but checked
    // out only after the user confirms.
    static Outcome checkOut(DataStore *store, int bookingId, QWidget *parent);

    // True when checking this booking out should open the invoice form:
    // "auto_invoice_checkout" is set and neither the booking nor a booking
    // of its group has a regular (not down-payment) invoice.
    static bool wantsInvoiceAfterCheckOut(const DataStore *store, int bookingId);

private:
    static void setStatus(DataStore *store, int bookingId, int status);
};
