/*
 * Checks how the very first administrator is created, through a real UserManager and the users
 * file it keeps on disk. All cases share that file, so init() deletes its folder before each case
 * and data row, and a UserManager built afterwards starts without accounts. Input goes to
 * FirstAdmin::check() and then to FirstAdmin::create(), whose result must agree and decide whether
 * a file appears. The later cases look at the stored bytes, log in through a second UserManager
 * and start from a file that does not parse.
 */
#include "onboarding/firstadmin.h"
#include "support/testmain.h"

#include "users/usermanager.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTest>

namespace {

QString usersPath()
{
    // Worked out on each call, since the answer depends on the test mode that initTestCase()
    // switches on.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/users.json");
}

using TestSupport::readFile;

// 14 characters, over the minimum of ten, so a row that uses it can fail only for another reason.
const QString Password = QStringLiteral("Seeblick-2025!");

} // namespace

class TestFirstAdmin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void check_data();
    void check();
    void createStoresOneAdministrator();
    void unreadableUsersFileIsLeftAlone();
};

void TestFirstAdmin::initTestCase()
{
    // Has to happen before the first init(): it moves AppDataLocation to a test folder, and init()
    // deletes that folder with everything in it.
    QStandardPaths::setTestModeEnabled(true);
}

void TestFirstAdmin::init()
{
    QDir(QFileInfo(usersPath()).path()).removeRecursively();
}

void TestFirstAdmin::check_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<int>("problem");
    using P = FirstAdmin::Problem;

    QTest::newRow("fine") << "anna" << Password << Password << int(P::None);
    QTest::newRow("no user name") << "" << Password << Password << int(P::NoUserName);
    QTest::newRow("blank user name") << "   " << Password << Password << int(P::NoUserName);
    // This row and the next pin the limit from both sides: 9 characters are too short, 10 pass.
    QTest::newRow("nine characters") << "anna" << "123456789" << "123456789" << int(P::PasswordTooShort);
    QTest::newRow("ten characters") << "anna" << "1234567890" << "1234567890" << int(P::None);
    QTest::newRow("repeated differently") << "anna" << Password << Password + "x" << int(P::PasswordsDiffer);
    QTest::newRow("repeat left empty") << "anna" << Password << "" << int(P::PasswordsDiffer);
}

void TestFirstAdmin::check()
{
    QFETCH(QString, userName);
    QFETCH(QString, password);
    QFETCH(QString, repeated);
    QFETCH(int, problem);
    const FirstAdmin::Problem found = FirstAdmin::check(userName, password, repeated);
    QCOMPARE(int(found), problem);
    QCOMPARE(FirstAdmin::problemText(found).isEmpty(), found == FirstAdmin::Problem::None);

    // Nothing is created from input that does not pass.
    UserManager users;
    QCOMPARE(FirstAdmin::create(users, userName, password, repeated), found == FirstAdmin::Problem::None);
    QCOMPARE(QFile::exists(usersPath()), found == FirstAdmin::Problem::None);
}

void TestFirstAdmin::createStoresOneAdministrator()
{
    UserManager users;
    QVERIFY(users.needsFirstAdmin());
    QVERIFY(FirstAdmin::create(users, QStringLiteral(" chefin "), Password, Password));
    QCOMPARE(users.users().size(), 1);
    const User admin = users.users().first();
    QCOMPARE(admin.username, QStringLiteral("chefin"));
    QCOMPARE(admin.role, User::Admin);
    QVERIFY(admin.isActive);
    // Creating the account also logs it in, without a call to authenticate().
    QCOMPARE(users.currentUserId(), admin.id);

    const QByteArray bytes = readFile(usersPath());
    QVERIFY(!bytes.contains(Password.toUtf8()));
    const QJsonArray stored = QJsonDocument::fromJson(bytes).object().value("users").toArray();
    QCOMPARE(stored.size(), 1);
    QVERIFY(stored.first().toObject().value("passwordHash").toString().startsWith("$argon2id$"));

    // The next start reads it back and logs in with the typed password.
    UserManager again;
    QVERIFY(again.authenticate(QStringLiteral("chefin"), Password));
    // A store with an account gets no second first administrator.
    QVERIFY(!FirstAdmin::create(again, QStringLiteral("zweiter"), Password, Password));
    QCOMPARE(again.users().size(), 1);
}

void TestFirstAdmin::unreadableUsersFileIsLeftAlone()
{
    QDir().mkpath(QFileInfo(usersPath()).path());
    const QByteArray broken("{ \"users\": [ kaputt");
    {
        // The file closes at the end of this block, so the bytes are on disk before UserManager
        // reads them.
        QFile file(usersPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(broken);
    }
    UserManager users;
    QVERIFY(!FirstAdmin::create(users, QStringLiteral("chefin"), Password, Password));
    QVERIFY(users.users().isEmpty());
    // Compared byte for byte: accounts that could not be read must not be replaced by a new list.
    QCOMPARE(readFile(usersPath()), broken);
}

// The Q_OBJECT class is declared in a .cpp file, so the .moc include below is needed to link.
QUELMONT_TEST_GUILESS_MAIN(TestFirstAdmin)
#include "TestFirstAdmin.moc"
