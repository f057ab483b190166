#pragma once

#include "model/booking.h"
#include "model/documents.h"
#include "model/guest.h"
#include "model/referencerecords.h"
#include "model/room.h"

#include <QString>

#include <optional>

class DataStore;

// The complete booking confirmation as one HTML letter for the rich-text
// renderer: shown by the confirmation viewer, printed and saved as PDF.
// It reads copies of the records, so the model may change meanwhile.
namespace ConfirmationDocumentHtml {

struct Records {
    const DataStore *store = nullptr;
    std::optional<Confirmation> confirmation;
    std::optional<LetterLayout> letterLayout;
    std::optional<Booking> booking;
    std::optional<Guest> guest;
    std::optional<Room> room;
    bool dark = false;
};

// The records of a stored confirmation; no confirmation when the id is
// unknown or there is no store.
Records load(const DataStore *store, int confirmationId);

// Empty without a confirmation.
QString generate(const Records &records);
QString formatAmount(const Records &records, double euros);

// A booking row without a rate of its own shows this one.
constexpr double FallbackVatRate = 19.0;

} // namespace ConfirmationDocumentHtml
