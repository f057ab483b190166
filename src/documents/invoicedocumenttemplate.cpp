#include "documents/invoicedocumenttemplate.h"

#include "documents/qrbillslip.h"
#include "model/booking.h"
#include "model/datastore.h"
#include "model/documents.h"
#include "model/guest.h"
#include "model/guestgreeting.h"
#include "model/guestrepository.h"
#include "model/invoicevat.h"

#include <algorithm>
#include <tuple>

void InvoiceDocumentTemplate::setQrBillData(const QrBillParty &creditor, const QString &iban)
{
    m_qrCreditor = creditor;
    m_qrIban = iban;
}

DocumentParts::Amounts InvoiceDocumentTemplate::money() const
{
    return DocumentParts::Amounts(m_store, m_record ? m_record->currency_code : QString());
}

double InvoiceDocumentTemplate::openAmount() const
{
    return m_record ? std::max(0.0, m_record->totalAmount() - m_record->paidAmount()) : 0.0;
}

QList<InvoicePosition> InvoiceDocumentTemplate::lines() const
{
    return m_record ? DocumentParts::invoiceLines(m_store, *m_record, m_booking) : QList<InvoicePosition>();
}

QrBillData InvoiceDocumentTemplate::qrBill() const
{
    QrBillData bill;
    bill.creditor = m_qrCreditor;
    bill.iban = m_qrIban;
    bill.amount = openAmount();
    bill.currency = m_record && !m_record->currency_code.trimmed().isEmpty()
                        ? m_record->currency_code.trimmed().toUpper()
                        : QStringLiteral("EUR");
    if (m_record)
        bill.reference = m_record->invoice_number;
    if (m_guest) {
        bill.debtor = {guestFullName(*m_guest), m_guest->street, m_guest->zip, m_guest->city, m_guest->country};
    }
    return bill;
}

QString InvoiceDocumentTemplate::generateContent() const
{
    if (!m_record)
        return QString();
    const QString prefix = style().numberPrefix.isEmpty() ? QStringLiteral("RE-") : style().numberPrefix;
    const QList<InvoicePosition> billed = lines();
    QString html = generateAddressBlock(recipientAddress());
    DocumentParts::InvoiceInfo info;
    info.numberLabel = prefix + tr("Nr.:");
    info.number = m_record->invoice_number;
    info.issued = m_record->issue_date.date();
    std::tie(info.periodFrom, info.periodTo) = DocumentParts::stayPeriod(m_store, m_booking, billed);
    if (m_store)
        info.sender = m_store->settings(ModelData::SenderSettings);
    html += DocumentParts::invoiceInfo(info);
    html += DocumentParts::salutation(GuestGreeting::formal(m_guest));
    html += QStringLiteral("<div class='intro-text'>") + tr("<p>hiermit stellen wir Ihnen folgende Rechnung aus:</p>")
            + QStringLiteral("</div>");
    if (m_record->is_down_payment) {
        const QList<InvoiceVat::RateShare> shares =
            InvoiceVat::byRate(DocumentParts::vatLines(*m_record, billed, m_booking));
        html += DocumentParts::downPaymentTable(*m_record, DocumentParts::stayGross(m_store, m_booking, *m_record),
                                                shares, money());
    }
    html += QStringLiteral("<p class='section-title'>") + tr("Rechnungspositionen") + QStringLiteral("</p>");
    html += positionsTable();
    html += vatBreakdown();
    html += paymentSection();
    // The slip is set at the foot of the last page by the printer.
    if (m_qrBillEnabled && !m_qrIban.isEmpty()) {
        const QString slip = QrBillSlip::html(qrBill());
        if (!slip.isEmpty())
            html += QStringLiteral("<div class='qr-bill-slip'>") + slip + QStringLiteral("</div>");
    }
    return html;
}

QString InvoiceDocumentTemplate::recipientName() const
{
    return m_record->recipient_name;
}

QString InvoiceDocumentTemplate::positionsTable() const
{
    return m_record ? DocumentParts::invoiceLinesTable(*m_record, lines(), money()) : QString();
}

QString InvoiceDocumentTemplate::vatBreakdown() const
{
    if (!m_record)
        return QString();
    // Every line counts, deductions of down payments included.
    return DocumentParts::vatTable(InvoiceVat::byRate(DocumentParts::vatLines(*m_record, lines(), m_booking)),
                                   money());
}

QString InvoiceDocumentTemplate::paymentSection() const
{
    if (!m_record)
        return QString();
    const QString bank = m_store ? DocumentParts::bankText(m_store->settings(ModelData::InvoiceSettings)) : QString();
    return DocumentParts::paymentBlock(DocumentParts::paymentRequest(*m_record, money(), !bank.isEmpty()),
                                       DocumentParts::bankDetails(bank));
}
