#pragma once

#include "documents/documenttemplate.h"
#include "model/documents.h"
#include "model/guest.h"

// An invoice-shaped body on the shared page frame: address, number,
// salutation and a table of lines, written with the frame's own helpers.
// It stands in for the real invoice body in the printer tests and the
// rendering benchmark.
class SampleInvoiceDocument : public DocumentTemplate
{
public:
    SampleInvoiceDocument(const StyleDefaults &style, const Invoice &invoice, const Guest &guest)
        : DocumentTemplate(style), m_invoice(invoice), m_guest(guest)
    {
    }

    QString generateContent() const override
    {
        QString html = generateAddressBlock(escapeHtml(m_guest.first_name + QLatin1Char(' ') + m_guest.last_name)
                                            + QStringLiteral("<br>") + escapeHtml(m_guest.street));
        html += QStringLiteral("<div class='doc-info'><p><strong>%1Nr.:</strong> %2</p></div>")
                    .arg(escapeHtml(style().numberPrefix), escapeHtml(m_invoice.invoice_number));
        html += QStringLiteral("<div class='salutation'><p>Sehr geehrte/r %1 %2,</p></div>")
                    .arg(escapeHtml(m_guest.first_name), escapeHtml(m_guest.last_name));
        html += QStringLiteral("<table class='doc-table'><tr><th class='col-desc'>Bezeichnung</th>"
                               "<th class='col-total'>Gesamt</th></tr>");
        for (const InvoicePosition &line : m_invoice.positions) {
            html += QStringLiteral("<tr><td class='col-desc'>%1</td><td>%2</td></tr>")
                        .arg(escapeHtml(line.label), formatMoney(line.totalAmount()));
        }
        html += QStringLiteral("<tr class='total-row'><td>Gesamtbetrag:</td><td>%1</td></tr></table>")
                    .arg(formatMoney(m_invoice.totalAmount()));
        return html + replacePlaceholders(QStringLiteral("<p>Gast: [GUEST_NAME]</p>"));
    }

    // An invoice of `lines` lines of 10 € each.
    static Invoice invoiceWithLines(int lines)
    {
        Invoice invoice;
        invoice.invoice_number = QStringLiteral("2024-0042");
        for (int i = 1; i <= lines; ++i)
            invoice.positions.append(InvoicePosition(QStringLiteral("Übernachtung %1").arg(i), 10.0, 7.0, 1.0));
        invoice.setTotalAmount(10.0 * lines);
        return invoice;
    }

private:
    Invoice m_invoice;
    Guest m_guest;
};
