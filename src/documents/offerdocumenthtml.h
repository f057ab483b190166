#pragma once

#include "documents/stayrecords.h"
#include "model/documents.h"

#include <QDate>
#include <QString>

#include <optional>

// The complete offer as one HTML letter for the rich-text renderer: shown
// by the offer viewer, which prints and exports what it shows, and by the
// offer editor for the offer being written.
namespace OfferDocumentHtml {

struct Records : StayRecords {
    std::optional<Offer> offer;
};

// The records of a stored offer; no offer when the id is unknown or there
// is no store.
Records load(const DataStore *store, int offerId);
// The records around an offer that is not stored (yet): its booking with
// the booking's guest, room and letter layout, looked up in the store.
Records around(const DataStore *store, const Offer &offer);

// Empty without an offer. The validity notice counts from `today`.
QString generate(const Records &records, const QDate &today = QDate::currentDate());

} // namespace OfferDocumentHtml
