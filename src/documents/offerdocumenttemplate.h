#pragma once

#include "documents/bookingdocumenttemplate.h"

#include <QCoreApplication>

struct Offer;

// The body of an offer: title, address, number and dates, validity note,
// introduction, the offered lines (the offer's own, else the booking's),
// closing text and the note that the offer is not binding. The records are
// not owned and must outlive the rendering.
class OfferDocumentTemplate : public BookingDocumentTemplate
{
    Q_DECLARE_TR_FUNCTIONS(DocumentTemplateEngine)

public:
    explicit OfferDocumentTemplate(const StyleDefaults &style);

    void setOffer(const Offer *offer) { m_offer = offer; }

    QString generateContent() const override;

    QString recipientAddress() const;
    // Days left until the valid-until date, or that it has passed.
    QString validityNote() const;
    QString positionsTable() const;

private:
    const Offer *m_offer = nullptr;
};
