/*
 * Tests of the question asked when the settings hold no bank account for invoices: which settings
 * count as an account, and how long an answer holds. An answer outlives the call that got it, so
 * it is forgotten before and after each test; otherwise one "Ja" would silence the question in
 * later tests. A recorder takes the prompts, answers them from a queue or with a fallback, and
 * keeps the requests for checking.
 */
#include "ui/bankdetailscheck.h"
#include "support/testmain.h"

#include "model/datastore.h"
#include "promptrecorder.h"

#include <QTest>
#include <QWidget>

namespace {

// Compared word for word with the prompt, so a new wording has to be entered here too.
const QString Question = QStringLiteral(
    "Für Rechnungen ist keine Bankverbindung hinterlegt. Die Rechnung nennt dann kein Konto für die "
    "Überweisung.\n\nSie können die Bankverbindung unter Einstellungen › Rechnungsoptionen eintragen.\n\n"
    "Trotzdem fortfahren?");

} // namespace

class TestBankDetailsCheck : public QObject
{
    Q_OBJECT

private slots:
    void init() { BankDetailsCheck::forgetAnswer(); }
    void cleanup() { BankDetailsCheck::forgetAnswer(); }
    void present_data();
    void present();
    void yesHoldsForTheRunNoOnlyOnce();
};

void TestBankDetailsCheck::present_data()
{
    QTest::addColumn<QVariantMap>("invoices");
    QTest::addColumn<QString>("qrIban");
    QTest::addColumn<bool>("present");

    const QString details = QStringLiteral("IBAN: DE89 3704 0044 0532 0130 00");
    QTest::newRow("nothing set") << QVariantMap() << QString() << false;
    QTest::newRow("bank details") << QVariantMap{{"bank_details", details}} << QString() << true;
    QTest::newRow("blanks only") << QVariantMap{{"bank_details", " \n "}} << QString() << false;
    // The details are there but switched off for the invoice, which counts as missing.
    QTest::newRow("not shown") << QVariantMap{{"bank_details", details}, {"show_bank_details", false}} << QString()
                               << false;
    // The QR-bill slip carries a Swiss account.
    QTest::newRow("Swiss QR-bill account") << QVariantMap() << "CH93 0076 2011 6238 5295 7" << true;
    // As the QR-bill takes it: the slip and this check agree.
    QTest::newRow("Swiss account typed with dashes") << QVariantMap() << "CH93-0076-2011-6238-5295-7" << true;
    QTest::newRow("Liechtenstein account") << QVariantMap() << "LI21 0881 0000 2324 013A A" << true;
    // Differs from the valid account above only in its check digits, 94 instead of 93.
    QTest::newRow("QR-bill account with a wrong check digit") << QVariantMap() << "CH94 0076 2011 6238 5295 7"
                                                              << false;
    // The same German account counts in bank_details but not in qr_iban.
    QTest::newRow("German account, no slip") << QVariantMap() << "DE89370400440532013000" << false;
}

void TestBankDetailsCheck::present()
{
    QFETCH(QVariantMap, invoices);
    QFETCH(QString, qrIban);
    QFETCH(bool, present);
    DataStore store;
    store.setSettings(ModelData::InvoiceSettings, invoices);
    store.setSettings(ModelData::SenderSettings, {{"qr_iban", qrIban}});
    QCOMPARE(BankDetailsCheck::present(store), present);

    QWidget window;
    PromptRecorder prompts(&window);
    // With No as the answer, confirmMissing() can return true only where it did not ask, so its
    // result has to equal `present`.
    prompts.fallback = QMessageBox::No;
    QCOMPARE(BankDetailsCheck::confirmMissing(&window, &store), present);
    QCOMPARE(prompts.requests.size(), present ? 0 : 1);
}

// Plays one run through with a single recorder, whose count of requests shows which calls asked: 1
// after the "Nein", 2 after the "Ja" and the call that relies on it, 3 once the answer is
// forgotten.
void TestBankDetailsCheck::yesHoldsForTheRunNoOnlyOnce()
{
    DataStore store;
    QWidget window;
    PromptRecorder prompts(&window);

    prompts.answers << QMessageBox::No;
    QVERIFY(!BankDetailsCheck::confirmMissing(&window, &store));
    QCOMPARE(prompts.titles(), QStringList{"Keine Bankverbindung"});
    QCOMPARE(prompts.lastText(), Question);
    QCOMPARE(prompts.requests.first().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(prompts.requests.first().defaultButton, QMessageBox::No);

    // "Nein" was for that time only: asked again, and "Ja" holds from then on.
    prompts.answers << QMessageBox::Yes;
    QVERIFY(BankDetailsCheck::confirmMissing(&window, &store));
    // No second answer was queued for this call; the count of 2 below shows that it did not ask.
    QVERIFY(BankDetailsCheck::confirmMissing(&window, &store));
    QCOMPARE(prompts.requests.size(), 2);

    // A new run asks again; no model, nothing to ask about.
    BankDetailsCheck::forgetAnswer();
    QVERIFY(!BankDetailsCheck::confirmMissing(&window, &store));
    QVERIFY(BankDetailsCheck::confirmMissing(&window, nullptr));
    QCOMPARE(prompts.requests.size(), 3);
}

QUELMONT_TEST_MAIN(TestBankDetailsCheck)
#include "TestBankDetailsCheck.moc"
