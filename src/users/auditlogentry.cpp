/*
 * Translates audit entries to and from JSON and gives their codes a German display name. Two
 * tables, indexed by the numeric value of the enums, hold a stored and a display name for each
 * code; writing and display look up by index, reading searches the stored names. Reading is
 * lenient: missing or odd fields turn into defaults instead of an error, so a caller that needs a
 * valid entry has to check the result itself.
 */
#include "users/auditlogentry.h"

#include <QJsonValue>

namespace {

// The stored name must be plain ASCII in lower case, because it is read as Latin-1 and compared
// with lower-cased input; the display name is UTF-8.
struct Names
{
    const char *stored;
    const char *display;
};

// Row i belongs to the enumerator with value i, so the rows must keep the order of AuditAction:
// "checkin" is row 12 and CheckIn is 12. A missing row would compile and leave null pointers at
// the end; one too many does not compile.
const Names ActionNames[AuditLogEntry::ActionCount] = {
    { "create", "Erstellen" },
    { "update", "Bearbeiten" },
    { "delete", "Löschen" },
    { "view", "Ansehen" },
    { "login", "Login" },
    { "logout", "Logout" },
    { "export", "Export" },
    { "import", "Import" },
    { "print", "Drucken" },
    { "sendemail", "E-Mail senden" },
    { "paymentreceived", "Zahlung erhalten" },
    { "paymentdeleted", "Zahlung gelöscht" },
    { "checkin", "Einchecken" },
    { "checkout", "Auschecken" },
    { "cancel", "Stornieren" },
    { "statuschange", "Status geändert" },
    { "merge", "Zusammenführen" },
    { "split", "Teilen" },
    { "move", "Verschieben" },
    { "settingschange", "Einstellungen geändert" },
    { "usercreated", "Benutzer erstellt" },
    { "userupdated", "Benutzer bearbeitet" },
    { "userdeleted", "Benutzer gelöscht" },
    { "passwordchanged", "Passwort geändert" },
    { "backupcreated", "Backup erstellt" },
    { "backuprestored", "Backup wiederhergestellt" },
};

// Same rule as above, for AuditEntity: from "booking" at 0 to "bankstatement" at 21.
const Names EntityNames[AuditLogEntry::EntityCount] = {
    { "booking", "Buchung" },
    { "guest", "Gast" },
    { "room", "Zimmer" },
    { "roomtype", "Zimmertyp" },
    { "property", "Objekt" },
    { "invoice", "Rechnung" },
    { "offer", "Angebot" },
    { "confirmation", "Bestätigung" },
    { "payment", "Zahlung" },
    { "service", "Service" },
    { "correspondence", "Korrespondenz" },
    { "emailtemplate", "E-Mail-Vorlage" },
    { "invoicetemplate", "Rechnungsvorlage" },
    { "letterlayout", "Brieflayout" },
    { "user", "Benutzer" },
    { "settings", "Einstellungen" },
    { "datastore", "Datenbank" },
    { "paymentplan", "Zahlungsplan" },
    { "bookinggroup", "Buchungsgruppe" },
    { "package", "Paket" },
    { "agent", "Agent" },
    { "bankstatement", "Kontoauszug" },
};

// N comes from the table itself, so the search fits both tables. Only the input is lower-cased:
// "CheckIn" becomes "checkin" and gives 12, while an unknown or empty text gives -1.
template<int N>
int indexOfStored(const Names (&table)[N], const QString &text)
{
    const QString key = text.toLower();
    for (int i = 0; i < N; ++i) {
        if (key == QLatin1String(table[i].stored))
            return i;
    }
    return -1;
}

// A stored name is parsed, a number taken as the code itself (even outside
// the table); anything else gives the fallback.
template<typename Code>
Code codeFromJson(const QJsonValue &value, Code (*parse)(const QString &), Code fallback)
{
    if (value.isString())
        return parse(value.toString());
    // toInt() gives 0 for a number that is not whole, so 2.5 becomes the code 0, while 99 stays
    // 99.
    if (value.isDouble())
        return static_cast<Code>(value.toInt());
    return fallback;
}

// A missing field, a string such as "7" or a fraction all give 0.
int intOrZero(const QJsonValue &value)
{
    return value.toInt(0);
}

} // namespace

QString AuditLogEntry::actionDisplayName(AuditAction action)
{
    const int i = static_cast<int>(action);
    // The range check matters because codeFromJson lets numbers outside the table through.
    return i >= 0 && i < ActionCount ? QString::fromUtf8(ActionNames[i].display)
                                     : QStringLiteral("Unbekannt");
}

QString AuditLogEntry::entityDisplayName(AuditEntity entity)
{
    const int i = static_cast<int>(entity);
    return i >= 0 && i < EntityCount ? QString::fromUtf8(EntityNames[i].display)
                                     : QStringLiteral("Unbekannt");
}

QString AuditLogEntry::actionToString(AuditAction action)
{
    const int i = static_cast<int>(action);
    // A code outside the table is written as "view", so an entry read with action 99 shows as
    // "Unbekannt" but comes back as View once it was saved and read again.
    return QLatin1String(i >= 0 && i < ActionCount ? ActionNames[i].stored : "view");
}

QString AuditLogEntry::entityToString(AuditEntity entity)
{
    const int i = static_cast<int>(entity);
    return QLatin1String(i >= 0 && i < EntityCount ? EntityNames[i].stored : "booking");
}

AuditAction AuditLogEntry::actionFromString(const QString &text)
{
    const int i = indexOfStored(ActionNames, text);
    // An unknown name becomes View, not the fallback fromJson passes for a missing field.
    return i < 0 ? AuditAction::View : static_cast<AuditAction>(i);
}

AuditEntity AuditLogEntry::entityFromString(const QString &text)
{
    const int i = indexOfStored(EntityNames, text);
    return i < 0 ? AuditEntity::Booking : static_cast<AuditEntity>(i);
}

// The keys must match those in fromJson. Action and entity go out as names, not numbers, and an
// invalid timestamp as an empty string, which fromJson leaves invalid again. Qt::ISODate writes
// whole seconds, so milliseconds are lost on the way.
QJsonObject AuditLogEntry::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("timestamp"),
                timestamp.isValid() ? timestamp.toString(Qt::ISODate) : QString());
    json.insert(QStringLiteral("username"), username);
    json.insert(QStringLiteral("userId"), userId);
    json.insert(QStringLiteral("action"), actionToString(action));
    json.insert(QStringLiteral("entity"), entityToString(entity));
    json.insert(QStringLiteral("entityId"), entityId);
    json.insert(QStringLiteral("entityName"), entityName);
    json.insert(QStringLiteral("description"), description);
    json.insert(QStringLiteral("oldValue"), oldValue);
    json.insert(QStringLiteral("newValue"), newValue);
    json.insert(QStringLiteral("ipAddress"), ipAddress);
    json.insert(QStringLiteral("sessionId"), sessionId);
    return json;
}

// Never fails: an empty object gives id 0, no timestamp and empty texts.
AuditLogEntry AuditLogEntry::fromJson(const QJsonObject &json)
{
    AuditLogEntry entry;
    entry.id = intOrZero(json.value(QStringLiteral("id")));
    const QString stamp = json.value(QStringLiteral("timestamp")).toString();
    if (!stamp.isEmpty())
        entry.timestamp = QDateTime::fromString(stamp, Qt::ISODate);
    entry.username = json.value(QStringLiteral("username")).toString();
    entry.userId = intOrZero(json.value(QStringLiteral("userId")));

    // A missing action gives Create, although a default-constructed entry has View.
    entry.action = codeFromJson(json.value(QStringLiteral("action")), actionFromString, AuditAction::Create);
    entry.entity = codeFromJson(json.value(QStringLiteral("entity")), entityFromString, AuditEntity::Booking);

    entry.entityId = intOrZero(json.value(QStringLiteral("entityId")));
    entry.entityName = json.value(QStringLiteral("entityName")).toString();
    entry.description = json.value(QStringLiteral("description")).toString();
    entry.oldValue = json.value(QStringLiteral("oldValue")).toString();
    entry.newValue = json.value(QStringLiteral("newValue")).toString();
    entry.ipAddress = json.value(QStringLiteral("ipAddress")).toString();
    entry.sessionId = json.value(QStringLiteral("sessionId")).toString();
    return entry;
}
