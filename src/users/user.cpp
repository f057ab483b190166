/*
 * Holds the rules of a user account: what each role may do, how passwords are hashed and checked,
 * and how the account is turned into JSON and back. verifyPassword() chooses one of three checks
 * by the prefix of the stored hash, while hashPassword() writes only Argon2id; needsRehash() tells
 * a caller which hashes to renew. toJson() and fromJson() must agree on key names and on the two
 * forms in which a one-time-code secret is stored.
 */
#include "users/user.h"

#include "users/cryptoutil.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QObject>
#include <QRegularExpression>

#include <sodium.h>

namespace {

const QLatin1String Argon2Prefix("$argon2id$");
const QLatin1String Pbkdf2Prefix("pbkdf2_sha256$");
const QLatin1String Sha256Prefix("sha256$");
// Used both for new hashes and in needsRehash(), so changing either limit marks the hashes made
// with the old one for renewal.
constexpr unsigned long long HashOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t HashMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
constexpr int Pbkdf2Bytes = 32;
// Upper bounds for the work factors read from a stored hash, so a damaged
// file cannot make a login run for hours or take all memory.
constexpr int MaxStoredIterations = 10000000;
constexpr quint64 MaxStoredPasses = 16;
// libsodium states its limit in bytes while the m= value of a stored hash counts KiB, hence the
// division.
constexpr quint64 MaxStoredMemoryKiB = crypto_pwhash_MEMLIMIT_SENSITIVE / 1024;

// An invalid date becomes empty text, which dateTimeFromJson() turns back into an invalid date.
// This ISO form has no fractions of a second, so they are lost on saving.
QString dateTimeText(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(Qt::ISODate) : QString();
}

QDateTime dateTimeFromJson(const QJsonValue &value)
{
    const QString text = value.toString();
    if (text.isEmpty())
        return QDateTime();
    const QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    return dt.isValid() ? dt : QDateTime();
}

bool verifyArgon2(const QString &password, const QString &stored)
{
    // Reads the work factors from the front of the hash; the rest is left to libsodium. The
    // limited number of digits keeps the conversions below from overflowing.
    static const QRegularExpression form(
        QStringLiteral("^\\$argon2id\\$v=19\\$m=(\\d{1,10}),t=(\\d{1,10}),p=(\\d{1,3})\\$"));
    const QRegularExpressionMatch match = form.match(stored);
    // The limit counts the terminating zero, so the text itself has to be shorter.
    if (!match.hasMatch() || stored.size() >= int(crypto_pwhash_STRBYTES))
        return false;
    const quint64 memoryKiB = match.captured(1).toULongLong();
    const quint64 passes = match.captured(2).toULongLong();
    // Has to come before the verification, which spends whatever memory and passes the stored text
    // asks for.
    if (memoryKiB > MaxStoredMemoryKiB || passes < 1 || passes > MaxStoredPasses)
        return false;
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return CryptoUtil::sodiumReady()
        && crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

bool verifyPbkdf2(const QString &password, const QString &stored)
{
    // The four parts are the scheme name, the iterations, the salt in hex and the hash in hex.
    // Empty parts are kept so that a missing field is not closed up by the next one.
    const QStringList parts = stored.split(QLatin1Char('$'), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > MaxStoredIterations)
        return false;
    // fromHex() skips characters that are not hex digits, so a salt made only of those comes out
    // empty and is refused below.
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = parts[3].toLatin1();
    if (salt.isEmpty() || expected.size() != Pbkdf2Bytes * 2)
        return false;
    const QByteArray derived = CryptoUtil::pbkdf2Sha256(password.toUtf8(), salt, iterations, Pbkdf2Bytes);
    // toHex() writes small letters, so the stored hash has to use them as well.
    return CryptoUtil::constantTimeEquals(derived.toHex(), expected);
}

bool verifyLegacySha256(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'), Qt::KeepEmptyParts);
    if (parts.size() != 3)
        return false;
    // The salt follows the password and is hashed as the text it is stored as, not decoded from
    // hex. Swapping the two would make the existing hashes of this form fail.
    const QByteArray digest = QCryptographicHash::hash(password.toUtf8() + parts[1].toUtf8(),
                                                       QCryptographicHash::Sha256).toHex();
    return CryptoUtil::constantTimeEquals(digest, parts[2].toUtf8());
}

} // namespace

QString User::roleToString(Role role)
{
    switch (role) {
    case Admin: return QStringLiteral("admin");
    case Manager: return QStringLiteral("manager");
    case Receptionist: return QStringLiteral("receptionist");
    case ReadOnly: return QStringLiteral("readonly");
    }
    return QStringLiteral("receptionist");
}

User::Role User::roleFromString(const QString &text)
{
    // The stored names are in small letters, so "Admin" is found as well as "admin".
    const QString key = text.toLower();
    for (Role role : allRoles()) {
        if (roleToString(role) == key)
            return role;
    }
    // Missing or unknown text ends here, the same fallback that roleToString() uses.
    return Receptionist;
}

QString User::roleDisplayName(Role role)
{
    switch (role) {
    case Admin: return QObject::tr("Administrator");
    case Manager: return QObject::tr("Manager");
    case Receptionist: return QObject::tr("Rezeption");
    case ReadOnly: return QObject::tr("Nur Lesen");
    }
    return QObject::tr("Rezeption");
}

QList<User::Role> User::allRoles()
{
    // allRoleDisplayNames() follows this order, so an index into its names is also the index of
    // the role here.
    return { Admin, Manager, Receptionist, ReadOnly };
}

QStringList User::allRoleDisplayNames()
{
    QStringList names;
    for (Role role : allRoles())
        names << roleDisplayName(role);
    return names;
}

// The roles build on one another: ReadOnly passes none of these checks; Receptionist may create
// and edit bookings, handle invoices and payments and send emails; Manager adds deleting, prices,
// reports and export; Admin adds settings and users.
bool User::canCreateBookings() const { return role != ReadOnly; }
bool User::canEditBookings() const { return role != ReadOnly; }
bool User::canDeleteBookings() const { return role == Admin || role == Manager; }
bool User::canCreateInvoices() const { return role != ReadOnly; }
bool User::canManagePayments() const { return role != ReadOnly; }
bool User::canEditPrices() const { return role == Admin || role == Manager; }
bool User::canSendEmails() const { return role != ReadOnly; }
bool User::canViewReports() const { return role == Admin || role == Manager; }
bool User::canChangeSettings() const { return role == Admin; }
bool User::canManageUsers() const { return role == Admin; }
bool User::canExportData() const { return role == Admin || role == Manager; }

// The result contains its own random salt and work factors, so hashing one password twice gives
// different texts and a check must go through verifyPassword(). Empty text means failure, for
// example too little memory, and must not be stored as a hash.
QString User::hashPassword(const QString &password)
{
    if (!CryptoUtil::sodiumReady())
        return QString();
    char hash[crypto_pwhash_STRBYTES];
    const QByteArray utf8 = password.toUtf8();
    if (crypto_pwhash_str(hash, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          HashOpsLimit, HashMemLimit) != 0)
        return QString();
    return QString::fromLatin1(hash);
}

bool User::verifyPassword(const QString &password, const QString &storedHash)
{
    if (storedHash.startsWith(Argon2Prefix))
        return verifyArgon2(password, storedHash);
    if (storedHash.startsWith(Pbkdf2Prefix))
        return verifyPbkdf2(password, storedHash);
    if (storedHash.startsWith(Sha256Prefix))
        return verifyLegacySha256(password, storedHash);
    // A hash without a known prefix, the empty one included, matches no password.
    return false;
}

bool User::needsRehash(const QString &storedHash)
{
    // Also true when libsodium cannot start. hashPassword() then returns empty text, so a caller
    // must check the new hash before replacing the old one.
    if (!storedHash.startsWith(Argon2Prefix) || !CryptoUtil::sodiumReady())
        return true;
    const QByteArray hash = storedHash.toLatin1();
    // Not zero covers both differing work factors and a hash that libsodium cannot parse.
    return crypto_pwhash_str_needs_rehash(hash.constData(), HashOpsLimit, HashMemLimit) != 0;
}

QJsonObject User::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("username"), username);
    json.insert(QStringLiteral("displayName"), displayName);
    json.insert(QStringLiteral("email"), email);
    json.insert(QStringLiteral("passwordHash"), passwordHash);
    json.insert(QStringLiteral("role"), roleString());
    json.insert(QStringLiteral("isActive"), isActive);
    json.insert(QStringLiteral("createdAt"), dateTimeText(createdAt));
    if (lastLogin.isValid())
        json.insert(QStringLiteral("lastLogin"), dateTimeText(lastLogin));
    json.insert(QStringLiteral("failedLoginAttempts"), failedLoginAttempts);
    if (lockedUntil.isValid())
        json.insert(QStringLiteral("lockedUntil"), dateTimeText(lockedUntil));
    // An enabled account without a secret writes none of these keys and is read back with one-time
    // codes switched off.
    if (totpEnabled && !totpSecret.isEmpty()) {
        json.insert(QStringLiteral("totpSecret"), totpSecret);
        json.insert(QStringLiteral("totpEnabled"), true);
        json.insert(QStringLiteral("totpBackupCodes"), QJsonArray::fromStringList(totpBackupCodes));
        if (totpLastUsedStep > 0)
            json.insert(QStringLiteral("totpLastUsedStep"), totpLastUsedStep);
    } else if (!totpSecret.isEmpty()) {
        // Set up but not confirmed yet: kept apart from the active keys, so
        // the account does not ask for codes before the confirmation.
        json.insert(QStringLiteral("totpPendingSecret"), totpSecret);
        json.insert(QStringLiteral("totpPendingBackupCodes"), QJsonArray::fromStringList(totpBackupCodes));
    }
    return json;
}

User User::fromJson(const QJsonObject &json)
{
    User user;
    user.id = json.value(QStringLiteral("id")).toInt(0);
    user.username = json.value(QStringLiteral("username")).toString();
    user.displayName = json.value(QStringLiteral("displayName")).toString();
    user.email = json.value(QStringLiteral("email")).toString();
    user.passwordHash = json.value(QStringLiteral("passwordHash")).toString();
    user.role = roleFromString(json.value(QStringLiteral("role")).toString());
    // A record without this key counts as active.
    user.isActive = json.value(QStringLiteral("isActive")).toBool(true);
    user.createdAt = dateTimeFromJson(json.value(QStringLiteral("createdAt")));
    user.lastLogin = dateTimeFromJson(json.value(QStringLiteral("lastLogin")));
    user.failedLoginAttempts = json.value(QStringLiteral("failedLoginAttempts")).toInt(0);
    user.lockedUntil = dateTimeFromJson(json.value(QStringLiteral("lockedUntil")));
    user.totpSecret = json.value(QStringLiteral("totpSecret")).toString();
    user.totpEnabled = json.value(QStringLiteral("totpEnabled")).toBool(false);
    const QJsonArray codes = json.value(QStringLiteral("totpBackupCodes")).toArray();
    for (const QJsonValue &code : codes)
        user.totpBackupCodes << code.toString();
    // The pending keys are looked at only when there is no active secret. totpEnabled stays false,
    // so toJson() writes the secret back as pending until it is confirmed.
    if (!user.totpEnabled && user.totpSecret.isEmpty()) {
        user.totpSecret = json.value(QStringLiteral("totpPendingSecret")).toString();
        if (!user.totpSecret.isEmpty()) {
            // Drops codes read from the active list, so that they do not mix with those belonging
            // to the pending secret.
            user.totpBackupCodes.clear();
            const QJsonArray pending = json.value(QStringLiteral("totpPendingBackupCodes")).toArray();
            for (const QJsonValue &code : pending)
                user.totpBackupCodes << code.toString();
        }
    }
    // toJson() leaves out a step of 0, and the default restores it.
    user.totpLastUsedStep = json.value(QStringLiteral("totpLastUsedStep")).toInteger(0);
    return user;
}
