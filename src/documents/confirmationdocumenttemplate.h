#pragma once

#include "documents/documenttemplate.h"

#include <QCoreApplication>

class DataStore;
struct Booking;
struct Confirmation;
struct Guest;
struct Room;

// The body of a booking confirmation: title, address, number and date,
// salutation, the stay over every booking of the booking's group, the
// booked extra services, the confirmation's texts and a closing line. The
// records are not owned and must outlive the rendering.
class ConfirmationDocumentTemplate : public DocumentTemplate
{
    Q_DECLARE_TR_FUNCTIONS(DocumentTemplateEngine)

public:
    explicit ConfirmationDocumentTemplate(const StyleDefaults &style);

    void setConfirmation(const Confirmation *confirmation) { m_confirmation = confirmation; }
    void setBooking(const Booking *booking) { m_booking = booking; }
    void setGuest(const Guest *guest) { m_guest = guest; }
    void setRoom(const Room *room) { m_room = room; }
    void setDataStore(const DataStore *store) { m_store = store; }

    QString generateContent() const override;

    QString recipientAddress() const;
    QString detailsTable() const;
    QString bookedServicesTable() const;

private:
    const Confirmation *m_confirmation = nullptr;
    const Booking *m_booking = nullptr;
    const Guest *m_guest = nullptr;
    const Room *m_room = nullptr;
    const DataStore *m_store = nullptr;
};
