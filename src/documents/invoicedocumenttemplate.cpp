#include "documents/invoicedocumenttemplate.h"

#include "documents/currencyformat.h"
#include "documents/qrbillslip.h"
#include "model/booking.h"
#include "model/datastore.h"
#include "model/documents.h"
#include "model/guest.h"
#include "model/guestgreeting.h"
#include "model/invoicevat.h"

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

InvoiceAccount InvoiceDocumentTemplate::account() const
{
    return m_record ? DocumentParts::accountOf(m_store, *m_record) : InvoiceAccount();
}

QList<InvoicePosition> InvoiceDocumentTemplate::lines() const
{
    return m_record ? DocumentParts::invoiceLines(m_store, *m_record, m_booking) : QList<InvoicePosition>();
}

QrBillData InvoiceDocumentTemplate::qrBill() const
{
    if (!m_record)
        return QrBillData();
    return QrBillSlip::billFor(m_qrCreditor, m_qrIban, *m_record, account(), m_guest,
                               CurrencyFormat::fromDataStore(m_store).code());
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
    html += DocumentParts::invoiceSalutation(*m_record, GuestGreeting::formal(m_guest));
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
    if (m_qrBillEnabled)
        html += QrBillSlip::invoiceSlip(qrBill(), account());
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
    return DocumentParts::paymentBlock(DocumentParts::paymentRequest(account(), money(), !bank.isEmpty())
                                           + DocumentParts::invoiceClosing(*m_record, QString()),
                                       DocumentParts::bankDetails(bank));
}
