#include "documents/documentparts.h"

#include "documents/documenttemplate.h"
#include "foundation/html.h"
#include "model/guest.h"

#include <QCoreApplication>

namespace DocumentParts {

QString salutation(const Guest *guest)
{
    QString html = QStringLiteral("<div class='salutation'>");
    if (guest) {
        html += QStringLiteral("<p>")
                + QCoreApplication::translate("DocumentTemplateEngine", "Sehr geehrte/r %1 %2,")
                      .arg(Html::escape(guest->first_name), Html::escape(guest->last_name))
                + QStringLiteral("</p>");
    } else {
        html += QCoreApplication::translate("DocumentTemplateEngine", "<p>Sehr geehrte Damen und Herren,</p>");
    }
    return html + QStringLiteral("</div>");
}

QString guestAddress(const Guest &guest, bool withCountry)
{
    QString html;
    const auto line = [&html](const QString &text) {
        if (!text.isEmpty())
            html += Html::escape(text) + QStringLiteral("<br>");
    };
    line((guest.first_name + QLatin1Char(' ') + guest.last_name).trimmed());
    line(guest.street);
    line((guest.zip + QLatin1Char(' ') + guest.city).trimmed());
    if (withCountry && guest.country.compare(QLatin1String("Deutschland"), Qt::CaseInsensitive) != 0)
        line(guest.country);
    return html;
}

QString recipientAddress(const QString &recipientText, const Guest *guest, bool withCountry)
{
    if (!recipientText.isEmpty())
        return Html::escapeLines(recipientText);
    return guest ? guestAddress(*guest, withCountry) : QString();
}

QString rateText(double rate)
{
    return DocumentTemplate::formatNumber(rate, 1);
}

QString linesTableHead()
{
    // The width as an attribute: the text layout ignores it in the class rule.
    return QStringLiteral("<table class='doc-table' width='100%'><tr>")
           + QCoreApplication::translate("DocumentTemplateEngine", "<th class='col-desc'>Bezeichnung</th>")
           + QCoreApplication::translate("DocumentTemplateEngine", "<th class='col-people'>Pers.</th>")
           + QCoreApplication::translate("DocumentTemplateEngine", "<th class='col-qty'>Menge</th>")
           + QCoreApplication::translate("DocumentTemplateEngine", "<th class='col-price'>Einzelpreis</th>")
           + QCoreApplication::translate("DocumentTemplateEngine", "<th class='col-vat'>MwSt.</th>")
           + QCoreApplication::translate("DocumentTemplateEngine", "<th class='col-total'>Gesamt</th>")
           + QStringLiteral("</tr>");
}

QString lineRow(const QString &descriptionHtml, const QString &people, const QString &quantity, double unitPrice,
                double rate, double total, const QString &symbol)
{
    return QStringLiteral("<tr><td class='col-desc'>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5%</td>"
                          "<td><strong>%6</strong></td></tr>")
        .arg(descriptionHtml, people, quantity,
             DocumentTemplate::formatMoney(unitPrice, symbol), rateText(rate),
             DocumentTemplate::formatMoney(total, symbol));
}

QString peopleText(int people)
{
    return people >= 1 ? QString::number(people) : QString();
}

QString linesTableEnd(double total, const QString &symbol)
{
    return QStringLiteral("<tr class='total-row'>")
           + QCoreApplication::translate("DocumentTemplateEngine",
                                         "<td colspan='5' style='text-align: right;'><strong>Gesamtbetrag:</strong></td>")
           + QStringLiteral("<td style='text-align: right;'><strong>%1</strong></td></tr></table>")
                 .arg(DocumentTemplate::formatMoney(total, symbol));
}

} // namespace DocumentParts
