/*
 * Checks how properties and rooms stay in step inside a DataStore: default colours, id assignment,
 * the copy of the property name kept in each room's building text, refused deletions, and the
 * linking of rooms that carry only a building text. Tests build records with the two helpers, add
 * them through store.reference() and read them back by id. The add calls also change the record
 * passed in, and later steps rely on the id, colour or building written there. Every test creates
 * its own stores, so ids and colours start afresh.
 */
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "support/testmain.h"

#include <QStandardPaths>
#include <QTest>

#include <limits>

namespace {

// A propertyId of 0 means the room belongs to no property.
Room roomIn(int propertyId, const QString &building = QString())
{
    Room room;
    room.property_id = propertyId;
    room.building = building;
    return room;
}

// With id 0 addProperty assigns the next free id, while any other id used here is kept. The colour
// has to be empty for addProperty to choose one.
Property makeProperty(const QString &name, int id = 0)
{
    Property p;
    p.id = id;
    p.name = name;
    p.color.clear(); // take the default colour
    return p;
}

} // namespace

class TestPropertiesRooms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void defaultColors_data();
    void defaultColors();
    void propertyIds();
    void roomsTakePropertyName();
    void deleteRefusedWhileRoomsRemain();
    void roomTypesAndLookups();
    void linkRooms_data();
    void linkRooms();
};

void TestPropertiesRooms::initTestCase()
{
    // Runs once before the other tests and points QStandardPaths at separate test locations, so
    // nothing written through it can reach the user's real data.
    QStandardPaths::setTestModeEnabled(true);
}

void TestPropertiesRooms::defaultColors_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("color");
    QTest::newRow("0") << 0 << "#E91E8C";
    QTest::newRow("1") << 1 << "#8BC34A";
    QTest::newRow("2") << 2 << "#2196F3";
    QTest::newRow("3") << 3 << "#FF9800";
    QTest::newRow("4") << 4 << "#9C27B0";
    QTest::newRow("5") << 5 << "#00BCD4";
    QTest::newRow("6") << 6 << "#795548";
    // Seven colours repeat, so index 7 gives the first again: 7 % 7 = 0.
    QTest::newRow("7 wraps") << 7 << "#E91E8C";
    // Negative indexes count by their magnitude: -1 gives entry 1, not the last entry.
    QTest::newRow("negative") << -1 << "#8BC34A";
    // The magnitude of the smallest int does not fit in an int, so it must not be taken before the
    // remainder in that type. 2147483648 % 7 = 2 selects the third colour.
    QTest::newRow("int min") << std::numeric_limits<int>::min() << "#2196F3";
}

void TestPropertiesRooms::defaultColors()
{
    QFETCH(int, index);
    QFETCH(QString, color);
    QCOMPARE(ReferenceData::defaultPropertyColor(index), color);
}

void TestPropertiesRooms::propertyIds()
{
    DataStore store;
    QStringList colors;
    // Eight properties are one more than there are colours, so the last one shows the wrap back to
    // the first.
    for (int i = 0; i < 8; ++i) {
        Property p = makeProperty(QStringLiteral("Haus %1").arg(i));
        store.reference().addProperty(p);
        colors << p.color;
    }
    QCOMPARE(colors.mid(0, 3), QStringList({"#E91E8C", "#8BC34A", "#2196F3"}));
    QCOMPARE(colors.at(7), QStringLiteral("#E91E8C"));
    Property own = makeProperty("Eigene Farbe");
    own.color = QStringLiteral("#123456");
    store.reference().addProperty(own);
    QCOMPARE(store.reference().propertyById(own.id)->color, QStringLiteral("#123456"));

    DataStore explicitIds;
    for (int i = 0; i < 19; ++i) {
        Guest g;
        explicitIds.guestService().addGuest(g);
    }
    // Guests draw from the same counter as properties: 19 guests use up 1 to 19. Reading nextId()
    // does not consume the id, as the later checks show when 501 is read and then still assigned.
    QCOMPARE(explicitIds.nextId(), 20);
    Property high = makeProperty("Hoch", 500);
    QCOMPARE(explicitIds.reference().addProperty(high), 500);
    QCOMPARE(explicitIds.nextId(), 501);
    // An explicit id below the counter is kept and leaves the counter alone. Only one at or above
    // it pushes it on, as 500 did to 501, so that ids assigned later cannot collide with it.
    Property low = makeProperty("Tief", 7);
    QCOMPARE(explicitIds.reference().addProperty(low), 7);
    QCOMPARE(explicitIds.nextId(), 501);
    Property fresh = makeProperty("Neu");
    QCOMPARE(explicitIds.reference().addProperty(fresh), 501);
    QCOMPARE(explicitIds.nextId(), 502);
}

void TestPropertiesRooms::roomsTakePropertyName()
{
    DataStore store;
    Property lake = makeProperty("Haus am See", 4);
    store.reference().addProperty(lake);

    Room room = roomIn(4, "alt");
    const int roomId = store.reference().addRoom(room);
    QCOMPARE(room.building, QStringLiteral("Haus am See")); // caller's record too
    QCOMPARE(store.reference().roomById(roomId)->building, QStringLiteral("Haus am See"));

    // No property has id 99, so there is no name to take and the room keeps its own text.
    Room stray = roomIn(99, "Nebengebäude");
    store.reference().addRoom(stray);
    QCOMPARE(stray.building, QStringLiteral("Nebengebäude"));

    // updateRoom stores the text as given.
    Room edited = *store.reference().roomById(roomId);
    // The edit is made on a copy and reaches the store only through updateRoom.
    edited.building = QStringLiteral("frei");
    QVERIFY(store.reference().updateRoom(edited));
    QCOMPARE(store.reference().roomById(roomId)->building, QStringLiteral("frei"));

    // Renaming a property passes the new name on to its rooms and overwrites even the text set by
    // hand just before. The stray room belongs to another id and stays as it is.
    lake.name = QStringLiteral("Seehaus");
    QVERIFY(store.reference().updateProperty(lake));
    QCOMPARE(store.reference().roomById(roomId)->building, QStringLiteral("Seehaus"));
    QCOMPARE(store.reference().roomById(stray.id)->building, QStringLiteral("Nebengebäude"));

    // Writing through the pointer changes the stored room directly, without any renaming step, so
    // applyPropertyNameToRooms has something to put right.
    store.reference().roomById(roomId)->building = QStringLiteral("händisch");
    store.reference().applyPropertyNameToRooms(4);
    QCOMPARE(store.reference().roomById(roomId)->building, QStringLiteral("Seehaus"));
    store.reference().applyPropertyNameToRooms(1234); // no such property: nothing happens

    // A property added later names rooms that already point to its id.
    Room waiting = roomIn(600, "vorher");
    store.reference().addRoom(waiting);
    Property later = makeProperty("Später", 600);
    store.reference().addProperty(later);
    QCOMPARE(store.reference().roomById(waiting.id)->building, QStringLiteral("Später"));

    const QList<Room> ofLake = store.reference().roomsOfProperty(4);
    QCOMPARE(ofLake.size(), 1);
    QCOMPARE(ofLake.first().id, roomId);
    QVERIFY(!store.reference().updateRoom(roomIn(4)));          // id 0: no such room
    QVERIFY(!store.reference().updateProperty(makeProperty("x", 777)));
}

void TestPropertiesRooms::deleteRefusedWhileRoomsRemain()
{
    DataStore store;
    Property a = makeProperty("A");
    Property b = makeProperty("B");
    store.reference().addProperty(a);
    store.reference().addProperty(b);
    Room room = roomIn(a.id);
    store.reference().addRoom(room);

    QVERIFY(!store.reference().deleteProperty(a.id));
    QVERIFY(store.reference().propertyById(a.id));
    // Changing the local record is not enough; property a counts as empty only after updateRoom
    // has stored the move to b.
    room.property_id = b.id;
    QVERIFY(store.reference().updateRoom(room));
    QVERIFY(store.reference().deleteProperty(a.id));
    QVERIFY(!store.reference().propertyById(a.id));
    QVERIFY(!store.reference().deleteProperty(a.id));
    QCOMPARE(store.properties().size(), 1);
}

void TestPropertiesRooms::roomTypesAndLookups()
{
    DataStore store;
    RoomType type;
    type.name = QStringLiteral("Doppelzimmer");
    // Unlike addProperty, addRoomType ignores an id set by the caller: 42 is replaced by 1, the
    // first id of a new store, and a lookup of 42 finds nothing.
    type.id = 42;
    const int id = store.reference().addRoomType(type);
    QCOMPARE(type.id, id);
    QCOMPARE(id, 1);
    // as_const selects the const overloads, so the read-only path is exercised as well.
    QCOMPARE(std::as_const(store).reference().roomTypeById(id)->name, QStringLiteral("Doppelzimmer"));
    QVERIFY(!store.reference().roomTypeById(42));
    QVERIFY(!store.reference().roomById(42));
    QVERIFY(!store.reference().propertyById(42));
}

void TestPropertiesRooms::linkRooms_data()
{
    QTest::addColumn<QStringList>("existing");     // property names, ids 3, 4, ...
    QTest::addColumn<QStringList>("buildings");    // one room each, no property
    QTest::addColumn<QStringList>("afterNames");   // property names afterwards
    QTest::addColumn<QStringList>("afterColors");
    QTest::addColumn<QList<int>>("roomPropertyIndex"); // index into afterNames, -1 none

    // Texts are compared without surrounding spaces, so the first two rooms share one new
    // property. New ones are created in the order in which the rooms first name them.
    QTest::newRow("from building texts")
        << QStringList() << QStringList({"Haus A", " Haus A ", "Haus B"})
        << QStringList({"Haus A", "Haus B"}) << QStringList({"#E91E8C", "#8BC34A"})
        << QList<int>({0, 0, 1});
    QTest::newRow("existing property")
        << QStringList({"Haus A"}) << QStringList({"Haus A"}) << QStringList({"Haus A"})
        << QStringList({"#E91E8C"}) << QList<int>({0});
    QTest::newRow("missing one is created")
        << QStringList({"Haus A"}) << QStringList({"Haus A", "Anbau", ""})
        << QStringList({"Haus A", "Anbau"}) << QStringList({"#E91E8C", "#8BC34A"})
        << QList<int>({0, 1, -1});
    // A text of spaces only counts as empty and must not create a property without a name.
    QTest::newRow("empty building stays unlinked")
        << QStringList() << QStringList({"", "   "}) << QStringList() << QStringList()
        << QList<int>({-1, -1});
}

void TestPropertiesRooms::linkRooms()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, buildings);
    QFETCH(QStringList, afterNames);
    QFETCH(QStringList, afterColors);
    QFETCH(QList<int>, roomPropertyIndex);

    DataStore store;
    for (int i = 0; i < existing.size(); ++i) {
        // The ids start at 3 while the expected colours start with the first one, so the default
        // colour follows the number of properties already present, not the id.
        Property p = makeProperty(existing.at(i), 3 + i);
        store.reference().addProperty(p);
    }
    QList<int> roomIds;
    for (const QString &building : buildings) {
        Room room = roomIn(0, building);
        roomIds << store.reference().addRoom(room);
    }

    store.reference().linkRoomsToProperties();

    const QList<Property> properties = store.properties();
    QStringList names;
    QStringList colors;
    for (const Property &p : properties) {
        names << p.name;
        colors << p.color;
    }
    // This has to pass before the loop below, which uses the expected indexes to reach into
    // properties.
    QCOMPARE(names, afterNames);
    QCOMPARE(colors, afterColors);
    for (int i = 0; i < roomIds.size(); ++i) {
        const Room *room = store.reference().roomById(roomIds.at(i));
        const int expected = roomPropertyIndex.at(i);
        // The ids of newly created properties are not in the table, so they are looked up by
        // position; -1 stands for an unlinked room, whose property_id stays 0.
        QCOMPARE(room->property_id, expected < 0 ? 0 : properties.at(expected).id);
        QCOMPARE(room->building, buildings.at(i)); // the text itself is kept
    }

    // A second run changes nothing.
    const QList<Room> before = store.rooms();
    store.reference().linkRoomsToProperties();
    QCOMPARE(store.rooms(), before);
    QCOMPARE(store.properties().size(), afterNames.size());
}

QUELMONT_TEST_GUILESS_MAIN(TestPropertiesRooms)
#include "TestPropertiesRooms.moc"
