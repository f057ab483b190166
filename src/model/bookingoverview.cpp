/*
 * Supplies the booking list with its contents: filter() picks the bookings, page() and
 * pageHolding() do the paging arithmetic, and cells() turns a booking into display text. csv()
 * writes finished rows under headers(). Nothing is kept between calls, so a caller has to filter
 * again after the data changes. The column order is shared by headers(), cells() and the Column
 * enum and must be changed in all three together.
 */
#include "model/bookingoverview.h"

#include "foundation/csv.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/documents.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"
#include "model/referencedata.h"

#include <QHash>
#include <QLocale>

namespace BookingOverview {

QList<int> statusFilterValues()
{
    // filter() compares these numbers with int(booking.status), so a renumbered status has to be
    // carried over here. Any negative number switches the status test off.
    return {-1, 0, 1, 2, 3, 4, 7, 8};
}

QList<Booking> filter(const DataStore &store, const Query &query)
{
    // Only the bookings near the date window, from the booking index: the
    // list follows every change of the model, and a scan of all bookings
    // would cost every edit its share.
    const QList<Booking> all = store.bookingService().bookingsNearDays(query.from, query.to);
    const QString term = query.search.trimmed().toLower();

    // Built once per call: a look-up per booking would walk the lists
    // again for every row.
    QHash<int, const Guest *> guests;
    QHash<int, QString> roomNames;
    QHash<int, QStringList> invoiceNumbers;
    // The guests hash stores addresses of this list's elements, so the list must live until the
    // loop over the bookings is done.
    const RecordList<Guest> guestList = store.guests();
    const QList<Room> roomList = store.rooms();
    // Invoices serve the search alone, so without a term they are not fetched and the hashes stay
    // empty.
    const RecordList<Invoice> invoiceList = term.isEmpty() ? RecordList<Invoice>() : store.invoices();
    if (!term.isEmpty()) {
        for (const Guest &guest : guestList)
            guests.insert(guest.id, &guest);
        for (const Room &room : roomList)
            roomNames.insert(room.id, room.name.toLower());
        for (const Invoice &invoice : invoiceList)
            invoiceNumbers[invoice.booking_id].append(invoice.invoice_number.toLower());
    }

    QList<Booking> kept;
    for (const Booking &booking : all) {
        if (query.status >= 0 && int(booking.status) != query.status)
            continue;
        if (!term.isEmpty()) {
            // The term may match anywhere in the text: "12" finds booking 112 as well as 120. The
            // booking number, invoice numbers, guest names and room name are tried in turn until
            // one matches.
            bool hit = QString::number(booking.id).contains(term);
            if (!hit) {
                for (const QString &number : invoiceNumbers.value(booking.id)) {
                    if (number.contains(term)) {
                        hit = true;
                        break;
                    }
                }
            }
            if (!hit) {
                if (const Guest *guest = guests.value(booking.guest_id))
                    hit = guest->first_name.toLower().contains(term) || guest->last_name.toLower().contains(term);
            }
            // An unknown room yields an empty name, which cannot contain the term, as that is not
            // empty here.
            if (!hit)
                hit = roomNames.value(booking.room_id).contains(term);
            if (!hit)
                continue;
        }
        // The index only narrows the choice to bookings near the window; this is the exact test.
        // Both ends count: a window from the 10th to the 20th keeps a stay that ends on the 10th
        // or starts on the 20th.
        if (booking.start_date.date() > query.to || booking.end_date.date() < query.from)
            continue;
        kept.append(booking);
    }
    return kept;
}

Page page(int count, int requestedPage, int pageSize)
{
    Page result;
    // Rounds up, so 101 bookings at 50 a page make (101 + 49) / 50 = 3 pages, the last running
    // from index 100 to 101. An empty list still has page 1, with first and end both 0. The page
    // size must be above 0.
    result.pageCount = qMax(1, (count + pageSize - 1) / pageSize);
    result.page = qBound(1, requestedPage, result.pageCount);
    result.first = qMin(count, (result.page - 1) * pageSize);
    result.end = qMin(count, result.page * pageSize);
    return result;
}

int pageHolding(const QList<Booking> &bookings, int bookingId, int pageSize)
{
    for (int i = 0; i < bookings.size(); ++i) {
        // The index counts from 0 and pages from 1: at 50 a page, index 49 is on page 1 and index
        // 50 on page 2.
        if (bookings.at(i).id == bookingId)
            return i / pageSize + 1;
    }
    return 0;
}

QStringList headers()
{
    return {QStringLiteral("Buchung"), QStringLiteral("Status"),  QStringLiteral("Res-Nr"),
            QStringLiteral("Von"),     QStringLiteral("Bis"),     QStringLiteral("Objekt"),
            QStringLiteral("Mieteinheit"), QStringLiteral("Personen"), QStringLiteral("Name"),
            QStringLiteral("Angelegt am")};
}

QStringList cells(const DataStore &store, const Booking &booking, const QLocale &c)
{
    const QString dayFormat = QStringLiteral("ddd, dd. MMM yyyy");
    const Room *room = store.reference().roomById(booking.room_id);
    // The type is reached through the room, so a booking with an unknown room shows both columns
    // empty.
    const RoomType *type = room ? store.reference().roomTypeById(room->room_type_id) : nullptr;
    const Guest *guest = store.guestService().guestById(booking.guest_id);
    return {bookingStatusDisplayName(booking.status),
            QStringLiteral("○"),
            QString::number(booking.id),
            c.toString(booking.start_date, dayFormat),
            c.toString(booking.end_date, dayFormat),
            room ? room->name : QString(),
            type ? type->name : QString(),
            QString::number(booking.adults + booking.children),
            guest ? guestDisplayName(*guest) : QString(),
            booking.created_at.isValid() ? c.toString(booking.created_at, QStringLiteral("dd. MM. yyyy HH:mm:ss"))
                                         : QString()};
}

QByteArray csv(const QList<QStringList> &rows)
{
    Csv::Writer writer(QLatin1Char(','), false);
    // Rows are written as given and line up with this header only if they keep the column order of
    // cells().
    writer.addRecord(headers());
    for (const QStringList &row : rows)
        writer.addRecord(row);
    return writer.data();
}

} // namespace BookingOverview
