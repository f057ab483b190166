// Bulk import of guests from a JSON array.
#include "model/guestservice.h"
#include "model/guestrepository.h"
#include "model/inputvalidators.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QWriteLocker>

namespace {

struct TextMember {
    const char *key;
    QString Guest::*field;
};

// "country" is not here: it has a default of its own for new guests.
const TextMember kTextMembers[] = {
    {"firstName", &Guest::first_name},
    {"lastName", &Guest::last_name},
    {"companyName", &Guest::company_name},
    {"street", &Guest::street},
    {"street2", &Guest::street2},
    {"zip", &Guest::zip},
    {"city", &Guest::city},
    {"email", &Guest::email},
    {"phone", &Guest::phone},
    {"notes", &Guest::notes},
    {"gender", &Guest::gender},
    {"title", &Guest::title},
    {"salutation", &Guest::salutation},
};

QDate readBirthday(const QJsonValue &value)
{
    return QDate::fromString(value.toString(), Qt::ISODate);
}

// A new guest from an entry; missing or wrongly typed members give the
// defaults.
Guest guestFromEntry(const QJsonObject &obj)
{
    Guest guest;
    for (const TextMember &m : kTextMembers)
        guest.*m.field = obj.value(QLatin1String(m.key)).toString();
    guest.is_company = obj.value(QLatin1String("isCompany")).toBool(false);
    guest.country = obj.value(QLatin1String("country")).toString(QStringLiteral("DE"));
    guest.birthday = readBirthday(obj.value(QLatin1String("birthday")));
    guest.discount = obj.value(QLatin1String("discount")).toDouble(0.0);
    return guest;
}

// Copies into a stored guest only the members the entry really carries,
// so an update never wipes data the entry does not mention.
void patchGuestFromEntry(Guest &guest, const QJsonObject &obj)
{
    for (const TextMember &m : kTextMembers) {
        const QJsonValue v = obj.value(QLatin1String(m.key));
        if (v.isString())
            guest.*m.field = v.toString();
    }
    const QJsonValue country = obj.value(QLatin1String("country"));
    if (country.isString())
        guest.country = country.toString();
    const QJsonValue isCompany = obj.value(QLatin1String("isCompany"));
    if (isCompany.isBool())
        guest.is_company = isCompany.toBool();
    const QDate birthday = readBirthday(obj.value(QLatin1String("birthday")));
    if (birthday.isValid())
        guest.birthday = birthday;
    const QJsonValue discount = obj.value(QLatin1String("discount"));
    if (discount.isDouble())
        guest.discount = discount.toDouble();
}

QString normalizedEmail(const QString &email)
{
    return InputValidators::normalizeWhitespace(email).toLower();
}

QStringList checkGuest(const Guest &guest, const QString &normalized)
{
    QStringList codes;
    if (!guest.is_company) {
        if (!InputValidators::isValidName(guest.last_name)
            && !InputValidators::isValidName(guest.company_name))
            codes << QStringLiteral("lastName_empty");
    } else if (!InputValidators::isNotBlank(guest.company_name)) {
        codes << QStringLiteral("companyName_empty");
    }
    if (normalized.isEmpty())
        codes << QStringLiteral("email_empty");
    else if (!InputValidators::isValidEmail(guest.email))
        codes << QStringLiteral("email_invalid");
    if (!guest.phone.isEmpty() && !InputValidators::isValidPhone(guest.phone))
        codes << QStringLiteral("phone_invalid");
    if (!guest.zip.isEmpty() && !InputValidators::isValidGermanPostalCode(guest.zip)
        && !InputValidators::isValidPostalCode(guest.zip))
        codes << QStringLiteral("zip_invalid");
    return codes;
}

} // namespace

BulkImportResult GuestService::bulkImportGuests(const QJsonArray &entries, bool allowUpdate)
{
    BulkImportResult result;
    result.total = int(entries.size());
    if (entries.isEmpty()) {
        result.messages << QStringLiteral("bulkImportGuests: Eingabe-Array ist leer.");
        return result;
    }
    if (!m_store.m_guestRepository) {
        result.invalid = result.total;
        result.errorCounts.insert(QStringLiteral("no_repository"), result.total);
        result.messages << QStringLiteral("bulkImportGuests: GuestRepository nicht verfügbar.");
        return result;
    }

    ChangeNotice notice(m_store, ModelChange::Guest, ModelChange::Added);
    QWriteLocker locker(lock());
    GuestRepository &repository = guestRepo();

    QHash<QString, int> idByEmail;
    for (const Guest &stored : repository.guests()) {
        const QString key = normalizedEmail(stored.email);
        if (!key.isEmpty())
            idByEmail.insert(key, stored.id);
    }
    QSet<QString> seenInBatch;

    const auto reject = [&result](const QString &code) {
        ++result.invalid;
        ++result.errorCounts[code];
    };
    const auto skip = [&result](const QString &code) {
        ++result.skipped;
        ++result.errorCounts[code];
    };

    for (int i = 0; i < entries.size(); ++i) {
        const QString label = QStringLiteral("idx=%1").arg(i);
        const QJsonValue element = entries.at(i);
        if (!element.isObject()) {
            reject(QStringLiteral("not_an_object"));
            result.messages << QStringLiteral("%1: Eintrag ist kein Objekt — übersprungen.").arg(label);
            continue;
        }
        const QJsonObject obj = element.toObject();
        Guest guest = guestFromEntry(obj);
        const QString who = QStringLiteral("%1 (%2 %3)").arg(label, guest.first_name, guest.last_name);
        const QString key = normalizedEmail(guest.email);

        const QStringList codes = checkGuest(guest, key);
        if (!codes.isEmpty()) {
            ++result.invalid;
            for (const QString &code : codes)
                ++result.errorCounts[code];
            result.messages << QStringLiteral("%1: ungültig — %2").arg(who, codes.join(QStringLiteral(", ")));
            continue;
        }
        if (seenInBatch.contains(key)) {
            skip(QStringLiteral("duplicate_in_batch"));
            result.messages << QStringLiteral("%1: Duplikat im Batch (Email '%2') — übersprungen.")
                                   .arg(who, guest.email);
            continue;
        }
        seenInBatch.insert(key);

        const auto existing = idByEmail.constFind(key);
        if (existing != idByEmail.constEnd()) {
            const int storedId = existing.value();
            if (!allowUpdate) {
                skip(QStringLiteral("duplicate_existing"));
                result.messages << QStringLiteral("%1: Email '%2' existiert bereits (id=%3) — übersprungen.")
                                       .arg(who, guest.email, QString::number(storedId));
                continue;
            }
            const Guest *stored = repository.guestById(storedId);
            bool updated = false;
            if (stored) {
                Guest patched = *stored;
                patchGuestFromEntry(patched, obj);
                updated = repository.updateGuest(patched);
            }
            if (updated) {
                ++result.imported;
                result.messages << QStringLiteral("%1: bestehender Gast id=%2 aktualisiert.").arg(who, QString::number(storedId));
            } else {
                reject(QStringLiteral("update_failed"));
                result.messages << QStringLiteral("%1: Update fehlgeschlagen (id=%2).").arg(who, QString::number(storedId));
            }
            continue;
        }

        guest.id = 0;
        const int newId = repository.addGuest(guest);
        if (newId < 1) {
            reject(QStringLiteral("insert_failed"));
            result.messages << QStringLiteral("%1: Insert fehlgeschlagen.").arg(who);
            continue;
        }
        ++result.imported;
        idByEmail.insert(key, newId);
        result.messages << QStringLiteral("%1: neu angelegt (id=%2).").arg(who, QString::number(newId));
    }

    if (result.imported > 0)
        notice.commit();
    result.messages.prepend(QStringLiteral("bulkImportGuests: total=%1, imported=%2, skipped=%3, invalid=%4")
                                .arg(QString::number(result.total), QString::number(result.imported),
                                     QString::number(result.skipped), QString::number(result.invalid)));
    return result;
}
