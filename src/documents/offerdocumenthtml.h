#pragma once

#include "model/booking.h"
#include "model/documents.h"
#include "model/guest.h"
#include "model/referencerecords.h"
#include "model/room.h"

#include <QDate>
#include <QString>

#include <optional>

class DataStore;

// The complete offer as one HTML letter for the rich-text renderer: shown
// by the offer viewer, which prints and exports what it shows, and by the
// offer editor for the offer being written.
namespace OfferDocumentHtml {

struct Records {
    const DataStore *store = nullptr;
    std::optional<Offer> offer;
    std::optional<LetterLayout> letterLayout;
    std::optional<Booking> booking;
    std::optional<Guest> guest;
    std::optional<Room> room;
    bool dark = false;
};

// The records of a stored offer; no offer when the id is unknown or there
// is no store.
Records load(const DataStore *store, int offerId);
// The records around an offer that is not stored (yet): its booking with
// the booking's guest, room and letter layout, looked up in the store.
Records around(const DataStore *store, const Offer &offer);

// Empty without an offer. The validity notice counts from `today`.
QString generate(const Records &records, const QDate &today = QDate::currentDate());
QString formatAmount(const Records &records, double euros);

} // namespace OfferDocumentHtml
