/*
 * Checks the HTML of payment reminders at two depths. Most tests fill a ReminderDocumentTemplate
 * through its setters and look at the body alone, where the level picks the title and the wording.
 * One test goes through DocumentTemplateEngine, which adds the sender and the bank account from
 * the settings in the store. Invoice and guest are passed by address, so they must outlive the
 * rendering, and changes to them show in the next render.
 */
#include "documents/documenttemplateengine.h"
#include "documents/reminderdocumenttemplate.h"
#include "lindenhof.h"
#include "model/datastore.h"
#include "model/documents.h"
#include "model/guest.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// Carries no amount: the open sum reaches the letter separately, through setOpenAmount() or as an
// argument of buildReminderDocument(). Issue and due date lie 14 days apart.
Invoice invoice()
{
    Invoice i;
    i.invoice_number = QStringLiteral("2024-0042");
    i.issue_date = QDateTime(QDate(2024, 7, 10), QTime(9, 0));
    i.due_date = QDateTime(QDate(2024, 7, 24), QTime(9, 0));
    return i;
}

} // namespace

// The reminder body at its three levels.
class TestReminderDocumentTemplate : public QObject
{
    Q_OBJECT

private slots:
    void levelIsHeld_data();
    void levelIsHeld();
    void wholeBody();
    void levelTexts_data();
    void levelTexts();
    void infoLines();
    void letterNamesSenderAndAccount();
};

// A letter asking for money says who asks and where the money goes, in
// the guest's own salutation when the card has one.
void TestReminderDocumentTemplate::letterNamesSenderAndAccount()
{
    DataStore store;
    store.setSettings(ModelData::SenderSettings, Lindenhof::sender());
    // The angle brackets show that the account text is escaped like other stored text.
    store.setSettings(ModelData::InvoiceSettings, {{"bank_details", "IBAN: DE89 <3704>"}});
    Guest guest = Lindenhof::claraVogt();
    // An individual salutation replaces the "Sehr geehrte/r" form that wholeBody() expects for a
    // guest without one.
    guest.individual_salutation = QStringLiteral("Liebe Clara & Co");
    const Invoice open = invoice();
    // At level 2 the amount 1234.5 appears in German notation, with a point for thousands and two
    // decimals: 1.234,50 €.
    const auto doc = DocumentTemplateEngine(&store).buildReminderDocument(&open, &guest, 2, 1234.5, 9);
    const QString html = doc->generateHtml();
    for (const char *item : {"<div class='sender-address'>Hotel Lindenhof GmbH<br>Am Markt 5<br>79098 Freiburg<br>",
                             "<p>Liebe Clara &amp; Co,</p>", "Betrag in Höhe von 1.234,50 € ist nun fällig",
                             "<strong>Bankverbindung:</strong></p>IBAN: DE89 &lt;3704&gt;"})
        QVERIFY2(html.contains(QString::fromUtf8(item)), item);

    // Without an account to name, no empty heading.
    store.setSettings(ModelData::InvoiceSettings, {{"bank_details", "IBAN: DE89"}, {"show_bank_details", false}});
    // The account text is still stored at this point; show_bank_details set to false is enough to
    // drop the heading.
    QVERIFY(!DocumentTemplateEngine(&store).buildReminderDocument(&open, &guest, 2, 1.0, 9)->generateHtml().contains(
        QStringLiteral("Bankverbindung")));
}

// Levels run from 1 to 3, and a value outside moves to the nearer end: -4 becomes 1 and 7 becomes
// 3.
void TestReminderDocumentTemplate::levelIsHeld_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("level");
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("-4") << -4 << 1;
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("7") << 7 << 3;
}

void TestReminderDocumentTemplate::levelIsHeld()
{
    QFETCH(int, set);
    QFETCH(int, level);
    ReminderDocumentTemplate doc{StyleDefaults()};
    // A new template already stands at level 1, before any setter is called.
    QCOMPARE(doc.level(), 1);
    doc.setLevel(set);
    QCOMPARE(doc.level(), level);
}

// Compares the complete level 1 body, so the order of the blocks is fixed here as well as their
// text. A deliberate change of wording or markup has to be made in this string too.
void TestReminderDocumentTemplate::wholeBody()
{
    const Invoice i = invoice();
    Guest guest;
    guest.first_name = QStringLiteral("Anna");
    guest.last_name = QStringLiteral("Berg & Co");
    guest.street = QStringLiteral("Hauptstr. 1");
    guest.zip = QStringLiteral("10115");
    guest.city = QStringLiteral("Berlin");
    guest.country = QStringLiteral("Schweiz");
    ReminderDocumentTemplate doc{StyleDefaults()};
    // Without an invoice the body is empty.
    QCOMPARE(doc.generateContent(), QString());
    doc.setInvoice(&i);
    doc.setGuest(&guest);
    // A zero amount is still written out as 0,00 €, both in the sentence and in the payment
    // section.
    doc.setOpenAmount(0.0);
    QCOMPARE(doc.generateContent(),
             QStringLiteral("<div class='reminder-header'>1. Zahlungserinnerung</div><div class='address'><p>Anna Berg "
                            "&amp; Co<br>Hauptstr. 1<br>10115 Berlin<br>Schweiz<br></p></div><div class='doc-info'><p><strong>"
                            "Rechnungsnr.:</strong> 2024-0042<br><strong>Rechnungsdatum:</strong> 10.07.2024<br>"
                            "<strong>Fälligkeitsdatum:</strong> 24.07.2024<br></p></div><div class='salutation'><p>"
                            "Sehr geehrte/r Anna Berg &amp; Co,</p></div><div class='intro-text'><p>bezugnehmend auf "
                            "unsere Rechnung Nr. 2024-0042 vom 10.07.2024 erinnern wir Sie freundlich an den offenen "
                            "Betrag von 0,00 €.</p><p>Sollten Sie die Zahlung bereits veranlasst haben, betrachten Sie "
                            "diese Erinnerung bitte als gegenstandslos.</p></div><div class='payment-section'><p>"
                            "<strong>Offener Betrag:</strong> 0,00 €</p></div>"));
}

void TestReminderDocumentTemplate::levelTexts_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("2") << 2 << "2. Zahlungserinnerung (Mahnung)"
                       << "Der offene Betrag in Höhe von 150,00 € ist nun fällig.";
    // The invoice number itself contains %2. Were the values filled in one after another, a later
    // value would replace that marker inside the number; the expected text demands that it
    // survives, with just the angle brackets escaped.
    QTest::newRow("3") << 3 << "3. Zahlungserinnerung (Letzte Mahnung)"
                       << "trotz zweier Zahlungserinnerungen haben wir bislang keinen Zahlungseingang für die Rechnung "
                          "Nr. %2&lt;x&gt; vom 10.07.2024 erhalten.";
}

void TestReminderDocumentTemplate::levelTexts()
{
    QFETCH(int, level);
    QFETCH(QString, title);
    QFETCH(QString, text);
    Invoice i = invoice();
    if (level == 3)
        i.invoice_number = QStringLiteral("%2<x>"); // a marker in the number stays as typed
    ReminderDocumentTemplate doc{StyleDefaults()};
    doc.setInvoice(&i);
    doc.setLevel(level);
    doc.setOpenAmount(150.0);
    const QString body = doc.generateContent();
    QVERIFY(body.startsWith(QStringLiteral("<div class='reminder-header'>") + title + QStringLiteral("</div>")));
    QVERIFY2(body.contains(text), qPrintable(body));
    // No guest is set, so the letter falls back to the neutral salutation and leaves out the
    // address block.
    QVERIFY(body.contains(QStringLiteral("<p>Sehr geehrte Damen und Herren,</p>")));
    QVERIFY(!body.contains(QStringLiteral("class='address'")));
}

void TestReminderDocumentTemplate::infoLines()
{
    Invoice i = invoice();
    ReminderDocumentTemplate doc{StyleDefaults()};
    doc.setInvoice(&i);
    // Zero days overdue drops the line altogether, while 12 adds it as the last one of the info
    // block.
    doc.setDaysOverdue(0);
    QVERIFY(!doc.generateContent().contains(QStringLiteral("Tage überfällig")));
    doc.setDaysOverdue(12);
    QVERIFY(doc.generateContent().contains(QStringLiteral("<strong>Tage überfällig:</strong> 12<br></p></div>")));
    // A missing due date is printed as "unbekannt" instead of dropping its line. The template
    // still points at this invoice, so no second setInvoice() is needed.
    i.due_date = QDateTime();
    QVERIFY(doc.generateContent().contains(QStringLiteral("<strong>Fälligkeitsdatum:</strong> unbekannt<br>")));
}

QUELMONT_TEST_MAIN(TestReminderDocumentTemplate)
#include "TestReminderDocumentTemplate.moc"
