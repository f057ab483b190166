#pragma once

#include "documents/documenttemplate.h"

#include <QCoreApplication>

class DataStore;
struct Booking;
struct Guest;
struct Offer;
struct Room;

// The body of an offer: title, address, number and dates, validity note,
// introduction, the offered lines (the offer's own, else the booking's),
// closing text and the note that the offer is not binding. The records are
// not owned and must outlive the rendering.
class OfferDocumentTemplate : public DocumentTemplate
{
    Q_DECLARE_TR_FUNCTIONS(DocumentTemplateEngine)

public:
    explicit OfferDocumentTemplate(const StyleDefaults &style);

    void setOffer(const Offer *offer) { m_offer = offer; }
    void setBooking(const Booking *booking) { m_booking = booking; }
    void setGuest(const Guest *guest) { m_guest = guest; }
    void setRoom(const Room *room) { m_room = room; }
    void setDataStore(const DataStore *store) { m_store = store; }

    QString generateContent() const override;

    QString recipientAddress() const;
    // Days left until the valid-until date, or that it has passed.
    QString validityNote() const;
    QString positionsTable() const;

private:
    const Offer *m_offer = nullptr;
    const Booking *m_booking = nullptr;
    const Guest *m_guest = nullptr;
    const Room *m_room = nullptr;
    const DataStore *m_store = nullptr;
};
