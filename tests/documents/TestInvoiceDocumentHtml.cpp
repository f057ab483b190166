/*
 * Checks the invoice page made from stored records, from the VAT breakdown and the escaping to the
 * text that a PDF reader finds. A fixture fills a data store with a guest, a booking and a sender;
 * its invoice() adds an invoice and returns the id, and its html() loads the records for that id
 * and generates the page. Each test that needs records makes its own fixture, so nothing carries
 * over between tests. The last test sends one invoice down two paths, as an unsaved draft and as a
 * stored record, and expects the same addresses from both.
 */
#include "documents/documentprinter.h"
#include "documents/invoicedocumenthtml.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/invoiceservice.h"
#include "support/testmain.h"

#include "pdftools.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

struct InvoiceHtmlFixture {
    DataStore store;
    int bookingId = 0;

    InvoiceHtmlFixture()
    {
        Guest guest;
        // The names contain markup and an ampersand on purpose, so each page made from this
        // fixture also shows whether record texts are escaped.
        guest.first_name = QStringLiteral("Anna <b>");
        guest.last_name = QStringLiteral("Berg & Söhne");
        guest.country = QStringLiteral("Österreich");
        store.guestService().addGuest(guest);
        Booking booking;
        // The booking refers to the guest by id, so the guest has to be added first.
        booking.guest_id = guest.id;
        // Two nights at 100 € make 200 € at 7 %, the same as the room position in MixedRates.
        booking.start_date = QDateTime(QDate(2025, 3, 1), QTime(15, 0));
        booking.end_date = QDateTime(QDate(2025, 3, 3), QTime(10, 0));
        booking.setPricePerNight(100.0);
        booking.vat_rate = 7.0;
        bookingId = store.bookingService().addBooking(booking);
        store.setSettings(ModelData::SenderSettings, {{"company", "Zur <Linde>"}});
    }

    // The total is passed on its own and not summed from the positions, because a down payment
    // asks for less than the positions are worth.
    int invoice(const QList<InvoicePosition> &positions, double total, bool downPayment = false)
    {
        Invoice invoice;
        invoice.booking_id = bookingId;
        invoice.invoice_number = QStringLiteral("7/2025");
        invoice.issue_date = QDateTime(QDate(2025, 3, 3), QTime(0, 0));
        invoice.positions = positions;
        invoice.setTotalAmount(total);
        invoice.is_down_payment = downPayment;
        return store.invoicing().addInvoice(invoice);
    }

    QString html(int invoiceId)
    {
        InvoiceDocumentHtml::Records records = InvoiceDocumentHtml::load(&store, invoiceId);
        // Set after loading, so the page is made in its light form whatever load() has chosen.
        records.dark = false;
        return InvoiceDocumentHtml::generate(records);
    }
};

// Gross amounts: 2 x 100 € at 7 % and 50 € at 19 % make a total of 250 €. The tests below derive
// their expected net and VAT amounts from these.
const QList<InvoicePosition> MixedRates{InvoicePosition(QStringLiteral("Zimmer"), 200.0, 7.0, 2, 100.0),
                                        InvoicePosition(QStringLiteral("Sauna"), 50.0, 19.0, 1)};

} // namespace

// The invoice document: what it says per VAT rate, that record texts stay
// text, and what a PDF reader finds in it.
class TestInvoiceDocumentHtml : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test and sends the standard paths to test locations, so the
    // user's own settings and data are not touched.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void stripRtf_data();
    void stripRtf();
    void ratesAndEscaping();
    void downPaymentIsSplitPerRate();
    void pdfShowsTheTotal();
    void withoutInvoiceNothing();
    void countryLineDraftAndStored_data();
    void countryLineDraftAndStored();
};

void TestInvoiceDocumentHtml::stripRtf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain");
    QTest::newRow("header up to uc0") << "{\\rtf1\\ansi\\uc0 Zur Linde\\par Hauptstrasse 1}" << "Zur LindeHauptstrasse 1";
    // The braces and the control words go, each together with the blank that ends it.
    QTest::newRow("no uc0") << "{\\rtf1\\ansi Hallo}" << "Hallo";
    QTest::newRow("plain") << "  Zur Linde  " << "Zur Linde";
    // A backslash followed by letters counts as a control word even in text without an RTF header,
    // so "\temp" is removed.
    QTest::newRow("path") << "C:\\temp" << "C:";
    QTest::newRow("escaped char") << "M\\'fcller" << "M'fcller";
    QTest::newRow("unicode escape") << "A\\u252 B" << "AB";
}

void TestInvoiceDocumentHtml::stripRtf()
{
    QFETCH(QString, text);
    // QTEST compares with the column "plain" of the current row, so that column needs no QFETCH.
    QTEST(InvoiceDocumentHtml::stripRtf(text), "plain");
}

void TestInvoiceDocumentHtml::ratesAndEscaping()
{
    InvoiceHtmlFixture f;
    const QString html = f.html(f.invoice(MixedRates, 250.0));
    // Each row carries its own rate, and the breakdown states the VAT per rate.
    QVERIFY(html.contains(QStringLiteral("<td class='col-vat'>7 %</td><td class='col-total'>200,00 €</td>")));
    QVERIFY(html.contains(QStringLiteral("<td class='col-vat'>19 %</td><td class='col-total'>50,00 €</td>")));
    QVERIFY(html.contains(QStringLiteral("<td class='col-desc'>7 %</td><td class='col-price'>186,92 €</td><td class='col-price'>13,08 €</td><td class='col-total'>200,00 €</td>")));
    QVERIFY(html.contains(QStringLiteral("<td class='col-desc'>19 %</td><td class='col-price'>42,02 €</td><td class='col-price'>7,98 €</td><td class='col-total'>50,00 €</td>")));
    QVERIFY(html.contains(QStringLiteral("<strong>Summe (inkl. MwSt.):</strong></td><td class='col-total'><strong>250,00 €</strong>")));
    // Record and setting texts are text, not markup.
    QVERIFY(html.contains(QStringLiteral("<p>Anna &lt;b&gt; Berg &amp; Söhne<br>Österreich<br></p>")));
    QVERIFY(html.contains(QStringLiteral("Zur &lt;Linde&gt;<br>")));
    // The page marks bold text with <strong>, so a <b> could come only from the guest's name.
    // Using <b> in the page itself would break this check.
    QVERIFY(!html.contains(QStringLiteral("<b>")));
    QVERIFY(html.contains(QStringLiteral("Hallo Anna &lt;b&gt;,")));
}

void TestInvoiceDocumentHtml::downPaymentIsSplitPerRate()
{
    InvoiceHtmlFixture f;
    // 30 % of a stay of 250 € with items at two rates.
    Service sauna;
    // The extra service brings the booking to 200 + 50 = 250 €, the same as the positions, so that
    // 75 € is 30 %.
    sauna.booking_id = f.bookingId;
    sauna.description = QStringLiteral("Sauna");
    sauna.setUnitPrice(50.0);
    sauna.vat_rate = 19.0;
    f.store.records().addService(sauna);
    const QString html = f.html(f.invoice(MixedRates, 75.0, true));
    QVERIFY(html.contains(QStringLiteral("Anzahlung von 30 Prozent des Gesamtbetrages")));
    // The down payment is divided in proportion to the rates: 75 x 200 / 250 = 60 at 7 % and 75 x
    // 50 / 250 = 15 at 19 %.
    QVERIFY(html.contains(QStringLiteral("<td class='col-vat'>7 %</td><td class='col-total'>60,00 €</td>")));
    QVERIFY(html.contains(QStringLiteral("<td class='col-vat'>19 %</td><td class='col-total'>15,00 €</td>")));
    // Net and VAT are worked out from the shares: 60 / 1.07 = 56.07 with 3.93 VAT, and 15 / 1.19 =
    // 12.61 with 2.39 VAT.
    QVERIFY(html.contains(QStringLiteral("<td class='col-desc'>7 %</td><td class='col-price'>56,07 €</td><td class='col-price'>3,93 €</td><td class='col-total'>60,00 €</td>")));
    QVERIFY(html.contains(QStringLiteral("<td class='col-desc'>19 %</td><td class='col-price'>12,61 €</td><td class='col-price'>2,39 €</td><td class='col-total'>15,00 €</td>")));
    QVERIFY(html.contains(QStringLiteral("Zu zahlende Anzahlung (inkl. MwSt.):</strong></td><td class='col-total'><strong>75,00 €")));
}

void TestInvoiceDocumentHtml::pdfShowsTheTotal()
{
    // The PDF is read back with an external program, so this test depends on pdftotext.
    PDFTOOLS_REQUIRE("pdftotext");
    InvoiceHtmlFixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rechnung.pdf"));
    QString error;
    QVERIFY2(DocumentPrinter(&f.store).writePdf(f.html(f.invoice(MixedRates, 250.0)), path, &error), qPrintable(error));
    // Label and amount are in different table cells. simplified() turns line breaks and runs of
    // blanks into single blanks, so both can be matched as one text.
    const QString text = PdfTools::text(path).simplified();
    QVERIFY2(text.contains(QStringLiteral("Summe (inkl. MwSt.): 250,00 €")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("42,02 €")) && text.contains(QStringLiteral("7,98 €")) && text.contains(QStringLiteral("50,00 €")));
    QVERIFY(text.contains(QStringLiteral("Rechnungsnummer: 7/2025")));
}

void TestInvoiceDocumentHtml::withoutInvoiceNothing()
{
    InvoiceHtmlFixture f;
    // The fixture adds no invoice by itself, so this id is unknown. The result must be empty and
    // not a page without content.
    QVERIFY(f.html(4711).isEmpty());
    // A null store must also be accepted by load() and lead to an empty page text.
    QVERIFY(InvoiceDocumentHtml::generate(InvoiceDocumentHtml::load(nullptr, 1)).isEmpty());
}

namespace {

// Returns the text after the first opening mark up to the next closing mark. With "<p>a</p>" the
// marks are at 0 and 4, so 4 - 0 - 3 = 1 character is taken.
QString between(const QString &html, const QString &open, const QString &close)
{
    const qsizetype from = html.indexOf(open);
    if (from < 0)
        return QString();
    // The search starts behind the opening mark, so an earlier closing tag of the same kind is not
    // taken.
    const qsizetype to = html.indexOf(close, from + open.size());
    return html.mid(from + open.size(), to - from - open.size());
}

} // namespace

void TestInvoiceDocumentHtml::countryLineDraftAndStored_data()
{
    QTest::addColumn<QString>("house");
    QTest::addColumn<QString>("guestCountry");
    QTest::addColumn<QString>("line"); // the recipient's country line, empty for none
    QTest::addColumn<QString>("senderLine");
    // Two rules meet in these rows. The recipient's country is left out when it equals the
    // house's, however either is written; the sender's own country is printed when the house is
    // not German.
    QTest::newRow("German guest, German house") << "DE" << "Deutschland" << "" << "";
    QTest::newRow("house without a country is German") << "" << "deutschland" << "" << "";
    QTest::newRow("Swiss guest by code") << "Deutschland" << "CH" << "Schweiz" << "";
    QTest::newRow("Austrian guest") << "DE" << "Oesterreich" << "Österreich" << "";
    QTest::newRow("Swiss guest, Swiss house") << "CH" << "Schweiz" << "" << "Schweiz";
    QTest::newRow("German guest, Swiss house") << "CH" << "DE" << "Deutschland" << "Schweiz";
    QTest::newRow("English name, Austrian house") << "AT" << "Switzerland" << "Schweiz" << "Österreich";
    QTest::newRow("no country given") << "CH" << "" << "" << "Schweiz";
    // A country that is not recognised is kept as written, but without the blanks around it.
    QTest::newRow("unknown country as written") << "DE" << " Atlantis " << "Atlantis" << "";
}

// The country line of the recipient: only a country other than the
// house's, by its German name; the draft (from the guest) and the stored
// invoice (from its recipient address) print the same address.
void TestInvoiceDocumentHtml::countryLineDraftAndStored()
{
    QFETCH(QString, house);
    QFETCH(QString, guestCountry);
    QFETCH(QString, line);
    QFETCH(QString, senderLine);
    InvoiceHtmlFixture f;
    // Replaces the fixture's company name, which contains markup, with a plain one for the literal
    // comparison of the sender block.
    f.store.setSettings(ModelData::SenderSettings,
                        {{"company", "Zur Linde"}, {"street", "Dorfstr. 2"}, {"zip", "3000"}, {"city", "Bern"},
                         {"country", house}});
    // Copies are changed here, not the stored records. Both lookups succeed because the fixture
    // has added the booking and its guest.
    Booking booking = *f.store.bookingService().bookingById(f.bookingId);
    Guest guest = *f.store.guestService().guestById(booking.guest_id);
    guest.first_name = QStringLiteral("Anna");
    guest.last_name = QStringLiteral("Berg");
    guest.street = QStringLiteral("Hauptstr. 1");
    guest.zip = QStringLiteral("10115");
    guest.city = QStringLiteral("Berlin");
    guest.country = guestCountry;
    // The guest must be stored before the draft page is made: the draft names only the booking,
    // and the guest is found through it.
    QVERIFY(f.store.guestService().updateGuest(guest));

    Invoice draft;
    draft.booking_id = f.bookingId;
    draft.invoice_number = QStringLiteral("7/2025");
    draft.issue_date = QDateTime(QDate(2025, 3, 3), QTime(0, 0));
    draft.positions = MixedRates;
    draft.setTotalAmount(250.0);
    // Takes the invoice object itself, which has not been added to the store yet.
    InvoiceDocumentHtml::Records records = InvoiceDocumentHtml::forInvoice(&f.store, draft);
    records.draft = true;
    const QString draftHtml = InvoiceDocumentHtml::generate(records);
    // Adding the invoice fills in its recipient address, which the stored page is then printed
    // from.
    const int id = f.store.invoicing().addInvoice(draft);
    // The address keeps the country as the guest wrote it, only trimmed: "CH" stays "CH" here and
    // becomes "Schweiz" when the page is made. With no country this check passes for any address.
    QVERIFY(f.store.invoicing().invoiceById(id)->recipient_address.endsWith(guestCountry.trimmed()));
    const QString storedHtml = f.html(id);

    const QString open = QStringLiteral("<div class='address'><p>");
    // An empty country adds no <br>, so a blank last line in the address would fail.
    const QString expected = QStringLiteral("Anna Berg<br>Hauptstr. 1<br>10115 Berlin<br>")
                             + (line.isEmpty() ? QString() : line + QStringLiteral("<br>"));
    QCOMPARE(between(draftHtml, open, QStringLiteral("</p>")), expected);
    QCOMPARE(between(storedHtml, open, QStringLiteral("</p>")), expected);

    const QString sender = between(storedHtml, QStringLiteral("<div class='sender-address'>"), QStringLiteral("</div>"));
    QCOMPARE(sender, QStringLiteral("Zur Linde<br>Dorfstr. 2<br>3000 Bern<br>")
                         + (senderLine.isEmpty() ? QString() : senderLine + QStringLiteral("<br>")));
    // Compared with the stored page's block, which has just been checked against the literal text,
    // so both pages are held to it.
    QCOMPARE(between(draftHtml, QStringLiteral("<div class='sender-address'>"), QStringLiteral("</div>")), sender);
}

QUELMONT_TEST_MAIN(TestInvoiceDocumentHtml)
#include "TestInvoiceDocumentHtml.moc"
