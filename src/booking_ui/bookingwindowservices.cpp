/*
 * Forwards each request to the callable stored for it and does nothing when that one is empty.
 */
#include "booking_ui/bookingwindowservices.h"

bool BookingWindowServices::openDocument(BookingDocuments::Kind kind, DataStore *store, const Booking &booking,
                                         QWidget *parent) const
{
    // False means either no opener or nothing saved; canOpenDocuments tells the two apart.
    return documentOpener ? documentOpener(kind, store, booking, parent) : false;
}

bool BookingWindowServices::viewDocument(BookingDocuments::Stored kind, DataStore *store, int documentId,
                                         QWidget *parent) const
{
    if (!documentViewer)
        return false;
    // True says only that a viewer was called, not what it showed.
    documentViewer(kind, store, documentId, parent);
    return true;
}

void BookingWindowServices::chooseGuest(const GuestChooser::Request &request,
                                        const GuestChooser::Chosen &chosen) const
{
    if (guestChooser)
        guestChooser(request, chosen);
}
