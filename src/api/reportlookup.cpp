/*
 * Indexes a snapshot's guests, rooms and room types by id and holds the rules and text forms the
 * reports share. The indexes store pointers into the ModelData, which must outlive the lookup
 * unchanged.
 */
#include "api/reportlookup.h"

#include "foundation/money.h"
#include "model/guestrepository.h"
#include "reports/reportterms.h"

ReportLookup::ReportLookup(const ModelData &data)
{
    m_guests.reserve(data.guests.size());
    for (const Guest &guest : data.guests)
        m_guests.insert(guest.id, &guest);
    for (const Room &room : data.rooms)
        m_rooms.insert(room.id, &room);
    for (const RoomType &type : data.room_types)
        m_roomTypes.insert(type.id, &type);
}

QString ReportLookup::guestName(int id) const
{
    const Guest *found = guest(id);
    return found ? guestDisplayName(*found) : QStringLiteral("-");
}

QString ReportLookup::roomName(int id) const
{
    const Room *found = room(id);
    return found ? found->name : QStringLiteral("-");
}

QString ReportLookup::roomTypeName(int roomId) const
{
    const Room *found = room(roomId);
    // Either step may fail, an unknown room or an unknown type, and both end in "-".
    const RoomType *type = found ? roomType(found->room_type_id) : nullptr;
    return type ? type->name : QStringLiteral("-");
}

bool ReportLookup::earnsRevenue(const Booking &booking)
{
    return ReportTerms::counts(booking);
}

bool ReportLookup::occupiesRoom(const Booking &booking)
{
    // A no-show can still earn revenue but leaves its room free.
    return ReportTerms::counts(booking) && booking.status != BookingStatus::NoShow;
}

qint64 ReportLookup::revenueCents(const Booking &booking)
{
    if (booking.nights() <= 0)
        return 0;
    // Each night at its own price (a stay over a change of season).
    qint64 cents = 0;
    // Two nights at 8000 and three at 9000 cents give 16000 + 27000 = 43000.
    for (const Booking::StayPart &part : booking.stayParts(0))
        cents = Money::addCents(cents, Money::multiplyCents(part.nightCents, part.nights));
    return cents;
}

QString ReportLookup::dateText(const QDateTime &value)
{
    // Writes the day only; dateTimeText() keeps the time. Invalid values become an empty text.
    return value.isValid() ? value.date().toString(Qt::ISODate) : QString();
}

QString ReportLookup::dateText(const QDate &value)
{
    return value.isValid() ? value.toString(Qt::ISODate) : QString();
}

QString ReportLookup::dateTimeText(const QDateTime &value)
{
    return value.isValid() ? value.toString(Qt::ISODate) : QString();
}
