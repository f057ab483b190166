/*
 * Builds a guest's address block by replacing the placeholders of a fixed template in one pass
 * from left to right.
 */
#include "documents/addressformatter.h"

#include "model/guest.h"

#include <QRegularExpression>

namespace AddressFormatter {

QString addressTemplate(const QString &country)
{
    Q_UNUSED(country)
    return QStringLiteral("{street}\n{zip} {city}\n{country}");
}

QString formatAddress(const Guest &guest, const QString &defaultCountry)
{
    QString street = guest.street;
    // The second street line travels inside the street value, so the template needs no placeholder
    // for it and leaves no blank line without it.
    if (!guest.street2.isEmpty())
        street += QLatin1Char('\n') + guest.street2;
    const auto value = [&](QStringView field) -> QString {
        if (field == u"street")
            return street;
        if (field == u"zip")
            return guest.zip;
        if (field == u"city")
            return guest.city;
        // The expression below admits four names, so only "country" is left here.
        return guest.country.isEmpty() ? defaultCountry : guest.country;
    };

    // One pass over the template, so braces in a guest's own text stay text.
    static const QRegularExpression field(QStringLiteral("\\{(street|zip|city|country)\\}"));
    const QString pattern = addressTemplate(defaultCountry);
    QString text;
    // End of the last placeholder handled. After "{street}" it is 8 and "{zip}" starts at 9, so
    // the one character between them, the line break, is copied as it stands.
    qsizetype copied = 0;
    auto it = field.globalMatch(pattern);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        text += QStringView(pattern).mid(copied, match.capturedStart(0) - copied);
        text += value(match.capturedView(1));
        copied = match.capturedEnd(0);
    }
    text += QStringView(pattern).mid(copied);
    // Without a street the text would start with the template's line break.
    return text.trimmed();
}

} // namespace AddressFormatter
