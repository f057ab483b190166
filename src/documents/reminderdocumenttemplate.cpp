/*
 * Builds the HTML body of a payment reminder from records and figures set beforehand. The level
 * picks title and wording, then the parts follow in letter order: address, invoice data,
 * salutation, text, open amount and bank details. The invoice is the one record the letter cannot
 * do without; a missing guest or store leaves out the address or the bank details. The pointers
 * are read when the content is generated, so the records must still exist then.
 */
#include "documents/reminderdocumenttemplate.h"

#include "documents/documentparts.h"
#include "model/documents.h"
#include "model/datastore.h"
#include "model/guest.h"
#include "model/guestgreeting.h"

#include <algorithm>

ReminderDocumentTemplate::ReminderDocumentTemplate(const StyleDefaults &style)
    : DocumentTemplate(style)
{
}

// A level of 0 becomes 1 and a level of 7 becomes 3, so the default branch in generateContent
// stands for level 3 alone.
void ReminderDocumentTemplate::setLevel(int level)
{
    m_level = std::clamp(level, 1, 3);
}

QString ReminderDocumentTemplate::generateContent() const
{
    if (!m_invoice)
        return QString();
    QString title;
    QString text;
    switch (m_level) {
    case 1:
        title = tr("1. Zahlungserinnerung");
        text = tr("<p>bezugnehmend auf unsere Rechnung Nr. %1 vom %2 erinnern wir Sie freundlich an den offenen "
                  "Betrag von %3.</p><p>Sollten Sie die Zahlung bereits veranlasst haben, betrachten Sie diese "
                  "Erinnerung bitte als gegenstandslos.</p>");
        break;
    case 2:
        title = tr("2. Zahlungserinnerung (Mahnung)");
        text = tr("<p>trotz unserer ersten Erinnerung haben wir bislang keinen Zahlungseingang für die Rechnung "
                  "Nr. %1 vom %2 erhalten.</p><p>Der offene Betrag in Höhe von %3 ist nun fällig. Bitte überweisen "
                  "Sie den Betrag umgehend.</p>");
        break;
    default:
        title = tr("3. Zahlungserinnerung (Letzte Mahnung)");
        text = tr("<p>trotz zweier Zahlungserinnerungen haben wir bislang keinen Zahlungseingang für die Rechnung "
                  "Nr. %1 vom %2 erhalten.</p><p>Der offene Betrag in Höhe von %3 ist weiterhin fällig. Wir behalten "
                  "uns vor, weitere Schritte einzuleiten.</p>");
        break;
    }
    // Number and amount are escaped once here, because both go into the markup more than once.
    const QString number = escapeHtml(m_invoice->invoice_number);
    const QString issued = formatDate(m_invoice->issue_date);
    const QString open = escapeHtml(DocumentParts::Amounts(m_store, m_invoice->currency_code)(m_openAmount));

    QString html = QStringLiteral("<div class='reminder-header'>") + title + QStringLiteral("</div>");
    // Empty without a guest, so the block is then generated from empty text.
    html += generateAddressBlock(recipientAddress());
    // arg binds tighter than +, so it fills only the marker in the last literal and leaves the
    // translated label alone. The same holds for the lines below.
    html += QStringLiteral("<div class='doc-info'><p><strong>") + tr("Rechnungsnr.:")
            + QStringLiteral("</strong> %1<br>").arg(number);
    html += QStringLiteral("<strong>") + tr("Rechnungsdatum:") + QStringLiteral("</strong> %1<br>").arg(issued);
    html += QStringLiteral("<strong>") + tr("Fälligkeitsdatum:") + QStringLiteral("</strong> %1<br>")
                .arg(m_invoice->due_date.isValid() ? formatDate(m_invoice->due_date) : tr("unbekannt"));
    // With 0 or a negative count, as for an invoice not yet due, the line is left out.
    if (m_daysOverdue > 0) {
        html += QStringLiteral("<strong>") + tr("Tage überfällig:")
                + QStringLiteral("</strong> %1<br>").arg(m_daysOverdue);
    }
    html += QStringLiteral("</p></div>");
    html += DocumentParts::salutation(GuestGreeting::formal(m_guest));
    // One call fills all three markers, so a marker inside the number
    // stays as it is.
    html += QStringLiteral("<div class='intro-text'>") + text.arg(number, issued, open) + QStringLiteral("</div>");
    // The amount from the text is repeated on its own, from the same string, so the two cannot
    // differ.
    html += QStringLiteral("<div class='payment-section'><p><strong>") + tr("Offener Betrag:")
            + QStringLiteral("</strong> %1</p></div>").arg(open);
    // A letter asking for money names the account it is to go to.
    if (m_store)
        html += DocumentParts::bankDetails(DocumentParts::bankText(m_store->settings(ModelData::InvoiceSettings)));
    return html;
}

QString ReminderDocumentTemplate::recipientAddress() const
{
    return m_guest ? DocumentParts::linesParagraph(DocumentParts::guestLines(*m_guest, DocumentParts::houseCountry(m_store))) : QString();
}
