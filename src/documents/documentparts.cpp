/*
 * Supplies the building blocks of the HTML letters: address and salutation, line tables, VAT and
 * down payment tables, the payment request and the bank details. Invoice data passes through in
 * steps: invoiceLines() picks the positions, vatLines() derives those the VAT is based on, and the
 * table functions turn positions and rate shares into rows. No state is kept between calls; store,
 * settings and money format come in as arguments. Parameters that already hold HTML are inserted
 * as they are, so raw text must be escaped exactly once. Some tables are opened, filled and closed
 * by separate functions.
 */
#include "documents/documentparts.h"

#include <utility>

#include "documents/countrycode.h"
#include "documents/documentfont.h"
#include "documents/documentprinter.h"
#include "documents/invoicelinebuilder.h"
#include "foundation/html.h"
#include "foundation/money.h"
#include "foundation/numbertext.h"
#include "model/booking.h"
#include "model/datastore.h"
#include "model/guest.h"
#include "model/invoiceservice.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace DocumentParts {

namespace {

// Free functions have no class to give a translation context, so the texts are looked up under one
// fixed context. Translations filed under another name would not be found, and the German source
// text would appear.
QString tr(const char *text)
{
    return QCoreApplication::translate("DocumentTemplateEngine", text);
}

QString esc(const QString &text)
{
    return Html::escape(text);
}

const QString kBreak = QStringLiteral("<br style='line-height: 1.8;'>");

// The content is inserted as HTML; callers escape stored text first.
QString cell(const char *column, const QString &content)
{
    return QStringLiteral("<td class='%1'>%2</td>").arg(QLatin1String(column), content);
}

} // namespace

QVariantMap settingsGroup(const DataStore *store, ModelData::SettingsGroup which)
{
    return store ? store->settings(which) : QVariantMap();
}

// The small size lies two points under the base but not below 8: 11 gives 9, and 9 gives 8.
// Members are initialised in the order of their declaration, so size has to be declared before
// small.
PrintType::PrintType(const QVariantMap &printSettings)
    : size(printSettings.value(QStringLiteral("font_size"), 11).toInt())
    , small(std::max(8, size - 2))
    , family(printSettings.value(QStringLiteral("font_family"), QStringLiteral("Arial")).toString())
    , margin(printSettings.value(QStringLiteral("margin"), 20).toInt())
{
}

// The size is written in points, while the margin setting becomes a padding in pixels. Line height
// and colours are inserted unchanged and must be valid CSS values.
QString PrintType::bodyCss(const QString &lineHeight, const QString &text, const QString &background) const
{
    return QStringLiteral("body { font-family: %1; font-size: %2pt; line-height: %3; margin: 0; padding: %4px; "
                          "color: %5; background-color: %6; }")
        .arg(DocumentFont::css(family), QString::number(size), lineHeight, QString::number(margin), text, background);
}

// An invalid date gives an empty text, so callers that print a label with it check isValid()
// first.
QString day(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString day(const QDateTime &dateTime)
{
    return day(dateTime.date());
}

QString rate(double percent)
{
    return NumberText::percent(percent, 2);
}

// The blank is set only between two present parts, so a missing postal code leaves no leading
// blank and two missing parts give an empty line that callers can drop.
QString postalLine(const QString &zip, const QString &city)
{
    return zip + (!zip.isEmpty() && !city.isEmpty() ? QStringLiteral(" ") : QString()) + city;
}

Amounts::Amounts(const DataStore *store, const QString &currencyCode)
    : m_format(CurrencyFormat::fromDataStore(store))
    , m_code(currencyCode.trimmed())
{
}

// The amount is not converted. A currency code only swaps the symbol, while decimals and grouping
// stay those of the store's settings.
QString Amounts::operator()(double euros) const
{
    return m_code.isEmpty() ? m_format.format(euros) : m_format.formatWithCode(euros, m_code);
}

QString logo(const QVariantMap &print)
{
    const QString path = print.value(QStringLiteral("logo_path")).toString();
    // The logo is off unless the setting turns it on. No path, no file or an unreadable image
    // gives no tag at all instead of a broken picture.
    if (!print.value(QStringLiteral("show_logo"), false).toBool() || path.isEmpty() || !QFile::exists(path))
        return QString();
    QImage image;
    if (!image.load(path))
        return QString();
    // The picture is embedded as base64, so the HTML no longer depends on the file once this
    // returns. It is re-encoded as PNG whatever its format was, to match the type named in the
    // tag.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("<img class='logo' src='data:image/png;base64,%1' alt='Logo'/>")
        .arg(QString::fromLatin1(bytes.toBase64()));
}

QString senderLines(const QVariantMap &sender, bool withTaxId)
{
    const auto value = [&sender](const char *key) { return sender.value(QLatin1String(key)).toString().trimmed(); };
    QString lines;
    // An empty value adds no line, so no prefix such as "Tel: " is left standing alone. Only the
    // value is escaped; the prefixes are fixed texts.
    const auto add = [&lines](const QString &prefix, const QString &text) {
        if (!text.isEmpty())
            lines += prefix + esc(text) + QStringLiteral("<br>");
    };
    add(QString(), value("company"));
    add(QString(), value("street"));
    add(QString(), postalLine(value("zip"), value("city")));
    // The sender's country is printed unless it is Germany. A blank country also gets past this
    // test, because its code is empty, but add() then drops the blank name.
    if (CountryCode::fromText(value("country")) != QLatin1String("DE"))
        add(QString(), CountryCode::germanName(value("country")));
    add(QStringLiteral("Tel: "), value("phone"));
    add(QStringLiteral("E-Mail: "), value("email"));
    add(QStringLiteral("Web: "), value("website"));
    if (withTaxId)
        lines += taxIdLines(sender);
    return lines;
}

QString senderBlock(const QVariantMap &sender, bool withTaxId)
{
    const QString lines = senderLines(sender, withTaxId);
    return lines.isEmpty() ? QString() : QStringLiteral("<div class='sender-address'>%1</div>").arg(lines);
}

// A number that is present ends with a four-character line-break tag; invoiceInfo() relies on that
// length when it cuts off the last one.
QString taxIdLines(const QVariantMap &sender)
{
    QString lines;
    for (const auto &[key, label] : {std::pair{"tax_number", "Steuernummer: "}, std::pair{"tax_id", "USt-IdNr.: "}}) {
        const QString value = sender.value(QLatin1String(key)).toString().trimmed();
        if (!value.isEmpty())
            lines += tr(label) + esc(value) + QStringLiteral("<br>");
    }
    return lines;
}

// The fallback to DE keeps the result from being empty. countryLine() needs that: an unrecognised
// country has an empty code and must not be taken for the house's own.
QString houseCountry(const QVariantMap &senderSettings)
{
    const QString code = CountryCode::fromText(senderSettings.value(QStringLiteral("country")).toString());
    return code.isEmpty() ? QStringLiteral("DE") : code;
}

QString houseCountry(const DataStore *store)
{
    return houseCountry(settingsGroup(store, ModelData::SenderSettings));
}

// Mail within the house's country names no country: with DE as house country, "Germany" gives
// nothing and "CH" gives "Schweiz". Text that names no known country is printed as written.
// houseCountry must be an upper-case two-letter code, as fromText() returns it.
QString countryLine(const QString &country, const QString &houseCountry)
{
    if (country.trimmed().isEmpty() || CountryCode::fromText(country) == houseCountry)
        return QString();
    return CountryCode::germanName(country);
}

QString guestLines(const Guest &g, const QString &houseCountry)
{
    QString html;
    // Trimming the joined name removes the blank left over when the first or last name is missing.
    const QString name = (g.first_name.trimmed() + QLatin1Char(' ') + g.last_name.trimmed()).trimmed();
    for (const QString &line : {g.company_name.trimmed(), name, g.street.trimmed(), g.street2.trimmed(),
                                postalLine(g.zip.trimmed(), g.city.trimmed()), countryLine(g.country, houseCountry)}) {
        if (!line.isEmpty())
            html += esc(line) + QStringLiteral("<br>");
    }
    return html;
}

namespace {

// A stored address ends with the country it was issued to, as the guest's
// record wrote it; on paper that line follows the guest's rule, so the
// stored invoice reads as its draft did.
QString addressOnPaper(const QString &address, const QString &houseCountry)
{
    // Splitting an empty text still gives one empty entry, so last() is valid for a blank address
    // too.
    QStringList lines = address.trimmed().split(QLatin1Char('\n'));
    if (CountryCode::fromText(lines.last()).isEmpty())
        return address.trimmed();
    // A last line "Austria" becomes "Österreich" for a house in Germany and is removed for one in
    // Austria.
    const QString country = countryLine(lines.last(), houseCountry);
    if (country.isEmpty())
        lines.removeLast();
    else
        lines.last() = country;
    return lines.join(QLatin1Char('\n')).trimmed();
}

} // namespace

// Name and address stored with the document win; the guest's record is used only when both are
// blank. A later change to the guest therefore does not alter a document that carries its own
// recipient.
QString recipientLines(const QString &name, const QString &address, const Guest *guest, const QString &houseCountry)
{
    if (name.trimmed().isEmpty() && address.trimmed().isEmpty())
        return guest ? guestLines(*guest, houseCountry) : QString();
    QString lines;
    for (const QString &part : {name.trimmed(), addressOnPaper(address, houseCountry)}) {
        if (!part.isEmpty())
            lines += Html::escapeLines(part) + QStringLiteral("<br>");
    }
    return lines;
}

QString linesParagraph(const QString &lines)
{
    return lines.isEmpty() ? QString() : QStringLiteral("<p>%1</p>").arg(lines);
}

// The block is written even without lines; only the paragraph inside it is dropped.
QString addressBlock(const QString &lines)
{
    return QStringLiteral("<div class='address'>") + linesParagraph(lines) + QStringLiteral("</div>");
}

QString salutation(const QString &greeting)
{
    return QStringLiteral("<div class='salutation'><p>%1</p></div>").arg(esc(greeting));
}

// A salutation stored on the invoice wins over the caller's. Both arrive as raw text, since
// salutation() escapes the chosen one.
QString invoiceSalutation(const Invoice &invoice, const QString &otherwise)
{
    return salutation(invoice.salutation.isEmpty() ? otherwise : invoice.salutation);
}

// The invoice's own closing text replaces the caller's entirely; if both are empty, no paragraph
// is written.
QString invoiceClosing(const Invoice &invoice, const QString &otherwise)
{
    const QString text = invoice.closing_text.isEmpty() ? otherwise : invoice.closing_text;
    return text.isEmpty() ? QString()
                          : QStringLiteral("<p style='margin-top: 8px;'>%1</p>").arg(Html::escapeLines(text));
}

// Blank lines separate the parts. The first two parts become the first text and the rest the
// second: "A", "B", "C" give "A" and "B" together, then "C". Notes without a blank line go wholly
// into the second text.
LetterTexts splitNotes(const QString &notes)
{
    const QString separator = QStringLiteral("\n\n");
    if (!notes.contains(separator))
        return {QString(), notes.trimmed()};
    const QStringList parts = notes.split(separator);
    const auto joined = [](const QStringList &list) {
        QStringList kept = list;
        // Blank parts are dropped only after the split at position two, so a leading blank part
        // still uses up one of the first two places.
        kept.removeIf([](const QString &part) { return part.trimmed().isEmpty(); });
        return kept.join(QStringLiteral("\n\n")).trimmed();
    };
    return {joined(parts.mid(0, 2)), joined(parts.mid(2))};
}


// rule colours the line under the heading row and lightRule the lines between body rows; both are
// inserted as CSS colours. The selectors start with tableClass, so differently styled tables can
// share one style sheet.
QString linesTableCss(const QString &tableClass, int fontPoints, const QString &rule, const QString &lightRule,
                      int headPadding, int cellPadding)
{
    const QString t = QLatin1Char('.') + tableClass;
    const QString size = QString::number(fontPoints);
    QString css = t + QStringLiteral(" { width: 100%; border-collapse: separate; border-spacing: 0; margin: 0 0 12px 0; }");
    css += t + QStringLiteral(" th { padding: %1px 8px; text-align: right; border: none; border-bottom: 1px solid %2; "
                              "font-weight: bold; font-size: %3pt; white-space: nowrap; }")
                   .arg(QString::number(headPadding), rule, size);
    css += t + QStringLiteral(" th:first-child { text-align: left; }");
    css += t + QStringLiteral(" td { padding: %1px 8px; border: none; border-bottom: 1px solid %2; font-size: %3pt; "
                              "vertical-align: top; text-align: right; }")
                   .arg(QString::number(cellPadding), lightRule, size);
    css += t + QStringLiteral(" td:first-child { text-align: left; }");
    css += t + QStringLiteral(" .col-desc { width: auto; min-width: 200px; text-align: left; }");
    for (const auto &[column, width] : {std::pair{"people", 60}, {"qty", 60}, {"price", 90}, {"vat", 70}, {"total", 100}})
        css += t + QStringLiteral(" .col-%1 { width: %2px; text-align: right; }").arg(QLatin1String(column)).arg(width);
    return css;
}

// Opens a six-column table that letterRow() fills and letterTableEnd() closes. The total row spans
// the first five columns, so a change in the number of columns has to be made in all three
// functions.
QString letterTableHead()
{
    // The width as an attribute: the text layout ignores it in the class rule.
    return QStringLiteral("<table class='doc-table' width='100%'><tr>") + tr("<th class='col-desc'>Bezeichnung</th>")
           + tr("<th class='col-people'>Pers.</th>") + tr("<th class='col-qty'>Menge</th>")
           + tr("<th class='col-price'>Einzelpreis</th>") + tr("<th class='col-vat'>MwSt.</th>")
           + tr("<th class='col-total'>Gesamt</th>") + QStringLiteral("</tr>");
}

// Description and quantity are inserted as HTML and must arrive escaped where needed. A people
// count below 1 leaves its cell empty instead of printing 0.
QString letterRow(const QString &descriptionHtml, int people, const QString &quantity, double unitPrice, double vat,
                  double total, const Amounts &money)
{
    return QStringLiteral("<tr><td class='col-desc'>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td>"
                          "<td><strong>%6</strong></td></tr>")
        .arg(descriptionHtml, people >= 1 ? QString::number(people) : QString(), quantity, esc(money(unitPrice)),
             rate(vat), esc(money(total)));
}

QString letterTableEnd(double total, const Amounts &money)
{
    return QStringLiteral("<tr class='total-row'>")
           + tr("<td colspan='5' style='text-align: right;'><strong>Gesamtbetrag:</strong></td>")
           + QStringLiteral("<td style='text-align: right;'><strong>%1</strong></td></tr></table>")
                 .arg(esc(money(total)));
}

// A label appears only with its value: the number must not be empty, the issue date must be valid,
// and the period needs both ends. The value is added as HTML, which is why the number is escaped
// by the caller of add().
QString invoiceInfo(const InvoiceInfo &info)
{
    QStringList lines;
    const auto add = [&lines](const QString &label, const QString &value) {
        lines << QStringLiteral("<strong>%1</strong> %2").arg(esc(label), value);
    };
    if (!info.number.isEmpty())
        add(info.numberLabel, esc(info.number));
    if (info.issued.isValid())
        add(tr("Rechnungsdatum:"), day(info.issued));
    if (info.periodFrom.isValid() && info.periodTo.isValid())
        add(tr("Leistungszeitraum:"), QStringLiteral("%1 – %2").arg(day(info.periodFrom), day(info.periodTo)));
    QString html = QStringLiteral("<div class='doc-info'><p>") + lines.join(QStringLiteral("<br>"));
    const QString taxIds = taxIdLines(info.sender);
    // Cuts the last four characters, the closing line-break tag from taxIdLines(), so the
    // paragraph does not end with an empty line.
    if (!taxIds.isEmpty())
        html += QStringLiteral("<br>") + taxIds.chopped(4);
    return html + QStringLiteral("</p></div>");
}

// Positions stored on the invoice win, so an issued invoice does not change with its booking.
// Otherwise the lines are worked out from the booking, but not for a down payment, whose amount is
// not the sum of the stay's lines.
QList<InvoicePosition> invoiceLines(const DataStore *store, const Invoice &invoice, const Booking *booking)
{
    if (!invoice.positions.isEmpty())
        return invoice.positions;
    if (!invoice.is_down_payment && booking && store)
        return InvoiceLineBuilder::fromBooking(store, *booking);
    return {};
}

QList<InvoicePosition> vatLines(const Invoice &invoice, const QList<InvoicePosition> &lines, const Booking *booking)
{
    if (!lines.isEmpty()) {
        qint64 sum = 0;
        for (const InvoicePosition &line : lines)
            sum += line.total_amount;
        // A down payment may carry the lines of the whole stay. If their sum is off by more than 1
        // they are scaled to its amount, so lines adding up to 60000 with a down payment of 15000
        // are brought to 15000. A difference of 1 passes as rounding.
        if (invoice.is_down_payment && std::abs(sum - invoice.total_amount) > 1)
            return InvoiceVat::scaledTo(lines, invoice.total_amount);
        return lines;
    }
    // Without lines the invoice total becomes a single position at the stay's rate, so the VAT
    // split still has something to work on.
    const double stayRate = InvoiceLineBuilder::vatRateOf(booking, 7.0);
    return {InvoicePosition(QString(), invoice.totalAmount(), stayRate, 1.0)};
}

// The price of the whole group, each booking with its extras, serves as the base for the
// percentage in downPaymentTable(). Without a booking the invoice total is the only figure left;
// without a store the extras count as 0.
double stayGross(const DataStore *store, const Booking *booking, const Invoice &invoice)
{
    if (!booking)
        return invoice.totalAmount();
    const auto extras = [store](const Booking &b) {
        return store ? store->invoicing().extrasTotalForBooking(b.id) : 0.0;
    };
    double sum = 0.0;
    for (const Booking &member : InvoiceLineBuilder::bookingsOfGroup(store, *booking))
        sum += member.totalPrice() + extras(member);
    return sum;
}

QPair<QDate, QDate> stayPeriod(const DataStore *store, const Booking *booking, const QList<InvoicePosition> &lines)
{
    QDate from;
    QDate to;
    // Grows the period to cover another span, ignoring a span with an invalid end. The first valid
    // span sets both dates, so from and to are either both valid or both invalid.
    const auto widen = [&from, &to](const QDate &start, const QDate &end) {
        if (!start.isValid() || !end.isValid())
            return;
        if (!from.isValid() || start < from)
            from = start;
        if (!to.isValid() || end > to)
            to = end;
    };
    if (booking) {
        for (const Booking &b : InvoiceLineBuilder::bookingsOfGroup(store, *booking))
            widen(b.start_date.date(), b.end_date.date());
    }
    // The dates on the lines count only when the bookings gave no valid period; they do not widen
    // the period of a booking.
    if (!from.isValid()) {
        for (const InvoicePosition &p : lines)
            widen(p.date_from, p.date_to);
    }
    return {from, to};
}

// Returns the table still open, so that total rows can be appended before linesTableEnd(). The
// cells must stay in the order of the headings, and linesTotalRow() counts on five columns before
// the total.
QString linesTable(const QList<InvoicePosition> &lines, const Amounts &money)
{
    // The width as an attribute: the text layout ignores it in the class rule.
    QString html = QStringLiteral("<table class='doc-table' width='100%'><tr><th class='col-desc'></th>")
                   + QStringLiteral("<th class='col-people'>%1</th><th class='col-qty'>%2</th>"
                                    "<th class='col-price'>%3</th><th class='col-vat'>%4</th>"
                                    "<th class='col-total'>%5</th></tr>")
                         .arg(tr("Pers."), tr("Menge"), tr("E-Preis"), tr("MwSt."), tr("Gesamt"));
    for (const InvoicePosition &p : lines) {
        QString description = QStringLiteral("<span class='room-name'>%1</span>").arg(esc(p.label));
        if (p.people_count > 0)
            description += kBreak + (p.people_count == 1 ? tr("für 1 Person")
                                                         : tr("für %1 Personen").arg(p.people_count));
        const bool dated = p.date_from.isValid() && p.date_to.isValid();
        if (dated)
            description += kBreak + QStringLiteral("%1 - %2").arg(day(p.date_from), day(p.date_to));
        int quantity = std::max(0, p.amount);
        if (quantity == 0 && dated)
            quantity = int(std::max<qint64>(1, p.date_from.daysTo(p.date_to)));
        // "pro Nacht" only where the line counts the nights of its dates;
        // a line billing a whole stay as one unit names no night price.
        if (p.unitPrice() > 0.0 && dated && quantity == p.date_from.daysTo(p.date_to))
            description += kBreak + tr("Preis: %1 pro Nacht").arg(esc(money(p.unitPrice())));
        html += QStringLiteral("<tr>") + cell("col-desc", description)
                + cell("col-people", p.people_count >= 1 ? QString::number(p.people_count) : QString())
                + cell("col-qty", QString::number(quantity)) + cell("col-price", esc(money(p.unitPrice())))
                + cell("col-vat", rate(p.vat_rate)) + cell("col-total", esc(money(p.totalAmount())))
                + QStringLiteral("</tr>");
    }
    return html;
}

QString linesTotalRow(const QString &label, double euros, const Amounts &money, bool strong)
{
    const QString open = strong ? QStringLiteral("<strong>") : QString();
    const QString close = strong ? QStringLiteral("</strong>") : QString();
    // Only the last row closes the table with a line.
    const QString border = strong ? QString() : QStringLiteral(" border-bottom: none;");
    // One arg() call fills in all values, so a per cent sign followed by a digit in the label is
    // not taken for a placeholder, as it could be with chained calls.
    return QStringLiteral("<tr class='total-row'><td colspan='5' style='text-align: right;%1'>%2%3%4</td>"
                          "<td class='col-total'%6>%2%5%4</td></tr>")
        .arg(border, open, esc(label), close, esc(money(euros)),
             strong ? QString() : QStringLiteral(" style='%1'").arg(border.trimmed()));
}

QString linesTableEnd()
{
    return QStringLiteral("</table>");
}

QString invoiceLinesTable(const Invoice &invoice, const QList<InvoicePosition> &lines, const Amounts &money)
{
    QString totals;
    // A down payment first shows the value of the services as a plain row, then the amount to pay
    // as the strong closing row. The amount comes from the invoice, not from the lines, since the
    // two differ here.
    if (invoice.is_down_payment) {
        totals += linesTotalRow(tr("Gesamtpreis der Leistungen:"), InvoiceLineBuilder::linesTotal(lines), money, false);
        totals += linesTotalRow(tr("Zu zahlende Anzahlung (inkl. MwSt.):"), invoice.totalAmount(), money, true);
    } else {
        totals += linesTotalRow(tr("Summe (inkl. MwSt.):"), invoice.totalAmount(), money, true);
    }
    // The totals begin the part the printer keeps on one page with the
    // payment request and the account.
    const qsizetype at = totals.indexOf(QStringLiteral("<td colspan='5'"));
    // Places the anchor just inside the first total cell, behind the end of its opening tag. The
    // search depends on linesTotalRow() starting that cell with exactly this text, so change both
    // together.
    totals.insert(totals.indexOf(QLatin1Char('>'), at) + 1,
                  QStringLiteral("<a name='%1'></a>").arg(QLatin1String(DocumentPrinter::KeepFrom)));
    return linesTable(lines, money) + totals + linesTableEnd();
}

// An empty list of shares gives no table either, because none_of() is true for it. A share at 0
// percent is still listed when another one has a positive rate.
QString vatTable(const QList<InvoiceVat::RateShare> &shares, const Amounts &money)
{
    // A bill without VAT (a small business) states none.
    if (std::none_of(shares.cbegin(), shares.cend(), [](const InvoiceVat::RateShare &share) { return share.rate > 0.0; }))
        return QString();
    QString html = QStringLiteral("<div class='vat-breakdown'><table class='doc-table' width='100%'><tr>")
                   + QStringLiteral("<th class='col-desc'>%1</th><th class='col-price'>%2</th>"
                                    "<th class='col-price'>%3</th><th class='col-total'>%4</th></tr>")
                         .arg(tr("MwSt.-Satz"), tr("Netto"), tr("MwSt."), tr("Brutto"));
    for (const InvoiceVat::RateShare &share : shares) {
        html += QStringLiteral("<tr>") + cell("col-desc", rate(share.rate))
                + cell("col-price", esc(money(Money::toEuros(share.netCents()))))
                + cell("col-price", esc(money(Money::toEuros(share.vatCents))))
                + cell("col-total", esc(money(Money::toEuros(share.grossCents)))) + QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table></div>");
}

QString downPaymentTable(const Invoice &invoice, double stayGross, const QList<InvoiceVat::RateShare> &shares,
                         const Amounts &money)
{
    QString html = QStringLiteral("<div class='section-title'>%1</div>").arg(tr("Anzahlungen"));
    html += QStringLiteral("<table class='doc-table' width='100%'><tr><th class='col-desc'></th>"
                           "<th class='col-vat'>%1</th><th class='col-total'>%2</th></tr>")
                .arg(tr("MwSt."), tr("Gesamt"));
    // 150 out of a stay of 600 gives 25 percent, rounded to a whole number. A stay worth nothing
    // gives 0 and avoids the division by zero.
    const int percent = stayGross <= 0.0 ? 0 : int(std::round(invoice.totalAmount() / stayGross * 100.0));
    QString description = tr("Anzahlung von %1 Prozent des Gesamtbetrages").arg(percent);
    if (invoice.due_date.isValid())
        description += QLatin1Char(' ') + tr("fällig am %1").arg(day(invoice.due_date));
    // A down payment drawn from items of several rates is billed per rate.
    for (const InvoiceVat::RateShare &share : shares) {
        // The description is repeated in each row and always names the percentage of the whole
        // down payment, not of the rate's share. With no shares only the heading and the total
        // below remain.
        html += QStringLiteral("<tr class='downpayment-row'>") + cell("col-desc", description)
                + cell("col-vat", rate(share.rate))
                + cell("col-total", esc(money(Money::toEuros(share.grossCents)))) + QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    return html + QStringLiteral("<div class='doc-total'><p><strong>%1</strong> %2</p></div>")
                      .arg(tr("Rechnungsbetrag (inkl. MwSt.):"), esc(money(invoice.totalAmount())));
}

// The store can supply the account it keeps for the invoice; without one, the account is made from
// the invoice alone.
InvoiceAccount accountOf(const DataStore *store, const Invoice &invoice)
{
    return store ? store->invoicing().account(invoice) : InvoiceAccount(invoice);
}

// The account's state decides the text. A cancelled invoice asks for nothing, a paid one is
// confirmed as paid, and an open one asks for a transfer by its due date. termsText is used only
// when there is no due date. Once something has been paid, a summary of billed, paid and open
// amounts comes first.
QString paymentRequest(const InvoiceAccount &account, const Amounts &money, bool withAccount, const QString &termsText)
{
    if (account.isCancelled())
        return QString();
    const bool paidSome = account.paidCents() > 0;
    QString html;
    if (paidSome) {
        html += QStringLiteral("<table class='payment-summary' cellspacing='0' cellpadding='2'>");
        const auto line = [&money](const QString &label, qint64 cents, bool strong) {
            const QString amount = esc(money(Money::toEuros(cents)));
            return QStringLiteral("<tr><td>%1</td><td style='text-align: right; padding-left: 20px;'>%2</td></tr>")
                .arg(strong ? QStringLiteral("<strong>%1</strong>").arg(label) : label,
                     strong ? QStringLiteral("<strong>%1</strong>").arg(amount) : amount);
        };
        html += line(tr("Rechnungsbetrag:"), account.totalCents(), false);
        html += line(tr("Bereits bezahlt:"), account.paidCents(), false);
        html += line(tr("Noch zu zahlen:"), account.openCents(), true);
        html += QStringLiteral("</table>");
    }
    // Returns before the request below, so a settled invoice does not ask for money even if it has
    // a due date.
    if (account.isPaid()) {
        html += QStringLiteral("<p>%1</p>").arg(tr("Der Rechnungsbetrag ist vollständig bezahlt."));
        if (account.paidDate().isValid())
            html += QStringLiteral("<p>%1</p>").arg(tr("Zahlungseingang am %1.").arg(day(account.paidDate())));
        return html;
    }
    if (account.dueDate().isValid()) {
        const QString what = paidSome ? tr("Bitte überweisen Sie den offenen Betrag von %1")
                                      : tr("Bitte überweisen Sie den Rechnungsbetrag von %1");
        // Both wordings quote the open amount, so a part payment is already taken off. withAccount
        // adds a pointer to the account given below; set it only when the letter prints the bank
        // details.
        html += QStringLiteral("<p>%1%2, %3</p>")
                    .arg(what.arg(esc(money(account.openAmount()))),
                         withAccount ? QLatin1Char(' ') + tr("auf das unten angegebene Konto") : QString(),
                         tr("zahlbar bis %1.").arg(day(account.dueDate())));
    } else if (!termsText.isEmpty()) {
        html += QStringLiteral("<p>%1</p>").arg(Html::escapeLines(termsText));
    }
    return html;
}

// The details are shown unless the setting turns them off. The result is raw text that
// bankDetails() escapes, and an empty one makes that function leave out its heading too.
QString bankText(const QVariantMap &settings)
{
    if (!settings.value(QStringLiteral("show_bank_details"), true).toBool())
        return QString();
    return settings.value(QStringLiteral("bank_details")).toString().trimmed();
}

QString bankDetails(const QString &bank)
{
    if (bank.isEmpty())
        return QString();
    return QStringLiteral("<div class='footer'><p><strong>%1</strong></p>%2</div>")
        .arg(tr("Bankverbindung:"), Html::escapeLines(bank));
}

// Sets the end mark of the stretch the printer keeps on one page; invoiceLinesTable() sets the
// start mark. Request and bank details share a single table cell, and both arrive as finished
// HTML.
QString paymentBlock(const QString &requestHtml, const QString &bankHtml)
{
    return QStringLiteral("<table class='payment-block' width='100%' cellspacing='0' cellpadding='0'><tr><td>"
                          "<a name='%1'></a><div class='payment-section'>")
               .arg(QLatin1String(DocumentPrinter::KeepTo))
           + requestHtml + QStringLiteral("</div>") + bankHtml + QStringLiteral("</td></tr></table>");
}

} // namespace DocumentParts
