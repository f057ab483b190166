// DataStore: room types, rooms and properties. A room carries its
// property's name as its building text; after a load, building texts of
// older data become properties.

#include "model/referencedata.h"

#include "model/indexhash.h"
#include "model/recordwrites.h"

#include <QHash>
#include <QReadLocker>
#include <QSet>
#include <QWriteLocker>

#include <unordered_map>
#include <unordered_set>

using namespace RecordListOps;

// ---- Room types -------------------------------------------------------------

int ReferenceData::addRoomType(RoomType &roomType)
{
    return addTo(ModelChange::RoomType, &ModelData::room_types, roomType);
}

RoomType *ReferenceData::roomTypeById(int id)
{
    return find(d().room_types, &RoomType::id, id);
}

const RoomType *ReferenceData::roomTypeById(int id) const
{
    return find(d().room_types, &RoomType::id, id);
}

// ---- Rooms ------------------------------------------------------------------

int ReferenceData::addRoom(Room &room)
{
    // The building text follows the property's name. A room with no property, or with an id that
    // matches none, keeps the text it came with.
    return addTo(ModelChange::Room, &ModelData::rooms, room, [this](Room &added) {
        if (added.property_id > 0) {
            if (const Property *property = find(d().properties, &Property::id, added.property_id))
                added.building = property->name;
        }
    });
}

bool ReferenceData::updateRoom(const Room &room)
{
    // Its property, so the city of its stays, may change.
    return updateIn(ModelChange::Room, &ModelData::rooms, room,
                    [this](Room &) { m_store.resetCaches(); });
}

Room *ReferenceData::roomById(int id)
{
    return find(d().rooms, &Room::id, id);
}

const Room *ReferenceData::roomById(int id) const
{
    return find(d().rooms, &Room::id, id);
}

QList<Room> ReferenceData::roomsOfProperty(int propertyId) const
{
    QReadLocker locker(lock());
    return recordsWith(d().rooms, &Room::property_id, propertyId);
}

// ---- Properties -------------------------------------------------------------

QString ReferenceData::defaultPropertyColor(int index)
{
    // The 7 in the line below must match the number of colours here. Index 9 gives slot 2, index 7
    // starts again at 0, and -8 leaves a remainder of -1, which becomes slot 1.
    static const char *const colors[] = {"#E91E8C", "#8BC34A", "#2196F3", "#FF9800",
                                         "#9C27B0", "#00BCD4", "#795548"};
    // |n| mod 7, written so that the most negative int cannot overflow.
    const int slot = index % 7;
    return QString::fromLatin1(colors[slot < 0 ? -slot : slot]);
}

int ReferenceData::addProperty(Property &property)
{
    return writeAdded(ModelChange::Property, [&] { return addPropertyNoLock(property); });
}

int ReferenceData::addPropertyNoLock(Property &property)
{
    property.id = RecordIds::ownOrTake(d().next_id, property.id);
    if (property.id == 0)
        return 0; // no id left
    // Counted before the append, so the first property takes colour 0 and the third colour 2. A
    // colour chosen by the caller is kept.
    if (property.color.isEmpty())
        property.color = defaultPropertyColor(int(d().properties.size()));
    d().properties.append(property);
    // A property that brings its own id may already have rooms pointing to it; their building text
    // is brought into line here.
    applyPropertyNameToRoomsNoLock(property.id);
    return property.id;
}

bool ReferenceData::updateProperty(const Property &property)
{
    return updateIn(ModelChange::Property, &ModelData::properties, property,
                    [this](Property &stored) {
                        // The name is looked up again by id, so the new record must already be in
                        // the list when this runs.
                        applyPropertyNameToRoomsNoLock(stored.id);
                        m_store.resetCaches(); // its city decides the city tax of its stays
                    });
}

bool ReferenceData::deleteProperty(int id)
{
    // A single room with this property_id blocks the removal, so no room is left pointing at a
    // missing property.
    return removeFrom(ModelChange::Property, &ModelData::properties, id,
                      [this, id](const Property &) { return indexOf(d().rooms, &Room::property_id, id) < 0; });
}

Property *ReferenceData::propertyById(int id)
{
    return find(d().properties, &Property::id, id);
}

const Property *ReferenceData::propertyById(int id) const
{
    return find(d().properties, &Property::id, id);
}

void ReferenceData::applyPropertyNameToRooms(int propertyId)
{
    // Reported as a change of rooms, because the building texts change and the property does not.
    ChangeNotice notice(m_store, ModelChange::Room, ModelChange::Changed);
    if (notice.refused())
        return;
    QWriteLocker locker(lock());
    applyPropertyNameToRoomsNoLock(propertyId);
    notice.commit();
}

void ReferenceData::applyPropertyNameToRoomsNoLock(int propertyId)
{
    const Property *property = find(d().properties, &Property::id, propertyId);
    // An unknown property leaves the building texts alone rather than emptying them.
    if (!property)
        return;
    const QString name = property->name;
    for (Room &room : d().rooms) {
        if (room.property_id == propertyId)
            room.building = name;
    }
}

void ReferenceData::linkRoomsToProperties()
{
    const auto createProperty = [this](const QString &name) {
        Property property;
        property.name = name;
        property.color = defaultPropertyColor(int(d().properties.size()));
        return addPropertyNoLock(property);
    };

    // With no property at all, one is made for each distinct building text, in room order. Texts
    // "Haus A", " Haus A " and "Haus B" give two properties, since blanks at the ends are trimmed
    // before comparing.
    if (d().properties.isEmpty()) {
        // Built on a load: standard containers, whose inserts throw when
        // memory runs out.
        std::unordered_set<QString, TextKeyHash> seen;
        for (const Room &room : std::as_const(d().rooms)) {
            const QString building = room.building.trimmed();
            if (building.isEmpty() || !seen.insert(building).second)
                continue;
            createProperty(building);
        }
    }

    std::unordered_map<QString, int, TextKeyHash> idByName;
    for (const Property &property : std::as_const(d().properties))
        idByName[property.name] = property.id; // a later namesake wins

    // Writing to a shared Qt list copies it first. Doing that here means that a failure comes
    // before the first room is linked.
    detachOrThrow(d().rooms);
    for (Room &room : d().rooms) {
        // An existing link stands, even when the building text names another property.
        if (room.property_id > 0)
            continue;
        const QString building = room.building.trimmed();
        if (building.isEmpty())
            continue;
        // A missing name is created once and remembered, so later rooms with the same text share
        // that property. If no id is left, createProperty returns 0 and the room stays unlinked.
        auto it = idByName.find(building);
        if (it == idByName.end())
            it = idByName.emplace(building, createProperty(building)).first;
        room.property_id = it->second;
    }
}
