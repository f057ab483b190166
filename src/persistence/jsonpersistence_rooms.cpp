// Room types, properties, rooms and guests in the data file.

#include "persistence/jsonarray.h"
#include "persistence/jsonfields.h"
#include "persistence/jsonmembers.h"
#include "persistence/jsonpersistence.h"

// Turns room types, rooms and guests into JSON objects one at a time, and moves the whole lists,
// properties included, to and from the root object. The single-record functions pass straight on
// to JsonFields::toJson, and the reader uses its counterpart fromJson for each element.
QJsonObject JsonPersistence::roomTypeToJson(const RoomType &roomType)
{
    return JsonFields::toJson(roomType);
}

QJsonObject JsonPersistence::roomToJson(const Room &r)
{
    return JsonFields::toJson(r);
}

QJsonObject JsonPersistence::guestToJson(const Guest &g)
{
    return JsonFields::toJson(g);
}

void JsonPersistence::writeRoomsAndGuests(JsonMembers &root, const ModelData &c)
{
    root.insertTableRecords(QStringLiteral("room_types"), c.room_types);
    root.insertTableRecords(QStringLiteral("properties"), c.properties);
    root.insertTableRecords(QStringLiteral("rooms"), c.rooms);
    root.insertTableRecords(QStringLiteral("guests"), c.guests);
}

// Replaces the four lists in c and touches nothing else there. The keys must stay equal to those
// in writeRoomsAndGuests.
void JsonPersistence::readRoomsAndGuests(const QJsonObject &root, ModelData &c)
{
    c.room_types = recordsFromJsonArray<RoomType>(root.value(QStringLiteral("room_types")), JsonFields::fromJson<RoomType>);
    c.properties = recordsFromJsonArray<Property>(root.value(QStringLiteral("properties")), JsonFields::fromJson<Property>);
    c.rooms = recordsFromJsonArray<Room>(root.value(QStringLiteral("rooms")), JsonFields::fromJson<Room>);
    c.guests = recordsFromJsonArray<Guest>(root.value(QStringLiteral("guests")), JsonFields::fromJson<Guest>);
}
