/*
 * Works out the phone's day figures and month calendar from one ModelData snapshot, without
 * storing or changing anything in it. Both results go through the same helpers: occupies() drops
 * stays that do not count, and dayOf() and lastNight() turn the rest into local first and last
 * nights, which are then clipped to the month. Occupancy, arrivals and departures come from
 * StayRules instead, and open invoices from InvoiceAccounts.
 */
#include "api/mobilefigures.h"

#include "model/guestrepository.h"
#include "model/invoiceaccount.h"
#include "model/stayrules.h"
#include "foundation/money.h"

#include <QHash>
#include <QJsonArray>
#include <QSet>

#include <algorithm>

namespace MobileFigures {

namespace {

// Stamps are mostly local already; converting them costs more than the
// rest of a pass.
QDate dayOf(const QDateTime &value)
{
    if (!value.isValid())
        return QDate();
    // A UTC stamp of 23:30 on 30 June is already 1 July at UTC+2, so other time specs are
    // converted before the day is taken.
    return value.timeSpec() == Qt::LocalTime ? value.date() : value.toLocalTime().date();
}

// The stay's price share of `count` nights from `from` on: each night's
// own price over a change of season, else spread evenly, so every price
// unit (per night, per week, flat) gives the share of its nights.
double nightsShare(const Booking &booking, const QDate &from, int count)
{
    // Nights are numbered from 0 at the start day: for a stay from 10 June, the night of 12 June
    // is number 2.
    const int first = int(dayOf(booking.start_date).daysTo(from));
    return Money::toEuros(booking.stayPriceCents()) * booking.shareOfNights(first, count);
}

} // namespace

bool occupies(const Booking &booking)
{
    switch (booking.status) {
    case BookingStatus::NoShow:
    case BookingStatus::Cancelled:
    case BookingStatus::CancelledOnline:
        return false;
    // A status not listed above counts. Callers compare and clip the dates without checking them
    // again, so both have to be valid here.
    default:
        return dayOf(booking.start_date).isValid() && dayOf(booking.end_date).isValid();
    }
}

QDate lastNight(const Booking &booking)
{
    const QDate start = dayOf(booking.start_date);
    const QDate end = dayOf(booking.end_date);
    if (!start.isValid() || !end.isValid())
        return QDate();
    // 10 to 12 June gives 11 June. A stay that ends on its start day, or before it, still has one
    // night.
    return end > start ? end.addDays(-1) : start;
}

QJsonObject dashboard(const ModelData &data, const QDate &today)
{
    QSet<int> roomIds;
    for (const Room &room : data.rooms)
        roomIds.insert(room.id);
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate monthEnd = monthStart.addMonths(1).addDays(-1);

    // Tonight, arrivals and departures by the stay rules the desktop
    // dashboard counts with.
    const int occupied = int(StayRules::roomsHeldOn(data.bookings, roomIds, today).size());
    int arrivals = 0;
    int departures = 0;
    double revenueToday = 0.0;
    double revenueMonth = 0.0;
    for (const Booking &b : data.bookings) {
        if (StayRules::arrivesOn(b, today))
            ++arrivals;
        if (StayRules::leavesOn(b, today))
            ++departures;
        if (!occupies(b))
            continue;
        const QDate first = dayOf(b.start_date);
        const QDate last = lastNight(b);
        const bool inHouse = first <= today && today <= last;
        // Only the nights inside this month count. For 28 June to 3 July the last night is 2 July,
        // so June gets 28 to 30, which is 3 nights with the + 1 for both ends, and July gets 2.
        const QDate from = std::max(first, monthStart);
        const QDate to = std::min(last, monthEnd);
        if (inHouse)
            revenueToday += nightsShare(b, today, 1);
        if (from <= to)
            revenueMonth += nightsShare(b, from, int(from.daysTo(to) + 1));
    }

    int openInvoices = 0;
    qint64 openCents = 0;
    const InvoiceAccounts accounts(data.bookings, data.payments, data.invoices);
    for (const Invoice &invoice : data.invoices) {
        // Paid and overpaid invoices are skipped, so a credit on one does not lower the total owed
        // on others.
        const qint64 open = accounts.of(invoice).openCents();
        if (open <= 0)
            continue;
        ++openInvoices;
        openCents += open;
    }

    // With 5 rooms and 3 occupied, 2 are free and the rate is 60.0; without rooms the rate is 0
    // instead of a division by zero. Revenue is rounded to cents once, after summing, so night
    // shares do not each add a rounding error.
    const int rooms = int(roomIds.size());
    return QJsonObject{
        {QStringLiteral("today_occupied"), occupied},
        {QStringLiteral("today_available"), rooms - occupied},
        {QStringLiteral("today_arrivals"), arrivals},
        {QStringLiteral("today_departures"), departures},
        {QStringLiteral("revenue_today"), Money::toEuros(Money::roundCents(revenueToday * 100.0))},
        {QStringLiteral("revenue_month"), Money::toEuros(Money::roundCents(revenueMonth * 100.0))},
        {QStringLiteral("open_invoices"), openInvoices},
        {QStringLiteral("open_invoices_total"), Money::toEuros(openCents)},
        {QStringLiteral("occupancy_rate"), rooms > 0 ? double(occupied) * 100.0 / double(rooms) : 0.0},
    };
}

bool calendar(const ModelData &data, int year, int month, const QDate &today, QJsonObject *out)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        return false;
    const QDate first(year, month, 1);
    const int length = first.daysInMonth();
    const QDate last(year, month, length);

    // The guest index only when a stay falls into the month.
    QHash<int, int> guestAt;
    QHash<int, QString> roomNames;
    const auto guestName = [&](int id) {
        // Built on first use and holds positions in data.guests, not copies. An unknown id gives
        // an empty name.
        if (guestAt.isEmpty() && !data.guests.isEmpty()) {
            guestAt.reserve(data.guests.size());
            for (int i = 0; i < data.guests.size(); ++i)
                guestAt.insert(data.guests.at(i).id, i);
        }
        const auto it = guestAt.constFind(id);
        return it == guestAt.constEnd() ? QString() : guestDisplayName(data.guests.at(*it));
    };
    for (const Room &room : data.rooms)
        roomNames.insert(room.id, room.name);

    // Each booking is looked at once and added to the days it occupies.
    QVector<QJsonArray> perDay(length);
    for (const Booking &b : data.bookings) {
        if (!occupies(b))
            continue;
        const QDate from = std::max(dayOf(b.start_date), first);
        const QDate to = std::min(lastNight(b), last);
        if (from > to)
            continue;
        const QJsonObject entry{
            {QStringLiteral("booking_id"), b.id},
            {QStringLiteral("guest_name"), guestName(b.guest_id)},
            {QStringLiteral("status"), bookingStatusDisplayName(b.status)},
            {QStringLiteral("room_name"), roomNames.value(b.room_id)},
        };
        // Both dates lie in the same month after clipping, so the day numbers alone index perDay,
        // with day 1 at index 0.
        for (int day = from.day(); day <= to.day(); ++day)
            perDay[day - 1].append(entry);
    }

    QJsonArray days;
    for (int day = 1; day <= length; ++day) {
        const QDate date(year, month, day);
        days.append(QJsonObject{
            {QStringLiteral("day"), day},
            {QStringLiteral("date"), date.toString(Qt::ISODate)},
            {QStringLiteral("is_today"), date == today},
            {QStringLiteral("bookings"), perDay[day - 1]},
        });
    }
    *out = QJsonObject{{QStringLiteral("year"), year}, {QStringLiteral("month"), month},
                       {QStringLiteral("days"), days}};
    return true;
}

} // namespace MobileFigures
