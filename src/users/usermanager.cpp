/*
 * Keeps the accounts in memory, mirrors them to a JSON file and decides sign-ins. Account edits
 * follow one pattern under m_mutex: take a snapshot, alter the stored account, then let
 * commitOrRollback write the file or put the snapshot back. A password check has three stages:
 * hashToCheck copies the stored hash under the lock, checkAgainst does the slow hashing without
 * it, and concludeCheck locks again and counts the verdict. With one-time codes enabled,
 * verifyTotp must then complete the login. The mutex is recursive because these methods call each
 * other while holding it.
 */
#include "users/usermanager.h"

#include <QMutexLocker>

#include "users/auditlogger.h"

#include "foundation/atomicfile.h"
#include "users/cryptoutil.h"
#include "users/totp.h"
#include "foundation/privatefiles.h"
#include "foundation/workthreads.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <algorithm>

namespace {

// Marks a hashed backup code. An entry without it is taken for plain text by backupCodeMatches,
// usersFromJson and storedFormIsPlain, so changing it would make existing hashes look like plain
// codes.
const QLatin1String BackupCodePrefix("bc1$");
const QLatin1String TotpIssuer("Quelmont");
constexpr int TotpWindow = 1;
constexpr int BackupCodeCount = 10;

// Hashes the salt's hex text, not its raw bytes, followed by the code in upper case, so the case
// in which a code is typed does not matter. Any change to this order or form invalidates the
// backup codes already stored.
QByteArray backupCodeDigest(const QString &saltHex, const QString &code)
{
    return QCryptographicHash::hash(saltHex.toLatin1() + code.toUpper().toUtf8(),
                                    QCryptographicHash::Sha256).toHex();
}

// Where an account keeps its one-time-code secret: active, or set up and
// awaiting confirmation.
const QLatin1String SecretKeys[] = { QLatin1String("totpSecret"), QLatin1String("totpPendingSecret") };
// The backup codes that go with the two secrets above. usersToJson has no step for them, because
// setupTotp and usersFromJson already put hashes into the account.
const QLatin1String BackupCodeKeys[] = { QLatin1String("totpBackupCodes"), QLatin1String("totpPendingBackupCodes") };

// Looks at the JSON as it was read, before usersFromJson opens secrets and hashes codes. The
// accounts in memory could not answer this, since an opened secret looks the same as one that was
// stored in the clear.
bool storedFormIsPlain(const QJsonObject &json)
{
    for (const QLatin1String &key : SecretKeys) {
        const QString secret = json.value(key).toString();
        if (!secret.isEmpty() && !SecretProtector::isProtected(secret))
            return true;
    }
    for (const QLatin1String &key : BackupCodeKeys) {
        const QJsonArray codes = json.value(key).toArray();
        if (std::any_of(codes.begin(), codes.end(),
                        [](const QJsonValue &v) { return !v.toString().startsWith(BackupCodePrefix); }))
            return true;
    }
    return false;
}

} // namespace

UserManager::UserManager()
{
    loadUsers();
}

UserManager::~UserManager()
{
    // Worker threads use this object and its members until they lower the count, so nothing may be
    // torn down before it reaches zero. The jobs are children of this object and are deleted after
    // this wait, which is why a worker can still post its report to them.
    std::unique_lock<std::mutex> lock(m_checksMutex);
    m_checksDone.wait(lock, [this] { return m_runningChecks == 0; });
}

QString UserManager::usersFilePath() const
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    PrivateFiles::makeFolder(dir);
    return dir + QStringLiteral("/users.json");
}

QString UserManager::hashBackupCode(const QString &code)
{
    // 16 random bytes give 32 hex digits, so the result reads bc1$, 32 digits of salt, $, 64
    // digits of SHA-256. Each code gets its own salt, so equal codes do not give equal entries.
    const QString salt = QString::fromLatin1(CryptoUtil::randomBytes(16).toHex());
    return BackupCodePrefix + salt + QLatin1Char('$') + QString::fromLatin1(backupCodeDigest(salt, code));
}

bool UserManager::backupCodeMatches(const QString &code, const QString &stored)
{
    if (!stored.startsWith(BackupCodePrefix)) // an older file kept codes in the clear
        return CryptoUtil::constantTimeEquals(code.toUpper().toUtf8(), stored.toUpper().toUtf8());
    // Splitting at the dollar sign gives "bc1", the salt and the digest. Hex digits cannot contain
    // the separator, so any other number of parts is a damaged entry and matches nothing.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 3)
        return false;
    return CryptoUtil::constantTimeEquals(backupCodeDigest(parts[1], code), parts[2].toLatin1());
}

// The accounts in memory hold their secrets opened; this is where they are protected again on the
// way to the file. The change is made to the JSON copy, so the stored accounts stay usable for
// checking codes.
QJsonArray UserManager::usersToJson(bool *ok) const
{
    QMutexLocker locker(&m_mutex);
    if (ok)
        *ok = true;
    QJsonArray array;
    for (const User &user : m_users) {
        QJsonObject json = user.toJson();
        for (const QLatin1String &key : SecretKeys) {
            const QString secret = json.value(key).toString();
            // A secret that is still protected is one usersFromJson could not open. Protecting it
            // a second time would wrap it twice, so it goes out exactly as it came in.
            if (secret.isEmpty() || SecretProtector::isProtected(secret))
                continue;
            bool protectedOk = false;
            const QString stored = m_protector.protect(secret, &protectedOk);
            if (!protectedOk) {
                // Never fall back to writing the secret in the clear.
                if (ok)
                    *ok = false;
                json.remove(key);
            } else {
                json.insert(key, stored);
            }
        }
        array.append(json);
    }
    return array;
}

QList<User> UserManager::usersFromJson(const QJsonArray &array) const
{
    QMutexLocker locker(&m_mutex);
    QList<User> users;
    for (const QJsonValue &value : array) {
        User user = User::fromJson(value.toObject());
        if (SecretProtector::isProtected(user.totpSecret)) {
            bool ok = false;
            const QString secret = m_protector.unprotect(user.totpSecret, &ok);
            // A secret that cannot be opened stays in its protected form:
            // it is written back unchanged and never accepts a code.
            if (ok)
                user.totpSecret = secret;
            else
                qWarning() << "Cannot open one-time-code secret of user" << user.username;
        }
        for (QString &code : user.totpBackupCodes) {
            // A plain code from an older file is hashed here with a fresh salt, so from this point
            // on the account holds the hash. loadUsers notices the old form in the file and saves
            // the new one.
            if (!code.isEmpty() && !code.startsWith(BackupCodePrefix))
                code = hashBackupCode(code);
        }
        users << user;
    }
    return users;
}

bool UserManager::loadUsers()
{
    QMutexLocker locker(&m_mutex);
    const QString path = usersFilePath();
    QFile file(path);
    if (!file.exists()) {
        // A missing file is a normal first run, not a failure: the store is empty and
        // needsFirstAdmin() becomes true.
        m_users.clear();
        m_nextUserId = 1;
        m_fileUnreadable = false;
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Cannot open users file:" << path;
        m_fileUnreadable = true;
        return false;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    file.close();
    // An empty or cut-off file ends here too, since it does not parse to an object. The flag then
    // makes saveUsers refuse, so the damaged file is not replaced by an empty list.
    if (!doc.isObject()) {
        qWarning() << "Unreadable users file, left untouched:" << path;
        m_fileUnreadable = true;
        return false;
    }

    const QJsonObject root = doc.object();
    const QJsonArray array = root.value(QStringLiteral("users")).toArray();
    m_users = usersFromJson(array);
    m_fileUnreadable = false;

    // A counter below an existing id would hand that id out twice.
    int highestId = 0;
    for (const User &user : std::as_const(m_users))
        highestId = std::max(highestId, user.id);
    // The larger value wins: a file with nextUserId 3 and a highest id of 7 continues with 8. A
    // missing counter reads as 1. The result is at least 1, which leaves 0 free to mean "no
    // account" in the job reports and in m_currentUserId.
    m_nextUserId = std::max(root.value(QStringLiteral("nextUserId")).toInt(1), highestId + 1);

    const bool hasPlainSecrets = std::any_of(array.begin(), array.end(), [](const QJsonValue &v) {
        return storedFormIsPlain(v.toObject());
    });
    if (hasPlainSecrets)
        saveUsers(); // replace the clear-text form at once
    return true;
}

QString UserManager::setAsideUnreadableFile()
{
    QMutexLocker locker(&m_mutex);
    if (!m_fileUnreadable)
        return QString();
    // The file is moved first and the state reset only afterwards. If the move fails,
    // m_fileUnreadable stays set and saving remains blocked.
    const QString aside = AtomicFile::moveAside(usersFilePath());
    if (aside.isEmpty())
        return QString();
    qWarning() << "Unreadable users file kept as" << aside;
    m_users.clear();
    m_nextUserId = 1;
    m_fileUnreadable = false;
    return aside;
}

bool UserManager::saveUsers()
{
    QMutexLocker locker(&m_mutex);
    const QString path = usersFilePath();
    if (m_fileUnreadable) {
        qWarning() << "Cannot write users file:" << path << "(the existing file is unreadable)";
        return false;
    }
    bool ok = false;
    QJsonObject root;
    root.insert(QStringLiteral("nextUserId"), m_nextUserId);
    // The list is built completely before the file is touched. If one secret cannot be protected,
    // the whole write is given up, because a file without that secret would lose it for good.
    root.insert(QStringLiteral("users"), usersToJson(&ok));
    if (!ok) {
        qWarning() << "Cannot write users file:" << path << "(secrets cannot be protected)";
        return false;
    }
    QString error;
    if (!AtomicFile::write(path, QJsonDocument(root).toJson(QJsonDocument::Indented), &error)) {
        qWarning() << "Cannot write users file:" << path << error;
        return false;
    }
    // Emitted with the lock still held. A directly connected slot may call back into this object,
    // as the mutex is recursive, but other threads wait until such slots return.
    emit changed();
    return true;
}

QList<User> UserManager::snapshot() const
{
    // The look-ups hand out pointers into m_users; a shared copy would see
    // changes made through them, so the snapshot gets its own storage.
    QList<User> copy = m_users;
    copy.detach();
    return copy;
}

// The caller must hold m_mutex from its snapshot() to this call; otherwise a rollback would also
// discard what another thread changed in between. When this returns false the list has been
// replaced, so pointers, references and iterators into m_users from before are no longer valid.
bool UserManager::commitOrRollback(const QList<User> &previousUsers, int previousNextId)
{
    if (saveUsers())
        return true;
    m_users = previousUsers;
    m_nextUserId = previousNextId;
    return false;
}

// Sends the outcome of `work` to the job through its event loop. The worker does not emit the
// signal itself, so finished() and deleteLater() run on the job's thread.
template<typename Job, typename Work>
Job *UserManager::runLater(Job *job, bool startWork, Work work)
{
    const auto report = [job](int userId) noexcept {
        try {
            QMetaObject::invokeMethod(job, [job, userId] {
                emit job->finished(userId);
                job->deleteLater();
            }, Qt::QueuedConnection);
        } catch (...) {
            // Not even room to post it: the job never reports.
        }
    };
    if (!startWork) {
        // Reported like any other outcome: after the caller has connected.
        report(0);
        return job;
    }
    {
        std::lock_guard<std::mutex> lock(m_checksMutex);
        // Counted before the thread starts. If the worker did this itself, the destructor could
        // see zero and finish before the worker had begun.
        ++m_runningChecks;
    }
    // Without a thread of its own it runs here: slow, but it runs.
    WorkThreads::run([this, report, work] {
        int userId = 0;
        try {
            userId = work();
        } catch (...) {
            // No outcome (no memory for the hash): nothing counts.
        }
        // The job is still there: this object waits for it to be told.
        report(userId);
        // Lowered only after the report is posted, because from then on the destructor may go on
        // and delete the job. Notifying under the lock keeps the waiting destructor from
        // destroying the condition variable during the call.
        std::lock_guard<std::mutex> lock(m_checksMutex);
        --m_runningChecks;
        m_checksDone.notify_all();
    });
    return job;
}

bool UserManager::createUser(User &user, const QString &password)
{
    QMutexLocker locker(&m_mutex);
    // userByName ignores case, so "Anna" is refused when "anna" exists.
    if (password.isEmpty() || userByName(user.username))
        return false;
    return storeNewUser(user, User::hashPassword(password));
}

bool UserManager::storeNewUser(User &user, const QString &hash)
{
    QMutexLocker locker(&m_mutex);
    // Checked again: a change made by another thread while the hash ran.
    if (hash.isEmpty() || userByName(user.username))
        return false;
    // The new account is built as a copy, and the caller's object receives id, hash and creation
    // time only after the save. If the next id is 8 and the save fails, the counter goes back to 8
    // and the caller's object is unchanged.
    const QList<User> previous = snapshot();
    const int previousNextId = m_nextUserId;
    User stored = user;
    stored.id = m_nextUserId++;
    stored.passwordHash = hash;
    stored.createdAt = QDateTime::currentDateTime();
    m_users.append(stored);
    if (!commitOrRollback(previous, previousNextId))
        return false;
    user.id = stored.id;
    user.passwordHash = stored.passwordHash;
    user.createdAt = stored.createdAt;
    if (m_audit)
        m_audit->logUserCreated(stored.username, stored.roleName());
    return true;
}

AccountChange *UserManager::createUserLater(const User &user, const QString &password, bool onlyAsFirst)
{
    auto *change = new AccountChange(this);
    // An early refusal that spares the slow hash. It is not binding, since the accounts may change
    // while the hash runs; the same conditions are tested again under the lock before anything is
    // stored.
    const bool possible = !password.isEmpty() && !userByName(user.username) && (!onlyAsFirst || needsFirstAdmin());
    return runLater(change, possible, [this, user, password, onlyAsFirst] {
        // The slow hash outside the lock, so sign-ins and the window's
        // look-ups do not wait for it.
        const QString hash = User::hashPassword(password);
        // Held from the needsFirstAdmin() test until the account is stored, so of two
        // first-administrator requests running at once only one can succeed.
        QMutexLocker locker(&m_mutex);
        if (onlyAsFirst && !needsFirstAdmin())
            return 0;
        User stored = user;
        return storeNewUser(stored, hash) ? stored.id : 0;
    });
}

bool UserManager::updateUser(const User &user)
{
    QMutexLocker locker(&m_mutex);
    User *stored = userById(user.id);
    if (!stored || wouldRemoveLastAdmin(user))
        return false;
    const QList<User> previous = snapshot();

    // Only the account's own fields come from the caller. The password and
    // the one-time-code state change through their own calls, so a copy
    // taken before them cannot bring back an old hash, an old secret or a
    // used backup code.
    User updated = user;
    updated.passwordHash = stored->passwordHash;
    updated.createdAt = stored->createdAt;
    updated.lastLogin = stored->lastLogin;
    updated.failedLoginAttempts = stored->failedLoginAttempts;
    updated.lockedUntil = stored->lockedUntil;
    updated.totpSecret = stored->totpSecret;
    updated.totpEnabled = stored->totpEnabled;
    updated.totpBackupCodes = stored->totpBackupCodes;
    updated.totpLastUsedStep = stored->totpLastUsedStep;
    // Copied because the assignment below overwrites the old values that the audit entries
    // compare. A failed commit would also leave `stored` dangling, so after it only the copies are
    // used.
    const User before = *stored;
    *stored = updated;
    if (!commitOrRollback(previous, m_nextUserId))
        return false;
    if (m_audit) {
        if (before.role != updated.role)
            m_audit->logUserUpdated(updated.username, QStringLiteral("Rolle"), before.roleName(), updated.roleName());
        if (before.isActive != updated.isActive)
            m_audit->logUserUpdated(updated.username, QStringLiteral("Aktiv"),
                                    before.isActive ? QStringLiteral("ja") : QStringLiteral("nein"),
                                    updated.isActive ? QStringLiteral("ja") : QStringLiteral("nein"));
    }
    return true;
}

bool UserManager::changePassword(int userId, const QString &newPassword)
{
    QMutexLocker locker(&m_mutex);
    if (newPassword.isEmpty() || !userById(userId))
        return false;
    return storeNewPassword(userId, User::hashPassword(newPassword));
}

bool UserManager::storeNewPassword(int userId, const QString &hash)
{
    QMutexLocker locker(&m_mutex);
    User *user = userById(userId);
    if (hash.isEmpty() || !user)
        return false;
    // The snapshot has to come before the hash is replaced, or a rollback would restore the new
    // hash.
    const QList<User> previous = snapshot();
    user->passwordHash = hash;
    const QString name = user->username;
    if (!commitOrRollback(previous, m_nextUserId))
        return false;
    if (m_audit)
        m_audit->logPasswordChanged(name);
    return true;
}

AccountChange *UserManager::changePasswordLater(int userId, const QString &newPassword)
{
    auto *change = new AccountChange(this);
    const bool possible = !newPassword.isEmpty() && findUser(userId);
    return runLater(change, possible, [this, userId, newPassword] {
        const QString hash = User::hashPassword(newPassword);
        return storeNewPassword(userId, hash) ? userId : 0;
    });
}

bool UserManager::deleteUser(int userId)
{
    QMutexLocker locker(&m_mutex);
    if (userId == m_currentUserId || isLastActiveAdmin(userId))
        return false;
    const auto it = std::find_if(m_users.begin(), m_users.end(),
                                 [userId](const User &u) { return u.id == userId; });
    if (it == m_users.end())
        return false;
    // snapshot() detaches its copy and not m_users, so `it` remains valid for the erase. The name
    // is copied before that, because the audit entry needs it once the account is gone.
    const QList<User> previous = snapshot();
    const QString name = it->username;
    m_users.erase(it);
    if (!commitOrRollback(previous, m_nextUserId))
        return false;
    if (m_audit)
        m_audit->logUserDeleted(name);
    return true;
}

bool UserManager::isLastActiveAdmin(int userId) const
{
    QMutexLocker locker(&m_mutex);
    const auto activeAdmin = [](const User &u) { return u.isActive && u.role == User::Admin; };
    const User *user = userById(userId);
    if (!user || !activeAdmin(*user))
        return false;
    // The account itself passed the test above, so a count of exactly one means that there is no
    // other. Deactivated administrators do not count.
    return std::count_if(m_users.begin(), m_users.end(), activeAdmin) == 1;
}

bool UserManager::wouldRemoveLastAdmin(const User &changed) const
{
    QMutexLocker locker(&m_mutex);
    return isLastActiveAdmin(changed.id) && (changed.role != User::Admin || !changed.isActive);
}

// The pointer leads into m_users and holds until the list changes: an added or deleted account, a
// reload or a rollback can invalidate it. Writing through it changes the store in memory but not
// the file, so a save must follow.
User *UserManager::userById(int userId)
{
    QMutexLocker locker(&m_mutex);
    for (User &user : m_users) {
        if (user.id == userId)
            return &user;
    }
    return nullptr;
}

std::optional<User> UserManager::findUser(int userId) const
{
    QMutexLocker locker(&m_mutex);
    for (const User &user : m_users) {
        if (user.id == userId)
            return user;
    }
    return std::nullopt;
}

const User *UserManager::userById(int userId) const
{
    return const_cast<UserManager *>(this)->userById(userId);
}

User *UserManager::userByName(const QString &username)
{
    QMutexLocker locker(&m_mutex);
    const QString wanted = username.toLower();
    for (User &user : m_users) {
        if (user.username.toLower() == wanted)
            return &user;
    }
    return nullptr;
}

const User *UserManager::userByName(const QString &username) const
{
    return const_cast<UserManager *>(this)->userByName(username);
}

std::optional<QString> UserManager::hashToCheck(const QString &username) const
{
    QMutexLocker locker(&m_mutex);
    const User *user = userByName(username);
    // An unknown, deactivated or locked account gives no hash, so no check runs and no failure is
    // counted. Attempts during a lock therefore do not extend it.
    if (!user || !user->isActive || isLocked(*user))
        return std::nullopt;
    return user->passwordHash;
}

UserManager::PasswordVerdict UserManager::checkAgainst(const QString &password, const QString &hash)
{
    PasswordVerdict verdict;
    verdict.ok = User::verifyPassword(password, hash);
    // Older or weaker hashes are replaced while the password is at hand.
    if (verdict.ok && User::needsRehash(hash))
        verdict.renewedHash = User::hashPassword(password);
    return verdict;
}

User *UserManager::concludeCheck(const QString &username, const QString &hash, const PasswordVerdict &verdict)
{
    QMutexLocker locker(&m_mutex);
    // Looked up again by name, since a pointer taken before the unlocked hashing could be stale by
    // now. The lock test is repeated as well: of several attempts started together, those that
    // finish after the account became locked no longer count, even with the right password.
    User *user = userByName(username);
    if (!user || user->passwordHash != hash || !user->isActive || isLocked(*user))
        return nullptr;
    return concludePassword(*user, verdict) ? user : nullptr;
}

User *UserManager::authenticate(const QString &username, const QString &password)
{
    // The slow hash runs outside the lock, so other sign-ins do not wait.
    const std::optional<QString> hash = hashToCheck(username);
    if (!hash)
        return nullptr;
    return concludeCheck(username, *hash, checkAgainst(password, *hash));
}

PasswordCheck *UserManager::checkPasswordLater(const QString &username, const QString &password)
{
    auto *check = new PasswordCheck(username, this);
    const std::optional<QString> hash = hashToCheck(username);
    return runLater(check, hash.has_value(), [this, username, password, hash = hash.value_or(QString())] {
        return checkLater(username, password, hash);
    });
}

int UserManager::checkLater(const QString &username, const QString &password, const QString &hash)
{
    const PasswordVerdict verdict = checkAgainst(password, hash);
    QMutexLocker locker(&m_mutex);
    const User *user = concludeCheck(username, hash, verdict);
    return user ? user->id : 0;
}

bool UserManager::concludePassword(User &user, const PasswordVerdict &verdict)
{
    if (!verdict.ok) {
        recordFailedLogin(user);
        return false;
    }
    // A new hash is made only for a password that verified, so storing it here does not change
    // which password is accepted.
    const bool renewed = !verdict.renewedHash.isEmpty();
    if (renewed)
        user.passwordHash = verdict.renewedHash;
    // With one-time codes the login is complete only once verifyTotp
    // accepts a code; until then the failure count stands, so wrong
    // codes run into the lock like wrong passwords.
    if (!user.totpEnabled)
        recordSuccessfulLogin(user);
    else if (renewed)
        saveUsers();
    return true;
}

QString UserManager::signIn(const QString &username, const QString &password, const QString &code)
{
    const std::optional<QString> hash = hashToCheck(username);
    if (!hash)
        return QString();
    const PasswordVerdict verdict = checkAgainst(password, *hash);
    // The account stays as concluded until its code is checked.
    QMutexLocker locker(&m_mutex);
    User *user = concludeCheck(username, *hash, verdict);
    if (!user)
        return QString();
    if (user->totpEnabled && !verifyTotp(user->id, code))
        return QString();
    return user->username;
}

bool UserManager::isLocked(const User &user) const
{
    QMutexLocker locker(&m_mutex);
    // All three conditions must hold, so a lock ends by itself when its time passes, without a
    // write. The old count stays until the next login attempt or unlockUser resets it.
    return user.failedLoginAttempts >= MaxFailedAttempts && user.lockedUntil.isValid()
        && QDateTime::currentDateTime() < user.lockedUntil;
}

bool UserManager::recordFailedLogin(User &user)
{
    QMutexLocker locker(&m_mutex);
    // A lock that has run out starts a fresh count: one more wrong attempt
    // does not lock the account again at once.
    if (user.lockedUntil.isValid() && QDateTime::currentDateTime() >= user.lockedUntil) {
        user.failedLoginAttempts = 0;
        user.lockedUntil = QDateTime();
    }
    // With a limit of 5, the fifth wrong attempt in a row sets a lock of 1800 seconds, half an
    // hour. After it has run out, a further wrong attempt brings the count from 0 to 1. The count
    // stays in memory even if the save fails, so the lock still takes effect in this session.
    ++user.failedLoginAttempts;
    if (user.failedLoginAttempts >= MaxFailedAttempts)
        user.lockedUntil = QDateTime::currentDateTime().addSecs(LockSeconds);
    return saveUsers();
}

// Changes the account without saving, so that verifyTotp can write the login and the used backup
// code in a single commit.
void UserManager::markLoggedIn(User &user)
{
    user.failedLoginAttempts = 0;
    user.lockedUntil = QDateTime();
    user.lastLogin = QDateTime::currentDateTime();
}

bool UserManager::recordSuccessfulLogin(User &user)
{
    QMutexLocker locker(&m_mutex);
    markLoggedIn(user);
    return saveUsers();
}

bool UserManager::unlockUser(int userId)
{
    QMutexLocker locker(&m_mutex);
    User *user = userById(userId);
    if (!user)
        return false;
    user->failedLoginAttempts = 0;
    user->lockedUntil = QDateTime();
    const QString name = user->username;
    if (!saveUsers())
        return false;
    if (m_audit)
        m_audit->logUserUpdated(name, QStringLiteral("Sperre"), QStringLiteral("gesperrt"), QStringLiteral("entsperrt"));
    return true;
}

User *UserManager::currentUser()
{
    QMutexLocker locker(&m_mutex);
    return m_currentUserId > 0 ? userById(m_currentUserId) : nullptr;
}

const User *UserManager::currentUser() const
{
    return m_currentUserId > 0 ? userById(m_currentUserId) : nullptr;
}

bool UserManager::needsFirstAdmin() const
{
    QMutexLocker locker(&m_mutex);
    return m_users.isEmpty() && !m_fileUnreadable;
}

bool UserManager::ensureDefaultAdmin(const QString &initialPassword)
{
    QMutexLocker locker(&m_mutex);
    if (!needsFirstAdmin())
        return false;
    // createUser refuses an empty password. The lock is already held here, so no other account can
    // appear between the test above and the creation.
    User admin;
    admin.username = QStringLiteral("admin");
    admin.displayName = QStringLiteral("Administrator");
    admin.email = QStringLiteral("admin@localhost");
    admin.role = User::Admin;
    admin.isActive = true;
    return createUser(admin, initialPassword);
}

TotpSetup UserManager::setupTotp(int userId)
{
    QMutexLocker locker(&m_mutex);
    TotpSetup setup;
    User *user = userById(userId);
    if (!user)
        return setup;
    const QList<User> previous = snapshot();

    setup.secret = Totp::generateSecret();
    setup.backupCodes = Totp::backupCodes(BackupCodeCount);
    setup.provisioningUri = Totp::provisioningUri(setup.secret, user->username, TotpIssuer);

    // The secret is kept open in memory and protected by usersToJson when saved. The account gets
    // hashes of the backup codes, so the plain codes exist only in the returned set-up.
    user->totpSecret = setup.secret;
    user->totpBackupCodes.clear();
    for (const QString &code : std::as_const(setup.backupCodes))
        user->totpBackupCodes << hashBackupCode(code);
    // On a failed save the caller gets an empty set-up, so nobody is shown a secret that the store
    // does not hold.
    if (!commitOrRollback(previous, m_nextUserId))
        return TotpSetup();
    return setup;
}

bool UserManager::acceptTotpCode(User &user, const QString &code)
{
    // A secret that could not be opened is still in its protected form.
    if (user.totpSecret.isEmpty() || SecretProtector::isProtected(user.totpSecret))
        return false;
    const quint64 now = static_cast<quint64>(QDateTime::currentSecsSinceEpoch());
    const qint64 step = Totp::matchingStep(user.totpSecret, code, TotpWindow, now);
    // A negative step means that no time step matched. If the last used step is 100, a code of
    // step 101 is accepted and recorded; after that, codes of steps 100 and 101 are refused. The
    // caller must save the new step.
    if (step < 0 || step <= user.totpLastUsedStep)
        return false;
    user.totpLastUsedStep = step;
    return true;
}

bool UserManager::confirmTotp(int userId, const QString &code)
{
    QMutexLocker locker(&m_mutex);
    User *user = userById(userId);
    if (!user)
        return false;
    // Taken before acceptTotpCode, which already writes the used step. If the save fails, the step
    // is rolled back together with the flag, and the same code can be tried again. A wrong code
    // here does not count as a failed login.
    const QList<User> previous = snapshot();
    if (!acceptTotpCode(*user, code))
        return false;
    user->totpEnabled = true;
    return commitOrRollback(previous, m_nextUserId);
}

bool UserManager::verifyTotp(int userId, const QString &code)
{
    QMutexLocker locker(&m_mutex);
    User *user = userById(userId);
    if (!user || !user->totpEnabled || user->totpSecret.isEmpty() || isLocked(*user))
        return false;

    if (!code.isEmpty() && acceptTotpCode(*user, code)) {
        // The used step is kept in memory even if this save fails, so the
        // code cannot be replayed in this session either way.
        recordSuccessfulLogin(*user);
        return true;
    }

    int match = -1;
    // Reached when the code is not an acceptable one-time code, which includes a secret that could
    // not be opened: backup codes still work then. The loop goes on after a hit, and `match < 0`
    // keeps the first one. An empty code matches nothing and counts as a failure below.
    for (int i = 0; i < user->totpBackupCodes.size() && !code.isEmpty(); ++i) {
        if (backupCodeMatches(code, user->totpBackupCodes.at(i)) && match < 0)
            match = i;
    }
    if (match < 0) {
        recordFailedLogin(*user);
        return false;
    }
    const QList<User> previous = snapshot();
    user->totpBackupCodes.removeAt(match);
    markLoggedIn(*user);
    // A used backup code that could not be struck from the file would work
    // again after a restart, so a failed save refuses the code.
    return commitOrRollback(previous, m_nextUserId);
}

bool UserManager::disableTotp(int userId)
{
    QMutexLocker locker(&m_mutex);
    User *user = userById(userId);
    if (!user)
        return false;
    const QList<User> previous = snapshot();
    // Secret, flag and backup codes go together, so no old backup code is left to work with a
    // later set-up. The user needs a new setupTotp and confirmTotp to turn one-time codes on
    // again.
    user->totpSecret.clear();
    user->totpEnabled = false;
    user->totpBackupCodes.clear();
    const QString name = user->username;
    if (!commitOrRollback(previous, m_nextUserId))
        return false;
    if (m_audit)
        m_audit->logUserUpdated(name, QStringLiteral("Einmalcode"), QStringLiteral("eingerichtet"),
                                QStringLiteral("zurückgesetzt"));
    return true;
}

bool UserManager::isTotpEnabled(int userId) const
{
    QMutexLocker locker(&m_mutex);
    const User *user = userById(userId);
    // A set-up still waiting for its first code answers false, as does an unknown id.
    return user && user->totpEnabled;
}
