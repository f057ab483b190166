#include "reports/occupancyreport.h"

#include "model/bookingaccount.h"
#include "model/datastore.h"
#include "reports/reportterms.h"

#include <QHash>

using ReportTerms::Period;

double OccupancyRow::rate() const
{
    return roomNights > 0 ? 100.0 * occupiedNights / roomNights : 0.0;
}

namespace {

void addBooking(OccupancyRow &row, const Booking &booking, const Period &period,
                const QHash<int, double> &totals)
{
    if (!ReportTerms::touches(booking, period))
        return;
    row.occupiedNights += ReportTerms::nightsIn(booking, period);
    row.bookings += 1;
    row.guests += booking.adults + booking.children;
    row.revenue += ReportTerms::proratedRevenue(totals.value(booking.id), booking, period);
}

} // namespace

namespace OccupancyReport {

QList<OccupancyRow> calculate(const DataStore &store, int year, int month)
{
    const QList<Room> rooms = store.rooms();
    const RecordList<Booking> all = store.bookings();
    // Stay and services, as the booking's invoice bills them.
    const QHash<int, double> totals = BookingAccount::totals(store, all);
    QList<OccupancyRow> rows;

    if (month >= 1 && month <= 12) {
        const Period period = Period::month(year, month);
        // Only stays that touch the month, grouped by room once.
        QHash<int, QList<const Booking *>> byRoom;
        for (const Booking &booking : all) {
            if (ReportTerms::counts(booking) && ReportTerms::touches(booking, period))
                byRoom[booking.room_id].append(&booking);
        }
        for (const Room &room : rooms) {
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

    const Period whole = Period::year(year);
    QList<const Booking *> inYear;
    for (const Booking &booking : all) {
        if (ReportTerms::counts(booking) && ReportTerms::touches(booking, whole))
            inYear.append(&booking);
    }
    for (int m = 1; m <= 12; ++m) {
        const Period period = Period::month(year, m);
        OccupancyRow row;
        row.year = year;
        row.month = m;
        row.label = ReportTerms::monthName(m);
        row.roomNights = int(rooms.size()) * ReportTerms::daysInMonth(year, m);
        for (const Booking *booking : inYear)
            addBooking(row, *booking, period, totals);
        rows.append(row);
    }
    return rows;
}

} // namespace OccupancyReport
