/*
 * Builds the body of an offer letter as an HTML fragment from the offer, booking and store that
 * the template points to. generateContent runs from title to closing note and calls validityNote
 * and positionsTable on the way; both can also be called alone and check the offer pointer
 * themselves. Fixed wording goes through tr, while values from the offer are escaped or formatted
 * before they are added. Nothing is stored, so each call reflects the records as they are at that
 * moment.
 */
#include "documents/offerdocumenttemplate.h"

#include "documents/documentparts.h"
#include "documents/invoicelinebuilder.h"
#include "foundation/html.h"
#include "model/documents.h"

#include <QDate>

QString OfferDocumentTemplate::generateContent() const
{
    if (!m_record)
        return QString();
    QString html = QStringLiteral("<div class='offer-header'>") + tr("Angebot") + QStringLiteral("</div>");
    html += generateAddressBlock(recipientAddress());
    // arg belongs to the last literal alone, not to the whole sum, so a percent sign in the
    // translated label cannot be taken for a marker.
    html += QStringLiteral("<div class='doc-info'><p><strong>") + tr("Angebotsnummer:")
            + QStringLiteral("</strong> %1<br>").arg(escapeHtml(m_record->offer_number));
    html += QStringLiteral("<strong>") + tr("Angebotsdatum:")
            + QStringLiteral("</strong> %1<br>").arg(formatDate(m_record->issue_date));
    if (m_record->valid_until.isValid()) {
        html += QStringLiteral("<strong>") + tr("Gültig bis:")
                + QStringLiteral("</strong> %1<br>").arg(formatDate(m_record->valid_until));
    }
    html += QStringLiteral("</p></div>");
    html += validityNote();
    // Salutation and introduction before the table, the rest after it.
    const DocumentParts::LetterTexts stored = DocumentParts::splitNotes(m_record->notes);
    // One text of its own, opening or closing, is enough to stop the notes from being split. With
    // just a closing text, the introduction is therefore the standard sentence.
    const bool ownTexts = !m_record->begin_string.isEmpty() || !m_record->end_string.isEmpty();
    html += QStringLiteral("<div class='intro-text'>");
    if (!m_record->begin_string.isEmpty())
        html += QStringLiteral("<p>") + escapeHtml(m_record->begin_string) + QStringLiteral("</p>");
    else if (!ownTexts && !stored.beforeTable.isEmpty())
        html += QStringLiteral("<p>") + Html::escapeLines(stored.beforeTable) + QStringLiteral("</p>");
    else
        html += tr("<p>hiermit erhalten Sie von uns das nachfolgende Angebot:</p>");
    html += QStringLiteral("</div>");
    html += QStringLiteral("<p class='section-title'>") + tr("Angebotene Leistungen") + QStringLiteral("</p>");
    html += positionsTable();
    // The last branch is reached with own texts but no closing text, which means that the opening
    // text is set. The notes are then printed whole after the table, as no part of them stood
    // before it.
    if (!m_record->end_string.isEmpty())
        html += QStringLiteral("<p>") + escapeHtml(m_record->end_string) + QStringLiteral("</p>");
    else if (!ownTexts && !stored.afterTable.isEmpty())
        html += QStringLiteral("<p>") + Html::escapeLines(stored.afterTable) + QStringLiteral("</p>");
    else if (ownTexts && !m_record->notes.isEmpty())
        html += QStringLiteral("<p>") + Html::escapeLines(m_record->notes) + QStringLiteral("</p>");
    html += tr("<p style='margin-top: 20px; font-size: 9pt; color: #666;'>* Dieses Angebot ist unverbindlich. "
               "Preise und Verfügbarkeiten können sich ändern.</p>");
    return html;
}

QString OfferDocumentTemplate::validityNote() const
{
    if (!m_record || !m_record->valid_until.isValid())
        return QString();
    const QDate until = m_record->valid_until.date();
    const QString untilText = until.toString(QStringLiteral("dd.MM.yyyy"));
    // The day count comes from the system clock, so the text can change overnight. The last valid
    // day gives 0 and still reads as valid with "0 Tage"; -1 is the first expired result.
    const qint64 days = QDate::currentDate().daysTo(until);
    QString text;
    if (days < 0) {
        text = tr("Abgelaufen: Dieses Angebot ist seit dem %1 nicht mehr gültig.").arg(untilText);
    } else {
        text = tr("Gültig bis: %1 (%2 Tag%3)")
                   .arg(untilText, QString::number(days), days == 1 ? QString() : tr("e"));
    }
    return QStringLiteral("<div class='validity'>") + text + QStringLiteral("</div>");
}

QString OfferDocumentTemplate::positionsTable() const
{
    const DocumentParts::Amounts money(m_store);
    QString html = DocumentParts::letterTableHead();
    // The offer's own lines win over the booking's, and the booking is used only when there is a
    // store as well. If both are missing, the list stays empty and the table has no lines. This
    // also works without an offer.
    QList<OfferPosition> positions;
    if (m_record && !m_record->positions.isEmpty())
        positions = m_record->positions;
    else if (m_booking && m_store)
        positions = InvoiceLineBuilder::positionsFromBooking(m_store, *m_booking);

    double sum = 0.0;
    for (const OfferPosition &p : positions) {
        sum += p.totalAmount();
        QString description = escapeHtml(p.label);
        if (!p.room_name.isEmpty())
            description += QStringLiteral("<br><small>%1</small>").arg(escapeHtml(p.room_name));
        if (p.date_from.isValid() && p.date_to.isValid()) {
            description += QStringLiteral("<br><small>%1 bis %2</small>")
                               .arg(p.date_from.toString(QStringLiteral("dd.MM.yyyy")),
                                    p.date_to.toString(QStringLiteral("dd.MM.yyyy")));
        }
        html += DocumentParts::letterRow(description, p.people_count, formatNumber(p.amount(), 2), p.unitPrice(),
                                         p.vat_rate, p.totalAmount(), money);
    }
    // A sum of zero or less falls back to the total stored with the offer, or to 0 without an
    // offer.
    const double total = sum > 0.0 ? sum : (m_record ? m_record->totalAmount() : 0.0);
    return html + DocumentParts::letterTableEnd(total, money);
}
