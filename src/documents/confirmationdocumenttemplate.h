#pragma once

#include "documents/bookingdocumenttemplate.h"

struct Confirmation;

// The body of a booking confirmation: title, address, number and date,
// salutation, the stay over every booking of the booking's group, the
// booked extra services, the confirmation's texts and a closing line. The
// records are not owned and must outlive the rendering.
class ConfirmationDocumentTemplate : public RecordDocumentTemplate<Confirmation>
{
public:
    using RecordDocumentTemplate::RecordDocumentTemplate;

    void setConfirmation(const Confirmation *confirmation) { m_record = confirmation; }

    QString generateContent() const override;

    QString detailsTable() const;
    QString bookedServicesTable() const;
};
