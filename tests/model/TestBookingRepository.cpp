/*
 * Checks the booking repository against plain in-memory lists: ids and stamps, room conflicts,
 * range queries, groups, labels and the splitting of a stay. Each test fills its own Lists object,
 * whose repository works directly on the lists and the id counter beside it, so a test calls the
 * repository and then reads the outcome from the lists. Stays go in through put and so through
 * addBooking, while payments, services and documents are appended directly. The index tests
 * compare the repository's answers with a plain walk over the list or with a second repository
 * over a copy. A list of stays that is changed without the repository needs invalidateIndexes
 * before the next lookup.
 */
#include "fixtures/stays.h"
#include "model/bookingrepository.h"
#include "model/stayrules.h"
#include "model/bookingservice.h"
#include "support/testmain.h"

#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <ctime>
#include <limits>

namespace {

// Reads a wall-clock time in the local zone. Text that does not fit the pattern gives an invalid
// QDateTime and no error, so a typing slip in a test shows up only as odd dates.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd hh:mm"));
}

// The shared stay with the id and guest these tests look at.
Booking stay(int id, int room, const char *from, const char *to,
             BookingStatus status = BookingStatus::Confirmed, int guest = 0)
{
    // The id and guest are set afterwards, as the fixture takes neither. Id 0 means the stay has
    // none yet and addBooking is to choose one.
    Booking b = Fixtures::stay(room, at(from), at(to), status);
    b.id = id;
    b.guest_id = guest;
    return b;
}

// A service or further guest of a booking; invalid dates stand for the
// booking's own.
Service item(int id, int bookingId, const QDate &from = {}, const QDate &to = {})
{
    Service s;
    s.id = id;
    s.booking_id = bookingId;
    s.from_date = from;
    s.to_date = to;
    return s;
}

// Follows the same date convention as item: left out, both dates stay invalid and the guest counts
// for the whole stay.
BookingGuest companion(int id, int bookingId, const QDate &from = {}, const QDate &to = {})
{
    BookingGuest g;
    g.id = id;
    g.booking_id = bookingId;
    g.check_in_date = from;
    g.check_out_date = to;
    return g;
}

// The model's lists, owned here, and a repository over them.
struct Lists
{
    // The lists and the counter are declared before the repository because members are initialised
    // in this order and the repository is handed their addresses.
    RecordList<Booking> bookings;
    RecordList<Payment> payments;
    RecordList<Service> services;
    RecordList<BookingGuest> bookingGuests;
    RecordList<Offer> offers;
    RecordList<Confirmation> confirmations;
    RecordList<Invoice> invoices;
    QList<BookingGroup> groups;
    QList<BookingLabel> labels;
    RecordList<Correspondence> correspondences;
    int nextId = 1;
    // The repository is bound to the members of this very object, so a Lists is used in place and
    // not copied or moved. Writing to nextId or to a list from a test changes what the repository
    // sees.
    BookingRepository repo{&bookings, &payments, &services, &bookingGuests, &offers,
                           &confirmations, &invoices, &groups, &labels, &nextId,
                           &correspondences};

    // Stored as given (explicit ids), the way a loaded file fills the list.
    void put(const Booking &b)
    {
        // addBooking writes the id and both time stamps back into its argument. The copy keeps the
        // caller's stay as it was, which also means the caller must ask the repository for the
        // stamped record. Adding moves the id counter as well, so tests that need a certain nextId
        // set it after the last put.
        Booking copy = b;
        repo.addBooking(copy);
    }
    const BookingGroup *group(int id) const
    {
        // A linear search that returns a pointer into the list; it holds only until the list is
        // next changed.
        for (const BookingGroup &g : groups)
            if (g.id == id)
                return &g;
        return nullptr;
    }
};

// Works for the lists as well as for query results, and keeps their order, so comparing the ids
// also checks the order of the records.
template<typename List>
QList<int> idsOf(const List &list)
{
    QList<int> ids;
    for (const Booking &b : list)
        ids.append(b.id);
    return ids;
}

} // namespace

// Qt Test runs each slot once for every row of its _data slot, or once if there is none. No state
// is shared between the runs, so tests can be added or reordered freely.
class TestBookingRepository : public QObject
{
    Q_OBJECT

private slots:
    void addTakesIdAndStamps_data();
    void addTakesIdAndStamps();
    void addAndSplitNeverWrapTheCounter();
    void updateSpreadsGroupStatusWithStamps();
    void updateRecomputesOldGroupOnly();
    void deleteRemovesDependentsAndDetachesDocuments();

    void availabilityByStatus_data();
    void availabilityByStatus();
    void backToBackNeverCollides_data();
    void backToBackNeverCollides();
    void availabilityIgnoresOwnBooking();
    void conflictTextNamesFirstBlockingBooking();

    void rangeQueryMatchesLinearScan();
    void rangeQueryMixesTimeSpecs();
    void rangeCacheSeesUpdates();
    void indexesFollowEditsLikeARebuild();
    void bookingAcrossYearFoundOnce();
    void endlessStaysIndexCheaply_data();
    void endlessStaysIndexCheaply();
    void invalidDatesStayInRoomIndexOnly();
    void bookingsInGroupZeroMeansUngrouped();
    void lookupByIdAfterRemovals();

    void createGroupBooking();
    void createGroupBookingWithContact();
    void addBookingToGroup();
    void moveBetweenGroupsRecomputesBoth();
    void removeLastBookingKeepsGroupDates();
    void mainAndRelatedBookings_data();
    void mainAndRelatedBookings();
    void mainBookingFollowsGroupChanges();

    void labels();

    void splitRefused_data();
    void splitRefused();
    void splitIdsAndParts();
    void splitDividesServicesAndPayments();
    void splitEmptyPackages_data();
    void splitEmptyPackages();
    void splitSpecialExtras();
    void splitMovesDocumentsGuestsAndCorrespondence();

    void portalAccessCodes();
};

// ---- Add, update, delete ---------------------------------------------------

void TestBookingRepository::addTakesIdAndStamps_data()
{
    // For a stay without an id the new id is the larger of the counter and the highest stored id
    // plus one. With 500 stored and the counter at 20 that is 501, with the counter at 900 it is
    // 900, and the counter ends one past the id given out.
    QTest::addColumn<int>("highestId");
    QTest::addColumn<int>("nextId");
    QTest::addColumn<int>("givenId");
    QTest::addColumn<int>("expectedId");
    QTest::addColumn<int>("expectedNextId");

    QTest::newRow("highest id wins") << 500 << 20 << 0 << 501 << 502;
    QTest::newRow("counter wins") << 500 << 900 << 0 << 900 << 901;
    // The counter goes to 43 although id 500 is stored. That is enough, because the next stay
    // without an id looks at the highest stored id too.
    QTest::newRow("given id kept, counter moves past it") << 500 << 20 << 42 << 42 << 43;
    QTest::newRow("empty list") << 0 << 1 << 0 << 1 << 2;
}

void TestBookingRepository::addTakesIdAndStamps()
{
    QFETCH(int, highestId);
    QFETCH(int, nextId);
    QFETCH(int, givenId);
    QFETCH(int, expectedId);
    QFETCH(int, expectedNextId);

    Lists l;
    // A highest id of 0 stands for an empty list.
    if (highestId > 0)
        l.put(stay(highestId, 1, "2025-01-01 15:00", "2025-01-03 11:00"));
    // Set after the put, which has moved the counter itself.
    l.nextId = nextId;

    Booking b = stay(givenId, 2, "2025-02-01 15:00", "2025-02-03 11:00");
    // A stamp brought along by the caller must be replaced, so the test starts with one far in the
    // past.
    b.created_at = at("2001-01-01 00:00");
    // Taken before the add, as the lower bound for the new stamp; the exact time cannot be known.
    const QDateTime before = QDateTime::currentDateTime();
    QCOMPARE(l.repo.addBooking(b), expectedId);
    // The id comes back both as the return value and in the stay passed in.
    QCOMPARE(b.id, expectedId);
    QCOMPARE(l.nextId, expectedNextId);
    QVERIFY(b.created_at >= before);
    QCOMPARE(b.updated_at, b.created_at);
    QCOMPARE(l.bookings.last().created_at, b.created_at);
    QVERIFY(l.repo.bookingById(expectedId));
}

void TestBookingRepository::addAndSplitNeverWrapTheCounter()
{
    // A booking kept with the int maximum as its id: the next id would be
    // the smallest int.
    Lists l;
    // An explicit id is kept even at the top of the int range, which leaves no higher id to give
    // out.
    l.put(stay(std::numeric_limits<int>::max(), 1, "2025-01-01 15:00", "2025-01-03 11:00"));
    Booking b = stay(0, 2, "2025-02-01 15:00", "2025-02-03 11:00");
    // The return value 0 reports the refusal, and the list stays as it was.
    QCOMPARE(l.repo.addBooking(b), 0);
    QCOMPARE(l.bookings.size(), 1);

    // One id left is too few for the two parts of a split.
    Lists one;
    one.put(stay(7, 1, "2025-08-01 15:00", "2025-08-10 11:00"));
    // Giving out max - 1 would raise the counter to max, and a second id would push it beyond the
    // int range. The split has to see this before it changes anything.
    one.nextId = std::numeric_limits<int>::max() - 1;
    const auto parts = one.repo.splitBooking(7, at("2025-08-05 11:00"), {});
    // A refused split returns parts with id 0; the original stay and the counter are untouched.
    QCOMPARE(parts.first.id, 0);
    QCOMPARE(idsOf(one.bookings), QList<int>{7});
    QCOMPARE(one.nextId, std::numeric_limits<int>::max() - 1);
}

void TestBookingRepository::updateSpreadsGroupStatusWithStamps()
{
    Lists l;
    Booking a = stay(10, 1, "2025-05-01 15:00", "2025-05-03 11:00");
    Booking b = stay(11, 2, "2025-05-01 15:00", "2025-05-03 11:00");
    Booking c = stay(12, 3, "2025-05-01 15:00", "2025-05-03 11:00");
    // No BookingGroup record exists for group 7 here. The status spreads by the group_id of the
    // stays alone.
    a.group_id = b.group_id = 7;
    l.put(a);
    l.put(b);
    l.put(c);
    const QDateTime stampBefore = l.repo.bookingById(11)->updated_at;
    // QDateTime counts in milliseconds, so without a pause the new stamp could equal the old one
    // and the strict comparison below would fail.
    QTest::qWait(5);

    // updateBooking takes a whole record and finds the stored one by its id, so a change starts
    // from a copy of the current stay.
    Booking changed = *l.repo.bookingById(10);
    changed.status = BookingStatus::CheckedIn;
    QVERIFY(l.repo.updateBooking(changed));

    QCOMPARE(l.repo.bookingById(10)->status, BookingStatus::CheckedIn);
    QCOMPARE(l.repo.bookingById(11)->status, BookingStatus::CheckedIn);
    QCOMPARE(l.repo.bookingById(12)->status, BookingStatus::Confirmed);
    // The other group member changed too, and says so.
    QVERIFY(l.repo.bookingById(11)->updated_at > stampBefore);
    // One update uses one stamp for all the stays it touches.
    QCOMPARE(l.repo.bookingById(11)->updated_at, l.repo.bookingById(10)->updated_at);
}

void TestBookingRepository::updateRecomputesOldGroupOnly()
{
    Lists l;
    Booking a = stay(10, 1, "2025-05-01 15:00", "2025-05-03 11:00");
    Booking b = stay(11, 2, "2025-05-05 15:00", "2025-05-09 11:00");
    a.group_id = b.group_id = 7;
    l.put(a);
    l.put(b);
    BookingGroup g7;
    g7.id = 7;
    g7.start_date = QDate(2025, 5, 1);
    g7.end_date = QDate(2025, 5, 9);
    BookingGroup g9;
    g9.id = 9;
    // Dates in 2020 have nothing to do with the stays in this test, so a recalculation of group 9
    // could not go unnoticed.
    g9.start_date = QDate(2020, 1, 1);
    g9.end_date = QDate(2020, 1, 2);
    l.groups << g7 << g9;

    Booking changed = *l.repo.bookingById(11);
    // Stay 11 leaves group 7, where stay 10 alone remains, so that group shrinks from 1-9 May to
    // 1-3 May.
    changed.group_id = 9;
    QVERIFY(l.repo.updateBooking(changed));
    QCOMPARE(l.group(7)->start_date, QDate(2025, 5, 1));
    QCOMPARE(l.group(7)->end_date, QDate(2025, 5, 3));
    QCOMPARE(l.group(9)->start_date, QDate(2020, 1, 1)); // dates unchanged: not recomputed

    // An id that is not in the list makes the update fail; it does not add the stay.
    QVERIFY(!l.repo.updateBooking(stay(99, 1, "2025-05-01 15:00", "2025-05-03 11:00")));
}

void TestBookingRepository::deleteRemovesDependentsAndDetachesDocuments()
{
    Lists l;
    l.put(stay(5, 1, "2025-05-01 15:00", "2025-05-03 11:00"));
    l.put(stay(6, 1, "2025-05-03 15:00", "2025-05-05 11:00"));
    // The owners alternate, so in every list positions 0 and 2 belong to stay 5 and position 1 to
    // stay 6. A removal that stops at the first match, or skips a record after removing one, would
    // show in the counts.
    for (int owner : {5, 6, 5}) {
        Payment p;
        p.booking_id = owner;
        l.payments << p;
        l.services << item(0, owner);
        l.bookingGuests << companion(0, owner);
        Invoice inv;
        inv.booking_id = owner;
        l.invoices << inv;
        Offer o;
        o.booking_id = owner;
        l.offers << o;
        Confirmation c;
        c.booking_id = owner;
        l.confirmations << c;
    }

    // Deleting an unknown id reports failure and removes nothing.
    QVERIFY(!l.repo.deleteBooking(77));
    QCOMPARE(l.bookings.size(), 2);

    QVERIFY(l.repo.deleteBooking(5));
    QCOMPARE(idsOf(l.bookings), QList<int>{6});
    // Payments, services and further guests go with their stay, which leaves the single record of
    // stay 6 in each list.
    QCOMPARE(l.payments.size(), 1);
    QCOMPARE(l.services.size(), 1);
    QCOMPARE(l.bookingGuests.size(), 1);
    // Invoices, offers and confirmations outlive the stay. Their booking_id becomes 0, and records
    // of other stays keep theirs.
    QCOMPARE(l.invoices.size(), 3);
    QCOMPARE(l.invoices.at(0).booking_id, 0);
    QCOMPARE(l.invoices.at(1).booking_id, 6);
    QCOMPARE(l.offers.at(2).booking_id, 0);
    QCOMPARE(l.confirmations.at(0).booking_id, 0);
    // Both the lookup by id and the room index must have let go of the deleted stay.
    QVERIFY(!l.repo.bookingById(5));
    QCOMPARE(l.repo.bookingsForRoom(1).size(), 1);
}

// ---- Availability and conflicts --------------------------------------------

void TestBookingRepository::availabilityByStatus_data()
{
    // The numbers are the stored values of BookingStatus. Only checked out, cancelled and
    // cancelled online free the room; a no-show and a waiting-list entry still hold it.
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("blocks");

    QTest::newRow("tentative") << 0 << true;
    QTest::newRow("confirmed") << 1 << true;
    QTest::newRow("guaranteed") << 2 << true;
    QTest::newRow("checked in") << 3 << true;
    QTest::newRow("checked out") << 4 << false;
    QTest::newRow("no-show") << 5 << true;
    QTest::newRow("cancelled") << 6 << false;
    QTest::newRow("waiting list") << 7 << true;
    QTest::newRow("offer") << 8 << true;
    QTest::newRow("new online") << 9 << true;
    QTest::newRow("cancelled online") << 10 << false;
}

void TestBookingRepository::availabilityByStatus()
{
    QFETCH(int, status);
    QFETCH(bool, blocks);

    Lists l;
    // The stored stay of 10-14 May and the wanted one of 12-16 May share the nights of the 12th
    // and 13th, so the status alone decides the result.
    l.put(stay(1, 4, "2025-05-10 15:00", "2025-05-14 11:00", BookingStatus(status)));
    const Booking wanted = stay(0, 4, "2025-05-12 15:00", "2025-05-16 11:00");

    // All four checks give the same answer for every status.
    QCOMPARE(l.repo.isRoomAvailable(4, wanted.start_date, wanted.end_date, 0), !blocks);
    // This check names the stay in the way, with 0 for none. Ids given out start above 0, so the
    // two cannot be confused.
    QCOMPARE(l.repo.blockingBookingId(4, wanted.start_date, wanted.end_date, 0), blocks ? 1 : 0);
    QCOMPARE(l.repo.overlapsOtherBooking(wanted, 0), blocks);
    QCOMPARE(l.repo.conflictText(wanted, 0).isEmpty(), !blocks);
}

void TestBookingRepository::backToBackNeverCollides_data()
{
    QTest::addColumn<QString>("storedFrom");
    QTest::addColumn<QString>("storedTo");
    QTest::addColumn<QString>("wantedFrom");
    QTest::addColumn<QString>("wantedTo");
    QTest::addColumn<bool>("collides");

    QTest::newRow("departure time = arrival time")
        << "2025-05-10 14:00" << "2025-05-12 10:00" << "2025-05-12 10:00" << "2025-05-14 10:00" << false;
    // Stays with nights are compared by calendar day: arriving at 09:00 on the day the other guest
    // leaves at 12:00 is no collision, although the clock times overlap by three hours.
    QTest::newRow("arrival before departure on the changeover day")
        << "2025-05-10 15:00" << "2025-05-12 12:00" << "2025-05-12 09:00" << "2025-05-14 11:00" << false;
    QTest::newRow("dates only")
        << "2025-05-10 00:00" << "2025-05-12 00:00" << "2025-05-12 00:00" << "2025-05-14 00:00" << false;
    // The same rule from the other side: the wanted stay ends at 18:00, after the stored arrival
    // at 15:00, but no night is shared.
    QTest::newRow("wanted stay ends on the stored arrival day")
        << "2025-05-12 15:00" << "2025-05-14 11:00" << "2025-05-10 15:00" << "2025-05-12 18:00" << false;
    QTest::newRow("one shared night")
        << "2025-05-10 15:00" << "2025-05-13 11:00" << "2025-05-12 15:00" << "2025-05-14 11:00" << true;
    QTest::newRow("inside")
        << "2025-05-10 15:00" << "2025-05-20 11:00" << "2025-05-12 15:00" << "2025-05-14 11:00" << true;
    // A stay that begins and ends on one day has no night, so here the time of day decides. From
    // 09:00 it meets a guest who leaves at 11:00; from 12:00, as in the next row, it does not.
    QTest::newRow("day use while the guest is still there")
        << "2025-05-10 15:00" << "2025-05-12 11:00" << "2025-05-12 09:00" << "2025-05-12 17:00" << true;
    QTest::newRow("day use after departure")
        << "2025-05-10 15:00" << "2025-05-12 11:00" << "2025-05-12 12:00" << "2025-05-12 17:00" << false;
}

void TestBookingRepository::backToBackNeverCollides()
{
    QFETCH(QString, storedFrom);
    QFETCH(QString, storedTo);
    QFETCH(QString, wantedFrom);
    QFETCH(QString, wantedTo);
    QFETCH(bool, collides);

    Lists l;
    // The byte arrays made by toLatin1 live until the end of the statement, which is long enough
    // because the helper turns the text into dates at once.
    l.put(stay(1, 4, storedFrom.toLatin1(), storedTo.toLatin1()));
    const Booking wanted = stay(0, 4, wantedFrom.toLatin1(), wantedTo.toLatin1());
    QCOMPARE(!l.repo.isRoomAvailable(4, wanted.start_date, wanted.end_date, 0), collides);
    QCOMPARE(l.repo.overlapsOtherBooking(wanted, 0), collides);
    // Another room is never in the way.
    QVERIFY(l.repo.isRoomAvailable(5, wanted.start_date, wanted.end_date, 0));
}

void TestBookingRepository::availabilityIgnoresOwnBooking()
{
    Lists l;
    l.put(stay(3, 4, "2025-05-10 15:00", "2025-05-14 11:00"));
    const Booking edited = stay(3, 4, "2025-05-11 15:00", "2025-05-15 11:00");
    // The last argument is the id to leave out. While stay 3 is being edited, its stored version
    // must not block its own new dates.
    QVERIFY(l.repo.isRoomAvailable(4, edited.start_date, edited.end_date, 3));
    QVERIFY(!l.repo.overlapsOtherBooking(edited, 3));
    // With 0 nothing is left out, so the stored version shares the nights of the 11th to the 13th
    // and blocks.
    QVERIFY(!l.repo.isRoomAvailable(4, edited.start_date, edited.end_date, 0));
    // A cancelled stay collides with nothing, whichever side it is on.
    Booking cancelled = stay(0, 4, "2025-05-11 15:00", "2025-05-12 11:00", BookingStatus::Cancelled);
    QVERIFY(!l.repo.overlapsOtherBooking(cancelled, 0));
}

void TestBookingRepository::conflictTextNamesFirstBlockingBooking()
{
    Lists l;
    // Comes first in the list and overlaps the wanted dates, but is cancelled, so the search has
    // to pass over it.
    l.put(stay(16, 2, "2025-03-02 15:00", "2025-03-07 11:00", BookingStatus::Cancelled));
    l.put(stay(17, 2, "2025-03-03 15:00", "2025-03-06 11:00"));
    l.put(stay(18, 2, "2025-03-04 15:00", "2025-03-05 11:00"));
    const Booking wanted = stay(0, 2, "2025-03-04 15:00", "2025-03-08 11:00");
    // Stays 17 and 18 both overlap 4-8 March, and the text names the one that comes first in the
    // list. It shows dates without times.
    QCOMPARE(l.repo.conflictText(wanted, 0),
             QStringLiteral("Konflikt mit Buchung #17 (03.03.2025 - 06.03.2025)"));
    // Arrival on 6 March, the day stay 17 leaves, is free, so the text is empty.
    QCOMPARE(l.repo.conflictText(stay(0, 2, "2025-03-06 15:00", "2025-03-08 11:00"), 0), QString());
    // The same booking by id, for messages of their own; none past it.
    QCOMPARE(l.repo.blockingBookingId(2, wanted.start_date, wanted.end_date, 0), 17);
    // Leaving out 17 makes the search go on to the next stay in the way.
    QCOMPARE(l.repo.blockingBookingId(2, wanted.start_date, wanted.end_date, 17), 18);
    QCOMPARE(l.repo.blockingBookingId(2, at("2025-03-06 15:00"), at("2025-03-08 11:00"), 0), 0);
}

// ---- Range queries and indexes ---------------------------------------------

void TestBookingRepository::rangeQueryMatchesLinearScan()
{
    // Random stays, some crossing months and years, some with odd dates;
    // the indexed answer must equal the plain walk, in list order.
    Lists l;
    // A fixed seed gives the same stays and ranges on every run, so a failure can be repeated.
    QRandomGenerator rng(4711);
    const QDateTime origin = at("2024-11-01 00:00");
    for (int i = 0; i < 3000; ++i) {
        Booking b;
        b.id = i + 1;
        b.room_id = 1 + int(rng.bounded(20));
        // Arrivals fall on full hours within 400 days of the origin, and lengths run from one hour
        // to just under 45 days, so many stays touch two or three months.
        const QDateTime start = origin.addSecs(qint64(rng.bounded(400 * 24)) * 3600);
        b.start_date = start;
        b.end_date = start.addSecs(qint64(rng.bounded(1, 24 * 45)) * 3600);
        // Every 97th stay has no arrival and every 89th has its ends swapped. The first stay gets
        // both and ends up without a departure.
        if (i % 97 == 0)
            b.start_date = QDateTime();
        if (i % 89 == 0)
            std::swap(b.start_date, b.end_date);
        l.put(b);
    }
    for (int q = 0; q < 60; ++q) {
        // Ranges may start up to 420 days after the origin, so some lie behind the last arrivals
        // and return few stays or none.
        const QDateTime from = origin.addSecs(qint64(rng.bounded(420 * 24)) * 3600);
        const QDateTime to = from.addSecs(qint64(rng.bounded(1, 24 * 95)) * 3600);
        // The reference answer asks the overlap rule about every stay in turn and uses no index,
        // so it comes out in list order.
        QList<int> expected;
        for (const Booking &b : std::as_const(l.bookings))
            if (StayRules::periodsOverlap(b.start_date, b.end_date, from, to))
                expected.append(b.id);
        QCOMPARE(idsOf(l.repo.bookingsInRange(from, to)), expected);

        // Positions carry no promised order here, so they are sorted before the comparison. The
        // check for duplicates comes first: a stay that reaches into several months must still be
        // reported once.
        QList<int> positions = l.repo.bookingPositionsInRange(from, to);
        QCOMPARE(QSet<int>(positions.cbegin(), positions.cend()).size(), positions.size());
        std::sort(positions.begin(), positions.end());
        QList<int> viaPositions;
        for (int p : std::as_const(positions))
            viaPositions.append(l.bookings.at(p).id);
        QCOMPARE(viaPositions, expected);
    }
}

void TestBookingRepository::rangeQueryMixesTimeSpecs()
{
    // Stays and ranges in local time, UTC and other offsets, around the
    // changes of daylight saving time: the query orders them as QDateTime
    // does, also where wall-clock times lie close together. In a zone with
    // daylight saving time whatever the machine's is.
    const QByteArray zone = qgetenv("TZ");
    // qgetenv returns an empty value both for an unset and for an empty variable. This flag tells
    // the two apart, so that the guard can restore the exact state.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Europe/Berlin");
    // The C library keeps the zone it read earlier; tzset makes it read the changed variable.
    tzset();
    // A failed check leaves the function early. The guard restores the zone on that way out too,
    // so later tests do not run in the wrong one.
    const auto restore = qScopeGuard([&] {
        if (hadZone)
            qputenv("TZ", zone);
        else
            qunsetenv("TZ");
        tzset();
    });
    Lists l;
    QRandomGenerator rng(2718);
    // Built only after the zone is set, since local times depend on it. The 240 days from here
    // reach mid-November and so contain both clock changes of 2025.
    const QDateTime origin = at("2025-03-20 00:00");
    // Each case keeps the instant and changes only how it is written. The offsets of +9 and -5
    // hours often put the wall-clock time on another calendar day, which an index built on local
    // dates has to allow for.
    const auto inSpec = [](const QDateTime &local, quint32 spec) {
        switch (spec) {
        case 0:
            return local.toUTC();
        case 1:
            return local.toOffsetFromUtc(9 * 3600);
        case 2:
            return local.toOffsetFromUtc(-5 * 3600);
        default:
            return local;
        }
    };
    for (int i = 0; i < 2000; ++i) {
        Booking b;
        b.id = i + 1;
        b.room_id = 1 + int(rng.bounded(10));
        // Quarter-hour steps place stays close to the edges of a range and inside the hour that is
        // skipped or repeated.
        const QDateTime start = origin.addSecs(qint64(rng.bounded(240 * 24 * 4)) * 900);
        const quint32 spec = rng.bounded(4); // one for both ends, as a stay is written
        b.start_date = inSpec(start, spec);
        b.end_date = inSpec(start.addSecs(qint64(rng.bounded(1, 24 * 4 * 6)) * 900), spec);
        l.put(b);
    }
    for (int q = 0; q < 80; ++q) {
        const QDateTime from = origin.addSecs(qint64(rng.bounded(250 * 24 * 4)) * 900);
        const QDateTime fromInSpec = inSpec(from, rng.bounded(4));
        // The two ends of a range draw their time specs separately, so one query may run from UTC
        // to a fixed offset.
        const QDateTime to = inSpec(from.addSecs(qint64(rng.bounded(1, 24 * 4 * 40)) * 900), rng.bounded(4));
        QList<int> expected;
        for (const Booking &b : std::as_const(l.bookings))
            if (StayRules::periodsOverlap(b.start_date, b.end_date, fromInSpec, to))
                expected.append(b.id);
        QCOMPARE(idsOf(l.repo.bookingsInRange(fromInSpec, to)), expected);
    }
}

void TestBookingRepository::indexesFollowEditsLikeARebuild()
{
    // Adds, updates, deletions and splits keep the indexes current without
    // a rebuild; every query must answer as indexes built from scratch over
    // the same list would, in the same order.
    Lists l;
    QRandomGenerator rng(815);
    const QDateTime origin = at("2024-11-01 00:00");
    // Takes the stay by value and replaces only room, guest, dates and status. An existing stay
    // therefore keeps its id and can go to updateBooking, while a default one goes to addBooking
    // for a new id.
    const auto randomStay = [&](Booking b) {
        // Few rooms and guests mean that each has many stays, which gives the order within an
        // index something to get wrong.
        b.room_id = 1 + int(rng.bounded(8));
        b.guest_id = int(rng.bounded(12)); // 0: no guest
        const QDateTime start = origin.addSecs(qint64(rng.bounded(200 * 24)) * 3600);
        b.start_date = start;
        b.end_date = start.addSecs(qint64(rng.bounded(1, 24 * 70)) * 3600);
        b.status = rng.bounded(6) == 0 ? BookingStatus::Cancelled : BookingStatus::Confirmed;
        // Of 40 draws, one leaves out the arrival, one swaps the ends and one makes the stay
        // twelve years long. Later updates can also turn such a stay into an ordinary one, so it
        // has to move between the indexes.
        const quint32 odd = rng.bounded(40);
        if (odd == 0)
            b.start_date = QDateTime();
        else if (odd == 1)
            std::swap(b.start_date, b.end_date);
        else if (odd == 2)
            b.end_date = b.start_date.addYears(12); // past the month buckets
        return b;
    };
    for (int i = 0; i < 300; ++i) {
        Booking b = randomStay(Booking());
        l.repo.addBooking(b);
    }
    // A single day, a turn of the year, a full quarter, and a span that takes in every stay with
    // usable dates.
    const QList<QPair<QDateTime, QDateTime>> ranges = {
        {at("2024-11-01 00:00"), at("2024-11-02 00:00")}, {at("2024-12-20 12:00"), at("2025-01-10 00:00")},
        {at("2025-03-01 00:00"), at("2025-06-01 00:00")}, {at("2023-01-01 00:00"), at("2037-01-01 00:00")}};
    const auto compareWithRebuild = [&](int step) {
        Lists fresh;
        // Only the list is copied. The new repository has answered no query yet, so its indexes
        // can come from nothing but this list.
        fresh.bookings = l.bookings;
        for (int room = 1; room <= 8; ++room)
            QVERIFY2(idsOf(l.repo.bookingsForRoom(room)) == idsOf(fresh.repo.bookingsForRoom(room)),
                     qPrintable(QStringLiteral("room %1 after step %2").arg(room).arg(step)));
        // Guest 0 means no guest and is left out here.
        for (int guest = 1; guest < 12; ++guest)
            QVERIFY2(idsOf(l.repo.bookingsForGuest(guest)) == idsOf(fresh.repo.bookingsForGuest(guest)),
                     qPrintable(QStringLiteral("guest %1 after step %2").arg(guest).arg(step)));
        for (const auto &[from, to] : ranges) {
            QCOMPARE(idsOf(l.repo.bookingsInRange(from, to)), idsOf(fresh.repo.bookingsInRange(from, to)));
            // Compared without sorting: the maintained index has to give the positions in the same
            // order as a rebuilt one.
            QCOMPARE(l.repo.bookingPositionsInRange(from, to), fresh.repo.bookingPositionsInRange(from, to));
        }
        // The stay that keeps a room: the first in list order, as a walk
        // over the room's stays finds it, also with that one ignored.
        const auto firstBlocking = [&](int room, const QDateTime &from, const QDateTime &to, int ignored) {
            for (const Booking &b : std::as_const(l.bookings))
                if (b.room_id == room && b.id != ignored && StayRules::blocksPeriod(b, from, to))
                    return b.id;
            return 0;
        };
        for (int room = 1; room <= 8; ++room) {
            for (const auto &[from, to] : ranges) {
                // The ends cover one hour on the same day, where times of day count, three days,
                // where nights count, and the whole range.
                for (const QDateTime &end : {from.addSecs(3600), from.addDays(3), to}) {
                    const int expected = firstBlocking(room, from, end, 0);
                    QCOMPARE(l.repo.blockingBookingId(room, from, end, 0), expected);
                    // Leaving out the stay just found must lead to the next one in list order. If
                    // none was found, expected is 0 and the same question is asked again.
                    QCOMPARE(l.repo.blockingBookingId(room, from, end, expected),
                             firstBlocking(room, from, end, expected));
                }
            }
        }
    };
    compareWithRebuild(0);
    for (int step = 1; step <= 300; ++step) {
        // The list cannot run empty. It starts with 300 stays and a step removes one at most, so
        // at least one is left when step 300 begins.
        const int position = int(rng.bounded(quint32(l.bookings.size())));
        const int id = l.bookings.at(position).id;
        switch (rng.bounded(4)) {
        case 0: {
            Booking b = randomStay(Booking());
            l.repo.addBooking(b);
            break;
        }
        case 1:
            // The record is drawn from the list and changed, so its room, guest and dates may all
            // move to other index entries in one call.
            l.repo.updateBooking(randomStay(l.bookings.at(position)));
            break;
        case 2:
            l.repo.deleteBooking(id);
            break;
        default: {
            const Booking &b = l.bookings.at(position);
            // The split point one hour after arrival has to lie inside the stay. Stays with
            // missing or swapped dates are skipped, and more than two hours in length leaves over
            // an hour for the second part.
            if (StayRules::isProperPeriod(b.start_date, b.end_date) && b.start_date.secsTo(b.end_date) > 7200)
                l.repo.splitBooking(id, b.start_date.addSecs(3600), {});
            break;
        }
        }
        // Comparing only at every fifth step lets several edits pile up between the checks and
        // keeps the test quick.
        if (step % 5 == 0)
            compareWithRebuild(step);
    }
}

void TestBookingRepository::rangeCacheSeesUpdates()
{
    Lists l;
    l.put(stay(1, 1, "2025-06-01 15:00", "2025-06-05 11:00"));
    l.put(stay(2, 2, "2025-06-03 15:00", "2025-06-08 11:00"));
    const QDateTime from = at("2025-06-01 00:00"), to = at("2025-06-30 00:00");
    // Kept for later on purpose, to show that a result already handed out does not change with the
    // list.
    const RecordSelection<Booking> first = l.repo.bookingsInRange(from, to);
    // The same question again, with nothing changed in between, must give the same answer whether
    // or not it was kept.
    QCOMPARE(l.repo.bookingsInRange(from, to).toList(), first.toList());

    Booking moved = *l.repo.bookingById(2);
    moved.notes = QStringLiteral("geändert");
    // The stay leaves the June range, so an answer kept from before the update would still list
    // it.
    moved.start_date = at("2025-07-03 15:00");
    moved.end_date = at("2025-07-05 11:00");
    QVERIFY(l.repo.updateBooking(moved));
    QCOMPARE(idsOf(l.repo.bookingsInRange(from, to)), QList<int>{1});
    // The answer taken before holds the stay as it was.
    QCOMPARE(idsOf(first), (QList<int>{1, 2}));
    QCOMPARE(first.at(1).start_date, at("2025-06-03 15:00"));
    QVERIFY(first.at(1).notes.isEmpty());

    Booking added = stay(0, 3, "2025-06-10 15:00", "2025-06-12 11:00");
    l.repo.addBooking(added);
    // The new stay has to appear as well. Its id is read from the record, where addBooking has
    // written it.
    QCOMPARE(idsOf(l.repo.bookingsInRange(from, to)), (QList<int>{1, added.id}));

    // More ranges than the cache keeps, asked in turns: each answer stays
    // the one of its own range, whether it was kept or pushed out.
    const QList<QPair<QDateTime, QDateTime>> ranges = {
        {from, to},
        {at("2025-06-01 00:00"), at("2025-06-02 00:00")},
        {at("2025-06-07 00:00"), at("2025-06-11 00:00")},
        {at("2025-07-04 00:00"), at("2025-07-06 00:00")},
        {at("2025-06-11 00:00"), at("2025-07-04 00:00")},
        {at("2025-08-01 00:00"), at("2025-08-02 00:00")},
    };
    const QList<QList<int>> expected = {
        {1, added.id}, {1}, {added.id}, {2}, {2, added.id}, {},
    };
    for (int round = 0; round < 3; ++round) {
        // The first range returns at short intervals, while the second and third come back only
        // after several others. Three rounds also repeat the whole sequence from its end to its
        // start.
        for (int i : {0, 1, 0, 2, 3, 0, 4, 5, 1, 2})
            QCOMPARE(idsOf(l.repo.bookingsInRange(ranges.at(i).first, ranges.at(i).second)), expected.at(i));
    }
}

void TestBookingRepository::endlessStaysIndexCheaply_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QList<int>>("expected");
    // Ids 1-300 run from year 1 to 9999, 301 is a short stay, 302 eleven years.
    QList<int> endless;
    for (int id = 1; id <= 300; ++id)
        endless << id;
    // Stay 302 runs from 2020 to 2031 and therefore belongs to June 2025 too, although it starts
    // and ends far from it.
    QTest::newRow("month of the short stay") << "2025-06-01 00:00" << "2025-07-01 00:00"
                                             << (endless + QList<int>{301, 302});
    QTest::newRow("far future") << "5000-01-01 00:00" << "5000-01-02 00:00" << endless;
    QTest::newRow("whole calendar") << "0001-01-01 00:00" << "9999-12-31 23:00"
                                    << (endless + QList<int>{301, 302});
    // The range ends at 12:00 on the first day and the endless stays begin at 14:00, so the answer
    // is empty although the day is the same.
    QTest::newRow("before everything") << "0001-01-01 00:00" << "0001-01-01 12:00" << QList<int>();
}

void TestBookingRepository::endlessStaysIndexCheaply()
{
    // A small file may claim stays over the whole calendar; one bucket per
    // month of each took seconds and gigabytes.
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QList<int>, expected);
    Lists l;
    // Spreads the endless stays over 20 rooms, with ids in list order, so that the expected ids
    // are also the expected order.
    for (int id = 1; id <= 300; ++id)
        l.put(stay(id, 1 + id % 20, "0001-01-01 14:00", "9999-12-31 10:00"));
    l.put(stay(301, 1, "2025-06-10 15:00", "2025-06-12 11:00"));
    l.put(stay(302, 2, "2020-01-01 15:00", "2031-01-01 11:00"));

    QElapsedTimer timer;
    timer.start();
    // Called directly so that the timer covers the building of the indexes and not the adding of
    // the stays.
    l.repo.rebuildIndexes();
    // A generous limit in milliseconds: it separates work per stay from work per month of each
    // stay and is not a measure of speed.
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    const QDateTime start = at(from.toLatin1().constData());
    const QDateTime end = at(to.toLatin1().constData());
    QCOMPARE(idsOf(l.repo.bookingsInRange(start, end)), expected);
    QList<int> positions = l.repo.bookingPositionsInRange(start, end);
    std::sort(positions.begin(), positions.end());
    QList<int> viaPositions;
    for (int p : std::as_const(positions))
        viaPositions.append(l.bookings.at(p).id);
    QCOMPARE(viaPositions, expected);
}

void TestBookingRepository::bookingAcrossYearFoundOnce()
{
    Lists l;
    l.put(stay(9, 1, "2024-12-28 15:00", "2025-01-03 11:00"));
    // The stay lies in December 2024 and January 2025, and each month has to find it alone.
    const QList<int> jan = l.repo.bookingPositionsInRange(at("2025-01-01 00:00"), at("2025-01-31 00:00"));
    const QList<int> dec = l.repo.bookingPositionsInRange(at("2024-12-01 00:00"), at("2024-12-31 00:00"));
    // This range covers both months, so the stay is met twice on the way and must be returned
    // once.
    const QList<int> both = l.repo.bookingPositionsInRange(at("2024-12-01 00:00"), at("2025-01-31 00:00"));
    // The result holds list positions and not ids: 0 is the place of stay 9 in the list.
    QCOMPARE(jan, QList<int>{0});
    QCOMPARE(dec, QList<int>{0});
    QCOMPARE(both, QList<int>{0});
}

void TestBookingRepository::invalidDatesStayInRoomIndexOnly()
{
    Lists l;
    Booking broken = stay(1, 3, "2025-01-01 15:00", "2025-01-03 11:00", BookingStatus::Confirmed, 8);
    broken.start_date = QDateTime();
    l.put(broken);
    l.put(stay(2, 3, "2025-01-01 15:00", "2025-01-03 11:00"));
    // Discards what the two puts have built up, so the answers below come from indexes made anew
    // from the list.
    l.repo.markIndexesStale();

    // A stay without an arrival still has a room and a guest, and both lookups have to show it, so
    // that it can be found and corrected. Only queries by date leave it out.
    QCOMPARE(idsOf(l.repo.bookingsForRoom(3)), (QList<int>{1, 2}));
    QCOMPARE(idsOf(l.repo.bookingsForGuest(8)), QList<int>{1});
    QCOMPARE(idsOf(l.repo.bookingsInRange(at("2000-01-01 00:00"), at("2030-01-01 00:00"))),
             QList<int>{2});
    QVERIFY(l.repo.roomBookingPositions(3));
    QCOMPARE(l.repo.roomBookingPositions(3)->size(), 2);
    // A room without stays gives a null pointer and not an empty list, so callers check before
    // they read.
    QVERIFY(!l.repo.roomBookingPositions(99));
    // Stay 2 has guest 0, yet the answer is empty: 0 stands for no guest and is not a guest to
    // look up.
    QVERIFY(l.repo.bookingsForGuest(0).isEmpty());
}

void TestBookingRepository::bookingsInGroupZeroMeansUngrouped()
{
    Lists l;
    Booking a = stay(1, 1, "2025-01-01 15:00", "2025-01-03 11:00");
    Booking b = stay(2, 1, "2025-01-05 15:00", "2025-01-07 11:00");
    b.group_id = 1;
    Booking c = stay(3, 1, "2025-01-08 15:00", "2025-01-09 11:00");
    l.put(a);
    l.put(b);
    l.put(c);
    // Unlike guest 0, group 0 is a real question here and returns the stays that belong to no
    // group.
    QCOMPARE(idsOf(l.repo.bookingsInGroup(0)), (QList<int>{1, 3}));
    QCOMPARE(idsOf(l.repo.bookingsInGroup(1)), QList<int>{2});
}

void TestBookingRepository::lookupByIdAfterRemovals()
{
    Lists l;
    // All 50 stays share one room and one night. addBooking accepts that, because it does not
    // check for conflicts; callers ask for them beforehand.
    for (int i = 1; i <= 50; ++i)
        l.put(stay(i * 10, 1, "2025-01-01 15:00", "2025-01-02 11:00"));
    // Removing a record moves every later one forward by a place. After two removals a lookup that
    // still used old positions would return the wrong stay.
    QVERIFY(l.repo.deleteBooking(100));
    QVERIFY(l.repo.deleteBooking(10));
    for (int i = 1; i <= 50; ++i) {
        const Booking *b = l.repo.bookingById(i * 10);
        if (i == 1 || i == 10)
            QVERIFY(!b);
        else
            QVERIFY(b && b->id == i * 10);
    }
    // A list refilled from outside, as a load does, is seen as well.
    l.bookings.clear();
    l.bookings << stay(7, 1, "2025-01-01 15:00", "2025-01-02 11:00");
    // The list was changed without the repository, which cannot notice that by itself. This call
    // makes it drop its indexes, after which stay 7 is found and the former stay 20 is not.
    l.repo.invalidateIndexes();
    QVERIFY(l.repo.bookingById(7));
    QVERIFY(!l.repo.bookingById(20));
}

// ---- Groups ----------------------------------------------------------------

void TestBookingRepository::createGroupBooking()
{
    Lists l;
    Guest guest;
    guest.id = 3;
    guest.first_name = QStringLiteral("Anna");
    guest.last_name = QStringLiteral("Berg");
    // Stay 40 has a guest who is in the list passed below; stay 41 refers to guest 99, who is not.
    l.put(stay(40, 1, "2025-08-01 15:00", "2025-08-05 11:00", BookingStatus::Confirmed, 3));
    l.put(stay(41, 2, "2025-08-01 15:00", "2025-08-05 11:00", BookingStatus::Confirmed, 99));
    // Put back below the ids in use, to show that creating a group raises the counter.
    l.nextId = 10;

    // The group takes the id of the stay it is made from. With 0 as the contact, the stay's own
    // guest becomes the contact, and the name comes from that guest's record.
    QCOMPARE(l.repo.createGroupBooking(40, 0, {guest}), 40);
    QCOMPARE(l.groups.size(), 1);
    const BookingGroup &g = l.groups.first();
    QCOMPARE(g.id, 40);
    QCOMPARE(g.name, QStringLiteral("Gruppe Berg, Anna"));
    QCOMPARE(g.group_type, QStringLiteral("Gruppenbuchung"));
    QCOMPARE(g.contact_guest_id, 3);
    QCOMPARE(g.start_date, QDate(2025, 8, 1));
    QCOMPARE(g.end_date, QDate(2025, 8, 5));
    QCOMPARE(l.repo.bookingById(40)->group_id, 40);
    QCOMPARE(l.nextId, 41); // raised past the group id

    // A stay that already has its group returns it again, and no second group is added.
    QCOMPARE(l.repo.createGroupBooking(40, 0, {guest}), 40);
    QCOMPARE(l.groups.size(), 1);

    QCOMPARE(l.repo.createGroupBooking(41, 0, {guest}), 41);
    // Without a guest record the name falls back to the group's number.
    QCOMPARE(l.group(41)->name, QStringLiteral("Gruppe 41"));
    // There is no stay 5, so the result is 0 and no group is created.
    QCOMPARE(l.repo.createGroupBooking(5, 0, {guest}), 0);
}

void TestBookingRepository::createGroupBookingWithContact()
{
    Lists l;
    l.put(stay(40, 1, "2025-08-01 15:00", "2025-08-05 11:00", BookingStatus::Confirmed, 3));
    // A contact given explicitly becomes the contact of the group and also replaces the stay's own
    // guest, here 12 for 3.
    QCOMPARE(l.repo.createGroupBooking(40, 12, {}), 40);
    QCOMPARE(l.repo.bookingById(40)->guest_id, 12);
    QCOMPARE(l.group(40)->contact_guest_id, 12);
}

void TestBookingRepository::addBookingToGroup()
{
    Lists l;
    l.put(stay(1, 1, "2025-08-03 15:00", "2025-08-05 11:00"));
    l.put(stay(2, 2, "2025-08-01 15:00", "2025-08-04 11:00"));
    // Group 0 and an unknown stay are both refused before any group record is made, as the empty
    // list below confirms.
    QVERIFY(!l.repo.addBookingToGroup(1, 0, {}));
    QVERIFY(!l.repo.addBookingToGroup(77, 40, {}));
    QVERIFY(l.groups.isEmpty());

    // Group 40 does not exist yet. The first stay added creates its record, and the second one
    // joins it.
    QVERIFY(l.repo.addBookingToGroup(1, 40, {}));
    QVERIFY(l.repo.addBookingToGroup(2, 40, {}));
    QCOMPARE(l.groups.size(), 1);
    const BookingGroup *g = l.group(40);
    QVERIFY(g);
    QCOMPARE(g->group_type, QStringLiteral("Gruppenbuchung"));
    // A group made this way has neither a name nor a contact, in contrast to createGroupBooking.
    QVERIFY(g->name.isEmpty());
    QCOMPARE(g->contact_guest_id, 0);
    // The span runs from the earliest arrival to the latest departure: 1 August comes from stay 2
    // and 5 August from stay 1.
    QCOMPARE(g->start_date, QDate(2025, 8, 1));
    QCOMPARE(g->end_date, QDate(2025, 8, 5));
}

void TestBookingRepository::moveBetweenGroupsRecomputesBoth()
{
    Lists l;
    l.put(stay(1, 1, "2025-08-01 15:00", "2025-08-03 11:00"));
    l.put(stay(2, 2, "2025-08-10 15:00", "2025-08-20 11:00"));
    l.put(stay(3, 3, "2025-09-01 15:00", "2025-09-02 11:00"));
    QVERIFY(l.repo.addBookingToGroup(1, 40, {}));
    QVERIFY(l.repo.addBookingToGroup(2, 40, {}));
    QVERIFY(l.repo.addBookingToGroup(3, 50, {}));
    QCOMPARE(l.group(40)->end_date, QDate(2025, 8, 20));

    // Stay 2 changes groups in one call. Group 40 shrinks to stay 1 and ends on 3 August, while
    // group 50 now starts on 10 August. This differs from updateBooking, which leaves the dates of
    // the new group alone.
    QVERIFY(l.repo.addBookingToGroup(2, 50, {}));
    QCOMPARE(l.group(40)->end_date, QDate(2025, 8, 3));
    QCOMPARE(l.group(50)->start_date, QDate(2025, 8, 10));
    QCOMPARE(l.group(50)->end_date, QDate(2025, 9, 2));
}

void TestBookingRepository::removeLastBookingKeepsGroupDates()
{
    Lists l;
    l.put(stay(1, 1, "2025-08-01 15:00", "2025-08-03 11:00"));
    QVERIFY(l.repo.addBookingToGroup(1, 40, {}));
    QVERIFY(l.repo.removeBookingFromGroup(1));
    QVERIFY(!l.repo.removeBookingFromGroup(9));
    QCOMPARE(l.repo.bookingById(1)->group_id, 0);
    // The emptied group stays in the list. With no stays left to take a span from, it keeps its
    // last dates.
    QVERIFY(l.group(40));
    QCOMPARE(l.group(40)->start_date, QDate(2025, 8, 1));
    QCOMPARE(l.group(40)->end_date, QDate(2025, 8, 3));
}

void TestBookingRepository::mainAndRelatedBookings_data()
{
    QTest::addColumn<int>("groupId");
    QTest::addColumn<int>("expectedMain");
    QTest::addColumn<QList<int>>("expectedRelated");

    // If the group's id is also the id of a stay, that stay is the main one, even though 10 is
    // lower.
    QTest::newRow("group id is a booking") << 11 << 11 << QList<int>{10, 11, 12};
    // Otherwise the lowest id in the group is the main stay. The group's id 5 is among the related
    // ids all the same, so records filed under it can still be found.
    QTest::newRow("group id is no booking") << 5 << 10 << QList<int>{5, 10, 11, 12};
    QTest::newRow("no group") << 0 << 12 << QList<int>{12};
}

void TestBookingRepository::mainAndRelatedBookings()
{
    QFETCH(int, groupId);
    QFETCH(int, expectedMain);
    QFETCH(QList<int>, expectedRelated);

    Lists l;
    // The ids are added out of order, so the first stay in the list is not the lowest.
    for (int id : {12, 10, 11}) {
        Booking b = stay(id, id, "2025-08-01 15:00", "2025-08-03 11:00");
        b.group_id = groupId;
        l.put(b);
    }
    QCOMPARE(l.repo.mainBookingId(12), expectedMain);
    QCOMPARE(l.repo.relatedBookingIds(12),
             QSet<int>(expectedRelated.cbegin(), expectedRelated.cend()));
    // An unknown id is answered with itself, for the main stay as well as for the related ones, so
    // callers need no separate case.
    QCOMPARE(l.repo.mainBookingId(404), 404);
    QCOMPARE(l.repo.relatedBookingIds(404), QSet<int>{404});
}

// The group's lowest booking is worked out once and kept: every change of
// a booking's group, an add or a removal must show in the next answer.
void TestBookingRepository::mainBookingFollowsGroupChanges()
{
    Lists l;
    // Stay 13 remains outside the group at first and joins later, once lower ids have gone.
    for (int id : {12, 10, 11, 13})
        l.put(stay(id, id, "2025-08-01 15:00", "2025-08-03 11:00"));
    // No booking has the group's id 5.
    QVERIFY(l.repo.addBookingToGroup(12, 5, {}));
    QVERIFY(l.repo.addBookingToGroup(11, 5, {}));
    QCOMPARE(l.repo.mainBookingId(12), 11);

    // A lower id joins and takes over as the main stay; when it leaves again, the answer has to go
    // back to 11.
    QVERIFY(l.repo.addBookingToGroup(10, 5, {}));
    QCOMPARE(l.repo.mainBookingId(12), 10);
    QVERIFY(l.repo.removeBookingFromGroup(10));
    QCOMPARE(l.repo.mainBookingId(12), 11);
    QCOMPARE(l.repo.mainBookingId(10), 10);

    Booking moved = *l.repo.bookingById(11);
    // This time the group changes through updateBooking and not through the group calls, and both
    // groups have to show it: 12 is left alone in group 5, and 11 stands alone in group 6.
    moved.group_id = 6;
    QVERIFY(l.repo.updateBooking(moved));
    QCOMPARE(l.repo.mainBookingId(12), 12);
    QCOMPARE(l.repo.mainBookingId(11), 11);

    QVERIFY(l.repo.addBookingToGroup(13, 5, {}));
    QCOMPARE(l.repo.mainBookingId(13), 12);
    // Deleting the main stay itself hands the role to 13, the only one left.
    QVERIFY(l.repo.deleteBooking(12));
    QCOMPARE(l.repo.mainBookingId(13), 13);

    Booking joined = stay(9, 9, "2025-08-01 15:00", "2025-08-03 11:00");
    // The stay arrives with its group already set, so the add itself has to refresh the answer,
    // with no group call to do it.
    joined.group_id = 5;
    l.put(joined);
    QCOMPARE(l.repo.mainBookingId(13), 9);
    QCOMPARE(l.repo.mainBookingId(9), 9);
}

// ---- Labels ----------------------------------------------------------------

void TestBookingRepository::labels()
{
    Lists l;
    // Labels take their ids from the same counter as stays.
    l.nextId = 30;
    BookingLabel vip;
    vip.name = QStringLiteral("VIP");
    QCOMPARE(l.repo.addBookingLabel(vip), 30);
    QCOMPARE(vip.id, 30);
    QCOMPARE(l.nextId, 31);

    BookingLabel renamed = vip;
    renamed.name = QStringLiteral("Stammgast");
    // The id is already in use, so the stored label is replaced and no second one is added.
    QCOMPARE(l.repo.addBookingLabel(renamed), 30);
    QCOMPARE(l.labels.size(), 1);
    QCOMPARE(l.repo.bookingLabelById(30)->name, QStringLiteral("Stammgast"));

    BookingLabel given;
    given.id = 7;
    QCOMPARE(l.repo.addBookingLabel(given), 7);
    QCOMPARE(l.labels.size(), 2);
    // Id 7 lies below the counter, which therefore does not move.
    QCOMPARE(l.nextId, 31);

    // No stored label has the id of a default one, so the update fails and adds nothing.
    QVERIFY(!l.repo.updateBookingLabel(BookingLabel{}));
    QVERIFY(l.repo.deleteBookingLabel(7));
    QVERIFY(!l.repo.deleteBookingLabel(7));
    QVERIFY(!l.repo.bookingLabelById(7));
    QCOMPARE(l.repo.bookingLabels().size(), 1);
}

// ---- Split -----------------------------------------------------------------

void TestBookingRepository::splitRefused_data()
{
    QTest::addColumn<int>("bookingId");
    QTest::addColumn<QDateTime>("splitPoint");

    // The split point has to lie strictly between arrival and departure; on either edge one part
    // would have no length.
    QTest::newRow("at start") << 12 << at("2025-08-01 15:00");
    QTest::newRow("at end") << 12 << at("2025-08-10 11:00");
    QTest::newRow("before start") << 12 << at("2025-07-20 15:00");
    QTest::newRow("invalid") << 12 << QDateTime();
    QTest::newRow("unknown booking") << 99 << at("2025-08-05 11:00");
}

void TestBookingRepository::splitRefused()
{
    QFETCH(int, bookingId);
    QFETCH(QDateTime, splitPoint);

    Lists l;
    l.put(stay(12, 1, "2025-08-01 15:00", "2025-08-10 11:00"));
    l.services << item(100, 12);
    // Set to a known value, because a refused split must not use up any ids.
    l.nextId = 31;
    const RecordList<Booking> before = l.bookings;

    const auto parts = l.repo.splitBooking(bookingId, splitPoint, {});
    QCOMPARE(parts.first.id, 0);
    QCOMPARE(parts.second.id, 0);
    // The whole list is compared, stamps included, so a change to any stay would show.
    QCOMPARE(l.bookings, before);
    QCOMPARE(l.services.size(), 1);
    QCOMPARE(l.services.first().booking_id, 12);
    QCOMPARE(l.nextId, 31);
}

void TestBookingRepository::splitIdsAndParts()
{
    Lists l;
    // A second stay in another room shows that the split leaves others alone.
    l.put(stay(30, 2, "2025-07-01 15:00", "2025-07-03 11:00"));
    Booking b = stay(12, 1, "2025-08-01 15:00", "2025-08-10 11:00");
    b.notes = QStringLiteral("Balkon");
    b.portal_access_code = QStringLiteral("abc");
    b.price_per_night = 9900;
    l.put(b);
    l.nextId = 31;

    const auto parts = l.repo.splitBooking(12, at("2025-08-05 11:00"), {});
    // Both parts get new ids, 31 and 32, and the old id 12 disappears, so everything that referred
    // to it has to be handed over.
    QCOMPARE(parts.first.id, 31);
    QCOMPARE(parts.second.id, 32);
    QCOMPARE(l.nextId, 33);
    QVERIFY(!l.repo.bookingById(12));
    QCOMPARE(parts.first.start_date, at("2025-08-01 15:00"));
    QCOMPARE(parts.first.end_date, at("2025-08-05 11:00"));
    // The first part ends at the very moment the second begins, which leaves no gap and no
    // overlap.
    QCOMPARE(parts.second.start_date, at("2025-08-05 11:00"));
    QCOMPARE(parts.second.end_date, at("2025-08-10 11:00"));
    for (const Booking &part : {parts.first, parts.second}) {
        QCOMPARE(part.notes, QStringLiteral("Balkon"));
        QCOMPARE(part.portal_access_code, QStringLiteral("abc"));
        QCOMPARE(part.price_per_night, qint64(9900));
        // What is returned must equal what is stored, so callers can go on with the parts without
        // looking them up again.
        QCOMPARE(*l.repo.bookingById(part.id), part);
    }
    QCOMPARE(idsOf(l.bookings), (QList<int>{30, 31, 32}));
    // The two parts do not collide with each other.
    QVERIFY(!StayRules::staysCollide(parts.first, parts.second));
    QCOMPARE(idsOf(l.repo.bookingsForRoom(1)), (QList<int>{31, 32}));
}

void TestBookingRepository::splitDividesServicesAndPayments()
{
    Lists l;
    l.put(stay(12, 1, "2025-08-01 15:00", "2025-08-10 11:00"));
    l.nextId = 200;
    Service breakfast = item(101, 12); // no dates: spans the split date
    breakfast.category = QStringLiteral("breakfast");
    breakfast.quantity = 2;
    breakfast.unit_price = 1500;
    // Runs from 6 to 8 August, entirely after the split, and so goes to the second part whole.
    const Service parking = item(102, 12, QDate(2025, 8, 6), QDate(2025, 8, 8));
    // Ends on the day of the split, which still counts as the first part, so it is not divided.
    const Service early = item(103, 12, QDate(2025, 8, 1), QDate(2025, 8, 5));
    const Service other = item(104, 77);
    l.services << breakfast << parking << early << other;
    Payment p1, p2, p3;
    p1.booking_id = p2.booking_id = p3.booking_id = 12;
    p1.payment_date = at("2025-08-03 10:00");
    // The payment is made two hours before the split time, but on its day. It goes to the second
    // part, so the day is compared and not the hour.
    p2.payment_date = at("2025-08-05 09:00");
    l.payments << p1 << p2 << p3;

    const auto parts = l.repo.splitBooking(12, at("2025-08-05 11:00"), {});
    const int a = parts.first.id, b = parts.second.id;
    QCOMPARE(a, 200);
    QCOMPARE(b, 201);
    QCOMPARE(l.services.size(), 5);
    QCOMPARE(l.services.at(0).booking_id, a);
    // The original record stays with the first part and is cut off at the split day. Its open
    // start remains open, since it still means the start of the stay.
    QCOMPARE(l.services.at(0).to_date, QDate(2025, 8, 5));
    QVERIFY(!l.services.at(0).from_date.isValid());
    QCOMPARE(l.services.at(1).booking_id, b);
    QCOMPARE(l.services.at(2).booking_id, a);
    QCOMPARE(l.services.at(3).booking_id, 77);
    const Service &copy = l.services.at(4);
    // The copy for the second part takes the next id after the two parts, which used 200 and 201,
    // and is appended at the end of the list.
    QCOMPARE(copy.id, 202);
    QCOMPARE(copy.booking_id, b);
    QCOMPARE(copy.from_date, QDate(2025, 8, 5));
    // Here both dates are written out, with the end taken from the stay's own departure because
    // the service had none.
    QCOMPARE(copy.to_date, QDate(2025, 8, 10));
    // Quantity and unit price are copied as they are; the shorter dates are what divides the
    // service.
    QCOMPARE(copy.quantity, 2);
    QCOMPARE(copy.unit_price, qint64(1500));
    QCOMPARE(l.nextId, 203);

    QCOMPARE(l.payments.at(0).booking_id, a);
    QCOMPARE(l.payments.at(1).booking_id, b);
    QCOMPARE(l.payments.at(2).booking_id, a); // no date
}

void TestBookingRepository::splitEmptyPackages_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<qint64>("price");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QList<int>>("parts"); // 1 = first, 2 = second, in list order

    // A package counts as empty when it has no price and its description is blank, so a single
    // space does not make it a described one.
    QTest::newRow("keep") << "keep" << qint64(0) << " " << QList<int>{1};
    // The setting is matched by its exact spelling, and the capital letter is enough to make it
    // unknown.
    QTest::newRow("unknown value acts as keep") << "Move" << qint64(0) << "" << QList<int>{1};
    QTest::newRow("move") << "move" << qint64(0) << "" << QList<int>{2};
    QTest::newRow("both") << "both" << qint64(0) << "" << QList<int>{1, 2};
    // With a price or a description the setting no longer applies, and the package is divided at
    // the split day like any other service.
    QTest::newRow("priced package is divided") << "move" << qint64(100) << "" << QList<int>{1, 2};
    QTest::newRow("described package is divided") << "move" << qint64(0) << "HP" << QList<int>{1, 2};
}

void TestBookingRepository::splitEmptyPackages()
{
    QFETCH(QString, setting);
    QFETCH(qint64, price);
    QFETCH(QString, description);
    QFETCH(QList<int>, parts);

    Lists l;
    l.put(stay(12, 1, "2025-08-01 15:00", "2025-08-10 11:00"));
    Service package = item(50, 12);
    package.category = QStringLiteral("package");
    package.unit_price = price;
    package.description = description;
    l.services << package;

    const QVariantMap settings{{QStringLiteral("split_empty_packages"), setting}};
    const auto split = l.repo.splitBooking(12, at("2025-08-05 11:00"), settings);
    QList<int> got;
    // Turns each owner into the part's number. A 0 would mean a service that belongs to neither
    // part.
    for (const Service &s : std::as_const(l.services))
        got.append(s.booking_id == split.first.id ? 1 : s.booking_id == split.second.id ? 2 : 0);
    QCOMPARE(got, parts);
    // The copy must have an id of its own and not repeat that of the original.
    if (parts.size() == 2)
        QVERIFY(l.services.at(1).id != 50);
}

void TestBookingRepository::splitSpecialExtras()
{
    Lists l;
    l.put(stay(12, 1, "2025-08-01 15:00", "2025-08-10 11:00"));
    // Both services lie on 1-2 August, well before the split, so by their dates they would belong
    // to the first part. They differ only in category.
    const Service extra = item(0, 12, QDate(2025, 8, 1), QDate(2025, 8, 2));
    Service other = extra;
    other.category = QStringLiteral("minibar");
    l.services << extra << other;

    const QVariantMap settings{{QStringLiteral("split_extra_items"), QStringLiteral("special")}};
    const auto parts = l.repo.splitBooking(12, at("2025-08-05 11:00"), settings);
    // The "special" setting sends the first service to the second part in spite of its dates,
    // while the minibar one still follows them.
    QCOMPARE(l.services.at(0).booking_id, parts.second.id);
    QCOMPARE(l.services.at(1).booking_id, parts.first.id);
}

void TestBookingRepository::splitMovesDocumentsGuestsAndCorrespondence()
{
    Lists l;
    l.put(stay(12, 1, "2025-08-01 15:00", "2025-08-10 11:00"));
    // Set above every guest id used below, so a newly given id can be told from the old ones.
    l.nextId = 100;
    Invoice inv;
    inv.booking_id = 12;
    Offer offer;
    offer.booking_id = 12;
    Confirmation conf;
    conf.booking_id = 12;
    Correspondence letter;
    letter.booking_id = 12;
    l.invoices << inv;
    l.offers << offer;
    l.confirmations << conf;
    l.correspondences << letter;
    const BookingGuest whole = companion(60, 12); // no dates of its own: the whole stay
    const BookingGuest early = companion(61, 12, QDate(2025, 8, 1), QDate(2025, 8, 3));
    const BookingGuest late = companion(62, 12, QDate(2025, 8, 7), QDate(2025, 8, 10));
    // Crosses the split day with dates of its own, while the guest called whole crosses it without
    // any; both have to end up in both parts.
    const BookingGuest across = companion(63, 12, QDate(2025, 8, 2), QDate(2025, 8, 10));
    l.bookingGuests << whole << early << late << across;

    const auto parts = l.repo.splitBooking(12, at("2025-08-05 11:00"), {});
    const int a = parts.first.id, b = parts.second.id;
    // Documents and letters cannot be divided, so all of them go to the first part.
    QCOMPARE(l.invoices.first().booking_id, a);
    QCOMPARE(l.offers.first().booking_id, a);
    QCOMPARE(l.confirmations.first().booking_id, a);
    QCOMPARE(l.correspondences.first().booking_id, a);

    QCOMPARE(l.bookingGuests.size(), 6);
    QCOMPARE(l.bookingGuests.at(0).booking_id, a);
    QCOMPARE(l.bookingGuests.at(1).booking_id, a);
    QCOMPARE(l.bookingGuests.at(2).booking_id, b);
    QCOMPARE(l.bookingGuests.at(3).booking_id, a);
    // The original is shortened to the day of the split, and its copy below covers the rest up to
    // 10 August.
    QCOMPARE(l.bookingGuests.at(3).check_out_date, QDate(2025, 8, 5));
    // Copies are appended behind the four originals in the order of those they come from, first
    // the one without dates and then the one across.
    const BookingGuest &wholeCopy = l.bookingGuests.at(4);
    QCOMPARE(wholeCopy.booking_id, b);
    QVERIFY(wholeCopy.id >= 100 && wholeCopy.id != 60);
    const BookingGuest &acrossCopy = l.bookingGuests.at(5);
    QCOMPARE(acrossCopy.booking_id, b);
    QCOMPARE(acrossCopy.check_in_date, QDate(2025, 8, 5));
    QCOMPARE(acrossCopy.check_out_date, QDate(2025, 8, 10));
    // The old stay is gone, so a guest still pointing to 12 would belong to nothing.
    for (const BookingGuest &g : std::as_const(l.bookingGuests))
        QVERIFY(g.booking_id != 12);
}

// ---- Portal access codes ---------------------------------------------------

void TestBookingRepository::portalAccessCodes()
{
    const QString a = BookingRepository::newPortalAccessCode();
    const QString b = BookingRepository::newPortalAccessCode();
    QCOMPARE(a.size(), 32); // 128 bits
    // Each of the 32 characters is a lower-case hex digit and stands for four bits.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(a).hasMatch());
    QVERIFY(a != b);

    QVERIFY(BookingRepository::portalAccessCodeMatches(a, a));
    QVERIFY(!BookingRepository::portalAccessCodeMatches(a, b));
    // A code has to match in full: one character too few or too many is refused, even when the
    // rest agrees.
    QVERIFY(!BookingRepository::portalAccessCodeMatches(a, a.left(31)));
    QVERIFY(!BookingRepository::portalAccessCodeMatches(a, a + QLatin1Char('0')));
    // Two missing codes do not count as equal, so a stay without a code cannot be matched by
    // sending none.
    QVERIFY(!BookingRepository::portalAccessCodeMatches(QString(), QString()));
    QVERIFY(!BookingRepository::portalAccessCodeMatches(QString(), a));
    QVERIFY(!BookingRepository::portalAccessCodeMatches(a, QString()));
}

// The class is declared in a .cpp file with Q_OBJECT, so the code moc generates for it has to be
// included here, after the class.
QUELMONT_TEST_GUILESS_MAIN(TestBookingRepository)
#include "TestBookingRepository.moc"
