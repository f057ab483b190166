/*
 * Turns the bookings, guests or rooms of the store into one complete HTML page with a single
 * table. build takes a snapshot, and the function for the chosen list writes the heading, the
 * column titles and, through row, one escaped line per record. Those functions leave their table
 * open; build closes it together with the body that kHead opened. Booking totals are worked out
 * from the store itself, with the snapshot's bookings as input.
 */
#include "exchange/listhtml.h"

#include "exchange/bookingcsv.h"
#include "foundation/html.h"
#include "foundation/money.h"
#include "model/bookingaccount.h"
#include "model/bookingstatus.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/modeldata.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>

namespace ListHtml {

namespace {

// Looks texts up under the context "MainWindow". The whole source text is the key, markup
// included, so changing a tag in a translated heading loses its translation; the source text is
// then shown.
QString tr(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

const QString kHead = QStringLiteral(
    "<html><head><style>table { border-collapse: collapse; width: 100%; }"
    "th { background-color: #e8e8e8; color: #000000; padding: 8px; text-align: left; }"
    "td { padding: 6px; border-bottom: 1px solid #c8c8c8; }"
    "tr:nth-child(even) { background-color: #f5f5f5; }</style></head><body>");

// One table row; the values are escaped here. Built by joining, not by
// QString::arg, so a "%2" inside a value is never filled in itself.
QString row(const QStringList &values, const QString &firstPrefix = QString(), const QString &lastPrefix = QString())
{
    QString line = QStringLiteral("<tr>");
    for (qsizetype i = 0; i < values.size(); ++i) {
        // In a row with a single value the first prefix wins, since index 0 is tested first.
        const QString prefix = i == 0 ? firstPrefix : (i == values.size() - 1 ? lastPrefix : QString());
        // The prefix is not escaped, so pass fixed text only, never stored data.
        line += QStringLiteral("<td>") + prefix + Html::escape(values.at(i)) + QStringLiteral("</td>");
    }
    return line + QStringLiteral("</tr>");
}

QString bookingRows(const DataStore &store, const ModelData &content)
{
    const QHash<int, double> totals = BookingAccount::totals(store, content.bookings);
    // Holds pointers into content.guests, so the content must outlive the table and stay
    // unchanged; the loop must take guests by reference, as a copy would leave dangling pointers.
    QHash<int, const Guest *> guests;
    for (const Guest &guest : content.guests)
        guests.insert(guest.id, &guest);
    QHash<int, QString> rooms;
    for (const Room &room : content.rooms)
        rooms.insert(room.id, room.name);
    QString html = QStringLiteral("<h2>Buchungsliste</h2><table>"
                                  "<tr><th>ID</th><th>Gast</th><th>Zimmer</th><th>Anreise</th><th>Abreise</th>"
                                  "<th>Status</th><th>Preis</th></tr>");
    for (const Booking &booking : content.bookings) {
        // An unknown guest gives a null pointer, shown as "-".
        const Guest *guest = guests.value(booking.guest_id);
        // constFind tells a missing room, shown as "-", from one whose name is empty.
        const auto room = rooms.constFind(booking.room_id);
        // Booking 7 starting on 5 March 2024 shows "#7" and "05.03.2024"; an invalid date gives an
        // empty cell, and a booking without a total counts as 0.
        html += row({QString::number(booking.id), guest ? guestDisplayName(*guest) : QStringLiteral("-"),
                              room != rooms.constEnd() ? *room : QStringLiteral("-"),
                              booking.start_date.date().toString(QStringLiteral("dd.MM.yyyy")),
                              booking.end_date.date().toString(QStringLiteral("dd.MM.yyyy")),
                              bookingStatusDisplayName(booking.status),
                              Money::displayText(totals.value(booking.id))},
                    QStringLiteral("#"));
    }
    return html;
}

QString guestRows(const ModelData &content)
{
    QString html = tr("<h2>Gästeliste</h2><table>")
                   + QStringLiteral("<tr><th>ID</th><th>Name</th><th>E-Mail</th><th>Telefon</th><th>Ort</th></tr>");
    for (const Guest &guest : content.guests)
        html += row({QString::number(guest.id), guestDisplayName(guest), guest.email, guest.phone, guest.city});
    return html;
}

// The type column shows the number of the room type, not a name.
QString roomRows(const ModelData &content)
{
    QString html = QStringLiteral("<h2>Zimmerliste</h2><table>")
                   + tr("<tr><th>ID</th><th>Name</th><th>Typ</th><th>Etage</th><th>Gebäude</th><th>Status</th></tr>");
    for (const Room &room : content.rooms)
        html += row({QString::number(room.id), room.name, QString::number(room.room_type_id), room.floor,
                              room.building, room.is_active ? tr("Aktiv") : tr("Inaktiv")});
    return html;
}

} // namespace

QString build(const DataStore &store, List list)
{
    // Held until the page is finished, because bookingRows keeps pointers into it.
    const ModelData content = store.snapshot();
    QString html = kHead;
    switch (list) {
    case List::Bookings:
        html += bookingRows(store, content);
        break;
    case List::Guests:
        html += guestRows(content);
        break;
    case List::Rooms:
        html += roomRows(content);
        break;
    }
    return html + QStringLiteral("</table></body></html>");
}

} // namespace ListHtml
