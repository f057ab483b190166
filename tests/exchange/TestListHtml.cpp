/*
 * Builds the booking, guest and room lists as HTML from one small data set and compares them with
 * literal text. lists_data() both fills the case table and leaves the records in m_content;
 * lists() then loads them into a fresh DataStore for each case. Qt Test runs the data function
 * first, and the body depends on that. As whole row fragments are compared, column order, date and
 * price format, fall-backs and escaping are checked together.
 */
#include "exchange/listhtml.h"
#include "support/testmain.h"

#include "fixtures/stays.h"
#include "model/datastore.h"
#include "model/modeldata.h"

#include <QTest>

// The printed lists: their rows, the fall-backs and the escaping of values.
class TestListHtml : public QObject
{
    Q_OBJECT

private slots:
    void lists_data();
    void lists();

private:
    ModelData m_content;
};

void TestListHtml::lists_data()
{
    ModelData content;
    // One name part holds markup and the other an ampersand, so the expected cells show both
    // escaped; the second argument is printed first.
    Guest guest = Fixtures::namedGuest(QStringLiteral("<b>x</b>"), QStringLiteral("Huber & Söhne"));
    guest.id = 1;
    guest.email = QStringLiteral("a@b.de");
    // Looks like a QString::arg() placeholder. The guests row expects it back unchanged, which
    // chained arg() calls in the builder could break.
    guest.phone = QStringLiteral("%2");
    guest.city = QStringLiteral("Linz");
    content.guests << guest;
    Room room;
    room.id = 10;
    room.name = QStringLiteral("Seeblick");
    // No room type is added to the content, so the rooms row expects the bare number 2 in the type
    // column.
    room.room_type_id = 2;
    room.floor = QStringLiteral("1");
    room.building = QStringLiteral("Haupthaus");
    room.is_active = false;
    content.rooms << room;
    Booking booking = Fixtures::stay(10, QDate(2024, 6, 1), 7);
    booking.id = 5;
    booking.guest_id = 1;
    booking.price_per_night = 5000; // 350.00 for the week
    Booking orphan = Fixtures::stay(10, QDate(2024, 7, 1), 1);
    orphan.id = 6;
    orphan.guest_id = 99; // the guest was deleted
    content.bookings << booking << orphan;
    // 2 x 12.50 adds 25.00 to the 350.00 for the week, hence 375,00 € in row #5.
    Service breakfast; // counts in the booking's price, as on every tab
    breakfast.id = 20;
    breakfast.booking_id = 5;
    breakfast.unit_price = 1250;
    breakfast.quantity = 2;
    content.services << breakfast;

    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("bookings") << int(ListHtml::List::Bookings) << QStringLiteral("<h2>Buchungsliste</h2>")
                              << QStringList{QStringLiteral("<tr><td>#5</td><td>Huber &amp; Söhne, &lt;b&gt;x&lt;/b&gt;</td>"
                                                            "<td>Seeblick</td><td>01.06.2024</td><td>08.06.2024</td>"
                                                            "<td>Bestätigt</td><td>375,00 €</td></tr>"),
                                             QStringLiteral("<tr><td>#6</td><td>-</td><td>Seeblick</td>")};
    QTest::newRow("guests") << int(ListHtml::List::Guests) << QStringLiteral("<h2>Gästeliste</h2>")
                            << QStringList{QStringLiteral("<tr><td>1</td><td>Huber &amp; Söhne, &lt;b&gt;x&lt;/b&gt;</td>"
                                                          "<td>a@b.de</td><td>%2</td><td>Linz</td></tr>")};
    QTest::newRow("rooms") << int(ListHtml::List::Rooms) << QStringLiteral("<h2>Zimmerliste</h2>")
                           << QStringList{QStringLiteral("<tr><td>10</td><td>Seeblick</td><td>2</td><td>1</td>"
                                                         "<td>Haupthaus</td><td>Inaktiv</td></tr>")};
    m_content = content;
}

void TestListHtml::lists()
{
    QFETCH(int, list);
    QFETCH(QString, heading);
    QFETCH(QStringList, rows);
    DataStore store;
    // Each case moves a copy into its store, so m_content is still full for the next one.
    ModelData content = m_content;
    store.replaceContent(std::move(content));
    const QString html = ListHtml::build(store, ListHtml::List(list));
    QVERIFY(html.startsWith(QStringLiteral("<html><head><style>table { border-collapse: collapse; width: 100%; }")));
    QVERIFY(html.contains(heading + QStringLiteral("<table><tr><th>ID</th>")));
    for (const QString &row : rows)
        QVERIFY2(html.contains(row), qPrintable(html));
    QVERIFY(html.endsWith(QStringLiteral("</table></body></html>")));
    QVERIFY(!html.contains(QStringLiteral("<b>x")));
}

QUELMONT_TEST_GUILESS_MAIN(TestListHtml)
#include "TestListHtml.moc"
