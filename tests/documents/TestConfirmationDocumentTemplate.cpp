/*
 * Checks the body of a confirmation letter that a template builds from objects handed over by
 * setters. GroupFixture stores a group of three bookings for the tests on group stays and
 * services; the other tests use plain local objects and no store. Single values are picked out of
 * the details table with detailValue(), while services and texts are compared as longer strings,
 * so their order and markup count too.
 */
#include "documents/confirmationdocumenttemplate.h"
#include "documents/invoicelinebuilder.h"
#include "model/booking.h"
#include "model/bookingitems.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/documents.h"
#include "model/guest.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "model/room.h"
#include "support/testmain.h"

#include <QTest>

namespace {

// Three bookings of one group, from the 1st to the 5th, the 3rd to the
// 8th and the 2nd to the 4th of July, each in its own room.
struct GroupFixture {
    DataStore store;
    QList<Booking> bookings;
    Room spare;

    GroupFixture()
    {
        // Arrival and departure of the group come from different bookings: the first starts
        // earliest, the second ends last. A template that looked at one booking alone would show a
        // wrong date.
        const int days[][2] = {{1, 5}, {3, 8}, {2, 4}};
        int n = 0;
        for (const auto &span : days) {
            Room room;
            room.name = QStringLiteral("Zimmer <%1>").arg(++n);
            store.reference().addRoom(room);
            Booking b;
            b.room_id = room.id;
            b.group_id = 7;
            b.start_date = QDateTime(QDate(2024, 7, span[0]), QTime(15, 0));
            b.end_date = QDateTime(QDate(2024, 7, span[1]), QTime(10, 0));
            b.adults = 2;
            // n was already raised when the room was named, so the child belongs to the second
            // booking. The group then has 6 adults and 1 child.
            b.children = n == 2 ? 1 : 0;
            b.setPricePerNight(50.0);
            b.vat_rate = 7.0;
            store.bookingService().addBooking(b);
            // Copied only after addBooking(), because bookedServices() attaches services through
            // the ids in these copies.
            bookings << b;
        }
        spare.name = QStringLiteral("Ersatz");
    }
};

Confirmation confirmation()
{
    Confirmation c;
    c.confirmation_number = QStringLiteral("BE-<3>");
    c.issue_date = QDateTime(QDate(2024, 6, 20), QTime(9, 0));
    return c;
}

// Returns the text between the first cell with exactly this label and the end of the cell after
// it. Later rows with the same label are not reached, which is why groupStay() counts the Zimmer
// rows instead. The mark for a missing row keeps it apart from a row with an empty value.
QString detailValue(const QString &table, const QString &label)
{
    const QString cell = QStringLiteral("<td>%1</td><td>").arg(label);
    const qsizetype at = table.indexOf(cell);
    if (at < 0)
        return QStringLiteral("<missing>");
    const qsizetype from = at + cell.size();
    return table.mid(from, table.indexOf(QStringLiteral("</td>"), from) - from);
}

} // namespace

// The confirmation body: the stay over the booking's group, booked
// services, texts.
class TestConfirmationDocumentTemplate : public QObject
{
    Q_OBJECT

private slots:
    void groupStay();
    void singleStay();
    void bookedServices();
    void textsAndHead();
};

void TestConfirmationDocumentTemplate::groupStay()
{
    GroupFixture f;
    const Confirmation c = confirmation();
    // c and f are declared before doc and so outlive it, which keeps the addresses passed to the
    // setters valid.
    ConfirmationDocumentTemplate doc{StyleDefaults()};
    doc.setConfirmation(&c);
    doc.setBooking(&f.bookings.at(0));
    doc.setDataStore(&f.store);
    const QString table = doc.detailsTable();
    QCOMPARE(detailValue(table, QStringLiteral("Check-in")), QStringLiteral("01.07.2024"));
    QCOMPARE(detailValue(table, QStringLiteral("Check-out")), QStringLiteral("08.07.2024"));
    // Counted from the group's first arrival to its last departure, 8 - 1 = 7, and not the 11
    // booked nights that make up the price.
    QCOMPARE(detailValue(table, QStringLiteral("Nächte")), QStringLiteral("7"));
    QCOMPARE(detailValue(table, QStringLiteral("Gäste")), QStringLiteral("6 Erw., 1 Kind."));
    QCOMPARE(table.count(QStringLiteral("<td>Zimmer</td>")), 3);
    QVERIFY(table.contains(QStringLiteral("<td>Zimmer</td><td>Zimmer &lt;2&gt;</td>")));
    // The billed lines of the whole group: 4 + 5 + 2 nights at 50 €.
    QCOMPARE(InvoiceLineBuilder::bookingTotal(&f.store, f.bookings.at(0)), 550.0);
    QCOMPARE(detailValue(table, QStringLiteral("Gesamtpreis")), QStringLiteral("<strong>550,00 €</strong>"));
}

void TestConfirmationDocumentTemplate::singleStay()
{
    Booking b;
    // Arrival and departure on the same day still count as one night, so the price is 40 € and not
    // zero.
    b.start_date = QDateTime(QDate(2024, 7, 3), QTime(10, 0));
    b.end_date = QDateTime(QDate(2024, 7, 3), QTime(18, 0));
    b.adults = 1;
    b.setPricePerNight(40.0);
    Room room;
    room.name = QStringLiteral("Dachkammer");
    const Confirmation c = confirmation();
    ConfirmationDocumentTemplate doc{StyleDefaults()};
    doc.setConfirmation(&c);
    // Without a booking there is no details table, not even an empty one.
    QCOMPARE(doc.detailsTable(), QString());
    doc.setBooking(&b);
    doc.setRoom(&room);
    const QString table = doc.detailsTable();
    QCOMPARE(detailValue(table, QStringLiteral("Nächte")), QStringLiteral("1"));
    QCOMPARE(detailValue(table, QStringLiteral("Zimmer")), QStringLiteral("Dachkammer"));
    QCOMPARE(detailValue(table, QStringLiteral("Gesamtpreis")), QStringLiteral("<strong>40,00 €</strong>"));
    // With no room and no store to look one up in, the row must disappear instead of showing an
    // empty value.
    doc.setRoom(nullptr);
    QVERIFY(!doc.detailsTable().contains(QStringLiteral("<td>Zimmer</td>")));
}

void TestConfirmationDocumentTemplate::bookedServices()
{
    GroupFixture f;
    const Confirmation c = confirmation();
    int n = 0;
    for (const char *category : {"extra", "tax", "accommodation", "extra"}) {
        Service s;
        // The index runs 0, 1, 2, 0, so both extra services, numbers 1 and 4, belong to the first
        // booking, the tax to the second and the accommodation to the third.
        s.booking_id = f.bookings.at(n++ % 3).id;
        s.description = QStringLiteral("Leistung <%1>").arg(n);
        s.category = QLatin1String(category);
        s.quantity = 2;
        s.setUnitPrice(5.0);
        s.vat_rate = n == 1 ? 0.0 : 19.0;
        f.store.records().addService(s);
    }
    ConfirmationDocumentTemplate doc{StyleDefaults()};
    doc.setConfirmation(&c);
    // The third booking is handed over although the listed services belong to the first, so the
    // table has to gather them over the whole group. Each one shows 2 x 5 € = 10 €.
    doc.setBooking(&f.bookings.at(2));
    QCOMPARE(doc.bookedServicesTable(), QString()); // no store
    doc.setDataStore(&f.store);
    // A service without a rate of its own is shown at its stay's rate.
    QCOMPARE(doc.bookedServicesTable(),
             QStringLiteral("<p class='section-title'>Gebuchte Leistungen</p><table class='doc-table' width='100%'>"
                            "<tr><th class='col-desc'>Leistung</th><th>MwSt.</th><th>Betrag</th></tr>"
                            "<tr><td class='col-desc'>Leistung &lt;1&gt;</td><td>7 %</td><td><strong>10,00 €</strong>"
                            "</td></tr><tr><td class='col-desc'>Leistung &lt;4&gt;</td><td>19 %</td><td><strong>"
                            "10,00 €</strong></td></tr></table>"));
}

void TestConfirmationDocumentTemplate::textsAndHead()
{
    Confirmation c = confirmation();
    // The end text comes out before the begin text: first end_string under Hinweise, then
    // begin_string under Details, then the notes under a second Hinweise title. The endsWith()
    // check fixes this order.
    c.end_string = QStringLiteral("Ende <1>\nZeile");
    c.begin_string = QStringLiteral("Anfang & mehr");
    c.notes = QStringLiteral("Notiz");
    // This text fills the address block line by line, while the greeting still uses the guest's
    // name.
    c.recipient_address = QStringLiteral("Firma <X>\nPostfach");
    Guest guest;
    guest.first_name = QStringLiteral("Anna");
    guest.last_name = QStringLiteral("Berg");
    ConfirmationDocumentTemplate doc{StyleDefaults()};
    QCOMPARE(doc.generateContent(), QString());
    doc.setConfirmation(&c);
    doc.setGuest(&guest);
    const QString body = doc.generateContent();
    QVERIFY2(body.startsWith(QStringLiteral("<div class='confirmation-header'>Buchungsbestätigung</div><div "
                                            "class='address'><p>Firma &lt;X&gt;<br>Postfach<br></p></div><div class='doc-info'>"
                                            "<p><strong>Bestätigungsnummer:</strong> BE-&lt;3&gt;<br><strong>Datum:"
                                            "</strong> 20.06.2024<br></p></div><div class='salutation'><p>Sehr "
                                            "geehrte/r Anna Berg,</p></div><div class='intro-text'><p>vielen Dank "
                                            "für Ihre Buchung. Wir bestätigen hiermit gerne Ihre Reservierung:</p>"
                                            "</div><p class='section-title'>Buchungsdetails</p>")),
             qPrintable(body));
    QVERIFY(body.endsWith(QStringLiteral("<p class='section-title'>Hinweise</p><p>Ende &lt;1&gt;<br>Zeile</p>"
                                         "<p class='section-title'>Details</p><p>Anfang &amp; mehr</p>"
                                         "<p class='section-title'>Hinweise</p><p>Notiz</p>"
                                         "<p style='margin-top: 20px;'>Wir freuen uns auf Ihren Aufenthalt!</p>")));
}

QUELMONT_TEST_MAIN(TestConfirmationDocumentTemplate)
#include "TestConfirmationDocumentTemplate.moc"
