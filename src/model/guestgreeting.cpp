/*
 * Builds salutation lines and the signature from a guest's card and the sender settings. formal()
 * and informal() both ask own() first and turn to the names when it returns empty. A null guest is
 * allowed there and gets the general greeting.
 */
#include "model/guestgreeting.h"

#include "model/guest.h"

#include <QCoreApplication>

namespace GuestGreeting {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("GuestGreeting", text);
}

} // namespace

QString own(const Guest *guest)
{
    const QString text = guest ? guest->individual_salutation.trimmed() : QString();
    if (text.isEmpty())
        return QString();
    // The card's example reads without a comma; a letter line needs one.
    const QChar last = text.back();
    // "Liebe Anna" becomes "Liebe Anna,", while "Hallo Anna!" stays as it is.
    return last == QLatin1Char(',') || last == QLatin1Char('!') || last == QLatin1Char('.') ? text
                                                                                           : text + QLatin1Char(',');
}

QString naturalName(const Guest &guest)
{
    // The outer trim removes the joining blank when one of the two names is missing.
    const QString name = (guest.first_name.trimmed() + QLatin1Char(' ') + guest.last_name.trimmed()).trimmed();
    return name.isEmpty() ? guest.company_name.trimmed() : name;
}

QString formal(const Guest *guest)
{
    const QString mine = own(guest);
    if (!mine.isEmpty())
        return mine;
    const QString name = guest ? naturalName(*guest) : QString();
    // A guest known just by a company name gets the general greeting too. The name test comes
    // first because it is also true for a null guest, which must not be dereferenced after it.
    if (name.isEmpty() || (guest->first_name.trimmed().isEmpty() && guest->last_name.trimmed().isEmpty()))
        return tr("Sehr geehrte Damen und Herren,");
    return tr("Sehr geehrte/r %1,").arg(name);
}

QString informal(const Guest *guest)
{
    const QString mine = own(guest);
    if (!mine.isEmpty())
        return mine;
    if (guest) {
        const QString first = guest->first_name.trimmed();
        const QString last = guest->last_name.trimmed();
        if (!first.isEmpty())
            return tr("Hallo %1,").arg(first);
        if (!last.isEmpty())
            return tr("Hallo %1,").arg(last);
    }
    return tr("Hallo,");
}

QString signature(const QVariantMap &senderSettings)
{
    const QString house = senderSettings.value(QStringLiteral("company")).toString().trimmed();
    // The fallback is a translated text, the house name is used as entered.
    return house.isEmpty() ? tr("Ihr Gastgeber") : house;
}

} // namespace GuestGreeting
