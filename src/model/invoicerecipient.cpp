/*
 * Builds the name and address block of an invoice from a guest's record, fills in only what the
 * invoice lacks, and then reports whether a recipient name is still absent.
 */
#include "model/invoicerecipient.h"

#include "model/documents.h"
#include "model/guest.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

namespace InvoiceRecipient {

QString nameOf(const Guest &guest)
{
    // Blank parts are dropped before joining, and simplified() also collapses whitespace inside a
    // part.
    const QString person = QStringList{guest.title, guest.first_name, guest.last_name}
                               .filter(QRegularExpression(QStringLiteral("\\S")))
                               .join(QLatin1Char(' '))
                               .simplified();
    const QString company = guest.company_name.trimmed();
    if (company.isEmpty())
        return person;
    // With both present the result spans two lines, company first, so callers must expect a line
    // break in the name.
    return person.isEmpty() ? company : company + QLatin1Char('\n') + person;
}

QString addressOf(const Guest &guest)
{
    const QString zip = guest.zip.trimmed();
    const QString city = guest.city.trimmed();
    QStringList lines{guest.street.trimmed(), guest.street2.trimmed(),
                      (zip + QLatin1Char(' ') + city).trimmed(), guest.country.trimmed()};
    // A null QString equals an empty one, so this removes every line the trimming left empty.
    lines.removeAll(QString());
    return lines.join(QLatin1Char('\n'));
}

void fillIfEmpty(Invoice &invoice, const Guest *guest)
{
    if (!guest)
        return;
    // Name and address are tested separately, so a typed name can be paired with the guest's
    // address.
    if (invoice.recipient_name.trimmed().isEmpty())
        invoice.recipient_name = nameOf(*guest);
    if (invoice.recipient_address.trimmed().isEmpty())
        invoice.recipient_address = addressOf(*guest);
}

QString missing(const Invoice &invoice)
{
    // Only the name counts; an empty address is accepted.
    if (!invoice.recipient_name.trimmed().isEmpty())
        return QString();
    return QCoreApplication::translate("InvoiceRecipient",
                                       "Die Rechnung hat keinen Empfänger. Bitte wählen Sie zuerst einen Gast "
                                       "für die Buchung aus und speichern Sie die Buchung.");
}

} // namespace InvoiceRecipient
