#pragma once

#include "booking_ui/bookingdocuments.h"
#include "booking_ui/guestchooser.h"

// What the booking windows open that lives in areas above theirs: the
// document editors, the stored-document viewers and the guest chooser.
// The application context holds the one the program fills; each window
// takes a copy when it is built, and a test hands in its own. A member
// left empty opens nothing.
struct BookingWindowServices {
    BookingDocuments::Opener documentOpener;
    BookingDocuments::Viewer documentViewer;
    GuestChooser::Opener guestChooser;

    bool canOpenDocuments() const { return bool(documentOpener); }
    // True when a document was saved.
    bool openDocument(BookingDocuments::Kind kind, DataStore *store, const Booking &booking,
                      QWidget *parent) const;
    // False when there is no viewer.
    bool viewDocument(BookingDocuments::Stored kind, DataStore *store, int documentId, QWidget *parent) const;
    void chooseGuest(const GuestChooser::Request &request, const GuestChooser::Chosen &chosen) const;
};
