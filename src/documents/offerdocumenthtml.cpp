/*
 * Builds an offer as one complete HTML page from a Records value. load and around gather the
 * records, and generate then only reads them, so the same path serves stored and unsaved offers.
 * generate puts style sheet, sender, header, address, info box, validity notice, opening text,
 * table, closing text and footer in the order in which they are read. The helpers return finished
 * HTML, so text from records has to be escaped before it is joined in. The table takes its lines
 * from the offer's own positions or, if there are none, from the booking and its group.
 */
#include "documents/offerdocumenthtml.h"

#include "documents/invoicedocumenthtml.h"
#include "documents/invoicelinebuilder.h"
#include "documents/documentparts.h"
#include "foundation/html.h"
#include "foundation/money.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/documentrecords.h"
#include "model/guestservice.h"
#include "model/referencedata.h"

#include <algorithm>

namespace OfferDocumentHtml {

namespace {

using DocumentParts::day;
using DocumentParts::rate;

// coloursFor fills these by position, so a new or moved field needs the same change in both of its
// lists.
struct Colours {
    QString text, background, strong, light, muted, infoBox, validity, validityBar;
};

Colours coloursFor(bool dark)
{
    if (dark)
        return {"#e0e0e0", "#1e1e1e", "#e0e0e0", "#3e3e3e", "#999999", "#2d2d30", "#424242", "#ffb74d"};
    return {"#000000", "#ffffff", "#000000", "#dddddd", "#666666", "#e3f2fd", "#fff3cd", "#ffc107"};
}

QString styleSheet(const QVariantMap &print, const Colours &c)
{
    const DocumentParts::PrintType type(print);
    const int size = type.size;
    const int small = type.small;
    QString css = type.bodyCss(QStringLiteral("1.4"), c.text, c.background);
    // arg fills the lowest-numbered marker that is left, not the first one in the text. In the
    // footer rule below, %2 stands before %1, yet the first arg (small) still goes to %1.
    css += QStringLiteral(".header { margin-bottom: 25px; white-space: pre-line; font-size: %1pt; line-height: 1.3; }").arg(size);
    css += QStringLiteral(".address { margin: 0 0 15px 0; font-size: %1pt; line-height: 1.4; }").arg(size);
    css += QStringLiteral(".offer-info { margin: 0 0 12px 0; font-size: %1pt; line-height: 1.4; background-color: %2; padding: 15px; border-radius: 5px; }").arg(size).arg(c.infoBox);
    css += DocumentParts::linesTableCss(QStringLiteral("offer-table"), size, c.strong, c.light, 6, 5);
    css += QStringLiteral(".total-row { font-weight: bold; }");
    css += QStringLiteral(".total-row td { border-bottom: 1px solid %1; padding: 8px; }").arg(c.strong);
    css += QStringLiteral(".footer { margin-top: 25px; padding-top: 15px; border-top: 1px solid %2; font-size: %1pt; white-space: pre-line; line-height: 1.3; }").arg(small).arg(c.light);
    css += QStringLiteral(".sender-address { text-align: right; font-size: %1pt; margin-bottom: 10px; color: %2; }").arg(small).arg(c.muted);
    css += QStringLiteral(".validity { background-color: %1; padding: 10px; border-left: 4px solid %2; margin: 20px 0; }").arg(c.validity, c.validityBar);
    return css;
}

// The texts go in as they are, because a description may carry its own markup such as
// "<br><small>"; the caller escapes them. Just the tax rate is formatted here. The six cells have
// to match the head and the colspan of the total row in table.
QString row(const QString &description, const QString &people, const QString &quantity, const QString &price,
            double vat, const QString &total)
{
    const QString right = QStringLiteral("<td style='text-align: right;'>");
    return QStringLiteral("<tr><td>") + description + QStringLiteral("</td>") + right + people + QStringLiteral("</td>")
           + right + quantity + QStringLiteral("</td>") + right + price + QStringLiteral("</td>") + right + rate(vat)
           + QStringLiteral("</td>") + right + total + QStringLiteral("</td></tr>");
}

QString address(const Records &r)
{
    return DocumentParts::addressBlock(
        DocumentParts::recipientLines(QString(), r.offer->recipient_address, r.guest ? &*r.guest : nullptr,
                                      DocumentParts::houseCountry(r.store)));
}

QString infoBox(const Offer &offer)
{
    // Both values go in through one arg call, which replaces the markers in a single pass. A "%2"
    // inside an offer number is therefore left as text and does not swallow the date.
    QString html = QStringLiteral("<div class='offer-info'><p><strong>Angebotsnummer:</strong> %1<br>"
                                  "<strong>Angebotsdatum:</strong> %2<br>")
                       .arg(Html::escape(offer.offer_number), day(offer.issue_date));
    if (offer.valid_until.isValid())
        html += QStringLiteral("<strong>Gültig bis:</strong> %1<br>").arg(day(offer.valid_until));
    if (offer.is_accepted && offer.accepted_date.isValid())
        html += QStringLiteral("<strong>Angenommen am:</strong> %1<br>").arg(day(offer.accepted_date));
    return html + QStringLiteral("</p></div>");
}

QString validityNotice(const Offer &offer, const QDate &today)
{
    // An offer without an end date gets no notice at all, not even an empty box.
    if (!offer.valid_until.isValid())
        return QString();
    const QDate until = offer.valid_until.date();
    QString text;
    // The last day itself still counts as valid: until equal to today gives 0 days and "0 Tage".
    // One day ahead gives "1 Tag", and one day past gives the expired text.
    if (until < today) {
        text = QStringLiteral("<strong>Abgelaufen:</strong> Dieses Angebot ist seit dem %1 nicht mehr gültig.").arg(day(until));
    } else {
        const qint64 days = today.daysTo(until);
        text = QStringLiteral("<strong>Gültig bis:</strong> %1 (%2 Tag%3)")
                   .arg(day(until)).arg(days).arg(days == 1 ? QString() : QStringLiteral("e"));
    }
    return QStringLiteral("<div class='validity'>") + text + QStringLiteral("</div>");
}

// Rows and total come from the same pass: running grows along with the rows, so the total matches
// the amounts above it. The offer's own positions take precedence; the booking is read only when
// there are none. With neither, the table has just its head and the total row.
QString table(const Records &r)
{
    const Offer &offer = *r.offer;
    // 19.0 applies only when the setting is absent. The booking branch uses this rate; the offer's
    // positions carry their own.
    const double defaultRate = DocumentParts::settingsGroup(r.store, ModelData::InvoiceSettings).value(QStringLiteral("default_vat_rate"), 19.0).toDouble();
    // The formatted amount is escaped here, once for all the cells, since row inserts it
    // unchanged.
    const auto money = [&r](double euros) { return Html::escape(formatAmount(r, euros)); };
    QString html = QStringLiteral("<table class='offer-table'><tr><th>Bezeichnung</th>"
                                  "<th style='text-align: right;'>Personen</th>"
                                  "<th style='text-align: right;'>Menge</th>"
                                  "<th style='text-align: right;'>Einzelpreis</th>"
                                  "<th style='text-align: right;'>Mwst.</th>"
                                  "<th style='text-align: right;'>Gesamt</th></tr>");
    double running = 0.0;
    if (!offer.positions.isEmpty()) {
        for (const OfferPosition &p : offer.positions) {
            running += p.totalAmount();
            QString description = Html::escape(p.label);
            if (!p.room_name.isEmpty())
                description += QStringLiteral("<br><small>%1</small>").arg(Html::escape(p.room_name));
            if (p.date_from.isValid() && p.date_to.isValid())
                description += QStringLiteral("<br><small>%1 bis %2</small>").arg(day(p.date_from), day(p.date_to));
            // An amount of zero or less leaves the cell blank instead of printing "0,00"; 2.5 is
            // printed as "2,50".
            const QString quantity = p.amount() > 0.0
                                         ? QString::number(p.amount(), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','))
                                         : QString();
            html += row(description, p.people_count >= 1 ? QString::number(p.people_count) : QString(), quantity,
                        money(p.unitPrice()), p.vat_rate, money(p.totalAmount()));
        }
    } else if (r.booking) {
        for (const Booking &b : InvoiceLineBuilder::bookingsOfGroup(r.store, *r.booking)) {
            const Room *room = r.store ? r.store->reference().roomById(b.room_id) : nullptr;
            // A booking rate of 0 counts as not set and takes the default rate.
            const double vat = b.vat_rate > 0.0 ? b.vat_rate : defaultRate;
            // The price is added once per booking, outside the loop over its parts. Adding it
            // inside would count a stay over two seasons twice.
            running += b.totalPrice();
            // A stay over a change of season: one row per price.
            for (const Booking::StayPart &part : b.stayParts(b.totalPriceCents())) {
                const QString description =
                    (room ? Html::escape(room->name) : QStringLiteral("Unterkunft"))
                    + QStringLiteral("<br><small>%1 bis %2</small>").arg(day(part.from), day(part.to));
                html += row(description, QString::number(b.adults + b.children), QString::number(part.nights),
                            money(Money::toEuros(part.nightCents)), vat, money(Money::toEuros(part.cents)));
            }
            // billedServices needs a real store, so without one the bookings are listed without
            // their services.
            if (!r.store)
                continue;
            for (const Service &s : InvoiceLineBuilder::billedServices(*r.store, b.id)) {
                running += s.totalPrice();
                QString serviceText = Html::escape(s.description);
                if (room)
                    serviceText += QStringLiteral("<br><small>%1</small>").arg(Html::escape(room->name));
                html += row(serviceText, QString(), QString::number(s.quantity), money(s.unitPrice()),
                            s.vatRateFor(defaultRate), money(s.totalPrice()));
            }
        }
    }
    // The label spans the first five of the six columns, which puts the sum under "Gesamt". When
    // the lines add up to zero or less, or there are none, the total stored with the offer is
    // printed instead.
    html += QStringLiteral("<tr class='total-row'><td colspan='5' style='text-align: right;'><strong>Gesamtbetrag:</strong></td>"
                           "<td style='text-align: right;'><strong>%1</strong></td></tr></table>")
                .arg(money(running > 0.0 ? running : offer.totalAmount()));
    return html;
}

} // namespace

// The offer is copied into the records, so the caller's object may change or go away afterwards.
// The store is not copied and has to stay alive while the records are in use. It is set first
// because the two calls below get nothing but an id to look up.
Records around(const DataStore *store, const Offer &offer)
{
    Records r;
    r.store = store;
    r.offer = offer;
    r.takeStay(offer.booking_id);
    r.takeLetterLayout(offer.letter_layout_id);
    return r;
}

Records load(const DataStore *store, int offerId)
{
    // The store is tested before documents() is called on it. A missing store and an unknown id
    // both reach the helper as a null offer.
    return recordsOfStored<Records>(store, store ? store->documents().offerById(offerId) : nullptr, &around);
}

// The date comes in as a parameter, so the validity notice can be produced for a chosen day.
QString generate(const Records &r, const QDate &today)
{
    if (!r.offer)
        return QString();
    const Offer &offer = *r.offer;
    const QVariantMap print = DocumentParts::settingsGroup(r.store, ModelData::PrintSettings);
    QString html = QStringLiteral("<html><head><style>") + styleSheet(print, coloursFor(r.dark))
                   + QStringLiteral("</style></head><body>");
    html += DocumentParts::senderBlock(DocumentParts::settingsGroup(r.store, ModelData::SenderSettings), false);
    // A header text from the layout replaces the "Angebot" title; it is not added to it. The RTF
    // is stripped before escaping, so that a "<" left in the plain text is shown and not read as a
    // tag.
    if (r.letterLayout && !r.letterLayout->header_text.isEmpty())
        html += QStringLiteral("<div class='header'>")
                + Html::escape(InvoiceDocumentHtml::stripRtf(r.letterLayout->header_text)) + QStringLiteral("</div>");
    else
        html += QStringLiteral("<div class='header'><h1>Angebot</h1></div>");
    html += address(r);
    html += infoBox(offer);
    html += validityNotice(offer, today);
    // Salutation and introduction before the table, the rest after it.
    const DocumentParts::LetterTexts stored = DocumentParts::splitNotes(offer.notes);
    // The first part of the notes is used only when the offer has neither an opening nor a closing
    // text of its own. An offer with just a closing text gets the standard sentence here.
    QString before = offer.begin_string;
    if (before.isEmpty() && offer.end_string.isEmpty())
        before = stored.beforeTable;
    html += QStringLiteral("<p>%1</p>").arg(before.isEmpty()
                                                ? QStringLiteral("hiermit erhalten Sie von uns das nachfolgende Angebot:")
                                                : Html::escapeLines(before));
    html += QStringLiteral("<h2>Angebotene Leistungen</h2>");
    html += table(r);
    // One closing text at most is printed. The offer's own comes first. With no own texts at all
    // it is the second part of the notes, and with just an opening text it is the whole notes,
    // which were not used before the table in that case.
    if (!offer.end_string.isEmpty())
        html += QStringLiteral("<p>") + Html::escapeLines(offer.end_string) + QStringLiteral("</p>");
    else if (offer.begin_string.isEmpty() && !stored.afterTable.isEmpty())
        html += QStringLiteral("<p>") + Html::escapeLines(stored.afterTable) + QStringLiteral("</p>");
    else if (!offer.begin_string.isEmpty() && !offer.notes.isEmpty())
        html += QStringLiteral("<p>") + Html::escapeLines(offer.notes) + QStringLiteral("</p>");
    if (r.letterLayout && !r.letterLayout->footer_text.isEmpty())
        html += QStringLiteral("<div class='footer'>")
                + Html::escape(InvoiceDocumentHtml::stripRtf(r.letterLayout->footer_text)) + QStringLiteral("</div>");
    return html + QStringLiteral("</body></html>");
}

} // namespace OfferDocumentHtml
