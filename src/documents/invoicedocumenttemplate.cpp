#include "documents/invoicedocumenttemplate.h"

#include "documents/currencyformat.h"
#include "documents/documentparts.h"
#include "documents/qrbillslip.h"
#include "model/booking.h"
#include "model/bookingitems.h"
#include "model/bookingrecords.h"
#include "model/datastore.h"
#include "model/documents.h"
#include "model/guest.h"
#include "model/guestrepository.h"
#include "model/invoicevat.h"
#include "foundation/money.h"
#include "model/room.h"

#include <algorithm>

namespace {

QString date(const QDateTime &dateTime)
{
    return DocumentTemplate::formatDate(dateTime);
}

} // namespace

QString InvoiceDocumentTemplate::currencySymbol() const
{
    const QString code = m_invoice ? m_invoice->currency_code.trimmed() : QString();
    return CurrencyFormat::symbolForCode(code.isEmpty() ? QStringLiteral("EUR") : code);
}

QString InvoiceDocumentTemplate::money(double amount) const
{
    return formatMoney(amount, currencySymbol());
}

InvoiceDocumentTemplate::InvoiceDocumentTemplate(const StyleDefaults &style)
    : BookingDocumentTemplate(style)
{
}

void InvoiceDocumentTemplate::setQrBillData(const QrBillParty &creditor, const QString &iban)
{
    m_qrCreditor = creditor;
    m_qrIban = iban;
}

double InvoiceDocumentTemplate::openAmount() const
{
    return m_invoice ? std::max(0.0, m_invoice->totalAmount() - m_invoice->paidAmount()) : 0.0;
}

QrBillData InvoiceDocumentTemplate::qrBill() const
{
    QrBillData bill;
    bill.creditor = m_qrCreditor;
    bill.iban = m_qrIban;
    bill.amount = openAmount();
    bill.currency = m_invoice && !m_invoice->currency_code.trimmed().isEmpty()
                        ? m_invoice->currency_code.trimmed().toUpper()
                        : QStringLiteral("EUR");
    if (m_invoice)
        bill.reference = m_invoice->invoice_number;
    if (m_guest) {
        bill.debtor = {guestFullName(*m_guest), m_guest->street, m_guest->zip, m_guest->city, m_guest->country};
    }
    return bill;
}

QString InvoiceDocumentTemplate::generateContent() const
{
    if (!m_invoice)
        return QString();
    const QString prefix = style().numberPrefix.isEmpty() ? QStringLiteral("RE-") : style().numberPrefix;
    QString html = generateAddressBlock(recipientAddress());
    html += QStringLiteral("<div class='doc-info'><p><strong>") + escapeHtml(prefix) + tr("Nr.:")
            + QStringLiteral("</strong> %1<br>").arg(escapeHtml(m_invoice->invoice_number));
    html += QStringLiteral("<strong>") + tr("Datum:")
            + QStringLiteral("</strong> %1<br>").arg(date(m_invoice->issue_date));
    if (m_invoice->due_date.isValid()) {
        html += QStringLiteral("<strong>") + tr("Fällig bis:")
                + QStringLiteral("</strong> %1<br>").arg(date(m_invoice->due_date));
    }
    html += QStringLiteral("</p></div>");
    html += DocumentParts::salutation(m_guest);
    html += QStringLiteral("<div class='intro-text'>") + tr("<p>hiermit stellen wir Ihnen folgende Rechnung aus:</p>")
            + QStringLiteral("</div>");
    html += QStringLiteral("<p class='section-title'>") + tr("Rechnungspositionen") + QStringLiteral("</p>");
    html += positionsTable();
    if (!m_invoice->payments.isEmpty()) {
        html += QStringLiteral("<p class='section-title'>") + tr("Anzahlungen") + QStringLiteral("</p>");
        html += downPaymentsTable();
    }
    html += vatBreakdown();
    html += paymentSection();
    // The slip is set at the foot of the last page by the printer.
    if (m_qrBillEnabled && !m_qrIban.isEmpty()) {
        const QString slip = QrBillSlip::html(qrBill());
        if (!slip.isEmpty())
            html += QStringLiteral("<div class='qr-bill-slip'>") + slip + QStringLiteral("</div>");
    }
    return html;
}

QString InvoiceDocumentTemplate::recipientAddress() const
{
    return m_invoice ? DocumentParts::recipientAddress(m_invoice->recipient_address, m_guest, true) : QString();
}

QString InvoiceDocumentTemplate::positionsTable() const
{
    QString html = DocumentParts::linesTableHead();
    double sum = 0.0;
    if (m_invoice && !m_invoice->positions.isEmpty()) {
        for (const InvoicePosition &p : m_invoice->positions) {
            sum += p.totalAmount();
            html += DocumentParts::lineRow(escapeHtml(p.label), DocumentParts::peopleText(p.people_count),
                                           formatNumber(p.amount, 2), p.unitPrice(), p.vat_rate, p.totalAmount(),
                                           currencySymbol());
        }
    } else if (m_booking && m_store) {
        const Booking &b = *m_booking;
        sum += b.totalPrice();
        const QString where = m_room ? escapeHtml(m_room->name) : tr("Unterkunft");
        html += DocumentParts::lineRow(
            where + QStringLiteral("<br><small>%1 bis %2</small>").arg(date(b.start_date), date(b.end_date)),
            QString::number(b.adults + b.children), QString::number(b.nights()), b.pricePerNight(), b.vat_rate,
            b.totalPrice(), currencySymbol());
        for (const Service &s : m_store->records().servicesForBooking(b.id)) {
            if (s.category == QLatin1String("accommodation") || s.category == QLatin1String("tax"))
                continue;
            sum += s.totalPrice();
            QString description = escapeHtml(s.description);
            if (m_room)
                description += QStringLiteral("<br><small>%1</small>").arg(escapeHtml(m_room->name));
            // A service without a rate of its own is taxed as its stay.
            html += DocumentParts::lineRow(description, QString(), QString::number(s.quantity), s.unitPrice(),
                                           s.vatRateFor(b.vat_rate), s.totalPrice(), currencySymbol());
        }
    }
    return html + DocumentParts::linesTableEnd(sum, currencySymbol());
}

QString InvoiceDocumentTemplate::downPaymentsTable() const
{
    QString html = QStringLiteral("<table class='doc-table' width='100%'><tr>")
                   + tr("<th class='col-desc'>Bezeichnung</th>") + tr("<th class='col-vat'>MwSt.</th>")
                   + tr("<th class='col-total'>Betrag</th>") + QStringLiteral("</tr>");
    double paid = 0.0;
    if (m_invoice) {
        for (const InvoicePayment &payment : m_invoice->payments)
            paid += payment.amount();
    }
    if (paid > 0.01) {
        html += QStringLiteral("<tr>") + tr("<td class='col-desc'>Bereits geleistete Anzahlung(en)</td>")
                + tr("<td></td>")
                + QStringLiteral("<td style='color: #ff0000;'>-%1</td></tr>").arg(money(paid));
        html += QStringLiteral("<tr class='total-row'>")
                + tr("<td colspan='2' style='text-align: right;'><strong>Netto zu zahlen:</strong></td>")
                + QStringLiteral("<td style='text-align: right;'><strong>%1</strong></td></tr>")
                      .arg(money(m_invoice->totalAmount() - paid));
    }
    return html + QStringLiteral("</table>");
}

QString InvoiceDocumentTemplate::vatBreakdown() const
{
    if (!m_invoice || m_invoice->positions.isEmpty())
        return QString();
    // Every line counts, deductions of down payments included.
    QList<InvoiceVat::RateShare> shares = InvoiceVat::byRate(m_invoice->positions);
    shares.removeIf([](const InvoiceVat::RateShare &share) { return share.grossCents == 0; });
    const bool taxed = std::any_of(shares.cbegin(), shares.cend(),
                                   [](const InvoiceVat::RateShare &share) { return share.rate > 0.0; });
    if (!taxed)
        return QString();
    qint64 gross = 0;
    qint64 vat = 0;
    QString lines;
    for (const InvoiceVat::RateShare &share : shares) {
        gross += share.grossCents;
        vat += share.vatCents;
        if (share.rate <= 0.0)
            continue; // tax-free: in the gross and net totals only
        lines += QStringLiteral("<p><strong>MwSt. %1%:</strong> %2 (netto %3, brutto %4)</p>")
                     .arg(DocumentParts::rateText(share.rate), money(Money::toEuros(share.vatCents)),
                          money(Money::toEuros(share.netCents())), money(Money::toEuros(share.grossCents)));
    }
    return QStringLiteral("<div class='vat-breakdown'><p class='section-title'>") + tr("MwSt.-Aufstellung")
           + QStringLiteral("</p><p><strong>Gesamtbetrag brutto:</strong> %1</p>").arg(money(Money::toEuros(gross)))
           + lines
           + QStringLiteral("<p><strong>Gesamtbetrag netto:</strong> %1</p></div>").arg(money(Money::toEuros(gross - vat)));
}

QString InvoiceDocumentTemplate::paymentSection() const
{
    QString html = QStringLiteral("<div class='payment-section'>");
    if (m_invoice && m_invoice->is_paid) {
        html += tr("<p><strong>Status:</strong> Vollständig bezahlt</p>");
        if (m_invoice->paid_date.isValid())
            html += tr("<p>Zahlungseingang am: %1</p>").arg(date(m_invoice->paid_date));
    } else if (m_invoice) {
        if (m_invoice->paidAmount() >= 0.005) {
            html += tr("<p>Rechnungsbetrag: %1</p>").arg(money(m_invoice->totalAmount()));
            html += tr("<p>Bereits bezahlt: %1</p>").arg(money(m_invoice->paidAmount()));
        }
        html += tr("<p><strong>Offener Betrag:</strong> %1</p>").arg(money(openAmount()));
        if (m_invoice->due_date.isValid())
            html += tr("<p><strong>Fällig bis:</strong> %1</p>").arg(date(m_invoice->due_date));
    }
    return html + QStringLiteral("</div>");
}
