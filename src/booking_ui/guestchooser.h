#pragma once

#include <QString>

#include <functional>

#include "model/guest.h"

struct Booking;
class DataStore;
class QWidget;

// How the booking editor asks for a guest: the program hands in an opener
// (BookingWindowServices) that shows its guest management window in
// selection mode over the editor (that window's area sits above this one,
// so the editor cannot create it itself).
namespace GuestChooser {

struct Request {
    DataStore *store = nullptr;
    QWidget *editor = nullptr;
    // The booking a chosen guest is for, with its label; 0 for a new one.
    int bookingId = 0;
    QString bookingLabel;
};

// A stored booking's label in the guest window: its room's name, or its
// number when the room is gone.
QString bookingLabel(const DataStore *store, const Booking &booking);

using Chosen = std::function<void(const Guest &guest)>;
// Opens the window and calls `chosen` with the guest the user picks;
// returns at once.
using Opener = std::function<void(const Request &request, const Chosen &chosen)>;

} // namespace GuestChooser
