/*
 * Drives a LoginDialog through its own widgets and checks what it shows, who ends up signed in,
 * how failures are counted and which audit entries appear. A test usually creates its accounts in
 * a UserManager and then opens the dialog through the Login helper. The password check runs
 * asynchronously, so a test submits, waits in settle() until isChecking() is false, and only then
 * looks at the outcome. The audit logger is shared by the whole process, so entry counts are
 * compared with one taken just before the login. Where a check must last long enough to be
 * watched, a slow hash is first written into the users file.
 */
#include "support/testmain.h"
#include "users_ui/logindialog.h"

#include "usersfixture.h"

#include "support/heartbeat.h"

#include "users/totp.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace UsersFixture;
using TestSupport::Heartbeat;

namespace {

// loadSlowAnna() creates the account with this password and then puts SlowAnnaHash in place of its
// hash, so the two constants can only be changed together.
const QString AnnaPassword = QStringLiteral("Anna-Passwort-1");

// Shows the dialog and looks up its widgets once. The pointers belong to the dialog and die with
// it. A widget whose object name or caption no longer matches stays null, and the first test that
// uses it crashes instead of failing on a comparison.
struct Login {
    explicit Login(UserManager *users) : dialog(users)
    {
        // The tests ask isVisible() of the code field, and a child of a window that was never
        // shown reports false whatever its own state is.
        dialog.show();
        userName = dialog.findChild<QLineEdit *>("loginUserName");
        password = dialog.findChild<QLineEdit *>("loginPassword");
        code = dialog.findChild<QLineEdit *>("loginCode");
        message = dialog.findChild<QLabel *>("loginMessage");
        // The two buttons are told apart by caption alone, so a changed text in the dialog has to
        // be changed here as well.
        for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("Anmelden"))
                login = button;
            else if (button->text() == QStringLiteral("Beenden"))
                quit = button;
        }
    }
    void type(const QString &name, const QString &pw)
    {
        userName->setText(name);
        password->setText(pw);
    }
    // One full login by the button. A disabled button ignores click(), so if a field is empty no
    // check starts, settle() returns at once and the message is still the earlier one.
    void attempt(const QString &name, const QString &pw)
    {
        type(name, pw);
        login->click();
        // The QVERIFY in settle() returns from settle() only: after a timeout the test counts as
        // failed, but the caller's next lines still run.
        settle();
    }
    // Until the password check has reported.
    void settle() { QVERIFY(QTest::qWaitFor([this] { return !dialog.isChecking(); }, 30000)); }
    // A dialog's result is Rejected until it is finished, so false covers both a refused login and
    // a dialog that is still open.
    bool accepted() const { return dialog.result() == QDialog::Accepted; }

    // Held by value, so destroying the helper destroys the dialog; closedWhileChecking uses this
    // to delete it in the middle of a check.
    LoginDialog dialog;
    QLineEdit *userName = nullptr;
    QLineEdit *password = nullptr;
    QLineEdit *code = nullptr;
    QLabel *message = nullptr;
    QPushButton *login = nullptr;
    QPushButton *quit = nullptr;
};

// The code oathtool shows for the secret at the time (seconds since the
// epoch); our own codes are checked against it this way.
QString oathtoolCode(const QString &secret, qint64 unixTime)
{
    // "-b" takes the secret as base32 and "-N" replaces the clock, with "@" marking seconds since
    // the epoch: 1700000000 is passed as "@1700000000". The output ends in a line break, which
    // trimmed() drops so that it can be compared with our code.
    return runTool(QStringLiteral("oathtool"),
                   {QStringLiteral("--totp"), QStringLiteral("-b"), QStringLiteral("-N"),
                    QStringLiteral("@%1").arg(unixTime), secret})
        .trimmed();
}

// Anna's password stored with three times the passes of our own hash: it
// takes a few hundred milliseconds to check and is renewed at the login.
const QString SlowAnnaHash = QStringLiteral(
    "$argon2id$v=19$m=65536,t=8,p=1$TZU38hAOPDvUKdrFyGT/5Q$y5yRPKuS3uEWb0FDjgxbp1WDRG9rZBWEmcWwjZgRonc");

// Gives the account the slow hash in the users file; a store that reads
// the file afterwards checks against it.
void storeSlowHash(const QString &name)
{
    // Qt's JSON objects and arrays are values. The user, the list and the root are changed as
    // copies, and each has to be put back into the one above it before the document is written.
    QJsonDocument doc = QJsonDocument::fromJson(readFile(usersPath()));
    QJsonObject root = doc.object();
    QJsonArray users = root.value(QStringLiteral("users")).toArray();
    for (qsizetype i = 0; i < users.size(); ++i) {
        QJsonObject user = users.at(i).toObject();
        // The name must match the stored spelling exactly. If no account has it, the file is
        // written with its old hashes and nothing is reported.
        if (user.value(QStringLiteral("username")).toString() == name)
            user.insert(QStringLiteral("passwordHash"), SlowAnnaHash);
        users.replace(i, user);
    }
    root.insert(QStringLiteral("users"), users);
    // This can only mark the test as failed and leave the helper, which is why loadSlowAnna() asks
    // currentTestFailed() afterwards.
    QVERIFY(writeFile(usersPath(), QJsonDocument(root).toJson()));
}

// Anna's account with the slow hash, read by `users` from the file.
bool loadSlowAnna(UserManager &users)
{
    {
        // The writing store is gone before the file is edited, so it cannot save its own copy of
        // the account over the slow hash.
        UserManager writer;
        if (!create(writer, QStringLiteral("anna"), AnnaPassword))
            return false;
    }
    storeSlowHash(QStringLiteral("anna"));
    // The caller constructed `users` before the account was in the file, so it has to load again
    // to see the account and its slow hash.
    return !QTest::currentTestFailed() && users.loadUsers();
}

// One text for a wrong password, an unknown name and an inactive account, so the dialog does not
// tell which of them it was. Texts are compared whole, so a new wording must be entered here too.
const QString Invalid = QStringLiteral("Ungültiger Benutzername oder Passwort.");
// Expected from the failure that causes the lock onwards, whether that failure was a password or a
// one-time code.
const QString Locked = QStringLiteral("Konto vorübergehend gesperrt. Bitte 30 Minuten warten.");

} // namespace

// A slot ending in _data() supplies the rows for the test of the same name. Qt Test runs that test
// once per row, with init() before each one.
class TestLoginDialog : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. If it fails, Qt Test runs none of the test functions.
    void initTestCase()
    {
        // Switches QStandardPaths to its test locations, so it must come before a store or the
        // fixture asks for a path.
        QStandardPaths::setTestModeEnabled(true);
        // The one-time-code checks against oathtool fail, never skip.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("oathtool")).isEmpty(), "oathtool is not installed");
    }
    // Runs before each data row too. The "no users file" row of noBuiltInAccount counts on reset()
    // leaving no file behind.
    void init() { reset(); }

    void loginButtonFollowsBothFields_data()
    {
        // Column names and types must agree with the QFETCH lines of the test, and each row gives
        // its values in the order the columns were added.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("empty") << QString() << QString() << false;
        QTest::newRow("name only") << QStringLiteral("anna") << QString() << false;
        QTest::newRow("password only") << QString() << QStringLiteral("x") << false;
        QTest::newRow("both") << QStringLiteral("anna") << QStringLiteral("x") << true;
        // The name counts as typed: blanks are text.
        QTest::newRow("blank name") << QStringLiteral(" ") << QStringLiteral("x") << true;
    }

    void loginButtonFollowsBothFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, enabled);
        UserManager users;
        QVERIFY(create(users, QStringLiteral("anna"), AnnaPassword));
        Login login(&users);
        QCOMPARE(login.dialog.windowTitle(), QStringLiteral("Anmelden - Quelmont"));
        QVERIFY(!login.login->isEnabled());
        QVERIFY(!login.code->isVisible());
        // Setting the texts must be enough to update the button; no key press or change of focus
        // is sent.
        login.type(name, password);
        QCOMPARE(login.login->isEnabled(), enabled);
    }

    void successfulLogin_data()
    {
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("button") << QStringLiteral("anna") << false;
        // "  ANNA " has to find the account "anna": blanks around the name and its case do not
        // count when signing in.
        QTest::newRow("other case and blanks") << QStringLiteral("  ANNA ") << false;
        QTest::newRow("enter in password field") << QStringLiteral("anna") << true;
    }

    void successfulLogin()
    {
        QFETCH(QString, typedName);
        QFETCH(bool, byEnter);
        UserManager users;
        const int anna = create(users, QStringLiteral("anna"), AnnaPassword);
        // Taken after the account is made, so an entry for its creation cannot be mistaken for one
        // of the login.
        const int before = AuditLogger::instance().entryCount();
        Login login(&users);
        login.type(typedName, AnnaPassword);
        if (byEnter)
            QTest::keyClick(login.password, Qt::Key_Return);
        else
            login.login->click();
        login.settle();

        QVERIFY(login.accepted());
        QCOMPARE(users.currentUserId(), anna);
        QCOMPARE(login.dialog.loggedInUser()->id, anna);
        QVERIFY(users.userById(anna)->lastLogin.isValid());
        // Exactly one entry: the login, under the account's name.
        const QList<AuditLogEntry> entries = AuditLogger::instance().allEntries();
        QCOMPARE(entries.size(), before + 1);
        QCOMPARE(entries.last().action, AuditAction::Login);
        QCOMPARE(entries.last().username, QStringLiteral("anna"));
        // This call names only the guest, so anna's id in the new entry shows that the login also
        // told the logger who is signed in.
        AuditLogger::instance().logGuestCreated(1, QStringLiteral("Gast"));
        QCOMPARE(AuditLogger::instance().allEntries().last().userId, anna);
    }

    void enterInUserNameOnlyMovesOn()
    {
        UserManager users;
        QVERIFY(create(users, QStringLiteral("anna"), AnnaPassword));
        Login login(&users);
        // Both fields are filled, so a login would be possible; Enter in the name field must still
        // only move on to the password.
        login.type(QStringLiteral("anna"), AnnaPassword);
        login.userName->setFocus();
        QTest::keyClick(login.userName, Qt::Key_Return);
        QVERIFY(!login.accepted());
        QVERIFY(!users.currentUser());
        // focusWidget() gives the focus inside the dialog, which does not depend on the window
        // being the active one on the desktop.
        QCOMPARE(login.dialog.focusWidget(), login.password);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        // Each row has a single reason for refusal: the unknown name comes with a password that is
        // right for anna, and the inactive account with its own right password.
        QTest::newRow("wrong password") << QStringLiteral("anna") << QStringLiteral("falsch-falsch");
        QTest::newRow("unknown user") << QStringLiteral("niemand") << AnnaPassword;
        QTest::newRow("inactive account") << QStringLiteral("bert") << QStringLiteral("Bert-Passwort-1");
    }

    void refusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        UserManager users;
        QVERIFY(create(users, QStringLiteral("anna"), AnnaPassword));
        QVERIFY(create(users, QStringLiteral("bert"), QStringLiteral("Bert-Passwort-1"), User::Admin, false));
        const int before = AuditLogger::instance().entryCount();
        Login login(&users);
        login.attempt(name, password);

        QVERIFY(!login.accepted());
        QVERIFY(login.dialog.isVisible());
        QVERIFY(!users.currentUser());
        QCOMPARE(login.message->text(), Invalid);
        // The name stays while the password is cleared and focused, so the next try only needs the
        // password typed again.
        QCOMPARE(login.userName->text(), name);
        QVERIFY(login.password->text().isEmpty());
        QCOMPARE(login.dialog.focusWidget(), login.password);
        // A refused login adds no audit entry; only a completed one does.
        QCOMPARE(AuditLogger::instance().entryCount(), before);
        // An inactive account is not counted towards a lock.
        QCOMPARE(users.userByName(QStringLiteral("bert"))->failedLoginAttempts, 0);
    }

    void fifthFailureLocks()
    {
        UserManager users;
        const int anna = create(users, QStringLiteral("anna"), AnnaPassword);
        Login login(&users);
        // Failures one to four show the ordinary refusal. The fifth already shows the lock, not
        // first the attempt after it.
        for (int attempt = 1; attempt <= 4; ++attempt) {
            login.attempt(QStringLiteral("anna"), QStringLiteral("falsch-falsch"));
            QCOMPARE(login.message->text(), Invalid);
        }
        login.attempt(QStringLiteral("anna"), QStringLiteral("falsch-falsch"));
        QCOMPARE(login.message->text(), Locked);
        // The right password during the lock is refused the same way, and
        // the count stands.
        login.attempt(QStringLiteral("anna"), AnnaPassword);
        QCOMPARE(login.message->text(), Locked);
        QVERIFY(!login.accepted());
        // Five wrong passwords and then the right one leave 5: the refused attempt neither raises
        // the count to 6 nor resets it to 0.
        QCOMPARE(users.userById(anna)->failedLoginAttempts, 5);
        // The lock is in the file, so a restart does not lift it.
        UserManager reread;
        QVERIFY(reread.isLocked(*reread.userById(anna)));
    }

    void quitRejects()
    {
        UserManager users;
        QVERIFY(create(users, QStringLiteral("anna"), AnnaPassword));
        Login login(&users);
        // The fields hold a valid login, so it is the button alone that leaves nobody signed in.
        login.type(QStringLiteral("anna"), AnnaPassword);
        login.quit->click();
        // result() is an int, and QCOMPARE wants both sides in one type, hence the cast.
        QCOMPARE(login.dialog.result(), int(QDialog::Rejected));
        QVERIFY(!users.currentUser());
    }

    void noBuiltInAccount_data()
    {
        QTest::addColumn<QByteArray>("file"); // users.json before, empty for none
        QTest::addColumn<QString>("message");
        QTest::newRow("no users file") << QByteArray() << QStringLiteral("Es ist noch kein Benutzer angelegt.");
        QTest::newRow("unreadable users file")
            << QByteArray("{\"users\": [{\"username\": \"chef") // cut off
            << QStringLiteral("Die Benutzerdatei konnte nicht gelesen werden. Eine Anmeldung ist nicht möglich.");
    }

    void noBuiltInAccount()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        // The file has to be there before the store is constructed, because the dialog's first
        // message already depends on what was read.
        if (!file.isEmpty())
            QVERIFY(writeFile(usersPath(), file));
        UserManager users;
        Login login(&users);
        QCOMPARE(login.message->text(), message);
        // The message must not give a password away. The loop below tries the same word, and
        // "admin", as the password of an account "admin".
        QVERIFY(!login.message->text().contains(QStringLiteral("tovel")));
        for (const QString &password : {QStringLiteral("tovel"), QStringLiteral("admin")})
            login.attempt(QStringLiteral("admin"), password);
        QVERIFY(!login.accepted());
        QVERIFY(!users.hasUsers());
        // Nothing was created, and an unreadable file is left as it was.
        QCOMPARE(QFile::exists(usersPath()), !file.isEmpty());
        // In the row without a file both sides are empty; in the other the broken bytes must still
        // be there unchanged.
        QCOMPARE(readFile(usersPath()), file);
    }

    void withoutStore()
    {
        // A null store is allowed: the attempt ends in a message, and settle() returns because no
        // check is running.
        Login login(nullptr);
        login.attempt(QStringLiteral("anna"), AnnaPassword);
        QCOMPARE(login.message->text(), QStringLiteral("Benutzerverwaltung nicht verfügbar."));
        QVERIFY(!login.accepted());
    }

    void oneTimeCodeStep_data()
    {
        // The rows carry only a kind, because the secret and the backup codes do not exist until
        // the test sets them up.
        QTest::addColumn<QString>("kind"); // what is typed in the code step
        QTest::addColumn<bool>("accepted");
        QTest::newRow("code of oathtool") << QStringLiteral("totp") << true;
        QTest::newRow("backup code in lower case") << QStringLiteral("backup") << true;
        QTest::newRow("wrong code") << QStringLiteral("wrong") << false;
    }

    void oneTimeCodeStep()
    {
        QFETCH(QString, kind);
        QFETCH(bool, accepted);
        UserManager users;
        const int anna = create(users, QStringLiteral("anna"), AnnaPassword);
        const TotpSetup setup = users.setupTotp(anna);
        // The time is read once, so the confirming code and the later one are exactly one step
        // apart even if the clock passes a step boundary in between. With 30-second steps, 1000
        // lies in step 33 and 1030 in step 34.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QVERIFY(users.confirmTotp(anna, Totp::code(setup.secret, quint64(now))));
        const int before = AuditLogger::instance().entryCount();

        Login login(&users);
        login.attempt(QStringLiteral("anna"), AnnaPassword);
        // The right password alone logs nobody in.
        QVERIFY(!login.accepted());
        QVERIFY(!users.currentUser());
        // The code step: the password is settled and can no longer be changed, and the button
        // waits until a code is entered.
        QVERIFY(login.code->isVisible());
        QVERIFY(!login.password->isEnabled());
        QVERIFY(!login.login->isEnabled());

        QString code;
        if (kind == QLatin1String("totp")) {
            // The next step's code: the confirmed step cannot be used twice.
            code = oathtoolCode(setup.secret, now + Totp::StepSeconds);
            // Compares our own code with oathtool's for the same moment before it is typed, so a
            // difference shows here and not as a puzzling refusal.
            QCOMPARE(code, Totp::code(setup.secret, quint64(now + Totp::StepSeconds)));
        } else if (kind == QLatin1String("backup")) {
            code = setup.backupCodes.first().toLower();
        } else {
            // Five digits can never equal a six-digit one-time code, so this row cannot be
            // accepted by chance.
            code = QStringLiteral("12345");
        }
        login.code->setText(code);
        QVERIFY(login.login->isEnabled());
        // No settle() follows: the code is expected to be judged within the key press, unlike the
        // password.
        QTest::keyClick(login.code, Qt::Key_Return);

        QCOMPARE(login.accepted(), accepted);
        QCOMPARE(users.currentUserId(), accepted ? anna : 0);
        QCOMPARE(AuditLogger::instance().entryCount(), before + (accepted ? 1 : 0));
        if (accepted) {
            QCOMPARE(users.userById(anna)->failedLoginAttempts, 0);
            return;
        }
        // Back to the password, the wrong code counted.
        QCOMPARE(login.message->text(), QStringLiteral("Ungültiger Code."));
        QVERIFY(!login.code->isVisible());
        QVERIFY(login.password->isEnabled() && login.password->text().isEmpty());
        QCOMPARE(login.dialog.focusWidget(), login.password);
        QCOMPARE(users.userById(anna)->failedLoginAttempts, 1);
    }

    void wrongCodesRunIntoTheLock()
    {
        UserManager users;
        // Passwords and codes share one count: four wrong passwords and one wrong code make five
        // and lock the account. The right password in between must not reset it.
        const int anna = create(users, QStringLiteral("anna"), AnnaPassword);
        const TotpSetup setup = users.setupTotp(anna);
        QVERIFY(users.confirmTotp(anna, Totp::code(setup.secret, quint64(QDateTime::currentSecsSinceEpoch()))));
        Login login(&users);
        // Four wrong passwords, then the right one and a wrong backup code.
        for (int attempt = 0; attempt < 4; ++attempt)
            login.attempt(QStringLiteral("anna"), QStringLiteral("falsch-falsch"));
        login.attempt(QStringLiteral("anna"), AnnaPassword);
        QVERIFY(login.code->isVisible());
        login.code->setText(QStringLiteral("FFFFFFFFFFFFFFFF"));
        login.login->click();
        QCOMPARE(login.message->text(), Locked);
        QVERIFY(users.isLocked(*users.userById(anna)));
        // Locked: even a valid backup code is refused now.
        login.attempt(QStringLiteral("anna"), AnnaPassword);
        // The refusal comes at the password, so the code step is not reached again.
        QCOMPARE(login.message->text(), Locked);
        QVERIFY(!login.code->isVisible());
        QVERIFY(!login.accepted());
    }

    void checkRunsOffTheGuiThread_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right password") << AnnaPassword << true;
        QTest::newRow("wrong password") << QStringLiteral("falsch-falsch") << false;
    }

    // The slow hash makes the check long, and the heartbeat measures the longest gap in this
    // thread's event loop meanwhile. A check on this thread would show as one gap of about its own
    // length.
    void checkRunsOffTheGuiThread()
    {
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        UserManager users;
        QVERIFY(loadSlowAnna(users));
        const int anna = users.userByName(QStringLiteral("anna"))->id;
        const int before = AuditLogger::instance().entryCount();
        Login login(&users);
        login.type(QStringLiteral("anna"), password);
        // Drawn first: its first frame is not the check's.
        QVERIFY(QTest::qWaitForWindowExposed(&login.dialog));
        // Lets the remaining paint and layout events run before the measurement starts.
        QTest::qWait(50);

        QElapsedTimer took;
        took.start();
        Heartbeat heartbeat;
        login.login->click();
        // Must hold right after the click: the result can arrive only once the event loop runs
        // again in settle().
        QVERIFY(login.dialog.isChecking());
        QCOMPARE(login.message->text(), QStringLiteral("Anmeldung wird geprüft …"));
        QVERIFY(!login.login->isEnabled());
        // A second click and Enter while it runs start no second check.
        login.login->click();
        QTest::keyClick(login.password, Qt::Key_Return);
        // A running check is a child object of the store, so counting the children counts the
        // checks.
        QCOMPARE(users.findChildren<PasswordCheck *>().size(), 1);
        login.settle();
        const qint64 checkMs = took.elapsed();

        QCOMPARE(login.accepted(), accepted);
        QCOMPARE(users.currentUserId(), accepted ? anna : 0);
        QCOMPARE(AuditLogger::instance().entryCount(), before + (accepted ? 1 : 0));
        // Counted once, not once per submit.
        QCOMPARE(users.userById(anna)->failedLoginAttempts, accepted ? 0 : 1);
        // The right password renewed the slow hash, off this thread too.
        QCOMPARE(users.userById(anna)->passwordHash == SlowAnnaHash, !accepted);
        if (!accepted) {
            QCOMPARE(login.message->text(), Invalid);
            QVERIFY(!login.password->isReadOnly() && login.password->text().isEmpty());
        }
        // The hash is slow enough that on this thread it would be seen.
        QVERIFY2(checkMs >= 100, qPrintable(QStringLiteral("the check took %1 ms").arg(checkMs)));
        // The limit applies to the gap, not to the check, which may take as long as it likes on
        // its own thread.
        QVERIFY2(heartbeat.longestMs < TestSupport::HeartbeatLimitMs,
                 qPrintable(QStringLiteral("longest gap %1 ms, ended %2 ms after the click, during a check of %3 ms")
                                .arg(heartbeat.longestMs)
                                .arg(heartbeat.endedAtMs)
                                .arg(checkMs)));
    }

    // Both outcomes are combined with both ways of going away, since a late result must not reach
    // a dialog that was quit or one that no longer exists.
    void closedWhileChecking_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("destroyed"); // the dialog deleted, else quit
        QTest::newRow("right password, quit") << AnnaPassword << false;
        QTest::newRow("wrong password, quit") << QStringLiteral("falsch-falsch") << false;
        QTest::newRow("right password, dialog deleted") << AnnaPassword << true;
        QTest::newRow("wrong password, dialog deleted") << QStringLiteral("falsch-falsch") << true;
    }

    void closedWhileChecking()
    {
        QFETCH(QString, password);
        QFETCH(bool, destroyed);
        UserManager users;
        QVERIFY(loadSlowAnna(users));
        const int anna = users.userByName(QStringLiteral("anna"))->id;
        const int before = AuditLogger::instance().entryCount();
        // On the heap, so the dialog can be deleted in mid-check; later a null pointer tells that
        // row from the one that quit.
        auto login = std::make_unique<Login>(&users);
        login->type(QStringLiteral("anna"), password);
        login->login->click();
        QVERIFY(login->dialog.isChecking());
        if (destroyed) {
            login.reset();
        } else {
            login->quit->click();
            QCOMPARE(login->dialog.result(), int(QDialog::Rejected));
            // Quitting ends the check for the dialog only. The store's own check may still be
            // running.
            QVERIFY(!login->dialog.isChecking());
        }
        // The dialog can no longer be asked, so the wait is for the check object to disappear from
        // the store.
        QTRY_VERIFY_WITH_TIMEOUT(users.findChildren<PasswordCheck *>().isEmpty(), 30000);
        // Delivers what is still queued, so a late result would have had its effect before the
        // checks below.
        QCoreApplication::processEvents();

        QVERIFY(!users.currentUser());
        QCOMPARE(AuditLogger::instance().entryCount(), before);
        if (login)
            QCOMPARE(login->dialog.result(), int(QDialog::Rejected));
        // The store still counts the attempt as it would have.
        QCOMPARE(users.userById(anna)->failedLoginAttempts, password == AnnaPassword ? 0 : 1);
    }

    void typedNameChangedWhileChecking()
    {
        UserManager users;
        QVERIFY(create(users, QStringLiteral("anna"), AnnaPassword));
        // A second real account, so the name put in later is one that exists and is not refused
        // merely as unknown.
        QVERIFY(create(users, QStringLiteral("bert"), QStringLiteral("Bert-Passwort-1")));
        Login login(&users);
        login.type(QStringLiteral("anna"), AnnaPassword);
        login.login->click();
        QVERIFY(login.dialog.isChecking());
        // The fields hold still while the check runs …
        QVERIFY(login.userName->isReadOnly() && login.password->isReadOnly());
        // … and a name put there anyway is not signed in as the one checked.
        login.userName->setText(QStringLiteral("bert"));
        login.settle();
        QVERIFY(!login.accepted());
        QVERIFY(!users.currentUser());
        QVERIFY(!login.userName->isReadOnly());
        // The button needs text in both fields, so the typed password is kept here, unlike after a
        // refusal.
        QVERIFY(login.login->isEnabled());
    }
};

QUELMONT_TEST_MAIN(TestLoginDialog)
#include "TestLoginDialog.moc"
