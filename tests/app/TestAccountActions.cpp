// Accounts without the main window: the signed-in line, a refused right,
// which commands the signed-in role switches, the login, and the logout
// with what may stop it.

#include "app/accountactions.h"
#include "app/appcontext.h"
#include "model/datastore.h"
#include "model/referencedata.h"
#include "session/housefile.h"
#include "support/testappdata.h"
#include "support/testmain.h"
#include "users/user.h"
#include "users/usermanager.h"

#include "../onboarding_ui/modaldriver.h"
#include "../ui/promptrecorder.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A window whose owner answered "Abbrechen" to losing its input.
class UnclosableWindow : public QWidget
{
protected:
    // An ignored close event makes close() return false and leaves the window visible, which is
    // what a logout has to notice.
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

// The handler on a plain window; the hooks count what it asked of the
// window.
struct AccountsScene {
    AppContext context;
    QWidget window;
    // Declared after window, whose address it takes, because members are built in the order of
    // their declaration.
    PromptRecorder prompts{&window};
    AccountActions *accounts = nullptr;
    int saves = 0;
    // What the save hook reports. The hooks read this and guestWindowsClose when they are called,
    // so a test may change them after the scene is built.
    bool saveWorks = true;
    bool guestWindowsClose = true;
    int quits = 0;
    QStringList status;

    AccountsScene()
    {
        // The model is in place before the handler is built on this context.
        context.setModel(std::make_shared<DataStore>());
        WindowHooks hooks;
        hooks.window = &window;
        hooks.showStatus = [this](const QString &text, int) { status << text; };
        hooks.saveAndWait = [this] {
            ++saves;
            return saveWorks;
        };
        AccountActions::Hooks back;
        back.closeGuestWindows = [this] { return guestWindowsClose; };
        back.quit = [this] { ++quits; };
        accounts = new AccountActions(context, hooks, back);
    }

    // Returns the new account's ID, or 0 if it was refused. A display name left out stays empty,
    // and the signed-in line then shows the user name.
    int addAccount(const QString &name, User::Role role, const QString &displayName = QString())
    {
        User user;
        user.username = name;
        user.displayName = displayName;
        user.role = role;
        return context.users().createUser(user, QStringLiteral("Hotel-Passwort-1")) ? user.id : 0;
    }
    // The next login signs in `id`, or is refused for 0.
    void nextLogin(int id, int *asked)
    {
        // Replaces the login dialog. The prompt keeps the pointer to the caller's counter, so that
        // variable has to live as long as logins may be asked for. Refusing clears the current
        // user and returns false.
        context.setLoginPrompt([id, asked](UserManager &users, QWidget *) {
            ++*asked;
            users.setCurrentUserId(id);
            return id != 0;
        });
    }
    // An empty text means that nobody is signed in.
    QString signedIn()
    {
        const User *user = context.users().currentUser();
        return user ? user->username : QString();
    }
    QLabel *line() const { return accounts->signedInStatus(); }
};

} // namespace

// The tests talk to AccountActions through its actions, slots and hooks, each with a scene of its
// own. What counts is both the effect on the signed-in account and what was asked of the user on
// the way there.
class TestAccountActions : public QObject
{
    Q_OBJECT

private slots:
    // Points the standard paths at test locations. It runs before the first init(), so the
    // clearing there already sees the redirected paths.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { TestSupport::clearAppData(); }

    void signedInLineNamesTheAccount_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("renamed"); // after the account is renamed "Frau Holm"
        // An own display name wins over the user name, and only the read-only role adds "(nur
        // Lesen)" to the line. That suffix has to survive the renaming.
        QTest::newRow("read-only, own name") << int(User::ReadOnly) << "Erika Muster"
                                             << "Angemeldet: Erika Muster (nur Lesen)" << "Rolle: Nur Lesen"
                                             << "Angemeldet: Frau Holm (nur Lesen)";
        // A display name of two blanks counts as none, so the user name "theke" is shown.
        QTest::newRow("reception, blank name") << int(User::Receptionist) << "  " << "Angemeldet: theke"
                                               << "Rolle: Rezeption" << "Angemeldet: Frau Holm";
        QTest::newRow("administrator") << int(User::Admin) << "" << "Angemeldet: theke" << "Rolle: Administrator"
                                       << "Angemeldet: Frau Holm";
    }

    void signedInLineNamesTheAccount()
    {
        QFETCH(int, role);
        QFETCH(QString, displayName);
        QFETCH(QString, shown);
        QFETCH(QString, toolTip);
        QFETCH(QString, renamed);
        AccountsScene scene;
        QCOMPARE(scene.line()->objectName(), QStringLiteral("signedInStatus"));
        QVERIFY(scene.line()->isHidden()); // nobody yet
        // The line follows the sign-in, a change of the account and the
        // sign-out by itself.
        const int id = scene.addAccount("theke", User::Role(role), displayName);
        scene.context.users().setCurrentUserId(id);
        QVERIFY(!scene.line()->isHidden());
        QCOMPARE(scene.line()->text(), shown);
        QCOMPARE(scene.line()->toolTip(), toolTip);

        // Works on a copy, so the stored account changes through updateUser() alone, and with it
        // the line.
        User account = *scene.context.users().findUser(id);
        account.displayName = QStringLiteral("Frau Holm");
        QVERIFY(scene.context.users().updateUser(account));
        QCOMPARE(scene.line()->text(), renamed);

        scene.context.users().logout();
        QVERIFY(scene.line()->isHidden());
        // Hiding isn't enough: no name or role of the last account may linger in the label.
        QVERIFY(scene.line()->text().isEmpty() && scene.line()->toolTip().isEmpty());
    }

    void refusedRightOpensNothing_data()
    {
        // The slot is given by name, which lets one test body cover both entries.
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<int>("role");
        QTest::addColumn<QByteArray>("dialog"); // empty: refused
        QTest::addColumn<QString>("refusal");
        QTest::newRow("user management, reception")
            << QByteArray("onUserManagement") << int(User::Receptionist) << QByteArray()
            << "Nur Administratoren können Benutzer verwalten.";
        QTest::newRow("audit log, manager") << QByteArray("onShowAuditLog") << int(User::Manager) << QByteArray()
                                            << "Nur Administratoren können das Audit-Log einsehen.";
        QTest::newRow("user management, administrator")
            << QByteArray("onUserManagement") << int(User::Admin) << QByteArray("UserManagementDialog") << "";
        QTest::newRow("audit log, administrator")
            << QByteArray("onShowAuditLog") << int(User::Admin) << QByteArray("AuditLogDialog") << "";
    }

    void refusedRightOpensNothing()
    {
        QFETCH(QByteArray, slot);
        QFETCH(int, role);
        QFETCH(QByteArray, dialog);
        QFETCH(QString, refusal);
        AccountsScene scene;
        const int admin = scene.addAccount("chefin", User::Admin);
        // An administrator row signs in "chefin" herself; the other rows add a second account,
        // "theke", with the role under test.
        const int id = role == User::Admin ? admin : scene.addAccount("theke", User::Role(role));
        scene.context.users().setCurrentUserId(id);
        const QString account = scene.signedIn();
        // Taken before the slot runs, to show afterwards that neither a refusal nor a dialog
        // closed at once adds or removes accounts.
        const int accounts = int(scene.context.users().users().size());

        ModalDriver driver;
        // Arranged before the slot is invoked, because a modal dialog would hold the test until
        // somebody closes it. Without an expectation, a dialog that opens anyway shows up in
        // driver.unexpected.
        if (!dialog.isEmpty())
            driver.expect(dialog.constData(), [](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
        // Fails as well if the slot has been renamed, since the name is looked up at run time.
        QVERIFY(QMetaObject::invokeMethod(scene.accounts, slot.constData()));
        QTRY_COMPARE_WITH_TIMEOUT(driver.pending(), 0, 3000);
        QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(QLatin1Char('\n'))));
        if (dialog.isEmpty()) {
            // A refusal is exactly one message, and its text names the right that is lacking.
            QCOMPARE(scene.prompts.titles(), QStringList{QStringLiteral("Keine Berechtigung")});
            QCOMPARE(scene.prompts.lastText(), refusal);
        } else {
            QVERIFY(scene.prompts.requests.isEmpty());
        }
        QCOMPARE(int(scene.context.users().users().size()), accounts);
        QCOMPARE(scene.signedIn(), account);
    }

    void roleSwitchesTheRegisteredActions_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("booking");
        QTest::addColumn<bool>("settings");
        QTest::addColumn<bool>("users");
        // The three columns step up with the role: reading allows none of them, the reception may
        // book, and the administrator may do everything.
        QTest::newRow("read-only") << int(User::ReadOnly) << false << false << false;
        QTest::newRow("reception") << int(User::Receptionist) << true << false << false;
        QTest::newRow("administrator") << int(User::Admin) << true << true << true;
    }

    void roleSwitchesTheRegisteredActions()
    {
        QFETCH(int, role);
        QFETCH(bool, booking);
        QFETCH(bool, settings);
        QFETCH(bool, users);
        AccountsScene scene;
        QAction newBooking, settingsEntry, unguarded;
        // Starts disabled and is never registered, so a handler that enabled actions across the
        // board would be caught.
        unguarded.setEnabled(false);
        // The right is passed as a member function of User and asked again for each account that
        // is applied.
        scene.accounts->enableFor(&newBooking, &User::canCreateBookings);
        scene.accounts->enableFor(&settingsEntry, &User::canChangeSettings);
        // An action gone before the next account is applied is left out.
        auto *gone = new QAction;
        scene.accounts->enableFor(gone, &User::canCreateBookings);
        // Deleted while still registered; applying the role below would touch freed memory if the
        // handler kept a plain pointer.
        delete gone;
        QList<int> followed;
        scene.accounts->followUser([&followed](const User &user) { followed << user.role; });

        // This user exists only here, not among the accounts: permissions follow the object passed
        // in and need no login.
        User user;
        user.role = User::Role(role);
        scene.accounts->applyUserPermissions(&user);
        QCOMPARE(newBooking.isEnabled(), booking);
        QCOMPARE(settingsEntry.isEnabled(), settings);
        // The handler guards its own entry for managing users without any enableFor() call.
        QCOMPARE(scene.accounts->userManagementAction()->isEnabled(), users);
        QVERIFY(!unguarded.isEnabled());
        // The follower hears of the new user once, and the null user further down must not reach
        // it.
        QCOMPARE(followed, QList<int>{role});

        // Nobody: everything stays as it was.
        scene.accounts->applyUserPermissions(nullptr);
        QCOMPARE(newBooking.isEnabled(), booking);
        QCOMPARE(settingsEntry.isEnabled(), settings);
        QCOMPARE(followed.size(), 1);
    }

    void loginAppliesTheRole()
    {
        AccountsScene scene;
        QAction settingsEntry;
        scene.accounts->enableFor(&settingsEntry, &User::canChangeSettings);
        int asked = 0;
        // No accounts: nobody is asked.
        scene.nextLogin(0, &asked);
        QVERIFY(scene.accounts->requireLogin());
        QCOMPARE(asked, 0);

        const int reader = scene.addAccount("gast", User::ReadOnly);
        // Now an account exists and the prompt refuses. No role is applied, so the settings entry
        // keeps the enabled state a QAction starts with.
        QVERIFY(!scene.accounts->requireLogin());
        QCOMPARE(asked, 1);
        QVERIFY(settingsEntry.isEnabled());
        QVERIFY(scene.line()->isHidden());

        // From here the prompt signs in the read-only account, and its role takes the settings
        // entry away.
        scene.nextLogin(reader, &asked);
        QVERIFY(scene.accounts->requireLogin());
        QVERIFY(!settingsEntry.isEnabled());
        QCOMPARE(scene.line()->text(), QStringLiteral("Angemeldet: gast (nur Lesen)"));
        // Signed in already: no second question.
        QVERIFY(scene.accounts->requireLogin());
        // One refused and one accepted login make two questions; the third call asked nobody.
        QCOMPARE(asked, 2);
    }

    void logoutClosesTheSessionAndAsksForTheNextLogin()
    {
        AccountsScene scene;
        QAction settingsEntry;
        scene.accounts->enableFor(&settingsEntry, &User::canChangeSettings);
        // Signed in directly, without the prompt, so the logout below starts from an
        // administrator's session.
        scene.context.users().setCurrentUserId(scene.addAccount("chefin", User::Admin));
        const int reception = scene.addAccount("theke", User::Receptionist);
        scene.window.show();
        QDialog invoice; // a window of this session
        invoice.show();

        QStringList shownAtLogin;
        // Notes which top-level windows are visible at the moment of the login. The list has to
        // stay empty, so the main window must be hidden as well, or the next person could see the
        // last one's data.
        scene.context.setLoginPrompt([&](UserManager &users, QWidget *) {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (widget->isVisible())
                    shownAtLogin << widget->metaObject()->className();
            users.setCurrentUserId(reception);
            return true;
        });
        // Answers the question whether to log out; it has to be queued before the action is
        // triggered.
        scene.prompts.answers << QMessageBox::Yes;
        scene.accounts->logoutAction()->trigger();
        QCOMPARE(scene.prompts.lastText(), QStringLiteral("Möchten Sie sich wirklich abmelden?"));
        QCOMPARE(scene.saves, 1);
        QCOMPARE(shownAtLogin, QStringList());
        // The session's dialog stays closed after the new login, while the main window comes back.
        QVERIFY(!invoice.isVisible());
        QVERIFY(scene.window.isVisible());
        QCOMPARE(scene.signedIn(), QStringLiteral("theke"));
        QCOMPARE(scene.line()->text(), QStringLiteral("Angemeldet: theke"));
        // The new account's role is applied straight away: the reception may not change settings,
        // though the administrator before it could.
        QVERIFY(!settingsEntry.isEnabled());
        QCOMPARE(scene.quits, 0);

        // A refused login ends the program.
        int asked = 0;
        // Second round, from the reception's session: the save and the question go through again,
        // but this login is refused.
        scene.nextLogin(0, &asked);
        scene.prompts.answers << QMessageBox::Yes;
        scene.accounts->logoutAction()->trigger();
        QCOMPARE(asked, 1);
        QCOMPARE(scene.quits, 1);
        QVERIFY(scene.signedIn().isEmpty());
        // The window isn't brought back for nobody; quitting is asked of the hook once.
        QVERIFY(!scene.window.isVisible());
        QVERIFY(scene.line()->isHidden());
    }

    void logoutSavesOnlyAChange()
    {
        AccountsScene scene;
        QTemporaryDir dir;
        // With a house file open the handler can tell whether anything changed. The file lies in a
        // temporary directory that goes away with the test.
        HouseFile &file = scene.context.openHouseFile(dir.path(), dir.filePath(QStringLiteral("data.json")));
        scene.context.users().setCurrentUserId(scene.addAccount("chefin", User::Admin));
        int asked = 0;
        // Signs the same account in again after each logout, so the second logout below starts
        // from a session too.
        scene.nextLogin(scene.context.users().currentUser()->id, &asked);
        scene.prompts.answers << QMessageBox::Yes;
        scene.accounts->onLogout();
        QCOMPARE(asked, 1);
        // Nothing in the house was changed since the file was opened, so the logout goes ahead
        // without a save. Adding the account doesn't count as a change.
        QCOMPARE(scene.saves, 0);

        Room room;
        room.name = QStringLiteral("101");
        // A room is house data, so adding one marks the file as modified, and this alone makes the
        // next logout save.
        QVERIFY(scene.context.model()->reference().addRoom(room) > 0);
        QVERIFY(file.isModified());
        scene.prompts.answers << QMessageBox::Yes;
        scene.accounts->onLogout();
        QCOMPARE(asked, 2);
        // The total over both logouts: none for the first, one for the second.
        QCOMPARE(scene.saves, 1);
    }

    void logoutStopsWhereItShould_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("saveWorks");
        QTest::addColumn<bool>("guestWindowsClose");
        QTest::addColumn<bool>("unclosableWindow");
        QTest::addColumn<QString>("lastQuestion");
        QTest::addColumn<QString>("status");
        const QString sure = QStringLiteral("Möchten Sie sich wirklich abmelden?");
        const QString unsaved = QStringLiteral("Die Daten konnten nicht gespeichert werden.\nTrotzdem abmelden?");
        const QString stillOpen = QStringLiteral("Abmelden abgebrochen: ein Fenster ist noch geöffnet.");
        // Held as int because the answers column is a QList<int>; the test turns them back into
        // buttons.
        const int yes = QMessageBox::Yes;
        const int no = QMessageBox::No;
        QTest::newRow("not sure") << QList<int>{no} << true << true << false << sure << QString();
        // Logging out is confirmed, the save fails, and the second question is answered with no.
        // That is a decision of the user, so no status text appears.
        QTest::newRow("not saved") << QList<int>{yes, no} << false << true << false << unsaved << QString();
        // The save works, so the first question stays the last one, and the status line explains
        // why the logout stopped.
        QTest::newRow("guest window stays") << QList<int>{yes} << true << false << false << sure << stillOpen;
        // The guest windows agree to close, but an ordinary top-level window refuses; the outcome
        // is the same as in the row above.
        QTest::newRow("other window stays") << QList<int>{yes} << true << true << true << sure << stillOpen;
    }

    void logoutStopsWhereItShould()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, saveWorks);
        QFETCH(bool, guestWindowsClose);
        QFETCH(bool, unclosableWindow);
        QFETCH(QString, lastQuestion);
        QFETCH(QString, status);
        AccountsScene scene;
        scene.context.users().setCurrentUserId(scene.addAccount("chefin", User::Admin));
        scene.accounts->updateSignedInStatus();
        scene.saveWorks = saveWorks;
        scene.guestWindowsClose = guestWindowsClose;
        // Built in every row but shown only where it matters: a window that isn't visible must not
        // stop a logout.
        UnclosableWindow other;
        if (unclosableWindow)
            other.show();
        scene.window.show();
        int asked = 0;
        // If the logout got as far as the login, this prompt would count it and refuse. The zero
        // checked below proves that it stopped earlier.
        scene.nextLogin(0, &asked);
        for (int answer : std::as_const(answers))
            scene.prompts.answers << QMessageBox::StandardButton(answer);

        scene.accounts->onLogout();
        QCOMPARE(scene.prompts.lastText(), lastQuestion);
        // Compares the whole list, so a message too many fails as well as a missing one.
        QCOMPARE(scene.status, status.isEmpty() ? QStringList() : QStringList{status});
        QCOMPARE(asked, 0);
        // A logout that stops leaves the session as it was: same account, same line, window still
        // open and no quitting.
        QCOMPARE(scene.signedIn(), QStringLiteral("chefin"));
        QCOMPARE(scene.line()->text(), QStringLiteral("Angemeldet: chefin"));
        QVERIFY(scene.window.isVisible());
        QCOMPARE(scene.quits, 0);
    }
};

QUELMONT_TEST_MAIN(TestAccountActions)
#include "TestAccountActions.moc"
