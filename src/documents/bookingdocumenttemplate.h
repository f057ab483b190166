#pragma once

#include "documents/documentparts.h"
#include "documents/documenttemplate.h"

#include <QCoreApplication>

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

// A document about one stay and its own record (a confirmation, an offer,
// an invoice), not owned and possibly null. Its texts translate in the
// engine's context.
template<typename Record>
class RecordDocumentTemplate : public BookingDocumentTemplate
{
    Q_DECLARE_TR_FUNCTIONS(DocumentTemplateEngine)

public:
    using BookingDocumentTemplate::BookingDocumentTemplate;

    // The record's recipient address, else the guest's; empty without a
    // record.
    QString recipientAddress() const
    {
        if (!m_record)
            return QString();
        return DocumentParts::linesParagraph(
            DocumentParts::recipientLines(recipientName(), m_record->recipient_address, m_guest,
                                          DocumentParts::houseCountry(m_store)));
    }

protected:
    // The name above the record's address; none by default.
    virtual QString recipientName() const { return QString(); }

    const Record *m_record = nullptr;
};
