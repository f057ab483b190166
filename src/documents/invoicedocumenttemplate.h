#pragma once

#include "documents/documenttemplate.h"
#include "documents/swissqrbill.h"

#include <QCoreApplication>

class DataStore;
struct Booking;
struct Guest;
struct Invoice;
struct Room;

// The body of an invoice: address, number and dates, salutation, the lines
// (the invoice's own, else the booking's stay and services), payments
// already made, the VAT breakdown, the payment state and, when switched on,
// the Swiss QR-bill block. The records are not owned and must outlive the
// rendering.
class InvoiceDocumentTemplate : public DocumentTemplate
{
    Q_DECLARE_TR_FUNCTIONS(DocumentTemplateEngine)

public:
    explicit InvoiceDocumentTemplate(const StyleDefaults &style);

    void setInvoice(const Invoice *invoice) { m_invoice = invoice; }
    void setBooking(const Booking *booking) { m_booking = booking; }
    void setGuest(const Guest *guest) { m_guest = guest; }
    void setRoom(const Room *room) { m_room = room; }
    void setDataStore(const DataStore *store) { m_store = store; }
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

    const Invoice *m_invoice = nullptr;
    const Booking *m_booking = nullptr;
    const Guest *m_guest = nullptr;
    const Room *m_room = nullptr;
    const DataStore *m_store = nullptr;
    bool m_qrBillEnabled = false;
    QrBillParty m_qrCreditor;
    QString m_qrIban;
};
