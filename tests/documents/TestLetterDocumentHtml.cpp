/*
 * Checks two steps on the way to a printed letter: building the page from stored records, and
 * turning the editor's text into HTML for paper. For the page, around() collects what belongs to a
 * booking, the test adds date, subject and body, and generate() writes the HTML. For the body,
 * paperBody() reads a QTextDocument and returns markup without the screen's fonts and colours.
 * Both are judged by pieces that must or must not appear, which leaves the rest of the markup free
 * to change.
 */
#include "documents/letterdocumenthtml.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"

#include <QTest>
#include <QTextDocument>

// The letter page: its parts from the records, escaped, and a rich-text
// body made fit for paper.
class TestLetterDocumentHtml : public QObject
{
    Q_OBJECT

private slots:
    void partsFromTheRecords();
    void paperBody_data();
    void paperBody();
};

void TestLetterDocumentHtml::partsFromTheRecords()
{
    DataStore store;
    Guest guest;
    // Names, company, subject and layout texts carry angle brackets or ampersands, so a value that
    // went in unescaped would show up in the checks.
    guest.first_name = QStringLiteral("Anna <b>");
    guest.last_name = QStringLiteral("Berg & Söhne");
    guest.street = QStringLiteral("Lindenstraße 5");
    store.guestService().addGuest(guest);
    Booking booking;
    booking.guest_id = guest.id;
    booking.start_date = QDateTime(QDate(2025, 3, 1), QTime(15, 0));
    booking.end_date = QDateTime(QDate(2025, 3, 3), QTime(10, 0));
    booking.id = store.bookingService().addBooking(booking);
    store.setSettings(ModelData::SenderSettings, {{"company", "Zur <Linde>"}, {"city", "Bergdorf"}});
    LetterLayout other;
    // Stored ahead of the wanted layout, so that simply taking the first one would be noticed.
    other.id = QStringLiteral("ANDERS");
    other.header_text = QStringLiteral("Nicht dieser Kopf");
    store.reference().addLetterLayout(other);
    LetterLayout house;
    house.id = QStringLiteral("HAUS");
    // RTF has to be reduced to its text first and escaped afterwards, which gives "Kopf &amp;
    // Zeile".
    house.header_text = QStringLiteral("{\\rtf1\\ansi\\uc0 Kopf & Zeile}");
    house.footer_text = QStringLiteral("Fuß <zeile>");
    store.reference().addLetterLayout(house);

    // Without a default layout: no header or footer; an empty subject is left out.
    LetterDocumentHtml::Records records = LetterDocumentHtml::around(&store, booking);
    // A fixed date keeps the "Bergdorf, 02.04.2025" line independent of the day the test runs.
    records.date = QDate(2025, 4, 2);
    // Blanks alone count as an empty subject.
    records.subject = QStringLiteral("  ");
    records.bodyHtml = QStringLiteral("<p>Text</p>");
    QString html = LetterDocumentHtml::generate(records);
    QVERIFY(!html.contains(QLatin1String("class='header'")));
    QVERIFY(!html.contains(QLatin1String("class='footer'")));
    QVERIFY(!html.contains(QLatin1String("class='subject'")));
    QVERIFY(html.contains(QLatin1String("Bergdorf, 02.04.2025")));

    store.setSettings(ModelData::PrintSettings, {{"default_letter_layout_id", "HAUS"}});
    // Collected again, because the first records were taken before the default layout was set.
    records = LetterDocumentHtml::around(&store, booking);
    records.date = QDate(2025, 4, 2);
    records.subject = QStringLiteral("Ihre <Anreise>");
    records.bodyHtml = QStringLiteral("<p>Text</p>");
    html = LetterDocumentHtml::generate(records);
    // Record values are escaped; the body goes in as it is.
    for (const QString &part : {QStringLiteral("Zur &lt;Linde&gt;"), QStringLiteral("Kopf &amp; Zeile"),
                                QStringLiteral("Anna &lt;b&gt; Berg &amp; Söhne"), QStringLiteral("Lindenstraße 5"),
                                QStringLiteral("Bergdorf, 02.04.2025"), QStringLiteral("Ihre &lt;Anreise&gt;"),
                                QStringLiteral("Sehr geehrte/r Anna &lt;b&gt; Berg &amp; Söhne,"),
                                QStringLiteral("<p>Text</p>"), QStringLiteral("Mit freundlichen Grüßen<br>Zur &lt;Linde&gt;"),
                                QStringLiteral("Fuß &lt;zeile&gt;")})
        QVERIFY2(html.contains(part), qPrintable(part));
    QVERIFY(!html.contains(QLatin1String("Nicht dieser Kopf")));
    QVERIFY(!html.contains(QLatin1String("Anna <b>")));

    // A booking whose guest is gone: no address, the general greeting.
    Booking orphan = booking;
    // No guest has this id. The changed booking is not stored; around() works from the object it
    // is given.
    orphan.guest_id = 999;
    records = LetterDocumentHtml::around(&store, orphan);
    html = LetterDocumentHtml::generate(records);
    QVERIFY(html.contains(QLatin1String("Sehr geehrte Damen und Herren,")));
    QVERIFY(!html.contains(QStringLiteral("Lindenstraße")));
}

void TestLetterDocumentHtml::paperBody_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QStringList>("gone");
    // The bare word "color" must be missing, which covers background-color and the colour of the
    // inner span as well.
    QTest::newRow("light tiny type of a dark screen")
        << "<p style='color:#f4f4f4; background-color:#202020; font-size:3px; font-family:Courier'>Guten "
           "<span style='font-size:2pt; color:#eeeeee'>Tag</span></p>"
        << QStringList{"Guten", "Tag"} << QStringList{"color", "font-size", "Courier", "background"};
    // Bold, italics, underline, alignment and lists carry meaning and stay. No body tag may
    // remain, since the result is set into the letter's own page.
    QTest::newRow("emphasis and lists stay")
        << "<p align='center'><b>fett</b> <i>schräg</i> <u>unter</u></p><ul><li>eins</li></ul>"
        << QStringList{"font-weight:700", "font-style:italic", "text-decoration: underline", "align=\"center\"",
                       "<ul", "eins"}
        << QStringList{"<body", "font-size"};
    // Escaped signs must come out escaped again and not turn into tags.
    QTest::newRow("text stays text") << "<p>&lt;script&gt; &amp; mehr</p>" << QStringList{"&lt;script&gt; &amp; mehr"}
                                     << QStringList{"<script"};
}

void TestLetterDocumentHtml::paperBody()
{
    QFETCH(QString, screen);
    QFETCH(QStringList, kept);
    QFETCH(QStringList, gone);
    QTextDocument body;
    // The editor's default font is set apart from the HTML, because Qt writes it into the exported
    // markup too; paperBody() has to drop it as well as the inline styles.
    QFont editorFont(QStringLiteral("Courier"));
    editorFont.setPixelSize(13);
    body.setDefaultFont(editorFont);
    body.setHtml(screen);
    const QString html = LetterDocumentHtml::paperBody(body);
    for (const QString &part : kept)
        QVERIFY2(html.contains(part), qPrintable(html));
    for (const QString &part : gone)
        QVERIFY2(!html.contains(part), qPrintable(html));
    // The body as the editor had it, untouched.
    QVERIFY(body.toHtml().contains(QLatin1String("Courier")));
}

QUELMONT_TEST_MAIN(TestLetterDocumentHtml)
#include "TestLetterDocumentHtml.moc"
