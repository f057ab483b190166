#include "documents/invoicedocumenthtml.h"

#include "documents/currencyformat.h"
#include "documents/documentfont.h"
#include "documents/invoicelinebuilder.h"
#include "documents/letterdocumentparts.h"
#include "documents/qrbillslip.h"
#include "foundation/html.h"
#include "foundation/money.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/documentrecords.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/invoicevat.h"
#include "model/referencedata.h"

#include <QPair>
#include <QStringList>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace InvoiceDocumentHtml {

namespace {

struct Colours {
    QString text, background, strong, light, muted, downPayment;
};

Colours coloursFor(bool dark)
{
    if (dark)
        return {"#e0e0e0", "#1e1e1e", "#e0e0e0", "#3e3e3e", "#999999", "#8B0000"};
    return {"#000000", "#ffffff", "#000000", "#dddddd", "#666666", "#ff0000"};
}

QVariantMap group(const DataStore *store, ModelData::SettingsGroup which)
{
    return store ? store->settings(which) : QVariantMap();
}

QString esc(const QString &text)
{
    return Html::escape(text);
}

using LetterDocumentParts::rate;

template<typename Day>
QString date(const Day &value)
{
    return LetterDocumentParts::day(value);
}

QString styleSheet(const QVariantMap &print, const Colours &c)
{
    const int size = print.value(QStringLiteral("font_size"), 11).toInt();
    const int small = std::max(8, size - 2);
    const QString family = print.value(QStringLiteral("font_family"), QStringLiteral("Arial")).toString();
    const int margin = print.value(QStringLiteral("margin"), 20).toInt();
    // Qt reads a line height as a share of the face's own line spacing
    // (1.15 em for Liberation Sans), so 1.1 sets lines about 1.25 em apart:
    // with the close table rows, a stay of eight lines, its totals, the
    // payment request and the bank details share one page.
    QString css;
    css += QStringLiteral("body { font-family: %1; font-size: %2pt; line-height: 1.1; margin: 0; padding: %3px; color: %4; background-color: %5; }")
               .arg(DocumentFont::css(family)).arg(size).arg(margin).arg(c.text, c.background);
    for (const char *rule : {".header { margin-bottom: 25px; white-space: pre-line; font-size: %1pt; line-height: 1.05; }",
                             ".address { margin: 0 0 15px 0; font-size: %1pt; line-height: 1.1; }",
                             ".invoice-info { margin: 0 0 12px 0; font-size: %1pt; line-height: 1.1; }",
                             ".salutation { margin: 0 0 6px 0; font-size: %1pt; line-height: 1.1; }",
                             ".intro-text { margin: 0 0 15px 0; font-size: %1pt; line-height: 1.1; }"})
        css += QString::fromUtf8(rule).arg(size);
    css += QStringLiteral(".section-title { font-weight: bold; font-size: %1pt; margin: 0 0 6px 0; padding-bottom: 3px; border-bottom: 1px solid %2; }").arg(size).arg(c.strong);
    for (const QString &table : {QStringLiteral("invoice-table"), QStringLiteral("downpayment-table")}) {
        const bool invoiceTable = table == QLatin1String("invoice-table");
        css += QStringLiteral(".%1 { width: 100%; border-collapse: separate; border-spacing: 0; margin: 0 0 12px 0; }").arg(table);
        if (invoiceTable) {
            css += QStringLiteral(".invoice-table th { padding: 4px 8px; text-align: right; border: none; border-bottom: 1px solid %2; font-weight: bold; font-size: %1pt; white-space: nowrap; }").arg(size).arg(c.strong);
            css += QStringLiteral(".invoice-table th:first-child { text-align: left; }");
            css += QStringLiteral(".invoice-table td { padding: 3px 8px; border: none; border-bottom: 1px solid %2; font-size: %1pt; vertical-align: top; text-align: right; }").arg(size).arg(c.light);
            css += QStringLiteral(".invoice-table td:first-child { text-align: left; }");
            css += QStringLiteral(".invoice-table .col-desc { width: auto; min-width: 200px; text-align: left; }"
                                  ".invoice-table .col-people { width: 60px; text-align: right; }"
                                  ".invoice-table .col-qty { width: 60px; text-align: right; }"
                                  ".invoice-table .col-price { width: 90px; text-align: right; }"
                                  ".invoice-table .col-vat { width: 70px; text-align: right; }"
                                  ".invoice-table .col-total { width: 100px; text-align: right; }");
        } else {
            css += QStringLiteral(".downpayment-table th { padding: 4px 8px; text-align: right; border: none; border-bottom: 1px solid %2; font-weight: bold; font-size: %1pt; white-space: nowrap; }").arg(size).arg(c.strong);
            css += QStringLiteral(".downpayment-table th:first-child { text-align: left; }");
            css += QStringLiteral(".downpayment-table td { padding: 3px 8px; border: none; border-bottom: 1px solid %2; font-size: %1pt; text-align: right; }").arg(size).arg(c.light);
            css += QStringLiteral(".downpayment-table td:first-child { text-align: left; }"
                                  ".downpayment-table .col-desc { width: auto; min-width: 300px; text-align: left; }"
                                  ".downpayment-table .col-vat { width: 80px; text-align: right; }"
                                  ".downpayment-table .col-total { width: 100px; text-align: right; }");
        }
    }
    css += QStringLiteral(".downpayment-row { background-color: %1; font-weight: bold; }").arg(c.downPayment);
    css += QStringLiteral(".downpayment-row td { background-color: %2; color: %1 !important; padding: 6px 8px; }").arg(c.text, c.downPayment);
    css += QStringLiteral(".total-row { font-weight: bold; }");
    css += QStringLiteral(".total-row td { border-bottom: 1px solid %1; padding: 8px; }").arg(c.strong);
    css += QStringLiteral(".invoice-total { margin: 0 0 10px 0; font-size: %1pt; line-height: 1.1; }").arg(size);
    css += QStringLiteral(".vat-breakdown { margin: 0 0 15px 0; font-size: %1pt; line-height: 1.1; }").arg(size);
    css += QStringLiteral(".vat-breakdown-title { margin: 0 0 4px 0; }.vat-breakdown-line { margin: 0; }");
    css += QStringLiteral(".payment-section { margin-top: 15px; padding-top: 12px; border-top: 1px solid %1; }").arg(c.light);
    css += QStringLiteral(".footer { margin-top: 25px; padding-top: 15px; border-top: 1px solid %2; font-size: %1pt; white-space: pre-line; line-height: 1.05; }").arg(small).arg(c.light);
    css += QStringLiteral(".room-name { font-weight: bold; display: block; margin-bottom: 2px; }");
    css += QStringLiteral("p { margin: 0 0 4px 0; font-size: %1pt; line-height: 1.1; }").arg(size);
    css += QStringLiteral(".logo { max-width: 200px; max-height: 80px; margin-bottom: 15px; }");
    css += QStringLiteral(".sender-address { text-align: right; font-size: %1pt; margin-bottom: 10px; color: %2; }").arg(small).arg(c.muted);
    return css;
}

QString senderLine(const Records &r)
{
    if (!r.store)
        return QString();
    const QString lines = LetterDocumentParts::senderLines(group(r.store, ModelData::SenderSettings), true);
    return lines.isEmpty() ? QString() : QStringLiteral("<div class='sender-address'>%1</div>").arg(lines);
}

QString greeting(const Records &r)
{
    if (r.invoiceTemplate && !r.invoiceTemplate->salutation.isEmpty())
        return esc(r.invoiceTemplate->salutation);
    return LetterDocumentParts::greeting(r.guest ? &*r.guest : nullptr);
}

QString cell(const char *column, const QString &content)
{
    return QStringLiteral("<td class='%1'>%2</td>").arg(QLatin1String(column), content);
}

const QString kBreak = QStringLiteral("<br style='line-height: 1.8;'>");

QString row(const QString &description, const QString &people, const QString &quantity, const QString &price,
            const QString &vat, const QString &total)
{
    return QStringLiteral("<tr>") + cell("col-desc", description) + cell("col-people", people)
           + cell("col-qty", quantity) + cell("col-price", price) + cell("col-vat", vat + QStringLiteral("%"))
           + cell("col-total", total) + QStringLiteral("</tr>");
}

// Net, VAT and gross of every rate, negative lines included.
QString breakdown(const Records &r, const QList<InvoiceVat::RateShare> &shares)
{
    QString html = QStringLiteral("<div class='vat-breakdown'><p class='vat-breakdown-title'>%1</p>")
                       .arg(QStringLiteral("Der Rechnungsbetrag setzt sich wie folgt zusammen:"));
    for (const InvoiceVat::RateShare &share : shares) {
        html += QStringLiteral("<p class='vat-breakdown-line'>%1% Mwst. %2 Gesamt (netto) %3 Gesamt (brutto) %4</p>")
                    .arg(rate(share.rate), formatAmount(r, Money::toEuros(share.vatCents)),
                         formatAmount(r, Money::toEuros(share.netCents())),
                         formatAmount(r, Money::toEuros(share.grossCents)));
    }
    return html + QStringLiteral("</div>");
}

// The lines the VAT is taken from: the invoice's own (an older down
// payment that lists the stay with its own total shares that total out);
// for an invoice without lines the stay and services the document lists,
// or for a down payment its total at the stay's rate.
QList<InvoicePosition> vatLines(const Records &r)
{
    const Invoice &invoice = *r.invoice;
    if (!invoice.positions.isEmpty()) {
        qint64 sum = 0;
        for (const InvoicePosition &line : invoice.positions)
            sum += line.total_amount;
        if (invoice.is_down_payment && std::abs(sum - invoice.total_amount) > 1)
            return InvoiceVat::scaledTo(invoice.positions, invoice.total_amount);
        return invoice.positions;
    }
    if (!invoice.is_down_payment && r.booking && r.store)
        return InvoiceLineBuilder::fromBooking(r.store, *r.booking);
    const double stayRate = r.booking ? InvoiceLineBuilder::vatRateOf(&*r.booking, 7.0) : 7.0;
    return {InvoicePosition(QString(), invoice.totalAmount(), stayRate, 1.0)};
}

double stayGross(const Records &r)
{
    if (!r.booking)
        return r.invoice->totalAmount();
    const Booking &b = *r.booking;
    if (r.store && b.group_id > 0) {
        double sum = 0.0;
        for (const Booking &member : r.store->bookingService().bookingsInGroup(b.group_id))
            sum += member.totalPrice() + r.store->invoicing().extrasTotalForBooking(member.id);
        return sum;
    }
    return b.totalPrice() + (r.store ? r.store->invoicing().extrasTotalForBooking(b.id) : 0.0);
}

QString downPaymentBlock(const Records &r, const QList<InvoiceVat::RateShare> &shares)
{
    const Invoice &invoice = *r.invoice;
    const auto cellMoney = [&r](double euros) { return formatAmount(r, euros); };
    QString html = QStringLiteral("<div class='section-title'>%1</div>").arg(QStringLiteral("Anzahlungen"));
    html += QStringLiteral("<table class='downpayment-table'><tr><th class='col-desc'></th>"
                           "<th class='col-vat' style='text-align: right;'>Mwst.</th>"
                           "<th class='col-total'>Gesamt</th></tr>");
    const double gross = stayGross(r);
    const int percent = gross <= 0.0 ? 0 : int(std::round(invoice.totalAmount() / gross * 100.0));
    QString description = QStringLiteral("Anzahlung von %1 Prozent des Gesamtbetrages").arg(percent);
    if (invoice.due_date.isValid())
        description += QStringLiteral(" %1 %2").arg(QStringLiteral("fällig am"), date(invoice.due_date));
    // A down payment drawn from items of several rates is billed per rate.
    for (const InvoiceVat::RateShare &share : shares) {
        html += QStringLiteral("<tr class='downpayment-row'>") + cell("col-desc", description)
                + cell("col-vat", rate(share.rate) + QStringLiteral("%"))
                + cell("col-total", cellMoney(Money::toEuros(share.grossCents))) + QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    html += QStringLiteral("<div class='invoice-total'><p><strong>%1</strong> %2</p></div>")
                .arg(QStringLiteral("Rechnungsbetrag (inkl. Mwst.):"), cellMoney(invoice.totalAmount()));
    return html + breakdown(r, shares);
}

QString servicesTable(const Records &r)
{
    const Invoice &invoice = *r.invoice;
    const auto cellMoney = [&r](double euros) { return formatAmount(r, euros); };
    QString html = QStringLiteral("<div class='section-title'>%1</div>").arg(QStringLiteral("Leistungen"));
    html += QStringLiteral("<table class='invoice-table'><tr><th class='col-desc'></th>"
                           "<th class='col-people'>Pers.</th><th class='col-qty'>Menge</th>"
                           "<th class='col-price'>E-Preis</th><th class='col-vat'>Mwst.</th>"
                           "<th class='col-total'>Gesamt</th></tr>");
    double running = 0.0;
    if (!invoice.positions.isEmpty()) {
        for (const InvoicePosition &p : invoice.positions) {
            running += p.totalAmount();
            QString description = QStringLiteral("<span class='room-name'>%1</span>").arg(esc(p.label));
            if (p.people_count > 0)
                description += kBreak + QStringLiteral("für %1 %2").arg(p.people_count)
                                            .arg(p.people_count == 1 ? QStringLiteral("Person") : QStringLiteral("Personen"));
            const bool dated = p.date_from.isValid() && p.date_to.isValid();
            if (dated)
                description += kBreak + QStringLiteral("%1 - %2").arg(date(p.date_from), date(p.date_to));
            int quantity = std::max(0, p.amount);
            if (quantity == 0 && dated)
                quantity = std::max<qint64>(1, p.date_from.daysTo(p.date_to));
            // "pro Nacht" only where the line counts the nights of its dates;
            // a line billing a whole stay as one unit names no night price.
            if (p.unitPrice() > 0.0 && dated && quantity == p.date_from.daysTo(p.date_to))
                description += kBreak + QStringLiteral("Preis: %1 pro Nacht").arg(esc(formatAmount(r, p.unitPrice())));
            html += row(description, p.people_count >= 1 ? QString::number(p.people_count) : QString(),
                        QString::number(quantity), cellMoney(p.unitPrice()), rate(p.vat_rate), cellMoney(p.totalAmount()));
        }
    } else if (r.booking) {
        QList<Booking> bookings{*r.booking};
        if (r.store && r.booking->group_id > 0) {
            bookings.clear();
            for (const Booking &member : r.store->bookingService().bookingsInGroup(r.booking->group_id)) {
                if (const Booking *found = r.store->bookingService().bookingById(member.id))
                    bookings << *found;
            }
        }
        for (const Booking &b : bookings) {
            const Room *room = r.store ? r.store->reference().roomById(b.room_id) : nullptr;
            const QString label = room ? esc(room->name) : QStringLiteral("Unterkunft");
            const int people = b.adults + b.children;
            const double bookingRate = InvoiceLineBuilder::vatRateOf(&b, 7.0);
            running += b.totalPrice();
            const QString description = QStringLiteral("<span class='room-name'>%1</span>").arg(label) + kBreak
                                        + QStringLiteral("für %1 %2").arg(people).arg(people < 2 ? QStringLiteral("Person") : QStringLiteral("Personen"))
                                        + kBreak + QStringLiteral("%1 - %2").arg(date(b.start_date), date(b.end_date))
                                        + kBreak + QStringLiteral("Preis: %1 pro Nacht").arg(esc(formatAmount(r, b.pricePerNight())));
            html += row(description, QString::number(people), QString::number(b.nights()), cellMoney(b.pricePerNight()),
                        rate(bookingRate), cellMoney(b.totalPrice()));
            if (!r.store)
                continue;
            for (const Service &s : r.store->records().servicesForBooking(b.id)) {
                if (s.category == QLatin1String("accommodation") || s.category == QLatin1String("tax"))
                    continue;
                const double serviceRate = s.vatRateFor(bookingRate);
                running += s.totalPrice();
                html += row(esc(s.description) + QStringLiteral("<br>") + label, QString(), QString::number(s.quantity),
                            cellMoney(s.unitPrice()), rate(serviceRate), cellMoney(s.totalPrice()));
            }
        }
    }
    if (invoice.is_down_payment) {
        html += QStringLiteral("<tr class='total-row'><td colspan='5' style='text-align: right; border-bottom: none;'>%1</td>"
                               "<td class='col-total' style='border-bottom: none;'>%2</td></tr>")
                    .arg(QStringLiteral("Gesamtpreis der Leistungen:"), cellMoney(running));
        html += QStringLiteral("<tr class='total-row'><td colspan='5' style='text-align: right;'><strong>%1</strong></td>"
                               "<td class='col-total'><strong>%2</strong></td></tr>")
                    .arg(QStringLiteral("Zu zahlende Anzahlung (inkl. Mwst.):"), cellMoney(invoice.totalAmount()));
    } else {
        html += QStringLiteral("<tr class='total-row'><td colspan='5' style='text-align: right;'><strong>%1</strong></td>"
                               "<td class='col-total'><strong>%2</strong></td></tr>")
                    .arg(QStringLiteral("Summe (inkl. Mwst.):"), cellMoney(invoice.totalAmount()));
    }
    return html + QStringLiteral("</table>");
}

// The name and address stored with the invoice, else the guest's.
QString recipientBlock(const Records &r)
{
    const Invoice &invoice = *r.invoice;
    if (invoice.recipient_name.trimmed().isEmpty() && invoice.recipient_address.trimmed().isEmpty())
        return LetterDocumentParts::guestAddress(r.guest ? &*r.guest : nullptr);
    QString lines;
    for (const QString &part : {invoice.recipient_name.trimmed(), invoice.recipient_address.trimmed()}) {
        if (!part.isEmpty())
            lines += Html::escapeLines(part) + QStringLiteral("<br>");
    }
    return QStringLiteral("<div class='address'><p>%1</p></div>").arg(lines);
}

// First arrival to last departure of the billed stays: the booking (or its
// group), else the dates of the lines.
QPair<QDate, QDate> stayPeriod(const Records &r)
{
    QDate from;
    QDate to;
    const auto widen = [&from, &to](const QDate &start, const QDate &end) {
        if (!start.isValid() || !end.isValid())
            return;
        if (!from.isValid() || start < from)
            from = start;
        if (!to.isValid() || end > to)
            to = end;
    };
    if (r.booking) {
        QList<Booking> bookings{*r.booking};
        if (r.store && r.booking->group_id > 0)
            bookings = InvoiceLineBuilder::bookingsOfGroup(r.store, *r.booking);
        for (const Booking &b : bookings)
            widen(b.start_date.date(), b.end_date.date());
    }
    if (!from.isValid()) {
        for (const InvoicePosition &p : r.invoice->positions)
            widen(p.date_from, p.date_to);
    }
    return {from, to};
}

QString bankDetails(const QVariantMap &settings)
{
    if (!settings.value(QStringLiteral("show_bank_details"), true).toBool())
        return QString();
    return settings.value(QStringLiteral("bank_details")).toString().trimmed();
}

// Total, paid and still to pay where a payment is recorded, and what the
// guest is asked to transfer: only the open rest, to the account below
// only when the account is printed.
QString paymentRequest(const Records &r, const QString &bank)
{
    const Invoice &invoice = *r.invoice;
    const double total = invoice.totalAmount();
    const double paid = invoice.paidAmount();
    const double open = std::max(0.0, total - paid);
    const bool settled = invoice.is_paid || (total > 0.0 && open < 0.005);
    QString html;
    if (paid >= 0.005) {
        html += QStringLiteral("<table class='payment-summary' cellspacing='0' cellpadding='2'>");
        const auto line = [&r](const QString &label, double euros, bool strong) {
            const QString amount = esc(formatAmount(r, euros));
            return QStringLiteral("<tr><td>%1</td><td style='text-align: right; padding-left: 20px;'>%2</td></tr>")
                .arg(strong ? QStringLiteral("<strong>%1</strong>").arg(label) : label,
                     strong ? QStringLiteral("<strong>%1</strong>").arg(amount) : amount);
        };
        html += line(QStringLiteral("Rechnungsbetrag:"), total, false);
        html += line(QStringLiteral("Bereits bezahlt:"), paid, false);
        html += line(QStringLiteral("Noch zu zahlen:"), open, true);
        html += QStringLiteral("</table>");
    }
    if (settled) {
        html += QStringLiteral("<p>%1</p>").arg(QStringLiteral("Der Rechnungsbetrag ist vollständig bezahlt."));
        return html;
    }
    if (invoice.due_date.isValid()) {
        const QString what = paid >= 0.005
                                 ? QStringLiteral("Bitte überweisen Sie den offenen Betrag von %1").arg(esc(formatAmount(r, open)))
                                 : QStringLiteral("Bitte überweisen Sie den Rechnungsbetrag von %1").arg(esc(formatAmount(r, open)));
        html += QStringLiteral("<p>%1 bis zum %2%3</p>")
                    .arg(what, date(invoice.due_date),
                         bank.isEmpty() ? QStringLiteral(".") : QStringLiteral(" auf das unten angegebene Konto."));
    } else if (r.invoiceTemplate && !r.invoiceTemplate->payment_terms_string.isEmpty()) {
        html += QStringLiteral("<p>%1</p>").arg(Html::escapeLines(r.invoiceTemplate->payment_terms_string));
    }
    return html;
}

} // namespace

Records load(const DataStore *store, int invoiceId)
{
    const Invoice *invoice = store ? store->invoicing().invoiceById(invoiceId) : nullptr;
    if (!invoice) {
        Records none;
        none.store = store;
        return none;
    }
    return forInvoice(store, *invoice);
}

Records forInvoice(const DataStore *store, const Invoice &draft)
{
    Records r;
    r.store = store;
    r.invoice = draft;
    const Invoice *invoice = &draft;
    if (!store)
        return r;
    const InvoiceTemplate *found = invoice->template_id > 0 ? store->documents().invoiceTemplateById(invoice->template_id)
                                                            : nullptr;
    if (!found)
        found = store->documents().activeInvoiceTemplate();
    if (found) {
        r.invoiceTemplate = *found;
        if (!found->letter_layout_id.isEmpty()) {
            if (const LetterLayout *layout = store->reference().letterLayoutById(found->letter_layout_id))
                r.letterLayout = *layout;
        }
    }
    if (const Booking *booking = store->bookingService().bookingById(invoice->booking_id)) {
        r.booking = *booking;
        if (const Guest *guest = store->guestService().guestById(booking->guest_id))
            r.guest = *guest;
        if (const Room *room = store->reference().roomById(booking->room_id))
            r.room = *room;
    }
    return r;
}

QString formatAmount(const Records &records, double euros)
{
    const CurrencyFormat format = CurrencyFormat::fromDataStore(records.store);
    const QString code = records.invoice ? records.invoice->currency_code.trimmed() : QString();
    return code.isEmpty() ? format.format(euros) : format.formatWithCode(euros, code);
}

QString stripRtf(const QString &text)
{
    QString result = text;
    if (result.startsWith(QLatin1String("{\\rtf"))) {
        const qsizetype at = result.indexOf(QLatin1String("\\uc0"));
        if (at > 0)
            result = result.mid(at + 4);
    }
    static const QRegularExpression ControlWord(QStringLiteral("\\\\[a-z]+[0-9]*\\s?"));
    result.remove(ControlWord);
    result.remove(QLatin1Char('{')).remove(QLatin1Char('}')).remove(QLatin1Char('\\'));
    return result.trimmed();
}

QString generate(const Records &r)
{
    if (!r.invoice)
        return QString();
    const Invoice &invoice = *r.invoice;
    const QVariantMap print = group(r.store, ModelData::PrintSettings);
    const QVariantMap settings = group(r.store, ModelData::InvoiceSettings);
    const Colours colours = coloursFor(r.dark);

    QString html = QStringLiteral("<html><head><style>") + styleSheet(print, colours)
                   + QStringLiteral("</style></head><body>");
    html += LetterDocumentParts::logo(print);
    html += senderLine(r);
    if (r.letterLayout && !r.letterLayout->header_text.isEmpty())
        html += QStringLiteral("<div class='header'>") + esc(stripRtf(r.letterLayout->header_text)) + QStringLiteral("</div>");
    html += recipientBlock(r);

    // Number, date and the period of the stay are what an invoice must state.
    html += QStringLiteral("<div class='invoice-info'><p>");
    QStringList info;
    if (settings.value(QStringLiteral("show_invoice_number"), true).toBool())
        info << QStringLiteral("<strong>%1</strong> %2")
                    .arg(QStringLiteral("Rechnungsnummer:"),
                         esc(r.draft ? QStringLiteral("%1 (Entwurf)").arg(invoice.invoice_number) : invoice.invoice_number));
    if (settings.value(QStringLiteral("show_invoice_date"), true).toBool())
        info << QStringLiteral("<strong>%1</strong> %2").arg(QStringLiteral("Rechnungsdatum:"), date(invoice.issue_date));
    const QPair<QDate, QDate> stay = stayPeriod(r);
    if (stay.first.isValid())
        info << QStringLiteral("<strong>%1</strong> %2 – %3")
                    .arg(QStringLiteral("Leistungszeitraum:"), date(stay.first), date(stay.second));
    html += info.join(QStringLiteral("<br>")) + QStringLiteral("</p></div>");

    html += QStringLiteral("<div class='salutation'><p>%1</p></div>").arg(greeting(r));
    QString intro;
    if (!invoice.is_down_payment) {
        if (r.invoiceTemplate && !r.invoiceTemplate->begin_string.isEmpty())
            intro = r.invoiceTemplate->begin_string;
        else
            intro = invoice.notes;
    }
    html += QStringLiteral("<div class='intro-text'><p>%1</p></div>").arg(Html::escapeLines(intro));

    // A German invoice states the VAT per rate of what it bills; deduction
    // lines of down payments take their VAT back.
    const QList<InvoiceVat::RateShare> shares = InvoiceVat::byRate(vatLines(r));
    if (invoice.is_down_payment)
        html += downPaymentBlock(r, shares);
    html += servicesTable(r);
    if (!invoice.is_down_payment && !shares.isEmpty())
        html += breakdown(r, shares);

    // The payment request and the account it names share one table row,
    // which the printer never cuts between two pages.
    const QString bank = bankDetails(settings);
    html += QStringLiteral("<table class='payment-block' width='100%' cellspacing='0' cellpadding='0'><tr><td>");
    html += QStringLiteral("<div class='payment-section'>");
    html += paymentRequest(r, bank);
    const QString footer = settings.value(QStringLiteral("invoice_footer")).toString();
    if (!footer.isEmpty())
        html += QStringLiteral("<p style='margin-top: 8px;'>%1</p>").arg(Html::escapeLines(footer));
    html += QStringLiteral("<p style='margin-top: 8px;'>%1</p>")
                .arg(r.invoiceTemplate ? Html::escapeLines(r.invoiceTemplate->end_string) : QString());
    html += QStringLiteral("</div>");

    if (!bank.isEmpty())
        html += QStringLiteral("<div class='footer'><p><strong>%1</strong></p>%2</div>")
                    .arg(QStringLiteral("Bankverbindung:"), Html::escapeLines(bank));
    html += QStringLiteral("</td></tr></table>");
    if (r.letterLayout && !r.letterLayout->footer_text.isEmpty())
        html += QStringLiteral("<div class='footer'>") + esc(stripRtf(r.letterLayout->footer_text)) + QStringLiteral("</div>");
    // With a Swiss account in the sender settings, an open invoice carries
    // the QR-bill; the printer sets it at the foot of the last page.
    const QVariantMap sender = group(r.store, ModelData::SenderSettings);
    if (!invoice.is_paid && SwissQrBill::isSwissIban(sender.value(QStringLiteral("qr_iban")).toString())) {
        const QString slip = QrBillSlip::html(QrBillSlip::billFor(sender, invoice, r.guest ? &*r.guest : nullptr));
        if (!slip.isEmpty())
            html += QStringLiteral("<div class='qr-bill-slip'>") + slip + QStringLiteral("</div>");
    }
    return html + QStringLiteral("</body></html>");
}

} // namespace InvoiceDocumentHtml
