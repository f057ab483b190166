#pragma once

#include "documents/bookingdocumenttemplate.h"

#include <QCoreApplication>

struct Confirmation;

// The body of a booking confirmation: title, address, number and date,
// salutation, the stay over every booking of the booking's group, the
// booked extra services, the confirmation's texts and a closing line. The
// records are not owned and must outlive the rendering.
class ConfirmationDocumentTemplate : public BookingDocumentTemplate
{
    Q_DECLARE_TR_FUNCTIONS(DocumentTemplateEngine)

public:
    explicit ConfirmationDocumentTemplate(const StyleDefaults &style);

    void setConfirmation(const Confirmation *confirmation) { m_confirmation = confirmation; }

    QString generateContent() const override;

    QString recipientAddress() const;
    QString detailsTable() const;
    QString bookedServicesTable() const;

private:
    const Confirmation *m_confirmation = nullptr;
};
