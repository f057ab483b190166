// Bulk import of guests from a JSON array.
#include "model/guestservice.h"
#include "model/guestrepository.h"
#include "model/inputvalidators.h"
#include "model/loadlimits.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QWriteLocker>

namespace {

// An entry's member of the wrong type gives the default for a new guest
// and leaves a stored guest's field as it was.
void readMember(const QJsonValue &v, QString &field, bool patch)
{
    // For a new guest the assignment runs whatever the type, so a missing member overwrites even
    // the record's initial value with an empty string.
    if (!patch || v.isString())
        field = v.toString();
}
void readMember(const QJsonValue &v, bool &field, bool patch)
{
    if (!patch || v.isBool())
        field = v.toBool(false);
}
void readMember(const QJsonValue &v, double &field, bool patch)
{
    if (!patch || v.isDouble())
        field = v.toDouble(0.0);
}
void readMember(const QJsonValue &v, int &field, bool patch)
{
    // JSON has a single number type, so whole numbers are recognised by isDouble() too.
    if (!patch || v.isDouble())
        field = v.toInt(0);
}
void readMember(const QJsonValue &v, QDate &field, bool patch)
{
    // toString() gives an empty string for anything but a JSON string, and that parses to an
    // invalid date. The validity test therefore covers a wrong type and unreadable text alike.
    const QDate date = QDate::fromString(v.toString(), Qt::ISODate);
    if (!patch || date.isValid())
        field = date;
}
void readMember(const QJsonValue &v, QDateTime &field, bool patch)
{
    const QDateTime stamp = QDateTime::fromString(v.toString(), Qt::ISODate);
    if (!patch || stamp.isValid())
        field = stamp;
}

// The members the field table names for bulk entries.
void readEntry(const QJsonObject &obj, Guest &guest, bool patch)
{
    // The member's C++ type picks the readMember() overload. A field with an empty bulk name is
    // not read, so it keeps what the guest already held.
    Fields::forEach<Guest>([&](const auto &field) {
        const std::string_view name = field.names.bulk;
        if (!name.empty())
            readMember(obj.value(QLatin1String(name.data(), qsizetype(name.size()))), guest.*field.member, patch);
    });
}

// A new guest from an entry; missing or wrongly typed members give the
// defaults, and a new guest's country is "DE" unless the entry says.
Guest guestFromEntry(const QJsonObject &obj)
{
    Guest guest;
    readEntry(obj, guest, false);
    // Must follow readEntry(), which assigns in any case for a new guest. The test looks at the
    // type alone, so an entry that gives an empty string does not get the default.
    if (!obj.value(QLatin1String("country")).isString())
        guest.country = QStringLiteral("DE");
    return guest;
}

// Copies into a stored guest only the members the entry really carries,
// so an update never wipes data the entry does not mention.
void patchGuestFromEntry(Guest &guest, const QJsonObject &obj)
{
    readEntry(obj, guest, true);
}

QString normalizedEmail(const QString &email)
{
    return InputValidators::normalizeWhitespace(email).toLower();
}

// Collects every code that applies instead of stopping at the first; an empty list means the entry
// is accepted. The e-mail pattern sees the address as entered, not the normalised key.
QStringList checkGuest(const Guest &guest, const QString &normalized)
{
    QStringList codes;
    if (!guest.is_company) {
        // A person without a usable last name still passes when the company name is a valid name.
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
    // Phone and postal code are optional: empty ones are not checked.
    if (!guest.phone.isEmpty() && !InputValidators::isValidPhone(guest.phone))
        codes << QStringLiteral("phone_invalid");
    if (!guest.zip.isEmpty() && !InputValidators::isValidGermanPostalCode(guest.zip)
        && !InputValidators::isValidPostalCode(guest.zip))
        codes << QStringLiteral("zip_invalid");
    return codes;
}

} // namespace

// The early exits answer for the whole batch. After them each entry ends in exactly one of
// imported, skipped or invalid, so in a finished run these three add up to total.
BulkImportResult GuestService::bulkImportGuests(const QJsonArray &entries, bool allowUpdate)
{
    BulkImportResult result;
    result.total = int(entries.size());
    if (entries.isEmpty()) {
        result.messages << QStringLiteral("bulkImportGuests: Eingabe-Array ist leer.");
        return result;
    }
    if (LoadLimits::refuseEmptyEntries(entries, result))
        return result;
    if (!m_store.m_guestRepository) {
        result.invalid = result.total;
        result.errorCounts.insert(QStringLiteral("no_repository"), result.total);
        result.messages << QStringLiteral("bulkImportGuests: GuestRepository nicht verfügbar.");
        return result;
    }

    // Declared before the locker, so on return the lock is released first and the notice is
    // destroyed after it. A refusal returns before the lock is taken.
    ChangeNotice notice(m_store, ModelChange::Guest, ModelChange::Added);
    if (notice.refused()) {
        result.invalid = result.total;
        result.errorCounts.insert(QStringLiteral("forbidden"), result.total);
        result.messages << EditGate::refusalForWrite(&m_store, ModelChange::Guest);
        return result;
    }
    QWriteLocker locker(lock());
    GuestRepository &repository = guestRepo();

    // Built once under the write lock, so entries need no search through the guests. Stored guests
    // without an address are left out; where several share one, the last in the list wins.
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
        // Read as a new guest even when it will end as an update, so the checks judge the entry
        // alone: an update must bring a valid name and address of its own.
        Guest guest = guestFromEntry(obj);
        const QString who = QStringLiteral("%1 (%2 %3)").arg(label, guest.first_name, guest.last_name);
        const QString key = normalizedEmail(guest.email);

        const QStringList codes = checkGuest(guest, key);
        if (!codes.isEmpty()) {
            // One invalid entry can raise several code counts. With neither name nor address it
            // adds 1 to invalid, and 1 each to lastName_empty and email_empty.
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
        // Noted before the outcome is known, so a later twin counts as duplicate_in_batch even if
        // this entry is skipped or fails to be stored.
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
                // Patches a copy, so the stored guest changes only through updateGuest() and stays
                // as it was if that refuses.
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

        // Any id read from the entry is dropped here, so an import cannot choose the number a
        // guest is stored under.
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

    // Updates count as imported, so a batch that only patched guests commits too. One with nothing
    // but skips and rejections does not.
    if (result.imported > 0)
        notice.commit();
    // The counts are final only after the loop, so the summary is put in front of the entry
    // messages at the end.
    result.messages.prepend(QStringLiteral("bulkImportGuests: total=%1, imported=%2, skipped=%3, invalid=%4")
                                .arg(QString::number(result.total), QString::number(result.imported),
                                     QString::number(result.skipped), QString::number(result.invalid)));
    return result;
}
