/*
 * Drives UserSession::begin() and end() with a real UserManager and the shared AuditLogger, and
 * checks that the current user and the account written on audit entries change together. The steps
 * build on each other: create the account, begin, log, end, log again, end once more.
 */
#include "support/testmain.h"
#include "users/auditlogger.h"
#include "users/usermanager.h"
#include "users/usersession.h"
#include "support/testappdata.h"

#include <QDir>
#include <QStandardPaths>
#include <QTest>

class TestUserSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Comes before the clearing, so that paths asked of QStandardPaths from here on are Qt's
        // test locations, not the user's own.
        QStandardPaths::setTestModeEnabled(true);
        TestSupport::clearAppData();
    }

    void storeAndTrailNameTheSameAccount()
    {
        UserManager users;
        AuditLogger &trail = AuditLogger::instance();
        User anna;
        anna.username = QStringLiteral("anna");
        anna.displayName = QStringLiteral("Anna");
        QVERIFY(users.createUser(anna, QStringLiteral("Anna-Passwort")));

        // Taken after createUser(), so an entry that call might log cannot upset the before + 1
        // below.
        const int before = trail.entryCount();
        UserSession::begin(users, trail, anna);
        QCOMPARE(users.currentUserId(), anna.id);
        QCOMPARE(trail.entryCount(), before + 1);
        AuditLogEntry login = trail.allEntries().last();
        QCOMPARE(login.action, AuditAction::Login);
        QCOMPARE(login.username, QStringLiteral("anna"));

        // What is logged now carries the account and the session.
        trail.logGuestCreated(7, QStringLiteral("Gast"));
        const AuditLogEntry made = trail.allEntries().last();
        QCOMPARE(made.username, QStringLiteral("anna"));
        QCOMPARE(made.userId, anna.id);
        QVERIFY(!made.sessionId.isEmpty());

        UserSession::end(users, trail);
        QVERIFY(!users.currentUser());
        const AuditLogEntry logout = trail.allEntries().last();
        QCOMPARE(logout.action, AuditAction::Logout);
        QCOMPARE(logout.username, QStringLiteral("anna"));
        trail.logGuestCreated(8, QStringLiteral("Gast"));
        // Without a session an entry falls back to an empty name and user id 0.
        QCOMPARE(trail.allEntries().last().username, QString());
        QCOMPARE(trail.allEntries().last().userId, 0);

        // Ending again, with nobody logged in, records nothing.
        const int count = trail.entryCount();
        UserSession::end(users, trail);
        QCOMPARE(trail.entryCount(), count);
    }
};

QUELMONT_TEST_GUILESS_MAIN(TestUserSession)
#include "TestUserSession.moc"
