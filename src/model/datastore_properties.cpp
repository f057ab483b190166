// DataStore: room types, rooms and properties. A room carries its
// property's name as its building text; after a load, building texts of
// older data become properties.

#include "model/datastore.h"

#include "model/datastore_lookup.h"

#include <QHash>
#include <QReadLocker>
#include <QSet>
#include <QWriteLocker>

using DataStoreLookup::find;
using DataStoreLookup::indexOf;

// ---- Room types -------------------------------------------------------------

int DataStore::addRoomType(RoomType &roomType)
{
    // The id is written into the caller's object before the append, so the caller's record and the
    // stored one agree. m_nextId is a single counter for many kinds of records, so ids within one
    // list may have gaps.
    QWriteLocker locker(&m_lock);
    roomType.id = m_nextId++;
    m_roomTypes.append(roomType);
    return roomType.id;
}

RoomType *DataStore::roomTypeById(int id)
{
    return find(m_roomTypes, &RoomType::id, id);
}

const RoomType *DataStore::roomTypeById(int id) const
{
    return find(m_roomTypes, &RoomType::id, id);
}

// ---- Rooms ------------------------------------------------------------------

int DataStore::addRoom(Room &room)
{
    QWriteLocker locker(&m_lock);
    room.id = m_nextId++;
    // Done before the append so that the stored room already has its property's name. With no
    // property id, or one that is not in the list, the building text stays as the caller passed
    // it.
    if (room.property_id > 0) {
        if (const Property *property = find(m_properties, &Property::id, room.property_id))
            room.building = property->name;
    }
    m_rooms.append(room);
    return room.id;
}

bool DataStore::updateRoom(const Room &room)
{
    QWriteLocker locker(&m_lock);
    Room *stored = find(m_rooms, &Room::id, room.id);
    if (!stored)
        return false;
    *stored = room;
    resetCaches(); // its property, so the city of its stays, may change
    return true;
}

Room *DataStore::roomById(int id)
{
    return find(m_rooms, &Room::id, id);
}

const Room *DataStore::roomById(int id) const
{
    return find(m_rooms, &Room::id, id);
}

// Returns copies, so changes to them do not reach the store. An id of 0 selects the rooms whose
// property_id is 0, that is, rooms not linked to a property.
QList<Room> DataStore::roomsOfProperty(int propertyId) const
{
    QReadLocker locker(&m_lock);
    QList<Room> result;
    for (const Room &room : m_rooms) {
        if (room.property_id == propertyId)
            result.append(room);
    }
    return result;
}

// ---- Properties -------------------------------------------------------------

QString DataStore::defaultPropertyColor(int index)
{
    // The palette repeats after seven entries: index 0 and index 7 both give the first colour, and
    // -8 gives slot -1, which becomes entry 1.
    static const char *const colors[] = {"#E91E8C", "#8BC34A", "#2196F3", "#FF9800",
                                         "#9C27B0", "#00BCD4", "#795548"};
    // |n| mod 7, written so that the most negative int cannot overflow.
    const int slot = index % 7;
    return QString::fromLatin1(colors[slot < 0 ? -slot : slot]);
}

int DataStore::addProperty(Property &property)
{
    QWriteLocker locker(&m_lock);
    return addPropertyNoLock(property);
}

// Expects the caller to hold the write lock. The caller's object gets the id and the colour as
// well.
int DataStore::addPropertyNoLock(Property &property)
{
    if (property.id == 0) {
        property.id = m_nextId++;
    } else if (property.id >= m_nextId) {
        // A record that brings its own id keeps it, and the counter moves past it so that later
        // adds cannot hand it out again. With m_nextId at 5, an id of 9 moves the counter to 10,
        // while an id of 3 leaves it at 5.
        m_nextId = property.id + 1;
    }
    if (property.color.isEmpty())
        property.color = defaultPropertyColor(int(m_properties.size()));
    m_properties.append(property);
    // Must follow the append, because the call looks the property up in m_properties. Rooms can
    // already refer to a property that arrives with its own id.
    applyPropertyNameToRoomsNoLock(property.id);
    return property.id;
}

bool DataStore::updateProperty(const Property &property)
{
    QWriteLocker locker(&m_lock);
    Property *stored = find(m_properties, &Property::id, property.id);
    if (!stored)
        return false;
    *stored = property;
    // Reads the name from the stored record, so the new data must be in place first; otherwise the
    // rooms would get the old name.
    applyPropertyNameToRoomsNoLock(property.id);
    resetCaches(); // its city decides the city tax of its stays
    return true;
}

bool DataStore::deleteProperty(int id)
{
    QWriteLocker locker(&m_lock);
    // A property that still has rooms is kept, so no room is left with the id of a removed
    // property. The caller gets the same false as for an unknown id.
    if (indexOf(m_rooms, &Room::property_id, id) >= 0)
        return false;
    const int position = indexOf(m_properties, &Property::id, id);
    if (position < 0)
        return false;
    m_properties.removeAt(position);
    return true;
}

Property *DataStore::propertyById(int id)
{
    return find(m_properties, &Property::id, id);
}

const Property *DataStore::propertyById(int id) const
{
    return find(m_properties, &Property::id, id);
}

void DataStore::applyPropertyNameToRooms(int propertyId)
{
    QWriteLocker locker(&m_lock);
    applyPropertyNameToRoomsNoLock(propertyId);
}

// Copies the stored name into each room linked to the property and does nothing for an unknown id.
// Methods that already hold the write lock call this one, as taking a non-recursive lock twice
// would block.
void DataStore::applyPropertyNameToRoomsNoLock(int propertyId)
{
    const Property *property = find(m_properties, &Property::id, propertyId);
    if (!property)
        return;
    const QString name = property->name;
    for (Room &room : m_rooms) {
        if (room.property_id == propertyId)
            room.building = name;
    }
}

// Takes no lock itself, hence the NoLock add. It changes both m_properties and m_rooms, so nothing
// else may use them meanwhile.
void DataStore::linkRoomsToProperties()
{
    const auto createProperty = [this](const QString &name) {
        Property property;
        property.name = name;
        property.color = defaultPropertyColor(int(m_properties.size()));
        return addPropertyNoLock(property);
    };

    // With no properties at all, each distinct building text becomes one, in room order. Texts are
    // compared after trimming, so "Haus A" and "Haus A " yield a single property.
    if (m_properties.isEmpty()) {
        QSet<QString> seen;
        for (const Room &room : std::as_const(m_rooms)) {
            const QString building = room.building.trimmed();
            if (building.isEmpty() || seen.contains(building))
                continue;
            seen.insert(building);
            createProperty(building);
        }
    }

    QHash<QString, int> idByName;
    for (const Property &property : std::as_const(m_properties))
        idByName.insert(property.name, property.id); // a later namesake wins

    // Rooms that already have a property id keep it, and rooms without a building text stay
    // unlinked. A name still missing from the hash gets a property here and is entered at once, so
    // the next room with the same text finds it instead of creating a second one.
    for (Room &room : m_rooms) {
        if (room.property_id > 0)
            continue;
        const QString building = room.building.trimmed();
        if (building.isEmpty())
            continue;
        auto it = idByName.constFind(building);
        if (it == idByName.constEnd())
            it = idByName.insert(building, createProperty(building));
        room.property_id = it.value();
    }
}
