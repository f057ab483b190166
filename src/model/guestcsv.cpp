#include "model/guestcsv.h"

#include "foundation/csv.h"
#include "foundation/numbertext.h"

namespace GuestCsv {

namespace {

struct Alias {
    const char *field;
    const char *names[7];
};

// Accepted header names after trimming, lower-casing and dropping quotes.
const Alias kAliases[] = {
    {"id", {"id"}},
    {"gender", {"anrede", "gender", "salutation"}},
    {"title", {"titel", "title"}},
    {"first_name", {"vorname", "firstname", "first_name"}},
    {"last_name", {"nachname", "lastname", "last_name", "name", "familienname"}},
    {"company_name", {"firma", "company", "companyname", "firmenname"}},
    {"department", {"abteilung", "department"}},
    {"position", {"position", "funktion"}},
    {"street", {"straße", "strasse", "street", "adresse"}},
    {"street2", {"straße 2", "strasse2", "street2", "adresszusatz", "address2"}},
    {"post_office_box", {"postfach", "p.o. box", "pobox"}},
    {"zip", {"plz", "zip", "postalcode", "postleitzahl"}},
    {"city", {"ort", "city", "stadt"}},
    {"federal_state", {"bundesland", "state", "federalstate", "region"}},
    {"country", {"land", "country", "staat"}},
    {"email", {"email", "e-mail", "e_mail", "mail"}},
    {"email2", {"email 2", "email2", "e-mail 2"}},
    {"phone", {"telefon", "phone", "tel", "telefonnummer"}},
    {"phone2", {"telefon 2", "phone2", "tel2", "mobil", "handy", "mobile"}},
    {"homepage", {"homepage", "web", "website", "url"}},
    {"birthday", {"geburtstag", "birthday", "geb.", "geb", "dob", "date of birth"}},
    {"first_contact", {"erster kontakt", "firstcontact", "first_contact", "erstkontakt"}},
    {"discount", {"rabatt %", "rabatt", "discount"}},
    {"booking_count", {"buchungen", "bookingcount", "booking_count", "anzahl buchungen"}},
    {"standard_language", {"sprache", "language", "standardlanguage", "standardsprache"}},
    {"consent_evaluation", {"bewertung", "consentevaluation", "consent_evaluation"}},
    {"consent_marketing", {"werbung", "consentmarketing", "consent_marketing"}},
    {"consent_guest_card", {"gästekarte", "gaestekarte", "consentguestcard", "consent_guestcard"}},
    {"debtor_account", {"debitor", "debtor", "debtoraccount", "debitorenkonto"}},
    {"notes", {"notizen", "notes", "bemerkungen", "kommentar"}},
};

const QHash<QString, QString> &fieldByName()
{
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        for (const Alias &alias : kAliases) {
            for (const char *name : alias.names) {
                if (name)
                    m.insert(QString::fromUtf8(name), QString::fromLatin1(alias.field));
            }
        }
        return m;
    }();
    return map;
}

QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
}

QDate readDate(const QString &text)
{
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    return date;
}

bool readYes(const QString &text)
{
    const QString t = text.toLower();
    return t == QLatin1String("ja") || t == QLatin1String("yes") || t == QLatin1String("true")
           || t == QLatin1String("1");
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("Ja") : QStringLiteral("Nein");
}

bool isEmailEntry(const GuestCommunication &entry)
{
    return entry.type == QLatin1String("Email") || entry.value.contains(QLatin1Char('@'));
}

bool isPhoneEntry(const GuestCommunication &entry)
{
    return entry.type == QLatin1String("Telefon") || entry.type == QLatin1String("Privat")
           || entry.type == QLatin1String("Arbeit");
}

} // namespace

QChar separatorFor(const QString &headerText)
{
    if (!headerText.contains(QLatin1Char(';')) && headerText.contains(QLatin1Char(',')))
        return QLatin1Char(',');
    return QLatin1Char(';');
}

QStringList header()
{
    return {QStringLiteral("ID"),         QStringLiteral("Anrede"),     QStringLiteral("Titel"),
            QStringLiteral("Vorname"),    QStringLiteral("Nachname"),   QStringLiteral("Firma"),
            QStringLiteral("Abteilung"),  QStringLiteral("Position"),   QStringLiteral("Straße"),
            QStringLiteral("PLZ"),        QStringLiteral("Ort"),        QStringLiteral("Bundesland"),
            QStringLiteral("Land"),       QStringLiteral("Email"),      QStringLiteral("Telefon"),
            QStringLiteral("Geburtstag"), QStringLiteral("Erster Kontakt"), QStringLiteral("Rabatt %"),
            QStringLiteral("Buchungen"),  QStringLiteral("Sprache"),    QStringLiteral("Bewertung"),
            QStringLiteral("Werbung"),    QStringLiteral("Gästekarte"), QStringLiteral("Debitor"),
            QStringLiteral("Notizen")};
}

QHash<int, Contacts> contactsByGuest(const QList<GuestCommunication> &entries)
{
    QHash<int, Contacts> result;
    for (const GuestCommunication &entry : entries) {
        Contacts &contacts = result[entry.guest_id];
        if (isEmailEntry(entry)) {
            if (contacts.email.isEmpty())
                contacts.email = entry.value;
        } else if (isPhoneEntry(entry) && contacts.phone.isEmpty()) {
            contacts.phone = entry.value;
        }
    }
    return result;
}

QStringList row(const Guest &guest, const Contacts &contacts)
{
    return {QString::number(guest.id),
            guest.gender,
            guest.title,
            guest.first_name,
            guest.last_name,
            guest.company_name,
            guest.department,
            guest.position,
            guest.street,
            guest.zip,
            guest.city,
            guest.federal_state,
            guest.country,
            contacts.email.isEmpty() ? guest.email : contacts.email,
            contacts.phone.isEmpty() ? guest.phone : contacts.phone,
            dateText(guest.birthday),
            dateText(guest.first_contact),
            QString::number(guest.discount, 'g', 6),
            QString::number(guest.booking_count),
            guest.standard_language,
            yesNo(guest.consent_evaluation),
            yesNo(guest.consent_marketing),
            yesNo(guest.consent_guest_card),
            guest.debtor_account,
            guest.notes};
}

bool Columns::hasNameColumn() const
{
    return of("first_name") >= 0 || of("last_name") >= 0 || of("company_name") >= 0;
}

Columns columnsOf(const QStringList &headerCells)
{
    Columns columns;
    for (int i = 0; i < headerCells.size(); ++i) {
        QString name = headerCells.at(i).trimmed().toLower();
        name.remove(QLatin1Char('"'));
        const QString field = fieldByName().value(name);
        if (!field.isEmpty())
            columns.index.insert(field, i); // of several, the last counts
    }
    return columns;
}

Guest guestFromRecord(const QStringList &record, const Columns &columns)
{
    // Cells come back as written: the formula guard goes, and every cell but
    // the free-text notes is trimmed.
    const auto raw = [&](const char *field) {
        const int i = columns.of(field);
        return (i >= 0 && i < record.size()) ? Csv::unguardFormula(record.at(i)) : QString();
    };
    const auto cell = [&](const char *field) { return raw(field).trimmed(); };

    Guest guest;
    guest.gender = cell("gender");
    guest.title = cell("title");
    guest.first_name = cell("first_name");
    guest.last_name = cell("last_name");
    guest.company_name = cell("company_name");
    guest.street = cell("street");
    guest.street2 = cell("street2");
    guest.post_office_box = cell("post_office_box");
    guest.zip = cell("zip");
    guest.city = cell("city");
    guest.federal_state = cell("federal_state");
    guest.country = cell("country");
    guest.email = cell("email");
    guest.phone = cell("phone");
    guest.birthday = readDate(cell("birthday"));
    guest.first_contact = readDate(cell("first_contact"));
    guest.discount = NumberText::parse(cell("discount")).value_or(0.0);
    guest.booking_count = cell("booking_count").toInt();
    guest.standard_language = cell("standard_language");
    guest.consent_evaluation = readYes(cell("consent_evaluation"));
    guest.consent_marketing = readYes(cell("consent_marketing"));
    guest.consent_guest_card = readYes(cell("consent_guest_card"));
    guest.debtor_account = cell("debtor_account");
    const QString notes = raw("notes");
    guest.notes = notes.trimmed().isEmpty() ? QString() : notes;
    guest.is_company = !guest.company_name.isEmpty() && guest.first_name.isEmpty()
                       && guest.last_name.isEmpty();
    return guest;
}

} // namespace GuestCsv
