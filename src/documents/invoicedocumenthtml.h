#pragma once

#include "documents/stayrecords.h"
#include "model/documents.h"
#include "model/templates.h"

#include <QString>

#include <optional>

// The complete invoice document as one HTML text for the rich-text
// renderer: shown by the invoice viewer, printed, saved as PDF and mailed,
// and exported from the open invoices.
// It reads copies of the records, so the model may change meanwhile.
namespace InvoiceDocumentHtml {

struct Records : StayRecords {
    std::optional<Invoice> invoice;
    std::optional<InvoiceTemplate> invoiceTemplate;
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
// In the invoice's own currency.
QString formatAmount(const Records &records, double euros);

// The plain text of a letter layout's RTF header or footer.
QString stripRtf(const QString &text);

} // namespace InvoiceDocumentHtml
