// Room types, properties, rooms and guests in the data file.

#include "persistence/jsonarray.h"
#include "persistence/jsonfields.h"
#include "persistence/jsonmembers.h"
#include "persistence/jsonpersistence.h"
#include "persistence/jsonrecordreaders.h"

QJsonObject JsonPersistence::roomTypeToJson(const RoomType &roomType)
{
    return JsonFields::toJson(roomType);
}

RoomType JsonPersistence::roomTypeFromJson(const QJsonObject &o)
{
    return JsonFields::fromJson<RoomType>(o);
}

QJsonObject JsonPersistence::propertyToJson(const Property &p)
{
    return JsonFields::toJson(p);
}

Property JsonPersistence::propertyFromJson(const QJsonObject &o)
{
    return JsonFields::fromJson<Property>(o);
}

QJsonObject JsonPersistence::roomToJson(const Room &r)
{
    return JsonFields::toJson(r);
}

Room JsonPersistence::roomFromJson(const QJsonObject &o)
{
    return JsonFields::fromJson<Room>(o);
}

QJsonObject JsonPersistence::guestToJson(const Guest &g)
{
    return JsonFields::toJson(g);
}

Guest JsonPersistence::guestFromJson(const QJsonObject &o)
{
    return RecordReaders::guest(o);
}

void JsonPersistence::writeRoomsAndGuests(JsonMembers &root, const ModelData &c)
{
    root.insertTableRecords(QStringLiteral("room_types"), c.room_types);
    root.insertTableRecords(QStringLiteral("properties"), c.properties);
    root.insertTableRecords(QStringLiteral("rooms"), c.rooms);
    root.insertTableRecords(QStringLiteral("guests"), c.guests);
}

void JsonPersistence::readRoomsAndGuests(const QJsonObject &root, ModelData &c)
{
    c.room_types = recordsFromJsonArray<RoomType>(root.value(QStringLiteral("room_types")), roomTypeFromJson);
    c.properties = recordsFromJsonArray<Property>(root.value(QStringLiteral("properties")), propertyFromJson);
    c.rooms = recordsFromJsonArray<Room>(root.value(QStringLiteral("rooms")), roomFromJson);
    c.guests = recordsFromJsonArray<Guest>(root.value(QStringLiteral("guests")), guestFromJson);
}
