/*
 * Checks the HTML that OfferDocumentTemplate produces for an offer, mostly by looking for exact
 * German fragments in the output of generateContent() and positionsTable(). The tests hand the
 * template addresses of local Offer, Guest, Booking and DataStore objects, so these must stay
 * alive while it renders. Several tests change an object after handing it over and expect the next
 * render to show the change without another setter call. The helpers at the top supply an offer
 * with one line of 200.00 and day texts counted from today, because the validity note depends on
 * the current date.
 */
#include "documents/offerdocumenttemplate.h"
#include "model/booking.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/documents.h"
#include "model/guest.h"
#include "model/referencedata.h"
#include "model/room.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// Negative offsets lie in the past, so dayText(-1) is yesterday in the form 01.06.2024.
QString dayText(int offset)
{
    return QDate::currentDate().addDays(offset).toString(QStringLiteral("dd.MM.yyyy"));
}

// The quantity is fixed at 2 and the unit price derived from the total, so a total of 30.00 gives
// 2 x 15.00, the figures lines() looks for in the table.
OfferPosition position(const QString &label, double total)
{
    OfferPosition p;
    p.label = label;
    p.setAmount(2.0);
    p.setUnitPrice(total / 2.0);
    p.vat_rate = 7.0;
    p.setTotalAmount(total);
    return p;
}

// Leaves the validity date, recipient address, notes, and opening and closing texts unset, so that
// a test sets just the field it is about. The stored total of 200.00 equals the sum of the single
// line.
Offer sampleOffer()
{
    Offer offer;
    offer.offer_number = QStringLiteral("AN-7");
    offer.issue_date = QDateTime(QDate(2024, 6, 1), QTime(9, 0));
    offer.positions = {position(QStringLiteral("Doppelzimmer"), 200.0)};
    offer.setTotalAmount(200.0);
    return offer;
}

} // namespace

// The offer body: validity, the lines from the offer or the stay, the
// texts, escaping.
class TestOfferDocumentTemplate : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot with the _data suffix first and then runs the test of the same name
    // once for each row it added.
    void validity_data();
    void validity();
    void wholeBody();
    void lines();
    void linesFromTheStay();
    void closingText();
};

// The offsets 0 and 10 take the plural "Tage", 1 the singular "Tag". A date in the past changes
// the whole sentence, which then names the last valid day and no count.
void TestOfferDocumentTemplate::validity_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("note");
    QTest::newRow("today") << 0 << QStringLiteral("Gültig bis: %1 (0 Tage)").arg(dayText(0));
    QTest::newRow("tomorrow") << 1 << QStringLiteral("Gültig bis: %1 (1 Tag)").arg(dayText(1));
    QTest::newRow("in ten days") << 10 << QStringLiteral("Gültig bis: %1 (10 Tage)").arg(dayText(10));
    QTest::newRow("yesterday") << -1
                               << QStringLiteral("Abgelaufen: Dieses Angebot ist seit dem %1 nicht mehr gültig.")
                                      .arg(dayText(-1));
}

void TestOfferDocumentTemplate::validity()
{
    QFETCH(int, offset);
    QFETCH(QString, note);
    Offer offer = sampleOffer();
    // The rows expect whole calendar days, so the late hour must not matter: 23:00 today is 0 days
    // left and 23:00 tomorrow is 1, whatever the time of the run.
    offer.valid_until = QDateTime(QDate::currentDate().addDays(offset), QTime(23, 0));
    OfferDocumentTemplate doc{StyleDefaults()};
    doc.setOffer(&offer);
    QCOMPARE(doc.validityNote(), QStringLiteral("<div class='validity'>") + note + QStringLiteral("</div>"));
    // The info block names the date for the expired row too; only the note changes its wording.
    QVERIFY(doc.generateContent().contains(QStringLiteral("<strong>Gültig bis:</strong> %1<br>").arg(dayText(offset))));

    // The template still points at this offer, so clearing the date takes effect at once. Without
    // a date both the note and the line in the info block disappear.
    offer.valid_until = QDateTime();
    QCOMPARE(doc.validityNote(), QString());
    QVERIFY(!doc.generateContent().contains(QStringLiteral("Gültig bis")));
}

void TestOfferDocumentTemplate::wholeBody()
{
    Guest guest;
    guest.first_name = QStringLiteral("Anna");
    guest.last_name = QStringLiteral("<Berg>");
    guest.zip = QStringLiteral("10115");
    guest.city = QStringLiteral("Berlin");
    guest.country = QStringLiteral("Schweiz");
    Offer offer = sampleOffer();
    offer.offer_number = QStringLiteral("AN-<7>");
    OfferDocumentTemplate doc{StyleDefaults()};
    // Without an offer there is nothing to print, and the body is an empty string rather than an
    // empty frame.
    QCOMPARE(doc.generateContent(), QString());
    doc.setOffer(&offer);
    doc.setGuest(&guest);
    const QString body = doc.generateContent();
    // The guest has no street, and no blank line stands in for it: the city follows the name
    // directly. With begin_string empty, the standard opening sentence is used.
    QVERIFY2(body.startsWith(QStringLiteral("<div class='offer-header'>Angebot</div><div class='address'><p>Anna "
                                            "&lt;Berg&gt;<br>10115 Berlin<br>Schweiz<br></p></div><div class='doc-info'><p><strong>"
                                            "Angebotsnummer:</strong> AN-&lt;7&gt;<br><strong>Angebotsdatum:</strong> "
                                            "01.06.2024<br></p></div><div class='intro-text'><p>hiermit erhalten Sie "
                                            "von uns das nachfolgende Angebot:</p></div><p class='section-title'>"
                                            "Angebotene Leistungen</p><table")),
             qPrintable(body));
    // Notes and end_string are empty here, so the notice follows the table directly.
    QVERIFY(body.endsWith(QStringLiteral("</table><p style='margin-top: 20px; font-size: 9pt; color: #666;'>* Dieses "
                                         "Angebot ist unverbindlich. Preise und Verfügbarkeiten können sich ändern."
                                         "</p>")));

    // A recipient address on the offer replaces the one built from the guest, although the guest
    // is still set. Its line break turns into a br tag after the text has been escaped.
    offer.recipient_address = QStringLiteral("Firma & Co\nPostfach");
    offer.begin_string = QStringLiteral("Liebe <Gäste>");
    QVERIFY(doc.generateContent().contains(QStringLiteral("<div class='address'><p>Firma &amp; Co<br>Postfach<br></p></div>")));
    QVERIFY(doc.generateContent().contains(QStringLiteral("<div class='intro-text'><p>Liebe &lt;Gäste&gt;</p></div>")));
}

void TestOfferDocumentTemplate::lines()
{
    Offer offer = sampleOffer();
    OfferPosition dated = position(QStringLiteral("Sauna & Spa"), 30.0);
    dated.room_name = QStringLiteral("Zimmer <1>");
    dated.people_count = 2;
    dated.date_from = QDate(2024, 7, 1);
    dated.date_to = QDate(2024, 7, 3);
    // With just a start date the period is left out, and a people count that was not set gives an
    // empty cell.
    OfferPosition halfDated = position(QStringLiteral("Halb"), 10.0);
    halfDated.date_from = QDate(2024, 7, 1);
    offer.positions << dated << halfDated;
    OfferDocumentTemplate doc{StyleDefaults()};
    doc.setOffer(&offer);
    const QString table = doc.positionsTable();
    QVERIFY2(table.contains(QStringLiteral("<tr><td class='col-desc'>Sauna &amp; Spa<br><small>Zimmer &lt;1&gt;</small>"
                                           "<br><small>01.07.2024 bis 03.07.2024</small></td><td>2</td><td>2,00</td>"
                                           "<td>15,00 €</td><td>7 %</td><td><strong>30,00 €</strong></td></tr>")),
             qPrintable(table));
    QVERIFY(table.contains(QStringLiteral("<td class='col-desc'>Halb</td><td></td>")));
    // The lines add up to 200 + 30 + 10 = 240, while the stored total is still 200, so the sum of
    // the lines wins.
    QVERIFY(table.contains(QStringLiteral("<strong>240,00 €</strong></td></tr></table>")));

    // Lines that add up to nothing show the stored total.
    offer.positions = {position(QStringLiteral("Gratis"), 0.0)};
    // The single line sums to 0, so the 99.00 can come from nowhere but the offer itself.
    offer.setTotalAmount(99.0);
    QVERIFY(doc.positionsTable().contains(QStringLiteral("<strong>99,00 €</strong></td></tr></table>")));
}

// An offer without lines of its own takes one from the booking: 1 to 4 July are 3 nights, and 3 x
// 90.00 makes 270.00. Nights go by date; from 15:00 on arrival to 10:00 on departure less than
// three full days pass.
void TestOfferDocumentTemplate::linesFromTheStay()
{
    DataStore store;
    Room room;
    room.name = QStringLiteral("Seeblick");
    store.reference().addRoom(room);
    Booking booking;
    // The booking knows its room just by id, so the name Seeblick has to be looked up in the
    // store.
    booking.room_id = room.id;
    booking.start_date = QDateTime(QDate(2024, 7, 1), QTime(15, 0));
    booking.end_date = QDateTime(QDate(2024, 7, 4), QTime(10, 0));
    booking.adults = 2;
    booking.setPricePerNight(90.0);
    booking.vat_rate = 7.0;
    store.bookingService().addBooking(booking);

    Offer offer = sampleOffer();
    offer.positions.clear();
    OfferDocumentTemplate doc{StyleDefaults()};
    doc.setOffer(&offer);
    doc.setBooking(&booking);
    QVERIFY(!doc.positionsTable().contains(QStringLiteral("Seeblick"))); // no store, no lines
    doc.setDataStore(&store);
    QVERIFY2(doc.positionsTable().contains(QStringLiteral("<tr><td class='col-desc'>Seeblick<br><small>01.07.2024 bis "
                                                          "04.07.2024</small></td><td>2</td><td>3,00</td><td>90,00 €"
                                                          "</td><td>7 %</td><td><strong>270,00 €</strong></td></tr>")),
             qPrintable(doc.positionsTable()));
}

void TestOfferDocumentTemplate::closingText()
{
    Offer offer = sampleOffer();
    OfferDocumentTemplate doc{StyleDefaults()};
    doc.setOffer(&offer);
    // The notes serve as closing paragraph as long as end_string is empty.
    offer.notes = QStringLiteral("Parkplatz <frei>\nHund erlaubt");
    QVERIFY(doc.generateContent().contains(QStringLiteral("</table><p>Parkplatz &lt;frei&gt;<br>Hund erlaubt</p>")));
    offer.end_string = QStringLiteral("Bis bald & viele Grüße");
    const QString body = doc.generateContent();
    // Once end_string is set it takes the place of the notes instead of joining them; the
    // paragraph with the style attribute is the standard notice.
    QVERIFY(body.contains(QStringLiteral("</table><p>Bis bald &amp; viele Grüße</p><p style=")));
    QVERIFY(!body.contains(QStringLiteral("Parkplatz")));
}

QUELMONT_TEST_MAIN(TestOfferDocumentTemplate)
#include "TestOfferDocumentTemplate.moc"
