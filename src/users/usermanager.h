#pragma once

#include "users/secretprotector.h"
#include "users/user.h"

#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <optional>

struct TotpSetup
{
    QString secret;
    QString provisioningUri;
    QStringList backupCodes; // shown to the user once; the store keeps hashes
};

class AuditLogger;

// One password check of a sign-in at the desk, made by
// UserManager::checkPasswordLater. It reports once and then goes.
class PasswordCheck : public QObject
{
    Q_OBJECT

public:
    explicit PasswordCheck(const QString &userName, QObject *parent) : QObject(parent), m_userName(userName) {}
    // The name as it was checked.
    QString userName() const { return m_userName; }

signals:
    // The account when the password was right (its login recorded unless a
    // one-time code must follow), else 0; counted as authenticate counts.
    void finished(int userId);

private:
    const QString m_userName;
};

// One account change of a window (a new account, a new password), made by
// UserManager::createUserLater or changePasswordLater. It reports once and
// then goes.
class AccountChange : public QObject
{
    Q_OBJECT

public:
    explicit AccountChange(QObject *parent) : QObject(parent) {}

signals:
    // The account's id when the change was saved (and recorded in the
    // audit trail), else 0: refused as the synchronous call refuses it.
    void finished(int userId);
};

// The accounts of the installation, kept in "users.json" in the per-user
// application data folder. Every call takes one lock, so other threads
// (the HTTP server's) may sign in while the window changes accounts; they
// use signIn, which hands out no pointer. The pointers the other calls
// return are for the owning thread.

class UserManager : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxFailedAttempts = 5;
    static constexpr int LockSeconds = 1800;

    UserManager();
    // Waits for the password checks and account changes still running.
    ~UserManager() override;

    QString usersFilePath() const;
    bool loadUsers();
    // Writes the store; changed() follows a write that went to disk.
    bool saveUsers();

    // True when users.json exists but could not be read. The file is then
    // left exactly as it is: nothing is saved over it and no first
    // administrator is created until the file is repaired and loaded again.
    bool isUsersFileUnreadable() const
    {
        QMutexLocker locker(&m_mutex);
        return m_fileUnreadable;
    }
    // For an operator who chooses to start over: renames the unreadable
    // file to "users.json.unreadable-<stamp>" (never over another file) and
    // leaves an empty store that needs its first administrator. Returns the
    // new path, or empty when there was nothing to move or the rename failed.
    QString setAsideUnreadableFile();

    QList<User> users() const
    {
        QMutexLocker locker(&m_mutex);
        return m_users;
    }
    bool hasUsers() const
    {
        QMutexLocker locker(&m_mutex);
        return !m_users.isEmpty();
    }

    // Each answers false when the change could not be saved; the accounts in
    // memory then stay as they were before the call.
    bool createUser(User &user, const QString &password);
    // Takes the account's own fields (names, e-mail, role, active flag);
    // the password, lock state and one-time-code state stay as stored.
    // Refused when it would take the role or the active flag from the last
    // active administrator.
    bool updateUser(const User &user);
    bool changePassword(int userId, const QString &newPassword);
    // The same two for a window: the hash and the write of the users file
    // run on a thread of their own (the file written under the lock), also
    // when nobody listens any more. With `onlyAsFirst` the account is made
    // only while needsFirstAdmin() holds. The change is owned here, reports
    // on this object's thread and then deletes itself.
    AccountChange *createUserLater(const User &user, const QString &password, bool onlyAsFirst = false);
    AccountChange *changePasswordLater(int userId, const QString &newPassword);
    // Refused for the logged-in account and for the last active
    // administrator.
    bool deleteUser(int userId);

    // True when the account is an active administrator and no other
    // account is one: without it nobody could manage the accounts. Being
    // logged in does not exempt an account.
    bool isLastActiveAdmin(int userId) const;
    // True when storing `changed` over the stored account of its id would
    // leave no active administrator.
    bool wouldRemoveLastAdmin(const User &changed) const;

    // A copy of the account, taken under the lock: what a window or another
    // thread reads while sign-ins may be changing the stored account.
    std::optional<User> findUser(int userId) const;
    User *userById(int userId);
    const User *userById(int userId) const;
    User *userByName(const QString &username);
    const User *userByName(const QString &username) const;

    // The account when the password is right. For an account with one-time
    // codes the login is not complete yet: verifyTotp must follow.
    // For a thread that may wait for the slow hash.
    User *authenticate(const QString &username, const QString &password);
    // The same check on a thread of its own, for the window: the hash and
    // the counting (and the write of the users file) run there, under the
    // lock as for signIn, also when nobody listens to the check any more.
    // The check is owned here, reports on this object's thread and then
    // deletes itself.
    PasswordCheck *checkPasswordLater(const QString &username, const QString &password);
    // The whole login of another thread in one step: password, and the
    // one-time code where the account has them. The user name when it
    // succeeds, else empty; failures count as with authenticate.
    QString signIn(const QString &username, const QString &password, const QString &code);
    bool isLocked(const User &user) const;
    bool recordFailedLogin(User &user);
    bool recordSuccessfulLogin(User &user);
    bool unlockUser(int userId);

    // Where account administration (create, delete, role and active
    // changes, password and one-time-code resets, unlock) is recorded;
    // null records nothing.
    void setAuditTrail(AuditLogger *audit) { m_audit = audit; }

    void setCurrentUserId(int userId)
    {
        {
            QMutexLocker locker(&m_mutex);
            if (m_currentUserId == userId)
                return;
            m_currentUserId = userId;
        }
        emit currentUserChanged();
    }
    int currentUserId() const
    {
        QMutexLocker locker(&m_mutex);
        return m_currentUserId;
    }
    void logout() { setCurrentUserId(0); }
    User *currentUser();
    const User *currentUser() const;

    // First run: true when there is no account and the users file is not
    // merely unreadable, so the operator must choose the first
    // administrator's password.
    bool needsFirstAdmin() const;
    // Creates the administrator "admin" with the operator's password when
    // needsFirstAdmin() holds. An empty password creates nothing. True when
    // the account was created and saved.
    bool ensureDefaultAdmin(const QString &initialPassword);

    // A set-up is stored (its secret protected) and survives a restart; it
    // turns on with the first accepted code (confirmTotp).
    TotpSetup setupTotp(int userId);
    bool confirmTotp(int userId, const QString &code);
    // The second step of a login with one-time codes: a wrong code counts
    // as a failed login, a right one completes the login; a locked account
    // is refused.
    bool verifyTotp(int userId, const QString &code);
    bool disableTotp(int userId);
    bool isTotpEnabled(int userId) const;

    // ok turns false when a one-time-code secret could not be protected;
    // that secret is then left out rather than written in the clear.
    QJsonArray usersToJson(bool *ok = nullptr) const;
    QList<User> usersFromJson(const QJsonArray &array) const;

    static QString hashBackupCode(const QString &code);
    static bool backupCodeMatches(const QString &code, const QString &stored);


signals:
    // After every change that reached the users file, from whichever
    // thread made it (a sign-in on the HTTP server's counts too).
    void changed();
    // Somebody signed in or out (a sign-in on the HTTP server is no
    // session of this program and does not count).
    void currentUserChanged();

private:
    QList<User> snapshot() const;
    bool commitOrRollback(const QList<User> &previousUsers, int previousNextId);
    // What createUser and changePassword store once the hash is made; both
    // refuse an empty hash (hashing failed).
    bool storeNewUser(User &user, const QString &hash);
    bool storeNewPassword(int userId, const QString &hash);
    // Runs `work` (the account id or 0) on a thread of its own and lets
    // `job` report it; 0 is reported at once, without a thread, when
    // `startWork` is false.
    template<typename Job, typename Work>
    Job *runLater(Job *job, bool startWork, Work work);
    // What the slow part of a password check found: the password right or
    // not, and a new hash when the stored one is of an older or weaker kind.
    struct PasswordVerdict {
        bool ok = false;
        QString renewedHash;
    };
    // The stored hash to check the password against, when the account may
    // sign in at all.
    std::optional<QString> hashToCheck(const QString &username) const;
    // The slow part, without any state: safe on any thread.
    static PasswordVerdict checkAgainst(const QString &password, const QString &hash);
    // Counts the verdict on the account, unless it changed while the hash
    // ran (new password, deleted, deactivated, locked): then nothing counts.
    User *concludeCheck(const QString &username, const QString &hash, const PasswordVerdict &verdict);
    // The part of checkPasswordLater on its thread; the account id or 0.
    int checkLater(const QString &username, const QString &password, const QString &hash);
    bool acceptTotpCode(User &user, const QString &code);
    // After the password check: counts the failure, or renews an old hash
    // and records the login (unless a one-time code must follow).
    bool concludePassword(User &user, const PasswordVerdict &verdict);
    static void markLoggedIn(User &user);

    // A standard mutex, so the thread sanitiser sees it: Qt is not built for it.
    mutable std::recursive_mutex m_mutex;
    QList<User> m_users;
    int m_nextUserId = 1;
    int m_currentUserId = 0;
    AuditLogger *m_audit = nullptr;
    bool m_fileUnreadable = false;
    SecretProtector m_protector;
    // Checks and changes of the ...Later calls still running; not under
    // m_mutex, which they take themselves.
    std::mutex m_checksMutex;
    std::condition_variable m_checksDone;
    int m_runningChecks = 0;
};
