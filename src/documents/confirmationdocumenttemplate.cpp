/*
 * Builds the HTML body of a booking confirmation from the stored confirmation, its booking, the
 * guest and the store. generateContent() fixes the order of the letter and calls detailsTable()
 * and bookedServicesTable() for the two tables. Both tables walk the booking's whole group through
 * InvoiceLineBuilder, so a stay in several rooms reads as one. m_record must be set first,
 * otherwise the body is empty. A missing booking drops both tables; a missing store drops the
 * services and changes where the total and the room names come from.
 */
#include "documents/confirmationdocumenttemplate.h"

#include "documents/documentparts.h"
#include "documents/invoicelinebuilder.h"
#include "foundation/html.h"
#include "model/booking.h"
#include "model/bookingitems.h"
#include "model/bookingrecords.h"
#include "model/datastore.h"
#include "model/documents.h"
#include "model/guestgreeting.h"
#include "model/referencedata.h"
#include "model/room.h"

#include <QDate>

#include <algorithm>

namespace {

// The title goes in as HTML while the text is escaped here, so callers pass stored text raw;
// escaping it beforehand would show entities on the page.
QString section(const QString &title, const QString &text)
{
    return QStringLiteral("<p class='section-title'>") + title + QStringLiteral("</p><p>") + Html::escapeLines(text)
           + QStringLiteral("</p>");
}

// The label arrives as a complete table cell, tags included, and the value as HTML. Neither is
// escaped here, so the caller must escape stored text such as a room name.
QString detailRow(const QString &labelCell, const QString &value)
{
    return QStringLiteral("<tr>") + labelCell + QStringLiteral("<td>%1</td></tr>").arg(value);
}

} // namespace

QString ConfirmationDocumentTemplate::generateContent() const
{
    if (!m_record)
        return QString();
    QString html = QStringLiteral("<div class='confirmation-header'>") + tr("Buchungsbestätigung")
                   + QStringLiteral("</div>");
    html += generateAddressBlock(recipientAddress());
    html += QStringLiteral("<div class='doc-info'><p><strong>") + tr("Bestätigungsnummer:")
            + QStringLiteral("</strong> %1<br>").arg(escapeHtml(m_record->confirmation_number));
    html += QStringLiteral("<strong>") + tr("Datum:")
            + QStringLiteral("</strong> %1<br></p></div>").arg(formatDate(m_record->issue_date));
    html += DocumentParts::salutation(GuestGreeting::formal(m_guest));
    html += QStringLiteral("<div class='intro-text'>")
            + tr("<p>vielen Dank für Ihre Buchung. Wir bestätigen hiermit gerne Ihre Reservierung:</p>")
            + QStringLiteral("</div>");
    html += QStringLiteral("<p class='section-title'>") + tr("Buchungsdetails") + QStringLiteral("</p>");
    html += detailsTable();
    html += bookedServicesTable();
    // The three stored texts are optional, and an empty one leaves out its heading too. end_string
    // is printed ahead of begin_string.
    if (!m_record->end_string.isEmpty())
        html += section(tr("Hinweise"), m_record->end_string);
    if (!m_record->begin_string.isEmpty())
        html += section(tr("Details"), m_record->begin_string);
    if (!m_record->notes.isEmpty())
        html += section(tr("Hinweise"), m_record->notes);
    html += QStringLiteral("<p style='margin-top: 20px;'>") + tr("Wir freuen uns auf Ihren Aufenthalt!")
            + QStringLiteral("</p>");
    return html;
}

QString ConfirmationDocumentTemplate::detailsTable() const
{
    if (!m_booking)
        return QString();
    const QList<Booking> group = InvoiceLineBuilder::bookingsOfGroup(m_store, *m_booking);
    // The span starts from the booking itself and is widened by its group: rooms booked from 3 to
    // 6 May and from 4 to 8 May print as 3 to 8 May, 5 nights.
    QDate checkIn = m_booking->start_date.date();
    QDate checkOut = m_booking->end_date.date();
    int adults = 0;
    int children = 0;
    // This sum of the bookings' own prices stands only without a store; with one, bookingTotal()
    // replaces it after the loop.
    double total = 0.0;
    for (const Booking &b : group) {
        if (b.start_date.date() < checkIn)
            checkIn = b.start_date.date();
        if (b.end_date.date() > checkOut)
            checkOut = b.end_date.date();
        adults += b.adults;
        children += b.children;
        total += b.totalPrice();
    }
    // The billed lines of the stay, over its whole group, discounts taken off.
    if (m_store)
        total = InvoiceLineBuilder::bookingTotal(m_store, *m_booking);
    // A stay that starts and ends on the same day has a difference of 0 and still counts as one
    // night.
    const qint64 nights = std::max<qint64>(1, checkIn.daysTo(checkOut));

    QString html = QStringLiteral("<table class='doc-table' width='100%'><tr>") + tr("<th class='col-desc'>Detail</th>")
                   + tr("<th>Wert</th>") + QStringLiteral("</tr>");
    html += detailRow(tr("<td>Check-in</td>"), checkIn.toString(QStringLiteral("dd.MM.yyyy")));
    html += detailRow(tr("<td>Check-out</td>"), checkOut.toString(QStringLiteral("dd.MM.yyyy")));
    html += detailRow(tr("<td>Nächte</td>"), QString::number(nights));
    for (const Booking &b : group) {
        const Room *room = m_store ? m_store->reference().roomById(b.room_id) : nullptr;
        // m_room stands in only for the booking being confirmed. Another member of the group whose
        // room is not found gets no row, rather than the wrong room's name.
        if (!room && b.id == m_booking->id)
            room = m_room;
        if (room)
            html += detailRow(tr("<td>Zimmer</td>"), escapeHtml(room->name));
    }
    html += detailRow(tr("<td>Gäste</td>"), tr("%1 Erw., %2 Kind.").arg(adults).arg(children));
    html += detailRow(tr("<td>Gesamtpreis</td>"), QStringLiteral("<strong>%1</strong>").arg(Html::escape(DocumentParts::Amounts(m_store)(total))));
    return html + QStringLiteral("</table>");
}

QString ConfirmationDocumentTemplate::bookedServicesTable() const
{
    if (!m_booking || !m_store)
        return QString();
    const DocumentParts::Amounts money(m_store);
    QString rows;
    for (const Booking &b : InvoiceLineBuilder::bookingsOfGroup(m_store, *m_booking)) {
        // Services are gathered booking by booking because vatRateFor() is handed the rate of the
        // booking the service belongs to, which can differ within a group.
        for (const Service &s : InvoiceLineBuilder::billedServices(*m_store, b.id)) {
            rows += QStringLiteral("<tr><td class='col-desc'>%1</td><td>%2</td><td><strong>%3</strong></td></tr>")
                        .arg(escapeHtml(s.description), DocumentParts::rate(s.vatRateFor(b.vat_rate)),
                             Html::escape(money(s.totalPrice())));
        }
    }
    // Without a billed service the heading is left out together with the table.
    if (rows.isEmpty())
        return QString();
    return QStringLiteral("<p class='section-title'>") + tr("Gebuchte Leistungen")
           + QStringLiteral("</p><table class='doc-table' width='100%'><tr>") + tr("<th class='col-desc'>Leistung</th>")
           + tr("<th>MwSt.</th>") + tr("<th>Betrag</th>") + QStringLiteral("</tr>") + rows
           + QStringLiteral("</table>");
}
