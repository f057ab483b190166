/*
 * Checks the HTML of a booking confirmation letter by searching the generated page for exact
 * fragments, and reads one letter back from a PDF as text. A test fills a fresh Fixture and stores
 * a confirmation, whose id goes to html(); that loads the records from the store and generates the
 * page. Loading happens on each call, so changes saved in between show up in the next page. The
 * fragments contain tags, class names and German number formats, so a change of markup in the
 * generator must be matched here.
 */
#include "documents/confirmationdocumenthtml.h"
#include "documents/documentprinter.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/documentrecords.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"

#include "pdftools.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One guest, one room and one booking of two nights at 100 € and 7 % VAT, which makes 200 € when a
// letter takes its rows from the booking. The tests expect these numbers, so a change here moves
// their amounts.
struct Fixture {
    DataStore store;
    Guest guest;
    Booking booking;

    // Guest and room must be added first, because the booking takes over the ids that the two
    // objects carry after the add calls.
    Fixture()
    {
        // The names carry <, > and & so that a place that forgets to escape shows up as raw markup
        // in the page.
        guest.first_name = QStringLiteral("Anna <b>");
        guest.last_name = QStringLiteral("Berg & Söhne");
        guest.country = QStringLiteral("Deutschland");
        store.guestService().addGuest(guest);
        Room room;
        room.name = QStringLiteral("Zimmer <1>");
        store.reference().addRoom(room);
        booking.guest_id = guest.id;
        booking.room_id = room.id;
        booking.adults = 2;
        booking.start_date = QDateTime(QDate(2025, 3, 1), QTime(15, 0));
        booking.end_date = QDateTime(QDate(2025, 3, 3), QTime(10, 0));
        booking.setPricePerNight(100.0);
        booking.vat_rate = 7.0;
        booking.id = store.bookingService().addBooking(booking);
        store.setSettings(ModelData::SenderSettings, {{"company", "Zur <Linde>"}, {"tax_id", "DE123"}});
    }

    // The unit price is set to the full total whatever the amount is: 200.0 with amount 2.0 stays
    // a row of 200 €, not 400 €.
    static ConfirmationPosition position(const QString &label, double total, double rate, double amount = 1.0)
    {
        ConfirmationPosition p;
        p.label = label;
        p.setTotalAmount(total);
        p.setUnitPrice(total);
        p.vat_rate = rate;
        p.setAmount(amount);
        return p;
    }

    // Stores a confirmation for the fixture's booking and returns the id that html() needs. An
    // empty list makes the letter take its rows from the booking, and a total of 0.0 counts as not
    // given, so the rows are added up.
    int confirmation(const QList<ConfirmationPosition> &positions, double total = 0.0)
    {
        Confirmation c;
        c.booking_id = booking.id;
        c.confirmation_number = QStringLiteral("BE-%1-20250301").arg(booking.id);
        c.issue_date = QDateTime(QDate(2025, 3, 1), QTime(9, 0));
        c.positions = positions;
        c.setTotalAmount(total);
        return store.documents().addConfirmation(c);
    }

    // The dark flag has to be set after load(), which returns it as false, and before generate(),
    // which picks the colours by it.
    QString html(int id, bool dark = false)
    {
        ConfirmationDocumentHtml::Records records = ConfirmationDocumentHtml::load(&store, id);
        records.dark = dark;
        return ConfirmationDocumentHtml::generate(records);
    }

    // A rate of 0.0 means that the service has none of its own. The quantity is left at its
    // default and shows as 1 in the letter.
    void addService(int bookingId, const QString &text, double price, double rate, const QString &category)
    {
        Service s;
        s.booking_id = bookingId;
        s.description = text;
        s.setUnitPrice(price);
        s.vat_rate = rate;
        s.category = category;
        store.records().addService(s);
    }
};

} // namespace

// The confirmation letter: its rows from stored positions or from the
// booking, the VAT breakdown, the address and greeting, escaping, and
// what a PDF reader finds in it.
class TestConfirmationDocumentHtml : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void storedPositionsAndBreakdown();
    void quantity_data();
    void quantity();
    void bookingRowsWithOwnRates();
    void grandTotal();
    void addressAndGreeting();
    void themeAndSizes();
    void pdfShowsTheTotal();
};

void TestConfirmationDocumentHtml::storedPositionsAndBreakdown()
{
    // The sauna belongs to the booking but must not appear, since stored positions replace the
    // rows drawn from the booking. 119.00 at 19 % splits into 100.00 net and 19.00 VAT, 10.70 at 7
    // % into 10.00 and 0.70; together they give the expected total of 129.70 €.
    Fixture f;
    f.addService(f.booking.id, QStringLiteral("Sauna"), 30.0, 19.0, QStringLiteral("extra"));
    const QString html = f.html(f.confirmation({Fixture::position(QStringLiteral("Zimmer & Frühstück"), 119.0, 19.0),
                                                Fixture::position(QStringLiteral("Parken"), 10.7, 7.0)}));
    QVERIFY(html.startsWith(QStringLiteral("<html><head><style>body { font-family: 'Liberation Sans', sans-serif; font-size: 11pt;")));
    QVERIFY(html.contains(QStringLiteral("<span class='room-name'>Zimmer &amp; Frühstück</span>"
                                         "<br style='line-height: 1.8;'>Preis: 119,00 € pro Nacht</td>"
                                         "<td class='col-people'></td><td class='col-qty'>1</td>"
                                         "<td class='col-price'>119,00 €</td><td class='col-vat'>19 %</td>"
                                         "<td class='col-total'>119,00 €</td>")));
    // Only the stored rows: no booking row, no service row.
    QVERIFY(!html.contains(QStringLiteral("Sauna")));
    QVERIFY(!html.contains(QStringLiteral("Zimmer &lt;1&gt;</span>")));
    // The sum of the rows stands in for a missing total.
    QVERIFY(html.contains(QStringLiteral("<strong>Gesamtbetrag:</strong></td><td class='col-total'><strong>129,70 €</strong>")));
    const qsizetype seven = html.indexOf(QStringLiteral("<td class='col-desc'>7 %</td><td class='col-price'>10,00 €</td><td class='col-price'>0,70 €</td><td class='col-total'>10,70 €</td>"));
    const qsizetype nineteen = html.indexOf(QStringLiteral("<td class='col-desc'>19 %</td><td class='col-price'>100,00 €</td><td class='col-price'>19,00 €</td><td class='col-total'>119,00 €</td>"));
    // The 19 % position was stored first, yet its breakdown line must come second, so the lines
    // are ordered by rate. Testing seven > 0 also rules out the -1 of a fragment that was not
    // found.
    QVERIFY(seven > 0 && nineteen > seven);
    QVERIFY(html.contains(QStringLiteral("<th class='col-desc'>MwSt.-Satz</th>")));
    QVERIFY(html.contains(QStringLiteral("<p><strong>Bestätigungsnummer:</strong> BE-%1-20250301<br>"
                                         "<strong>Bestätigungsdatum:</strong> 01.03.2025</p>").arg(f.booking.id)));
    QVERIFY(html.contains(QStringLiteral("hiermit bestätigen wir Ihnen gerne die nachfolgende Buchung:")));
    QVERIFY(html.contains(QStringLiteral("<div class='payment-section'><p>Wir freuen uns auf Ihren Besuch")));
    QVERIFY(html.contains(QStringLiteral("<div class='sender-address'>Zur &lt;Linde&gt;<br>USt-IdNr.: DE123<br></div>")));
    QVERIFY(!html.contains(QStringLiteral("<b>")));
}

// 2.5 must show as 2, so the fraction is cut and not rounded. Below one, the days between the two
// dates count instead: 0.5 with 1 to 4 March gives 3. Equal dates still count as 1, and without
// valid dates the 0 remains.
void TestConfirmationDocumentHtml::quantity_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("shown");
    QTest::newRow("cut") << 2.5 << QDate() << QDate() << "2";
    QTest::newRow("days when under one") << 0.5 << QDate(2025, 3, 1) << QDate(2025, 3, 4) << "3";
    QTest::newRow("same day") << 0.0 << QDate(2025, 3, 1) << QDate(2025, 3, 1) << "1";
    QTest::newRow("nothing") << 0.0 << QDate() << QDate() << "0";
}

void TestConfirmationDocumentHtml::quantity()
{
    QFETCH(double, amount);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, shown);
    Fixture f;
    ConfirmationPosition p = Fixture::position(QStringLiteral("X"), 50.0, 7.0, amount);
    p.date_from = from;
    p.date_to = to;
    const QString html = f.html(f.confirmation({p}));
    QVERIFY2(html.contains(QStringLiteral("<td class='col-qty'>%1</td>").arg(shown)), qPrintable(html));
}

void TestConfirmationDocumentHtml::bookingRowsWithOwnRates()
{
    Fixture f;
    // A group of three: the first at 7 %, one at 19 %, one without a rate.
    const int groupId = 77;
    // The group id goes into a copy of the stored booking and is written back; without the update
    // the letter would not find the other two members.
    Booking first = *f.store.bookingService().bookingById(f.booking.id);
    first.group_id = groupId;
    QVERIFY(f.store.bookingService().updateBooking(first));
    for (double rate : {19.0, 0.0}) {
        Booking member = first;
        // The copy keeps dates, price and group id, while the cleared id lets it be added as a
        // booking of its own.
        member.id = 0;
        member.vat_rate = rate;
        member.room_id = 0;
        f.store.bookingService().addBooking(member);
    }
    // The services differ in category, and of the three only extra gets a row. Tax and
    // accommodation are left out of the sums as well, as the total of 630 € shows.
    f.addService(f.booking.id, QStringLiteral("Sauna <heiß>"), 30.0, 0.0, QStringLiteral("extra"));
    f.addService(f.booking.id, QStringLiteral("Kurtaxe"), 4.0, 0.0, QStringLiteral("tax"));
    f.addService(f.booking.id, QStringLiteral("Übernachtung"), 4.0, 0.0, QStringLiteral("accommodation"));
    const QString html = f.html(f.confirmation({}));
    QCOMPARE(html.count(QStringLiteral("<span class='room-name'>")), 3);
    QVERIFY(html.contains(QStringLiteral("<span class='room-name'>Zimmer &lt;1&gt;</span><br style='line-height: 1.8;'>für 2 Personen"
                                         "<br style='line-height: 1.8;'>01.03.2025 - 03.03.2025"
                                         "<br style='line-height: 1.8;'>Preis: 100,00 € pro Nacht</td>"
                                         "<td class='col-people'>2</td><td class='col-qty'>2</td>"
                                         "<td class='col-price'>100,00 €</td><td class='col-vat'>7 %</td>")));
    QVERIFY(html.contains(QStringLiteral("<span class='room-name'>Unterkunft</span>")));
    // One row is the member stored with 19.0, the other the member stored with 0.0, which falls
    // back to 19 %. Breakdown lines put the rate into a col-desc cell and so are not counted here.
    QCOMPARE(html.count(QStringLiteral("<td class='col-vat'>19 %</td>")), 2);
    // A service without a rate takes its booking's.
    QVERIFY(html.contains(QStringLiteral("<td class='col-desc'>Sauna &lt;heiß&gt;<br>Zimmer &lt;1&gt;</td>"
                                         "<td class='col-people'></td><td class='col-qty'>1</td>"
                                         "<td class='col-price'>30,00 €</td><td class='col-vat'>7 %</td>")));
    QVERIFY(!html.contains(QStringLiteral("Kurtaxe")));
    QVERIFY(!html.contains(QStringLiteral("Übernachtung")));
    // The breakdown agrees with the rates of the rows.
    QVERIFY(html.contains(QStringLiteral("<td class='col-desc'>7 %</td><td class='col-price'>214,95 €</td><td class='col-price'>15,05 €</td><td class='col-total'>230,00 €</td>")));
    // Two members with 2 nights at 100 € make 400 € gross, and 400 / 1.19 = 336.13 € net. The 7 %
    // line holds 200 € for the first booking plus 30 € for the sauna: 230 / 1.07 = 214.95 €.
    QVERIFY(html.contains(QStringLiteral("<td class='col-desc'>19 %</td><td class='col-price'>336,13 €</td><td class='col-price'>63,87 €</td><td class='col-total'>400,00 €</td>")));
    QVERIFY(!html.contains(QStringLiteral("<td class='col-desc'>0 %</td>")));
    QVERIFY(html.contains(QStringLiteral("<strong>630,00 €</strong>")));
}

// Walks down the order in which the total is found: a stored total wins even over rows that add up
// to 250 €, then comes the sum of the stored rows, then the booking's rows with 2 nights at 100 €,
// and at last zero.
void TestConfirmationDocumentHtml::grandTotal()
{
    Fixture f;
    const QList<ConfirmationPosition> rows{Fixture::position(QStringLiteral("A"), 250.0, 7.0)};
    QVERIFY(f.html(f.confirmation(rows, 300.0)).contains(QStringLiteral("<strong>300,00 €</strong></td></tr></table>")));
    QVERIFY(f.html(f.confirmation(rows, 0.0)).contains(QStringLiteral("<strong>250,00 €</strong></td></tr></table>")));
    // No rows of its own: the booking's rows and total.
    QVERIFY(f.html(f.confirmation({}, 0.0)).contains(QStringLiteral("<strong>200,00 €</strong></td></tr></table>")));
    // No booking, no rows, no total.
    Confirmation lonely;
    lonely.confirmation_number = QStringLiteral("BE-0");
    const int id = f.store.documents().addConfirmation(lonely);
    const QString html = f.html(id);
    QVERIFY(html.contains(QStringLiteral("<strong>0,00 €</strong></td></tr></table>")));
    QVERIFY(html.contains(QStringLiteral("<div class='address'></div>")));
    QVERIFY(html.contains(QStringLiteral("<p>Hallo,</p>")));
    // The quote and bracket are part of the search text, so a style rule that merely names the
    // class does not count as a breakdown table.
    QVERIFY(!html.contains(QStringLiteral("vat-breakdown'>")));
    // An id without a confirmation must give an empty string, not a page with gaps.
    QVERIFY(ConfirmationDocumentHtml::generate(ConfirmationDocumentHtml::load(&f.store, 4711)).isEmpty());
}

// One confirmation id is rendered before and after its guest changes, so the address must come
// from the current guest record. The country is left out of the address both as Deutschland and as
// deutschland.
void TestConfirmationDocumentHtml::addressAndGreeting()
{
    Fixture f;
    const int id = f.confirmation({});
    QVERIFY(f.html(id).contains(QStringLiteral("<p>Anna &lt;b&gt; Berg &amp; Söhne<br></p>")));
    QVERIFY(f.html(id).contains(QStringLiteral("<p>Hallo Anna &lt;b&gt;,</p>")));
    Guest guest = f.guest;
    // Without a first name the greeting falls back to the last name, and the address line must not
    // start with a blank.
    guest.first_name.clear();
    guest.company_name = QStringLiteral("Berg GmbH");
    guest.street = QStringLiteral("Hauptstraße 1");
    guest.zip = QStringLiteral("10115");
    guest.city = QStringLiteral("Berlin");
    guest.country = QStringLiteral("deutschland");
    QVERIFY(f.store.guestService().updateGuest(guest));
    QVERIFY(f.html(id).contains(QStringLiteral("<p>Berg GmbH<br>Berg &amp; Söhne<br>Hauptstraße 1<br>10115 Berlin<br></p>")));
    QVERIFY(f.html(id).contains(QStringLiteral("<p>Hallo Berg &amp; Söhne,</p>")));

    LetterLayout layout;
    layout.id = QStringLiteral("L1");
    // The header is RTF and must come out as plain text with its angle brackets escaped, while the
    // plain footer passes unchanged.
    layout.header_text = QStringLiteral("{\\rtf1\\ansi\\uc0 Pension <Linde>}");
    layout.footer_text = QStringLiteral("Bank: 123");
    f.store.reference().addLetterLayout(layout);
    Confirmation c = *f.store.documents().confirmationById(id);
    c.letter_layout_id = QStringLiteral("L1");
    // The line break must become a br tag while the typed i tag is shown as text. Escaping
    // therefore has to come before the breaks are converted, or the br would be escaped as well.
    c.begin_string = QStringLiteral("Guten Tag\n<i>gern</i>");
    c.end_string = QStringLiteral("Bis bald");
    QVERIFY(f.store.documents().updateConfirmation(c));
    const QString html = f.html(id);
    QVERIFY(html.contains(QStringLiteral("<div class='header'>Pension &lt;Linde&gt;</div>")));
    QVERIFY(html.contains(QStringLiteral("<div class='footer'>Bank: 123</div>")));
    QVERIFY(html.contains(QStringLiteral("<div class='intro-text'><p>Guten Tag<br>&lt;i&gt;gern&lt;/i&gt;</p></div>")));
    QVERIFY(html.contains(QStringLiteral("<div class='payment-section'><p>Bis bald</p></div>")));
}

void TestConfirmationDocumentHtml::themeAndSizes()
{
    Fixture f;
    // The logo cannot be loaded from this path, so the page must leave out the image although
    // show_logo is on. With font size 9, footer and sender address are expected at 8pt.
    f.store.setSettings(ModelData::PrintSettings, {{"font_size", 9}, {"show_logo", true}, {"logo_path", "/nicht/da.png"}});
    const int id = f.confirmation({});
    const QString light = f.html(id);
    QVERIFY(light.contains(QStringLiteral("color: #000000; background-color: #ffffff; }")));
    QVERIFY(light.contains(QStringLiteral(".footer { margin-top: 25px; padding-top: 15px; border-top: 1px solid #dddddd; font-size: 8pt;")));
    QVERIFY(!light.contains(QStringLiteral("<img")));
    const QString dark = f.html(id, true);
    QVERIFY(dark.contains(QStringLiteral("color: #e0e0e0; background-color: #1e1e1e; }")));
    QVERIFY(dark.contains(QStringLiteral(".sender-address { text-align: right; font-size: 8pt; margin-bottom: 10px; color: #999999; }")));
    // Loaded records are paper, whatever theme the program stored: only a
    // viewer asks for screen colours.
    QSettings().remove(QStringLiteral("app/theme"));
    QVERIFY(!ConfirmationDocumentHtml::load(&f.store, id).dark);
    QSettings().setValue(QStringLiteral("app/theme"), 1);
    QVERIFY(!ConfirmationDocumentHtml::load(&f.store, id).dark);
    // Removed again so that the stored theme does not reach later tests or runs.
    QSettings().remove(QStringLiteral("app/theme"));
}

void TestConfirmationDocumentHtml::pdfShowsTheTotal()
{
    PDFTOOLS_REQUIRE("pdftotext");
    Fixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bestaetigung.pdf"));
    QString error;
    const QString html = f.html(f.confirmation({Fixture::position(QStringLiteral("Zimmer"), 200.0, 7.0, 2.0),
                                                Fixture::position(QStringLiteral("Sauna"), 50.0, 19.0)}, 250.0));
    QVERIFY2(DocumentPrinter(&f.store).writePdf(html, path, &error), qPrintable(error));
    // simplified() turns each run of blanks and line breaks into one blank, so a label and the
    // amount from the neighbouring cell match as one phrase.
    const QString text = PdfTools::text(path).simplified();
    QVERIFY2(text.contains(QStringLiteral("Gesamtbetrag: 250,00 €")), qPrintable(text));
    // Net, VAT and gross of the first position: 200 / 1.07 = 186.92 and 13.08. The second gives 50
    // / 1.19 = 42.02 and 7.98.
    QVERIFY(text.contains(QStringLiteral("186,92 €")) && text.contains(QStringLiteral("13,08 €")) && text.contains(QStringLiteral("200,00 €")));
    QVERIFY(text.contains(QStringLiteral("42,02 €")) && text.contains(QStringLiteral("7,98 €")) && text.contains(QStringLiteral("50,00 €")));
    QVERIFY(text.contains(QStringLiteral("Bestätigungsnummer: BE-%1-20250301").arg(f.booking.id)));
}

QUELMONT_TEST_MAIN(TestConfirmationDocumentHtml)
#include "TestConfirmationDocumentHtml.moc"
