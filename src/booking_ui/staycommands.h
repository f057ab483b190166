#pragma once

#include <QCoreApplication>

class DataStore;
class QWidget;

// Check-in and check-out of one booking: the status rules, their messages
// and the audit entry. The main window's commands and the calendar's
// context actions both go through here, so the two never disagree.
//
// Whether a check-out brings an invoice is the model's rule
// (CheckOutInvoice::wanted), asked by every check-out.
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
};
