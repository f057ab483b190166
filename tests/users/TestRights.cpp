/*
 * Checks that a guarded command is open or closed depending on whether accounts exist, who is
 * logged in and that user's role. The table-driven test puts bare User values straight to
 * Rights::roleAllows, while the other two go through a UserManager, where login state and the
 * users file count as well. init() clears the application data before each test function and data
 * row, so accounts or a damaged file from one test do not reach the next.
 */
#include "support/testmain.h"
#include "users/rights.h"
#include "users/usermanager.h"
#include "support/testappdata.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

Q_DECLARE_METATYPE(Right)
Q_DECLARE_METATYPE(User::Role)

namespace {

using TestSupport::appDataDir;

User account(const QString &name, User::Role role)
{
    User u;
    u.username = name;
    u.displayName = name;
    u.role = role;
    return u;
}

} // namespace

class TestRights : public QObject
{
    Q_OBJECT

private slots:
    // Qt's test locations are switched on here, before the first init() clears the application
    // data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { TestSupport::clearAppData(); }

    void rolesDecide_data()
    {
        QTest::addColumn<Right>("right");
        QTest::addColumn<QList<bool>>("allowed"); // admin, manager, receptionist, read-only
        QTest::newRow("settings") << Right::ChangeSettings << QList<bool>{true, false, false, false};
        QTest::newRow("users") << Right::ManageUsers << QList<bool>{true, false, false, false};
        QTest::newRow("audit log") << Right::ViewAuditLog << QList<bool>{true, false, false, false};
        QTest::newRow("bulk delete") << Right::BulkDeleteBookings << QList<bool>{true, true, false, false};
        QTest::newRow("backup import") << Right::ImportBackup << QList<bool>{true, true, false, false};
        QTest::newRow("new project") << Right::NewProject << QList<bool>{true, true, false, false};
        QTest::newRow("open project") << Right::OpenProject << QList<bool>{true, true, false, false};
    }

    void rolesDecide()
    {
        QFETCH(Right, right);
        QFETCH(QList<bool>, allowed);
        const QList<User::Role> roles = User::allRoles();
        // Flag i belongs to role i, so the columns must keep the order of User::allRoles(). A role
        // added there needs a further flag in every row, or allowed.at(i) runs past the list.
        for (int i = 0; i < roles.size(); ++i) {
            QCOMPARE(Rights::roleAllows(account(QStringLiteral("x"), roles.at(i)), right), allowed.at(i));
            QVERIFY(!Rights::refusalText(right).isEmpty());
        }
    }

    void loginDecides()
    {
        UserManager users;
        // No accounts: a single-user installation, every command open.
        QVERIFY(!Rights::loginRequired(users));
        QVERIFY(Rights::allows(users, Right::ManageUsers));

        User admin = account(QStringLiteral("chefin"), User::Admin);
        User desk = account(QStringLiteral("rezeption"), User::Receptionist);
        QVERIFY(users.createUser(admin, QStringLiteral("Chefin-Passwort")));
        QVERIFY(users.createUser(desk, QStringLiteral("Theke-Passwort")));
        QVERIFY(Rights::loginRequired(users));
        // With accounts nobody logged in may do anything guarded.
        QVERIFY(!Rights::allows(users, Right::ChangeSettings));
        QVERIFY(!Rights::allows(users, Right::OpenProject));

        // The id is read only after createUser has taken the account.
        users.setCurrentUserId(desk.id);
        QVERIFY(!Rights::allows(users, Right::ManageUsers));
        QVERIFY(!Rights::allows(users, Right::NewProject));
        users.setCurrentUserId(admin.id);
        QVERIFY(Rights::allows(users, Right::ManageUsers));

        // An account that was switched off while logged in keeps no rights.
        users.userById(admin.id)->isActive = false;
        // The flag is changed in place on the manager's own account with the login untouched, so
        // the answer must come from the account's present state.
        QVERIFY(!Rights::allows(users, Right::ManageUsers));
    }

    void unreadableUsersFileNeedsLogin()
    {
        // Opening a file for writing creates no folders, so the folder is made first.
        QDir().mkpath(appDataDir());
        QFile file(appDataDir() + QStringLiteral("/users.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{ kaputt");
        file.close();
        // Damaging the file must not open the program.
        UserManager users;
        QVERIFY(!users.hasUsers());
        // With no users loaded this looks like the single-user case in loginDecides, yet the
        // answer must be the opposite.
        QVERIFY(Rights::loginRequired(users));
        QVERIFY(!Rights::allows(users, Right::ChangeSettings));
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestRights)
#include "TestRights.moc"
