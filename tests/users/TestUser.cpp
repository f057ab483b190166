/*
 * Checks password hashing, roles, permissions and the JSON form of User, along with the PBKDF2
 * function of CryptoUtil. Hashes are compared with ones computed by python3 and the argon2 tool,
 * so that agreement does not rest on the code under test alone. Stored hashes come in three forms:
 * Argon2id, which hashPassword() makes, and the older PBKDF2 and salted SHA-256 forms, which
 * verifyPassword() still accepts and needsRehash() marks for renewal. The JSON checks send a User
 * through toJson() and fromJson(), then give fromJson() missing and ill-typed members.
 */
#include "support/testmain.h"
#include "users/cryptoutil.h"
#include "users/user.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// PBKDF2-HMAC-SHA256 as Python's hashlib computes it, as hex.
QString pythonPbkdf2(const QByteArray &password, const QByteArray &salt, int iterations, int length)
{
    // Password and salt travel as hex, since a command-line argument can't carry zero bytes and
    // its text encoding could change the others.
    QProcess process;
    process.start(QStringLiteral("python3"),
                  { QStringLiteral("-c"),
                    QStringLiteral("import hashlib,sys;"
                                   "print(hashlib.pbkdf2_hmac('sha256',bytes.fromhex(sys.argv[1]),"
                                   "bytes.fromhex(sys.argv[2]),int(sys.argv[3]),int(sys.argv[4])).hex())"),
                    QString::fromLatin1(password.toHex()), QString::fromLatin1(salt.toHex()),
                    QString::number(iterations), QString::number(length) });
    // A program that does not start, a timeout and an error exit all yield text that can't equal a
    // hex digest, so the comparison in the calling test fails.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<python3 failed>");
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}

// SHA-256 of the given bytes as Python's hashlib computes it, as hex.
QString pythonSha256(const QByteArray &data)
{
    // Passes the data and reports failure in the same way as pythonPbkdf2().
    QProcess process;
    process.start(QStringLiteral("python3"),
                  { QStringLiteral("-c"),
                    QStringLiteral("import hashlib,sys;print(hashlib.sha256(bytes.fromhex(sys.argv[1])).hexdigest())"),
                    QString::fromLatin1(data.toHex()) });
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<python3 failed>");
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}

// An Argon2id hash in the standard string form, made by the reference tool.
QString referenceArgon2id(const QByteArray &password, const QByteArray &salt)
{
    QProcess process;
    // -m takes a power of two, so 16 means 65536 KiB, and -e prints only the encoded string. The
    // salt is passed as plain text here, not as hex.
    process.start(QStringLiteral("argon2"), { QString::fromLatin1(salt), QStringLiteral("-id"), QStringLiteral("-t"),
                                              QStringLiteral("2"), QStringLiteral("-m"), QStringLiteral("16"),
                                              QStringLiteral("-p"), QStringLiteral("1"), QStringLiteral("-e") });
    process.write(password);
    // The tool reads the password up to the end of its input; with the channel left open it would
    // wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<argon2 failed>");
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}

// Builds the form sha256$salt$digest, where the digest covers the UTF-8 password followed by the
// salt. The salt is hashed as the text that is stored, not as the bytes its hex digits would stand
// for.
QString legacyHash(const QString &password, const QString &salt)
{
    return QStringLiteral("sha256$%1$%2").arg(
        salt, QString::fromLatin1(QCryptographicHash::hash(password.toUtf8() + salt.toUtf8(),
                                                           QCryptographicHash::Sha256).toHex()));
}

// The older PBKDF2 form, as the earlier version stored it.
QString pbkdf2Hash(const QString &password, const QByteArray &salt, int iterations)
{
    // Unlike in legacyHash(), the raw bytes of the salt go into the derivation and hex is only the
    // way it is stored. The first arg() fills %1, which leaves %2 and %3 to the second.
    return QStringLiteral("pbkdf2_sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()),
             QString::fromLatin1(CryptoUtil::pbkdf2Sha256(password.toUtf8(), salt, iterations, 32).toHex()));
}

bool haveTool(const char *name)
{
    return !QStandardPaths::findExecutable(QLatin1String(name)).isEmpty();
}

} // namespace

// Each _data slot supplies the rows for the slot of the same name without the suffix. Roles are
// held in int columns and cast back, which avoids registering the enumeration as a metatype.
class TestUser : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot before the others, and when it fails none of the test functions run.
    void initTestCase()
    {
        // The checks against outside tools fail, never skip, without them.
        QVERIFY2(haveTool("python3"), "python3 is not installed");
        QVERIFY2(haveTool("argon2"), "argon2 is not installed");
    }

    void roleFromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("role");
        QTest::newRow("admin") << "admin" << int(User::Admin);
        QTest::newRow("mixed case") << "MaNaGeR" << int(User::Manager);
        QTest::newRow("readonly") << "READONLY" << int(User::ReadOnly);
        QTest::newRow("receptionist") << "receptionist" << int(User::Receptionist);
        // Unknown text, text with a blank in front and empty text all become Receptionist: letter
        // case is ignored, but blanks are not trimmed.
        QTest::newRow("unknown") << "owner" << int(User::Receptionist);
        QTest::newRow("blank around") << " admin" << int(User::Receptionist);
        QTest::newRow("empty") << "" << int(User::Receptionist);
    }

    void roleFromString()
    {
        QFETCH(QString, text);
        QFETCH(int, role);
        QCOMPARE(int(User::roleFromString(text)), role);
    }

    // Values outside the enumeration, here 7 and -1, must still give a name, and they fall back to
    // the receptionist just as unknown text does in roleFromString().
    void roleNames()
    {
        QCOMPARE(User::roleToString(static_cast<User::Role>(7)), QStringLiteral("receptionist"));
        QCOMPARE(User::roleDisplayName(static_cast<User::Role>(-1)), QStringLiteral("Rezeption"));
        QCOMPARE(User::allRoleDisplayNames(),
                 QStringList({ "Administrator", "Manager", "Rezeption", "Nur Lesen" }));
    }

    // Each digit answers one predicate, in the order of the array in permissions(). In the
    // receptionist's 11011010000 the third digit is 0, so deleting bookings is refused, and the
    // seventh is 1, so sending e-mails is allowed.
    void permissions_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("expected"); // the eleven predicates in declaration order
        QTest::newRow("admin") << int(User::Admin) << "11111111111";
        QTest::newRow("manager") << int(User::Manager) << "11111111001";
        QTest::newRow("receptionist") << int(User::Receptionist) << "11011010000";
        QTest::newRow("readonly") << int(User::ReadOnly) << "00000000000";
    }

    void permissions()
    {
        QFETCH(int, role);
        QFETCH(QString, expected);
        User u;
        u.role = static_cast<User::Role>(role);
        // A predicate added here needs a digit at the same position in each row of
        // permissions_data(). Joining the answers into one string lets a failure show the whole
        // set of the role at once.
        const bool got[] = { u.canCreateBookings(), u.canEditBookings(), u.canDeleteBookings(),
                             u.canCreateInvoices(), u.canManagePayments(), u.canEditPrices(),
                             u.canSendEmails(), u.canViewReports(), u.canChangeSettings(),
                             u.canManageUsers(), u.canExportData() };
        QString text;
        for (bool b : got)
            text += b ? QLatin1Char('1') : QLatin1Char('0');
        QCOMPARE(text, expected);
    }

    void pbkdf2MatchesPython_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<int>("iterations");
        QTest::addColumn<int>("length");
        // SHA-256 yields 32 bytes per block, so 64 bytes take two full blocks.
        QTest::newRow("RFC 7914 short") << QByteArray("passwd") << QByteArray("salt") << 1 << 64;
        // 40 bytes take one full block and the first 8 bytes of a second, which checks the cut at
        // the end.
        QTest::newRow("two blocks") << QByteArray("Password") << QByteArray("NaCl") << 4096 << 40;
        // A key of 100 bytes is longer than the 64-byte block of HMAC-SHA256 and has to be hashed
        // before use. The salt starts with a zero byte, so treating it as a C string would lose
        // it.
        QTest::newRow("long key, binary salt")
            << QByteArray(100, 'k') << QByteArray::fromHex("00ff10e3a9") << 3 << 32;
    }

    void pbkdf2MatchesPython()
    {
        QFETCH(QByteArray, password);
        QFETCH(QByteArray, salt);
        QFETCH(int, iterations);
        QFETCH(int, length);
        const QByteArray ours = CryptoUtil::pbkdf2Sha256(password, salt, iterations, length);
        QCOMPARE(ours.size(), length);
        QCOMPARE(QString::fromLatin1(ours.toHex()), pythonPbkdf2(password, salt, iterations, length));
    }

    // The same password hashed twice gives different strings because each hash gets a salt of its
    // own, so a password has to be checked with verifyPassword() and not by comparing strings.
    void hashPassword()
    {
        const QString a = User::hashPassword(QStringLiteral("Geheim-1"));
        const QString b = User::hashPassword(QStringLiteral("Geheim-1"));
        QVERIFY(a != b);
        // The salt and the hash are Base64 without padding: 22 characters hold 16 bytes and 43
        // hold 32 bytes. m counts KiB, so 65536 is 64 MiB.
        const QRegularExpression form(QStringLiteral(
            "^\\$argon2id\\$v=19\\$m=(\\d+),t=(\\d+),p=1\\$[A-Za-z0-9+/]{22}\\$[A-Za-z0-9+/]{43}$"));
        const QRegularExpressionMatch match = form.match(a);
        QVERIFY2(match.hasMatch(), qPrintable(a));
        // At least libsodium's interactive limits: 64 MiB and two passes.
        QVERIFY2(match.captured(1).toInt() >= 65536, qPrintable(a));
        QVERIFY2(match.captured(2).toInt() >= 2, qPrintable(a));
        QVERIFY(User::verifyPassword(QStringLiteral("Geheim-1"), a));
        QVERIFY(User::verifyPassword(QStringLiteral("Geheim-1"), b));
        QVERIFY(!User::verifyPassword(QStringLiteral("Geheim-2"), a));
        QVERIFY(!User::verifyPassword(QStringLiteral("geheim-1"), a));
        QVERIFY(!User::needsRehash(a));

        const QString umlauts = User::hashPassword(QStringLiteral("Päßwört €"));
        QVERIFY(User::verifyPassword(QStringLiteral("Päßwört €"), umlauts));
        // ä, ß and ö are not taken as equal to ae, ss and oe.
        QVERIFY(!User::verifyPassword(QStringLiteral("Paesswoert"), umlauts));
    }

    // The reference salt is 14 bytes long, where hashPassword() makes one of 16, and the hash must
    // verify all the same. Its memory and passes meet today's limits, so it needs no renewal.
    void referenceArgon2idHashVerifies()
    {
        // The reference tool reads the password's bytes: ours are UTF-8.
        const QString reference = referenceArgon2id(QStringLiteral("Päßwört €").toUtf8(), "reference-salt");
        // These are the values of -m, -t and -p from referenceArgon2id(); its failure text would
        // end the test here.
        QVERIFY2(reference.startsWith(QLatin1String("$argon2id$v=19$m=65536,t=2,p=1$")), qPrintable(reference));
        QVERIFY(User::verifyPassword(QStringLiteral("Päßwört €"), reference));
        QVERIFY(!User::verifyPassword(QStringLiteral("Päßwört"), reference));
        QVERIFY(!User::needsRehash(reference));
    }

    void olderFormsVerifyAndAreRenewed_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("password");
        // Built from Python's hashlib, as an outside implementation.
        const QByteArray salt = QByteArray::fromHex("00112233445566778899aabbccddeeff");
        // The iteration count stands both in the stored text and in the call to Python. The two
        // must agree, because verifying has only the stored text to read it from.
        QTest::newRow("pbkdf2") << QStringLiteral("pbkdf2_sha256$1000$%1$%2")
                .arg(QString::fromLatin1(salt.toHex()), pythonPbkdf2("Geheim-1", salt, 1000, 32))
                                << QStringLiteral("Geheim-1");
        QTest::newRow("pbkdf2 at the earlier default work factor")
            << QStringLiteral("pbkdf2_sha256$210000$%1$%2")
                   .arg(QString::fromLatin1(salt.toHex()), pythonPbkdf2("Päß", salt, 210000, 32))
            << QStringLiteral("Päß");
        const QString saltText = QStringLiteral("00112233445566778899aabbccddeeff");
        // The salt's 32 characters are hashed as text after the password, the same order as in
        // legacyHash().
        QTest::newRow("salted sha256")
            << QStringLiteral("sha256$%1$%2").arg(saltText, pythonSha256(QByteArray("tovel") + saltText.toLatin1()))
            << QStringLiteral("tovel");
        // Argon2id with lower limits than today's (8 MiB, one pass).
        QTest::newRow("weaker argon2id")
            << QStringLiteral("$argon2id$v=19$m=8192,t=1,p=1$d2Vha2Vyc2FsdHZhbHVl$FpGKutiupvIns1KwEpZ704ULin/rzAffGin9Y5j+qnw")
            << QStringLiteral("tovel");
    }

    // A new hash can be made only while the password is at hand, which is when it has just been
    // verified against the old one. So the same stored text must both verify and be marked for
    // renewal.
    void olderFormsVerifyAndAreRenewed()
    {
        QFETCH(QString, stored);
        QFETCH(QString, password);
        QVERIFY(User::verifyPassword(password, stored));
        // A trailing blank counts as part of the password.
        QVERIFY(!User::verifyPassword(password + QLatin1Char(' '), stored));
        QVERIFY(User::needsRehash(stored));
    }

    // Takes one valid hash of each form and spoils one thing per row. The valid ones are verified
    // first, since a hash that was wrong from the start would let its rows pass for the wrong
    // reason.
    void storedHashesThatNeverVerify_data()
    {
        QTest::addColumn<QString>("stored");
        const QString legacy = legacyHash(QStringLiteral("pw"), QStringLiteral("0123456789abcdef0123456789abcdef"));
        const QString pbkdf2 = pbkdf2Hash(QStringLiteral("pw"), QByteArray::fromHex("a1b2c3d4e5f60718"), 1000);
        QVERIFY(User::verifyPassword(QStringLiteral("pw"), legacy));
        QVERIFY(User::verifyPassword(QStringLiteral("pw"), pbkdf2));
        // The pieces are the scheme name, the salt and the digest, so parts[2] is the digest
        // alone.
        QStringList parts = legacy.split(QLatin1Char('$'));
        QTest::newRow("legacy, upper-case digest") << QStringLiteral("sha256$%1$%2").arg(parts[1], parts[2].toUpper());
        QTest::newRow("legacy, four pieces") << legacy + QStringLiteral("$x");
        // mid(6) drops the six letters of sha256 and keeps the $; mid(7) in the next row drops the
        // $ as well.
        QTest::newRow("legacy, upper-case prefix") << QStringLiteral("SHA256") + legacy.mid(6);
        QTest::newRow("other scheme") << QStringLiteral("md5$") + legacy.mid(7);
        QTest::newRow("empty") << QString();
        // Only the text after the last $ changes, so the salt and the iteration count stay valid.
        QTest::newRow("pbkdf2, upper-case key") << pbkdf2.left(pbkdf2.lastIndexOf('$') + 1)
                + pbkdf2.mid(pbkdf2.lastIndexOf('$') + 1).toUpper();
        // The replacement relies on the count of 1000 passed to pbkdf2Hash() above; with another
        // count there, this row and the next would hold the valid hash.
        QTest::newRow("pbkdf2, zero iterations") << QString(pbkdf2).replace(QStringLiteral("$1000$"), QStringLiteral("$0$"));
        QTest::newRow("pbkdf2, absurd iterations") << QString(pbkdf2).replace(QStringLiteral("$1000$"), QStringLiteral("$999999999$"));
        // The added $ makes a fifth, empty piece, while the first four are still correct.
        QTest::newRow("pbkdf2, five pieces") << pbkdf2 + QStringLiteral("$");

        const QString argon = User::hashPassword(QStringLiteral("pw"));
        QVERIFY(User::verifyPassword(QStringLiteral("pw"), argon));
        QString changed = argon;
        // The last of the 43 characters carries two spare bits (258 against 256), so a change
        // there might leave the hash bytes the same. The one before it is fully used, so this
        // change alters the hash.
        changed[changed.size() - 2] = changed.at(changed.size() - 2) == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
        QTest::newRow("argon2id, changed hash") << changed;
        QTest::newRow("argon2id, cut off") << argon.left(argon.size() - 4);
        // $argon2id$ is ten characters long, so mid(10) starts at the version.
        QTest::newRow("argon2id, upper-case prefix") << QStringLiteral("$ARGON2ID$") + argon.mid(10);
        // The limits are read from the stored text. 4294967295 KiB is about 4 TiB, and the next
        // row asks for 100000 passes; both must end in a plain false.
        QTest::newRow("argon2id, absurd memory")
            << QString(argon).replace(QRegularExpression(QStringLiteral("m=\\d+")), QStringLiteral("m=4294967295"));
        QTest::newRow("argon2id, absurd passes")
            << QString(argon).replace(QRegularExpression(QStringLiteral("t=\\d+")), QStringLiteral("t=100000"));
    }

    void storedHashesThatNeverVerify()
    {
        QFETCH(QString, stored);
        QVERIFY(!User::verifyPassword(QStringLiteral("pw"), stored));
    }

    // Sets no upper bound on the time, since that depends on the machine; the figure only goes to
    // the log.
    void shippedWorkFactorTiming()
    {
        // One hash at the shipped limits, to see what a login costs.
        QElapsedTimer timer;
        timer.start();
        const QString hash = User::hashPassword(QStringLiteral("timing"));
        const qint64 ms = timer.elapsed();
        qInfo("one Argon2id hash took %lld ms", ms);
        QVERIFY(hash.startsWith(QLatin1String("$argon2id$")));
    }

    void jsonRoundTrip()
    {
        User u;
        u.id = 7;
        u.username = QStringLiteral("anna");
        u.displayName = QStringLiteral("Anna Ölz");
        u.email = QStringLiteral("anna@example.org");
        u.passwordHash = QStringLiteral("pbkdf2_sha256$1$00$00");
        u.role = User::Manager;
        // fromJson() takes a missing isActive as true, so false shows that the value was really
        // written and read.
        u.isActive = false;
        // Times are written in whole seconds, so 09:15:30.500 comes back as 09:15:30.
        u.createdAt = QDateTime(QDate(2024, 3, 1), QTime(9, 15, 30, 500));
        u.failedLoginAttempts = 3;
        u.lockedUntil = QDateTime(QDate(2024, 3, 2), QTime(10, 0));

        const QJsonObject json = u.toJson();
        QCOMPARE(json.value("role").toString(), QStringLiteral("manager"));
        QCOMPARE(json.value("createdAt").toString(), QStringLiteral("2024-03-01T09:15:30"));
        // A lastLogin that was not set is left out of the object and reads back as an invalid
        // time.
        QVERIFY(!json.contains("lastLogin"));
        const User back = User::fromJson(json);
        QCOMPARE(back.id, 7);
        QCOMPARE(back.displayName, u.displayName);
        QCOMPARE(back.role, User::Manager);
        QCOMPARE(back.isActive, false);
        QCOMPARE(back.createdAt, QDateTime(QDate(2024, 3, 1), QTime(9, 15, 30)));
        QCOMPARE(back.lockedUntil, u.lockedUntil);
        QVERIFY(!back.lastLogin.isValid());
        QCOMPARE(back.failedLoginAttempts, 3);
    }

    // The same two members of User are written under different keys depending on totpEnabled, and
    // both ways have to lead back to the same members.
    void oneTimeCodeKeysOnlyWhenEnabled()
    {
        // A set-up awaiting confirmation keeps its secret and codes under
        // keys of its own, so it is not taken for an active one.
        User u;
        u.totpSecret = QStringLiteral("JBFHX9CSUMMI2IFV");
        u.totpBackupCodes = { QStringLiteral("A"), QStringLiteral("B") };
        QJsonObject json = u.toJson();
        QVERIFY(!json.contains("totpSecret"));
        QVERIFY(!json.contains("totpEnabled"));
        QVERIFY(!json.contains("totpBackupCodes"));
        QCOMPARE(json.value("totpPendingSecret").toString(), u.totpSecret);
        // A pending secret lands in totpSecret as well, so whether one-time codes are active has
        // to be read from totpEnabled and not from the presence of a secret.
        const User back = User::fromJson(json);
        QCOMPARE(back.totpSecret, u.totpSecret);
        QCOMPARE(back.totpBackupCodes, u.totpBackupCodes);
        QVERIFY(!back.totpEnabled);
        // A user without any set-up must not gain a secret on the way through JSON.
        QVERIFY(User::fromJson(User().toJson()).totpSecret.isEmpty());

        u.totpEnabled = true;
        u.totpLastUsedStep = 42;
        json = u.toJson();
        QVERIFY(!json.contains("totpPendingSecret"));
        QCOMPARE(json.value("totpEnabled").toBool(), true);
        QCOMPARE(json.value("totpBackupCodes").toArray().size(), 2);
        QCOMPARE(User::fromJson(json).totpLastUsedStep, qint64(42));
    }

    // Reading has no error result: a member that is missing or of the wrong type gets a fallback
    // value, and the rest of the user is still read.
    void readingMissingAndOddMembers()
    {
        const User d = User::fromJson(QJsonObject());
        QCOMPARE(d.id, 0);
        QCOMPARE(d.role, User::Receptionist);
        QCOMPARE(d.isActive, true);
        QVERIFY(!d.createdAt.isValid());
        QCOMPARE(d.toJson().value("createdAt").toString(), QString());

        QJsonObject odd;
        odd.insert("createdAt", "");
        // Text is not a JSON boolean, so it is passed over and the default true applies, even
        // though it says no.
        odd.insert("isActive", "no");
        odd.insert("lockedUntil", "not a date");
        // The number becomes an empty string instead of being dropped, so the list keeps its
        // length and order.
        odd.insert("totpBackupCodes", QJsonArray { 5, "C" });
        const User o = User::fromJson(odd);
        QVERIFY(!o.createdAt.isValid());
        QCOMPARE(o.isActive, true);
        QVERIFY(!o.lockedUntil.isValid());
        QCOMPARE(o.totpBackupCodes, QStringList({ QString(), QStringLiteral("C") }));
        // A zone suffix is accepted when reading.
        odd.insert("lastLogin", "2024-05-01T12:00:00Z");
        // Both sides are compared in UTC, so the result does not depend on the machine's time
        // zone.
        QCOMPARE(User::fromJson(odd).lastLogin.toUTC(), QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC));
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestUser)
#include "TestUser.moc"
