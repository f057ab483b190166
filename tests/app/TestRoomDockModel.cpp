// The room dock's tree: a booking change recounts tonight's guests and
// touches only the rooms whose count moved; a change of rooms touches the
// rooms it altered and rebuilds the tree only when a group comes or goes or
// a room moves; either way it equals a tree built from scratch.

#include "app/roomdockmodel.h"
#include "fixtures/stays.h"
#include "support/testmain.h"

#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/demodata.h"
#include "model/referencedata.h"

#include <QBrush>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// Builds a small house and compares the room dock's tree with expected text, or with a second
// model built from the same store. The ids collected while filling let a data row name the room or
// booking it changes. A change goes through the store's services, and signal spies then tell
// whether the model reset itself or reported single rooms. The trees are compared as lists of
// lines, so a wrong label, colour, id or order shows up the same way.
struct RoomHouse {
    // In order of creation, not of display: index 0 is room "12", 1 is "11", 2 is "1" and 3 is
    // "2".
    QList<int> rooms;
    int bookingTonight = 0;
};

// A property with two double rooms, a room of the main house and one
// without building, which goes under its room type; one stay tonight in the
// first double room.
RoomHouse fillRooms(DataStore &store)
{
    RoomHouse h;
    Property property;
    property.name = QStringLiteral("Haus am See");
    property.color = QStringLiteral("#112233");
    const int propertyId = store.reference().addProperty(property);
    RoomType type;
    type.name = QStringLiteral("Doppelzimmer");
    type.max_capacity = 2;
    const int typeId = store.reference().addRoomType(type);
    // A property of 0 means that the room belongs to none. The parameter hides the Property record
    // of the same name outside the lambda.
    const auto addRoom = [&](const QString &name, int property, const QString &building) {
        Room room;
        room.name = name;
        room.room_type_id = typeId;
        room.property_id = property;
        room.building = building;
        h.rooms << store.reference().addRoom(room);
    };
    // Room 12 is added before 11 on purpose for the checks below, where the tree has to list 11
    // first.
    addRoom(QStringLiteral("12"), propertyId, QString());
    addRoom(QStringLiteral("11"), propertyId, QString());
    addRoom(QStringLiteral("1"), 0, QStringLiteral("Haupthaus"));
    addRoom(QStringLiteral("2"), 0, QString());
    const QDate today = QDate::currentDate();
    // Runs from yesterday to tomorrow, so tonight lies inside the stay whatever day the test runs.
    Booking stay = Fixtures::stay(h.rooms[0], today.addDays(-1), today.addDays(1), BookingStatus::CheckedIn);
    // Two adults fill the double room, which gives the label "12 (2/2)".
    stay.adults = 2;
    h.bookingTonight = store.bookingService().addBooking(stay);
    return h;
}

// Every shown text and colour, depth first.
QStringList picture(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex())
{
    QStringList lines;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        // A room line reads like "  12 (2/2) #ef9a9a 1", with its id last. A group carries no id,
        // so its line ends in a space, and without a colour of its own it shows #000000, the
        // colour of a default brush.
        lines << QStringLiteral("%1%2 %3 %4")
                     .arg(parent.isValid() ? QStringLiteral("  ") : QString(), index.data().toString(),
                          index.data(Qt::ForegroundRole).value<QBrush>().color().name(),
                          index.data(Qt::UserRole).toString());
        // A group's rooms follow directly after it, indented, so moving a room between groups
        // changes the list even if its own text stays the same.
        lines << picture(model, index);
    }
    return lines;
}

using RoomChange = std::function<void(DataStore &, const RoomHouse &)>;

} // namespace

Q_DECLARE_METATYPE(RoomChange)

class TestRoomDockModel : public QObject
{
    Q_OBJECT

private slots:
    void groupsAndLabels();
    void demoRoomsUnderTheirRoomTypes();
    void treeFollowsChanges_data();
    void treeFollowsChanges();
};

void TestRoomDockModel::groupsAndLabels()
{
    DataStore store;
    const RoomHouse house = fillRooms(store);
    RoomDockModel model;
    model.setDataStore(&store);
    const QString id = QString::number(house.rooms[1]);
    // Groups and rooms both come sorted by name, not in order of creation. Room 2 has neither
    // property nor building and falls under its room type. Rooms with no guest tonight are
    // #81c784, and the full one is #ef9a9a.
    QCOMPARE(picture(model), (QStringList{
                                 QStringLiteral("Doppelzimmer #000000 "),
                                 QStringLiteral("  2 (0/2) #81c784 %1").arg(house.rooms[3]),
                                 QStringLiteral("Haupthaus #000000 "),
                                 QStringLiteral("  1 (0/2) #81c784 %1").arg(house.rooms[2]),
                                 QStringLiteral("Haus am See #112233 "),
                                 QStringLiteral("  11 (0/2) #81c784 %1").arg(id),
                                 QStringLiteral("  12 (2/2) #ef9a9a %1").arg(house.rooms[0]),
                             }));
}

void TestRoomDockModel::demoRoomsUnderTheirRoomTypes()
{
    DataStore store;
    DemoData(store).load();
    RoomDockModel model;
    model.setDataStore(&store);
    QStringList tree;
    for (int g = 0; g < model.rowCount(); ++g) {
        const QModelIndex group = model.index(g, 0);
        QStringList rooms;
        for (int r = 0; r < model.rowCount(group); ++r)
            rooms << model.index(r, 0, group).data().toString().section(QLatin1Char(' '), 0, 0);
        tree << group.data().toString() + QLatin1String(": ") + rooms.join(QLatin1Char(' '));
    }
    QCOMPARE(tree, (QStringList{"Doppelzimmer: 201 202", "Einzelzimmer: 101 102", "Suite: 301"}));
}

void TestRoomDockModel::treeFollowsChanges_data()
{
    QTest::addColumn<RoomChange>("change");
    QTest::addColumn<int>("roomsTouched"); // -1: the tree is built anew
    // Compared only when roomsTouched is not -1; a rebuild reports a reset and no single rows.
    QTest::addColumn<int>("roomsAddedOrRemoved");

    // Room 12 drops from 2 guests to 0, and no other count moves.
    QTest::newRow("check-out frees the room") << RoomChange([](DataStore &s, const RoomHouse &h) {
        s.bookingService().setBookingStatus(h.bookingTonight, BookingStatus::CheckedOut);
    }) << 1 << 0;
    // Two rooms change: 12 loses its guests and 2 gains them.
    QTest::newRow("stay moved to another room") << RoomChange([](DataStore &s, const RoomHouse &h) {
        Booking b = *s.bookingService().bookingById(h.bookingTonight);
        b.room_id = h.rooms[3];
        s.bookingService().updateBooking(b);
    }) << 2 << 0;
    // Starts in four days, so no count for tonight moves and the model must stay silent.
    QTest::newRow("stay in the future") << RoomChange([](DataStore &s, const RoomHouse &h) {
        Booking b = Fixtures::stay(h.rooms[2], QDate::currentDate().addDays(4), 2);
        s.bookingService().addBooking(b);
    }) << 0 << 0;
    // One adult and one child both count, so room 1 goes from (0/2) to (2/2). Its group has no
    // other room to touch.
    QTest::newRow("second guest tonight") << RoomChange([](DataStore &s, const RoomHouse &h) {
        Booking b = Fixtures::stay(h.rooms[2], QDate::currentDate(), 1);
        b.adults = 1;
        b.children = 1;
        s.bookingService().addBooking(b);
    }) << 1 << 0;
    // The new building takes the room out of "Doppelzimmer", which loses its last room, and into
    // the new group "Anbau", so the tree is rebuilt.
    QTest::newRow("room renamed") << RoomChange([](DataStore &s, const RoomHouse &h) {
        Room r = *s.reference().roomById(h.rooms[3]);
        r.name = QStringLiteral("0");
        r.building = QStringLiteral("Anbau");
        s.reference().updateRoom(r);
    }) << -1 << 0;
    // "10" still sorts before "12" in the same group, so the room keeps its row and one change of
    // data is enough.
    QTest::newRow("room renamed in its place") << RoomChange([](DataStore &s, const RoomHouse &h) {
        Room r = *s.reference().roomById(h.rooms[1]);
        r.name = QStringLiteral("10");
        s.reference().updateRoom(r);
    }) << 1 << 0;
    // All four rooms share the type, so each label changes its capacity, as from (0/2) to (0/3),
    // although no guest count moved.
    QTest::newRow("room type holds more") << RoomChange([](DataStore &s, const RoomHouse &) {
        RoomType t = s.roomTypes().first();
        t.max_capacity = 3;
        s.reference().updateRoomType(t);
    }) << 4 << 0;
    // A rebuild is expected even though the group "Haupthaus" already exists, since the number of
    // rooms in it changes.
    QTest::newRow("room added to a house") << RoomChange([](DataStore &s, const RoomHouse &) {
        Room r;
        r.name = QStringLiteral("3");
        r.room_type_id = s.roomTypes().first().id;
        r.building = QStringLiteral("Haupthaus");
        s.reference().addRoom(r);
    }) << -1 << 0;
}

void TestRoomDockModel::treeFollowsChanges()
{
    QFETCH(RoomChange, change);
    QFETCH(int, roomsTouched);
    QFETCH(int, roomsAddedOrRemoved);
    DataStore store;
    const RoomHouse house = fillRooms(store);
    RoomDockModel model;
    model.setDataStore(&store);
    // The spies are created after setDataStore(), so the model's first filling is not counted as
    // part of the change.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy touched(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    change(store, house);

    // Built from the same store after the change, this model never had to update itself and so
    // serves as the reference.
    RoomDockModel fresh;
    fresh.setDataStore(&store);
    QCOMPARE(picture(model), picture(fresh));
    if (roomsTouched < 0) {
        QCOMPARE(resets.size(), 1);
    } else {
        QCOMPARE(resets.size(), 0);
        // Counts signals and not rows, so the model has to report each altered room on its own:
        // moving the stay must give exactly two.
        QCOMPARE(touched.size(), roomsTouched);
        QCOMPARE(inserted.size() + removed.size(), roomsAddedOrRemoved);
    }
}

QUELMONT_TEST_MAIN(TestRoomDockModel)
#include "TestRoomDockModel.moc"
