#pragma once

#include "model/booking.h"
#include "model/guest.h"
#include "model/referencerecords.h"
#include "model/room.h"

#include <QString>

#include <optional>

class DataStore;

// Copies of the records around the stay an HTML letter is about, so the
// model may change while the letter is shown or built.
struct StayRecords {
    const DataStore *store = nullptr;
    std::optional<LetterLayout> letterLayout;
    std::optional<Booking> booking;
    std::optional<Guest> guest;
    std::optional<Room> room;
    // Screen colours for a dark window; paper (print, PDF, mail) is always
    // light, so only a viewer showing the page sets this.
    bool dark = false;

    // The booking of that id with its guest and room, those the store has.
    void takeStay(int bookingId);
    // The letter layout of that id, when there is one.
    void takeLetterLayout(const QString &layoutId);
};

// The records of a stored document as `around` gathers them, or only the
// store when there is no such document.
template<typename Records, typename Document, typename Around>
Records recordsOfStored(const DataStore *store, const Document *stored, Around around)
{
    if (!stored) {
        Records none;
        none.store = store;
        return none;
    }
    return around(store, *stored);
}

// An amount in the store's currency, as the letters write it.
QString formatAmount(const StayRecords &records, double euros);
