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
    QProcess process;
    process.start(QStringLiteral("python3"),
                  { QStringLiteral("-c"),
                    QStringLiteral("import hashlib,sys;"
                                   "print(hashlib.pbkdf2_hmac('sha256',bytes.fromhex(sys.argv[1]),"
                                   "bytes.fromhex(sys.argv[2]),int(sys.argv[3]),int(sys.argv[4])).hex())"),
                    QString::fromLatin1(password.toHex()), QString::fromLatin1(salt.toHex()),
                    QString::number(iterations), QString::number(length) });
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<python3 failed>");
    return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}

QString legacyHash(const QString &password, const QString &salt)
{
    return QStringLiteral("sha256$%1$%2").arg(
        salt, QString::fromLatin1(QCryptographicHash::hash(password.toUtf8() + salt.toUtf8(),
                                                           QCryptographicHash::Sha256).toHex()));
}

} // namespace

class TestUser : public QObject
{
    Q_OBJECT

private:
    bool m_havePython = false;

private slots:
    void initTestCase()
    {
        m_havePython = !QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty();
        QCOMPARE(User::hashIterations(), User::DefaultHashIterations);
        QCOMPARE(User::DefaultHashIterations, 210000);
        User::setHashIterations(1000); // keep the run fast
    }

    void roleFromString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("role");
        QTest::newRow("admin") << "admin" << int(User::Admin);
        QTest::newRow("mixed case") << "MaNaGeR" << int(User::Manager);
        QTest::newRow("readonly") << "READONLY" << int(User::ReadOnly);
        QTest::newRow("receptionist") << "receptionist" << int(User::Receptionist);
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

    void roleNames()
    {
        QCOMPARE(User::roleToString(static_cast<User::Role>(7)), QStringLiteral("receptionist"));
        QCOMPARE(User::roleDisplayName(static_cast<User::Role>(-1)), QStringLiteral("Rezeption"));
        QCOMPARE(User::allRoleDisplayNames(),
                 QStringList({ "Administrator", "Manager", "Rezeption", "Nur Lesen" }));
    }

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
        QTest::newRow("RFC 7914 short") << QByteArray("passwd") << QByteArray("salt") << 1 << 64;
        QTest::newRow("two blocks") << QByteArray("Password") << QByteArray("NaCl") << 4096 << 40;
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
        if (!m_havePython)
            QFAIL("python3 is not installed");
        QCOMPARE(QString::fromLatin1(ours.toHex()), pythonPbkdf2(password, salt, iterations, length));
    }

    void hashPassword()
    {
        const QString a = User::hashPassword(QStringLiteral("Geheim-1"));
        const QString b = User::hashPassword(QStringLiteral("Geheim-1"));
        QVERIFY(a != b);
        const QRegularExpression form(QStringLiteral("^pbkdf2_sha256\\$1000\\$[0-9a-f]{32}\\$[0-9a-f]{64}$"));
        QVERIFY2(form.match(a).hasMatch(), qPrintable(a));
        QVERIFY(User::verifyPassword(QStringLiteral("Geheim-1"), a));
        QVERIFY(User::verifyPassword(QStringLiteral("Geheim-1"), b));
        QVERIFY(!User::verifyPassword(QStringLiteral("Geheim-2"), a));
        QVERIFY(!User::verifyPassword(QStringLiteral("geheim-1"), a));
        QVERIFY(!User::needsRehash(a));

        // The stored form is plain PBKDF2: an outside implementation agrees.
        if (!m_havePython)
            QFAIL("python3 is not installed");
        const QStringList parts = a.split(QLatin1Char('$'));
        QCOMPARE(pythonPbkdf2("Geheim-1", QByteArray::fromHex(parts[2].toLatin1()), 1000, 32), parts[3]);
    }

    void storedHashesThatNeverVerify_data()
    {
        QTest::addColumn<QString>("stored");
        const QString legacy = legacyHash(QStringLiteral("pw"), QStringLiteral("0123456789abcdef0123456789abcdef"));
        const QString current = User::hashPassword(QStringLiteral("pw"));
        QStringList parts = legacy.split(QLatin1Char('$'));
        QTest::newRow("legacy, upper-case digest") << QStringLiteral("sha256$%1$%2").arg(parts[1], parts[2].toUpper());
        QTest::newRow("legacy, four pieces") << legacy + QStringLiteral("$x");
        QTest::newRow("legacy, upper-case prefix") << QStringLiteral("SHA256") + legacy.mid(6);
        QTest::newRow("other scheme") << QStringLiteral("md5$") + legacy.mid(7);
        QTest::newRow("empty") << QString();
        QTest::newRow("pbkdf2, upper-case key") << current.left(current.lastIndexOf('$') + 1)
                + current.mid(current.lastIndexOf('$') + 1).toUpper();
        QTest::newRow("pbkdf2, zero iterations") << QString(current).replace(QStringLiteral("$1000$"), QStringLiteral("$0$"));
        QTest::newRow("pbkdf2, absurd iterations") << QString(current).replace(QStringLiteral("$1000$"), QStringLiteral("$999999999$"));
        QTest::newRow("pbkdf2, five pieces") << current + QStringLiteral("$");
    }

    void storedHashesThatNeverVerify()
    {
        QFETCH(QString, stored);
        QVERIFY(!User::verifyPassword(QStringLiteral("pw"), stored));
    }

    void legacyHashStillVerifies()
    {
        const QString legacy = legacyHash(QStringLiteral("tovel"), QStringLiteral("00112233445566778899aabbccddeeff"));
        QCOMPARE(legacy.size(), 104);
        QVERIFY(User::verifyPassword(QStringLiteral("tovel"), legacy));
        QVERIFY(!User::verifyPassword(QStringLiteral("tovel "), legacy));
        QVERIFY(User::needsRehash(legacy));

        // A hash made with a lower work factor than today's is renewed too.
        const QString weak = User::hashPassword(QStringLiteral("x"));
        User::setHashIterations(2000);
        QVERIFY(User::needsRehash(weak));
        QVERIFY(User::verifyPassword(QStringLiteral("x"), weak));
        User::setHashIterations(1000);
    }

    void defaultWorkFactorTiming()
    {
        // One hash at the shipped work factor, to see what a login costs.
        User::setHashIterations(User::DefaultHashIterations);
        QElapsedTimer timer;
        timer.start();
        const QString hash = User::hashPassword(QStringLiteral("timing"));
        const qint64 ms = timer.elapsed();
        User::setHashIterations(1000);
        qInfo("one PBKDF2 hash with %d iterations took %lld ms", User::DefaultHashIterations, ms);
        QVERIFY(hash.startsWith(QLatin1String("pbkdf2_sha256$210000$")));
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
        u.isActive = false;
        u.createdAt = QDateTime(QDate(2024, 3, 1), QTime(9, 15, 30, 500));
        u.failedLoginAttempts = 3;
        u.lockedUntil = QDateTime(QDate(2024, 3, 2), QTime(10, 0));

        const QJsonObject json = u.toJson();
        QCOMPARE(json.value("role").toString(), QStringLiteral("manager"));
        QCOMPARE(json.value("createdAt").toString(), QStringLiteral("2024-03-01T09:15:30"));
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

    void oneTimeCodeKeysOnlyWhenEnabled()
    {
        User u;
        u.totpSecret = QStringLiteral("JBSWY3DPEHPK3PXP");
        u.totpBackupCodes = { QStringLiteral("A"), QStringLiteral("B") };
        QJsonObject json = u.toJson();
        QVERIFY(!json.contains("totpSecret"));
        QVERIFY(!json.contains("totpEnabled"));
        QVERIFY(!json.contains("totpBackupCodes"));
        const User back = User::fromJson(json);
        QVERIFY(back.totpSecret.isEmpty());
        QVERIFY(back.totpBackupCodes.isEmpty());
        QVERIFY(!back.totpEnabled);

        u.totpEnabled = true;
        u.totpLastUsedStep = 42;
        json = u.toJson();
        QCOMPARE(json.value("totpEnabled").toBool(), true);
        QCOMPARE(json.value("totpBackupCodes").toArray().size(), 2);
        QCOMPARE(User::fromJson(json).totpLastUsedStep, qint64(42));
    }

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
        odd.insert("isActive", "no");
        odd.insert("lockedUntil", "not a date");
        odd.insert("totpBackupCodes", QJsonArray { 5, "C" });
        const User o = User::fromJson(odd);
        QVERIFY(!o.createdAt.isValid());
        QCOMPARE(o.isActive, true);
        QVERIFY(!o.lockedUntil.isValid());
        QCOMPARE(o.totpBackupCodes, QStringList({ QString(), QStringLiteral("C") }));
        // A zone suffix is accepted when reading.
        odd.insert("lastLogin", "2024-05-01T12:00:00Z");
        QCOMPARE(User::fromJson(odd).lastLogin.toUTC(), QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC));
    }
};

QTEST_GUILESS_MAIN(TestUser)
#include "TestUser.moc"
