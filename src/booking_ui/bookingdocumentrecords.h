#pragma once

#include "booking_ui/recordsnapshot.h"
#include "model/bookingitems.h"
#include "model/documents.h"

class DataStore;

// The letters and stored documents of one booking as its windows list
// them, read once per change: each record once, in the model's order, and
// found again by id.
class BookingDocumentRecords
{
public:
    // Empty without a store.
    void read(DataStore *store, int bookingId);

    RecordSnapshot<Correspondence> letters;
    RecordSnapshot<Invoice> invoices;
    RecordSnapshot<Offer> offers;
    RecordSnapshot<Confirmation> confirmations;
};
