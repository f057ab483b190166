/*
 * Renders offers to HTML and checks rows, totals, validity notice, letter texts and colours, and
 * in the end a printed PDF. OfferHtmlFixture holds a store with one guest, room and booking. Its
 * offer() builds an unsaved offer, and its html() stores that offer, loads the records back and
 * generates the page for a fixed day. The checks therefore cover the whole way from the store to
 * the markup. An offer with its own positions shows those, while one without them is filled from
 * the booking and its services.
 */
#include "documents/documentprinter.h"
#include "documents/offerdocumenthtml.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/documentrecords.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"

#include "pdftools.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Passed to generate() as the current day, so that notices such as "5 Tage" do not depend on when
// the test runs.
const QDate Today(2025, 3, 10);

// The names hold an ampersand and angle brackets on purpose, so that each place showing them also
// tests the escaping. A copy of the booking is kept for its id, which offers and services refer
// to.
struct OfferHtmlFixture {
    DataStore store;
    Guest guest;
    Booking booking;

    OfferHtmlFixture()
    {
        guest.first_name = QStringLiteral("Anna");
        guest.last_name = QStringLiteral("Berg & Söhne");
        guest.street = QStringLiteral("Hauptstraße 1");
        guest.city = QStringLiteral("Berlin");
        store.guestService().addGuest(guest);
        Room room;
        room.name = QStringLiteral("Zimmer <1>");
        store.reference().addRoom(room);
        booking.guest_id = guest.id;
        booking.room_id = room.id;
        booking.adults = 2;
        booking.children = 1;
        booking.start_date = QDateTime(QDate(2025, 3, 1), QTime(15, 0));
        booking.end_date = QDateTime(QDate(2025, 3, 3), QTime(10, 0));
        booking.setPricePerNight(100.0);
        // The new id is written back into the member, because offer() and the tests link their
        // records through it.
        booking.id = store.bookingService().addBooking(booking);
        store.setSettings(ModelData::SenderSettings,
                          {{"company", "Zur <Linde>"}, {"zip", "10115"}, {"phone", "030 1"}, {"tax_id", "DE123"}});
    }

    // Derives the unit price from the total: 300.00 for an amount of 3 gives 100.00. An amount of
    // 0 means a flat price, where the total itself is the unit price and no division takes place.
    static OfferPosition position(const QString &label, double total, double rate, double amount, int people = 0)
    {
        OfferPosition p;
        p.label = label;
        p.setTotalAmount(total);
        p.setUnitPrice(amount > 0.0 ? total / amount : total);
        p.vat_rate = rate;
        p.setAmount(amount);
        p.people_count = people;
        return p;
    }

    // Without arguments the offer has neither positions nor a total, which makes the page fall
    // back to the booking's rows. The offer number contains the booking's id, so tests build the
    // expected number from it.
    Offer offer(const QList<OfferPosition> &positions = {}, double total = 0.0)
    {
        Offer o;
        o.booking_id = booking.id;
        o.offer_number = QStringLiteral("AN-%1-20250301").arg(booking.id);
        o.issue_date = QDateTime(QDate(2025, 3, 1), QTime(9, 0));
        o.positions = positions;
        o.setTotalAmount(total);
        return o;
    }

    // Each call adds the offer to the store once more and renders the one just added, so a test
    // can change its Offer between calls and see the new state. The theme is set after loading,
    // since generate() reads it from the records.
    QString html(const Offer &o, bool dark = false)
    {
        OfferDocumentHtml::Records records = OfferDocumentHtml::load(&store, store.documents().addOffer(o));
        records.dark = dark;
        return OfferDocumentHtml::generate(records, Today);
    }
};

} // namespace

// The offer letter: stored positions or booking rows, the total, the
// validity notice, the address block, escaping and the theme.
class TestOfferDocumentHtml : public QObject
{
    Q_OBJECT

private slots:
    void storedPositions();
    void bookingRows();
    void grandTotal_data();
    void grandTotal();
    void validity_data();
    void validity();
    void addressNotesAndLayout();
    void theme();
    void pdfShowsTheTotal();
};

void TestOfferDocumentHtml::storedPositions()
{
    OfferHtmlFixture f;
    // This service belongs to the booking but not to the offer. As the offer has its own
    // positions, neither the sauna nor the booked room may appear.
    Service sauna;
    sauna.booking_id = f.booking.id;
    sauna.description = QStringLiteral("Sauna");
    sauna.setUnitPrice(30.0);
    f.store.records().addService(sauna);
    OfferPosition room = OfferHtmlFixture::position(QStringLiteral("Doppelzimmer <groß>"), 300.0, 7.0, 3.0, 2);
    room.room_name = QStringLiteral("Zimmer 1");
    room.date_from = QDate(2025, 3, 1);
    room.date_to = QDate(2025, 3, 4);
    const QString html =
        f.html(f.offer({room, OfferHtmlFixture::position(QStringLiteral("Pauschale"), 50.0, 19.0, 0.0)}));
    QVERIFY(html.contains(QStringLiteral("<tr><td>Doppelzimmer &lt;groß&gt;<br><small>Zimmer 1</small>"
                                         "<br><small>01.03.2025 bis 04.03.2025</small></td>"
                                         "<td style='text-align: right;'>2</td><td style='text-align: right;'>3,00</td>"
                                         "<td style='text-align: right;'>100,00 €</td><td style='text-align: right;'>7 %</td>"
                                         "<td style='text-align: right;'>300,00 €</td></tr>")));
    // With an amount of 0 and no people, both cells stay empty instead of showing a zero; the
    // price cell still shows the 50,00 €.
    QVERIFY(html.contains(QStringLiteral("<tr><td>Pauschale</td><td style='text-align: right;'></td>"
                                         "<td style='text-align: right;'></td><td style='text-align: right;'>50,00 €</td>"
                                         "<td style='text-align: right;'>19 %</td>")));
    QVERIFY(!html.contains(QStringLiteral("Sauna")));
    QVERIFY(!html.contains(QStringLiteral("Zimmer &lt;1&gt;")));
    // 300.00 + 50.00 from the rows, although the offer's stored total is 0.
    QVERIFY(html.contains(QStringLiteral("<strong>Gesamtbetrag:</strong></td><td style='text-align: right;'><strong>350,00 €</strong>")));
    QVERIFY(html.contains(QStringLiteral("<th>Bezeichnung</th><th style='text-align: right;'>Personen</th>")));
    QVERIFY(html.contains(QStringLiteral("<p>hiermit erhalten Sie von uns das nachfolgende Angebot:</p><h2>Angebotene Leistungen</h2>")));
    // No tax id in the offer's sender block; its values stay text.
    QVERIFY(html.contains(QStringLiteral("<div class='sender-address'>"
                                         "Zur &lt;Linde&gt;<br>10115<br>Tel: 030 1<br></div>")));
    QVERIFY(!html.contains(QStringLiteral("DE123")));
}

void TestOfferDocumentHtml::bookingRows()
{
    OfferHtmlFixture f;
    // Used for the room and for services that have no rate of their own.
    f.store.setSettings(ModelData::InvoiceSettings, {{"default_vat_rate", 7.0}});
    // One service for each case: sauna with rate 0 takes the default 7 %, wine keeps its 19 %, and
    // the entry of category "tax" is left out of the offer.
    for (const auto &[text, rate, category] : {std::tuple{"Sauna", 0.0, "extra"}, std::tuple{"Wein", 19.0, "extra"},
                                               std::tuple{"Kurtaxe", 0.0, "tax"}}) {
        Service s;
        s.booking_id = f.booking.id;
        s.description = QString::fromUtf8(text);
        s.setUnitPrice(10.0);
        s.quantity = 2;
        s.vat_rate = rate;
        s.category = QString::fromUtf8(category);
        f.store.records().addService(s);
    }
    const QString html = f.html(f.offer());
    // Two adults and one child make 3 persons; two nights at 100.00 make 200.00.
    QVERIFY(html.contains(QStringLiteral("<tr><td>Zimmer &lt;1&gt;<br><small>01.03.2025 bis 03.03.2025</small></td>"
                                         "<td style='text-align: right;'>3</td><td style='text-align: right;'>2</td>"
                                         "<td style='text-align: right;'>100,00 €</td><td style='text-align: right;'>7 %</td>"
                                         "<td style='text-align: right;'>200,00 €</td></tr>")));
    // A service names the booked room in small type and leaves the persons cell empty. Its total
    // is 2 × 10.00 = 20.00.
    QVERIFY(html.contains(QStringLiteral("<tr><td>Sauna<br><small>Zimmer &lt;1&gt;</small></td><td style='text-align: right;'></td>"
                                         "<td style='text-align: right;'>2</td><td style='text-align: right;'>10,00 €</td>"
                                         "<td style='text-align: right;'>7 %</td><td style='text-align: right;'>20,00 €</td></tr>")));
    QVERIFY(html.contains(QStringLiteral("<td style='text-align: right;'>19 %</td><td style='text-align: right;'>20,00 €</td>")));
    QVERIFY(!html.contains(QStringLiteral("Kurtaxe")));
    // Room 200.00, sauna 20.00 and wine 20.00; the tourist tax of 20.00 is not counted.
    QVERIFY(html.contains(QStringLiteral("<strong>240,00 €</strong>")));
    Booking own = *f.store.bookingService().bookingById(f.booking.id);
    // A rate on the booking itself goes before the default from the settings, so the room row
    // changes from 7 % to 19 %.
    own.vat_rate = 19.0;
    QVERIFY(f.store.bookingService().updateBooking(own));
    QVERIFY(f.html(f.offer()).contains(QStringLiteral("<td style='text-align: right;'>19 %</td><td style='text-align: right;'>200,00 €</td>")));
}

// The offer's stored total is 500.00 in each row. It is shown only where the positions do not add
// up to more than zero; otherwise their sum is shown, even if it differs.
void TestOfferDocumentHtml::grandTotal_data()
{
    QTest::addColumn<double>("rows");
    QTest::addColumn<QString>("shown");
    QTest::newRow("rows sum to nothing") << 0.0 << "500,00 €";
    QTest::newRow("negative rows") << -20.0 << "500,00 €";
    QTest::newRow("rows win") << 420.0 << "420,00 €";
}

void TestOfferDocumentHtml::grandTotal()
{
    QFETCH(double, rows);
    QFETCH(QString, shown);
    OfferHtmlFixture f;
    // An amount of 1 makes the unit price equal to the row total, so the single position adds up
    // to exactly the tested value.
    const QString html = f.html(f.offer({OfferHtmlFixture::position(QStringLiteral("A"), rows, 7.0, 1.0)}, 500.0));
    QVERIFY2(html.contains(QStringLiteral("<strong>Gesamtbetrag:</strong></td><td style='text-align: right;'><strong>%1</strong>").arg(shown)),
             qPrintable(html));
}

// The dates are set around the fixed day, 10 March 2025. The last valid day still counts as valid
// with 0 days left, the notice of expiry starts the day after, and exactly one day uses the
// singular "Tag".
void TestOfferDocumentHtml::validity_data()
{
    QTest::addColumn<QDate>("until");
    QTest::addColumn<QString>("notice");
    QTest::newRow("yesterday") << Today.addDays(-1)
                               << "<div class='validity'><strong>Abgelaufen:</strong> Dieses Angebot ist seit dem 09.03.2025 nicht mehr gültig.</div>";
    QTest::newRow("today") << Today << "<div class='validity'><strong>Gültig bis:</strong> 10.03.2025 (0 Tage)</div>";
    QTest::newRow("tomorrow") << Today.addDays(1) << "<div class='validity'><strong>Gültig bis:</strong> 11.03.2025 (1 Tag)</div>";
    QTest::newRow("five days") << Today.addDays(5) << "<div class='validity'><strong>Gültig bis:</strong> 15.03.2025 (5 Tage)</div>";
    // An invalid date stands for an offer without a time limit; the empty text tells the test to
    // expect no notice.
    QTest::newRow("unlimited") << QDate() << QString();
}

void TestOfferDocumentHtml::validity()
{
    QFETCH(QDate, until);
    QFETCH(QString, notice);
    OfferHtmlFixture f;
    Offer offer = f.offer();
    if (until.isValid())
        offer.valid_until = QDateTime(until, QTime(0, 0));
    offer.is_accepted = true; // without a date: no acceptance line
    const QString html = f.html(offer);
    if (notice.isEmpty()) {
        // Searches for the element and not just the word, because the page's styles also contain a
        // .validity rule.
        QVERIFY(!html.contains(QStringLiteral("class='validity'>")));
        QVERIFY(!html.contains(QStringLiteral("<strong>Gültig bis:</strong>")));
    } else {
        QVERIFY2(html.contains(notice), qPrintable(html));
        // The date appears a second time, among the offer's details, whether or not it has passed.
        QVERIFY(html.contains(QStringLiteral("<strong>Gültig bis:</strong> %1<br>").arg(until.toString(QStringLiteral("dd.MM.yyyy")))));
    }
    QVERIFY(!html.contains(QStringLiteral("Angenommen am:")));
}

// Starts with a bare offer and adds layout, address, notes and texts step by step. Each html()
// call renders the state reached so far, so later checks build on the fields set earlier.
void TestOfferDocumentHtml::addressNotesAndLayout()
{
    OfferHtmlFixture f;
    Offer offer = f.offer();
    QString html = f.html(offer);
    // Without an address of its own the offer uses the guest's. The guest has no postal code, and
    // the city line simply starts with the city.
    QVERIFY(html.contains(QStringLiteral("<div class='address'><p>Anna Berg &amp; Söhne<br>"
                                         "Hauptstraße 1<br>Berlin<br></p></div>")));
    QVERIFY(html.contains(QStringLiteral("<div class='header'><h1>Angebot</h1></div>")));
    QVERIFY(!html.contains(QStringLiteral("<div class='footer'>")));
    QVERIFY(!html.contains(QStringLiteral("</table><p>")));

    LetterLayout layout;
    layout.id = QStringLiteral("L1");
    layout.header_text = QStringLiteral("Pension <Linde>");
    // The RTF is reduced to its text. The paragraph mark leaves nothing behind, which gives
    // "Bank123" below.
    layout.footer_text = QStringLiteral("{\\rtf1\\ansi Bank\\par 123}");
    f.store.reference().addLetterLayout(layout);
    offer.letter_layout_id = QStringLiteral("L1");
    // An address on the offer replaces the guest's completely; its line break becomes a <br>.
    offer.recipient_address = QStringLiteral("Firma <X>\nPostfach 1");
    offer.notes = QStringLiteral("Sehr geehrter Herr Berg,\n\nbis bald & gern");
    offer.is_accepted = true;
    offer.accepted_date = QDateTime(QDate(2025, 3, 5), QTime(12, 0));
    html = f.html(offer);
    QVERIFY(html.contains(QStringLiteral("<div class='address'><p>Firma &lt;X&gt;<br>Postfach 1<br></p></div>")));
    QVERIFY(html.contains(QStringLiteral("<div class='header'>Pension &lt;Linde&gt;</div>")));
    QVERIFY(html.contains(QStringLiteral("<div class='footer'>Bank123</div>")));
    // Salutation and introduction come before the table, as a letter reads.
    QVERIFY(html.contains(QStringLiteral("<p>Sehr geehrter Herr Berg,<br><br>bis bald &amp; gern</p>"
                                         "<h2>Angebotene Leistungen</h2>")));
    QVERIFY(!html.contains(QStringLiteral("</table><p>")));
    // The offer window's four texts: down payment and closing after it.
    offer.notes = QStringLiteral("Sehr geehrter Herr Berg,\n\nwir bieten an:\n\nAnzahlung 431,85 €\n\nBis bald");
    html = f.html(offer);
    QVERIFY(html.indexOf(QStringLiteral("Sehr geehrter Herr Berg,")) < html.indexOf(QStringLiteral("<table")));
    QVERIFY(html.contains(QStringLiteral("</table><p>Anzahlung 431,85 €<br><br>Bis bald</p>")));
    QVERIFY(html.contains(QStringLiteral("<strong>Angenommen am:</strong> 05.03.2025<br>")));

    // The end text and begin text, where an older file brought them.
    offer.begin_string = QStringLiteral("Willkommen");
    offer.end_string = QStringLiteral("Ende");
    html = f.html(offer);
    QVERIFY(html.contains(QStringLiteral("<p>Willkommen</p><h2>")));
    QVERIFY(html.contains(QStringLiteral("</table><p>Ende</p>")));
    // An unknown offer id gives an empty string and not a page with blank fields.
    QVERIFY(OfferDocumentHtml::generate(OfferDocumentHtml::load(&f.store, 4711)).isEmpty());
}

// Compares the same style rules in both colour sets. The markup is produced by one function, and
// the flag in the records decides which colours it writes.
void TestOfferDocumentHtml::theme()
{
    OfferHtmlFixture f;
    const QString dark = f.html(f.offer(), true);
    QVERIFY(dark.contains(QStringLiteral("background-color: #2d2d30; padding: 15px;")));
    QVERIFY(dark.contains(QStringLiteral(".validity { background-color: #424242; padding: 10px; border-left: 4px solid #ffb74d;")));
    QVERIFY(dark.contains(QStringLiteral("color: #e0e0e0; background-color: #1e1e1e; }")));
    const QString light = f.html(f.offer(), false);
    QVERIFY(light.contains(QStringLiteral("background-color: #e3f2fd; padding: 15px;")));
    QVERIFY(light.contains(QStringLiteral(".validity { background-color: #fff3cd; padding: 10px; border-left: 4px solid #ffc107;")));
}

// Follows an offer through to the finished paper: HTML, PDF file, and the text read back from it.
void TestOfferDocumentHtml::pdfShowsTheTotal()
{
    PDFTOOLS_REQUIRE("pdftotext");
    OfferHtmlFixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("angebot.pdf"));
    QString error;
    // 200.00 and 50.00 give the 250,00 € expected in the PDF; the stored total stays 0.
    const QString html = f.html(f.offer({OfferHtmlFixture::position(QStringLiteral("Zimmer"), 200.0, 7.0, 2.0),
                                         OfferHtmlFixture::position(QStringLiteral("Sauna"), 50.0, 19.0, 1.0)}));
    QVERIFY2(DocumentPrinter(&f.store).writePdf(html, path, &error), qPrintable(error));
    // Turns line breaks and runs of blanks into single blanks, so that a label and the amount in
    // the next cell can be found as one phrase.
    const QString text = PdfTools::text(path).simplified();
    QVERIFY2(text.contains(QStringLiteral("Gesamtbetrag: 250,00 €")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Angebotsnummer: AN-%1-20250301").arg(f.booking.id)));
    // Rates as on every paper: "19 %" (pdftotext runs a "7 %" together).
    QVERIFY(html.contains(QStringLiteral(">7 %<")) && text.contains(QStringLiteral("19 %")));
}

QUELMONT_TEST_MAIN(TestOfferDocumentHtml)
#include "TestOfferDocumentHtml.moc"
