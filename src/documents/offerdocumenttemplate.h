#pragma once

#include "documents/bookingdocumenttemplate.h"

struct Offer;

// The body of an offer: title, address, number and dates, validity note,
// introduction, the offered lines (the offer's own, else the booking's),
// closing text and the note that the offer is not binding. The records are
// not owned and must outlive the rendering.
class OfferDocumentTemplate : public RecordDocumentTemplate<Offer>
{
public:
    using RecordDocumentTemplate::RecordDocumentTemplate;

    void setOffer(const Offer *offer) { m_record = offer; }

    QString generateContent() const override;

    // Days left until the valid-until date, or that it has passed.
    QString validityNote() const;
    QString positionsTable() const;
};
