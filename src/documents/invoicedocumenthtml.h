#pragma once

#include "model/booking.h"
#include "model/documents.h"
#include "model/guest.h"
#include "model/referencerecords.h"
#include "model/room.h"
#include "model/templates.h"

#include <QString>

#include <optional>

class DataStore;

// The complete invoice document as one HTML text for the rich-text
// renderer: shown by the invoice viewer, printed, saved as PDF and mailed.
// It reads copies of the records, so the model may change meanwhile.
namespace InvoiceDocumentHtml {

struct Records {
    const DataStore *store = nullptr;
    std::optional<Invoice> invoice;
    std::optional<InvoiceTemplate> invoiceTemplate;
    std::optional<LetterLayout> letterLayout;
    std::optional<Booking> booking;
    std::optional<Guest> guest;
    std::optional<Room> room;
    // Screen colours for a dark window; paper (print, PDF, mail) is always
    // light, so only a viewer showing the page sets this.
    bool dark = false;
    bool draft = false; // not saved yet: the number is marked "(Entwurf)"
};

// The records of a stored invoice as the viewer takes them; no invoice
// when the id is unknown or there is no store.
Records load(const DataStore *store, int invoiceId);
// The records of an invoice that need not be stored (yet): its template,
// layout, booking, guest and room from the store.
Records forInvoice(const DataStore *store, const Invoice &invoice);

// Empty without an invoice.
QString generate(const Records &records);
QString formatAmount(const Records &records, double euros);

// The plain text of a letter layout's RTF header or footer.
QString stripRtf(const QString &text);

} // namespace InvoiceDocumentHtml
