/*
 * Turns finished bookings into text rows for the archive and writes such rows as CSV. rows() first
 * builds lookups by id for guests, rooms and invoice counts, then walks the bookings once, filters
 * them and fills the cells. The cells follow the order of headers(), which csv() puts above them,
 * so a column has to be changed in both places.
 */
#include "model/archivelist.h"

#include "foundation/csv.h"
#include "foundation/money.h"
#include "model/bookingaccount.h"
#include "model/datastore.h"
#include "model/documents.h"
#include "model/guestrepository.h"

#include <QHash>

namespace ArchiveList {

QList<int> statusChoices()
{
    // -1 is not a status; rows() takes a negative value as no status filter.
    return {-1, 4, 6, 5};
}

QList<int> years(int currentYear)
{
    QList<int> result;
    // Six years in all: 2024 gives 2024 down to 2019.
    for (int year = currentYear; year > currentYear - 6; --year)
        result.append(year);
    return result;
}

bool isArchived(int status)
{
    return status == 4 || status == 5 || status == 6;
}

QStringList headers()
{
    return {QStringLiteral("Buchung"), QStringLiteral("Zeitraum"), QStringLiteral("Gast"),
            QStringLiteral("Zimmer"),  QStringLiteral("Status"),   QStringLiteral("Umsatz"),
            QStringLiteral("Rechnung")};
}

QString statusColor(int status)
{
    if (status == 4)
        return QStringLiteral("#4caf50");
    if (status == 6)
        return QStringLiteral("#f44336");
    // Of the archived statuses only 5 is left here, but any other value gets this colour too.
    return QStringLiteral("#ff9800");
}

QList<Row> rows(const DataStore &store, int year, int status)
{
    const RecordList<Booking> bookings = store.bookings();
    const RecordList<Guest> guests = store.guests();
    const QList<Room> rooms = store.rooms();
    const RecordList<Invoice> invoices = store.invoices();
    // Holds pointers and not copies, so `guests` has to stay alive while the rows are built.
    QHash<int, const Guest *> guestById;
    for (const Guest &guest : guests)
        guestById.insert(guest.id, &guest);
    QHash<int, QString> roomName;
    for (const Room &room : rooms)
        roomName.insert(room.id, room.name);
    QHash<int, int> invoiceCount;
    // A booking not counted yet starts at 0; one without invoices gets no entry and reads as 0
    // below.
    for (const Invoice &invoice : invoices)
        ++invoiceCount[invoice.booking_id];

    // Worked out for all bookings in one call before the loop, which then only looks up its own.
    const QHash<int, double> totals = BookingAccount::totals(store, bookings);
    QList<Row> result;
    for (const Booking &booking : bookings) {
        const int bookingStatus = int(booking.status);
        if (!isArchived(bookingStatus))
            continue;
        // A stay over the turn of the year belongs to both years.
        const bool inYear = (booking.end_date.isValid() && booking.end_date.date().year() == year)
                            || (booking.start_date.isValid() && booking.start_date.date().year() == year);
        if (!inYear)
            continue;
        if (status >= 0 && bookingStatus != status)
            continue;
        Row row;
        row.bookingId = booking.id;
        row.status = bookingStatus;
        // The booking's own price in cents. The revenue cell below shows the BookingAccount total
        // instead, so the two can differ.
        row.totalCents = booking.totalPriceCents();
        // Null when the guest is unknown; the cell then shows a dash, as it does for an unknown
        // room.
        const Guest *guest = guestById.value(booking.guest_id);
        const int count = invoiceCount.value(booking.id);
        row.cells = {QStringLiteral("#%1").arg(booking.id),
                     QStringLiteral("%1 - %2").arg(booking.start_date.toString(QStringLiteral("dd.MM.yyyy")),
                                                   booking.end_date.toString(QStringLiteral("dd.MM.yyyy"))),
                     guest ? guestDisplayName(*guest) : QStringLiteral("-"),
                     roomName.contains(booking.room_id) ? roomName.value(booking.room_id) : QStringLiteral("-"),
                     bookingStatusDisplayName(bookingStatus),
                     Money::displayText(totals.value(booking.id)),
                     count > 0 ? QStringLiteral("%1 Rechn.").arg(count) : QStringLiteral("-")};
        result.append(row);
    }
    return result;
}

QByteArray csv(const QList<Row> &rows)
{
    Csv::Writer writer(QLatin1Char(';'), false);
    writer.addRecord(headers());
    for (const Row &row : rows)
        writer.addRecord(row.cells);
    return writer.data();
}

} // namespace ArchiveList
