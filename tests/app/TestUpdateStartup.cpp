// The update check of the start-up: off when "updateSettings/auto_check"
// is false; 2000 ms after arming it asks the feed from
// "updateSettings/update_url" and offers a newer version in the dialog;
// the skipped version opens nothing, and only the skip button records.

#include "app/startup.h"
#include "app/updatestartup.h"
#include "onboarding/updatechecker.h"
#include "onboarding_ui/updatedialog.h"
#include "../onboarding/fakeupdatefeed.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

// Each call opens a new QSettings object on the store the start-up uses. Objects with the same
// organisation and application share their values within the process, so what one temporary writes
// is seen by the next call without a sync.
QSettings startupSettings()
{
    return QSettings(Startup::startupSettingsOrganization(), Startup::startupSettingsApplication());
}

// Fills in just the version and a download address on the local machine. The tests that offer it
// press "Später" or the skip button, so the address is there to complete the manifest.
UpdateManifest offered(const QString &version)
{
    UpdateManifest manifest;
    manifest.latest = version;
    manifest.downloadUrl = QStringLiteral("https://127.0.0.1:9/pkg.zip");
    return manifest;
}

// Clicks the buttons whose text matches exactly, at any depth below the dialog. A text that
// matches no button clicks nothing and reports nothing.
void press(UpdateDialog &dialog, const QString &text)
{
    for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
        if (button->text() == text)
            button->click();
    }
}

} // namespace

class TestUpdateStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs before each test function and each data row. Removing the group name deletes the keys
    // below it too, so the version recorded by the "skip" row is gone before the "later" row looks
    // for it.
    void init() { startupSettings().remove(QStringLiteral("updateSettings")); }
    void offIsOff();
    void asksTheFeedAfterTwoSeconds();
    void unreachableFeedShowsNothing();
    void skippedVersionOpensNothing_data();
    void skippedVersionOpensNothing();
    void onlySkipRecords_data();
    void onlySkipRecords();
};

void TestUpdateStartup::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestUpdateStartup::offIsOff()
{
    startupSettings().setValue(QStringLiteral("updateSettings/auto_check"), false);
    QWidget window;
    // Null is how arm() says that no check was scheduled. The other tests leave auto_check unset
    // and still get a checker, so a missing key counts as on.
    QVERIFY(!UpdateStartup::arm(&window, &window));
}

void TestUpdateStartup::asksTheFeedAfterTwoSeconds()
{
    // Declared first and so destroyed last: the server and the signer are both given this folder's
    // path.
    QTemporaryDir folder;
    FakeUpdateFeed::Server server(folder.path());
    FakeUpdateFeed::Signer signer(folder.path());
    // 1.0.1 is one step above the 1.0.0 that the user agent below carries, so the feed offers
    // something newer and a dialog is due.
    const QByteArray manifest = FakeUpdateFeed::manifest("\"1.0.1\"", server.url("/pkg.zip"), QByteArray(64, 'c'), 5,
                                                         QStringLiteral("Neu"));
    server.responses["/feed/version.json"] = {"200 OK", signer.feed(manifest), {}, false};
    startupSettings().setValue(QStringLiteral("updateSettings/update_url"), server.url("/feed/version.json"));

    QWidget window;
    QStringList shown;
    QElapsedTimer clock;
    clock.start();
    UpdateChecker *checker = UpdateStartup::arm(&window, &window, [&shown](UpdateDialog &dialog) {
        shown << dialog.windowTitle();
        press(dialog, QStringLiteral("Später"));
    });
    QVERIFY(checker);
    // Setting these after arm() is early enough: the request goes out after the delay, once the
    // event loop runs, and that first happens in the wait below.
    checker->setTlsConfiguration(server.clientConfiguration());
    checker->setPublicKey(signer.publicKey());
    QVERIFY(QTest::qWaitFor([&server] { return !server.requests.isEmpty(); }, 10000));
    // The clock was started before arm(), so it covers the whole delay. With 2000 ms and 50 ms of
    // timer tolerance, a request seen before 1950 ms fails.
    QVERIFY2(clock.elapsed() >= UpdateStartup::CheckDelayMs - 50, qPrintable(QString::number(clock.elapsed())));
    // A request at the server does not yet mean a dialog: the answer still has to travel back and
    // be checked, hence a second wait.
    QVERIFY(QTest::qWaitFor([&shown] { return !shown.isEmpty(); }, 10000));
    QCOMPARE(server.requests.first().headers.value("user-agent"), QByteArray("QuelmontOstrel/1.0.0 (Windows; UpdateChecker)"));
    QVERIFY(!startupSettings().contains(QStringLiteral("updateSettings/skipped_version")));
}

void TestUpdateStartup::unreachableFeedShowsNothing()
{
    startupSettings().setValue(QStringLiteral("updateSettings/update_url"), QStringLiteral("https://127.0.0.1:1/version.json"));
    QWidget window;
    int opened = 0;
    UpdateChecker *checker = UpdateStartup::arm(&window, &window, [&opened](UpdateDialog &) { ++opened; });
    // The spy is connected before the event loop runs, so the failure cannot slip by. Its 10
    // seconds have to cover the check delay as well as the failing connection.
    QSignalSpy failed(checker, &UpdateChecker::checkFailed);
    QVERIFY(failed.wait(10000));
    QCOMPARE(opened, 0);
}

void TestUpdateStartup::skippedVersionOpensNothing_data()
{
    QTest::addColumn<QString>("skipped");
    QTest::addColumn<int>("dialogs");
    QTest::newRow("skipped") << "1.2.0" << 0;
    // Skipping 1.1.0 must not silence the 1.2.0 on offer; just the version that was skipped stays
    // quiet.
    QTest::newRow("an older one skipped") << "1.1.0" << 1;
}

void TestUpdateStartup::skippedVersionOpensNothing()
{
    QFETCH(QString, skipped);
    QFETCH(int, dialogs);
    int opened = 0;
    // offer() is called directly, without server or timer. The counter is compared right after it
    // returns, so the callback has to run inside the call.
    UpdateStartup::offer(nullptr, offered(QStringLiteral("1.2.0")), skipped, [&opened](UpdateDialog &dialog) {
        ++opened;
        press(dialog, QStringLiteral("Später"));
    });
    QCOMPARE(opened, dialogs);
}

void TestUpdateStartup::onlySkipRecords_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("recorded");
    // The recorded text is the complete version, with the "-rc1" suffix, not just its numbers.
    QTest::newRow("skip") << "Diese Version überspringen" << "1.3.0-rc1";
    QTest::newRow("later") << "Später" << "";
}

void TestUpdateStartup::onlySkipRecords()
{
    QFETCH(QString, button);
    QFETCH(QString, recorded);
    UpdateStartup::offer(nullptr, offered(QStringLiteral("1.3.0-rc1")), QString(),
                         [&button](UpdateDialog &dialog) { press(dialog, button); });
    // Read back through a new settings object as soon as offer() returns, so the button's effect
    // must be stored by then.
    QCOMPARE(startupSettings().value(QStringLiteral("updateSettings/skipped_version")).toString(), recorded);
}

QUELMONT_TEST_MAIN(TestUpdateStartup)
#include "TestUpdateStartup.moc"
