#pragma once

#include "documents/bookingdocumenttemplate.h"
#include "documents/documentparts.h"
#include "documents/swissqrbill.h"

struct Invoice;

// The body of an invoice in the design of the document templates, from
// the same blocks as the invoice viewer's page: address, number, dates and
// tax ids, salutation, the lines (the invoice's own, else the booking's
// stay and services), the VAT per rate, what is paid and still to pay by
// when, the account and, when switched on, the Swiss QR-bill block. The records are not owned and must outlive the
// rendering.
class InvoiceDocumentTemplate : public RecordDocumentTemplate<Invoice>
{
public:
    using RecordDocumentTemplate::RecordDocumentTemplate;

    void setInvoice(const Invoice *invoice) { m_record = invoice; }
    void setQrBillEnabled(bool enabled) { m_qrBillEnabled = enabled; }
    // The payee of the QR-bill.
    void setQrBillData(const QrBillParty &creditor, const QString &iban);

    bool qrBillEnabled() const { return m_qrBillEnabled; }
    const QrBillParty &qrBillCreditor() const { return m_qrCreditor; }
    const QString &qrBillIban() const { return m_qrIban; }
    // What the QR-bill block carries: what is open on the invoice's
    // account, the invoice number as reference, the guest as debtor. The
    // page carries it only while something can be charged.
    QrBillData qrBill() const;

    QString generateContent() const override;
    // The frame's style sheet with closer lines, rows and blocks.
    QString generateCss() const override;

    QString positionsTable() const;
    QString vatBreakdown() const;
    // The payment request and the account in one block.
    QString paymentSection() const;

private:
    // The invoice's recipient name above its address.
    QString recipientName() const override;
    // Paid and open as the model has them (the invoice alone without a store).
    InvoiceAccount account() const;
    QList<InvoicePosition> lines() const;
    // Amounts in the invoice's currency: "Fr." for CHF.
    DocumentParts::Amounts money() const;

    bool m_qrBillEnabled = false;
    QrBillParty m_qrCreditor;
    QString m_qrIban;
};
