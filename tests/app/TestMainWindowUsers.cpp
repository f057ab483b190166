// Accounts in the main window: the login where accounts exist, the right
// checks of the guarded commands, the user administration and audit log
// from the menu, and the logout with the next login.

#include "app/accountactions.h"
#include "app/appcontext.h"
#include "app/guestwindows.h"
#include "app/mainwindow.h"
#include "app/windowstart.h"
#include "calendar_ui/calendarview.h"
#include "fixtures/stays.h"
#include "masterdata_ui/guestmanagementwindow.h"
#include "model/bookingservice.h"
#include "support/testmain.h"

#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "persistence/jsonpersistence.h"
#include "session/housefile.h"
#include "users/auditlogger.h"
#include "users/usermanager.h"
#include "users_ui/logindialog.h"

#include "../onboarding_ui/modaldriver.h"
#include "../ui/promptrecorder.h"
#include "menulookup.h"
#include "support/testappdata.h"
#include "support/testfiles.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QLabel>
#include <QStatusBar>
#include <QToolBar>
#include <QTest>
#include <QFutureWatcher>

namespace {

// The accounts are created with this password and both sign-in paths type it, loginAs() and
// realLoginDialogAtStart(), so one constant keeps them in step.
const QString UserPassword = QStringLiteral("Hotel-Passwort-1");

using TestSupport::appDataDir;

// The installation's accounts, made before the window reads them. The
// password hashes are slow by design, so the accounts are made once and
// their files put back for every later case.
void makeAccounts()
{
    // Maps file name to content and lives for the whole run. An empty map marks the first call,
    // which creates the accounts through UserManager and fills it; later calls only write the
    // bytes back.
    static QMap<QString, QByteArray> made;
    const QDir folder(appDataDir());
    if (!made.isEmpty()) {
        // init() clears the app data before each case, so the folder may have to be created again
        // before the files can be written.
        folder.mkpath(QStringLiteral("."));
        for (auto it = made.cbegin(); it != made.cend(); ++it) {
            QFile file(folder.filePath(it.key()));
            // A failed QVERIFY marks the test as failed but returns from this helper only. The
            // size comparison turns a short write into a failure as well.
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(it.value()) == it.value().size());
        }
        return;
    }
    // Only the files this manager writes matter. The window under test has a manager of its own,
    // so the accounts have to be on disk before that window is built.
    UserManager users;
    const QList<QPair<QString, User::Role>> accounts = {
        {QStringLiteral("chefin"), User::Admin},
        {QStringLiteral("leitung"), User::Manager},
        {QStringLiteral("theke"), User::Receptionist},
        {QStringLiteral("gast"), User::ReadOnly},
    };
    for (const auto &[name, role] : accounts) {
        User u;
        u.username = name;
        // One shown by a name of its own, as the status line names it.
        u.displayName = name == QLatin1String("gast") ? QStringLiteral("Erika Muster") : name;
        u.role = role;
        QVERIFY(users.createUser(u, UserPassword));
    }
    // Takes every file directly in the folder, not a fixed list, so whatever createUser() stored
    // there comes back too. The files are read while the manager still exists, which relies on
    // each createUser() having written before it returned. Subfolders are not copied.
    for (const QString &name : folder.entryList(QDir::Files)) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        made.insert(name, file.readAll());
    }
}

// Logs the account in as the login dialog would, through its own fields.
AppContext::LoginPrompt loginAs(const QString &name, int *asked = nullptr)
{
    // The name is captured by value, the counter by pointer. The prompt may be called long after
    // loginAs() returned, so the caller's counter has to live as long as the window that holds the
    // prompt.
    return [name, asked](UserManager &users, QWidget *parent) {
        if (asked)
            ++*asked;
        // An empty name plays the person who declines to sign in. The call is counted first, so a
        // test can tell a refused prompt from one that was never asked.
        if (name.isEmpty())
            return false;
        LoginDialog dialog(&users, parent);
        dialog.findChild<QLineEdit *>("loginUserName")->setText(name);
        dialog.findChild<QLineEdit *>("loginPassword")->setText(UserPassword);
        for (QPushButton *button : dialog.findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("Anmelden"))
                button->click();
        // The password is checked on another thread.
        if (!QTest::qWaitFor([&] { return !dialog.isChecking(); }, 30000))
            return false;
        // The dialog is neither shown nor executed, so its result starts as Rejected and becomes
        // Accepted only when the dialog accepts the credentials itself. A failed sign-in therefore
        // reads as a refusal.
        return dialog.result() == QDialog::Accepted;
    };
}

// The action is recognised by its tooltip, so a reworded tooltip makes this return null, which
// guardedCommands() reports as a failure before triggering anything.
QAction *bulkDeleteAction(MainWindow &window)
{
    for (QAction *action : window.findChildren<QAction *>())
        if (action->toolTip() == QStringLiteral("Alle ausgewählten Buchungen löschen"))
            return action;
    return nullptr;
}

// Two bookings multi-selected on the calendar, as the bulk bar needs.
void selectTwoBookings(MainWindow &window)
{
    // The stays begin today and three days from now. Each is stored first and then read back by
    // its new id, so the calendar selects bookings the service knows and not the local copies.
    DataStore *model = window.dataStore();
    auto *calendar = window.findChild<CalendarView *>();
    for (int day = 0; day < 2; ++day) {
        Booking booking = Fixtures::stay(0, QDate::currentDate().addDays(3 * day), 2);
        calendar->addToMultiSelection(model->bookingService().bookingById(model->bookingService().addBooking(booking)));
    }
}

// One guarded command as a test row. An empty menu means the action is looked up with
// bulkDeleteAction() instead of in the menus, and a null firstDialog means an allowed run asks
// through the prompt recorder and opens no dialog for the ModalDriver to catch.
struct Command {
    QString menu;
    QString entry;
    const char *firstDialog; // what an allowed run opens first
    QString refusal;
};

// Shared by the four commands that replace the data. The word "Manager" in it also decides the
// expected rights, because guardedCommands_data() reads them from the refusal text.
const QString ReplaceData = QStringLiteral("Nur Administratoren und Manager können die Daten ersetzen.");

} // namespace

// Lets Command be a test data column for addColumn() and QFETCH. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace that holds the type.
Q_DECLARE_METATYPE(Command)

class TestMainWindowUsers : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all cases, so paths that come from QStandardPaths lead to test locations
    // and not to the data of the person running the tests.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init()
    {
        // The audit logger is one instance shared by all cases, so it is loaded again after the
        // folder is cleared, not before. The saved window state is emptied too, so that no case
        // starts with what an earlier one left.
        TestSupport::clearAppData();
        QSettings(QStringLiteral("QuelmontOstrel"), QStringLiteral("WindowState")).clear();
        AuditLogger::instance().load();
        prompts = std::make_unique<PromptRecorder>();
    }
    void cleanup()
    {
        // The windows are locals of the test functions and are gone by the time cleanup() runs, so
        // the recorder outlives every window it was attached to.
        prompts.reset();
    }

    // Crosses eight commands with five sign-in states, which gives 40 rows. Nobody, read-only and
    // reception are refused everywhere, the administrator is allowed everywhere, and only the
    // manager's result depends on the command.
    void guardedCommands_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<QString>("account"); // empty: nobody logged in
        QTest::addColumn<bool>("allowed");
        const Command settings{QStringLiteral("Bearbeiten"), QStringLiteral("Einstellungen"), "SettingsWindow",
                               QStringLiteral("Nur Administratoren können die Einstellungen ändern.")};
        const Command users{QStringLiteral("Benutzer"), QStringLiteral("Benutzerverwaltung..."),
                            "UserManagementDialog", QStringLiteral("Nur Administratoren können Benutzer verwalten.")};
        const Command audit{QStringLiteral("Benutzer"), QStringLiteral("Audit-Log..."), "AuditLogDialog",
                            QStringLiteral("Nur Administratoren können das Audit-Log einsehen.")};
        const Command newProject{QStringLiteral("Datei"), QStringLiteral("Neues Projekt"), "QMessageBox", ReplaceData};
        const Command open{QStringLiteral("Datei"), QStringLiteral("Öffnen..."), "QFileDialog", ReplaceData};
        const Command import{QStringLiteral("Datei"), QStringLiteral("Backup importieren..."), "QMessageBox",
                             ReplaceData};
        const Command restore{QStringLiteral("Datei"), QStringLiteral("Backup wiederherstellen..."), "QMessageBox",
                              ReplaceData};
        // Its question goes through the prompt, answered No there.
        const Command bulkDelete{QString(), QStringLiteral("bulk delete"), nullptr,
                                 QStringLiteral("Nur Administratoren und Manager können Buchungen löschen.")};
        const QList<QPair<const char *, Command>> commands = {
            {"settings", settings}, {"users", users}, {"audit log", audit}, {"new project", newProject},
            {"open project", open}, {"backup import", import}, {"backup restore", restore},
            {"bulk delete", bulkDelete}};
        for (const auto &[name, command] : commands) {
            // The expected rights follow from the wording: the refusal for settings names
            // administrators only, so the manager row expects a refusal, while ReplaceData also
            // names "Manager", so that row expects the command to run. A reworded refusal can
            // change what is expected here.
            const bool adminOnly = !command.refusal.contains(QStringLiteral("Manager"));
            QTest::newRow(QByteArray(name) + ", nobody") << command << QString() << false;
            QTest::newRow(QByteArray(name) + ", read-only") << command << QStringLiteral("gast") << false;
            QTest::newRow(QByteArray(name) + ", reception") << command << QStringLiteral("theke") << false;
            QTest::newRow(QByteArray(name) + ", manager") << command << QStringLiteral("leitung") << !adminOnly;
            QTest::newRow(QByteArray(name) + ", administrator") << command << QStringLiteral("chefin") << true;
        }
    }

    void guardedCommands()
    {
        QFETCH(Command, command);
        QFETCH(QString, account);
        QFETCH(bool, allowed);
        makeAccounts();
        MainWindow window;
        prompts->attach(&window);
        // The account is set directly on the manager and requireLogin() is not called. What is
        // tested is the check a command makes when triggered; commandsFollowTheRights() covers the
        // entries and buttons disabled after a real sign-in.
        UserManager &users = window.context().users();
        if (!account.isEmpty())
            users.setCurrentUserId(users.userByName(account)->id);
        // Kept to show at the end that the window still has the same store: the dialogs are
        // rejected and the refused commands must not get that far, so no run may swap the data.
        DataStore *model = window.dataStore();

        // A refusal must come before any question or file dialog; whatever
        // opens instead is caught here rather than left hanging.
        ModalDriver driver;
        if (!command.firstDialog)
            selectTwoBookings(window);
        // An expectation is set only where a dialog should open. In a refused run nothing is
        // pending, so a dialog that opens anyway ends up in driver.unexpected and fails the test.
        // It has to be set before trigger(), which may not return until a modal dialog is closed.
        if (allowed && command.firstDialog)
            driver.expect(command.firstDialog, [](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
        QAction *action = command.menu.isEmpty() ? bulkDeleteAction(window)
                                                 : menuEntry(window, command.menu, command.entry);
        QVERIFY(action);
        action->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(driver.pending(), 0, 3000);
        QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(QLatin1Char('\n'))));
        QCOMPARE(window.dataStore(), model);
        if (allowed && !command.firstDialog) {
            // Comparing the whole list proves that exactly one question was asked, and that it was
            // the deletion question and not a refusal.
            QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Mehrfach-Löschung")});
        } else if (allowed) {
            // Looser than the other two branches: an allowed command may show other prompts along
            // the way, it just may not be refused.
            QVERIFY(!prompts->titles().contains(QStringLiteral("Keine Berechtigung")));
        } else {
            QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Keine Berechtigung")});
            QCOMPARE(prompts->lastText(), command.refusal);
        }
    }

    void statusLineNamesTheSignedInUser_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("shown");
        // The only account with a display name different from its user name, and the only one of
        // the three with a suffix for its role. The other rows show the plain name.
        QTest::newRow("read-only") << "gast" << "Angemeldet: Erika Muster (nur Lesen)";
        QTest::newRow("reception") << "theke" << "Angemeldet: theke";
        QTest::newRow("administrator") << "chefin" << "Angemeldet: chefin";
    }

    void statusLineNamesTheSignedInUser()
    {
        QFETCH(QString, account);
        QFETCH(QString, shown);
        makeAccounts();
        MainWindow window;
        prompts->attach(&window);
        // A child of a hidden window is never visible. Without showing the window first, the check
        // before the sign-in would pass for the wrong reason and the one after it would fail.
        window.show();
        auto *status = window.findChild<QLabel *>(QStringLiteral("signedInStatus"));
        QVERIFY(status);
        QVERIFY(!status->isVisible()); // nobody yet
        window.context().setLoginPrompt(loginAs(account));
        QVERIFY(window.accounts().requireLogin());
        QVERIFY(status->isVisible());
        QCOMPARE(status->text(), shown);
        QVERIFY(window.statusBar()->isAncestorOf(status));
    }

    // The iCal import, and the buttons of the bars that stand for
    // commands, look as the commands are: disabled where the user may not,
    // live where the user may.
    void commandsFollowTheRights_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("read-only") << "gast" << false;
        QTest::newRow("reception") << "theke" << true;
    }

    void commandsFollowTheRights()
    {
        QFETCH(QString, account);
        QFETCH(bool, enabled);
        makeAccounts();
        MainWindow window;
        prompts->attach(&window);
        window.context().setLoginPrompt(loginAs(account));
        // The real sign-in path is used here, because the enabled state of entries and buttons is
        // expected to follow from it.
        QVERIFY(window.accounts().requireLogin());
        QAction *entry = menuEntry(window, QStringLiteral("Verwaltung"), QStringLiteral("iCal-Import..."));
        QVERIFY(entry);
        QCOMPARE(entry->isEnabled(), enabled);
        const QStringList commands = {QStringLiteral("+ Buchung"), QStringLiteral("+ Gast"),
                                      QStringLiteral("Einzeichnen"), QStringLiteral("Teilen"),
                                      QStringLiteral("Einchecken"), QStringLiteral("Auschecken")};
        for (const QString &text : commands) {
            // Buttons are found by their label. The pointer stays null if none carries it, and the
            // message then names the missing label.
            QPushButton *found = nullptr;
            for (QPushButton *button : window.findChildren<QPushButton *>())
                if (button->text() == text)
                    found = button;
            QVERIFY2(found, qPrintable(text));
            QVERIFY2(found->isEnabled() == enabled, qPrintable(text));
        }
        // A live one does what its command does.
        if (enabled) {
            ModalDriver driver;
            // The count of pending dialogs falls to zero only once a BookingDialog has opened and
            // been rejected, so waiting for it proves that the click ran the command.
            driver.expect("BookingDialog", [](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
            for (QPushButton *button : window.findChildren<QPushButton *>())
                if (button->text() == QStringLiteral("+ Buchung"))
                    button->click();
            QTRY_COMPARE_WITH_TIMEOUT(driver.pending(), 0, 3000);
        }
    }

    // Every entry a read-only user can reach runs without a refusal: what
    // would refuse is drawn disabled instead.
    void readOnlyMenusRefuseNothing()
    {
        makeAccounts();
        MainWindow window;
        prompts->attach(&window);
        // A stay arriving today, chosen on the calendar, so the booking
        // commands have one to act on.
        DataStore *model = window.dataStore();
        Guest guest;
        guest.last_name = QStringLiteral("Muster");
        Room room;
        room.name = QStringLiteral("101");
        // The room and the guest are stored first because the booking needs their ids. All this
        // happens before the read-only sign-in, straight through the services, so the data is in
        // place whatever that account may do.
        Booking booking = Fixtures::stay(model->reference().addRoom(room), QDate::currentDate(), 2);
        booking.guest_id = model->guestService().addGuest(guest);
        const int id = model->bookingService().addBooking(booking);
        QVERIFY(id > 0);
        window.context().setLoginPrompt(loginAs(QStringLiteral("gast")));
        QVERIFY(window.accounts().requireLogin());
        window.findChild<CalendarView *>()->selectBooking(model->bookingService().bookingById(id));
        // These two would close the window or sign the user out in the middle of the run, so they
        // are left out of the entries to trigger.
        const QStringList leaves = {QStringLiteral("Beenden"), QStringLiteral("Abmelden")};
        QList<QPair<QString, QAction *>> entries;
        // A std::function, so that the lambda can call itself for submenus. Separators and
        // disabled entries are skipped, and the path built on the way down names the entry if it
        // is refused.
        std::function<void(QMenu *, const QString &)> collect = [&](QMenu *menu, const QString &path) {
            for (QAction *action : menu->actions()) {
                const QString name = path + QStringLiteral(" › ") + action->text().remove(QLatin1Char('&'));
                if (action->menu())
                    collect(action->menu(), name);
                else if (!action->isSeparator() && action->isEnabled() && !leaves.contains(action->text()))
                    entries.append({name, action});
            }
        };
        for (QAction *top : window.menuBar()->actions())
            if (top->menu())
                collect(top->menu(), top->text().remove(QLatin1Char('&')));
        // Guards against passing without testing anything: if the menus were not found or nearly
        // everything was disabled, the loop below would have nothing to refuse. At least 21
        // entries are required.
        QVERIFY(entries.size() > 20);

        // The buttons of the window's bars and panels run commands too.
        window.resize(1280, 720);
        // The buttons are chosen by isVisible(), which holds only once the window is on screen.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QList<QPair<QString, std::function<void()>>> runs;
        for (const auto &[name, action] : std::as_const(entries))
            runs.append({name, [action = action] { action->trigger(); }});
        for (QPushButton *button : window.findChildren<QPushButton *>()) {
            // The button is held through a QPointer because a command run earlier in the loop may
            // destroy it; a button that has gone is then skipped instead of being clicked through
            // a dangling pointer.
            if (button->isVisible() && button->isEnabled() && !button->text().isEmpty())
                runs.append({QStringLiteral("Knopf ") + button->text() + QLatin1Char(' ') + button->toolTip() + QLatin1Char(' ') + button->objectName(), [button = QPointer<QPushButton>(button)] {
                                 if (button)
                                     button->click();
                             }});
        }

        // Refusals are collected and reported together, so one run lists every entry that still
        // refuses and does not stop at the first.
        QStringList refused;
        for (const auto &[name, run] : std::as_const(runs)) {
            ModalDriver driver; // rejects whatever opens
            // The recorder keeps the prompts of all runs. Cutting the titles at this position, for
            // example from index 3 when three were recorded before, leaves just those the current
            // command caused.
            const qsizetype before = prompts->requests.size();
            run();
            // Gives work the command queued time to start before the check for an open modal
            // window, which could otherwise pass too early. Windows that are not modal are closed
            // afterwards, so the next command starts with the main window alone.
            QTest::qWait(50);
            QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), 3000);
            if (prompts->titles().mid(before).contains(QStringLiteral("Keine Berechtigung")))
                refused << name + QStringLiteral(": ") + prompts->lastText();
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top != &window && top->isVisible())
                    top->close();
        }
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('\n'))));
        // Those that open a form first, refused only at its end.
        for (const QString &changing : {QStringLiteral("Buchung teilen"), QStringLiteral("Zahlung hinzufügen"),
                                        QStringLiteral("Rechnung erstellen")}) {
            QAction *action = menuEntry(window, QStringLiteral("Buchungen"), changing);
            QVERIFY2(action && !action->isEnabled(), qPrintable(changing));
        }
    }

    void withoutAccountsNothingIsAsked()
    {
        int asked = 0;
        MainWindow window;
        prompts->attach(&window);
        // This prompt would refuse if it were asked. That requireLogin() returns true and the
        // counter stays at zero shows it was skipped altogether.
        window.context().setLoginPrompt(loginAs(QString(), &asked));
        QVERIFY(window.accounts().requireLogin());
        QCOMPARE(asked, 0);
        // Nobody to name: the status line says nothing of accounts.
        QVERIFY(window.findChild<QLabel *>(QStringLiteral("signedInStatus"))->text().isEmpty());
        ModalDriver driver;
        driver.expect("UserManagementDialog", [](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
        // With no accounts at all the user administration opens for nobody signed in. The "nobody"
        // rows of guardedCommands() expect a refusal for the same command, because accounts exist
        // there.
        menuEntry(window, QStringLiteral("Benutzer"), QStringLiteral("Benutzerverwaltung..."))->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(driver.pending(), 0, 3000);
        QVERIFY(prompts->requests.isEmpty());
    }

    void loginAtStartAppliesTheRights()
    {
        makeAccounts();
        // Counts across both windows: 1 after the refusal, 2 after the sign-in, and still 2 after
        // the repeated requireLogin().
        int asked = 0;
        {
            MainWindow window;
            prompts->attach(&window);
            window.context().setLoginPrompt(loginAs(QString(), &asked));
            QVERIFY(!window.accounts().requireLogin()); // refused: the program does not go on
            QCOMPARE(asked, 1);
            QVERIFY(!window.context().users().currentUser());
        }
        MainWindow window;
        prompts->attach(&window);
        window.context().setLoginPrompt(loginAs(QStringLiteral("theke"), &asked));
        // Taken after the refused attempt and after the second window is built, so the difference
        // of one is the entry of this sign-in alone.
        const int before = AuditLogger::instance().entryCount();
        QVERIFY(window.accounts().requireLogin());
        QCOMPARE(window.context().users().currentUser()->username, QStringLiteral("theke"));
        QCOMPARE(AuditLogger::instance().entryCount(), before + 1);
        QVERIFY(!menuEntry(window, QStringLiteral("Bearbeiten"), QStringLiteral("Einstellungen"))->isEnabled());
        QVERIFY(!menuEntry(window, QStringLiteral("Benutzer"), QStringLiteral("Benutzerverwaltung..."))->isEnabled());
        // Logged in already: no second question.
        QVERIFY(window.accounts().requireLogin());
        QCOMPARE(asked, 2);

        // What the model reports is written under the logged-in account.
        Guest guest;
        guest.first_name = QStringLiteral("Hanna");
        guest.last_name = QStringLiteral("Berg");
        QVERIFY(window.dataStore()->guestService().addGuest(guest) > 0);
        const AuditLogEntry made = AuditLogger::instance().allEntries().last();
        QCOMPARE(made.entity, AuditEntity::Guest);
        QCOMPARE(made.username, QStringLiteral("theke"));
    }

    void startReadsTheFileBehindTheSignIn_data()
    {
        QTest::addColumn<QString>("account"); // empty: the sign-in refused
        // When false, the read is expected to begin only inside WindowStart::run(); in both cases
        // it has to be under way when the sign-in is asked for.
        QTest::addColumn<bool>("whileBuilt"); // read from the window's building on, as main() has it
        QTest::newRow("signed in") << QStringLiteral("chefin") << false;
        QTest::newRow("refused") << QString() << false;
        QTest::newRow("signed in, read while the window is built") << QStringLiteral("chefin") << true;
        QTest::newRow("refused, read while the window is built") << QString() << true;
    }

    // The data file is read while the sign-in is open, but nothing of it
    // reaches the window before somebody signed in; a refused sign-in ends
    // the start and leaves the file as it was.
    void startReadsTheFileBehindTheSignIn()
    {
        QFETCH(QString, account);
        QFETCH(bool, whileBuilt);
        makeAccounts();
        DataStore house;
        Room room;
        room.name = QStringLiteral("101");
        house.reference().addRoom(room);
        QVERIFY(JsonPersistence::saveToFile(house, TestSupport::dataFile()));
        // The exact bytes, compared at the end of a refused start, so even a rewrite that merely
        // changed the formatting would show.
        const QByteArray content = TestSupport::readFile(TestSupport::dataFile());
        // Starts at -1, so the later comparison with 0 also proves that the prompt ran.
        int shownWhileAsked = -1;
        bool readingWhileAsked = false;
        {
            MainWindow::Start start;
            start.readAhead = whileBuilt;
            MainWindow window(start);
            QCOMPARE(window.houseFile().isReadingAhead(), whileBuilt);
            QCOMPARE(window.dataStore()->roomList().size(), 0);
            prompts->attach(&window);
            auto *calendar = window.findChild<CalendarView *>();
            const AppContext::LoginPrompt signIn = loginAs(account);
            window.context().setLoginPrompt([&](UserManager &users, QWidget *parent) {
                readingWhileAsked = window.houseFile().isReadingAhead();
                // The read done and reported while the sign-in is still open.
                if (auto *read = window.houseFile().findChild<QFutureWatcherBase *>())
                    read->waitForFinished();
                // Waiting for the future only ends the read itself. The watcher reports it through
                // the event loop, so events have to run before one can say that the result was
                // held back.
                QTest::qWait(50);
                // Adds the rooms in the store to the rows on the calendar, so 0 means that the
                // data reached neither of them.
                shownWhileAsked = int(window.dataStore()->roomList().size()) + calendar->rowCount();
                return signIn(users, parent);
            });
            QCOMPARE(WindowStart::run(window, false), !account.isEmpty());
            QVERIFY(readingWhileAsked);
            QCOMPARE(shownWhileAsked, 0);
            if (!account.isEmpty()) {
                // The rows may arrive after run() has returned, so this waits for the one room of
                // the saved house before looking at the store.
                QTRY_COMPARE(calendar->rowCount(), 1);
                QCOMPARE(window.dataStore()->roomList().first().name, QStringLiteral("101"));
                QVERIFY(window.isDataReady());
            }
        }
        // Checked outside the block, when the window is already destroyed, so anything written
        // while it closed would be noticed too.
        if (account.isEmpty())
            QCOMPARE(TestSupport::readFile(TestSupport::dataFile()), content);
    }

    void realLoginDialogAtStart()
    {
        makeAccounts();
        MainWindow window;
        prompts->attach(&window);
        ModalDriver driver;
        // No login prompt is set here, so requireLogin() has to open the window's own LoginDialog.
        // The expectation comes first because that call does not return before the dialog is done.
        driver.expect("LoginDialog", [](QWidget *w) {
            w->findChild<QLineEdit *>("loginUserName")->setText(QStringLiteral("chefin"));
            w->findChild<QLineEdit *>("loginPassword")->setText(UserPassword);
            for (QPushButton *button : w->findChildren<QPushButton *>())
                if (button->text() == QStringLiteral("Anmelden"))
                    button->click();
        });
        QVERIFY(window.accounts().requireLogin());
        QVERIFY(driver.unexpected.isEmpty());
        QCOMPARE(window.context().users().currentUser()->username, QStringLiteral("chefin"));
    }

    void logoutAsksForTheNextLogin()
    {
        makeAccounts();
        MainWindow window;
        prompts->attach(&window);
        window.context().setLoginPrompt(loginAs(QStringLiteral("chefin")));
        window.show();
        QVERIFY(window.accounts().requireLogin());
        QAction *logout = menuEntry(window, QStringLiteral("Benutzer"), QStringLiteral("Abmelden"));

        // No: still logged in.
        prompts->answers << QMessageBox::No;
        logout->trigger();
        QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Abmelden")});
        QCOMPARE(prompts->lastText(), QStringLiteral("Möchten Sie sich wirklich abmelden?"));
        QCOMPARE(window.context().users().currentUser()->username, QStringLiteral("chefin"));

        // Yes: the next person logs in and gets their own rights.
        window.context().setLoginPrompt(loginAs(QStringLiteral("leitung")));
        prompts->answers << QMessageBox::Yes;
        logout->trigger();
        QCOMPARE(window.context().users().currentUser()->username, QStringLiteral("leitung"));
        QVERIFY(!menuEntry(window, QStringLiteral("Bearbeiten"), QStringLiteral("Einstellungen"))->isEnabled());
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("signedInStatus"))->text(),
                 QStringLiteral("Angemeldet: leitung"));
        const QList<AuditLogEntry> entries = AuditLogger::instance().allEntries();
        // One logout writes two entries in this order: the leaving account's logout, then the next
        // account's login. They are read from the end, so earlier entries do not matter.
        QCOMPARE(entries.at(entries.size() - 2).action, AuditAction::Logout);
        QCOMPARE(entries.at(entries.size() - 2).username, QStringLiteral("chefin"));
        QCOMPARE(entries.last().action, AuditAction::Login);
        QCOMPARE(entries.last().username, QStringLiteral("leitung"));

        // A refused login ends the program.
        window.context().setLoginPrompt(loginAs(QString()));
        prompts->answers << QMessageBox::Yes;
        logout->trigger();
        // A refused sign-in does not bring the previous user back: nobody is signed in, the window
        // is hidden and the status line is empty.
        QVERIFY(!window.context().users().currentUser());
        QVERIFY(!window.isVisible());
        QVERIFY(window.findChild<QLabel *>(QStringLiteral("signedInStatus"))->text().isEmpty());
    }

    // On a shared front-desk computer the next person sees no booking or
    // guest of the last session before signing in.
    void signingOutHidesEveryWindow()
    {
        makeAccounts();
        MainWindow window;
        prompts->attach(&window);
        window.context().setLoginPrompt(loginAs(QStringLiteral("chefin")));
        window.show();
        QVERIFY(window.accounts().requireLogin());
        QWidget *guests = window.findChild<GuestWindows *>()->openGuestManagementWindow(0);
        QVERIFY(guests && guests->isVisible());
        // Becomes null when the window is deleted, which lets the test tell a destroyed guest
        // window from one that is merely hidden.
        QPointer<QWidget> guestWindow = guests;
        auto *dock = window.findChild<QDockWidget *>();
        QVERIFY(dock);
        // A floating dock is a top-level window of its own, so hiding the main window alone would
        // not be proof that the dock is hidden too.
        dock->setFloating(true);
        dock->show();

        QStringList shownAtSignIn;
        bool asked = false;
        // Runs in the middle of the logout, at the moment the next person would be asked.
        // Everything visible is noted before loginAs() creates its dialog, so the list has to be
        // empty, and a failure names the class and title of what was left open.
        window.context().setLoginPrompt([&](UserManager &users, QWidget *parent) {
            asked = true;
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (widget->isVisible())
                    shownAtSignIn << widget->metaObject()->className() + QStringLiteral(" ") + widget->windowTitle();
            return loginAs(QStringLiteral("theke"))(users, parent);
        });
        prompts->answers << QMessageBox::Yes;
        menuEntry(window, QStringLiteral("Benutzer"), QStringLiteral("Abmelden"))->trigger();
        QVERIFY(asked);
        QCOMPARE(shownAtSignIn, QStringList());
        // Waits because the guest window may be deleted through the event loop, after trigger()
        // has returned.
        QTRY_VERIFY(!guestWindow);
        // Signed in again: the main window and its floating dock are back.
        QCOMPARE(window.context().users().currentUser()->username, QStringLiteral("theke"));
        QVERIFY(window.isVisible());
        QVERIFY(dock->isVisible());
    }

private:
    // Made anew in init() and released in cleanup(), so the titles and answers of one case cannot
    // reach the next. Each test attaches it to its own window.
    std::unique_ptr<PromptRecorder> prompts;
};

QUELMONT_TEST_MAIN(TestMainWindowUsers)
#include "TestMainWindowUsers.moc"
