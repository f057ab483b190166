#pragma once

#include "model/modeldata.h"

#include <QHash>
#include <QString>

// Finds a booking's guest, room and room type by id in one snapshot; the
// indexes are built once per job. The pointers stay valid as long as the
// snapshot they came from.
class ReportLookup
{
public:
    explicit ReportLookup(const ModelData &data);

    const Guest *guest(int id) const { return m_guests.value(id); }
    const Room *room(int id) const { return m_rooms.value(id); }
    const RoomType *roomType(int id) const { return m_roomTypes.value(id); }

    // Display name of the guest, room name, type name; "-" when not found.
    QString guestName(int id) const;
    QString roomName(int id) const;
    QString roomTypeName(int roomId) const;

    // Counts in revenue and occupancy: not cancelled, and for occupancy
    // also not a no-show.
    static bool earnsRevenue(const Booking &booking);
    static bool occupiesRoom(const Booking &booking);
    // Nights of the stay, never below 0: a stay whose departure is not
    // after its arrival earns nothing.
    static qint64 revenueCents(const Booking &booking);

    static QString dateText(const QDateTime &value);
    static QString dateText(const QDate &value);
    static QString dateTimeText(const QDateTime &value);

private:
    QHash<int, const Guest *> m_guests;
    QHash<int, const Room *> m_rooms;
    QHash<int, const RoomType *> m_roomTypes;
};
