#pragma once

#include "documents/stayrecords.h"
#include "model/documents.h"

#include <QString>

#include <optional>

// The complete booking confirmation as one HTML letter for the rich-text
// renderer: shown by the confirmation viewer, printed and saved as PDF.
// It reads copies of the records, so the model may change meanwhile.
namespace ConfirmationDocumentHtml {

struct Records : StayRecords {
    std::optional<Confirmation> confirmation;
};

// The records of a stored confirmation; no confirmation when the id is
// unknown or there is no store.
Records load(const DataStore *store, int confirmationId);

// Empty without a confirmation.
QString generate(const Records &records);

// A booking row without a rate of its own shows this one.
constexpr double FallbackVatRate = 19.0;

} // namespace ConfirmationDocumentHtml
