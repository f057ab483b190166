/*
 * Checks the HTML that InvoiceDocumentTemplate builds for an invoice and, in three tests, the PDF
 * printed from it. A test fills plain model objects through the helpers, hands the template
 * pointers to them and compares the returned fragments with literal German-formatted text. The
 * template is expected to read through those pointers, so several tests change the invoice in
 * place and ask again without a new setInvoice. The PDF tests go on from generateHtml to
 * renderToPdf in a temporary directory and let an external tool read the page back, which shows
 * what a reader or scanner gets.
 */
#include "documents/documentprinter.h"
#include "documents/invoicedocumenttemplate.h"
#include "model/booking.h"
#include "model/bookingitems.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/documents.h"
#include "model/guest.h"
#include "model/referencedata.h"
#include "model/room.h"
#include "pdftools.h"
#include "qrtools.h"
#include "support/testmain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A guest with a full German address. The QR-bill test depends on its form: street and house
// number share one field and the country is a word, yet the payment text must hold "Hauptstr.",
// "1" and "DE" separately.
Guest guest()
{
    Guest g;
    g.first_name = QStringLiteral("Anna");
    g.last_name = QStringLiteral("Berg");
    g.street = QStringLiteral("Hauptstr. 1");
    g.zip = QStringLiteral("10115");
    g.city = QStringLiteral("Berlin");
    g.country = QStringLiteral("Deutschland");
    return g;
}

// The total is summed from the positions, so an empty list gives an invoice over 0.00 and a test
// that wants another total sets it afterwards, as stayLines does. The due date comes back in the
// payment texts as 24.07.2024.
Invoice invoiceWith(const QList<InvoicePosition> &positions)
{
    Invoice invoice;
    invoice.invoice_number = QStringLiteral("2024-0042");
    invoice.issue_date = QDateTime(QDate(2024, 7, 10), QTime(9, 0));
    invoice.due_date = QDateTime(QDate(2024, 7, 24), QTime(9, 0));
    invoice.positions = positions;
    double total = 0.0;
    for (const InvoicePosition &p : positions)
        total += p.totalAmount();
    invoice.setTotalAmount(total);
    return invoice;
}

// A store with one room, a booking of four nights at 80 € and three
// services of which one is billed.
struct StayFixture {
    DataStore store;
    Room room;
    Booking booking;

    explicit StayFixture(double bookingVat)
    {
        // The angle brackets are there to be escaped: stayLines looks for the name with both of
        // them turned into entities.
        room.name = QStringLiteral("Zimmer <Seeblick>");
        store.reference().addRoom(room);
        // The id is read after addRoom, not before, because the booking must point to the room as
        // the store knows it.
        booking.room_id = room.id;
        // From 15:00 on the 1st to 10:00 on the 5th is 91 hours, less than four full days, yet the
        // stay must count as 4 nights. The calendar dates decide, not the elapsed time.
        booking.start_date = QDateTime(QDate(2024, 7, 1), QTime(15, 0));
        booking.end_date = QDateTime(QDate(2024, 7, 5), QTime(10, 0));
        booking.adults = 2;
        booking.children = 1;
        booking.setPricePerNight(80.0);
        booking.vat_rate = bookingVat;
        store.bookingService().addBooking(booking);
        // The services differ in nothing but the category, so counting the description in the
        // table tells how many were taken. No vat_rate is set here, which is what lets the stay's
        // rate apply to them.
        for (const char *category : {"extra", "accommodation", "tax"}) {
            Service s;
            s.booking_id = booking.id;
            s.description = QStringLiteral("Frühstück & mehr");
            s.category = QLatin1String(category);
            s.quantity = 4;
            s.setUnitPrice(12.5);
            store.records().addService(s);
        }
    }
};

// Prints to a fixed file name, so a second call with the same directory uses the same path. A
// failed write is logged and the path is returned all the same; the failure then shows in the
// caller's checks on what it reads from the file.
QString renderToPdf(const QString &html, const QString &dir)
{
    QString error;
    const QString path = dir + QStringLiteral("/invoice.pdf");
    if (!DocumentPrinter().writePdf(html, path, &error))
        qWarning() << error;
    return path;
}

} // namespace

// The invoice body: lines from the invoice or from the stay, payments,
// VAT breakdown, payment state, escaping, and the Swiss QR-bill block read
// back from the printed page.
class TestInvoiceDocumentTemplate : public QObject
{
    Q_OBJECT

private slots:
    void invoicePositionsWin();
    // Qt Test takes a slot ending in _data as the table for the slot of the same name and runs
    // that test once per row.
    void stayLines_data();
    void stayLines();
    void vatBreakdown();
    void downPayments();
    void paymentState();
    void address_data();
    void address();
    void valuesAreEscaped();
    void qrBillOnThePrintedPage();
    void qrBillLeftOut_data();
    void qrBillLeftOut();
};

// An invoice with positions of its own must ignore the stay, although booking and store are both
// set. The position gives a total of 3000 for a quantity of 3 and a unit price of 0, so the
// printed price is derived: 3000 / 3 = 1.000,00 €. Without a head count the people cell stays
// empty.
void TestInvoiceDocumentTemplate::invoicePositionsWin()
{
    StayFixture stay(7.0);
    const Invoice invoice = invoiceWith({InvoicePosition(QStringLiteral("Pauschale"), 3000.0, 19.0, 3.0, 0.0, 0)});
    InvoiceDocumentTemplate doc{StyleDefaults()};
    doc.setInvoice(&invoice);
    doc.setBooking(&stay.booking);
    doc.setDataStore(&stay.store);
    const QString table = doc.positionsTable();
    QVERIFY2(table.contains(QStringLiteral("<td class='col-people'></td><td class='col-qty'>3</td>"
                                           "<td class='col-price'>1.000,00 €</td><td class='col-vat'>19 %</td>"
                                           "<td class='col-total'>3.000,00 €</td>")),
             qPrintable(table));
    // The fixture's store does hold a billable service with this text, so finding it would mean
    // that stay lines were mixed in with the invoice's own.
    QVERIFY(!table.contains(QStringLiteral("Frühstück")));
    QVERIFY(table.contains(QStringLiteral("<strong>Summe (inkl. MwSt.):</strong></td><td class='col-total'>"
                                          "<strong>3.000,00 €</strong></td></tr></table>")));
    QVERIFY(table.startsWith(QStringLiteral("<table class='doc-table' width='100%'>")));
}

// The zero row guards against reading 0 as "not set": a stay at 0 % must print 0 % and not fall
// back to some default rate.
void TestInvoiceDocumentTemplate::stayLines_data()
{
    QTest::addColumn<double>("vat");
    QTest::addColumn<QString>("rateCell");
    QTest::newRow("seven") << 7.0 << "7 %";
    QTest::newRow("zero stays zero") << 0.0 << "0 %";
}

// With no positions on the invoice the rows are built from booking, room and store.
void TestInvoiceDocumentTemplate::stayLines()
{
    QFETCH(double, vat);
    QFETCH(QString, rateCell);
    StayFixture stay(vat);
    Invoice invoice = invoiceWith({});
    // invoiceWith({}) leaves the total at 0, so it is set to what the rows add up to: 4 nights at
    // 80 are 320, 4 services at 12.50 are 50, together 370.
    invoice.setTotalAmount(370.0);
    InvoiceDocumentTemplate doc{StyleDefaults()};
    doc.setInvoice(&invoice);
    doc.setBooking(&stay.booking);
    doc.setRoom(&stay.room);
    doc.setDataStore(&stay.store);
    const QString table = doc.positionsTable();
    QVERIFY2(table.contains(QStringLiteral("<span class='room-name'>Zimmer &lt;Seeblick&gt;</span>")), qPrintable(table));
    QVERIFY(table.contains(QStringLiteral("01.07.2024 - 05.07.2024")));
    // People is adults plus children, 2 + 1 = 3, and the quantity is the number of nights.
    QVERIFY(table.contains(QStringLiteral("<td class='col-people'>3</td><td class='col-qty'>4</td>"
                                          "<td class='col-price'>80,00 €</td><td class='col-vat'>%1</td>"
                                          "<td class='col-total'>320,00 €</td>")
                               .arg(rateCell)));
    // Only the "extra" service; a service without a rate takes the stay's.
    QCOMPARE(table.count(QStringLiteral("Frühstück &amp; mehr")), 1);
    QVERIFY(table.contains(QStringLiteral("<td class='col-qty'>4</td><td class='col-price'>12,50 €</td>"
                                          "<td class='col-vat'>%1</td><td class='col-total'>50,00 €</td>")
                               .arg(rateCell)));
    QVERIFY(table.contains(QStringLiteral("<strong>370,00 €</strong></td></tr></table>")));

    // Without a store, no rows.
    doc.setDataStore(nullptr);
    // Booking and room are still set here, so the missing store alone must be enough to drop the
    // room row.
    QVERIFY(!doc.positionsTable().contains(QStringLiteral("Seeblick")));
}

// Positions carry gross amounts and are grouped by rate before the VAT is taken out. At 19 % that
// is 1190 + 238 = 1428 gross, 1428 / 1.19 = 1200 net and 228 VAT. The 5.5 % position covers a rate
// with a decimal: 105.50 / 1.055 = 100.
void TestInvoiceDocumentTemplate::vatBreakdown()
{
    Invoice invoice = invoiceWith({InvoicePosition(QStringLiteral("A"), 1190.0, 19.0, 1.0),
                                   InvoicePosition(QStringLiteral("B"), 107.0, 7.0, 1.0),
                                   InvoicePosition(QStringLiteral("C"), 238.0, 19.0, 1.0),
                                   InvoicePosition(QStringLiteral("tax free"), 50.0, 0.0, 1.0),
                                   InvoicePosition(QStringLiteral("halved"), 105.5, 5.5, 1.0)});
    InvoiceDocumentTemplate doc{StyleDefaults()};
    doc.setInvoice(&invoice);
    const QString table = doc.vatBreakdown();
    // One row a rate: rate, net, VAT, gross.
    for (const char *row : {"<td class='col-desc'>0 %</td><td class='col-price'>50,00 €</td><td class='col-price'>0,00 €</td>"
                            "<td class='col-total'>50,00 €</td>",
                            "<td class='col-desc'>5,5 %</td><td class='col-price'>100,00 €</td>"
                            "<td class='col-price'>5,50 €</td><td class='col-total'>105,50 €</td>",
                            "<td class='col-desc'>7 %</td><td class='col-price'>100,00 €</td><td class='col-price'>7,00 €</td>"
                            "<td class='col-total'>107,00 €</td>",
                            "<td class='col-desc'>19 %</td><td class='col-price'>1.200,00 €</td>"
                            "<td class='col-price'>228,00 €</td><td class='col-total'>1.428,00 €</td>"})
        QVERIFY2(table.contains(QString::fromUtf8(row)), row);
    // Rates are ordered as numbers. Sorted as text, "19" would come before "7" and this check
    // would fail.
    QVERIFY(table.indexOf(QStringLiteral(">7 %<")) < table.indexOf(QStringLiteral(">19 %<")));

    // A bill without VAT states none.
    const Invoice untaxed = invoiceWith({InvoicePosition(QStringLiteral("A"), 100.0, 0.0, 1.0)});
    // The 0 % row above appears because other rates stand beside it; when 0 % is the sole rate the
    // whole table is left out.
    doc.setInvoice(&untaxed);
    QCOMPARE(doc.vatBreakdown(), QString());

    // The printed page carries the same figures.
    doc.setInvoice(&invoice);
    // From here on an external tool is needed, so the checks on the HTML alone come first.
    PDFTOOLS_REQUIRE("pdftotext");
    // The directory is deleted with this object, so the PDF has to be read before the test
    // returns.
    QTemporaryDir dir;
    const QString text = PdfTools::text(renderToPdf(doc.generateHtml(), dir.path()));
    for (const char *item : {"MwSt.-Satz", "Netto", "Brutto", "5,5 %", "1.200,00 €", "228,00 €", "1.428,00 €"})
        QVERIFY2(text.contains(QString::fromUtf8(item)), item);
}

// Covers a partly paid invoice: the rest is total minus paid amount, 1300 - 75 = 1225, and both
// the summary and the request to pay must name that rest.
void TestInvoiceDocumentTemplate::downPayments()
{
    Invoice invoice = invoiceWith({InvoicePosition(QStringLiteral("A"), 1300.0, 7.0, 1.0)});
    InvoiceDocumentTemplate doc{StyleDefaults()};
    doc.setInvoice(&invoice);
    // With nothing paid yet, the deduction rows must not appear at all, not even with a zero.
    QVERIFY(!doc.generateContent().contains(QStringLiteral("Bereits bezahlt")));

    // What is paid comes off: the open rest is what the guest pays.
    invoice.setPaidAmount(75.0);
    const QString section = doc.paymentSection();
    QVERIFY2(section.contains(QStringLiteral("Rechnungsbetrag:</td><td style='text-align: right; padding-left: 20px;'>"
                                             "1.300,00 €")),
             qPrintable(section));
    QVERIFY(section.contains(QStringLiteral("Bereits bezahlt:</td><td style='text-align: right; padding-left: 20px;'>"
                                            "75,00 €")));
    QVERIFY(section.contains(QStringLiteral("<strong>Noch zu zahlen:</strong></td><td style='text-align: right; "
                                            "padding-left: 20px;'><strong>1.225,00 €</strong>")));
    QVERIFY(section.contains(QStringLiteral("Bitte überweisen Sie den offenen Betrag von 1.225,00 €, zahlbar bis "
                                            "24.07.2024.")));
    // The net figures belong to the VAT breakdown and must not turn up in the payment section.
    QVERIFY(!section.contains(QStringLiteral("Netto")));
}

// Walks one invoice through its states: paid without a date, paid with a date, open without an
// account, open with an account. Each step relies on the fields the step before has left, so their
// order matters.
void TestInvoiceDocumentTemplate::paymentState()
{
    Invoice invoice = invoiceWith({InvoicePosition(QStringLiteral("A"), 250.0, 7.0, 1.0)});
    InvoiceDocumentTemplate doc{StyleDefaults()};
    doc.setInvoice(&invoice);

    invoice.is_paid = true;
    QVERIFY(doc.paymentSection().contains(QStringLiteral("<p>Der Rechnungsbetrag ist vollständig bezahlt.</p>")));
    // With a known date the sentence names the day of payment. The due date must be gone, since
    // nothing is left to pay.
    invoice.paid_date = QDateTime(QDate(2024, 7, 20), QTime(8, 0));
    QVERIFY(doc.paymentSection().contains(QStringLiteral("<p>Zahlungseingang am 20.07.2024.</p>")));
    QVERIFY(!doc.paymentSection().contains(QStringLiteral("zahlbar bis")));

    // Open: the amount and the due date, to the account when one is printed.
    invoice.is_paid = false;
    // is_paid and paid_date are both reset, so that nothing of the paid state is left when the
    // open wording is checked.
    invoice.paid_date = QDateTime();
    QVERIFY(doc.paymentSection().contains(
        QStringLiteral("Bitte überweisen Sie den Rechnungsbetrag von 250,00 €, zahlbar bis 24.07.2024.")));
    DataStore store;
    // The bank details come from the store's invoice settings, not from the invoice. Once they are
    // there, the sentence also points to the account printed below it.
    store.setSettings(ModelData::InvoiceSettings, {{"bank_details", "IBAN: DE89 3704 0044 0532 0130 00"}});
    doc.setDataStore(&store);
    const QString section = doc.paymentSection();
    QVERIFY2(section.contains(QStringLiteral("Bitte überweisen Sie den Rechnungsbetrag von 250,00 € auf das unten "
                                             "angegebene Konto, zahlbar bis 24.07.2024.")),
             qPrintable(section));
    // The request and the account share the one row the printer never cuts.
    QVERIFY(section.startsWith(QStringLiteral("<table class='payment-block'")));
    // The account heading has to come before the first closing of a row and table, which places it
    // inside the same block as the request.
    QVERIFY(section.indexOf(QStringLiteral("Bankverbindung:")) < section.indexOf(QStringLiteral("</td></tr></table>")));
    QVERIFY(section.contains(QStringLiteral("IBAN: DE89 3704 0044 0532 0130 00")));
}

// The home country is left out of the address whatever its case, a foreign one gets a line of its
// own, and an empty one must not leave a blank line behind.
void TestInvoiceDocumentTemplate::address_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<bool>("countryLine");
    QTest::newRow("Deutschland") << "Deutschland" << false;
    QTest::newRow("any case") << "dEUTSCHLAND" << false;
    QTest::newRow("Schweiz") << "Schweiz" << true;
    QTest::newRow("none") << "" << false;
}

// Checks where the recipient comes from: the guest by default, the text stored with the invoice
// when there is one, and nothing when both are missing.
void TestInvoiceDocumentTemplate::address()
{
    QFETCH(QString, country);
    QFETCH(bool, countryLine);
    Guest g = guest();
    g.country = country;
    const Invoice invoice = invoiceWith({});
    InvoiceDocumentTemplate doc{StyleDefaults()};
    doc.setInvoice(&invoice);
    doc.setGuest(&g);
    const QString lines = QStringLiteral("Anna Berg<br>Hauptstr. 1<br>10115 Berlin<br>");
    QCOMPARE(doc.recipientAddress(),
             QStringLiteral("<p>%1</p>").arg(countryLine ? lines + country + QStringLiteral("<br>") : lines));

    // The name stored with the invoice goes with its address.
    Invoice addressed = invoice;
    // The guest is still set, so this also shows that the stored recipient takes precedence over
    // it. The line feed in the address becomes a line break like those between the guest's fields.
    addressed.recipient_name = QStringLiteral("Clara Vogt");
    addressed.recipient_address = QStringLiteral("Lindenweg 4\n10115 Berlin");
    doc.setInvoice(&addressed);
    QCOMPARE(doc.recipientAddress(), QStringLiteral("<p>Clara Vogt<br>Lindenweg 4<br>10115 Berlin<br></p>"));
    doc.setInvoice(&invoice);

    // Without guest and recipient text the body opens with the number.
    doc.setGuest(nullptr);
    // With no name to address, the salutation falls back to the general form.
    QVERIFY(doc.generateContent().startsWith(QStringLiteral("<div class='doc-info'><p><strong>RE-Nr.:</strong> "
                                                            "2024-0042<br><strong>Rechnungsdatum:</strong> 10.07.2024"
                                                            "</p></div><div class='salutation'><p>Sehr geehrte Damen und "
                                                            "Herren,</p></div>")));
}

// Puts markup into each kind of typed text that reaches the body: guest name, position label,
// invoice number, number prefix and recipient address.
void TestInvoiceDocumentTemplate::valuesAreEscaped()
{
    Guest g = guest();
    g.first_name = QStringLiteral("<b>Anna</b>");
    g.last_name = QStringLiteral("Berg & \"Söhne\"");
    Invoice invoice = invoiceWith({InvoicePosition(QStringLiteral("Sauna <script>"), 10.0, 19.0, 1.0)});
    invoice.invoice_number = QStringLiteral("<i>7</i>");
    StyleDefaults style;
    style.numberPrefix = QStringLiteral("<u>R</u>-");
    InvoiceDocumentTemplate doc(style);
    doc.setInvoice(&invoice);
    doc.setGuest(&g);
    const QString body = doc.generateContent();
    // The whole body is searched, so the template's own markup must not use these tags either; it
    // writes strong for bold. The last entry is the unescaped middle of the guest's last name.
    for (const char *raw : {"<b>", "<i>", "<u>", "<script>", "& \""})
        QVERIFY2(!body.contains(QLatin1String(raw)), raw);
    QVERIFY(body.contains(QStringLiteral("&lt;u&gt;R&lt;/u&gt;-Nr.:</strong> &lt;i&gt;7&lt;/i&gt;")));
    QVERIFY(body.contains(QStringLiteral("Sehr geehrte/r &lt;b&gt;Anna&lt;/b&gt; Berg &amp; &quot;Söhne&quot;,")));

    // A recipient address without a recipient name stands alone: the guest's name must not be put
    // in front of it.
    invoice.recipient_address = QStringLiteral("Firma <X>\nPostfach 1");
    QCOMPARE(doc.recipientAddress(), QStringLiteral("<p>Firma &lt;X&gt;<br>Postfach 1<br></p>"));

    // A reader sees the names as they were typed.
    PDFTOOLS_REQUIRE("pdftotext");
    QTemporaryDir dir;
    const QString text = PdfTools::text(renderToPdf(doc.generateHtml(), dir.path()));
    // Guards against escaping twice, which would still pass the search for raw tags but print
    // entities on the page.
    QVERIFY2(text.contains(QStringLiteral("Sehr geehrte/r <b>Anna</b> Berg & \"Söhne\",")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Sauna <script>")));
    QVERIFY(text.contains(QStringLiteral("Firma <X>")));
}

// Follows one Swiss QR-bill from the payment data through the HTML to the code scanned from the
// printed page.
void TestInvoiceDocumentTemplate::qrBillOnThePrintedPage()
{
    Guest g = guest();
    Invoice invoice = invoiceWith({InvoicePosition(QStringLiteral("Übernachtung"), 480.0, 3.8, 4.0)});
    invoice.setPaidAmount(100.0);
    InvoiceDocumentTemplate doc{StyleDefaults()};
    doc.setInvoice(&invoice);
    doc.setGuest(&g);
    doc.setQrBillEnabled(true);
    doc.setQrBillData({QStringLiteral("Hotel Bärengraben AG"), QStringLiteral("Marktgasse 12"), QStringLiteral("3011"),
                       QStringLiteral("Bern"), QStringLiteral("CH")},
                      QStringLiteral("CH93 0076 2011 6238 5295 7"));

    // Taken while the invoice is in euros, and compared with the scanned code at the very end. The
    // receiver reads the fields by line position, so the checks go by index and the number of
    // lines is fixed.
    const QString payload = DocumentTemplate::qrBillPayload(doc.qrBill());
    const QStringList lines = payload.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 31);
    QCOMPARE(lines.at(3), QStringLiteral("CH9300762011623852957"));
    // The open rest is billed, 480 - 100 = 380, written with a point and two decimals unlike the
    // amounts in the letter.
    QCOMPARE(lines.at(18), QStringLiteral("380.00"));
    QCOMPARE(lines.at(19), QStringLiteral("EUR"));
    // The debtor takes seven lines: address type, name, street, house number, postcode, town and
    // country code.
    QCOMPARE(lines.mid(20, 7), (QStringList{"S", "Anna Berg", "Hauptstr.", "1", "10115", "Berlin", "DE"}));
    QCOMPARE(lines.at(27), QStringLiteral("SCOR"));

    const QString body = doc.generateContent();
    QVERIFY(body.contains(QStringLiteral("<div class='qr-bill-slip'><p style='margin: 0;'>"
                                         "<img src='data:image/png;qrbill=slip;base64,")));
    // The slip has to be the last thing in the body, after the payment text.
    QVERIFY(body.endsWith(QStringLiteral(" width='794' height='397' alt='QR-Rechnung'/></p></div>")));
    // An invoice in francs is billed in francs.
    invoice.currency_code = QStringLiteral("CHF");
    QCOMPARE(DocumentTemplate::qrBillPayload(doc.qrBill()).split(QLatin1Char('\n')).at(19), QStringLiteral("CHF"));
    QVERIFY(doc.paymentSection().contains(QStringLiteral("Bereits bezahlt:</td><td style='text-align: right; padding-left: 20px;'>100,00 Fr.")));
    // Must go back to euros before printing, or the code on the page would differ from the payload
    // taken above.
    invoice.currency_code = QStringLiteral("EUR");

    // The code that the printed PDF carries reads back as the payment text.
    QRTOOLS_REQUIRE();
    PDFTOOLS_REQUIRE("pdftoppm");
    QTemporaryDir dir;
    const QString pdf = renderToPdf(doc.generateHtml(), dir.path());
    // pdftoppm writes one image per page with the page number in its name, so the files are found
    // by pattern afterwards.
    QVERIFY(!PdfTools::run("pdftoppm", {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("150"), pdf,
                                        dir.filePath(QStringLiteral("page"))})
                 .isNull());
    const QStringList pages = QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    QVERIFY(!pages.isEmpty());
    QString diagnostics;
    QByteArray decoded;
    // The slip's page is not known in advance, so pages are tried in order until one yields a
    // code. If none does, decoded stays null and the comparison below fails.
    for (const QString &page : pages) {
        decoded = QrTools::decodeFile(dir.filePath(page), &diagnostics);
        if (!decoded.isNull())
            break;
    }
    // Compared as UTF-8 bytes, so the umlaut in the creditor's name must survive printing and
    // scanning too.
    QCOMPARE(decoded, payload.toUtf8());
}

// Three rows must suppress the slip: the switch, a missing IBAN and an IBAN from another country.
// A missing guest must not, because a bill may leave its debtor open.
void TestInvoiceDocumentTemplate::qrBillLeftOut_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("iban");
    QTest::addColumn<bool>("withGuest");
    QTest::addColumn<bool>("block");
    QTest::newRow("switched off") << false << "CH9300762011623852957" << true << false;
    QTest::newRow("no iban") << true << "" << true << false;
    QTest::newRow("not a swiss iban") << true << "DE89370400440532013000" << true << false;
    QTest::newRow("no guest: no debtor") << true << "CH9300762011623852957" << false << true;
}

void TestInvoiceDocumentTemplate::qrBillLeftOut()
{
    QFETCH(bool, enabled);
    QFETCH(QString, iban);
    QFETCH(bool, withGuest);
    QFETCH(bool, block);
    const Guest g = guest();
    const Invoice invoice = invoiceWith({InvoicePosition(QStringLiteral("A"), 100.0, 7.0, 1.0)});
    InvoiceDocumentTemplate doc{StyleDefaults()};
    doc.setInvoice(&invoice);
    if (withGuest)
        doc.setGuest(&g);
    doc.setQrBillEnabled(enabled);
    doc.setQrBillData({QStringLiteral("Hotel"), QString(), QStringLiteral("3011"), QStringLiteral("Bern"),
                       QStringLiteral("CH")},
                      iban);
    // The class name of the slip's div serves as the sign that the block is there.
    QCOMPARE(doc.generateContent().contains(QStringLiteral("qr-bill")), block);
    if (block && !withGuest) {
        const QStringList lines = DocumentTemplate::qrBillPayload(doc.qrBill()).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 31);
        for (int i = 20; i <= 26; ++i)
            QCOMPARE(lines.at(i), QString());
    }
}

// A Q_OBJECT class declared in a .cpp needs its moc file included here, after the class.
QUELMONT_TEST_MAIN(TestInvoiceDocumentTemplate)
#include "TestInvoiceDocumentTemplate.moc"
