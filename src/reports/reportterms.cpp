/*
 * Works out which stays fall into a period and how many nights and how much money they bring to
 * it. Stays come from the booking service, are narrowed to the counted ones touching the period,
 * and are then split by nights. A period names its last day, while the day of departure is not a
 * night, so the night count clips at the day after. The revenue functions build on that count.
 */
#include "reports/reportterms.h"

#include "model/bookingservice.h"
#include "model/datastore.h"

#include <QCoreApplication>

#include <algorithm>

namespace ReportTerms {

Period Period::month(int year, int month)
{
    return {QDate(year, month, 1), QDate(year, month, daysInMonth(year, month))};
}

Period Period::year(int year)
{
    return {QDate(year, 1, 1), QDate(year, 12, 31)};
}

Period Period::monthOrYear(int year, int month)
{
    return month >= 1 && month <= 12 ? Period::month(year, month) : Period::year(year);
}

QList<LabelledPeriod> months(int year, int month)
{
    QList<LabelledPeriod> list;
    for (int m = month > 0 ? month : 1; m <= (month > 0 ? month : 12); ++m)
        list.append({QStringLiteral("%1 %2").arg(monthName(m)).arg(year), Period::month(year, m)});
    return list;
}

QList<LabelledPeriod> quarters(int year, int first, int last)
{
    QList<LabelledPeriod> list;
    // Quarter q runs from month 3q - 2 to month 3q: Q2 takes the first day of April and the last
    // of June.
    for (int q = first; q <= last; ++q)
        list.append({QStringLiteral("Q%1 %2").arg(q).arg(year),
                     {Period::month(year, 3 * q - 2).first, Period::month(year, 3 * q).last}});
    return list;
}

int daysInMonth(int year, int month)
{
    return QDate(year, month, 1).daysInMonth();
}

QString monthName(int month)
{
    static const char *const names[] = {
        QT_TRANSLATE_NOOP("ReportTerms", "Januar"),    QT_TRANSLATE_NOOP("ReportTerms", "Februar"),
        QT_TRANSLATE_NOOP("ReportTerms", "März"),      QT_TRANSLATE_NOOP("ReportTerms", "April"),
        QT_TRANSLATE_NOOP("ReportTerms", "Mai"),       QT_TRANSLATE_NOOP("ReportTerms", "Juni"),
        QT_TRANSLATE_NOOP("ReportTerms", "Juli"),      QT_TRANSLATE_NOOP("ReportTerms", "August"),
        QT_TRANSLATE_NOOP("ReportTerms", "September"), QT_TRANSLATE_NOOP("ReportTerms", "Oktober"),
        QT_TRANSLATE_NOOP("ReportTerms", "November"),  QT_TRANSLATE_NOOP("ReportTerms", "Dezember")};
    if (month < 1 || month > 12)
        return QString();
    return QCoreApplication::translate("ReportTerms", names[month - 1]);
}

bool counts(const Booking &booking)
{
    return booking.status != BookingStatus::Cancelled && booking.status != BookingStatus::CancelledOnline;
}

bool touches(const Booking &booking, const Period &period)
{
    // A stay leaving on the first day still touches the period, though nightsIn() gives it 0
    // nights there.
    return booking.end_date.date() >= period.first && booking.start_date.date() <= period.last;
}

QList<Booking> countedStays(const DataStore &store, const Period &period)
{
    QList<Booking> stays = store.bookingService().bookingsNearDays(period.first, period.last);
    stays.removeIf([&](const Booking &booking) { return !counts(booking) || !touches(booking, period); });
    return stays;
}

int nightsIn(const Booking &booking, const Period &period)
{
    const QDate from = std::max(booking.start_date.date(), period.first);
    // A stay from 30 March to 2 April ends at 1 April for March, 2 nights, and starts at 1 April
    // for April, 1 night: together its 3.
    const QDate to = std::min(booking.end_date.date(), period.last.addDays(1));
    return int(std::max<qint64>(0, from.daysTo(to)));
}

int bookingNights(const Booking &booking)
{
    return int(std::max<qint64>(1, booking.start_date.date().daysTo(booking.end_date.date())));
}

double proratedRevenue(const Booking &booking, const Period &period)
{
    return proratedRevenue(booking.totalPrice(), booking, period);
}

double shareIn(const Booking &booking, const Period &period)
{
    // Nights already spent before the period, so the index of the first night to count; 0 when the
    // arrival falls inside. The stay from 30 March to 2 April asks for 1 night from index 2 in
    // April.
    const int first = int(std::max<qint64>(0, booking.start_date.date().daysTo(period.first)));
    return booking.shareOfNights(first, nightsIn(booking, period));
}

double proratedRevenue(double total, const Booking &booking, const Period &period)
{
    return total * shareIn(booking, period);
}

} // namespace ReportTerms
