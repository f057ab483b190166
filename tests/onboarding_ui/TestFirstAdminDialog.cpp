/*
 * Fills in and clicks the first administrator dialog and compares three things: what it shows,
 * what UserManager holds and what lies in users.json. init() empties the data folder before each
 * test and each data row, so all start without accounts. Creating an account is asynchronous:
 * type() returns while an AccountChange child of the UserManager is still at work, so tests wait
 * for isWorking() to end or for that child to go before they look at the result. offer() returns
 * only once its dialog is closed, so its input is handed to ModalDriver beforehand.
 */
#include "onboarding_ui/firstadmindialog.h"
#include "support/testmain.h"

#include "../booking_ui/promptrecorder.h"
#include "modaldriver.h"

#include "users/usermanager.h"
#include "support/heartbeat.h"
#include "support/testfiles.h"
#include "support/testappdata.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

using TestSupport::appDataDir;

// Worked out on each call: a constant would be set before initTestCase() turns on the test mode.
QString usersPath()
{
    return appDataDir() + QStringLiteral("/users.json");
}

using TestSupport::readFile;

// 14 characters, above the minimum of 10 that the "short password" row expects.
const QString Password = QStringLiteral("Seeblick-2025!");

// Finds the widgets by object name, so renaming one in the dialog breaks these tests. click() runs
// the dialog's handler before it returns: a refusal can be read at once, while a creation has only
// begun. A disabled button ignores it.
void type(QWidget *dialog, const QString &user, const QString &password, const QString &repeated)
{
    dialog->findChild<QLineEdit *>("adminUserName")->setText(user);
    dialog->findChild<QLineEdit *>("adminPassword")->setText(password);
    dialog->findChild<QLineEdit *>("adminPasswordRepeated")->setText(repeated);
    dialog->findChild<QPushButton *>("adminCreate")->click();
}

// Goes by the label, so this text has to follow the dialog's wording.
QPushButton *laterButton(QWidget *dialog)
{
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Später"))
            return b;
    return nullptr;
}

} // namespace

class TestFirstAdminDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void refusedInputStaysOpen_data();
    void refusedInputStaysOpen();
    void createdAccountAccepts();
    void createRunsOffTheGuiThread();
    void closedWhileCreating_data();
    void closedWhileCreating();
    void unsavedAccountStaysOpen();
    void laterCreatesNothing();
    void unreadableUsersFile_data();
    void unreadableUsersFile();
    void nothingOfferedWhenAccountsExist();
};

void TestFirstAdminDialog::initTestCase()
{
    // Points QStandardPaths at separate test locations. It has to happen before init() first
    // clears the data folder, so that a user's own files are not the ones removed.
    QStandardPaths::setTestModeEnabled(true);
}

void TestFirstAdminDialog::init()
{
    TestSupport::clearAppData();
    // Some tests put something at the users.json path themselves, and QFile does not create
    // missing folders.
    QDir().mkpath(appDataDir());
}

void TestFirstAdminDialog::refusedInputStaysOpen_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("focused");

    // A single blank has to count as no name. The passwords are valid and equal, so nothing else
    // can be refused.
    QTest::newRow("no user name") << " " << Password << Password
                                  << "Bitte geben Sie einen Benutzernamen ein." << "adminUserName";
    // Four characters, typed the same twice, so only the length is wrong.
    QTest::newRow("short password") << "chefin" << "kurz" << "kurz"
                                    << "Das Passwort muss mindestens 10 Zeichen lang sein." << "adminPassword";
    // Both are long enough and differ in one digit. The focus is expected in the first password
    // field, not the repeated one.
    QTest::newRow("typed differently") << "chefin" << Password << "Seeblick-2024!"
                                       << "Die beiden Passwörter stimmen nicht überein." << "adminPassword";
}

void TestFirstAdminDialog::refusedInputStaysOpen()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, repeated);
    QFETCH(QString, problem);
    QFETCH(QString, focused);

    UserManager users;
    FirstAdminDialog dialog(users);
    dialog.show();
    // The focus check below needs a window that is really on screen; focusWidget() is null while
    // the application has no active window.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    type(&dialog, user, password, repeated);
    QCOMPARE(dialog.findChild<QLabel *>("adminProblem")->text(), problem);
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
    QVERIFY(dialog.isVisible());
    QVERIFY(users.users().isEmpty());
    QVERIFY(!QFile::exists(usersPath()));
}

void TestFirstAdminDialog::createdAccountAccepts()
{
    UserManager users;
    FirstAdminDialog dialog(users);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Administrator anlegen"));
    QCOMPARE(dialog.findChild<QLineEdit *>("adminPassword")->echoMode(), QLineEdit::Password);
    QCOMPARE(dialog.findChild<QLineEdit *>("adminPasswordRepeated")->echoMode(), QLineEdit::Password);
    // exec() blocks in an event loop of its own, so the input is queued first and runs once that
    // loop turns.
    QTimer::singleShot(0, &dialog, [&] { type(&dialog, "chefin", Password, Password); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(users.users().size(), 1);
    QCOMPARE(users.users().first().role, User::Admin);
    // After success the password must remain neither in the field nor as plain text in users.json.
    QVERIFY(dialog.findChild<QLineEdit *>("adminPassword")->text().isEmpty());
    QVERIFY(!readFile(usersPath()).contains(Password.toUtf8()));
}

void TestFirstAdminDialog::createRunsOffTheGuiThread()
{
    UserManager users;
    FirstAdminDialog dialog(users);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Lets the events from showing the window run out, so they do not count as a gap in the
    // heartbeat.
    QTest::qWait(50);
    bool writtenHere = false;
    // A direct connection runs the lambda in whichever thread emits changed(), so the current
    // thread tells where the change was made. A queued one would run it in this thread every time
    // and prove nothing.
    connect(&users, &UserManager::changed, this,
            [&] { writtenHere = writtenHere || QThread::currentThread() == thread(); }, Qt::DirectConnection);
    auto *create = dialog.findChild<QPushButton *>("adminCreate");
    auto *password = dialog.findChild<QLineEdit *>("adminPassword");

    // Started before the click, so the whole creation falls within the measured time.
    TestSupport::Heartbeat heartbeat;
    type(&dialog, "chefin", Password, Password);
    QVERIFY(dialog.isWorking());
    QCOMPARE(dialog.findChild<QLabel *>("adminProblem")->text(), QStringLiteral("Konto wird angelegt …"));
    QVERIFY(!create->isEnabled() && !laterButton(&dialog)->isEnabled());
    QVERIFY(password->isReadOnly() && dialog.findChild<QLineEdit *>("adminUserName")->isReadOnly());
    // A second click and Enter while it runs start nothing.
    create->click();
    QTest::keyClick(password, Qt::Key_Return);
    // Each creation under way is one AccountChange child, so a count of 1 shows that the extra
    // click and Enter added none.
    QCOMPARE(users.findChildren<AccountChange *>().size(), 1);
    // qWaitFor() keeps handling events, which both the heartbeat and the news of the finished
    // account need.
    QVERIFY(QTest::qWaitFor([&] { return !dialog.isWorking(); }, 30000));

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(users.users().size(), 1);
    const User admin = users.users().first();
    QCOMPARE(admin.username, QStringLiteral("chefin"));
    QCOMPARE(admin.role, User::Admin);
    // The new administrator is logged in as well, without a separate authenticate() call.
    QCOMPARE(users.currentUserId(), admin.id);
    QVERIFY(password->text().isEmpty());
    QVERIFY(!writtenHere);
    // Had the work run in the GUI thread, the heartbeat would have paused for all of it and the
    // longest gap would show it.
    QVERIFY2(heartbeat.longestMs < TestSupport::HeartbeatLimitMs,
             qPrintable(QStringLiteral("longest gap %1 ms, ended %2 ms after the click")
                            .arg(heartbeat.longestMs)
                            .arg(heartbeat.endedAtMs)));
}

void TestFirstAdminDialog::closedWhileCreating_data()
{
    QTest::addColumn<bool>("destroyed"); // the dialog deleted, else closed with Escape
    QTest::newRow("escape") << false;
    QTest::newRow("dialog deleted") << true;
}

void TestFirstAdminDialog::closedWhileCreating()
{
    QFETCH(bool, destroyed);
    UserManager users;
    // Held by pointer so that one row can delete the dialog midway; further down, a null pointer
    // tells that this row is running.
    auto dialog = std::make_unique<FirstAdminDialog>(users);
    dialog->show();
    type(dialog.get(), "chefin", Password, Password);
    // The creation must still be running here, or closing the dialog would no longer interrupt
    // anything.
    QVERIFY(dialog->isWorking());
    if (destroyed) {
        dialog.reset();
    } else {
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(!dialog->isWorking());
    }
    // The dialog can no longer be asked, so the wait goes by the AccountChange, which belongs to
    // users and outlives the dialog.
    QTRY_VERIFY_WITH_TIMEOUT(users.findChildren<AccountChange *>().isEmpty(), 30000);
    // Delivers what may still be queued, so a late message to the closed dialog would show in the
    // checks below.
    QCoreApplication::processEvents();

    // The account asked for is made and logged in; the dialog hears nothing.
    QCOMPARE(users.users().size(), 1);
    QCOMPARE(users.currentUserId(), users.users().first().id);
    if (dialog) {
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(dialog->findChild<QLabel *>("adminProblem")->text().isEmpty());
    }
}

void TestFirstAdminDialog::unsavedAccountStaysOpen()
{
    UserManager users;
    // A folder in the file's place makes the write fail.
    QVERIFY(QDir().mkpath(usersPath()));
    // A folder at that path does not count as existing accounts, so the dialog is still wanted.
    QVERIFY(users.needsFirstAdmin());
    FirstAdminDialog dialog(users);
    dialog.show();
    type(&dialog, "chefin", Password, Password);
    QVERIFY(QTest::qWaitFor([&] { return !dialog.isWorking(); }, 30000));
    QCOMPARE(dialog.findChild<QLabel *>("adminProblem")->text(),
             QStringLiteral("Das Konto konnte nicht gespeichert werden:\n") + usersPath());
    QVERIFY(dialog.isVisible());
    // The form is open for another try and keeps the password, unlike after success, where the
    // field is emptied.
    QVERIFY(dialog.findChild<QPushButton *>("adminCreate")->isEnabled());
    QVERIFY(!dialog.findChild<QLineEdit *>("adminPassword")->isReadOnly());
    QCOMPARE(dialog.findChild<QLineEdit *>("adminPassword")->text(), Password);
    // A failed write must leave no account in memory either, and nobody logged in: the current id
    // stays 0.
    QVERIFY(users.users().isEmpty());
    QCOMPARE(users.currentUserId(), 0);
}

void TestFirstAdminDialog::laterCreatesNothing()
{
    UserManager users;
    ModalDriver driver;
    // Registered before offer(), which does not return until the dialog is closed.
    driver.expect("FirstAdminDialog", [](QWidget *dialog) { laterButton(dialog)->click(); });
    QVERIFY(!FirstAdminDialog::offer(users, nullptr));
    // Shows that the dialog really appeared; offer() also returns false when it has nothing to
    // offer.
    QCOMPARE(driver.pending(), 0);
    QVERIFY(users.needsFirstAdmin());
    QVERIFY(!QFile::exists(usersPath()));
}

void TestFirstAdminDialog::unreadableUsersFile_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("created");
    QTest::newRow("No keeps the file as it is") << int(QMessageBox::No) << false;
    QTest::newRow("Yes keeps a copy, then the new administrator") << int(QMessageBox::Yes) << true;
}

void TestFirstAdminDialog::unreadableUsersFile()
{
    QFETCH(int, answer);
    QFETCH(bool, created);

    // The JSON breaks off inside the array, so it cannot be parsed.
    const QByteArray broken("{ \"users\": [ kaputt");
    {
        // The block closes the file, and so flushes it, before the UserManager is created.
        QFile file(usersPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(broken);
    }
    UserManager users;
    QWidget window;
    PromptRecorder prompts(&window);
    // The answer has to be waiting before offer() asks its question.
    prompts.answers << QMessageBox::StandardButton(answer);
    ModalDriver driver;
    // Only Yes leads on to the dialog. After No none is announced, so one that opened would be
    // listed in driver.unexpected.
    if (created)
        driver.expect("FirstAdminDialog", [](QWidget *dialog) { type(dialog, "chefin", Password, Password); });

    QCOMPARE(FirstAdminDialog::offer(users, &window), created);
    QCOMPARE(prompts.titles(), QStringList{"Benutzerdatei nicht lesbar"});
    QVERIFY(prompts.lastText().startsWith("Die Benutzerdatei konnte nicht gelesen werden:\n" + usersPath()));
    // With No as the default, a hasty Enter leaves the file where it is.
    QCOMPARE(prompts.requests.first().defaultButton, QMessageBox::No);
    QCOMPARE(driver.pending(), 0);
    QVERIFY(driver.unexpected.isEmpty());

    // The copy's name has a varying end, hence the pattern.
    const QStringList aside = QDir(appDataDir()).entryList({"users.json.unreadable-*"}, QDir::Files);
    if (!created) {
        QCOMPARE(readFile(usersPath()), broken);
        QVERIFY(aside.isEmpty());
        return;
    }
    // The unreadable file is kept byte for byte beside the new one.
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readFile(appDataDir() + "/" + aside.first()), broken);
    // A second UserManager knows only what is on disk, so this login proves that the account was
    // saved.
    UserManager again;
    QVERIFY(again.authenticate("chefin", Password));
}

void TestFirstAdminDialog::nothingOfferedWhenAccountsExist()
{
    UserManager users;
    User someone;
    someone.username = QStringLiteral("anna");
    // One existing account is enough for offer() to stay silent, whatever its name.
    QVERIFY(users.createUser(someone, Password));
    ModalDriver driver;
    QVERIFY(!FirstAdminDialog::offer(users, nullptr));
    // Gives a dialog opened with a delay, after offer() has returned, time to be noticed.
    QTest::qWait(50);
    QVERIFY(driver.unexpected.isEmpty());
    QCOMPARE(users.users().size(), 1);
}

QUELMONT_TEST_MAIN(TestFirstAdminDialog)
#include "TestFirstAdminDialog.moc"
