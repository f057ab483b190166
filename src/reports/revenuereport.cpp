/*
 * Lays out empty rows for the chosen grouping and fills each from the same list of counted stays,
 * so bookings are fetched and their totals worked out once per report. A stay's nights and revenue
 * are split between rows, but it adds a whole booking to each row it falls into. The nightly price
 * is derived last, from the finished sums.
 */
#include "reports/revenuereport.h"

#include "model/bookingaccount.h"
#include "model/datastore.h"
#include "reports/reportterms.h"

#include <algorithm>

using ReportTerms::Period;
using ReportTerms::periodRow;

double RevenueRow::averageBookingValue() const
{
    return bookings >= 1 ? revenue / bookings : 0.0;
}

namespace {

double averageNightlyPrice(const RevenueRow &row)
{
    return row.nights > 0 ? row.revenue / row.nights : 0.0;
}

} // namespace

namespace RevenueReport {

namespace {

QList<RevenueRow> periods(const Period &range, int year, int month, int grouping)
{
    QList<RevenueRow> rows;
    switch (grouping) {
    case Yearly:
        rows.append(periodRow<RevenueRow>(QString::number(year), range.first, range.last));
        break;
    case Monthly:
        for (const ReportTerms::LabelledPeriod &p : ReportTerms::months(year, month))
            rows.append(periodRow<RevenueRow>(p.label, p.period.first, p.period.last));
        break;
    case Weekly:
        // Each row ends on its Sunday or at the end of the range. For 2025 the first start is
        // Wednesday 1 January, so 7 - 3 = 4 days lead to Sunday 5 January and the next row starts
        // on Monday 6 January.
        for (QDate start = range.first; start <= range.last;) {
            const QDate sunday = start.addDays(7 - start.dayOfWeek());
            const QDate end = std::min(sunday, range.last);
            // weekNumber() follows ISO 8601, so early January can carry the last week of the year
            // before: 1 January 2023, a Sunday, is KW 52.
            rows.append(periodRow<RevenueRow>(QStringLiteral("KW %1").arg(start.weekNumber()), start, end));
            start = sunday.addDays(1);
        }
        break;
    default:
        for (QDate day = range.first; day <= range.last; day = day.addDays(1))
            rows.append(periodRow<RevenueRow>(day.toString(QStringLiteral("dd.MM.yyyy")), day, day));
        break;
    }
    return rows;
}

} // namespace

QList<RevenueRow> calculate(const DataStore &store, int year, int month, int grouping)
{
    const Period range = Period::monthOrYear(year, month);
    const QList<Booking> stays = ReportTerms::countedStays(store, range);
    // Stay and services, as the booking's invoice bills them.
    const QHash<int, double> totals = BookingAccount::totals(store, stays);

    QList<RevenueRow> rows = periods(range, year, month, grouping);
    for (RevenueRow &row : rows) {
        const Period period{row.start, row.end};
        // A week cut to one day has equal dates too, as on Sunday 1 January 2023, but counts like
        // the other weeks, so the dates alone don't decide.
        const bool oneDay = row.start == row.end && grouping == Daily;
        for (const Booking &booking : stays) {
            const int persons = booking.adults + booking.children;
            if (oneDay) {
                // The guest stays the night that begins on this day.
                if (booking.start_date.date() > row.start || booking.end_date.date() <= row.start)
                    continue;
                row.bookings += 1;
                row.nights += 1;
                row.guestNights += persons;
                row.revenue += ReportTerms::proratedRevenue(totals.value(booking.id), booking, period);
            } else if (ReportTerms::touches(booking, period)) {
                const int n = ReportTerms::nightsIn(booking, period);
                row.bookings += 1;
                row.nights += n;
                row.guestNights += n * persons;
                row.revenue += ReportTerms::proratedRevenue(totals.value(booking.id), booking, period);
            }
        }
        row.averageNightlyPrice = averageNightlyPrice(row);
    }
    return rows;
}

RevenueRow total(const QList<RevenueRow> &rows)
{
    RevenueRow sum = ReportTerms::sumOf(rows, &RevenueRow::bookings, &RevenueRow::guestNights, &RevenueRow::nights,
                                        &RevenueRow::revenue);
    // Taken from the sums, not from the rows' prices: 2 nights for 200 and 8 for 400 give 600 / 10
    // = 60, where the mean of 100 and 50 would be 75.
    sum.averageNightlyPrice = averageNightlyPrice(sum);
    return sum;
}

} // namespace RevenueReport
