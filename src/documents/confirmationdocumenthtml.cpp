/*
 * Turns a stored booking confirmation into a complete HTML page. load() gathers the records, and
 * generate() puts the page together from top to bottom, from the style sheet through address, line
 * table and total to the VAT table and closing text. The table and the VAT breakdown both take the
 * confirmation's stored positions first and fall back to the booking, so the two must keep making
 * the same choice. table() also adds up its rows, and grandTotal() uses that sum when the
 * confirmation has no total of its own.
 */
#include "documents/confirmationdocumenthtml.h"

#include "documents/invoicedocumenthtml.h"
#include "documents/invoicelinebuilder.h"
#include "documents/documentparts.h"
#include "foundation/html.h"
#include "foundation/money.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/documentrecords.h"
#include "model/guestgreeting.h"
#include "model/guestservice.h"
#include "model/invoicevat.h"
#include "model/referencedata.h"


#include <algorithm>

namespace ConfirmationDocumentHtml {

namespace {

using DocumentParts::day;
using DocumentParts::rate;

// coloursFor() fills these by position, so a change of order here must be made there too. "strong"
// draws the title and total lines, "light" the dividers, and "muted" colours the sender's address.
struct Colours {
    QString text, background, strong, light, muted;
};

Colours coloursFor(bool dark)
{
    if (dark)
        return {"#e0e0e0", "#1e1e1e", "#e0e0e0", "#3e3e3e", "#999999"};
    return {"#000000", "#ffffff", "#000000", "#dddddd", "#666666"};
}

QString styleSheet(const QVariantMap &print, const Colours &c)
{
    const DocumentParts::PrintType type(print);
    const int size = type.size;
    const int small = type.small;
    QString css = type.bodyCss(QStringLiteral("1.4"), c.text, c.background);
    // These rules take the body size as their single placeholder. The header's "pre-line" makes
    // the line breaks in the layout's text visible without any markup.
    for (const char *rule : {".header { margin-bottom: 25px; white-space: pre-line; font-size: %1pt; line-height: 1.3; }",
                             ".address { margin: 0 0 15px 0; font-size: %1pt; line-height: 1.4; }",
                             ".invoice-info { margin: 0 0 12px 0; font-size: %1pt; line-height: 1.4; }",
                             ".salutation { margin: 0 0 6px 0; font-size: %1pt; line-height: 1.4; }",
                             ".intro-text { margin: 0 0 15px 0; font-size: %1pt; line-height: 1.4; }"})
        css += QString::fromUtf8(rule).arg(size);
    css += QStringLiteral(".section-title { font-weight: bold; font-size: %1pt; margin: 0 0 6px 0; padding-bottom: 3px; border-bottom: 1px solid %2; }").arg(size).arg(c.strong);
    css += DocumentParts::linesTableCss(QStringLiteral("doc-table"), size, c.strong, c.light, 6, 5);
    css += QStringLiteral(".total-row { font-weight: bold; }");
    css += QStringLiteral(".total-row td { border-bottom: 1px solid %1; padding: 8px; }").arg(c.strong);
    css += QStringLiteral(".invoice-total { margin: 0 0 10px 0; font-size: %1pt; line-height: 1.4; }").arg(size);
    css += QStringLiteral(".vat-breakdown { margin: 0 0 15px 0; font-size: %1pt; line-height: 1.4; }").arg(size);
    css += QStringLiteral(".payment-section { margin-top: 15px; padding-top: 12px; border-top: 1px solid %1; }").arg(c.light);
    // arg() fills placeholders by number, not by position in the text: the size goes to %1
    // although %2, the border colour, comes first.
    css += QStringLiteral(".footer { margin-top: 25px; padding-top: 15px; border-top: 1px solid %2; font-size: %1pt; white-space: pre-line; line-height: 1.3; }").arg(small).arg(c.light);
    css += QStringLiteral(".room-name { font-weight: bold; display: block; margin-bottom: 2px; }");
    css += QStringLiteral("p { margin: 0 0 4px 0; font-size: %1pt; line-height: 1.4; }").arg(size);
    css += QStringLiteral(".logo { max-width: 200px; max-height: 80px; margin-bottom: 15px; }");
    css += QStringLiteral(".sender-address { text-align: right; font-size: %1pt; margin-bottom: 10px; color: %2; }").arg(small).arg(c.muted);
    return css;
}

const QString kBreak = QStringLiteral("<br style='line-height: 1.8;'>");

// Starts with its own break, so it is appended straight to the room name: 1 gives "für 1 Person",
// 2 gives "für 2 Personen".
QString personsLine(int people)
{
    return kBreak + QStringLiteral("%1 %2 %3").arg(QStringLiteral("für")).arg(people)
                        .arg(people < 2 ? QStringLiteral("Person") : QStringLiteral("Personen"));
}

// Inserts the strings as they are, so callers escape stored text first. The six cells must keep
// the order of the heading in table(). Passing all strings in one arg() call keeps a "%1" inside a
// description from being taken for a placeholder.
QString row(const QString &description, const QString &people, const QString &quantity, const QString &price,
            double vat, const QString &total)
{
    return QStringLiteral("<tr><td class='col-desc'>%1</td><td class='col-people'>%2</td><td class='col-qty'>%3</td>"
                          "<td class='col-price'>%4</td><td class='col-vat'>%5</td><td class='col-total'>%6</td></tr>")
        .arg(description, people, quantity, price, rate(vat), total);
}

// Each row carries the booking's own rate; one without gets the fallback.
double bookingRate(const Booking &booking)
{
    return booking.vat_rate > 0.0 ? booking.vat_rate : FallbackVatRate;
}

// Returns the table without its closing tag, because generate() still adds the total row. The row
// amounts are added to *running, which is not reset here, so the caller starts it at zero.
QString table(const Records &r, double *running)
{
    const auto cellMoney = [&r](double euros) { return Html::escape(formatAmount(r, euros)); };
    QString html = QStringLiteral("<table class='doc-table'><tr><th class='col-desc'></th>"
                                  "<th class='col-people'>%1</th><th class='col-qty'>%2</th><th class='col-price'>%3</th>"
                                  "<th class='col-vat'>%4</th><th class='col-total'>%5</th></tr>")
                       .arg(QStringLiteral("Pers."), QStringLiteral("Menge"), QStringLiteral("E-Preis"),
                            QStringLiteral("Mwst."), QStringLiteral("Gesamt"));
    const Confirmation &confirmation = *r.confirmation;
    // Stored positions win: as soon as there is one, the booking is not looked at for rows.
    if (!confirmation.positions.isEmpty()) {
        for (const ConfirmationPosition &p : confirmation.positions) {
            *running += p.totalAmount();
            QString description = QStringLiteral("<span class='room-name'>%1</span>").arg(Html::escape(p.label));
            if (p.people_count > 0)
                description += personsLine(p.people_count);
            // The period is printed only when both ends are valid; the quantity below depends on
            // the same test.
            const bool dated = p.date_from.isValid() && p.date_to.isValid();
            if (dated)
                description += kBreak + QStringLiteral("%1 - %2").arg(day(p.date_from), day(p.date_to));
            if (p.unitPrice() > 0.0)
                description += kBreak + QStringLiteral("%1 %2 %3").arg(QStringLiteral("Preis:"),
                                                                        Html::escape(formatAmount(r, p.unitPrice())),
                                                                        QStringLiteral("pro Nacht"));
            // An amount of 3.0 shows as 3. Without an amount the nights of a dated position count:
            // 1 May to 4 May gives 3, and equal dates give 1. An undated one shows 0.
            qint64 quantity = p.amount() > 0.0 ? qint64(p.amount()) : 0;
            if (quantity == 0 && dated)
                quantity = std::max<qint64>(1, p.date_from.daysTo(p.date_to));
            html += row(description, p.people_count >= 1 ? QString::number(p.people_count) : QString(),
                        QString::number(quantity), cellMoney(p.unitPrice()), p.vat_rate, cellMoney(p.totalAmount()));
        }
    } else if (r.booking) {
        for (const Booking &b : InvoiceLineBuilder::bookingsOfGroup(r.store, *r.booking)) {
            // Works without a store as well: the room then gets the general name and the services
            // further down are left out.
            const Room *room = r.store ? r.store->reference().roomById(b.room_id) : nullptr;
            // Escaped once here and reused in the stay and service rows, which must not escape it
            // again.
            const QString name = room ? Html::escape(room->name) : QStringLiteral("Unterkunft");
            const int people = b.adults + b.children;
            const double vat = bookingRate(b);
            *running += b.totalPrice();
            // A stay over a change of season: one row per price.
            for (const Booking::StayPart &part : b.stayParts(b.totalPriceCents())) {
                // The parts are split from the booking's total, which is already in *running as a
                // whole, so adding them here would count the stay twice.
                const double night = Money::toEuros(part.nightCents);
                const QString description =
                    QStringLiteral("<span class='room-name'>%1</span>").arg(name) + personsLine(people) + kBreak
                    + QStringLiteral("%1 - %2").arg(day(part.from), day(part.to)) + kBreak
                    + QStringLiteral("%1 %2 %3").arg(QStringLiteral("Preis:"), Html::escape(formatAmount(r, night)),
                                                     QStringLiteral("pro Nacht"));
                html += row(description, QString::number(people), QString::number(part.nights), cellMoney(night), vat,
                            cellMoney(Money::toEuros(part.cents)));
            }
            if (!r.store)
                continue;
            // Services follow the rows of their own booking and repeat the room name, so with
            // several rooms it stays clear where each belongs. Unlike the stay parts, each adds
            // its own price to *running.
            for (const Service &s : InvoiceLineBuilder::billedServices(*r.store, b.id)) {
                *running += s.totalPrice();
                // The people cell stays empty for a service. The booking's rate is handed to
                // vatRateFor(), so a booking without a rate passes on the fallback.
                html += row(Html::escape(s.description) + QStringLiteral("<br>") + name, QString(),
                            QString::number(s.quantity), cellMoney(s.unitPrice()), s.vatRateFor(vat),
                            cellMoney(s.totalPrice()));
            }
        }
    }
    return html;
}

// Picks the first positive amount: the confirmation's own total, then the sum of the printed rows,
// then the booking's total. With no stored total, a stay of 240 and a service of 30 give 270.
double grandTotal(const Records &r, double running)
{
    if (r.confirmation->totalAmount() > 0.0)
        return r.confirmation->totalAmount();
    if (running > 0.0)
        return running;
    if (r.booking)
        return InvoiceLineBuilder::bookingTotal(r.store, *r.booking);
    return 0.0;
}

// Net, VAT and gross per rate of the stored positions, else of those the
// booking gives, whose missing rates take the rows' fallback so both agree.
QString breakdown(const Records &r)
{
    QList<ConfirmationPosition> positions = r.confirmation->positions;
    // Has to be settled before the next step fills the list, since an empty list is what tells the
    // two sources apart.
    const bool fromBooking = positions.isEmpty() && r.booking;
    if (fromBooking)
        positions = InvoiceLineBuilder::confirmationPositionsFromBooking(r.store, *r.booking);
    QList<InvoicePosition> lines;
    for (const ConfirmationPosition &p : positions) {
        // A stored position with rate 0 keeps it, just as its row in the table shows it. Only
        // positions derived from the booking get the fallback.
        const double vat = fromBooking && p.vat_rate <= 0.0 ? FallbackVatRate : p.vat_rate;
        lines << InvoicePosition(p.label, p.totalAmount(), vat, 1.0);
    }
    QList<InvoiceVat::RateShare> shares = InvoiceVat::byRate(lines);
    // Rates whose gross comes to nothing would only add a line of zeros. The comparison is on
    // whole cents, so no rounding remainder can keep one.
    shares.removeIf([](const InvoiceVat::RateShare &share) { return share.grossCents == 0; });
    return DocumentParts::vatTable(shares, DocumentParts::Amounts(r.store));
}

} // namespace

Records load(const DataStore *store, int confirmationId)
{
    Records r;
    r.store = store;
    const Confirmation *confirmation = store ? store->documents().confirmationById(confirmationId) : nullptr;
    // Without a store or with an unknown id the result holds no confirmation, and generate()
    // answers that with an empty string.
    if (!confirmation)
        return r;
    r.confirmation = *confirmation;
    // Stay and letter layout are found through ids in the confirmation, so they can be taken only
    // once it is known.
    r.takeStay(confirmation->booking_id);
    r.takeLetterLayout(confirmation->letter_layout_id);
    return r;
}

QString generate(const Records &r)
{
    // table(), grandTotal() and breakdown() use the confirmation without checking it; this test is
    // what allows that.
    if (!r.confirmation)
        return QString();
    const Confirmation &confirmation = *r.confirmation;
    const QVariantMap print = DocumentParts::settingsGroup(r.store, ModelData::PrintSettings);
    const Colours colours = coloursFor(r.dark);
    // Formats first and escapes second, so whatever the formatting puts around the number is
    // escaped as well.
    const auto cellMoney = [&r](double euros) { return Html::escape(formatAmount(r, euros)); };

    QString html = QStringLiteral("<html><head><style>") + styleSheet(print, colours)
                   + QStringLiteral("</style></head><body>");
    html += DocumentParts::logo(print);
    html += DocumentParts::senderBlock(DocumentParts::settingsGroup(r.store, ModelData::SenderSettings), true);
    // The RTF is stripped before escaping, because stripRtf() has to see the text as stored. An
    // empty header leaves no block behind, so its margin does not appear either.
    if (r.letterLayout && !r.letterLayout->header_text.isEmpty())
        html += QStringLiteral("<div class='header'>")
                + Html::escape(InvoiceDocumentHtml::stripRtf(r.letterLayout->header_text)) + QStringLiteral("</div>");
    // A confirmation brings no separate recipient name, hence the empty string. The guest is
    // passed as a pointer, null when the stay has none.
    html += DocumentParts::addressBlock(DocumentParts::recipientLines(QString(), confirmation.recipient_address,
                                                                      r.guest ? &*r.guest : nullptr,
                                                                      DocumentParts::houseCountry(r.store)));
    html += QStringLiteral("<div class='invoice-info'><p><strong>%1</strong> %2<br><strong>%3</strong> %4</p></div>")
                .arg(QStringLiteral("Bestätigungsnummer:"), Html::escape(confirmation.confirmation_number),
                     QStringLiteral("Bestätigungsdatum:"), day(confirmation.issue_date));
    html += DocumentParts::salutation(GuestGreeting::informal(r.guest ? &*r.guest : nullptr));
    // The confirmation's own opening text replaces the standard sentence completely. Being stored
    // text, it is escaped, while the fixed sentence goes in directly.
    html += QStringLiteral("<div class='intro-text'><p>%1</p></div>")
                .arg(confirmation.begin_string.isEmpty()
                         ? QStringLiteral("hiermit bestätigen wir Ihnen gerne die nachfolgende Buchung:")
                         : Html::escapeLines(confirmation.begin_string));
    html += QStringLiteral("<div class='section-title'>%1</div>").arg(QStringLiteral("Leistungen"));
    double running = 0.0;
    // Must run before grandTotal() and as its own statement, since it fills the sum that
    // grandTotal() reads.
    html += table(r, &running);
    // Completes the table that table() left open. The label spans the first five columns, which
    // puts the amount under the column of row totals.
    html += QStringLiteral("<tr class='total-row'><td colspan='5' style='text-align: right;'><strong>%1</strong></td>"
                           "<td class='col-total'><strong>%2</strong></td></tr></table>")
                .arg(QStringLiteral("Gesamtbetrag:"), cellMoney(grandTotal(r, running)));
    // Comes after the closing tag above, so the VAT table stands on its own and not inside the
    // line table.
    html += breakdown(r);
    html += QStringLiteral("<div class='payment-section'><p>%1</p></div>")
                .arg(confirmation.end_string.isEmpty()
                         ? QStringLiteral("Wir freuen uns auf Ihren Besuch und wünschen Ihnen eine angenehme Anreise.")
                         : Html::escapeLines(confirmation.end_string));
    // Follows the same steps as the header text, and is likewise left out without a layout or with
    // an empty footer.
    if (r.letterLayout && !r.letterLayout->footer_text.isEmpty())
        html += QStringLiteral("<div class='footer'>")
                + Html::escape(InvoiceDocumentHtml::stripRtf(r.letterLayout->footer_text)) + QStringLiteral("</div>");
    return html + QStringLiteral("</body></html>");
}

} // namespace ConfirmationDocumentHtml
