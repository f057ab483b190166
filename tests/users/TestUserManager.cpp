/*
 * Exercises the account store end to end against a real users.json in a test data directory,
 * cleared before each test. Tests drive a UserManager through its public calls, then check three
 * places: the account in memory, the JSON read back from disk, and what a second UserManager makes
 * of the same file, which stands in for a restart. Where work runs on other threads, the result is
 * awaited through the event loop and compared with the synchronous call. One-time codes depend on
 * the clock and can be used once, so the order of calls and the 30-second steps between them
 * matter.
 */
#include "support/testmain.h"
#include "users/cryptoutil.h"
#include "users/totp.h"
#include "users/usermanager.h"
#include "users/auditlogger.h"
#include "support/testfiles.h"
#include "support/testappdata.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using TestSupport::appDataDir;

QString usersPath()
{
    return appDataDir() + QStringLiteral("/users.json");
}

using TestSupport::readFile;
using TestSupport::writeFile;

// Reads the disk anew on each call, so it shows what was saved and not what a store holds in
// memory. Text that does not parse to a JSON object gives an empty object, and lookups in it then
// give empty values instead of failing.
QJsonObject fileObject()
{
    return QJsonDocument::fromJson(readFile(usersPath())).object();
}

// Seconds, the unit Totp::code is given in these tests; adding 30 to it moves to the next code's
// step.
quint64 now()
{
    return quint64(QDateTime::currentSecsSinceEpoch());
}

// The first account's secret sits under key in the protected form; no
// backup code and not the secret is in the file in the clear.
void verifySetUpStoredProtected(const TotpSetup &setup, const char *key)
{
    // A QVERIFY that fails in this helper leaves the helper only: the failure is recorded, but the
    // calling test runs on.
    const QByteArray bytes = readFile(usersPath());
    QVERIFY(!bytes.contains(setup.secret.toLatin1()));
    // Each code is looked for in both spellings, because verifyTotp accepts a backup code in lower
    // case too.
    for (const QString &code : setup.backupCodes)
        QVERIFY(!bytes.contains(code.toLatin1()) && !bytes.contains(code.toLower().toLatin1()));
    // Looks at the first array entry alone, so the account under test has to be the first one in
    // the file.
    const QJsonObject stored = fileObject().value("users").toArray().at(0).toObject();
    QVERIFY(stored.value(QLatin1String(key)).toString().startsWith(QLatin1String("qsp2:")));
}

// A six-digit code that none of the steps around now gives.
QString codeOutsideWindow(const QString &secret)
{
    // Offsets -2 to 2 in steps of 30 seconds cover one minute to either side of now, so the code
    // found stays wrong even if a step boundary passes before it is used.
    for (const char *candidate : { "000000", "111111", "222222", "333333" }) {
        const QString code = QLatin1String(candidate);
        bool inWindow = false;
        for (int offset = -2; offset <= 2; ++offset)
            inWindow = inWindow || Totp::code(secret, now() + 30 * offset) == code;
        if (!inWindow)
            return code;
    }
    // Reached only when each of the four candidates happens to be a code of the five steps.
    return QString();
}

// The id is left at its default; createUser writes the real one back through its reference
// parameter.
User newUser(const QString &name, User::Role role = User::Receptionist)
{
    User u;
    u.username = name;
    u.displayName = name;
    u.role = role;
    return u;
}

// A new account with one-time codes switched on; empty when that failed.
TotpSetup createWithCodes(UserManager &store, User &user, const QString &password)
{
    // The order is fixed: createUser fills in user.id, setupTotp makes the secret and confirmTotp
    // switches the codes on. Confirming uses up the code of the current step, so a test that wants
    // a fresh valid code afterwards takes the one for now() + 30 or a backup code.
    if (!store.createUser(user, password))
        return TotpSetup();
    const TotpSetup setup = store.setupTotp(user.id);
    if (!store.confirmTotp(user.id, Totp::code(setup.secret, now())))
        return TotpSetup();
    return setup;
}

// A password stored with three times the passes of our own hash: it takes
// a few hundred milliseconds to check.
const QString SlowHashPassword = QStringLiteral("Anna-Passwort-1");
// Belongs to SlowHashPassword; a change to either constant needs the matching change to the other.
const QString SlowHash = QStringLiteral(
    "$argon2id$v=19$m=65536,t=8,p=1$TZU38hAOPDvUKdrFyGT/5Q$y5yRPKuS3uEWb0FDjgxbp1WDRG9rZBWEmcWwjZgRonc");

// A users file with one account whose password has the slow hash; its id.
int withSlowHash(const QString &name)
{
    // createUser makes its own hash, so the slow one is put in afterwards through the stored
    // account and saved by hand. The writer is gone on return, and the caller's own store then
    // loads the finished file. The result is 0 on failure, which is no valid id because numbering
    // starts at 1.
    UserManager writer;
    User u = newUser(name);
    if (!writer.createUser(u, SlowHashPassword))
        return 0;
    writer.userById(u.id)->passwordHash = SlowHash;
    return writer.saveUsers() ? u.id : 0;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the rows for the slot of the same name, which then runs once per row.
class TestUserManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Points the QStandardPaths locations at separate test directories. It has to happen
        // before a path is asked for, so it stands in the slot that runs before the first test.
        QStandardPaths::setTestModeEnabled(true);
    }

    void init()
    {
        // Runs before each test and also before each data row, so no row sees the accounts of the
        // one before. The tests rely on this when they expect the first id to be 1 or read the
        // first entry of the file.
        TestSupport::clearAppData();
    }

    // Every account administration leaves one entry naming the account;
    // a store without a trail records nothing.
    void administrationIsAudited_data()
    {
        // The field column is text that has to appear in the entry's description; an empty one
        // means the description is not checked.
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("field");
        QTest::newRow("create") << "create" << int(AuditAction::UserCreated) << QString();
        QTest::newRow("delete") << "delete" << int(AuditAction::UserDeleted) << QString();
        QTest::newRow("role change") << "role" << int(AuditAction::UserUpdated) << "Rolle";
        QTest::newRow("password reset") << "password" << int(AuditAction::PasswordChanged) << QString();
        QTest::newRow("one-time-code reset") << "totp" << int(AuditAction::UserUpdated) << "Einmalcode";
        QTest::newRow("unlock") << "unlock" << int(AuditAction::UserUpdated) << "Sperre";
    }

    void administrationIsAudited()
    {
        QFETCH(QString, step);
        QFETCH(int, action);
        QFETCH(QString, field);
        // The trail is one shared instance that outlives the rows of this test, so entries are
        // counted relative to a starting value and never as an absolute number.
        AuditLogger &trail = AuditLogger::instance();
        UserManager store;
        QVERIFY(store.ensureDefaultAdmin(QStringLiteral("Erst-Start!")));
        User berta;
        berta.username = QStringLiteral("berta");
        berta.displayName = QStringLiteral("Berta");
        berta.role = User::Receptionist;
        // These preparations run while no trail is attached. Otherwise the account creation and
        // the code set-up could add entries of their own, and the count of exactly one below would
        // not hold.
        if (step != QLatin1String("create"))
            QVERIFY(store.createUser(berta, QStringLiteral("Berta-Passwort")));
        if (step == QLatin1String("totp"))
            QVERIFY(!store.setupTotp(berta.id).secret.isEmpty());
        if (step == QLatin1String("unlock")) {
            User *stored = store.userById(berta.id);
            // Goes through recordFailedLogin, so the lock comes about by counting, without the
            // cost of hashing a wrong password each time.
            for (int i = 0; i < UserManager::MaxFailedAttempts; ++i)
                store.recordFailedLogin(*stored);
            QVERIFY(store.isLocked(*store.userById(berta.id)));
        }

        // From here on the store reports to the trail; the count is taken just before the one step
        // under test.
        store.setAuditTrail(&trail);
        const int before = trail.entryCount();
        if (step == QLatin1String("create")) {
            QVERIFY(store.createUser(berta, QStringLiteral("Berta-Passwort")));
        } else if (step == QLatin1String("delete")) {
            QVERIFY(store.deleteUser(berta.id));
        } else if (step == QLatin1String("role")) {
            // The edit is made on a copy, so the stored account still has the old role when
            // updateUser is called and the change can be told from it.
            User changed = *store.userById(berta.id);
            changed.role = User::ReadOnly;
            QVERIFY(store.updateUser(changed));
        } else if (step == QLatin1String("password")) {
            QVERIFY(store.changePassword(berta.id, QStringLiteral("Neues-Passwort")));
        } else if (step == QLatin1String("totp")) {
            QVERIFY(store.disableTotp(berta.id));
        } else {
            QVERIFY(store.unlockUser(berta.id));
        }
        // Exactly one more: a missing entry and a doubled one both fail here.
        QCOMPARE(trail.entryCount(), before + 1);
        const AuditLogEntry entry = trail.allEntries().last();
        QCOMPARE(int(entry.action), action);
        QCOMPARE(entry.entity, AuditEntity::User);
        QCOMPARE(entry.entityName, QStringLiteral("berta"));
        if (!field.isEmpty())
            QVERIFY2(entry.description.contains(field), qPrintable(entry.description));

        // Unchanged role and active flag: an update records nothing.
        const int afterStep = trail.entryCount();
        // In the delete row the account is gone and userById gives null, so this part is skipped
        // and the count is simply compared with itself.
        if (const User *kept = store.userById(berta.id)) {
            User same = *kept;
            same.displayName = QStringLiteral("Berta B.");
            QVERIFY(store.updateUser(same));
        }
        QCOMPARE(trail.entryCount(), afterStep);
        // Detaching the trail has to silence a call that does record otherwise: changePassword
        // adds an entry in the "password reset" row, but must add none here.
        store.setAuditTrail(nullptr);
        if (const User *kept = store.userById(berta.id))
            QVERIFY(store.changePassword(kept->id, QStringLiteral("Noch-Ein-Passwort")));
        QCOMPARE(trail.entryCount(), afterStep);
    }

    // Follows a first start from no file at all to one administrator. Having no accounts and no
    // unreadable file is what makes needsFirstAdmin true.
    void freshInstallNeedsOperatorPassword()
    {
        UserManager store;
        QVERIFY(!store.hasUsers());
        QVERIFY(store.needsFirstAdmin());
        QVERIFY(!store.isUsersFileUnreadable());

        // No built-in password: without one from the operator nothing is made.
        QVERIFY(!store.ensureDefaultAdmin(QString()));
        // The refusal must not even leave an empty file behind.
        QVERIFY(!QFile::exists(usersPath()));

        QVERIFY(store.ensureDefaultAdmin(QStringLiteral("Erst-Start!")));
        QVERIFY(!store.needsFirstAdmin());
        // Looked up in capitals although the account is "admin": names match without regard to
        // case.
        const User *admin = store.userByName(QStringLiteral("ADMIN"));
        QVERIFY(admin);
        QCOMPARE(admin->id, 1);
        QCOMPARE(admin->role, User::Admin);
        QCOMPARE(admin->displayName, QStringLiteral("Administrator"));
        QVERIFY(store.authenticate(QStringLiteral("admin"), QStringLiteral("Erst-Start!")));
        // With an account present the call is refused, so a later start cannot put a new password
        // on the administrator or add a second one.
        QVERIFY(!store.ensureDefaultAdmin(QStringLiteral("again")));
        QCOMPARE(store.users().size(), 1);

        // The file is valid JSON to an outside reader and holds no password.
        const QByteArray bytes = readFile(usersPath());
        QVERIFY(!bytes.contains("Erst-Start!"));
        // A machine without python3 fails the test with this message instead of skipping the
        // check.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty(), "python3 is not installed");
        QProcess check;
        // json.tool ends with a non-zero exit code when the text is not valid JSON, so exit code 0
        // is the proof wanted here.
        check.start(QStringLiteral("python3"), { "-m", "json.tool", usersPath() });
        QVERIFY(check.waitForFinished(10000));
        QCOMPARE(check.exitCode(), 0);
    }

    void unreadableFileIsLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Three different ways to be unusable: text that does not parse, valid JSON whose top
        // level is an array and not an object, and an object cut off in the middle of a string.
        QTest::newRow("not JSON") << QByteArray("users: admin");
        QTest::newRow("JSON array") << QByteArray("[{\"id\": 1}]");
        QTest::newRow("truncated") << QByteArray("{\"nextUserId\": 2, \"users\": [{\"id\": 1, \"username\": \"adm");
    }

    void unreadableFileIsLeftAlone()
    {
        QFETCH(QByteArray, content);
        // The bad content has to be there before the store is constructed, because the constructor
        // already loads the file.
        writeFile(usersPath(), content);
        UserManager store;
        QVERIFY(!store.hasUsers());
        QVERIFY(store.isUsersFileUnreadable());
        QVERIFY(!store.loadUsers());
        // The store has no users here, yet needs no first administrator. If it said otherwise, the
        // program could start over on top of accounts that are still in the damaged file.
        QVERIFY(!store.needsFirstAdmin());
        QVERIFY(!store.ensureDefaultAdmin(QStringLiteral("pw")));
        User u = newUser(QStringLiteral("eve"));
        QVERIFY(!store.createUser(u, QStringLiteral("pw")));
        QVERIFY(!store.hasUsers());
        // Saving is refused as well. The store's list is empty at this point, so writing it would
        // replace the damaged file with one that has no accounts.
        QVERIFY(!store.saveUsers());
        QCOMPARE(readFile(usersPath()), content);

        // Once repaired, the file loads and the store works again.
        writeFile(usersPath(), "{\"nextUserId\": 1, \"users\": []}");
        // A successful load ends the refusing state in the same store object, without a new one
        // being constructed.
        QVERIFY(store.loadUsers());
        QVERIFY(store.needsFirstAdmin());
        // An empty result means there was nothing to set aside, because the file is readable
        // again.
        QCOMPARE(store.setAsideUnreadableFile(), QString());
    }

    // Setting the file aside is the way out of the refusing state: the old bytes stay under a new
    // name, and the store then behaves like a fresh install.
    void startingOverKeepsTheUnreadableFile()
    {
        writeFile(usersPath(), "{ kaputt");
        UserManager store;
        QVERIFY(!store.needsFirstAdmin());
        const QString aside = store.setAsideUnreadableFile();
        // Just the beginning of the name is checked; what follows is left to the store, as long as
        // two names differ.
        QVERIFY(aside.startsWith(usersPath() + QStringLiteral(".unreadable-")));
        QCOMPARE(readFile(aside), QByteArray("{ kaputt"));
        QVERIFY(store.needsFirstAdmin());
        // This writes a new users.json, which the next step overwrites with a second damaged one.
        QVERIFY(store.ensureDefaultAdmin(QStringLiteral("neu-start")));

        // A second unreadable file goes aside too, next to the first.
        writeFile(usersPath(), "{ wieder kaputt");
        UserManager again;
        const QString second = again.setAsideUnreadableFile();
        // The second name must be a different one, or the first damaged file would be overwritten
        // by the second. Both contents are read back to show that each survived.
        QVERIFY(!second.isEmpty() && second != aside);
        QCOMPARE(readFile(aside), QByteArray("{ kaputt"));
        QCOMPARE(readFile(second), QByteArray("{ wieder kaputt"));
    }

    void unopenableFileIsLeftAlone()
    {
        // A folder in place of the file cannot be opened for reading.
        QVERIFY(QDir().mkpath(usersPath()));
        UserManager store;
        QVERIFY(store.isUsersFileUnreadable());
        QVERIFY(!store.ensureDefaultAdmin(QStringLiteral("pw")));
        QVERIFY(QFileInfo(usersPath()).isDir());
    }

    void createUserRules()
    {
        UserManager store;
        User anna = newUser(QStringLiteral("Anna"));
        // An empty password is refused before anything is stored.
        QVERIFY(!store.createUser(anna, QString()));
        QVERIFY(!store.hasUsers());
        QVERIFY(store.createUser(anna, QStringLiteral("pw-anna")));
        // createUser completes the caller's object as well: id, hash and creation time can be read
        // from it without another lookup.
        QCOMPARE(anna.id, 1);
        QVERIFY(anna.passwordHash.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(anna.createdAt.isValid());

        // Differs from "Anna" by case alone and still counts as taken.
        User twin = newUser(QStringLiteral("aNNA"));
        QVERIFY(!store.createUser(twin, QStringLiteral("x")));
        User bert = newUser(QStringLiteral("bert"));
        QVERIFY(store.createUser(bert, QStringLiteral("pw-bert")));
        // Two calls were refused before this one, the empty password and the twin, and neither
        // used up a number: anna is 1, bert is 2 and the stored counter is 3.
        QCOMPARE(bert.id, 2);
        QCOMPARE(fileObject().value("nextUserId").toInt(), 3);
        QCOMPARE(fileObject().value("users").toArray().size(), 2);
    }

    void nextIdNeverRepeatsAStoredId()
    {
        // The counter of 1 lies below both stored ids. Handing out 1, 2 and 3 in turn would give
        // an id twice, so the new account must get one more than the highest: 5 + 1 = 6. The
        // entries carry no more than an id and a name and are still loaded.
        writeFile(usersPath(), "{\"nextUserId\": 1, \"users\": [{\"id\": 3, \"username\": \"a\"},"
                               " {\"id\": 5, \"username\": \"b\"}]}");
        UserManager store;
        QCOMPARE(store.users().size(), 2);
        User c = newUser(QStringLiteral("c"));
        QVERIFY(store.createUser(c, QStringLiteral("pw")));
        QCOMPARE(c.id, 6);

        // A counter above the ids is kept.
        writeFile(usersPath(), "{\"nextUserId\": 40, \"users\": [{\"id\": 3, \"username\": \"a\"}]}");
        QVERIFY(store.loadUsers());
        User d = newUser(QStringLiteral("d"));
        QVERIFY(store.createUser(d, QStringLiteral("pw")));
        // Here the counter wins over the highest id plus one, which would be 4. Ids between 4 and
        // 39 may have belonged to deleted accounts and are not given out again.
        QCOMPARE(d.id, 40);
    }

    // Each changing call that cannot save must report failure and leave the accounts in memory as
    // they were, so that memory and file do not drift apart.
    void saveFailuresAreReported()
    {
        UserManager store;
        User anna = newUser(QStringLiteral("anna"));
        QVERIFY(store.createUser(anna, QStringLiteral("pw")));
        const QByteArray saved = readFile(usersPath());

        // A folder in the file's place makes every write fail.
        QVERIFY(QFile::remove(usersPath()));
        QVERIFY(QDir().mkpath(usersPath()));

        User bert = newUser(QStringLiteral("bert"));
        QVERIFY(!store.createUser(bert, QStringLiteral("pw")));
        // The caller's object keeps the id 0, so it cannot be mistaken for a stored account.
        QCOMPARE(bert.id, 0);
        QCOMPARE(store.users().size(), 1);

        // A copy again: with a change made straight to the stored account there would be no old
        // value left for the store to go back to.
        User changed = *store.userById(anna.id);
        changed.displayName = QStringLiteral("Changed");
        QVERIFY(!store.updateUser(changed));
        QCOMPARE(store.userById(anna.id)->displayName, QStringLiteral("anna"));

        // Copied by value before the call, so the comparison is against the old text and not
        // against the field itself.
        const QString oldHash = store.userById(anna.id)->passwordHash;
        QVERIFY(!store.changePassword(anna.id, QStringLiteral("new")));
        QCOMPARE(store.userById(anna.id)->passwordHash, oldHash);
        QVERIFY(!store.deleteUser(anna.id));
        QVERIFY(store.userById(anna.id));
        // setupTotp has no separate error result; an empty secret means the set-up failed.
        QVERIFY(store.setupTotp(anna.id).secret.isEmpty());
        QVERIFY(!store.disableTotp(anna.id));

        // With the path writable again the numbering carries on unbroken.
        QVERIFY(QDir(usersPath()).removeRecursively());
        QVERIFY(store.createUser(bert, QStringLiteral("pw")));
        // The failed attempt to create bert did not use up id 2.
        QCOMPARE(bert.id, 2);
        QVERIFY(saved != readFile(usersPath()));
    }

    // Both accounts are receptionists, so the rule about the last administrator plays no part; the
    // refusals here come from being logged in and from an unknown id.
    void deleteUser()
    {
        UserManager store;
        User a = newUser(QStringLiteral("a"));
        User b = newUser(QStringLiteral("b"));
        QVERIFY(store.createUser(a, QStringLiteral("pw")));
        QVERIFY(store.createUser(b, QStringLiteral("pw")));
        store.setCurrentUserId(a.id);
        QCOMPARE(store.currentUser()->username, QStringLiteral("a"));
        // The logged-in account cannot delete itself. After logout the same call succeeds further
        // down.
        QVERIFY(!store.deleteUser(a.id));
        QVERIFY(!store.deleteUser(99));
        QVERIFY(store.deleteUser(b.id));
        QCOMPARE(store.users().size(), 1);
        store.logout();
        QVERIFY(!store.currentUser());
        QVERIFY(store.deleteUser(a.id));
        QVERIFY(!store.hasUsers());
    }

    // Follows one account through the whole cycle: counting, locking, refusal while locked, the
    // end of the lock by time, and the end of it by an administrator. The limit is five failures
    // and the lock lasts 30 minutes.
    void lockout()
    {
        UserManager store;
        User u = newUser(QStringLiteral("max"));
        QVERIFY(store.createUser(u, QStringLiteral("richtig")));

        for (int i = 0; i < 4; ++i)
            QVERIFY(!store.authenticate(QStringLiteral("max"), QStringLiteral("falsch")));
        // Points at the account inside the store, so the fields read later show each change
        // without another lookup. That holds until loadUsers, after which the pointer is fetched
        // again.
        User *stored = store.userByName(QStringLiteral("max"));
        QCOMPARE(stored->failedLoginAttempts, 4);
        QVERIFY(!store.isLocked(*stored));

        QVERIFY(!store.authenticate(QStringLiteral("max"), QStringLiteral("falsch")));
        QVERIFY(store.isLocked(*stored));
        // The lock lasts 1800 seconds. The time already gone since it was set, such as for
        // starting this check, is allowed for with a margin of 10 seconds.
        const qint64 lockLeft = QDateTime::currentDateTime().secsTo(stored->lockedUntil);
        QVERIFY2(lockLeft > 1790 && lockLeft <= 1800, qPrintable(QString::number(lockLeft)));

        // While the lock holds, even the right password is refused, and the attempt is not
        // counted: the number stays at 5.
        QVERIFY(!store.authenticate(QStringLiteral("max"), QStringLiteral("richtig")));
        QCOMPARE(stored->failedLoginAttempts, 5);

        // The lock reaches the file: a new store sees it too.
        {
            // Loads the file a second time; a lock kept in memory alone would end with a restart.
            UserManager other;
            QVERIFY(other.isLocked(*other.userByName(QStringLiteral("max"))));
        }

        // Once the lock has run out the count starts afresh: one wrong
        // password does not lock again, five do.
        stored->lockedUntil = QDateTime::currentDateTime().addSecs(-1);
        QVERIFY(!store.isLocked(*stored));
        QVERIFY(!store.authenticate(QStringLiteral("max"), QStringLiteral("falsch")));
        // The old five failures are dropped before the new one is counted, so 5 becomes 1 and not
        // 6. Without that, a single typing error after each lock would lock the account again.
        QCOMPARE(stored->failedLoginAttempts, 1);
        QVERIFY(!stored->lockedUntil.isValid());
        QVERIFY(!store.isLocked(*stored));
        for (int i = 0; i < 4; ++i)
            QVERIFY(!store.authenticate(QStringLiteral("max"), QStringLiteral("falsch")));
        // One failure from above and four from the loop make five, which locks again.
        QCOMPARE(stored->failedLoginAttempts, 5);
        QVERIFY(store.isLocked(*stored));

        // The same for a lock that ran out while the program was closed.
        stored->lockedUntil = QDateTime::currentDateTime().addSecs(-1);
        // The file now has a count of 5 and a lock that is already over, as it would after the
        // program was closed during the lock.
        QVERIFY(store.saveUsers());
        {
            UserManager other;
            User *again = other.userByName(QStringLiteral("max"));
            QVERIFY(!other.authenticate(QStringLiteral("max"), QStringLiteral("falsch")));
            QCOMPARE(again->failedLoginAttempts, 1);
            QVERIFY(!other.isLocked(*again));
        }
        // The other store has written its own count, so this one reads the file again. Loading
        // replaces the accounts, which makes the old pointer unusable, and it is fetched anew in
        // the next line.
        QVERIFY(store.loadUsers());
        stored = store.userByName(QStringLiteral("max"));

        stored->lockedUntil = QDateTime::currentDateTime().addSecs(-1);
        // A completed sign-in clears both the count and the expired lock and sets the login time.
        // The name is typed in other case on purpose.
        User *in = store.authenticate(QStringLiteral("MAX"), QStringLiteral("richtig"));
        QCOMPARE(in, stored);
        QCOMPARE(stored->failedLoginAttempts, 0);
        QVERIFY(!stored->lockedUntil.isValid());
        QVERIFY(stored->lastLogin.isValid());

        for (int i = 0; i < 5; ++i)
            store.authenticate(QStringLiteral("max"), QStringLiteral("falsch"));
        QVERIFY(store.isLocked(*stored));
        // The lock has nearly its full time left here, so it is unlockUser that ends it and not
        // the clock.
        QVERIFY(store.unlockUser(stored->id));
        QVERIFY(!store.isLocked(*stored));
        QVERIFY(!store.unlockUser(99));
    }

    // The window's check, with the hash on another thread, counts exactly
    // as authenticate does.
    void laterCheckCountsAsAuthenticate_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("password");
        // Set directly on the stored account before the attempt; the value 5 reaches the limit, so
        // that row also gets a lock that is still running.
        QTest::addColumn<int>("failedBefore");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("codes"); // one-time codes switched on
        QTest::newRow("right") << "max" << "richtig" << 0 << true << false;
        QTest::newRow("right after failures, other case") << "MAX" << "richtig" << 3 << true << false;
        QTest::newRow("wrong") << "max" << "falsch" << 2 << true << false;
        QTest::newRow("fifth wrong locks") << "max" << "falsch" << 4 << true << false;
        QTest::newRow("right while locked") << "max" << "richtig" << 5 << true << false;
        QTest::newRow("unknown") << "niemand" << "richtig" << 0 << true << false;
        QTest::newRow("inactive") << "max" << "richtig" << 0 << false << false;
        QTest::newRow("right, code must follow") << "max" << "richtig" << 2 << true << true;
        QTest::newRow("wrong, with codes") << "max" << "falsch" << 2 << true << true;
    }

    void laterCheckCountsAsAuthenticate()
    {
        QFETCH(QString, typed);
        QFETCH(QString, password);
        QFETCH(int, failedBefore);
        QFETCH(bool, active);
        QFETCH(bool, codes);
        // What one run leaves behind, in a form two runs can be compared by: no times, since these
        // differ from run to run.
        struct Outcome {
            bool signedIn = false;
            // Stays at -1 when a run returns early, which the check after both runs catches.
            int failed = -1;
            bool locked = false;
            bool lastLogin = false;
            QByteArray file;
        };
        // Runs the same attempt from a clean start, either way. QVERIFY cannot be used inside,
        // because it returns without a value and this lambda returns an Outcome; a step that goes
        // wrong returns the unfinished result instead.
        const auto outcome = [&](bool later) {
            TestSupport::clearAppData();
            UserManager store;
            User u = newUser(QStringLiteral("max"));
            if (codes)
                createWithCodes(store, u, QStringLiteral("richtig"));
            else
                store.createUser(u, QStringLiteral("richtig"));
            // The state before the attempt is written straight into the stored account and saved,
            // so it does not have to be reached by failing several times.
            User *stored = store.userByName(QStringLiteral("max"));
            stored->isActive = active;
            stored->failedLoginAttempts = failedBefore;
            // A count at the limit alone is not a lock; the end of the lock has to lie in the
            // future as well.
            if (failedBefore >= UserManager::MaxFailedAttempts)
                stored->lockedUntil = QDateTime::currentDateTime().addSecs(600);
            store.saveUsers();
            Outcome result;
            if (later) {
                // The spy is connected at once, before the event loop runs again. wait() then runs
                // the loop, through which the result is delivered.
                QSignalSpy reported(store.checkPasswordLater(typed, password), &PasswordCheck::finished);
                if (!reported.wait(30000))
                    return result;
                // The signal carries the id of the account signed in, and 0 for a refusal.
                result.signedIn = reported.first().first().toInt() == u.id;
                // Reported once, and the check is gone.
                QCoreApplication::processEvents();
                // Objects due for deferred deletion are deleted when this event is delivered,
                // which processEvents does not do at this level, so it is sent explicitly. After
                // that the check must be gone from the store's children.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                if (reported.size() != 1 || !store.findChildren<PasswordCheck *>().isEmpty())
                    return result;
            } else {
                result.signedIn = store.authenticate(typed, password) == stored;
            }
            result.failed = stored->failedLoginAttempts;
            result.locked = store.isLocked(*stored);
            result.lastLogin = stored->lastLogin.isValid();
            // From the file, the count and whether the lock time is empty are kept. The lock time
            // itself would differ between the two runs, which happen one after the other.
            const QJsonObject inFile = fileObject().value("users").toArray().at(0).toObject();
            result.file = QJsonDocument(QJsonObject{{"failed", inFile.value("failedLoginAttempts")},
                                                    {"locked", inFile.value("lockedUntil").toString().isEmpty()}})
                              .toJson(QJsonDocument::Compact);
            return result;
        };
        // From here on this name hides the now() helper in the rest of the function.
        const Outcome now = outcome(false);
        const Outcome later = outcome(true);
        // A run that gave no answer in time, or reported more than once, still has -1 here.
        QVERIFY(later.failed >= 0);
        QCOMPARE(later.signedIn, now.signedIn);
        QCOMPARE(later.failed, now.failed);
        QCOMPARE(later.locked, now.locked);
        QCOMPARE(later.lastLogin, now.lastLogin);
        QCOMPARE(later.file, now.file);
        // And what that is, so both cannot be wrong alike.
        const bool right = typed.compare(QStringLiteral("max"), Qt::CaseInsensitive) == 0 && password == "richtig"
                           && active && failedBefore < UserManager::MaxFailedAttempts;
        QCOMPARE(now.signedIn, right);
        // With one-time codes on, the password is accepted but the login is not complete, so no
        // login time is set yet. The row "right, code must follow" has signedIn true and lastLogin
        // false.
        QCOMPARE(now.lastLogin, right && !codes);
    }

    // A window's new account or new password gives what the synchronous
    // call gives: the account, the file, the audit entry.
    void laterChangeMatchesTheSynchronousCall_data()
    {
        QTest::addColumn<QString>("step");     // create, first (administrator) or password
        QTest::addColumn<QString>("name");     // the new account, or whose password
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("existing");    // "chefin" is there before
        QTest::addColumn<bool>("refused");     // the file cannot be written
        QTest::addColumn<bool>("saved");
        QTest::newRow("new account") << "create" << "neu" << "Neu-Passwort-1" << true << false << true;
        QTest::newRow("first administrator") << "first" << "chefin" << "Chefin-Pass-1" << false << false << true;
        QTest::newRow("first, but accounts exist") << "first" << "neu" << "Neu-Passwort-1" << true << false << false;
        QTest::newRow("name taken in other case") << "create" << "CHEFIN" << "Neu-Passwort-1" << true << false << false;
        QTest::newRow("no password") << "create" << "neu" << "" << true << false << false;
        QTest::newRow("new account, file refused") << "create" << "neu" << "Neu-Passwort-1" << true << true << false;
        QTest::newRow("new password") << "password" << "chefin" << "Neu-Passwort-1" << true << false << true;
        QTest::newRow("no new password") << "password" << "chefin" << "" << true << false << false;
        QTest::newRow("password of nobody") << "password" << "niemand" << "Neu-Passwort-1" << true << false << false;
        QTest::newRow("new password, file refused") << "password" << "chefin" << "Neu-Passwort-1" << true << true << false;
    }

    void laterChangeMatchesTheSynchronousCall()
    {
        QFETCH(QString, step);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, existing);
        QFETCH(bool, refused);
        QFETCH(bool, saved);
        // As in the test above, the result of one run in a form that can be compared; the defaults
        // mark a run that stopped early.
        struct Outcome {
            bool reported = false;
            bool ok = false;
            QStringList accounts; // name, id and whether the password opens it
            int auditEntries = -1;
            QByteArray file;
        };
        AuditLogger &trail = AuditLogger::instance();
        // Runs the step once from a clean start, with the later or the synchronous call, and
        // returns early with the defaults if the preparation fails.
        const auto outcome = [&](bool later) {
            TestSupport::clearAppData();
            Outcome result;
            UserManager store;
            if (existing) {
                User chefin = newUser(QStringLiteral("chefin"), User::Admin);
                if (!store.createUser(chefin, QStringLiteral("Alt-Passwort-1")))
                    return result;
            }
            // Attached after "chefin" has been created, so the entries counted below come from the
            // step alone.
            store.setAuditTrail(&trail);
            trail.flush();
            const int before = trail.entryCount();
            // Puts a directory in the place of the file, so that it cannot be written. Removing
            // fails when there is no file, so a row with refused set needs existing set as well.
            if (refused && (!QFile::remove(usersPath()) || !QDir().mkpath(usersPath())))
                return result;
            const User *target = store.userByName(name);
            // No account has the id 99, which makes the row "password of nobody" a change to an
            // unknown account.
            const int targetId = target ? target->id : 99;
            User u = newUser(name, User::Admin);
            if (later) {
                // Either call returns an object that reports through one finished signal, so both
                // are waited for in the same way.
                AccountChange *change = step == QLatin1String("password") ? store.changePasswordLater(targetId, password)
                                                                          : store.createUserLater(u, password, step == QLatin1String("first"));
                QSignalSpy reported(change, &AccountChange::finished);
                if (!reported.wait(30000))
                    return result;
                const int id = reported.first().first().toInt();
                // The id is positive when the change was made. The && also keeps userByName from
                // being followed when the account was not created and the lookup may give null.
                result.ok = id > 0 && id == (step == QLatin1String("password") ? targetId : store.userByName(name)->id);
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                result.reported = reported.size() == 1 && store.findChildren<AccountChange *>().isEmpty();
            } else {
                // The synchronous counterpart of each step. For "first", needsFirstAdmin is asked
                // before createUser, because createUser by itself also works when accounts exist.
                if (step == QLatin1String("password"))
                    result.ok = store.changePassword(targetId, password);
                else if (step == QLatin1String("first"))
                    result.ok = store.needsFirstAdmin() && store.createUser(u, password);
                else
                    result.ok = store.createUser(u, password);
                result.reported = true;
            }
            // Hashes cannot be compared between runs, as each has its own salt, so each account is
            // tested against the row's password instead. For "new account" this gives "chefin 1 0"
            // and "neu 2 1": the old account does not open with the new password, the new one
            // does.
            for (const User &account : store.users())
                result.accounts << QStringLiteral("%1 %2 %3").arg(account.username).arg(account.id)
                                       .arg(User::verifyPassword(password, account.passwordHash));
            trail.flush();
            result.auditEntries = trail.entryCount() - before;
            // The directory is taken away again, and the file part of the result stays empty in
            // both runs.
            if (refused)
                QDir(usersPath()).removeRecursively();
            else
                result.file = QJsonDocument(QJsonObject{{"next", fileObject().value("nextUserId")},
                                                        {"users", fileObject().value("users").toArray().size()}})
                                  .toJson(QJsonDocument::Compact);
            return result;
        };
        const Outcome now = outcome(false);
        const Outcome later = outcome(true);
        // True only if the signal came exactly once and the change object was gone afterwards.
        QVERIFY(later.reported);
        QCOMPARE(later.ok, now.ok);
        QCOMPARE(later.accounts, now.accounts);
        QCOMPARE(later.auditEntries, now.auditEntries);
        QCOMPARE(later.file, now.file);
        // And what that is, so both cannot be wrong alike.
        QCOMPARE(now.ok, saved);
        // A saved change leaves one entry and a refused one none, so the trail does not claim
        // changes that never happened.
        QCOMPARE(now.auditEntries, saved ? 1 : 0);
    }

    // Two windows (or a window and the command line) making the same
    // account at once: one of them makes it.
    void laterCreateRacesASynchronousOne_data()
    {
        QTest::addColumn<bool>("first");
        QTest::newRow("same name") << false;
        QTest::newRow("first administrator") << true;
    }

    void laterCreateRacesASynchronousOne()
    {
        QFETCH(bool, first);
        UserManager store;
        User u = newUser(QStringLiteral("admin"), User::Admin);
        // The later creation is started first, and the synchronous one then runs to its end before
        // the event loop can deliver a result.
        QSignalSpy reported(store.createUserLater(u, QStringLiteral("Spaeter-Pass-1"), first), &AccountChange::finished);
        const bool now = first ? store.ensureDefaultAdmin(QStringLiteral("Sofort-Pass-1"))
                               : store.createUser(u, QStringLiteral("Sofort-Pass-1"));
        QVERIFY(reported.wait(30000));
        const bool later = reported.first().first().toInt() > 0;
        // Exactly one of the two succeeds; which one is left open. The later call therefore has to
        // check the name, or whether there are accounts at all, again when it comes to store the
        // account.
        QVERIFY(now != later);
        // One account in memory and one in the file: the loser must not have left a double in
        // either.
        QCOMPARE(store.users().size(), 1);
        QCOMPARE(fileObject().value("users").toArray().size(), 1);
    }

    // A check whose account changed while the hash ran counts nothing.
    void laterCheckOfAChangedAccount_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("new password") << "password";
        QTest::newRow("deactivated") << "inactive";
        QTest::newRow("deleted") << "deleted";
    }

    void laterCheckOfAChangedAccount()
    {
        QFETCH(QString, change);
        // The slow hash keeps both checks running while the account is changed below. The store is
        // constructed after this call so that it loads the finished file.
        const int id = withSlowHash(QStringLiteral("max"));
        UserManager store;
        // One check with the right password and one with a wrong one, both started against the
        // hash stored at this moment.
        QSignalSpy right(store.checkPasswordLater(QStringLiteral("max"), SlowHashPassword), &PasswordCheck::finished);
        QSignalSpy wrong(store.checkPasswordLater(QStringLiteral("max"), QStringLiteral("falsch")),
                         &PasswordCheck::finished);
        // Much quicker than the stored hash takes to check.
        if (change == QLatin1String("password")) {
            QVERIFY(store.changePassword(id, QStringLiteral("neu")));
        } else if (change == QLatin1String("inactive")) {
            // Works on a copy, so that the change goes through updateUser like one made in a
            // window.
            User u = *store.findUser(id);
            u.isActive = false;
            QVERIFY(store.updateUser(u));
        } else {
            QVERIFY(store.deleteUser(id));
        }
        // Runs the event loop until both checks have reported, in whichever order they end.
        QTRY_COMPARE_WITH_TIMEOUT(right.size() + wrong.size(), 2, 30000);
        // The right password is refused as well: it was right for an account that has since been
        // changed, so its result no longer applies.
        QCOMPARE(right.first().first().toInt(), 0);
        QCOMPARE(wrong.first().first().toInt(), 0);
        // Null in the "deleted" row. Otherwise the wrong attempt must not have raised the count,
        // nor the right one set a login time.
        if (const User *stored = store.userById(id)) {
            QCOMPARE(stored->failedLoginAttempts, 0);
            QVERIFY(!stored->lastLogin.isValid());
        }
    }

    // A store that goes while its check runs waits for it, and the check
    // still counts.
    void storeGoesWhileChecking()
    {
        const int id = withSlowHash(QStringLiteral("max"));
        // Held by pointer so that the store can be destroyed at a chosen moment, while the check
        // is still running.
        auto store = std::make_unique<UserManager>();
        bool reported = false;
        connect(store->checkPasswordLater(QStringLiteral("max"), QStringLiteral("falsch")), &PasswordCheck::finished,
                this, [&] { reported = true; });
        // The destructor does not return before the running check is done and counted; the file
        // read below shows the result.
        store.reset();
        QCoreApplication::processEvents();
        // No signal reaches a receiver any more, because the check belongs to the store and has
        // gone with it.
        QVERIFY(!reported);
        UserManager reread;
        // The wrong password was saved as one failure. Otherwise closing the window quickly would
        // be a way to try passwords without being counted.
        QCOMPARE(reread.userById(id)->failedLoginAttempts, 1);
    }

    // Other threads sign in while the window creates, changes and removes
    // accounts; every sign-in gets the answer its password deserves.
    void signInFromOtherThreadsWhileAccountsChange()
    {
        UserManager store;
        User anna = newUser(QStringLiteral("anna"), User::Admin);
        QVERIFY(store.createUser(anna, QStringLiteral("Anna-Passwort-1")));
        User max = newUser(QStringLiteral("max"));
        const TotpSetup setup = createWithCodes(store, max, QStringLiteral("Max-Passwort-1"));
        QVERIFY(!setup.secret.isEmpty());

        // The threads add up wrong answers here, and the test's own thread judges the sum once
        // they have ended.
        std::atomic<int> wrong{0};
        std::atomic<int> done{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 3; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < 2; ++i) {
                    // signIn returns the name of the account on success and an empty text on
                    // refusal. Anna's password is right and her account is only renamed meanwhile,
                    // so each of her six sign-ins has to succeed.
                    if (store.signIn(QStringLiteral("anna"), QStringLiteral("Anna-Passwort-1"), QString())
                        != QLatin1String("anna"))
                        ++wrong;
                    // A user the window is adding or removing: refused or let in, never half.
                    const QString guest = store.signIn(QStringLiteral("gast%1").arg(i), QStringLiteral("Gast-Passwort-1"), {});
                    if (!guest.isEmpty() && guest != QStringLiteral("gast%1").arg(i))
                        ++wrong;
                    // The password is right but the code cannot be: it has seven characters, one
                    // of them a letter. The answer is a refusal whether or not the account is
                    // locked at the time.
                    if (!store.signIn(QStringLiteral("max"), QStringLiteral("Max-Passwort-1"), QStringLiteral("000000x")).isEmpty())
                        ++wrong;
                    Q_UNUSED(t);
                }
                ++done;
            });
        }
        int round = 0;
        // A few changes, made while the sign-ins are under way.
        while (done < 3 && round < 3) {
            User guest = newUser(QStringLiteral("gast%1").arg(round % 3));
            if (store.createUser(guest, QStringLiteral("Gast-Passwort-1"))) {
                User changed = *store.findUser(anna.id);
                changed.displayName = QStringLiteral("Anna %1").arg(round);
                QVERIFY(store.updateUser(changed));
                // The guest is removed in the same round, so anna and max are the two accounts
                // left at the end.
                QVERIFY(store.deleteUser(guest.id));
            }
            QVERIFY(store.unlockUser(max.id));
            ++round;
        }
        // The threads use the store and the counters by reference, so they have to end before
        // these are checked or go out of scope.
        for (std::thread &thread : threads)
            thread.join();
        QCOMPARE(wrong.load(), 0);
        // Shows that at least one round of changes was made while the test ran.
        QVERIFY(round > 0);
        const User *stored = store.userByName(QStringLiteral("anna"));
        // A count above 0 would mean that a sign-in with the right password was taken for a
        // failure while accounts changed.
        QCOMPARE(stored->failedLoginAttempts, 0);
        QVERIFY(!store.isLocked(*stored));
        // What reached the file reads back whole.
        UserManager reread;
        QVERIFY(reread.userByName(QStringLiteral("anna")));
        QVERIFY(reread.userByName(QStringLiteral("max")));
        QCOMPARE(reread.users().size(), 2);
    }

    void inactiveAccountIsRefused()
    {
        UserManager store;
        User u = newUser(QStringLiteral("ina"));
        u.isActive = false;
        QVERIFY(store.createUser(u, QStringLiteral("pw")));
        QVERIFY(!store.authenticate(QStringLiteral("ina"), QStringLiteral("pw")));
        // The right password for an inactive account is refused but is not counted as a failure.
        QCOMPARE(store.userById(u.id)->failedLoginAttempts, 0);
        QVERIFY(!store.authenticate(QStringLiteral("nobody"), QStringLiteral("pw")));
    }

    void passwordsAndUpdates()
    {
        UserManager store;
        User u = newUser(QStringLiteral("pia"));
        QVERIFY(store.createUser(u, QStringLiteral("alt")));
        const QString oldHash = store.userById(u.id)->passwordHash;
        // An empty new password is refused and the old hash stays in force.
        QVERIFY(!store.changePassword(u.id, QString()));
        QCOMPARE(store.userById(u.id)->passwordHash, oldHash);
        QVERIFY(!store.changePassword(99, QStringLiteral("x")));

        // Wrong, right, wrong: the right one sets a login time and clears the count, the last one
        // leaves it at 1. This gives the update below values worth keeping.
        store.authenticate(QStringLiteral("pia"), QStringLiteral("falsch"));
        QVERIFY(store.authenticate(QStringLiteral("pia"), QStringLiteral("alt")));
        store.authenticate(QStringLiteral("pia"), QStringLiteral("falsch"));
        const User before = *store.userById(u.id);

        // Filled in like an edit form: id, names and role. Hash, creation time, last login and
        // failure count are at their defaults, and updateUser has to keep the stored values for
        // them instead of copying the defaults over.
        User edit;
        edit.id = u.id;
        edit.username = QStringLiteral("pia");
        edit.displayName = QStringLiteral("Pia P.");
        edit.role = User::Manager;
        QVERIFY(store.updateUser(edit));
        const User *after = store.userById(u.id);
        QCOMPARE(after->displayName, QStringLiteral("Pia P."));
        QCOMPARE(after->role, User::Manager);
        QCOMPARE(after->passwordHash, before.passwordHash);
        QCOMPARE(after->createdAt, before.createdAt);
        QCOMPARE(after->lastLogin, before.lastLogin);
        // The 1 comes from the last wrong password above; the default in the edited object would
        // be 0.
        QCOMPARE(after->failedLoginAttempts, 1);
        // This object was never created in the store, so its id belongs to no account.
        QVERIFY(!store.updateUser(newUser(QStringLiteral("ghost"))));

        QVERIFY(store.changePassword(u.id, QStringLiteral("neu")));
        QVERIFY(store.authenticate(QStringLiteral("pia"), QStringLiteral("neu")));
        QVERIFY(!store.authenticate(QStringLiteral("pia"), QStringLiteral("alt")));
    }

    void olderHashIsRenewedAtLogin_data()
    {
        QTest::addColumn<QString>("older");
        const QString salt = QStringLiteral("0123456789abcdef0123456789abcdef");
        // This older form hashes the password followed by the salt as hex text, so the 32
        // characters themselves go into the hash.
        QTest::newRow("salted sha256") << QStringLiteral("sha256$%1$%2").arg(
            salt, QString::fromLatin1(QCryptographicHash::hash(QByteArray("alt-pw") + salt.toLatin1(),
                                                               QCryptographicHash::Sha256).toHex()));
        // The pbkdf2 form uses the 16 bytes that the hex text stands for, unlike the form above,
        // which uses the text itself.
        const QByteArray rawSalt = QByteArray::fromHex(salt.toLatin1());
        QTest::newRow("pbkdf2") << QStringLiteral("pbkdf2_sha256$1000$%1$%2").arg(
            salt, QString::fromLatin1(CryptoUtil::pbkdf2Sha256("alt-pw", rawSalt, 1000, 32).toHex()));
    }

    void olderHashIsRenewedAtLogin()
    {
        QFETCH(QString, older);
        writeFile(usersPath(), QJsonDocument(QJsonObject {
            { "nextUserId", 2 },
            { "users", QJsonArray { QJsonObject { { "id", 1 }, { "username", "admin" },
                                                  { "passwordHash", older }, { "role", "admin" } } } } })
                                   .toJson());
        UserManager store;
        QVERIFY(!store.authenticate(QStringLiteral("admin"), QStringLiteral("falsch")));
        // A failed login leaves the old hash alone. Renewing needs the password in clear, and it
        // is known to be the right one only after a successful check.
        QCOMPARE(store.userById(1)->passwordHash, older);
        QVERIFY(store.authenticate(QStringLiteral("admin"), QStringLiteral("alt-pw")));
        // Read from the file, so this also shows that the renewed hash was saved at login.
        const QString renewed = fileObject().value("users").toArray().at(0).toObject().value("passwordHash").toString();
        QVERIFY2(renewed.startsWith(QLatin1String("$argon2id$")), qPrintable(renewed));
        QVERIFY(User::verifyPassword(QStringLiteral("alt-pw"), renewed));
        // Without this, the next login would renew the hash yet again.
        QVERIFY(!User::needsRehash(renewed));
    }

    void oneTimeCodes()
    {
        UserManager store;
        User u = newUser(QStringLiteral("tom"));
        QVERIFY(store.createUser(u, QStringLiteral("pw")));
        // For an unknown id the set-up comes back empty, and confirming and verifying are refused.
        QVERIFY(store.setupTotp(99).secret.isEmpty());
        QVERIFY(!store.confirmTotp(99, QStringLiteral("123456")));
        QVERIFY(!store.verifyTotp(u.id, QStringLiteral("123456")));

        const TotpSetup setup = store.setupTotp(u.id);
        QCOMPARE(setup.secret.size(), 32);
        QCOMPARE(setup.backupCodes.size(), 10);
        QVERIFY(setup.provisioningUri.startsWith(QLatin1String("otpauth://totp/Quelmont:tom?secret=") + setup.secret));
        // The secret exists but does not count until a code has confirmed it; otherwise someone
        // whose app was never set up would be locked out.
        QVERIFY(!store.isTotpEnabled(u.id));
        QVERIFY(!readFile(usersPath()).contains(setup.secret.toLatin1())); // not confirmed: stored protected

        // Computed once and kept, because the same code is used again below to show that it is
        // refused the second time.
        const QString current = Totp::code(setup.secret, now());
        // The wrong code must not be right by chance: if the current one is 000000, then 111111 is
        // tried instead.
        QVERIFY(!store.confirmTotp(u.id, QStringLiteral("000000") == current ? QStringLiteral("111111")
                                                                                : QStringLiteral("000000")));
        QVERIFY(store.confirmTotp(u.id, current));
        QVERIFY(store.isTotpEnabled(u.id));

        // Neither the secret nor any backup code is in the file in the clear.
        verifySetUpStoredProtected(setup, "totpSecret");

        // A fresh store reads the protected secret back; a used code is
        // refused, the next step's code is accepted once.
        UserManager reloaded;
        // Confirming used this code up, and the new store knows it, so the used step is kept in
        // the file.
        QVERIFY(!reloaded.verifyTotp(u.id, current));
        // The next step's code is accepted before its time, within the tolerance for clocks that
        // differ a little. This gives a fresh code without waiting 30 seconds.
        const QString next = Totp::code(setup.secret, now() + 30);
        QVERIFY(reloaded.verifyTotp(u.id, next));
        QVERIFY(!reloaded.verifyTotp(u.id, next));
        // Refusals count as failures too, but the codes accepted in between clear the count, so
        // the account stays below the limit of five throughout this test.
        QVERIFY(!reloaded.verifyTotp(u.id, QString()));

        const QString backup = setup.backupCodes.at(3);
        // Accepted in lower case and then used up in either spelling; nine of the ten codes are
        // left.
        QVERIFY(reloaded.verifyTotp(u.id, backup.toLower()));
        QVERIFY(!reloaded.verifyTotp(u.id, backup));
        QCOMPARE(reloaded.userById(u.id)->totpBackupCodes.size(), 9);
        UserManager third;
        // The used backup code has left the file as well and not just the memory of the store that
        // accepted it.
        QVERIFY(!third.verifyTotp(u.id, backup));
        QVERIFY(third.verifyTotp(u.id, setup.backupCodes.at(0)));

        QVERIFY(third.disableTotp(u.id));
        QVERIFY(!third.isTotpEnabled(u.id));
        QVERIFY(third.userById(u.id)->totpSecret.isEmpty());
        QVERIFY(third.userById(u.id)->totpBackupCodes.isEmpty());
        // Once codes are off, the key is missing from the file altogether instead of being there
        // with an empty value.
        QVERIFY(!fileObject().value("users").toArray().at(0).toObject().contains("totpSecret"));
        QVERIFY(!third.disableTotp(99));
    }

    void wrongOneTimeCodesLockTheAccount()
    {
        UserManager store;
        User u = newUser(QStringLiteral("otto"));
        const TotpSetup setup = createWithCodes(store, u, QStringLiteral("richtig"));
        QVERIFY(!setup.secret.isEmpty());
        const QString wrong = codeOutsideWindow(setup.secret);

        // The right password alone does not complete the login, so it
        // clears no failure count.
        for (int i = 0; i < 3; ++i)
            QVERIFY(!store.authenticate(QStringLiteral("otto"), QStringLiteral("falsch")));
        // The account is returned although a code has yet to follow, so a caller must ask for the
        // code before treating the user as signed in. If this cleared the count, someone with the
        // password could try codes without end by signing in again in between.
        User *stored = store.authenticate(QStringLiteral("otto"), QStringLiteral("richtig"));
        QCOMPARE(stored, store.userById(u.id));
        QCOMPARE(stored->failedLoginAttempts, 3);
        QVERIFY(!stored->lastLogin.isValid());

        // Wrong one-time codes, wrong backup codes and empty ones count.
        QVERIFY(!store.verifyTotp(u.id, wrong));
        QCOMPARE(stored->failedLoginAttempts, 4);
        QVERIFY(!store.verifyTotp(u.id, QString()));
        QCOMPARE(stored->failedLoginAttempts, 5);
        QVERIFY(store.isLocked(*stored));
        {
            UserManager other;
            QVERIFY(other.isLocked(*other.userById(u.id)));
        }

        // While locked nothing gets in, and no backup code is used up.
        QVERIFY(!store.authenticate(QStringLiteral("otto"), QStringLiteral("richtig")));
        // This code would be valid without the lock. The same step's code is accepted after the
        // lock, so the refusal must not use it up.
        QVERIFY(!store.verifyTotp(u.id, Totp::code(setup.secret, now() + 30)));
        QVERIFY(!store.verifyTotp(u.id, setup.backupCodes.at(0)));
        // Still ten: a correct backup code given during the lock is refused and not spent.
        QCOMPARE(stored->totpBackupCodes.size(), 10);
        QCOMPARE(stored->failedLoginAttempts, 5);

        // After the lock a right code completes the login and clears the count.
        stored->lockedUntil = QDateTime::currentDateTime().addSecs(-1);
        QVERIFY(store.authenticate(QStringLiteral("otto"), QStringLiteral("richtig")));
        // With the code the login is complete; this is where the count is cleared and the login
        // time set, not at the password before it.
        QVERIFY(store.verifyTotp(u.id, Totp::code(setup.secret, now() + 30)));
        QCOMPARE(stored->failedLoginAttempts, 0);
        QVERIFY(stored->lastLogin.isValid());
        // Sixteen characters like a backup code, but none of this account's; it counts as one
        // failure, which the right backup code then clears.
        QVERIFY(!store.verifyTotp(u.id, QStringLiteral("FFFFFFFFFFFFFFFF")));
        QCOMPARE(stored->failedLoginAttempts, 1);
        QVERIFY(store.verifyTotp(u.id, setup.backupCodes.at(0)));
        QCOMPARE(stored->failedLoginAttempts, 0);
    }

    void unconfirmedSetUpSurvivesARestart()
    {
        UserManager store;
        User u = newUser(QStringLiteral("paula"));
        QVERIFY(store.createUser(u, QStringLiteral("pw")));
        const TotpSetup setup = store.setupTotp(u.id);

        // Before it is confirmed the secret sits under a key of its own, so a restart can tell a
        // pending set-up from one in force.
        verifySetUpStoredProtected(setup, "totpPendingSecret");

        UserManager restarted;
        QVERIFY(!restarted.isTotpEnabled(u.id));
        // A correct code for a pending secret does not count as a login code; it has to go through
        // confirmTotp first.
        QVERIFY(!restarted.verifyTotp(u.id, Totp::code(setup.secret, now())));
        QVERIFY(restarted.confirmTotp(u.id, Totp::code(setup.secret, now())));
        UserManager third;
        QVERIFY(third.isTotpEnabled(u.id));
        QVERIFY(third.verifyTotp(u.id, setup.backupCodes.at(2)));
        // Confirming used up the current step, so the next one is taken.
        QVERIFY(third.verifyTotp(u.id, Totp::code(setup.secret, now() + 30)));
    }

    void staleCopyCannotBringBackSecurityState()
    {
        UserManager store;
        User u = newUser(QStringLiteral("sven"));
        const TotpSetup first = createWithCodes(store, u, QStringLiteral("alt"));
        QVERIFY(!first.secret.isEmpty());
        // A copy by value with the old hash, the first secret, ten backup codes and codes switched
        // on. Saving it back later must not undo what has happened since.
        const User stale = *store.userById(u.id); // e.g. held by an open dialog

        // Uses up a backup code that is still listed in the stale copy.
        QVERIFY(store.verifyTotp(u.id, first.backupCodes.at(0)));
        QVERIFY(store.changePassword(u.id, QStringLiteral("neu")));
        User edit = stale;
        edit.displayName = QStringLiteral("Sven S.");
        // The display name is taken over from the edit, while the used code and the password keep
        // their newer state.
        QVERIFY(store.updateUser(edit));
        QCOMPARE(store.userById(u.id)->displayName, QStringLiteral("Sven S."));
        QVERIFY(!store.verifyTotp(u.id, first.backupCodes.at(0)));
        QVERIFY(store.authenticate(QStringLiteral("sven"), QStringLiteral("neu")));
        QVERIFY(!store.authenticate(QStringLiteral("sven"), QStringLiteral("alt")));

        // A new set-up, and then switching codes off, stand as well.
        const TotpSetup second = store.setupTotp(u.id);
        QVERIFY(store.confirmTotp(u.id, Totp::code(second.secret, now() + 30)));
        QVERIFY(store.updateUser(edit));
        // The edited copy still carries the first secret; the second one has to stay.
        QCOMPARE(store.userById(u.id)->totpSecret, second.secret);
        QVERIFY(!store.verifyTotp(u.id, first.backupCodes.at(1)));
        QVERIFY(store.disableTotp(u.id));
        QVERIFY(store.updateUser(edit));
        // The copy says that codes are on, yet updateUser does not switch them back on; that takes
        // a new set-up and a confirmation.
        QVERIFY(!store.isTotpEnabled(u.id));
        QVERIFY(store.userById(u.id)->totpSecret.isEmpty());
        UserManager reloaded;
        QVERIFY(!reloaded.isTotpEnabled(u.id));
        QVERIFY(reloaded.userById(u.id)->totpBackupCodes.isEmpty());
        QVERIFY(reloaded.authenticate(QStringLiteral("sven"), QStringLiteral("neu")));
    }

    void clearTextSecretsOfAnOlderFileAreProtectedOnLoad()
    {
        const QString secret = Totp::generateSecret();
        // An older file with the secret and two backup codes in clear text.
        writeFile(usersPath(), QJsonDocument(QJsonObject {
            { "nextUserId", 2 },
            { "users", QJsonArray { QJsonObject {
                { "id", 1 }, { "username", "old" }, { "passwordHash", "" },
                { "totpEnabled", true }, { "totpSecret", secret },
                { "totpBackupCodes", QJsonArray { "0123456789ABCDEF", "FEDCBA9876543210" } } } } } })
                                   .toJson());
        // Constructing the store is enough: it loads the file and writes it back protected, so the
        // bytes are read only after this line.
        UserManager store;
        const QByteArray bytes = readFile(usersPath());
        QVERIFY(!bytes.contains(secret.toLatin1()));
        QVERIFY(!bytes.contains("0123456789ABCDEF"));
        // In memory the secret is in clear form, as codes are computed from it.
        QCOMPARE(store.userById(1)->totpSecret, secret);
        // The backup code still works after it was converted, in lower case as well.
        QVERIFY(store.verifyTotp(1, QStringLiteral("0123456789abcdef")));
        QVERIFY(store.verifyTotp(1, Totp::code(secret, now())));
    }

    void olderProtectedSecretIsRenewedAtTheNextSave()
    {
        // Key file and secret ("JBFHX9CSUMMI2IFV") as the earlier version
        // wrote them, in its "qsp1:" form.
        writeFile(SecretProtector::defaultKeyFilePath(), "AwhJRU9lMPE9JcdKV08whCN4sCjRja0ih0H5rOyA9wi=\n");
        const QString older = QStringLiteral(
            "qsp1:8hLRy5da6pMm2hLnEyWAC38IO/c7PpPHnhIlWudLhaGYDOq60+CwLp1gA+anUMzOmzwKss3oFATxCD8Pc3MsAg==");
        writeFile(usersPath(), QJsonDocument(QJsonObject {
            { "nextUserId", 2 },
            { "users", QJsonArray { QJsonObject {
                { "id", 1 }, { "username", "alt" }, { "passwordHash", "" },
                { "totpEnabled", true }, { "totpSecret", older } } } } })
                                   .toJson());
        UserManager store;
        QCOMPARE(store.userById(1)->totpSecret, QStringLiteral("JBFHX9CSUMMI2IFV"));
        // Accepting the code saves the account, because the used step has to be remembered. That
        // save is what writes the secret in the new form.
        QVERIFY(store.verifyTotp(1, Totp::code(QStringLiteral("JBFHX9CSUMMI2IFV"), now())));

        const QString renewed = fileObject().value("users").toArray().at(0).toObject().value("totpSecret").toString();
        QVERIFY2(renewed.startsWith(QLatin1String("qsp2:")), qPrintable(renewed));
        // Opened by a protector of its own, so the check does not depend on anything the store has
        // in memory.
        QCOMPARE(SecretProtector().unprotect(renewed), QStringLiteral("JBFHX9CSUMMI2IFV"));
        UserManager reloaded;
        QCOMPARE(reloaded.userById(1)->totpSecret, QStringLiteral("JBFHX9CSUMMI2IFV"));
    }

    void lastActiveAdministratorStays_data()
    {
        QTest::addColumn<QString>("others");    // further accounts: A admin, a inactive admin, r receptionist
        QTest::addColumn<QString>("change");    // delete, demote or deactivate the first administrator
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<bool>("allowed");
        for (const char *change : {"delete", "demote", "deactivate"}) {
            // A QByteArray, since two plain character pointers cannot be joined with + for the row
            // names.
            const QByteArray c(change);
            QTest::newRow(c + " alone") << QStringLiteral("r") << QString::fromLatin1(change) << false << false;
            // Being logged in exempts nobody (deleting oneself is refused anyway).
            if (c != "delete")
                QTest::newRow(c + " logged in") << QStringLiteral("r") << QString::fromLatin1(change) << true << false;
            QTest::newRow(c + " beside inactive admin") << QStringLiteral("a") << QString::fromLatin1(change) << false << false;
            // The only rows that are allowed: a second administrator counts only when active.
            QTest::newRow(c + " beside second admin") << QStringLiteral("A") << QString::fromLatin1(change) << false << true;
        }
    }

    void lastActiveAdministratorStays()
    {
        QFETCH(QString, others);
        QFETCH(QString, change);
        QFETCH(bool, loggedIn);
        QFETCH(bool, allowed);
        UserManager store;
        User first = newUser(QStringLiteral("chefin"), User::Admin);
        QVERIFY(store.createUser(first, QStringLiteral("pw")));
        User other = newUser(QStringLiteral("zweite"), others == QLatin1String("r") ? User::Receptionist : User::Admin);
        other.isActive = others != QLatin1String("a");
        QVERIFY(store.createUser(other, QStringLiteral("pw")));
        if (loggedIn)
            store.setCurrentUserId(first.id);

        // Asked before the change, as the answer depends on the accounts as they are now.
        QCOMPARE(store.isLastActiveAdmin(first.id), !allowed);
        // Holds for each kind of other account: a receptionist is no administrator, an inactive
        // one does not count, and an active second one has the first beside it.
        QVERIFY(!store.isLastActiveAdmin(other.id));
        bool done = false;
        if (change == QLatin1String("delete")) {
            done = store.deleteUser(first.id);
        } else {
            User changed = *store.userById(first.id);
            if (change == QLatin1String("demote"))
                changed.role = User::Manager;
            else
                changed.isActive = false;
            // Lets a caller find out beforehand whether updateUser would refuse; the stored
            // account is not touched by asking.
            QCOMPARE(store.wouldRemoveLastAdmin(changed), !allowed);
            done = store.updateUser(changed);
        }
        QCOMPARE(done, allowed);
        // A refusal leaves the account and the file as they were.
        UserManager reread;
        const User *stored = reread.userById(first.id);
        // The null test comes first because the account is gone after an allowed deletion. After
        // an allowed demotion or deactivation it is there, but no longer an active administrator.
        QCOMPARE(stored != nullptr && stored->role == User::Admin && stored->isActive, !allowed);
    }

    void secretThatCannotBeOpenedNeverAcceptsCodes()
    {
        UserManager store;
        User u = newUser(QStringLiteral("kim"));
        QVERIFY(store.createUser(u, QStringLiteral("pw")));
        const TotpSetup setup = store.setupTotp(u.id);
        QVERIFY(store.confirmTotp(u.id, Totp::code(setup.secret, now())));

        // Another installation's key: the protected secret cannot be opened.
        QVERIFY(QFile::remove(SecretProtector::defaultKeyFilePath()));
        // The result is dropped; the call is made so that a new key file takes the place of the
        // removed one.
        SecretProtector(SecretProtector::defaultKeyFilePath()).protect(QStringLiteral("new key"));
        const QByteArray before = readFile(usersPath());
        UserManager other;
        // The codes still count as switched on. If an unreadable secret switched them off,
        // removing the key file would be enough to sign in with the password alone.
        QVERIFY(other.isTotpEnabled(u.id));
        QVERIFY(!other.verifyTotp(u.id, Totp::code(setup.secret, now() + 30)));
        // Saving keeps the protected value as it was instead of losing it.
        QVERIFY(other.unlockUser(u.id));
        QCOMPARE(fileObject().value("users").toArray().at(0).toObject().value("totpSecret"),
                 QJsonDocument::fromJson(before).object().value("users").toArray().at(0).toObject().value("totpSecret"));
    }
};

// The .moc file is included after the class because a class with Q_OBJECT that is defined in a
// .cpp file needs its generated code in the same source file.
QUELMONT_TEST_GUILESS_MAIN(TestUserManager)
#include "TestUserManager.moc"
