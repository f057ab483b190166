/*
 * Drives the user administration dialog by its buttons and compares its table, the store in memory
 * and the users file afterwards. The user form and the message boxes are modal, so a test has to
 * say beforehand what happens in them: fillNextForm() prepares the next form, and a PromptRecorder
 * holds the answers and keeps what was asked. New accounts and new passwords are saved
 * asynchronously, so Admin::settle() must run before their result is checked, while other changes
 * are checked straight after the click. Some tests look at the saving itself: which thread it runs
 * on, and what happens when the dialog is closed meanwhile. The button rows of this dialog and of
 * the audit log are compared too.
 */
#include "support/testmain.h"
#include "users_ui/auditlogdialog.h"
#include "users_ui/usermanagementdialog.h"
#include "users_ui/userformdialog.h"

#include "../masterdata_ui/dialogtesting.h"
#include "../ui/promptrecorder.h"
#include "usersfixture.h"

#include "support/heartbeat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QTableView>
#include <QTest>
#include <QThread>

#include <memory>

using namespace UsersFixture;

namespace {

// 17 characters, above the minimum of 10 that newAccount expects, so it is accepted wherever a
// test is not about the password itself.
const QString Password = QStringLiteral("Sicheres-Passwort");
// The same text is expected for all three refused actions: demoting, deactivating and deleting.
const QString LastAdmin = QStringLiteral(
    "Der letzte aktive Administrator kann nicht gelöscht, deaktiviert oder einer anderen Rolle zugeordnet werden.");

// Shows the dialog and finds its table and buttons. The dialog keeps a pointer to the store, so
// the store has to be declared before this helper and outlive it.
struct Admin {
    explicit Admin(UserManager &users) : dialog(&users)
    {
        dialog.show();
        // Looked up by type alone, without a name, so this relies on the dialog having one table.
        table = dialog.findChild<QTableView *>();
        // The captions contain umlauts, so they are converted as UTF-8, here and in button(), to
        // give equal keys.
        for (const char *text : {"+ Neu", "Bearbeiten", "Löschen", "Entsperren", "Schließen"})
            buttons.insert(QString::fromUtf8(text), buttonWithText(&dialog, QString::fromUtf8(text)));
    }
    // Only the five captions collected in the constructor can be asked for; another one gives a
    // null pointer.
    QPushButton *button(const char *text) const { return buttons.value(QString::fromUtf8(text)); }
    // Column 1 holds the user name, which is compared exactly, including case. A result of -1
    // means the account is not listed, which deleteAccounts uses as its check.
    int rowOf(const QString &userName) const
    {
        for (int row = 0; row < rowCount(); ++row)
            if (at(row, 1).data().toString() == userName)
                return row;
        return -1;
    }
    // The row is searched for on each call, because rows can move whenever the table is refreshed.
    void select(const QString &userName) { table->selectRow(rowOf(userName)); }
    QModelIndex at(int row, int column) const { return table->model()->index(row, column); }
    int rowCount() const { return table->model()->rowCount(); }
    QString cell(const QString &userName, int column) const { return at(rowOf(userName), column).data().toString(); }
    // Until a new account or password is saved.
    void settle() { QVERIFY(QTest::qWaitFor([this] { return !dialog.isWorking(); }, 30000)); }

    UserManagementDialog dialog;
    QTableView *table = nullptr;
    QHash<QString, QPushButton *> buttons;
};

// What a user would type, untouched: blanks stay in, so the trimming is left to the code under
// test. The tests fill it in braces by position, so the order of the fields matters.
struct FormInput {
    QString userName;
    QString displayName;
    QString email;
    int role = -1; // index in the role list; -1 leaves it
    bool active = true;
    QString password;
    QString repeated;
};

// Fills the next user form and presses "Speichern" (or "Abbrechen").
void fillNextForm(QObject *context, const FormInput &input, bool save = true, QStringList *seen = nullptr)
{
    // The callback runs later, when the form opens. It therefore holds its own copy of the input,
    // while `seen` is only a pointer to a list that must still exist at the click.
    onNextModal<UserFormDialog>(context, [input, save, seen](UserFormDialog *form) {
        const auto edit = [form](const char *name) { return form->findChild<QLineEdit *>(QLatin1String(name)); };
        // Recorded before anything is typed, so it shows how the form opens: title, user name,
        // whether the name can be edited, role, and the password field's placeholder.
        if (seen) {
            *seen << form->windowTitle() << edit("formUserName")->text()
                  << (edit("formUserName")->isEnabled() ? QStringLiteral("editable") : QStringLiteral("fixed"))
                  << form->findChild<QComboBox *>("formRole")->currentText()
                  << edit("formPassword")->placeholderText();
        }
        // setText() would also change a disabled field, so the name is skipped where a user could
        // not type it.
        if (edit("formUserName")->isEnabled())
            edit("formUserName")->setText(input.userName);
        // Set even when empty, so an input of {} clears the field. Editing an account has to pass
        // its display name again, or the form counts as incomplete.
        edit("formDisplayName")->setText(input.displayName);
        edit("formEmail")->setText(input.email);
        // The position in the role list, not the value of the enum: newAccount expects index 1 to
        // give Manager, and editAccount expects 3 to give ReadOnly.
        if (input.role >= 0)
            form->findChild<QComboBox *>("formRole")->setCurrentIndex(input.role);
        form->findChild<QCheckBox *>("formActive")->setChecked(input.active);
        edit("formPassword")->setText(input.password);
        edit("formRepeated")->setText(input.repeated);
        // The fields are filled for "Abbrechen" as well, so cancelling is tried on a form that
        // could have been saved.
        buttonWithText(form, save ? QStringLiteral("Speichern") : QStringLiteral("Abbrechen"))->click();
    });
}

// The button row holding `close`, item by item: a stretch, a gap's width,
// or a button's text with "default" or "auto" where it takes Enter.
QStringList buttonRowOf(QWidget *dialog, QPushButton *close)
{
    // This finds nested layouts too, and indexOf() looks only at a layout's direct items, so the
    // match is the innermost row and not the layout around it.
    for (QLayout *row : dialog->findChildren<QLayout *>()) {
        if (row->indexOf(close) < 0)
            continue;
        QStringList items;
        for (int i = 0; i < row->count(); ++i) {
            QLayoutItem *item = row->itemAt(i);
            // A spacer has no widget, and the cast of a null pointer gives null again, so spacers
            // fall through to the other branch. "default" is tested first, so a button that is
            // both is listed once, as "|default".
            if (auto *button = qobject_cast<QPushButton *>(item->widget()))
                items << button->text() + (button->isDefault() ? "|default" : button->autoDefault() ? "|auto" : "");
            else if (item->spacerItem())
                items << (item->sizeHint().width() > 0 ? QString::number(item->sizeHint().width())
                                                       : QStringLiteral("stretch"));
        }
        return items;
    }
    // No layout holds the button. The empty list fails the comparison with the expected row.
    return {};
}

} // namespace

class TestUserManagementDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    // Each data row gets an empty recorder, so no queued answer or recorded message passes from
    // one row to the next.
    void init()
    {
        reset();
        prompts = std::make_unique<PromptRecorder>();
    }
    void cleanup() { prompts.reset(); }

    // The lists' button rows: actions, a gap, then Close, the one button
    // Enter presses.
    void listButtonRows_data()
    {
        QTest::addColumn<bool>("auditLog");
        QTest::addColumn<QStringList>("row");
        QTest::newRow("users") << false
                               << QStringList{"stretch", "+ Neu", "Bearbeiten", "Löschen", "Entsperren", "16",
                                              "Schließen|default"};
        QTest::newRow("audit log") << true
                                   << QStringList{"stretch", "CSV exportieren", "Alte Einträge löschen...", "16",
                                                  "Schließen|default"};
    }
    void listButtonRows()
    {
        QFETCH(bool, auditLog);
        QFETCH(QStringList, row);
        UserManager users;
        // Held by the base class, so one comparison serves both dialogs. Neither has to be shown,
        // because the row is read from the layout.
        std::unique_ptr<QDialog> dialog;
        if (auditLog)
            dialog = std::make_unique<AuditLogDialog>();
        else
            dialog = std::make_unique<UserManagementDialog>(&users);
        QCOMPARE(buttonRowOf(dialog.get(), buttonWithText(dialog.get(), QStringLiteral("Schließen"))), row);
        if (auditLog) {
            // Nor do the filter's buttons.
            for (const char *text : {"Anwenden", "Zurücksetzen"})
                QVERIFY(!buttonWithText(dialog.get(), QString::fromUtf8(text))->autoDefault());
        }
    }

    // The four accounts cover every mix of active or inactive with locked or not, since the status
    // column joins both in one text.
    void tableShowsTheAccounts()
    {
        UserManager users;
        QVERIFY(create(users, QStringLiteral("chefin"), Password, User::Admin));
        const int desk = create(users, QStringLiteral("theke"), Password);
        QVERIFY(create(users, QStringLiteral("aushilfe"), Password, User::ReadOnly, false));
        const int both = create(users, QStringLiteral("alt"), Password, User::Manager, false);
        // Gives chefin a last login to show; theke never signs in and must show "Nie".
        QVERIFY(users.authenticate(QStringLiteral("chefin"), Password));
        for (int id : {desk, both}) {
            // Failures are recorded in the store directly, which also locks an inactive account.
            // The account is looked up in each round, so each call starts from the count the last
            // one left.
            for (int i = 0; i < UserManager::MaxFailedAttempts; ++i)
                users.recordFailedLogin(*users.userById(id));
        }
        Admin admin(users);
        prompts->attach(&admin.dialog);
        QCOMPARE(admin.dialog.windowTitle(), QStringLiteral("Benutzerverwaltung"));
        QCOMPARE(admin.rowCount(), 4);
        QCOMPARE(admin.cell(QStringLiteral("chefin"), 0), QStringLiteral("1"));
        QCOMPARE(admin.cell(QStringLiteral("chefin"), 2), QStringLiteral("Chefin"));
        QCOMPARE(admin.cell(QStringLiteral("chefin"), 3), QStringLiteral("Administrator"));
        QCOMPARE(admin.cell(QStringLiteral("chefin"), 4), QStringLiteral("Aktiv"));
        // The expected text comes from the stored time and not from the clock, so a minute passing
        // during the test does no harm. The first account has the id 1.
        QCOMPARE(admin.cell(QStringLiteral("chefin"), 5),
                 users.userById(1)->lastLogin.toString(QStringLiteral("dd.MM.yyyy hh:mm")));
        QCOMPARE(admin.cell(QStringLiteral("theke"), 3), QStringLiteral("Rezeption"));
        QCOMPARE(admin.cell(QStringLiteral("theke"), 4), QStringLiteral("Aktiv (gesperrt)"));
        QCOMPARE(admin.cell(QStringLiteral("theke"), 5), QStringLiteral("Nie"));
        QCOMPARE(admin.cell(QStringLiteral("aushilfe"), 4), QStringLiteral("Inaktiv"));
        QCOMPARE(admin.cell(QStringLiteral("alt"), 4), QStringLiteral("Inaktiv (gesperrt)"));
        // The table gives its text colour as a brush, from which only the colour is compared.
        const auto colour = [&](const QString &name) {
            return admin.at(admin.rowOf(name), 4).data(Qt::ForegroundRole).value<QBrush>().color();
        };
        QCOMPARE(colour(QStringLiteral("theke")), QColor(QStringLiteral("#E81123")));
        QCOMPARE(colour(QStringLiteral("aushilfe")), QColor(Qt::gray));
        // Being inactive wins over being locked: this account is both and is grey, not red.
        QCOMPARE(colour(QStringLiteral("alt")), QColor(Qt::gray));
    }

    // An account added, renamed or locked elsewhere (a sign-in on the
    // HTTP server, another window) shows in the open dialog at once.
    void changesElsewhereShowAtOnce()
    {
        UserManager users;
        QVERIFY(create(users, QStringLiteral("chefin"), Password, User::Admin));
        Admin admin(users);
        prompts->attach(&admin.dialog);
        QCOMPARE(admin.rowCount(), 1);
        const int desk = create(users, QStringLiteral("theke"), Password);
        QVERIFY(desk > 0);
        // No wait and no event loop in between: the table has to be refreshed before create()
        // returns, and the same goes for the two changes below.
        QCOMPARE(admin.rowCount(), 2);
        // A copy, so the store's own account changes only through updateUser().
        User renamed = *users.userById(desk);
        renamed.displayName = QStringLiteral("Empfang");
        QVERIFY(users.updateUser(renamed));
        QCOMPARE(admin.cell(QStringLiteral("theke"), 2), QStringLiteral("Empfang"));
        for (int i = 0; i < UserManager::MaxFailedAttempts; ++i)
            users.recordFailedLogin(*users.userById(desk));
        QCOMPARE(admin.cell(QStringLiteral("theke"), 4), QStringLiteral("Aktiv (gesperrt)"));
    }

    void selectionAndUnlock()
    {
        UserManager users;
        QVERIFY(create(users, QStringLiteral("chefin"), Password, User::Admin));
        const int desk = create(users, QStringLiteral("theke"), Password);
        for (int i = 0; i < UserManager::MaxFailedAttempts; ++i)
            users.recordFailedLogin(*users.userById(desk));
        Admin admin(users);
        prompts->attach(&admin.dialog);
        for (const char *text : {"Bearbeiten", "Löschen", "Entsperren"})
            QVERIFY(!admin.button(text)->isEnabled());
        admin.select(QStringLiteral("chefin"));
        QVERIFY(admin.button("Bearbeiten")->isEnabled() && admin.button("Löschen")->isEnabled());
        // Unlocking is offered only for a locked account, while editing and deleting need just a
        // selection.
        QVERIFY(!admin.button("Entsperren")->isEnabled());
        admin.select(QStringLiteral("theke"));
        QVERIFY(admin.button("Entsperren")->isEnabled());

        admin.button("Entsperren")->click();
        QVERIFY(!users.isLocked(*users.userById(desk)));
        // A second store reads the file, so this shows that the unlocking was saved. The temporary
        // store lives until the end of the statement, which keeps the pointer into it valid.
        QCOMPARE(UserManager().userById(desk)->failedLoginAttempts, 0);
        QCOMPARE(admin.cell(QStringLiteral("theke"), 4), QStringLiteral("Aktiv"));
        // The refresh drops the selection.
        QVERIFY(admin.table->selectionModel()->selectedIndexes().isEmpty());
        for (const char *text : {"Bearbeiten", "Löschen", "Entsperren"})
            QVERIFY(!admin.button(text)->isEnabled());
    }

    void newAccount_data()
    {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<QString>("warning"); // empty: the account is made
        // The blanks around the name are dropped: the test looks the account up as "neu".
        QTest::newRow("made") << QStringLiteral(" neu ") << QStringLiteral("Neu") << Password << Password << QString();
        // Two blanks count as no display name at all.
        QTest::newRow("no display name") << QStringLiteral("neu") << QStringLiteral("  ") << Password << Password
                                         << QStringLiteral("Benutzername und Anzeigename sind erforderlich.");
        QTest::newRow("passwords differ") << QStringLiteral("neu") << QStringLiteral("Neu") << Password
                                          << QStringLiteral("Sicheres-Passwort!")
                                          << QStringLiteral("Die Passwörter stimmen nicht überein.");
        // Nine characters, one below the minimum, and repeated correctly, so only the length can
        // be at fault.
        QTest::newRow("too short") << QStringLiteral("neu") << QStringLiteral("Neu") << QStringLiteral("kurz-9-ab")
                                   << QStringLiteral("kurz-9-ab")
                                   << QStringLiteral("Das Passwort muss mindestens 10 Zeichen lang sein.");
        // The two fields differ as well, so this row also fixes the order: the missing password is
        // reported before the mismatch.
        QTest::newRow("no password") << QStringLiteral("neu") << QStringLiteral("Neu") << QString()
                                     << QStringLiteral("egal")
                                     << QStringLiteral("Für neue Benutzer ist ein Passwort erforderlich.");
        // Names are unique regardless of case, so "CHEFIN" collides with "chefin". Only the store
        // can tell, after the form has been accepted.
        QTest::newRow("name taken in other case")
            << QStringLiteral("CHEFIN") << QStringLiteral("Chefin 2") << Password << Password
            << QStringLiteral("Benutzer konnte nicht angelegt werden. Möglicherweise existiert der Benutzername bereits.");
    }

    void newAccount()
    {
        QFETCH(QString, userName);
        QFETCH(QString, displayName);
        QFETCH(QString, password);
        QFETCH(QString, repeated);
        QFETCH(QString, warning);
        UserManager users;
        QVERIFY(create(users, QStringLiteral("chefin"), Password, User::Admin));
        Admin admin(users);
        prompts->attach(&admin.dialog);
        QStringList seen;
        // Prepared before the click, because the click opens the modal form and returns only after
        // it is closed.
        fillNextForm(this, {userName, displayName, QStringLiteral(" neu@hotel.test "), 1, true, password, repeated},
                     true, &seen);
        admin.button("+ Neu")->click();
        admin.settle();
        // A new form opens with an empty, editable name and with the reception role already
        // chosen.
        QCOMPARE(seen, (QStringList{QStringLiteral("Neuer Benutzer"), QString(), QStringLiteral("editable"),
                                    QStringLiteral("Rezeption"), QStringLiteral("Passwort")}));

        if (!warning.isEmpty()) {
            QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Fehler")});
            QCOMPARE(prompts->lastText(), warning);
            // After a warning only chefin is left, both in the store and in the table.
            QCOMPARE(users.users().size(), 1);
            QCOMPARE(admin.rowCount(), 1);
            return;
        }
        QVERIFY(prompts->requests.isEmpty());
        const User *made = users.userByName(QStringLiteral("neu"));
        QVERIFY(made);
        QCOMPARE(made->email, QStringLiteral("neu@hotel.test"));
        QCOMPARE(made->role, User::Manager);
        QCOMPARE(admin.cell(QStringLiteral("neu"), 3), QStringLiteral("Manager"));
        // Signing in with the typed password shows that the hash stored belongs to it.
        QVERIFY(users.authenticate(QStringLiteral("neu"), Password));
    }

    void savedOffTheGuiThread_data()
    {
        QTest::addColumn<bool>("newAccount"); // else a new password for "theke"
        QTest::addColumn<bool>("refused");    // the users file cannot be written
        QTest::addColumn<QString>("working");
        QTest::addColumn<QString>("warning");
        // The dialog uses this text for a file that cannot be written as well as for a name
        // already taken, which is why it says only "Möglicherweise".
        const QString notCreated = QStringLiteral(
            "Benutzer konnte nicht angelegt werden. Möglicherweise existiert der Benutzername bereits.");
        const QString notSaved = QStringLiteral("Benutzer konnte nicht gespeichert werden.");
        QTest::newRow("new account") << true << false << QStringLiteral("Konto wird angelegt …") << QString();
        QTest::newRow("new password") << false << false << QStringLiteral("Passwort wird gespeichert …") << QString();
        QTest::newRow("new account, file refused")
            << true << true << QStringLiteral("Konto wird angelegt …") << notCreated;
        QTest::newRow("new password, file refused")
            << false << true << QStringLiteral("Passwort wird gespeichert …") << notSaved;
    }

    // Follows one save from the click to the end: the dialog's busy state, the thread that reports
    // the change, the gaps in this thread's event loop and the result in the store.
    void savedOffTheGuiThread()
    {
        QFETCH(bool, newAccount);
        QFETCH(bool, refused);
        QFETCH(QString, working);
        QFETCH(QString, warning);
        const QString typed = QStringLiteral("Neues-Passwort-1");
        UserManager users;
        QVERIFY(create(users, QStringLiteral("chefin"), Password, User::Admin));
        const int desk = create(users, QStringLiteral("theke"), Password);
        const QString oldHash = users.userById(desk)->passwordHash;
        Admin admin(users);
        prompts->attach(&admin.dialog);
        QVERIFY(QTest::qWaitForWindowExposed(&admin.dialog));
        bool writtenHere = false;
        // A direct connection runs the lambda on the thread that emits the signal, which is what
        // is being asked. A queued one would run it on this thread in each case and make every
        // change look as if it were made here.
        connect(&users, &UserManager::changed, this,
                [&] { writtenHere = writtenHere || QThread::currentThread() == thread(); }, Qt::DirectConnection);
        if (refused) {
            // A folder in the file's place makes every write fail.
            QVERIFY(QFile::remove(usersPath()));
            // Done after the accounts were created, so the store has them in memory and only the
            // save to come can fail.
            QVERIFY(QDir().mkpath(usersPath()));
        }
        if (newAccount) {
            fillNextForm(this, {QStringLiteral("neu"), QStringLiteral("Neu"), {}, 0, true, typed, typed});
        } else {
            admin.select(QStringLiteral("theke"));
            // Only the password: its one write is the one off this thread.
            fillNextForm(this, {{}, QStringLiteral("Theke"), {}, -1, true, typed, typed});
        }
        // From the form's opening to the account saved.
        TestSupport::Heartbeat heartbeat;
        // The form is opened, filled and closed within this click, so the next line already sees
        // the saving in progress.
        admin.button(newAccount ? "+ Neu" : "Bearbeiten")->click();

        QVERIFY(admin.dialog.isWorking());
        auto *status = admin.dialog.findChild<QLabel *>("userStatus");
        QVERIFY(status->isVisible());
        QCOMPARE(status->text(), working);
        for (const char *text : {"+ Neu", "Bearbeiten", "Löschen", "Entsperren"})
            QVERIFY2(!admin.button(text)->isEnabled(), text);
        // Closing stays possible during the save; closedWhileSaving depends on it.
        QVERIFY(admin.button("Schließen")->isEnabled());
        // As with a password check, the work in progress is a child object of the store, so
        // exactly one child means one save.
        QCOMPARE(users.findChildren<AccountChange *>().size(), 1);
        admin.settle();

        QVERIFY(!status->isVisible());
        QVERIFY(admin.button("+ Neu")->isEnabled());
        // The change must not be announced from this thread, apart from whether the save
        // succeeded.
        QVERIFY(!writtenHere);
        QVERIFY2(heartbeat.longestMs < TestSupport::HeartbeatLimitMs,
                 qPrintable(QStringLiteral("longest gap %1 ms").arg(heartbeat.longestMs)));
        if (!warning.isEmpty()) {
            QCOMPARE(prompts->titles(), QStringList{QStringLiteral("Fehler")});
            QCOMPARE(prompts->lastText(), warning);
        } else {
            QVERIFY(prompts->requests.isEmpty());
        }
        if (newAccount) {
            // The pointer is turned into a bool, so that it can be compared with the flag.
            QCOMPARE(bool(users.userByName(QStringLiteral("neu"))), !refused);
            // chefin and theke make two rows, and a successful new account makes three. A refused
            // one must not linger in the table.
            QCOMPARE(admin.rowCount(), refused ? 2 : 3);
        } else {
            // A refused save also leaves the account in memory as it was: the old hash stays and
            // the typed password does not match it.
            QCOMPARE(users.userById(desk)->passwordHash == oldHash, refused);
            QCOMPARE(User::verifyPassword(typed, users.userById(desk)->passwordHash), !refused);
        }
    }

    // Closed while the account is saved: the store still saves it, and the
    // dialog is told nothing.
    void closedWhileSaving()
    {
        UserManager users;
        QVERIFY(create(users, QStringLiteral("chefin"), Password, User::Admin));
        auto admin = std::make_unique<Admin>(users);
        prompts->attach(&admin->dialog);
        // The name is already taken, so this save ends in a refusal, which an open dialog would
        // report in a message box.
        fillNextForm(this, {QStringLiteral("chefin"), QStringLiteral("Doppelt"), {}, 0, true, Password, Password});
        admin->button("+ Neu")->click();
        QVERIFY(admin->dialog.isWorking());
        admin->button("Schließen")->click();
        // Closing counts as accepted in this dialog, since there is nothing to cancel.
        QCOMPARE(admin->dialog.result(), int(QDialog::Accepted));
        QVERIFY(!admin->dialog.isWorking());
        // The dialog has stopped waiting, so the store is watched until its work object is gone.
        QTRY_VERIFY_WITH_TIMEOUT(users.findChildren<AccountChange *>().isEmpty(), 30000);
        QCoreApplication::processEvents();
        // The refusal of the taken name is not shown by a closed dialog.
        QVERIFY(prompts->requests.isEmpty());

        // Deleted while a new account is saved.
        fillNextForm(this, {QStringLiteral("neu"), QStringLiteral("Neu"), {}, 0, true, Password, Password});
        // The dialog was only closed, not deleted, so the same one can be shown and used again.
        admin->dialog.show();
        admin->button("+ Neu")->click();
        QVERIFY(admin->dialog.isWorking());
        // Deletes the dialog while its save is running. The store outlives it and has to finish
        // alone.
        admin.reset();
        QTRY_VERIFY_WITH_TIMEOUT(users.findChildren<AccountChange *>().isEmpty(), 30000);
        QCoreApplication::processEvents();
        // The account was made although the dialog that asked for it is gone.
        QVERIFY(users.userByName(QStringLiteral("neu")));
        QVERIFY(prompts->requests.isEmpty());
    }

    void cancelledFormChangesNothing()
    {
        UserManager users;
        QVERIFY(create(users, QStringLiteral("chefin"), Password, User::Admin));
        const QByteArray before = readFile(usersPath());
        Admin admin(users);
        prompts->attach(&admin.dialog);
        fillNextForm(this, {QStringLiteral("neu"), QStringLiteral("Neu"), {}, 0, true, Password, Password}, false);
        admin.button("+ Neu")->click();
        // Compared byte by byte, so a changed file would show even if the list of accounts stayed
        // the same.
        QCOMPARE(readFile(usersPath()), before);
        QCOMPARE(users.users().size(), 1);
    }

    void editAccount_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<bool>("newPassword");
        QTest::newRow("both empty") << QString() << QString() << false;
        // An empty password means unchanged, so a repetition without one is ignored and not
        // reported as a mismatch.
        QTest::newRow("only the repetition") << QString() << QStringLiteral("Anderes-Passwort") << false;
        QTest::newRow("new password") << QStringLiteral("Anderes-Passwort") << QStringLiteral("Anderes-Passwort") << true;
    }

    void editAccount()
    {
        QFETCH(QString, password);
        QFETCH(QString, repeated);
        QFETCH(bool, newPassword);
        UserManager users;
        QVERIFY(create(users, QStringLiteral("chefin"), Password, User::Admin));
        const int desk = create(users, QStringLiteral("theke"), Password);
        Admin admin(users);
        prompts->attach(&admin.dialog);
        admin.select(QStringLiteral("theke"));
        QStringList seen;
        // The name field is fixed here, so "ignoriert" is never typed. Role, state and display
        // name all change together.
        fillNextForm(this, {QStringLiteral("ignoriert"), QStringLiteral("Theke Früh"), QStringLiteral("t@h.test"), 3,
                            false, password, repeated},
                     true, &seen);
        admin.button("Bearbeiten")->click();
        admin.settle();
        // Editing opens with the account's own name and role, and the placeholder says that an
        // empty password keeps the old one.
        QCOMPARE(seen, (QStringList{QStringLiteral("Benutzer bearbeiten"), QStringLiteral("theke"),
                                    QStringLiteral("fixed"), QStringLiteral("Rezeption"),
                                    QStringLiteral("Leer = unverändert")}));
        QVERIFY(prompts->requests.isEmpty());

        // As saved in the file.
        UserManager reread;
        // The pointer leads into `reread`, a named variable, so it stays valid for all the checks
        // below.
        const User *stored = reread.userById(desk);
        QVERIFY(stored);
        QCOMPARE(stored->username, QStringLiteral("theke"));
        QCOMPARE(stored->displayName, QStringLiteral("Theke Früh"));
        QCOMPARE(stored->role, User::ReadOnly);
        QVERIFY(!stored->isActive);
        QCOMPARE(admin.cell(QStringLiteral("theke"), 4), QStringLiteral("Inaktiv"));
        // Exactly one of the two passwords must match: the old one when none was typed, the new
        // one otherwise.
        QCOMPARE(User::verifyPassword(Password, stored->passwordHash), !newPassword);
        QCOMPARE(User::verifyPassword(QStringLiteral("Anderes-Passwort"), stored->passwordHash), newPassword);
    }

    void lastAdministratorStays_data()
    {
        QTest::addColumn<QString>("action"); // demote, deactivate, delete
        QTest::addColumn<bool>("secondAdmin");
        // Each action is tried twice: refused for the only administrator, and allowed beside a
        // second one.
        for (const char *action : {"demote", "deactivate", "delete"}) {
            QTest::newRow(action) << QString::fromLatin1(action) << false;
            QTest::newRow(QByteArray(action) + " beside a second admin") << QString::fromLatin1(action) << true;
        }
    }

    void lastAdministratorStays()
    {
        QFETCH(QString, action);
        QFETCH(bool, secondAdmin);
        UserManager users;
        const int chefin = create(users, QStringLiteral("chefin"), Password, User::Admin);
        // The other account is always there and active; only its role decides whether chefin is
        // the last administrator.
        const int other = create(users, QStringLiteral("vertretung"), Password,
                                 secondAdmin ? User::Admin : User::Manager);
        // The logged-in account is not exempt.
        users.setCurrentUserId(other);
        Admin admin(users);
        prompts->attach(&admin.dialog);
        admin.select(QStringLiteral("chefin"));
        prompts->answers << QMessageBox::Yes;
        if (action == QLatin1String("delete")) {
            admin.button("Löschen")->click();
        } else {
            // One change at a time: "demote" picks role 1 and stays active, "deactivate" keeps
            // role 0 and clears the check box. Otherwise it would not be clear which change was
            // refused.
            fillNextForm(this, {{}, QStringLiteral("Chefin"), {}, action == QLatin1String("demote") ? 1 : 0,
                                action != QLatin1String("deactivate"), {}, {}});
            // No password is typed, so nothing is saved in the background and the result can be
            // checked at once.
            admin.button("Bearbeiten")->click();
        }
        const User *stored = users.userById(chefin);
        // After a deletion the pointer is null, so `unchanged` is false for all three actions when
        // they go through.
        const bool unchanged = stored && stored->role == User::Admin && stored->isActive;
        QCOMPARE(unchanged, !secondAdmin);
        if (!secondAdmin) {
            QCOMPARE(prompts->lastText(), LastAdmin);
            QCOMPARE(admin.rowCount(), 2);
        } else {
            QVERIFY(!prompts->titles().contains(QStringLiteral("Fehler")));
        }
    }

    void deleteAccounts()
    {
        UserManager users;
        const int chefin = create(users, QStringLiteral("chefin"), Password, User::Admin);
        // With a second administrator the rule about the last one does not apply, so the refusal
        // further down can only be about deleting oneself.
        QVERIFY(create(users, QStringLiteral("zweite"), Password, User::Admin));
        QVERIFY(create(users, QStringLiteral("theke"), Password));
        users.setCurrentUserId(chefin);
        Admin admin(users);
        prompts->attach(&admin.dialog);

        // No keeps the account; the question names it.
        admin.select(QStringLiteral("theke"));
        prompts->answers << QMessageBox::No;
        admin.button("Löschen")->click();
        QCOMPARE(prompts->requests.last().title, QStringLiteral("Benutzer löschen"));
        QCOMPARE(prompts->lastText(), QStringLiteral("Möchten Sie den Benutzer \"theke\" wirklich löschen?"));
        QCOMPARE(admin.rowCount(), 3);

        // The row is still selected after No, so the button can be pressed again without selecting
        // it anew.
        prompts->answers << QMessageBox::Yes;
        admin.button("Löschen")->click();
        QCOMPARE(admin.rowOf(QStringLiteral("theke")), -1);
        // Read from the file by a new store: the deletion was saved.
        QVERIFY(!UserManager().userByName(QStringLiteral("theke")));

        // Oneself: refused by the store, told by the dialog.
        admin.select(QStringLiteral("chefin"));
        prompts->answers << QMessageBox::Yes;
        admin.button("Löschen")->click();
        QCOMPARE(prompts->lastText(), QStringLiteral("Benutzer konnte nicht gelöscht werden. Möglicherweise "
                                                     "versuchen Sie, sich selbst zu löschen."));
        QVERIFY(users.userById(chefin));

        admin.button("Schließen")->click();
        QCOMPARE(admin.dialog.result(), int(QDialog::Accepted));
    }

    // Saves one password through a new account and one through an edit, then searches the users
    // file for either of them with a tool that shares no code with ours.
    void usersFileHoldsOnlyCurrentHashes()
    {
        UserManager users;
        QVERIFY(create(users, QStringLiteral("chefin"), Password, User::Admin));
        Admin admin(users);
        prompts->attach(&admin.dialog);
        const QStringList typed = {QStringLiteral("Rezeption-tovel-1"), QStringLiteral("Manager-Geheim-2")};
        fillNextForm(this, {QStringLiteral("theke"), QStringLiteral("Theke"), {}, 2, true, typed[0], typed[0]});
        admin.button("+ Neu")->click();
        // The buttons are disabled while a save runs, so the next edit has to wait for this one.
        admin.settle();
        admin.select(QStringLiteral("chefin"));
        // Role 0 keeps chefin an administrator. She is the only one, so any other role would be
        // refused.
        fillNextForm(this, {{}, QStringLiteral("Chefin"), {}, 0, true, typed[1], typed[1]});
        admin.button("Bearbeiten")->click();
        admin.settle();
        // This also guards the last check: jq's `all` is true for an empty list, so the accounts
        // must be known to be there.
        QCOMPARE(users.users().size(), 2);

        // jq, not our reader: every text in the file, then the hashes.
        const QString strings = runTool(QStringLiteral("jq"), {QStringLiteral("-r"), QStringLiteral(".. | strings"),
                                                              usersPath()});
        // Shows that jq did read the file. With empty output the searches below would pass without
        // proving anything.
        QVERIFY2(strings.contains(QStringLiteral("theke")), qPrintable(strings));
        QVERIFY(!strings.contains(QStringLiteral("tovel"), Qt::CaseInsensitive));
        // All three passwords are searched for as plain text, in base64 and in lower-case hex,
        // where "Sicheres-Passwort" would begin with 53696368.
        for (const QString &password : typed + QStringList{Password}) {
            QVERIFY(!strings.contains(password));
            QVERIFY(!strings.contains(QString::fromLatin1(password.toUtf8().toBase64())));
            QVERIFY(!strings.contains(QString::fromLatin1(password.toUtf8().toHex())));
        }
        // Starts at -1, so an exit code that was never filled in does not pass for success.
        int exitCode = -1;
        // `all` joins the test of every hash into one true or false, and "-e" turns a false result
        // into a non-zero exit code.
        const QString hashes = runTool(
            QStringLiteral("jq"),
            {QStringLiteral("-e"), QStringLiteral("[.users[].passwordHash | startswith(\"$argon2id$v=19$\")] | all"),
             usersPath()},
            30000, &exitCode);
        QCOMPARE(hashes.trimmed(), QStringLiteral("true"));
        QCOMPARE(exitCode, 0);
    }

private:
    // Made new in init() and dropped in cleanup(), so it exists only while a test runs.
    std::unique_ptr<PromptRecorder> prompts;
};

QUELMONT_TEST_MAIN(TestUserManagementDialog)
#include "TestUserManagementDialog.moc"
