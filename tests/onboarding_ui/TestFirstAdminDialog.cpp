#include "onboarding_ui/firstadmindialog.h"
#include "support/testmain.h"

#include "../booking_ui/promptrecorder.h"
#include "modaldriver.h"

#include "users/usermanager.h"
#include "support/testfiles.h"
#include "support/testappdata.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

namespace {

using TestSupport::appDataDir;

QString usersPath()
{
    return appDataDir() + QStringLiteral("/users.json");
}

using TestSupport::readFile;

const QString Password = QStringLiteral("Seeblick-2025!");

void type(QWidget *dialog, const QString &user, const QString &password, const QString &repeated)
{
    dialog->findChild<QLineEdit *>("adminUserName")->setText(user);
    dialog->findChild<QLineEdit *>("adminPassword")->setText(password);
    dialog->findChild<QLineEdit *>("adminPasswordRepeated")->setText(repeated);
    dialog->findChild<QPushButton *>("adminCreate")->click();
}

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
    void laterCreatesNothing();
    void unreadableUsersFile_data();
    void unreadableUsersFile();
    void nothingOfferedWhenAccountsExist();
};

void TestFirstAdminDialog::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestFirstAdminDialog::init()
{
    TestSupport::clearAppData();
    QDir().mkpath(appDataDir());
}

void TestFirstAdminDialog::refusedInputStaysOpen_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeated");
    QTest::addColumn<QString>("problem");
    QTest::addColumn<QString>("focused");

    QTest::newRow("no user name") << " " << Password << Password
                                  << "Bitte geben Sie einen Benutzernamen ein." << "adminUserName";
    QTest::newRow("short password") << "chefin" << "kurz" << "kurz"
                                    << "Das Passwort muss mindestens 10 Zeichen lang sein." << "adminPassword";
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
    QTimer::singleShot(0, &dialog, [&] { type(&dialog, "chefin", Password, Password); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(users.users().size(), 1);
    QCOMPARE(users.users().first().role, User::Admin);
    QVERIFY(dialog.findChild<QLineEdit *>("adminPassword")->text().isEmpty());
    QVERIFY(!readFile(usersPath()).contains(Password.toUtf8()));
}

void TestFirstAdminDialog::laterCreatesNothing()
{
    UserManager users;
    ModalDriver driver;
    driver.expect("FirstAdminDialog", [](QWidget *dialog) { laterButton(dialog)->click(); });
    QVERIFY(!FirstAdminDialog::offer(users, nullptr));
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

    const QByteArray broken("{ \"users\": [ kaputt");
    {
        QFile file(usersPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(broken);
    }
    UserManager users;
    QWidget window;
    PromptRecorder prompts(&window);
    prompts.answers << QMessageBox::StandardButton(answer);
    ModalDriver driver;
    if (created)
        driver.expect("FirstAdminDialog", [](QWidget *dialog) { type(dialog, "chefin", Password, Password); });

    QCOMPARE(FirstAdminDialog::offer(users, &window), created);
    QCOMPARE(prompts.titles(), QStringList{"Benutzerdatei nicht lesbar"});
    QVERIFY(prompts.lastText().startsWith("Die Benutzerdatei konnte nicht gelesen werden:\n" + usersPath()));
    QCOMPARE(prompts.requests.first().defaultButton, QMessageBox::No);
    QCOMPARE(driver.pending(), 0);
    QVERIFY(driver.unexpected.isEmpty());

    const QStringList aside = QDir(appDataDir()).entryList({"users.json.unreadable-*"}, QDir::Files);
    if (!created) {
        QCOMPARE(readFile(usersPath()), broken);
        QVERIFY(aside.isEmpty());
        return;
    }
    // The unreadable file is kept byte for byte beside the new one.
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readFile(appDataDir() + "/" + aside.first()), broken);
    UserManager again;
    QVERIFY(again.authenticate("chefin", Password));
}

void TestFirstAdminDialog::nothingOfferedWhenAccountsExist()
{
    UserManager users;
    User someone;
    someone.username = QStringLiteral("anna");
    QVERIFY(users.createUser(someone, Password));
    ModalDriver driver;
    QVERIFY(!FirstAdminDialog::offer(users, nullptr));
    QTest::qWait(50);
    QVERIFY(driver.unexpected.isEmpty());
    QCOMPARE(users.users().size(), 1);
}

QUELMONT_TEST_MAIN(TestFirstAdminDialog)
#include "TestFirstAdminDialog.moc"
