// The guest dock's rows follow the model's changes row by row: after every
// kind of change they equal rows built from scratch, whether a view had read
// the rows before (their texts kept) or not, and only a change that does
// not say what it touched resets them. Handing over a model makes no row
// texts until a view asks.

#include "app/guestdockmodel.h"
#include "fixtures/stays.h"
#include "support/testmain.h"

#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// The lists keep the order of creation, so the changes below can name a guest or booking by index:
// guests[0] is Anna Berg, guests[4] Ida Jung.
struct House {
    int room1 = 0;
    int room2 = 0;
    QList<int> guests;
    QList<int> bookings;
};

// Offsets count days from today, which keeps a stay current, past or future whenever the test
// runs: -1 and 2 mean arrived yesterday and leaving the day after tomorrow.
Booking stayTonight(int roomId, int guestId, int fromOffset, int toOffset, BookingStatus status)
{
    const QDate today = QDate::currentDate();
    Booking booking = Fixtures::stay(roomId, today.addDays(fromOffset), today.addDays(toOffset), status);
    booking.guest_id = guestId;
    return booking;
}

// Two rooms, five guests; stays tonight, past, cancelled and two grouped.
House fill(DataStore &store)
{
    House h;
    Room room;
    room.name = QStringLiteral("101");
    h.room1 = store.reference().addRoom(room);
    room.name = QStringLiteral("102");
    h.room2 = store.reference().addRoom(room);
    const QStringList names = {"Anna Berg", "Carl Dorn", "Eva Fink", "Gerd Hahn", "Ida Jung"};
    for (const QString &name : names) {
        Guest guest = Fixtures::namedGuest(name.section(' ', 0, 0), name.section(' ', 1, 1));
        h.guests << store.guestService().addGuest(guest);
    }
    const auto add = [&](Booking booking) { h.bookings << store.bookingService().addBooking(booking); };
    // Anna gets a current and a past stay, Carl only a cancelled one, Eva arrives today and Gerd
    // in five days. Ida has no stay at all and serves as the empty row that others' stays can move
    // to.
    add(stayTonight(h.room1, h.guests[0], -1, 2, BookingStatus::CheckedIn));
    add(stayTonight(h.room2, h.guests[0], -20, -18, BookingStatus::CheckedOut));
    add(stayTonight(h.room2, h.guests[1], -30, -28, BookingStatus::Cancelled));
    add(stayTonight(h.room2, h.guests[2], 0, 3, BookingStatus::Confirmed));
    add(stayTonight(h.room1, h.guests[3], 5, 7, BookingStatus::Tentative));
    // Joins Eva's stay (index 3) and Gerd's (index 4), so that a change to one booking can concern
    // the rows of two guests.
    store.bookingService().createGroupBooking(h.bookings[3], h.guests[2]);
    store.bookingService().addBookingToGroup(h.bookings[4], h.bookings[3]);
    return h;
}

// Compares the lower-case names and the status values along with the shown texts, so a row that
// looks right but was left with stale values still counts as different.
bool sameRow(const GuestDockModel::Row &a, const GuestDockModel::Row &b)
{
    return a.guestId == b.guestId && a.name == b.name && a.rooms == b.rooms && a.status == b.status
           && a.firstNameLower == b.firstNameLower && a.lastNameLower == b.lastNameLower
           && a.currentStatus == b.currentStatus && a.hasCancellation == b.hasCancellation;
}

QString describe(const GuestDockModel::Row &row)
{
    return QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6")
        .arg(row.guestId)
        .arg(row.name, row.rooms, row.status)
        .arg(row.currentStatus)
        .arg(row.hasCancellation);
}

using Change = std::function<void(DataStore &, const House &)>;

// The rows a view read before the change, by House::guests index; -1 for
// every row.
using ReadRows = QList<int>;

} // namespace

// Lets a std::function travel through QVariant as a test column. The macro specialises a Qt
// template and therefore has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)

class TestGuestDockModel : public QObject
{
    Q_OBJECT

private slots:
    void rowsFollowChanges_data();
    void rowsFollowChanges();
    void handOverMakesNoRowTexts();
    void filterBySearchAndStatus();
};

void TestGuestDockModel::rowsFollowChanges_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("resets");
    QTest::addColumn<ReadRows>("read");

    // The flag tells whether the model may answer the change with a reset. It is true for the
    // refilled store alone; the other changes must arrive row by row.
    struct Case {
        const char *name;
        Change change;
        bool resets;
    };
    QList<Case> cases;

    cases.append({"booking notes", Change([](DataStore &s, const House &h) {
        // Works on a copy, so the store learns of the edit only through updateBooking().
        Booking b = *s.bookingService().bookingById(h.bookings[0]);
        b.notes = QStringLiteral("Spät");
        s.bookingService().updateBooking(b);
    }), false});
    cases.append({"booking moved to another guest and room", Change([](DataStore &s, const House &h) {
        Booking b = *s.bookingService().bookingById(h.bookings[0]);
        // The stay leaves Anna's row for Ida's and changes from room 101 to 102 in the same step,
        // so the row losing it must be renewed as well as the one gaining it.
        b.guest_id = h.guests[4];
        b.room_id = h.room2;
        s.bookingService().updateBooking(b);
    }), false});
    cases.append({"check-out", Change([](DataStore &s, const House &h) {
        s.bookingService().setBookingStatus(h.bookings[0], BookingStatus::CheckedOut);
    }), false});
    cases.append({"status spread over the group", Change([](DataStore &s, const House &h) {
        // The call names Eva's booking alone, but Gerd's is in the same group, so his row may need
        // renewing although nothing here mentions him.
        Booking b = *s.bookingService().bookingById(h.bookings[3]);
        b.status = BookingStatus::Cancelled;
        s.bookingService().updateBooking(b);
    }), false});
    cases.append({"new stay tonight", Change([](DataStore &s, const House &h) {
        Booking b = stayTonight(h.room2, h.guests[3], 0, 1, BookingStatus::Confirmed);
        s.bookingService().addBooking(b);
    }), false});
    cases.append({"stay deleted", Change([](DataStore &s, const House &h) {
        s.bookingService().deleteBooking(h.bookings[0]);
    }), false});
    cases.append({"stay split", Change([](DataStore &s, const House &h) {
        // Noon today lies inside this stay, which runs from yesterday to the day after tomorrow,
        // so the split leaves a part on either side.
        s.bookingService().splitBooking(h.bookings[0], QDateTime(QDate::currentDate(), QTime(12, 0)));
    }), false});
    cases.append({"undo of a deletion", Change([](DataStore &s, const House &h) {
        // Two changes in one case: the rows must follow the deletion and then come back to what
        // the restored booking gives.
        s.bookingService().deleteBooking(h.bookings[2]);
        s.bookingService().undo();
    }), false});
    cases.append({"guest renamed", Change([](DataStore &s, const House &h) {
        Guest g = *s.guestService().guestById(h.guests[1]);
        // Carl is second both by creation and by last name; as "Zorn" he would be last by name.
        // The row by row comparison therefore checks his place as well as his text.
        g.last_name = QStringLiteral("Zorn");
        s.guestService().updateGuest(g);
    }), false});
    cases.append({"guest added", Change([](DataStore &s, const House &) {
        Guest g = Fixtures::namedGuest(QStringLiteral("Kai"), QStringLiteral("Lang"));
        s.guestService().addGuest(g);
    }), false});
    cases.append({"guest deleted", Change([](DataStore &s, const House &h) {
        s.guestService().deleteGuest(h.guests[1]);
    }), false});
    cases.append({"guests merged", Change([](DataStore &s, const House &h) {
        // Ida, the first argument, is kept and Anna is removed, so a row disappears while another
        // takes over its stays.
        s.guestService().mergeGuests(h.guests[4], h.guests[0]);
    }), false});
    cases.append({"room renamed", Change([](DataStore &s, const House &h) {
        Room r = *s.reference().roomById(h.room1);
        // No guest or booking changes here, yet the rows of guests with a stay in room 101 show
        // its name.
        r.name = QStringLiteral("Suite");
        s.reference().updateRoom(r);
    }), false});
    cases.append({"bookings no longer grouped by guest", Change([](DataStore &s, const House &) {
        s.setSettings(ModelData::OccupancySettings, {{QStringLiteral("group_guest_bookings"), false}});
    }), false});
    cases.append({"guest data migrated", Change([](DataStore &s, const House &) {
        s.guestService().migrateGuestData();
    }), false});
    cases.append({"model filled anew", Change([](DataStore &s, const House &) {
        // The store gets its own content back, so the rows end up equal. The case is about the
        // signal: nothing says what was touched, and a reset is expected.
        s.replaceContent(s.snapshot());
    }), true});

    for (const Case &c : std::as_const(cases)) {
        // An empty list means that no row is read beforehand, -1 that all are. Both matter,
        // because a row with texts already made can go stale in ways an unread one cannot.
        QTest::addRow("%s, rows unread", c.name) << c.change << c.resets << ReadRows();
        QTest::addRow("%s, rows read", c.name) << c.change << c.resets << ReadRows{-1};
    }
    // Only one side of a merge read: the stays of the removed guest still
    // reach the kept guest's row.
    const Change merge = [](DataStore &s, const House &h) { s.guestService().mergeGuests(h.guests[4], h.guests[0]); };
    QTest::newRow("guests merged, only the kept row read") << merge << false << ReadRows{4};
    // The counterpart: the texts made belong to the row that the merge takes away.
    QTest::newRow("guests merged, only the removed row read") << merge << false << ReadRows{0};
}

void TestGuestDockModel::rowsFollowChanges()
{
    QFETCH(Change, change);
    QFETCH(bool, resets);
    QFETCH(ReadRows, read);
    DataStore store;
    const House house = fill(store);
    GuestDockModel model;
    model.setDataStore(&store);
    // As a view reads them: every text of the row.
    for (int row = 0; row < model.rowCount(); ++row) {
        // Rows are matched through the guest id, so the test does not depend on the order in which
        // the model lists them.
        if (read.contains(-1) || read.contains(int(house.guests.indexOf(model.guestIdAt(row)))))
            model.index(row, GuestDockModel::StatusColumn).data();
    }
    // Proves the starting point before the change: five rows made when all were read, one for a
    // single index, none for an empty list.
    QCOMPARE(model.madeRows(), read.contains(-1) ? house.guests.size() : read.size());
    // Created after the store was handed over, so that only resets caused by the change are
    // counted.
    QSignalSpy resetSpy(&model, &QAbstractItemModel::modelReset);

    change(store, house);

    // Built after the change and never updated, it is the yardstick. No events are processed in
    // between, so the older model must already have caught up when the change returned.
    GuestDockModel fresh;
    fresh.setDataStore(&store);
    QCOMPARE(model.rowCount(), fresh.rowCount());
    for (int row = 0; row < fresh.rowCount(); ++row)
        QVERIFY2(sameRow(model.rowAt(row), fresh.rowAt(row)),
                 qPrintable(describe(model.rowAt(row)) + QStringLiteral(" != ") + describe(fresh.rowAt(row))));
    // Only whether a reset happened is compared, not how many.
    QCOMPARE(resetSpy.size() > 0, resets);
}

void TestGuestDockModel::handOverMakesNoRowTexts()
{
    DataStore store;
    const House house = fill(store);
    GuestDockModel model;
    // Attached while the model is still empty, so the hand-over itself passes through the filter
    // and must not make texts there either.
    GuestDockFilter filter(&model);
    model.setDataStore(&store);
    QCOMPARE(filter.rowCount(), house.guests.size());
    QCOMPARE(model.madeRows(), 0);
    // A search reads the names from the guests.
    filter.setFilter(QStringLiteral("ink"), QStringLiteral("all"));
    QCOMPARE(filter.rowCount(), 1);
    QCOMPARE(model.madeRows(), 0);
    // The id is served under the user role without building the row; the display text two lines
    // further on is what makes it.
    QCOMPARE(filter.index(0, GuestDockModel::NameColumn).data(Qt::UserRole).toInt(), house.guests[2]);
    QCOMPARE(model.madeRows(), 0);
    QCOMPARE(filter.index(0, GuestDockModel::NameColumn).data().toString(), QStringLiteral("Fink, Eva"));
    QCOMPARE(model.madeRows(), 1);
}

void TestGuestDockModel::filterBySearchAndStatus()
{
    DataStore store;
    const House house = fill(store);
    GuestDockModel model;
    model.setDataStore(&store);
    GuestDockFilter filter(&model);
    // Reads through the filter on each call, so it reflects the state after the latest filter or
    // booking change.
    const auto shown = [&filter] {
        QStringList names;
        for (int row = 0; row < filter.rowCount(); ++row)
            names << filter.index(row, GuestDockModel::NameColumn).data().toString();
        return names;
    };
    QCOMPARE(shown().size(), 5);
    // The filter answers for a row's cells as the list itself does.
    for (int column = 0; column < filter.columnCount(); ++column) {
        const QModelIndex cell = filter.index(2, column);
        QCOMPARE(filter.flags(cell), model.flags(filter.mapToSource(cell)));
    }
    // An invalid index has no source row to map to, and the answer must still agree with the
    // model's.
    QCOMPARE(filter.flags(QModelIndex()), model.flags(QModelIndex()));
    // Capital letters check that case is ignored: "N" is in all five names, "ER" only in Berg and
    // Gerd.
    filter.setFilter(QStringLiteral("N"), QStringLiteral("all"));
    QCOMPARE(shown(), (QStringList{"Berg, Anna", "Dorn, Carl", "Fink, Eva", "Hahn, Gerd", "Jung, Ida"}));
    filter.setFilter(QStringLiteral("ER"), QStringLiteral("all"));
    QCOMPARE(shown(), (QStringList{"Berg, Anna", "Hahn, Gerd"}));
    filter.setFilter(QString(), QStringLiteral("checkedIn"));
    QCOMPARE(shown(), QStringList{"Berg, Anna"});
    filter.setFilter(QString(), QStringLiteral("reserved"));
    // Gerd's tentative stay begins in five days and does not count here; Eva's confirmed one
    // begins today.
    QCOMPARE(shown(), QStringList{"Fink, Eva"});
    filter.setFilter(QString(), QStringLiteral("cancelled"));
    QCOMPARE(shown(), QStringList{"Dorn, Carl"});

    // A row that stops passing leaves the filtered list at once, and one
    // that starts passing joins it.
    filter.setFilter(QString(), QStringLiteral("checkedIn"));
    // The filter is not set again after this; the change in the store alone must move the rows.
    store.bookingService().setBookingStatus(house.bookings[0], BookingStatus::CheckedOut);
    QCOMPARE(shown(), QStringList());
    // Eva's group partner Gerd must not appear with her, as the list is expected to hold one name.
    store.bookingService().setBookingStatus(house.bookings[3], BookingStatus::CheckedIn);
    QCOMPARE(shown(), QStringList{"Fink, Eva"});
    filter.setFilter(QString(), QStringLiteral("checkedOut"));
    QCOMPARE(shown(), QStringList{"Berg, Anna"});
}

QUELMONT_TEST_MAIN(TestGuestDockModel)
#include "TestGuestDockModel.moc"
