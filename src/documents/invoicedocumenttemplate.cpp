/*
 * Builds the HTML body and the style sheet of one invoice. The body grows from top to bottom in
 * page order, so moving an append moves the block on paper. The helpers read the record, the store
 * and the booking, and hand lines, account and money format on to DocumentParts, which returns the
 * markup of the blocks. Lines and account are not cached: the positions table, the VAT table and
 * the payment block fetch them anew. The setters have to run before rendering, because the content
 * is built from the members as they stand at that moment.
 */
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

// Keeps copies, so the caller's objects may go away afterwards. The slip itself is switched on
// separately by setQrBillEnabled.
void InvoiceDocumentTemplate::setQrBillData(const QrBillParty &creditor, const QString &iban)
{
    m_qrCreditor = creditor;
    m_qrIban = iban;
}

// Without a record the currency code handed on is empty.
DocumentParts::Amounts InvoiceDocumentTemplate::money() const
{
    return DocumentParts::Amounts(m_store, m_record ? m_record->currency_code : QString());
}

InvoiceAccount InvoiceDocumentTemplate::account() const
{
    return m_record ? DocumentParts::accountOf(m_store, *m_record) : InvoiceAccount();
}

// Works the lines out on each call. Changes to the record or the booking between two calls
// therefore show up in the later one.
QList<InvoicePosition> InvoiceDocumentTemplate::lines() const
{
    return m_record ? DocumentParts::invoiceLines(m_store, *m_record, m_booking) : QList<InvoicePosition>();
}

QrBillData InvoiceDocumentTemplate::qrBill() const
{
    // Without an invoice there is nothing to charge, so default data goes back. The creditor and
    // IBAN used below are those last given to setQrBillData.
    if (!m_record)
        return QrBillData();
    return QrBillSlip::billFor(m_qrCreditor, m_qrIban, *m_record, account(), m_guest,
                               CurrencyFormat::fromDataStore(m_store).code());
}

QString InvoiceDocumentTemplate::generateContent() const
{
    // Every step below dereferences the record or builds on it, so a missing invoice ends here
    // with an empty body.
    if (!m_record)
        return QString();
    // The style's prefix becomes part of the label, not of the number. With no prefix set, the
    // untranslated label reads "RE-Nr.:" and the invoice number follows unchanged.
    const QString prefix = style().numberPrefix.isEmpty() ? QStringLiteral("RE-") : style().numberPrefix;
    // Fetched once here for the stay period and the down-payment shares; positionsTable and
    // vatBreakdown call lines() themselves.
    const QList<InvoicePosition> billed = lines();
    QString html = generateAddressBlock(recipientAddress());
    DocumentParts::InvoiceInfo info;
    info.numberLabel = prefix + tr("Nr.:");
    info.number = m_record->invoice_number;
    info.issued = m_record->issue_date.date();
    // Unpacks the returned pair into both ends of the period. The billed lines go along with the
    // booking, so the period can follow what is on the invoice.
    std::tie(info.periodFrom, info.periodTo) = DocumentParts::stayPeriod(m_store, m_booking, billed);
    // Without a store the sender details stay empty and the info block is still written.
    if (m_store)
        info.sender = m_store->settings(ModelData::SenderSettings);
    html += DocumentParts::invoiceInfo(info);
    html += DocumentParts::invoiceSalutation(*m_record, GuestGreeting::formal(m_guest));
    // The paragraph tags are part of the translated text, so a translation has to keep them.
    html += QStringLiteral("<div class='intro-text'>") + tr("<p>hiermit stellen wir Ihnen folgende Rechnung aus:</p>")
            + QStringLiteral("</div>");
    // Only a down-payment invoice gets this extra table, placed before the positions. It sets the
    // gross of the stay beside the VAT shares of the lines billed here.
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

QString InvoiceDocumentTemplate::generateCss() const
{
    // An invoice sets its lines, rows and blocks closer than the other
    // letters: a stay of eight lines with its totals, the payment request,
    // the account and a closing text of two lines shares one page. Qt reads
    // a line height as a share of the face's own line spacing.
    QString css = DocumentTemplate::generateCss();
    // These rules come after the frame's own sheet, so with equal selectors they win. Placed
    // before it, the frame's wider spacing would apply again.
    css += QStringLiteral("body { line-height: 1.1; }");
    css += QStringLiteral(".sender-address { margin-bottom: 2px; }");
    css += QStringLiteral(".doc-header { margin-bottom: 4px; line-height: 1.05; }");
    css += QStringLiteral(".address { margin: 0 0 6px 0; line-height: 1.05; }");
    css += QStringLiteral(".doc-info { margin: 0 0 6px 0; line-height: 1.05; }");
    css += QStringLiteral(".salutation { margin: 0 0 4px 0; line-height: 1.05; }");
    css += QStringLiteral(".intro-text { margin: 0 0 6px 0; line-height: 1.05; }");
    css += QStringLiteral(".section-title { margin: 0 0 3px 0; padding-bottom: 2px; }");
    css += QStringLiteral("p { margin: 0 0 2px 0; line-height: 1.1; }");
    // Table cells take no line height from the body.
    css += QStringLiteral(".doc-table { margin: 0 0 4px 0; } .doc-table th { padding: 2px 8px; line-height: 1.1; } "
                          ".doc-table td { padding: 1px 8px; line-height: 1.0; }");
    css += QStringLiteral(".total-row td { padding: 3px 8px; }");
    css += QStringLiteral(".doc-total { margin: 0 0 6px 0; line-height: 1.1; }");
    css += QStringLiteral(".vat-breakdown { margin: 0 0 4px 0; line-height: 1.1; } "
                          ".vat-breakdown th { padding: 0 8px 1px 8px; } "
                          ".vat-breakdown td { padding: 1px 8px 0 8px; border-bottom: none; }");
    css += QStringLiteral(".payment-summary td { padding: 0 2px; line-height: 1.1; }");
    css += QStringLiteral(".payment-section { margin-top: 4px; padding-top: 3px; }");
    css += QStringLiteral(".footer { margin-top: 6px; padding-top: 4px; line-height: 1.05; }");
    return css;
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
    // An empty text stands for no account details, either because there is no store or because the
    // settings hold none. The flag derived from it below tells the payment request whether an
    // account is there to refer to.
    const QString bank = m_store ? DocumentParts::bankText(m_store->settings(ModelData::InvoiceSettings)) : QString();
    return DocumentParts::paymentBlock(DocumentParts::paymentRequest(account(), money(), !bank.isEmpty())
                                           + DocumentParts::invoiceClosing(*m_record, QString()),
                                       DocumentParts::bankDetails(bank));
}
