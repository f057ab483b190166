// The first start end to end: welcome dialog, first administrator and
// quick-start wizard on a real main window, with the files checked by
// outside tools (jq, python3).

#include "app/firststart.h"
#include "support/testmain.h"

#include "../booking_ui/promptrecorder.h"
#include "../onboarding_ui/modaldriver.h"
#include "../onboarding_ui/wizardfill.h"

#include "app/appcontext.h"
#include "app/mainwindow.h"
#include "model/datastore.h"
#include "onboarding/firststartflags.h"
#include "onboarding_ui/firstadmindialog.h"
#include "onboarding_ui/welcomedialog.h"
#include "ui/paymentform.h"
#include "users/usermanager.h"
#include "support/testfiles.h"
#include "support/testbuttons.h"
#include "support/testappdata.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTest>

namespace {

using TestSupport::appDataDir;
using TestSupport::dataFile;

QString usersFile()
{
    return appDataDir() + QStringLiteral("/users.json");
}

using TestSupport::readFile;
using TestSupport::writeFile;

// The jq filter in emptyStartWritesTheWizardsHouse() searches the users file for the beginning of
// this text. Change both together, or that search finds nothing whatever the file holds.
const QString Password = QStringLiteral("Seeblick-2025!");

// The tool must be there: without it the check fails, it never skips.
void runTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    // Puts the tool's error output into what readAll() returns, so the failure message shows why a
    // filter or script failed.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    // A failed QVERIFY leaves only this helper. The test is marked as failed, but its caller goes
    // on with the next line.
    QVERIFY2(tool.waitForStarted(), qPrintable(program + QStringLiteral(" is not installed")));
    QVERIFY(tool.waitForFinished(60000));
    QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
             qPrintable(program + QStringLiteral(": ") + QString::fromUtf8(tool.readAll())));
}

// With -e, jq exits with a failure code when the last result is false or null. That turns the
// filter's truth into the exit code runTool() checks.
void jqHolds(const QString &filter, const QString &path)
{
    runTool(QStringLiteral("jq"), {QStringLiteral("-e"), filter, path});
}

using TestSupport::buttonWithText;

// Queues the answer to the welcome dialog, so it has to be called before the code that opens it. A
// null card leaves the dialog's own selection alone. The lambda copies only the pointer, so the
// card's characters must live until the dialog has been answered.
void welcome(ModalDriver &driver, const char *card, const QString &button)
{
    driver.expect("WelcomeDialog", [card, button](QWidget *dialog) {
        // A QFrame has no click(), so a mouse press and release are sent near its top left corner.
        if (card)
            QTest::mouseClick(dialog->findChild<QFrame *>(QStringLiteral("optionCard_") + QLatin1String(card)),
                              Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        buttonWithText(dialog, button)->click();
    });
}

// Without create the dialog is put off through its own button, which leaves the program without an
// account.
void firstAdmin(ModalDriver &driver, bool create)
{
    driver.expect("FirstAdminDialog", [create](QWidget *dialog) {
        if (!create) {
            buttonWithText(dialog, QStringLiteral("Später"))->click();
            return;
        }
        dialog->findChild<QLineEdit *>("adminUserName")->setText(QStringLiteral("chefin"));
        dialog->findChild<QLineEdit *>("adminPassword")->setText(Password);
        dialog->findChild<QLineEdit *>("adminPasswordRepeated")->setText(Password);
        dialog->findChild<QPushButton *>("adminCreate")->click();
    });
}

// Queues one visit to the wizard, either filled in and finished or abandoned late.
void wizard(ModalDriver &driver, bool complete)
{
    driver.expect("QuickStartWizard", [complete](QWidget *dialog) {
        if (complete) {
            WizardFill::fillAndFinish(dialog);
            return;
        }
        // Fills the pages as far as the booking, steps back once and only then skips. The wizard
        // therefore holds real input when it is dropped, which a skip on the first page would not
        // show.
        WizardFill::fillToBooking(dialog, WizardInput());
        buttonWithText(dialog, QStringLiteral("Zurück"))->click();
        buttonWithText(dialog, QStringLiteral("Überspringen"))->click();
    });
}

// The wizard left at once from its first page.
void wizardSkipped(ModalDriver &driver)
{
    driver.expect("QuickStartWizard", [](QWidget *dialog) {
        buttonWithText(dialog, QStringLiteral("Überspringen"))->click();
    });
}

// What the payment forms offer, the chosen one marked.
QStringList offeredMethods(const DataStore *store)
{
    // Reads the real selection box instead of the store's list, so the order and the preselected
    // entry are covered as well. The result looks like "Bar*", "EC-Karte", "Überweisung".
    PaymentMethodBox box(store);
    QStringList methods;
    for (int i = 0; i < box.count(); ++i)
        methods << box.itemText(i) + (i == box.currentIndex() ? QStringLiteral("*") : QString());
    return methods;
}

// QSettings cannot be copied; returning it by value works because the object is built directly in
// the caller's place.
QSettings startScope()
{
    return QSettings(FirstStartFlags::settingsOrganization(), FirstStartFlags::settingsApplication());
}

} // namespace

// Each test starts from an empty data folder and cleared start flags, then plays one way through
// the first start. A ModalDriver gets the expected dialogs queued before the call that opens them;
// afterwards pending() must be 0 and unexpected empty, so a missing dialog fails as much as an
// extra one. Files are read only after waitForPendingSaves().
class TestFirstStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void emptyStartWritesTheWizardsHouse();
    void firstAdministratorIsSignedIn_data();
    void firstAdministratorIsSignedIn();
    void demoStartKeepsTheEnteredProperty();
    void skippedWelcomeLeadsToTheFirstRunWizard();
    void cancelledWizardChangesNothing();
    void wholeFirstStartShowsEachDialogOnce_data();
    void wholeFirstStartShowsEachDialogOnce();
    void unreadableFilesAreNeverOverwritten();

private:
    // Made anew for each test and attached to each main window the test creates. Answers to its
    // prompts have to be added before the prompt comes up.
    std::unique_ptr<PromptRecorder> m_prompts;
};

void TestFirstStart::initTestCase()
{
    // Sends the standard paths to Qt's test locations, away from a user's real data. This has to
    // come before anything asks for the data folder.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setApplicationName(QStringLiteral("Quelmont"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quelmont"));
}

void TestFirstStart::init()
{
    // Clearing comes first, then the folder is made again, because a test may write its own files
    // there before any window exists.
    TestSupport::clearAppData();
    QDir().mkpath(appDataDir());
    // The start flags live in the settings and not in the data folder, so clearing the folder
    // alone would leave the welcome marked as done by the test before.
    QSettings scope(FirstStartFlags::settingsOrganization(), FirstStartFlags::settingsApplication());
    scope.clear();
    m_prompts = std::make_unique<PromptRecorder>();
}

void TestFirstStart::cleanup()
{
    m_prompts.reset();
}

// The inner block ends the first window before the files are read and a second window starts on
// them. Eleven ids are given out: one property, two room types, three rooms, a guest, a booking
// and three payment methods, so the next one is 12.
void TestFirstStart::emptyStartWritesTheWizardsHouse()
{
    QVERIFY(WelcomeDialog::isFirstStart());
    {
        MainWindow window;
        m_prompts->attach(&window);
        ModalDriver driver;
        // Queued in the order the start shows them: welcome, administrator, wizard.
        welcome(driver, nullptr, QStringLiteral("Starten")); // no card: the empty start
        firstAdmin(driver, true);
        wizard(driver, true);
        // The result is true here because the wizard was finished within the call; the tests that
        // skip the wizard expect false.
        QVERIFY(FirstStart::run(window));
        QCOMPARE(driver.pending(), 0);
        QVERIFY(driver.unexpected.isEmpty());
        window.waitForPendingSaves();
        QCOMPARE(window.context().users().currentUser()->username, QStringLiteral("chefin"));
    }

    // Ids in the order of the adds, the booking past them, 99.00 € a night
    // from 15:00 to 11:00.
    jqHolds(QStringLiteral("[.properties[].id] == [1] and [.room_types[].id] == [2,3]"
                           " and [.rooms[].id] == [4,5,6] and all(.rooms[]; .property_id == 1)"
                           " and [.guests[].id] == [7] and [.bookings[].id] == [8] and .next_id == 12"
                           " and [.payment_methods[] | [.id, .name]] == [[9,\"Bar\"],[10,\"EC-Karte\"],[11,\"Überweisung\"]]"
                           " and (.bookings[0].price_per_night | tonumber * 100 | round) == 9900"
                           " and (.bookings[0].start_date | endswith(\"T15:00:00\"))"
                           " and (.bookings[0].end_date | endswith(\"T11:00:00\"))"
                           " and .bookings[0].room_id == 5 and .bookings[0].guest_id == 7"
                           " and .properties[0].name == \"Hotel Seeblick\""),
            dataFile());
    // One administrator with a hash of the current form, the password nowhere.
    jqHolds(QStringLiteral("(.users | length) == 1 and .users[0].role == \"admin\""
                           " and .users[0].username == \"chefin\""
                           " and (.users[0].passwordHash | startswith(\"$argon2id$v=19$\"))"
                           " and ([.. | strings | select(contains(\"Seeblick-2025\"))] | length) == 0"),
            usersFile());
    // Python reads the settings file independently of QSettings. read() returns the files it could
    // open, so a missing file trips the first assert, and optionxform = str keeps the keys' case
    // so that their exact spelling is checked.
    const QString ini = startScope().fileName();
    runTool(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import configparser, sys\n"
                            "c = configparser.ConfigParser()\n"
                            "c.optionxform = str\n"
                            "assert c.read(sys.argv[1]), 'no INI file'\n"
                            "g = c['General']\n"
                            "assert g.get('firstStartDone') == 'true', dict(g)\n"
                            "assert g.get('quickStartDone') == 'true', dict(g)\n"),
             ini});

    // The next start shows neither dialog and loads the file.
    QVERIFY(!WelcomeDialog::isFirstStart());
    MainWindow next;
    m_prompts->attach(&next);
    ModalDriver driver;
    // An account exists by now, so the offer must return false. Nothing is queued in the driver,
    // and a dialog that did open would be listed in unexpected.
    QVERIFY(!FirstAdminDialog::offer(next.context().users(), &next));
    next.initializeData();
    // Polls instead of comparing once, so the rooms may also arrive after initializeData() has
    // returned.
    QTRY_COMPARE(next.dataStore()->roomCount(), 3);
    QVERIFY(driver.unexpected.isEmpty());
}

// The account dialog follows the welcome dialog whichever button closes it, and both ways must end
// signed in.
void TestFirstStart::firstAdministratorIsSignedIn_data()
{
    QTest::addColumn<QString>("welcomeButton");
    QTest::newRow("welcome accepted") << QStringLiteral("Starten");
    QTest::newRow("welcome skipped") << QStringLiteral("Überspringen");
}

// Made in the first-start dialog, the administrator works on without a
// login, and the status line names the account from then on.
void TestFirstStart::firstAdministratorIsSignedIn()
{
    QFETCH(QString, welcomeButton);
    MainWindow window;
    m_prompts->attach(&window);
    auto *line = window.findChild<QLabel *>(QStringLiteral("signedInStatus"));
    QVERIFY(line);
    // isVisible() would also depend on the window being shown; isHidden() asks about the label
    // alone.
    QVERIFY(line->isHidden());
    ModalDriver driver;
    welcome(driver, nullptr, welcomeButton);
    firstAdmin(driver, true);
    // After a skipped welcome the wizard does not belong to FirstStart::run(); it comes up later,
    // in initializeData(), which this test does not call.
    if (welcomeButton == QStringLiteral("Starten"))
        wizard(driver, true);
    // The result is left unchecked because it differs between the two rows.
    FirstStart::run(window);
    QCOMPARE(driver.pending(), 0);
    QVERIFY(driver.unexpected.isEmpty());
    QCOMPARE(window.context().users().currentUser()->username, QStringLiteral("chefin"));
    QVERIFY(!line->isHidden());
    QCOMPARE(line->text(), QStringLiteral("Angemeldet: Administrator"));
    QCOMPARE(line->toolTip(), QStringLiteral("Rolle: Administrator"));
    // Lets the saves finish, so that none is still open when the window goes and the next init()
    // clears the folder.
    window.waitForPendingSaves();
}

// The demo house brings 5 rooms, 8 guests and 12 bookings. The finished wizard changes only the
// property: its own 3 rooms and 1 booking, seen after an empty start, must not be added, and no
// second property may appear.
void TestFirstStart::demoStartKeepsTheEnteredProperty()
{
    {
        MainWindow window;
        m_prompts->attach(&window);
        ModalDriver driver;
        welcome(driver, "demo", QStringLiteral("Starten"));
        firstAdmin(driver, true);
        wizard(driver, true);
        QVERIFY(FirstStart::run(window));
        QVERIFY(driver.unexpected.isEmpty());
        window.waitForPendingSaves();
    }
    jqHolds(QStringLiteral("(.rooms | length) == 5 and (.guests | length) == 8 and (.bookings | length) == 12"
                           " and (.properties | length) == 1"
                           " and .properties[0].name == \"Hotel Seeblick\" and .properties[0].street == \"Uferweg 3\""
                           " and .properties[0].zip == \"82211\" and .properties[0].city == \"Herrsching\""
                           " and .properties[0].timezone == \"Europe/Vienna\""),
            dataFile());
    QVERIFY(FirstStartFlags::isQuickStartDone());
}

void TestFirstStart::skippedWelcomeLeadsToTheFirstRunWizard()
{
    MainWindow window;
    m_prompts->attach(&window);
    {
        ModalDriver driver;
        // The demo card is chosen and then skipped, so the choice must have no effect: there is no
        // file afterwards, and the wizard later produces 3 rooms instead of the demo's 5.
        welcome(driver, "demo", QStringLiteral("Überspringen"));
        firstAdmin(driver, false);
        QVERIFY(!FirstStart::run(window));
        QCOMPARE(driver.pending(), 0);
        QVERIFY(driver.unexpected.isEmpty());
    }
    QVERIFY(!WelcomeDialog::isFirstStart());
    // Asks for the key itself, since isQuickStartDone() could not tell an absent flag from one
    // stored as false. An untouched flag is what lets the wizard come up below.
    QVERIFY(!startScope().contains(QStringLiteral("quickStartDone")));
    QVERIFY(!QFile::exists(dataFile()));
    QVERIFY(!QFile::exists(usersFile())); // put off: no account, no file

    // The data initialisation finds no file and runs the wizard itself.
    ModalDriver driver;
    wizard(driver, true);
    // The wizard runs inside this call, so the driver can be checked right after it.
    window.initializeData();
    QCOMPARE(driver.pending(), 0);
    QVERIFY(driver.unexpected.isEmpty());
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Erstkonfiguration abgeschlossen"));
    QVERIFY(FirstStartFlags::isQuickStartDone());
    window.waitForPendingSaves();
    jqHolds(QStringLiteral("(.rooms | length) == 3 and (.bookings | length) == 1"), dataFile());
}

void TestFirstStart::cancelledWizardChangesNothing()
{
    MainWindow window;
    m_prompts->attach(&window);
    // Taken before any dialog opens, to show that the dropped input used up no ids.
    const ModelData before = window.dataStore()->snapshot();
    {
        ModalDriver driver;
        welcome(driver, nullptr, QStringLiteral("Starten"));
        firstAdmin(driver, false);
        wizard(driver, false);
        QVERIFY(!FirstStart::run(window));
        QCOMPARE(driver.pending(), 0);
    }
    QCOMPARE(window.dataStore()->nextId(), before.next_id);
    QVERIFY(window.dataStore()->properties().isEmpty());
    QVERIFY(window.dataStore()->roomTypes().isEmpty());
    QVERIFY(!QFile::exists(dataFile()));
    QVERIFY(!FirstStartFlags::isQuickStartDone());
    // The two flags are separate: the welcome counts as done although the quick start does not.
    QVERIFY(!WelcomeDialog::isFirstStart());

    // The first-run handling does not offer the skipped wizard again: the
    // question follows, and the empty start writes nothing either.
    ModalDriver driver;
    // Yes accepts starting without a data file. Only this box is queued, so a wizard coming up
    // again would land in unexpected.
    driver.expectBox(QMessageBox::Yes);
    window.initializeData();
    QCOMPARE(driver.pending(), 0);
    QVERIFY(driver.unexpected.isEmpty());
    QVERIFY(driver.boxes.first().startsWith(QStringLiteral("Daten laden: Keine Datendatei gefunden.")));
    QCOMPARE(window.dataStore()->properties().size(), 1); // the default property
    QCOMPARE(window.dataStore()->roomCount(), 0);
    // Waiting first makes the next check mean something: a save still under way could create the
    // file after it.
    window.waitForPendingSaves();
    QVERIFY(!QFile::exists(dataFile()));
}

// setUp tells whether the wizard is finished, question whether the box about the missing data file
// must appear. The counts show where the data came from: 5 and 12 from the demo, 3 and 1 from the
// wizard, 0 and 0 from neither. The question belongs to those last rows alone, because in the
// others there is already a house.
void TestFirstStart::wholeFirstStartShowsEachDialogOnce_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("welcomeButton");
    QTest::addColumn<bool>("setUp");
    QTest::addColumn<bool>("question");
    QTest::addColumn<int>("rooms");
    QTest::addColumn<int>("bookings");
    const QString start = QStringLiteral("Starten");
    const QString skip = QStringLiteral("Überspringen");
    QTest::newRow("demo, set-up skipped") << "demo" << start << false << false << 5 << 12;
    QTest::newRow("demo, set up") << "demo" << start << true << false << 5 << 12;
    QTest::newRow("empty, set-up skipped") << QString() << start << false << true << 0 << 0;
    QTest::newRow("empty, set up") << QString() << start << true << false << 3 << 1;
    // Skipping the welcome discards the demo card, so the wizard's 3 rooms and 1 booking remain.
    QTest::newRow("welcome skipped, set up") << "demo" << skip << true << false << 3 << 1;
    QTest::newRow("welcome skipped, set-up skipped") << "demo" << skip << false << true << 0 << 0;
}

// The order of the program's start: the first-start dialogs, then the
// data start, which finds the file they wrote or asks.
void TestFirstStart::wholeFirstStartShowsEachDialogOnce()
{
    QFETCH(QString, card);
    QFETCH(QString, welcomeButton);
    QFETCH(bool, setUp);
    QFETCH(bool, question);
    QFETCH(int, rooms);
    QFETCH(int, bookings);
    // Keeps the characters alive for the pointer that welcome() stores; a temporary inside the
    // call would be gone before the dialog opens.
    const QByteArray cardName = card.toLatin1();
    {
        MainWindow window;
        m_prompts->attach(&window);
        ModalDriver driver;
        welcome(driver, card.isEmpty() ? nullptr : cardName.constData(), welcomeButton);
        firstAdmin(driver, false);
        if (setUp)
            wizard(driver, true);
        else
            wizardSkipped(driver);
        // Queued last, as the box follows the skipped wizard.
        if (question)
            driver.expectBox(QMessageBox::Yes);
        // The wizard appears in this call after an accepted welcome and in the next one after a
        // skipped one. The driver is therefore checked only after both, and the result is not
        // used.
        FirstStart::run(window);
        window.initializeData();
        QCOMPARE(driver.pending(), 0);
        QVERIFY2(driver.unexpected.isEmpty(), qPrintable(driver.unexpected.join(QStringLiteral(", "))));
        QCOMPARE(window.dataStore()->roomCount(), rooms);
        QCOMPARE(int(window.dataStore()->bookingList().size()), bookings);
        QCOMPARE(FirstStartFlags::isQuickStartDone(), setUp);
        // Every way in offers the house's payment methods at once.
        QCOMPARE(offeredMethods(window.dataStore()),
                 (QStringList{QStringLiteral("Bar*"), QStringLiteral("EC-Karte"), QStringLiteral("Überweisung")}));
        window.waitForPendingSaves();
    }
    // A start without rooms writes no file, so there is nothing for a second start to load.
    if (rooms == 0) {
        QVERIFY(!QFile::exists(dataFile()));
        return;
    }
    jqHolds(QStringLiteral("(.rooms | length) == %1 and (.bookings | length) == %2").arg(rooms).arg(bookings),
            dataFile());
    // The next start loads that file and asks nothing.
    MainWindow next;
    m_prompts->attach(&next);
    ModalDriver driver;
    // The driver has no expectations, so a welcome, a wizard or a question here would count as
    // unexpected.
    next.initializeData();
    QTRY_COMPARE(next.dataStore()->roomCount(), rooms);
    QVERIFY(driver.unexpected.isEmpty());
}

void TestFirstStart::unreadableFilesAreNeverOverwritten()
{
    const QByteArray brokenData("{ kaputt");
    const QByteArray brokenUsers("{ \"users\": [ ");
    // Both files are cut-off JSON, written before the window exists so that the whole start meets
    // them.
    writeFile(dataFile(), brokenData);
    writeFile(usersFile(), brokenUsers);
    {
        MainWindow window;
        m_prompts->attach(&window);
        ModalDriver driver;
        welcome(driver, nullptr, QStringLiteral("Starten"));
        // No administrator dialog is queued: with an unreadable users file a prompt takes its
        // place, and the dialog would be reported as unexpected.
        wizard(driver, true);
        // The wizard's model would replace the data file: the user keeps it
        // as a copy instead.
        driver.expectBox(QMessageBox::No);
        // This question reaches the prompt recorder, while the one about the data file is a
        // message box for the driver. Each needs its answer in its own place before run().
        m_prompts->answers << QMessageBox::No; // keep the users file as it is
        QVERIFY(FirstStart::run(window));
        QCOMPARE(driver.pending(), 0);
        QVERIFY(driver.unexpected.isEmpty());
        QCOMPARE(m_prompts->titles(), QStringList{"Benutzerdatei nicht lesbar"});
        QVERIFY(driver.boxes.first().startsWith(QStringLiteral("Vorhandene Daten: ")));
        window.waitForPendingSaves();
        // The window must accept being closed, with no further question holding it open.
        QVERIFY(window.close());
    }
    // Compared byte for byte, so even a rewrite that only tidied the file would fail.
    QCOMPARE(readFile(usersFile()), brokenUsers);
    // The end of the copy's name varies, hence the pattern. Exactly one copy must exist and hold
    // the old bytes, while the usual data file now has the wizard's three rooms.
    const QStringList aside = QDir(appDataDir()).entryList({"quelmon_data.json.unreadable-*"}, QDir::Files);
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readFile(appDataDir() + "/" + aside.first()), brokenData);
    jqHolds(QStringLiteral("(.rooms | length) == 3"), dataFile());
}

QUELMONT_TEST_MAIN(TestFirstStart)
#include "TestFirstStart.moc"
