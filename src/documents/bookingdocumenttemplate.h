#pragma once

#include "documents/documenttemplate.h"

class DataStore;
struct Booking;
struct Guest;
struct Room;

// A document about one stay: the booking, its guest and room, and the
// store the other records of the stay come from. None is owned; each may
// be null and must outlive the rendering.
class BookingDocumentTemplate : public DocumentTemplate
{
public:
    using DocumentTemplate::DocumentTemplate;

    void setBooking(const Booking *booking) { m_booking = booking; }
    void setGuest(const Guest *guest) { m_guest = guest; }
    void setRoom(const Room *room) { m_room = room; }
    void setDataStore(const DataStore *store) { m_store = store; }

protected:
    const Booking *m_booking = nullptr;
    const Guest *m_guest = nullptr;
    const Room *m_room = nullptr;
    const DataStore *m_store = nullptr;
};
