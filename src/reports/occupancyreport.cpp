/*
 * Counts how many room nights were occupied and what the stays brought in, either per active room
 * of one month or per month of one year. Both ways fetch the counted stays and their totals once,
 * then hand each stay to addBooking(), which adds the part falling into the row's period.
 */
#include "reports/occupancyreport.h"

#include "model/bookingaccount.h"
#include "model/datastore.h"
#include "reports/reportterms.h"

#include <QHash>

using ReportTerms::Period;

double OccupancyRow::rate() const
{
    // Multiplying by 100.0 first keeps the division in floating point: 45 of 60 nights give 75.
    return roomNights > 0 ? 100.0 * occupiedNights / roomNights : 0.0;
}

namespace {

void addBooking(OccupancyRow &row, const Booking &booking, const Period &period,
                const QHash<int, double> &totals)
{
    if (!ReportTerms::touches(booking, period))
        return;
    row.occupiedNights += ReportTerms::nightsIn(booking, period);
    // Bookings and guests count in full in each period touched; only nights and revenue are shared
    // out.
    row.bookings += 1;
    row.guests += booking.adults + booking.children;
    row.revenue += ReportTerms::proratedRevenue(totals.value(booking.id), booking, period);
}

} // namespace

namespace OccupancyReport {

QList<OccupancyRow> calculate(const DataStore &store, int year, int month)
{
    const QList<Room> rooms = store.rooms();
    QList<OccupancyRow> rows;

    // Any month outside 1 to 12, not just 0, falls through to the year view.
    if (month >= 1 && month <= 12) {
        const Period period = Period::month(year, month);
        const QList<Booking> stays = ReportTerms::countedStays(store, period);
        // Stay and services, as the booking's invoice bills them.
        const QHash<int, double> totals = BookingAccount::totals(store, stays);
        // Grouped by room once.
        QHash<int, QList<const Booking *>> byRoom;
        // The pointers refer to elements of stays, which must not change while the rooms are
        // walked.
        for (const Booking &booking : stays)
            byRoom[booking.room_id].append(&booking);
        for (const Room &room : rooms) {
            // Stays in an inactive room have no row to go to and are absent from the month view.
            if (!room.is_active)
                continue;
            OccupancyRow row;
            row.year = year;
            row.month = month;
            row.roomId = room.id;
            row.label = room.name;
            row.roomNights = ReportTerms::daysInMonth(year, month);
            for (const Booking *booking : byRoom.value(room.id))
                addBooking(row, *booking, period, totals);
            rows.append(row);
        }
        return rows;
    }

    const QList<Booking> stays = ReportTerms::countedStays(store, Period::year(year));
    const QHash<int, double> totals = BookingAccount::totals(store, stays);
    Period periods[12];
    for (int m = 1; m <= 12; ++m) {
        periods[m - 1] = Period::month(year, m);
        OccupancyRow row;
        row.year = year;
        row.month = m;
        row.label = ReportTerms::monthName(m);
        // Four rooms in a 31-day month offer 124 room nights.
        row.roomNights = int(rooms.size()) * ReportTerms::daysInMonth(year, m);
        rows.append(row);
    }
    // One pass: each stay goes to the months of the year its days reach,
    // in list order, so every month sums as a walk per month would.
    for (const Booking &booking : stays) {
        const QDate arrival = booking.start_date.date();
        const QDate departure = booking.end_date.date();
        // A date in another year, or an invalid one, widens the range to that end of the year. A
        // stay from 30 March to 2 May visits months 3 to 5; one begun last December and ending on
        // 3 January visits only month 1.
        const int from = arrival.isValid() && arrival.year() == year ? arrival.month() : 1;
        const int to = departure.isValid() && departure.year() == year ? departure.month() : 12;
        for (int m = from; m <= to; ++m)
            addBooking(rows[m - 1], booking, periods[m - 1], totals);
    }
    return rows;
}

OccupancyRow total(const QList<OccupancyRow> &rows)
{
    // Summing nights rather than rates lets rate() on the result weigh each row by its room
    // nights.
    return ReportTerms::sumOf(rows, &OccupancyRow::roomNights, &OccupancyRow::occupiedNights, &OccupancyRow::bookings,
                              &OccupancyRow::guests, &OccupancyRow::revenue);
}

} // namespace OccupancyReport
