#pragma once

#include "documents/bookingdocumenttemplate.h"
#include "documents/swissqrbill.h"

#include <QCoreApplication>

struct Invoice;

// The body of an invoice: address, number and dates, salutation, the lines
// (the invoice's own, else the booking's stay and services), payments
// already made, the VAT breakdown, the payment state and, when switched on,
// the Swiss QR-bill block. The records are not owned and must outlive the
// rendering.
class InvoiceDocumentTemplate : public BookingDocumentTemplate
{
    Q_DECLARE_TR_FUNCTIONS(DocumentTemplateEngine)

public:
    explicit InvoiceDocumentTemplate(const StyleDefaults &style);

    void setInvoice(const Invoice *invoice) { m_invoice = invoice; }
    void setQrBillEnabled(bool enabled) { m_qrBillEnabled = enabled; }
    // The payee of the QR-bill.
    void setQrBillData(const QrBillParty &creditor, const QString &iban);

    bool qrBillEnabled() const { return m_qrBillEnabled; }
    const QrBillParty &qrBillCreditor() const { return m_qrCreditor; }
    const QString &qrBillIban() const { return m_qrIban; }
    // What the QR-bill block carries: the open amount, the invoice number
    // as reference, the guest as debtor.
    QrBillData qrBill() const;

    QString generateContent() const override;

    QString recipientAddress() const;
    QString positionsTable() const;
    QString downPaymentsTable() const;
    QString vatBreakdown() const;
    QString paymentSection() const;

private:
    double openAmount() const;
    // The invoice's currency: "Fr." for CHF, "€" without an invoice.
    QString currencySymbol() const;
    QString money(double amount) const;

    const Invoice *m_invoice = nullptr;
    bool m_qrBillEnabled = false;
    QrBillParty m_qrCreditor;
    QString m_qrIban;
};
