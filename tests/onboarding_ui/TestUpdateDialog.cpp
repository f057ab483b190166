// The "Update verfügbar" dialog: its texts, the skip and later buttons,
// the download button without an address, and the boxes after a download.

#include "onboarding_ui/updatedialog.h"
#include "../booking_ui/promptrecorder.h"
#include "support/testbuttons.h"
#include "support/testmain.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QTest>

namespace {

// Builds an offer that differs only in what a test passes in. The default address is plain http,
// and failedDownloadOffersTheBrowser() relies on that: with https the refusal it expects would not
// come.
UpdateManifest offered(const QString &changelog = QStringLiteral("Schnellere Suche"),
                       const QString &url = QStringLiteral("http://127.0.0.1:9/pkg.zip"))
{
    UpdateManifest manifest;
    manifest.latest = QStringLiteral("1.2.0-beta");
    manifest.downloadUrl = url;
    manifest.changelog = changelog;
    // Has the 32 bytes of a raw SHA-256 digest, not the 64 characters of its hex form.
    manifest.sha256 = QByteArray(32, 'a');
    manifest.size = 10;
    return manifest;
}

using TestSupport::buttonWithText;

} // namespace

// Each test builds its own dialog and shows it without exec(), so the clicks run straight through
// and result() can be read afterwards. Where boxes are expected, the recorder is declared before
// the dialog and therefore outlives it.
class TestUpdateDialog : public QObject
{
    Q_OBJECT

private slots:
    void showsTheOffer_data();
    void showsTheOffer();
    void skipAndLater_data();
    void skipAndLater();
    void downloadWithoutAddressOnlyWarns();
    void failedDownloadOffersTheBrowser_data();
    void failedDownloadOffersTheBrowser();
    void finishedDownloadSaysWhatWasDone();
};

void TestUpdateDialog::showsTheOffer_data()
{
    QTest::addColumn<QString>("changelog");
    QTest::addColumn<QString>("shown");
    QTest::newRow("changes") << "Schnellere Suche" << "Schnellere Suche";
    // An offer without a changelog must still say something in the text field, instead of leaving
    // it blank.
    QTest::newRow("none") << "" << "Keine Details verfügbar.";
}

void TestUpdateDialog::showsTheOffer()
{
    QFETCH(QString, changelog);
    QFETCH(QString, shown);
    UpdateDialog dialog(offered(changelog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Update verfügbar"));
    QStringList labels;
    // All label texts are collected first, so the check for the version does not depend on where
    // its label sits in the layout.
    for (QLabel *label : dialog.findChildren<QLabel *>())
        labels << label->text();
    QVERIFY(labels.contains(QStringLiteral("Neue Version: <b>1.2.0-beta</b>")));
    QCOMPARE(dialog.findChild<QGroupBox *>()->title(), QStringLiteral("Änderungen"));
    QCOMPARE(dialog.findChild<QTextEdit *>()->toPlainText(), shown);
    QVERIFY(dialog.findChild<QTextEdit *>()->isReadOnly());
    QVERIFY(buttonWithText(dialog, QStringLiteral("Herunterladen & Installieren"))->isDefault());
}

void TestUpdateDialog::skipAndLater_data()
{
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("skip");
    QTest::newRow("skip") << "Diese Version überspringen" << true;
    QTest::newRow("later") << "Später" << false;
    // An empty button text stands for closing the window itself.
    QTest::newRow("close") << "" << false;
}

void TestUpdateDialog::skipAndLater()
{
    QFETCH(QString, press);
    QFETCH(bool, skip);
    UpdateDialog dialog(offered());
    dialog.show();
    if (press.isEmpty())
        dialog.close();
    else
        buttonWithText(dialog, press)->click();
    // All three ways out reject the dialog, so the result alone does not tell a skipped version
    // from a postponed one. The caller needs skipRequested() for that, and skippedVersion() is
    // filled only together with it.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.skipRequested(), skip);
    QCOMPARE(dialog.skippedVersion(), skip ? QStringLiteral("1.2.0-beta") : QString());
}

void TestUpdateDialog::downloadWithoutAddressOnlyWarns()
{
    PromptRecorder prompts;
    // The second argument is the address. It is left empty, while the rest of the offer stays
    // complete.
    UpdateDialog dialog(offered(QString(), QString()));
    prompts.attach(&dialog);
    dialog.show();
    buttonWithText(dialog, QStringLiteral("Herunterladen & Installieren"))->click();
    QCOMPARE(prompts.titles(), QStringList{"Download nicht möglich"});
    QCOMPARE(prompts.lastText(),
             QStringLiteral("Es ist keine Download-URL verfügbar. Bitte besuchen Sie die Website manuell."));
    // The missing address has to be noticed before a downloader is created. The dialog stays open,
    // so skip and later can still be chosen.
    QVERIFY(!dialog.downloader());
    QVERIFY(dialog.isVisible());
}

void TestUpdateDialog::failedDownloadOffersTheBrowser_data()
{
    QTest::addColumn<int>("answer");
    // The number of addresses expected at the opener: one after Yes, none after No.
    QTest::addColumn<int>("opened");
    QTest::newRow("yes") << int(QMessageBox::Yes) << 1;
    QTest::newRow("no") << int(QMessageBox::No) << 0;
}

void TestUpdateDialog::failedDownloadOffersTheBrowser()
{
    QFETCH(int, answer);
    QFETCH(int, opened);
    PromptRecorder prompts;
    prompts.answers = {QMessageBox::StandardButton(answer)};
    UpdateDialog dialog(offered());
    prompts.attach(&dialog);
    QList<QUrl> urls;
    // Replaces the real opener, so a test run starts no browser and the address can be compared.
    dialog.setUrlOpener([&urls](const QUrl &url) { urls << url; });
    dialog.show();
    // A plain http address is refused before any request: a real failure.
    buttonWithText(dialog, QStringLiteral("Herunterladen & Installieren"))->click();
    // Waits until the failure has brought up its box, as it may be reported only after the click
    // has returned. The wait gives up after its time limit, and the test then fails here.
    QVERIFY(QTest::qWaitFor([&prompts] { return !prompts.requests.isEmpty(); }));
    QCOMPARE(prompts.titles(), QStringList{"Download fehlgeschlagen"});
    QCOMPARE(prompts.lastText(), QStringLiteral("Das Update konnte nicht heruntergeladen werden:\n"
                                                "Die Download-Adresse muss https verwenden.\n\n"
                                                "Möchten Sie die Download-Seite im Browser öffnen?"));
    QCOMPARE(urls.size(), opened);
    if (opened)
        QCOMPARE(urls.first(), QUrl(QStringLiteral("http://127.0.0.1:9/pkg.zip")));
    // The dialog stays open after either answer, so a failed download does not count as a decision
    // about the update.
    QVERIFY(dialog.isVisible());
}

void TestUpdateDialog::finishedDownloadSaysWhatWasDone()
{
    PromptRecorder prompts;
    UpdateDialog dialog(offered());
    prompts.attach(&dialog);
    dialog.show();
    // Reports a successful download directly to the dialog, with no error text. This reaches the
    // closing message without any transfer or unpacking.
    dialog.onDownloadFinished(true, QString());
    QCOMPARE(prompts.titles(), QStringList{"Update bereit"});
    QVERIFY(prompts.lastText().startsWith(QStringLiteral("Version 1.2.0-beta wurde heruntergeladen, geprüft und entpackt")));
    // No restart is offered: nothing applies the files yet.
    QVERIFY(!prompts.lastText().contains(QStringLiteral("neu starten")));
    // With Ok as its only button the box just informs. The dialog is accepted afterwards without a
    // further choice.
    QCOMPARE(prompts.requests.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

QUELMONT_TEST_MAIN(TestUpdateDialog)
#include "TestUpdateDialog.moc"
