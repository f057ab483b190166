#pragma once

#include "documents/confirmationdocumenttemplate.h"
#include "documents/documenttemplate.h"
#include "documents/invoicedocumenttemplate.h"
#include "documents/offerdocumenttemplate.h"
#include "documents/reminderdocumenttemplate.h"
#include "documents/styledefaults.h"

#include <QList>
#include <QString>

#include <memory>

class DataStore;
struct Booking;
struct Confirmation;
struct Guest;
struct Invoice;
struct Offer;
struct Room;

// Assembles document templates: the style for a document kind with its
// number prefix, and the placeholder lists of invoices, offers,
// confirmations and reminders. A plain value made for one task; it owns
// nothing.
class DocumentTemplateEngine
{
public:
    explicit DocumentTemplateEngine(const DataStore *store);

    // The style of the design with that id (0: the store's default design).
    StyleDefaults loadStyle(int designId) const;
    // The default design's style with the prefix of the kind: "confirmation"
    // "BE-", "reminder" "MA-", "offer" keeps the design's, anything else
    // "RE-". Exact, case-sensitive comparison.
    StyleDefaults styleForType(const QString &documentType) const;

    // The documents with their style, records and placeholders; the records
    // (any may be null) must outlive the template. With withQrBill the
    // invoice carries the Swiss QR-bill of the company's address and
    // "qr_iban" while its account has something to charge.
    std::unique_ptr<InvoiceDocumentTemplate> buildInvoiceDocument(const Invoice *invoice, const Booking *booking,
                                                                  const Guest *guest, const Room *room,
                                                                  bool withQrBill) const;
    // The whole invoice page of a stored invoice with its booking, guest
    // and room from the store, as the REST server prints it; empty when the
    // invoice is unknown.
    QString invoicePage(int invoiceId, bool withQrBill) const;
    std::unique_ptr<OfferDocumentTemplate> buildOfferDocument(const Offer *offer, const Booking *booking,
                                                              const Guest *guest, const Room *room) const;
    std::unique_ptr<ConfirmationDocumentTemplate> buildConfirmationDocument(const Confirmation *confirmation,
                                                                            const Booking *booking,
                                                                            const Guest *guest,
                                                                            const Room *room) const;
    std::unique_ptr<ReminderDocumentTemplate> buildReminderDocument(const Invoice *invoice, const Guest *guest,
                                                                    int level, double openAmount,
                                                                    int daysOverdue) const;

    // Dates as "dd.MM.yyyy", amounts as "1234.50", counts as integers; a
    // null record leaves its entries out; "[CURRENT_DATE]" always comes last.
    QList<DocumentPlaceholder> invoicePlaceholders(const Invoice *invoice, const Booking *booking,
                                                   const Guest *guest) const;
    QList<DocumentPlaceholder> offerPlaceholders(const Offer *offer, const Booking *booking,
                                                 const Guest *guest) const;
    QList<DocumentPlaceholder> confirmationPlaceholders(const Confirmation *confirmation,
                                                        const Booking *booking, const Guest *guest) const;
    QList<DocumentPlaceholder> reminderPlaceholders(const Invoice *invoice, const Guest *guest, int level,
                                                    double openAmount, int daysOverdue) const;

    // Only A-Z and 0-9 kept, at most 27 characters.
    static QString cleanReference(const QString &reference);

private:
    const DataStore *m_store = nullptr;
};
