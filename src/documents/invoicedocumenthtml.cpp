/*
 * Builds the whole invoice page as one HTML string. load and forInvoice gather copies of the
 * invoice, its template, letter layout and stay into Records; generate reads these together with
 * the store's settings and appends the parts in page order, from the logo and sender down to the
 * QR-bill. The invoice lines are worked out once and feed the stay period, the table and the VAT
 * shares, and one account feeds both the payment request and the slip, so the parts of a page
 * agree.
 */
#include "documents/invoicedocumenthtml.h"

#include "documents/currencyformat.h"
#include "documents/invoicelinebuilder.h"
#include "documents/documentparts.h"
#include "documents/qrbillslip.h"
#include "foundation/html.h"
#include "foundation/money.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/documentrecords.h"
#include "model/guestgreeting.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "model/invoicevat.h"
#include "model/referencedata.h"

#include <QPair>
#include <QStringList>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <tuple>
#include <cmath>

namespace InvoiceDocumentHtml {

namespace {

// Filled by position in coloursFor, so the order of the members must match the lists there: they
// are all QString, and a swap would still compile.
struct Colours {
    QString text, background, strong, light, muted, downPayment;
};

Colours coloursFor(bool dark)
{
    if (dark)
        return {"#e0e0e0", "#1e1e1e", "#e0e0e0", "#3e3e3e", "#999999", "#8B0000"};
    return {"#000000", "#ffffff", "#000000", "#dddddd", "#666666", "#ff0000"};
}

QString esc(const QString &text)
{
    return Html::escape(text);
}

QString styleSheet(const QVariantMap &print, const Colours &c)
{
    const DocumentParts::PrintType type(print);
    const int size = type.size;
    const int small = type.small;
    // Qt reads a line height as a share of the face's own line spacing
    // (1.15 em for Liberation Sans), so 1.1 sets lines about 1.25 em apart:
    // with the close table rows, a stay of eight lines, its totals, the
    // payment request, the bank details and a closing text of two lines
    // share one page.
    QString css = type.bodyCss(QStringLiteral("1.05"), c.text, c.background);
    // These rules have the size as their one placeholder, so they can share a loop; a rule that
    // needs a second value gets a line of its own.
    for (const char *rule : {".header { margin-bottom: 15px; white-space: pre-line; font-size: %1pt; line-height: 1.05; }",
                             ".address { margin: 0 0 10px 0; font-size: %1pt; line-height: 1.05; }",
                             ".doc-info { margin: 0 0 8px 0; font-size: %1pt; line-height: 1.05; }",
                             ".salutation { margin: 0 0 6px 0; font-size: %1pt; line-height: 1.05; }",
                             ".intro-text { margin: 0 0 8px 0; font-size: %1pt; line-height: 1.05; }"})
        css += QString::fromUtf8(rule).arg(size);
    css += QStringLiteral(".section-title { font-weight: bold; font-size: %1pt; margin: 0 0 6px 0; padding-bottom: 3px; border-bottom: 1px solid %2; }").arg(size).arg(c.strong);
    css += DocumentParts::linesTableCss(QStringLiteral("doc-table"), size, c.strong, c.light, 3, 2);
    css += QStringLiteral(".downpayment-row { background-color: %1; font-weight: bold; }").arg(c.downPayment);
    css += QStringLiteral(".downpayment-row td { background-color: %2; color: %1 !important; padding: 6px 8px; }").arg(c.text, c.downPayment);
    css += QStringLiteral(".total-row { font-weight: bold; }");
    css += QStringLiteral(".total-row td { border-bottom: 1px solid %1; padding: 3px 8px; }").arg(c.strong);
    css += QStringLiteral(".doc-total { margin: 0 0 6px 0; font-size: %1pt; line-height: 1.05; }").arg(size);
    css += QStringLiteral(".vat-breakdown { margin: 0 0 6px 0; font-size: %1pt; line-height: 1.05; }").arg(size);
    // The VAT rows close: no taller than the lines of text they replace.
    css += QStringLiteral(".vat-breakdown th { padding: 0 8px 1px 8px; } .vat-breakdown td { padding: 1px 8px 0 8px; border-bottom: none; }");
    // The payment request and the account close up to the totals, so a
    // stay of eight lines leaves room on its page for texts around them.
    css += QStringLiteral(".payment-section { margin-top: 4px; padding-top: 4px; border-top: 1px solid %1; }").arg(c.light);
    // Tightens the general .footer rule for a footer inside the payment block; the selector with
    // two classes is more specific, so it holds although .footer comes after it.
    css += QStringLiteral(".payment-block .footer { margin-top: 8px; padding-top: 6px; }");
    // arg fills the lowest number first: the size goes to %1 although %2, the border colour,
    // stands earlier in the rule.
    css += QStringLiteral(".footer { margin-top: 25px; padding-top: 15px; border-top: 1px solid %2; font-size: %1pt; white-space: pre-line; line-height: 1.05; }").arg(small).arg(c.light);
    css += QStringLiteral(".room-name { font-weight: bold; display: block; margin-bottom: 2px; }");
    css += QStringLiteral("p { margin: 0 0 4px 0; font-size: %1pt; line-height: 1.05; }").arg(size);
    css += QStringLiteral(".logo { max-width: 200px; max-height: 80px; margin-bottom: 15px; }");
    css += QStringLiteral(".sender-address { text-align: right; font-size: %1pt; margin-bottom: 10px; color: %2; }").arg(small).arg(c.muted);
    return css;
}

// The template's salutation is used as it stands; with an empty one or no template the informal
// greeting steps in, which is given null when there is no guest.
QString greeting(const Records &r)
{
    if (r.invoiceTemplate && !r.invoiceTemplate->salutation.isEmpty())
        return r.invoiceTemplate->salutation;
    return GuestGreeting::informal(r.guest ? &*r.guest : nullptr);
}

// Points into r, so the result is valid only while r lives and its booking is not replaced.
const Booking *bookingOf(const Records &r)
{
    return r.booking ? &*r.booking : nullptr;
}

} // namespace

// A missing store and an unknown id both hand on a null invoice; a found one goes through
// forInvoice, so stored and unsaved invoices are gathered the same way.
Records load(const DataStore *store, int invoiceId)
{
    return recordsOfStored<Records>(store, store ? store->invoicing().invoiceById(invoiceId) : nullptr, &forInvoice);
}

// The invoice is copied before the store is checked: without a store the result still has its
// invoice, but no template, layout or stay.
Records forInvoice(const DataStore *store, const Invoice &draft)
{
    Records r;
    r.store = store;
    r.invoice = draft;
    const Invoice *invoice = &draft;
    if (!store)
        return r;
    // An id of 0 or less, or one that names no template, falls back to the active template: with
    // template_id 7 and no template 7, the active one is taken. The letter layout is reached
    // through the template, so without a template none is taken.
    const InvoiceTemplate *found = invoice->template_id > 0 ? store->documents().invoiceTemplateById(invoice->template_id)
                                                            : nullptr;
    if (!found)
        found = store->documents().activeInvoiceTemplate();
    if (found) {
        r.invoiceTemplate = *found;
        r.takeLetterLayout(found->letter_layout_id);
    }
    r.takeStay(invoice->booking_id);
    return r;
}

DocumentParts::Amounts amountsOf(const Records &records)
{
    return DocumentParts::Amounts(records.store, records.invoice ? records.invoice->currency_code : QString());
}

QString formatAmount(const Records &records, double euros)
{
    return amountsOf(records)(euros);
}

QString stripRtf(const QString &text)
{
    QString result = text;
    if (result.startsWith(QLatin1String("{\\rtf"))) {
        const qsizetype at = result.indexOf(QLatin1String("\\uc0"));
        if (at > 0)
            result = result.mid(at + 4);
    }
    // Has to run before the backslashes are removed, since the backslash is what marks a control
    // word.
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
    const QVariantMap print = DocumentParts::settingsGroup(r.store, ModelData::PrintSettings);
    const QVariantMap settings = DocumentParts::settingsGroup(r.store, ModelData::InvoiceSettings);
    const QVariantMap sender = DocumentParts::settingsGroup(r.store, ModelData::SenderSettings);
    const Colours colours = coloursFor(r.dark);
    const DocumentParts::Amounts money = amountsOf(r);

    QString html = QStringLiteral("<html><head><style>") + styleSheet(print, colours)
                   + QStringLiteral("</style></head><body>");
    html += DocumentParts::logo(print);
    // The tax ids in the small sender lines: a stay of eight lines keeps to
    // one page.
    html += DocumentParts::senderBlock(sender, true);
    // Stripping comes before escaping: it must see the raw text, and what goes into the page must
    // be the escaped form.
    if (r.letterLayout && !r.letterLayout->header_text.isEmpty())
        html += QStringLiteral("<div class='header'>") + esc(stripRtf(r.letterLayout->header_text)) + QStringLiteral("</div>");
    html += DocumentParts::addressBlock(
        DocumentParts::recipientLines(invoice.recipient_name, invoice.recipient_address, r.guest ? &*r.guest : nullptr,
                                      DocumentParts::houseCountry(sender)));

    const QList<InvoicePosition> lines = DocumentParts::invoiceLines(r.store, invoice, bookingOf(r));
    DocumentParts::InvoiceInfo info;
    info.numberLabel = QStringLiteral("Rechnungsnummer:");
    // An absent setting counts as on. Switched off, the number stays empty while its label is
    // still set. A draft numbered RE-12 reads "RE-12 (Entwurf)".
    if (settings.value(QStringLiteral("show_invoice_number"), true).toBool())
        info.number = r.draft ? QStringLiteral("%1 (Entwurf)").arg(invoice.invoice_number) : invoice.invoice_number;
    if (settings.value(QStringLiteral("show_invoice_date"), true).toBool())
        info.issued = invoice.issue_date.date();
    std::tie(info.periodFrom, info.periodTo) = DocumentParts::stayPeriod(r.store, bookingOf(r), lines);
    html += DocumentParts::invoiceInfo(info);

    html += DocumentParts::invoiceSalutation(invoice, greeting(r));
    QString intro;
    // The template's opening text goes before the invoice's notes; a down payment shows neither,
    // and its empty paragraph is still written.
    if (!invoice.is_down_payment) {
        if (r.invoiceTemplate && !r.invoiceTemplate->begin_string.isEmpty())
            intro = r.invoiceTemplate->begin_string;
        else
            intro = invoice.notes;
    }
    html += QStringLiteral("<div class='intro-text'><p>%1</p></div>").arg(Html::escapeLines(intro));

    // A German invoice states the VAT per rate of what it bills; deduction
    // lines of down payments take their VAT back.
    const QList<InvoiceVat::RateShare> shares = InvoiceVat::byRate(DocumentParts::vatLines(invoice, lines, bookingOf(r)));
    if (invoice.is_down_payment)
        html += DocumentParts::downPaymentTable(invoice, DocumentParts::stayGross(r.store, bookingOf(r), invoice), shares, money);
    html += QStringLiteral("<div class='section-title'>%1</div>").arg(QStringLiteral("Leistungen"));
    html += DocumentParts::invoiceLinesTable(invoice, lines, money);
    html += DocumentParts::vatTable(shares, money);

    // Paid and open as the model has them, the booking's payments counted.
    const InvoiceAccount account = DocumentParts::accountOf(r.store, invoice);
    // Read ahead of the request because paymentRequest is told whether there are bank details.
    const QString bank = DocumentParts::bankText(settings);
    QString request = DocumentParts::paymentRequest(
        account, money, !bank.isEmpty(), r.invoiceTemplate ? r.invoiceTemplate->payment_terms_string : QString());
    // This footer and the closing are added to the request and so land inside the payment block,
    // while the letter layout's footer follows as a block of its own.
    const QString footer = settings.value(QStringLiteral("invoice_footer")).toString();
    if (!footer.isEmpty())
        request += QStringLiteral("<p style='margin-top: 8px;'>%1</p>").arg(Html::escapeLines(footer));
    request += DocumentParts::invoiceClosing(invoice, r.invoiceTemplate ? r.invoiceTemplate->end_string : QString());
    html += DocumentParts::paymentBlock(request, DocumentParts::bankDetails(bank));
    if (r.letterLayout && !r.letterLayout->footer_text.isEmpty())
        html += QStringLiteral("<div class='footer'>") + esc(stripRtf(r.letterLayout->footer_text)) + QStringLiteral("</div>");
    // With a Swiss account in the sender settings, an invoice with something
    // open carries the QR-bill; the printer sets it at the foot of the last
    // page.
    html += QrBillSlip::invoiceSlip(QrBillSlip::billFor(QrBillSlip::creditorOf(sender),
                                                        sender.value(QStringLiteral("qr_iban")).toString(), invoice,
                                                        account, r.guest ? &*r.guest : nullptr,
                                                        CurrencyFormat::fromDataStore(r.store).code()),
                                    account);
    return html + QStringLiteral("</body></html>");
}

} // namespace InvoiceDocumentHtml
