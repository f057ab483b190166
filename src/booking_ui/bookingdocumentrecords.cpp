/*
 * Fills the four record lists of one booking from the store, replacing what an earlier read left
 * in them.
 */
#include "booking_ui/bookingdocumentrecords.h"

#include "model/bookingrecords.h"
#include "model/datastore.h"
#include "model/invoiceservice.h"

void BookingDocumentRecords::read(DataStore *store, int bookingId)
{
    // Without a store the lists are emptied, so no records of a booking read before remain.
    if (!store) {
        letters.clear();
        invoices.clear();
        offers.clear();
        confirmations.clear();
        return;
    }
    letters.assign(store->records().correspondencesForBooking(bookingId));
    invoices.assign(store->invoicing().invoicesForBooking(bookingId));
    offers.assign(store->invoicing().offersForBooking(bookingId));
    confirmations.assign(store->invoicing().confirmationsForBooking(bookingId));
}
