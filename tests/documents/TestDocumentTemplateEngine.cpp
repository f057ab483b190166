/*
 * Checks how the engine turns records into documents: it picks a style for the document kind,
 * lists placeholders from the record, booking and guest, and hands both to a document object. The
 * early slots test these pieces alone, with no store behind the engine where the lists depend on
 * the arguments only. buildDocuments then checks that the same pieces arrive in the built
 * documents, and invoiceQrBill follows the sender settings from the store into the invoice. Fixed
 * sample records allow literal dates and amounts, and two small helpers reduce a placeholder list
 * to its keys or to one value.
 */
#include "documents/addressformatter.h"
#include "documents/documenttemplateengine.h"
#include "model/booking.h"
#include "model/datastore.h"
#include "model/documents.h"
#include "model/guest.h"
#include "model/referencedata.h"
#include "support/testmain.h"

#include "documentdates.h"

#include <QTest>

namespace {

// Reduces a list to its keys in order. A type other than "string" adds an entry of its own after
// the key, so one comparison covers order, number and types.
QStringList keys(const QList<DocumentPlaceholder> &list)
{
    QStringList out;
    for (const DocumentPlaceholder &p : list) {
        out << p.key;
        if (p.type != QLatin1String("string"))
            out << QStringLiteral("(type %1)").arg(p.type);
    }
    return out;
}

// Returns the first entry's value. The text for an absent key differs from an empty value, so a
// test can tell a missing [DUE_DATE] from one that is present but blank.
QString value(const QList<DocumentPlaceholder> &list, const char *key)
{
    for (const DocumentPlaceholder &p : list) {
        if (p.key == QLatin1String(key))
            return p.value;
    }
    return QStringLiteral("<missing>");
}

using DocumentDates::today;

// First and last name differ so that both orders can be checked: the placeholder gives "Berg,
// Anna", the salutation "Anna Berg".
Guest sampleGuest()
{
    Guest g;
    g.first_name = QStringLiteral("Anna");
    g.last_name = QStringLiteral("Berg");
    g.email = QStringLiteral("anna@example.org");
    g.phone = QStringLiteral("0171 2345");
    return g;
}

Booking sampleBooking()
{
    Booking b;
    // From 15:00 on the first to 10:00 on the fifth is 3 days and 19 hours. Counting full days of
    // 24 hours would give 3 nights, while the test expects 4, the difference of the calendar
    // dates.
    b.start_date = QDateTime(QDate(2024, 7, 1), QTime(15, 0));
    b.end_date = QDateTime(QDate(2024, 7, 5), QTime(10, 0));
    return b;
}

} // namespace

// Styles per document kind, the placeholder lists, and the small checks
// of the engine.
class TestDocumentTemplateEngine : public QObject
{
    Q_OBJECT

private slots:
    void styleForType_data();
    void styleForType();
    void invoicePlaceholders();
    void otherPlaceholderLists();
    void cleanReference_data();
    void cleanReference();
    void formatAddress();
    void buildDocuments();
    void invoiceQrBill_data();
    void invoiceQrBill();
};

void TestDocumentTemplateEngine::styleForType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("prefix");
    // Invoice, confirmation and reminder each have a fixed prefix that overrides the one in the
    // stored design; only the exact word "offer" keeps the design's.
    QTest::newRow("invoice") << "invoice" << "RE-";
    QTest::newRow("confirmation") << "confirmation" << "BE-";
    QTest::newRow("reminder") << "reminder" << "MA-";
    QTest::newRow("offer keeps the design's") << "offer" << "X-";
    // The type is compared with its case. An unknown type gets the invoice prefix, which is why
    // "Offer" ends up with RE- and not with X-.
    QTest::newRow("capital I is another type") << "Invoice" << "RE-";
    QTest::newRow("Offer is another type") << "Offer" << "RE-";
    QTest::newRow("empty") << "" << "RE-";
}

void TestDocumentTemplateEngine::styleForType()
{
    QFETCH(QString, type);
    QFETCH(QString, prefix);
    DataStore store;
    DocumentDesign design;
    // X- equals none of the fixed prefixes, so the result shows whether it came from the design.
    // The colour shows that the rest of the design reaches the style for each type.
    design.invoice_prefix = QStringLiteral("X-");
    design.primary_color = QStringLiteral("#123456");
    // The design has to be in the store before the engine is asked, because the style is derived
    // from it.
    store.reference().addDocumentTemplate(design);
    const StyleDefaults style = DocumentTemplateEngine(&store).styleForType(type);
    QCOMPARE(style.numberPrefix, prefix);
    QCOMPARE(style.primaryColor, QStringLiteral("#123456"));
}

void TestDocumentTemplateEngine::invoicePlaceholders()
{
    // No store at all: these lists must be made from the arguments alone.
    const DocumentTemplateEngine engine(nullptr);
    Invoice invoice;
    invoice.invoice_number = QStringLiteral("RE-7");
    invoice.issue_date = QDateTime(QDate(2024, 7, 5), QTime(11, 0));
    invoice.setTotalAmount(250.0);
    // Paid is 50 more than the total, so the open amount must stop at 0.00 and not become -50.00.
    invoice.setPaidAmount(300.0);
    const Booking booking = sampleBooking();
    const Guest guest = sampleGuest();

    const auto all = engine.invoicePlaceholders(&invoice, &booking, &guest);
    // The order is part of the check: invoice, booking, guest and, last, the current date. Email
    // and phone appear here but not in the lists for offers and confirmations.
    QCOMPARE(keys(all), QStringList({"[INVOICE_NUMBER]", "[INVOICE_DATE]", "[DUE_DATE]", "[TOTAL_AMOUNT]",
                                     "[PAID_AMOUNT]", "[OPEN_AMOUNT]", "[CHECK_IN]", "[CHECK_OUT]", "[TOTAL_NIGHTS]",
                                     "[GUEST_NAME]", "[GUEST_FIRST_NAME]", "[GUEST_LAST_NAME]", "[GUEST_EMAIL]",
                                     "[GUEST_PHONE]", "[CURRENT_DATE]"}));
    QCOMPARE(value(all, "[INVOICE_DATE]"), QStringLiteral("05.07.2024"));
    // The due date was not set. Its key stays in the list with an empty value.
    QCOMPARE(value(all, "[DUE_DATE]"), QString());
    // Placeholder amounts have a decimal point and no currency, unlike the amounts in the document
    // text, such as "12,50 €".
    QCOMPARE(value(all, "[TOTAL_AMOUNT]"), QStringLiteral("250.00"));
    QCOMPARE(value(all, "[OPEN_AMOUNT]"), QStringLiteral("0.00"));
    QCOMPARE(value(all, "[CHECK_IN]"), QStringLiteral("01.07.2024"));
    QCOMPARE(value(all, "[TOTAL_NIGHTS]"), QStringLiteral("4"));
    QCOMPARE(value(all, "[GUEST_NAME]"), QStringLiteral("Berg, Anna"));
    QCOMPARE(value(all, "[GUEST_PHONE]"), QStringLiteral("0171 2345"));
    QCOMPARE(value(all, "[CURRENT_DATE]"), today());

    // A part payment for the second list: 250 - 100.5 leaves 149.50 open.
    invoice.setPaidAmount(100.5);
    invoice.due_date = QDateTime(QDate(2024, 7, 19), QTime(0, 0));
    const auto invoiceOnly = engine.invoicePlaceholders(&invoice, nullptr, nullptr);
    // A null booking or guest takes its keys out of the list; six invoice keys and the current
    // date remain.
    QCOMPARE(invoiceOnly.size(), 7);
    QCOMPARE(value(invoiceOnly, "[OPEN_AMOUNT]"), QStringLiteral("149.50"));
    QCOMPARE(value(invoiceOnly, "[DUE_DATE]"), QStringLiteral("19.07.2024"));
    // The invoice may be null as well. The guest's keys and the date are still given.
    QCOMPARE(keys(engine.invoicePlaceholders(nullptr, nullptr, &guest)),
             QStringList({"[GUEST_NAME]", "[GUEST_FIRST_NAME]", "[GUEST_LAST_NAME]", "[GUEST_EMAIL]",
                          "[GUEST_PHONE]", "[CURRENT_DATE]"}));
}

void TestDocumentTemplateEngine::otherPlaceholderLists()
{
    const DocumentTemplateEngine engine(nullptr);
    const Booking booking = sampleBooking();
    const Guest guest = sampleGuest();

    // The offer has no dates and must still list [OFFER_DATE] and [VALID_UNTIL], so the keys do
    // not depend on which fields are filled.
    Offer offer;
    offer.offer_number = QStringLiteral("AN-3");
    offer.setTotalAmount(1234.5);
    const auto offerList = engine.offerPlaceholders(&offer, &booking, &guest);
    QCOMPARE(keys(offerList), QStringList({"[OFFER_NUMBER]", "[OFFER_DATE]", "[VALID_UNTIL]", "[TOTAL_AMOUNT]",
                                           "[CHECK_IN]", "[CHECK_OUT]", "[TOTAL_NIGHTS]", "[GUEST_NAME]",
                                           "[GUEST_FIRST_NAME]", "[GUEST_LAST_NAME]", "[CURRENT_DATE]"}));
    QCOMPARE(value(offerList, "[TOTAL_AMOUNT]"), QStringLiteral("1234.50"));
    QCOMPARE(value(offerList, "[VALID_UNTIL]"), QString());

    Confirmation confirmation;
    confirmation.confirmation_number = QStringLiteral("BE-9");
    QCOMPARE(keys(engine.confirmationPlaceholders(&confirmation, nullptr, &guest)),
             QStringList({"[CONFIRMATION_NUMBER]", "[CONFIRMATION_DATE]", "[GUEST_NAME]", "[GUEST_FIRST_NAME]",
                          "[GUEST_LAST_NAME]", "[CURRENT_DATE]"}));
    // With nothing given, the current date is still listed, so the list is not empty.
    QCOMPARE(keys(engine.confirmationPlaceholders(nullptr, nullptr, nullptr)), QStringList({"[CURRENT_DATE]"}));

    Invoice invoice;
    invoice.invoice_number = QStringLiteral("RE-1");
    // Level, open amount and days overdue come from the arguments and not from the invoice, which
    // has no total here. The level 5 is passed on as it is, and 80.456 is rounded to 80.46.
    const auto reminder = engine.reminderPlaceholders(&invoice, nullptr, 5, 80.456, 12);
    QCOMPARE(keys(reminder), QStringList({"[INVOICE_NUMBER]", "[INVOICE_DATE]", "[DUE_DATE]", "[LEVEL]",
                                          "[OPEN_AMOUNT]", "[DAYS_OVERDUE]", "[CURRENT_DATE]"}));
    QCOMPARE(value(reminder, "[LEVEL]"), QStringLiteral("5"));
    QCOMPARE(value(reminder, "[OPEN_AMOUNT]"), QStringLiteral("80.46"));
    QCOMPARE(value(reminder, "[DAYS_OVERDUE]"), QStringLiteral("12"));
}

void TestDocumentTemplateEngine::cleanReference_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cleaned");
    // Only the letters A to Z and digits remain. Lower case is dropped and not converted, so "abc"
    // vanishes instead of becoming "ABC".
    QTest::newRow("separators and lower case go") << "RE-2024/0015 abc" << "RE20240015";
    // Longer text is cut: 40 digits go in and 27 come out.
    QTest::newRow("at most 27") << QString(40, QLatin1Char('7')) << QString(27, QLatin1Char('7'));
    // Umlauts are capital letters too but lie outside A to Z, so a general test for letters or
    // upper case would be wrong here.
    QTest::newRow("umlauts go") << "ÄÖÜ-9" << "9";
}

void TestDocumentTemplateEngine::cleanReference()
{
    QFETCH(QString, text);
    QFETCH(QString, cleaned);
    QCOMPARE(DocumentTemplateEngine::cleanReference(text), cleaned);
}

void TestDocumentTemplateEngine::formatAddress()
{
    // The template has no field for a second street line, yet the address below prints one under
    // the street when it is filled.
    QCOMPARE(AddressFormatter::addressTemplate(QStringLiteral("CH")), QStringLiteral("{street}\n{zip} {city}\n{country}"));
    Guest guest;
    guest.street = QStringLiteral("Hauptstr. 1");
    guest.street2 = QStringLiteral("Hinterhaus");
    guest.zip = QStringLiteral("10115");
    guest.city = QStringLiteral("Berlin");
    // The second argument stands in for a country the guest does not have. Once the guest names
    // one, as below, that country wins.
    QCOMPARE(AddressFormatter::formatAddress(guest, QStringLiteral("Deutschland")),
             QStringLiteral("Hauptstr. 1\nHinterhaus\n10115 Berlin\nDeutschland"));
    guest.country = QStringLiteral("Österreich");
    // An empty second line must leave no blank line in the address.
    guest.street2.clear();
    QCOMPARE(AddressFormatter::formatAddress(guest, QStringLiteral("Deutschland")),
             QStringLiteral("Hauptstr. 1\n10115 Berlin\nÖsterreich"));
    // Without any data the result is empty, not a row of line breaks left over from the template.
    QCOMPARE(AddressFormatter::formatAddress(Guest(), QString()), QString());

    // Braces in a guest's own text are not fields.
    Guest braces;
    // Filling the fields one after the other would put the city into the street and give "Ulmweg
    // 2". All fields have to be filled from the template in one go.
    braces.street = QStringLiteral("{city}weg 2");
    braces.city = QStringLiteral("Ulm");
    QCOMPARE(AddressFormatter::formatAddress(braces, QString()), QStringLiteral("{city}weg 2\n Ulm"));
}

void TestDocumentTemplateEngine::buildDocuments()
{
    // Declared before the engine, which holds only its address, so the store is destroyed after
    // the engine and the documents.
    DataStore store;
    const DocumentTemplateEngine engine(&store);
    Invoice invoice;
    invoice.invoice_number = QStringLiteral("2024-0042");
    const Guest guest = sampleGuest();
    const Booking booking = sampleBooking();
    Offer offer;
    offer.offer_number = QStringLiteral("AN-1");
    Confirmation confirmation;
    confirmation.confirmation_number = QStringLiteral("BE-1");

    const auto invoiceDoc = engine.buildInvoiceDocument(&invoice, &booking, &guest, nullptr, false);
    QCOMPARE(invoiceDoc->style().numberPrefix, QStringLiteral("RE-"));
    // The document must carry the same list, in the same order, that the engine gives when asked
    // directly with the same records.
    QCOMPARE(invoiceDoc->placeholders(), engine.invoicePlaceholders(&invoice, &booking, &guest));
    // The invoice number is printed as stored; the style's prefix is not put in front of it.
    QVERIFY(invoiceDoc->generateContent().contains(QStringLiteral("RE-Nr.:</strong> 2024-0042")));
    QVERIFY(invoiceDoc->generateContent().contains(QStringLiteral("Sehr geehrte/r Anna Berg,")));

    const auto offerDoc = engine.buildOfferDocument(&offer, &booking, &guest, nullptr);
    QCOMPARE(offerDoc->placeholders(), engine.offerPlaceholders(&offer, &booking, &guest));
    QVERIFY(offerDoc->generateContent().contains(QStringLiteral("Angebotsnummer:</strong> AN-1")));

    const auto confirmationDoc = engine.buildConfirmationDocument(&confirmation, &booking, &guest, nullptr);
    QCOMPARE(confirmationDoc->style().numberPrefix, QStringLiteral("BE-"));
    QCOMPARE(confirmationDoc->placeholders(), engine.confirmationPlaceholders(&confirmation, &booking, &guest));
    QVERIFY(confirmationDoc->generateContent().contains(QStringLiteral("<td>Check-in</td><td>01.07.2024</td>")));

    // Two values are kept for level 5: the document limits its own level to 3, while the
    // placeholder still says 5.
    const auto reminderDoc = engine.buildReminderDocument(&invoice, &guest, 5, 12.5, 9);
    QCOMPARE(reminderDoc->style().numberPrefix, QStringLiteral("MA-"));
    QCOMPARE(reminderDoc->level(), 3);
    QCOMPARE(reminderDoc->dataStore(), &store);
    QCOMPARE(value(reminderDoc->placeholders(), "[LEVEL]"), QStringLiteral("5"));
    QVERIFY(reminderDoc->generateContent().contains(QStringLiteral("Tage überfällig:</strong> 9<br>")));
    // The same 12.5 is written in German money format in the text, although the placeholder lists
    // use a decimal point.
    QVERIFY(reminderDoc->generateContent().contains(QStringLiteral("Offener Betrag:</strong> 12,50 €")));
}

void TestDocumentTemplateEngine::invoiceQrBill_data()
{
    // The first two columns are the input; the other two give the expected slip and the creditor's
    // country.
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QVariantMap>("sender");
    QTest::addColumn<bool>("slip");
    QTest::addColumn<QString>("country");

    // A complete sender without a country, its account number grouped with blanks. The variants
    // below copy this map and change one entry each, so a different result can come only from that
    // entry.
    const QVariantMap full{{"qr_iban", "CH93 0076 2011 6238 5295 7"}, {"company", "Hotel Alpenrose"},
                           {"street", "Dorfstrasse 3"}, {"zip", "3920"}, {"city", "Zermatt"}};
    QVariantMap withCountry = full;
    withCountry.insert(QStringLiteral("country"), QStringLiteral("LI"));
    QVariantMap dashes = full;
    dashes.insert(QStringLiteral("qr_iban"), QStringLiteral("CH93-0076-2011-6238-5295-7"));
    QVariantMap wrongDigits = full;
    // Only the check digits differ, 94 instead of 93, so the length and country of the account
    // cannot be the reason for refusing it.
    wrongDigits.insert(QStringLiteral("qr_iban"), QStringLiteral("CH94 0076 2011 6238 5295 7"));
    QVariantMap german = full;
    // The check digits of this number are correct, so it is refused for its country.
    german.insert(QStringLiteral("qr_iban"), QStringLiteral("DE89 3704 0044 0532 0130 00"));
    QTest::newRow("no qr_iban") << true << QVariantMap{{"company", "Hotel"}} << false << "CH";
    QTest::newRow("too short") << true << QVariantMap{{"qr_iban", "CH12 3456"}} << false << "CH";
    QTest::newRow("wrong check digits") << true << wrongDigits << false << "CH";
    QTest::newRow("German account") << true << german << false << "CH";
    // The sender map has no country here, and the creditor must get CH. A country that is given,
    // such as LI in a later row, must not be overwritten.
    QTest::newRow("no country: CH") << true << full << true << "CH";
    QTest::newRow("typed with dashes") << true << dashes << true << "CH";
    QTest::newRow("country kept") << true << withCountry << true << "LI";
    // The sender could have a slip, but it was not requested. The test returns before it looks at
    // the country, so that column stays empty.
    QTest::newRow("not asked") << false << full << false << "";
}

void TestDocumentTemplateEngine::invoiceQrBill()
{
    QFETCH(bool, asked);
    QFETCH(QVariantMap, sender);
    QFETCH(bool, slip);
    QFETCH(QString, country);
    DataStore store;
    // The settings must be stored before the document is built, because the engine takes the
    // creditor from them.
    store.setSettings(ModelData::SenderSettings, sender);
    Invoice invoice;
    invoice.invoice_number = QStringLiteral("RE-7");
    invoice.setTotalAmount(100.0);
    // The engine is a temporary that is gone after this statement, so the document must not depend
    // on it later. The store lives on to the end of the test.
    const auto doc = DocumentTemplateEngine(&store).buildInvoiceDocument(&invoice, nullptr, nullptr, nullptr, asked);
    // Enabled means requested, not possible: with a refused account this stays true, and only the
    // slip is missing from the content.
    QCOMPARE(doc->qrBillEnabled(), asked);
    QCOMPARE(doc->generateContent().contains(QStringLiteral("qr-bill-slip")), slip);
    if (!asked)
        return;
    // The document keeps the account as it was typed, with its blanks or dashes, and even one that
    // is refused. Cleaning it up belongs to making the slip.
    QCOMPARE(doc->qrBillIban(), sender.value(QStringLiteral("qr_iban")).toString());
    const QrBillParty &creditor = doc->qrBillCreditor();
    // A setting that is not there reads as an empty string, so rows with a partial sender expect
    // empty creditor fields.
    QCOMPARE(creditor.name, sender.value(QStringLiteral("company")).toString());
    QCOMPARE(creditor.street, sender.value(QStringLiteral("street")).toString());
    QCOMPARE(creditor.postalCode, sender.value(QStringLiteral("zip")).toString());
    QCOMPARE(creditor.town, sender.value(QStringLiteral("city")).toString());
    QCOMPARE(creditor.country, country);
}

QUELMONT_TEST_MAIN(TestDocumentTemplateEngine)
#include "TestDocumentTemplateEngine.moc"
