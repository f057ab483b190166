#pragma once

#include "model/booking.h"
#include "model/bookingstatus.h"

#include <QDateTime>
#include <QSet>

// The one place that decides whether a stay holds its room and whether two
// stays collide. Every availability check, overlap check and conflict text
// goes through these functions so that they always agree.
namespace StayRules {

// A stay that was called off, at the desk or online.
inline bool isCancelled(int status)
{
    return status == static_cast<int>(BookingStatus::Cancelled)
           || status == static_cast<int>(BookingStatus::CancelledOnline);
}

inline bool isCancelled(BookingStatus status)
{
    return isCancelled(static_cast<int>(status));
}

// A stay holds its room unless it was cancelled or the guest has already
// checked out and left.
inline bool blocksRoom(int status)
{
    return !isCancelled(status) && status != static_cast<int>(BookingStatus::CheckedOut);
}

inline bool blocksRoom(BookingStatus status)
{
    return blocksRoom(static_cast<int>(status));
}

// A period covers time only when both ends are valid and it does not run
// backwards. Invalid dates sort before every valid one, so without this a
// stay with only an end date would match every range before that end.
inline bool isProperPeriod(const QDateTime &start, const QDateTime &end)
{
    return start.isValid() && end.isValid() && !(end < start);
}

// Plain overlap of two periods on full date-times: each starts before the
// other ends, so a period that ends exactly when the other starts does not
// overlap it.
inline bool periodsOverlap(const QDateTime &aStart, const QDateTime &aEnd,
                           const QDateTime &bStart, const QDateTime &bEnd)
{
    if (!isProperPeriod(aStart, aEnd) || !isProperPeriod(bStart, bEnd))
        return false;
    return aStart < bEnd && bStart < aEnd;
}

// Two stays in one room collide when the nights they cover overlap: a
// departure and an arrival on the same calendar day never collide, whatever
// the times of day. A stay without a night (arrival and departure on one
// day) is compared on its times instead.
inline bool staysOverlap(const QDateTime &aStart, const QDateTime &aEnd,
                         const QDateTime &bStart, const QDateTime &bEnd)
{
    if (!isProperPeriod(aStart, aEnd) || !isProperPeriod(bStart, bEnd))
        return false;
    const QDate aFrom = aStart.date(), aTo = aEnd.date();
    const QDate bFrom = bStart.date(), bTo = bEnd.date();
    if (aFrom < aTo && bFrom < bTo)
        return aFrom < bTo && bFrom < aTo;
    return aStart < bEnd && bStart < aEnd;
}

// Is the guest in the house on the night that begins on `day`? True from
// the arrival day up to, not including, the departure day.
inline bool coversNight(const Booking &stay, const QDate &day)
{
    const QDate from = stay.start_date.date();
    const QDate to = stay.end_date.date();
    return from.isValid() && to.isValid() && from <= day && day < to;
}

// Does the stay hold its room on the night that begins on `day`? Tonight's
// occupancy on every page counts these.
inline bool holdsRoomOn(const Booking &stay, const QDate &day)
{
    return blocksRoom(stay.status) && coversNight(stay, day);
}

// The rooms among `rooms` that a stay holds on the night that begins on
// `day`; a room counts once however many stays overlap in it.
template<typename Stays>
QSet<int> roomsHeldOn(const Stays &stays, const QSet<int> &rooms, const QDate &day)
{
    QSet<int> held;
    for (const Booking &stay : stays) {
        if (rooms.contains(stay.room_id) && holdsRoomOn(stay, day))
            held.insert(stay.room_id);
    }
    return held;
}

// An arrival of the day: the stay starts on it and still awaits its guest
// (tentative, confirmed or guaranteed).
inline bool arrivesOn(const Booking &stay, const QDate &day)
{
    // The status first: a local date costs a time-zone conversion.
    const BookingStatus status = stay.status;
    return (status == BookingStatus::Tentative || status == BookingStatus::Confirmed
            || status == BookingStatus::Guaranteed)
        && stay.start_date.date() == day;
}

// A departure of the day: the stay ends on it with the guest in the house
// (checked in, or guaranteed and not yet checked in).
inline bool leavesOn(const Booking &stay, const QDate &day)
{
    const BookingStatus status = stay.status;
    return (status == BookingStatus::CheckedIn || status == BookingStatus::Guaranteed)
        && stay.end_date.date() == day;
}

// Does the stored stay keep the room from being used for [start, end)?
inline bool blocksPeriod(const Booking &stay, const QDateTime &start, const QDateTime &end)
{
    return blocksRoom(stay.status) && staysOverlap(stay.start_date, stay.end_date, start, end);
}

// Do two stays get in each other's way? Both must hold the room (a cancelled
// stay collides with nothing) and they must share the room and a night.
inline bool staysCollide(const Booking &a, const Booking &b)
{
    return a.room_id == b.room_id && blocksRoom(a.status) && blocksRoom(b.status)
        && staysOverlap(a.start_date, a.end_date, b.start_date, b.end_date);
}

} // namespace StayRules
