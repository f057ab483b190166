/*
 * Runs the guest repository against a fixture whose record lists and id counter are open to the
 * tests, so a change can be checked in the stored data as well as in the return value. Records go
 * in by reference and come back with the id and stamps they were given. Where the audit log
 * matters, an AuditMarker is set after the preparation and later hands over just the entries
 * written since. The last two slots use a whole DataStore, because the logged-in user and the
 * booking indexes lie outside a lone repository.
 */
#include "guestrepositoryfixture.h"
#include "support/testmain.h"

#include "model/datastore.h"
#include "model/bookingrecords.h"
#include "model/bookingservice.h"
#include "model/guestservice.h"
#include "session/housesession.h"
#include "users/user.h"
#include "users/usermanager.h"

#include <QStandardPaths>
#include <QTest>

// The slots that need records build their own fixture or store, so they can run in any order. What
// they share is process-wide: the USERNAME variable, which two of them change and put back, and
// the users file.
class TestGuestRepository : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void addTakesNextIdAndStamps();
    void updateReplacesAndAudits();
    void deleteRemovesGuestSideRecords();
    void unknownIdsChangeNothing();
    void bookingHistoryLatestFirst();
    void paymentTotalOverGuestBookings();
    void contactNoteAndBookingGuestEntries();
    void noteAuthorFallbacks();
    void migrationFillsDefaultsOnce();
    void storeNotesNameLoggedInUser();
    void storeMergeMovesBookingsOfGuest();
};

void TestGuestRepository::initTestCase()
{
    // Sends QStandardPaths to separate test locations. Qt Test calls initTestCase before the first
    // test slot, so no slot can ask for a path earlier than this.
    QStandardPaths::setTestModeEnabled(true);
}

void TestGuestRepository::addTakesNextIdAndStamps()
{
    GuestRepositoryFixture f;
    // A start value unlike the id set below shows where the new id comes from: 12 goes in, 57
    // comes out, and the counter moves on to 58.
    f.nextId = 57;
    AuditMarker audit;

    Guest guest;
    guest.id = 12;
    guest.first_name = QStringLiteral("Anna");
    guest.last_name = QStringLiteral("Berg");
    // A creation date that is already set must survive adding; the update stamp is set anew in the
    // same call.
    const QDateTime created(QDate(2020, 1, 2), QTime(3, 4, 5));
    guest.created_at = created;
    // Lower bound for the update stamp. The check uses >= because both times can fall into the
    // same millisecond.
    const QDateTime before = QDateTime::currentDateTime();
    QCOMPARE(f.repo.addGuest(guest), 57);
    QCOMPARE(f.nextId, 58);
    QCOMPARE(guest.id, 57);
    QCOMPARE(guest.created_at, created);
    QVERIFY(guest.updated_at >= before);
    QCOMPARE(f.guests.size(), 1);
    QCOMPARE(f.guests.first(), guest);

    // The counterpart to the guest above: with no creation date given, adding fills one in.
    Guest second;
    f.repo.addGuest(second);
    QVERIFY(second.created_at.isValid());

    // One entry for each of the two adds, oldest first, so first() is Anna's. The logged name has
    // the form "last, first".
    const QList<AuditLogEntry> entries = audit.newEntries();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.first().action, AuditAction::Create);
    QCOMPARE(entries.first().entity, AuditEntity::Guest);
    QCOMPARE(entries.first().entityId, 57);
    QCOMPARE(entries.first().entityName, QStringLiteral("Berg, Anna"));
    QCOMPARE(entries.first().description, QStringLiteral("Gast erstellt"));
}

void TestGuestRepository::updateReplacesAndAudits()
{
    GuestRepositoryFixture f;
    const int id = f.addGuest(QStringLiteral("Anna"), QStringLiteral("Berg"));
    // A stamp far in the past makes the later comparison independent of the clock's resolution.
    // With the stamp from adding, two quick calls could give equal times and the strict > would
    // fail.
    const QDateTime oldStamp = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    f.guests[0].updated_at = oldStamp;
    // Set after the guest was added, so that the entry count below covers the update alone.
    AuditMarker audit;

    // A copy: the stored guest stays as it is until updateGuest finds it by id and replaces it.
    Guest changed = f.guests.first();
    changed.city = QStringLiteral("Wien");
    changed.last_name = QStringLiteral("Bergmann");
    QVERIFY(f.repo.updateGuest(changed));
    QCOMPARE(f.guests.first().city, QStringLiteral("Wien"));
    QVERIFY(f.guests.first().updated_at > oldStamp);

    const QList<AuditLogEntry> entries = audit.newEntries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().action, AuditAction::Update);
    QCOMPARE(entries.first().entityId, id);
    // The entry names the guest as it is after the change, "Bergmann", not "Berg".
    QCOMPARE(entries.first().description, QStringLiteral("Bergmann, Anna: Daten geändert"));
}

void TestGuestRepository::deleteRemovesGuestSideRecords()
{
    GuestRepositoryFixture f;
    // Both guests get the same kinds of records. One membership, one contact and one note must be
    // left afterwards, and they must be those of the guest who stays, so a deletion that ignored
    // the guest id would show.
    const int keep = f.addGuest(QStringLiteral("Karl"), QStringLiteral("Bleibt"));
    const int gone = f.addGuest(QStringLiteral("Gerd"), QStringLiteral("Geht"));
    GuestGroup group;
    group.type = QStringLiteral("custom");
    const int groupId = f.repo.addGuestGroup(group);
    QVERIFY(f.repo.addGuestToGroup(keep, groupId));
    QVERIFY(f.repo.addGuestToGroup(gone, groupId));
    for (int guestId : {keep, gone}) {
        GuestCommunication c;
        c.guest_id = guestId;
        f.repo.addGuestCommunication(c);
        GuestNote n;
        n.guest_id = guestId;
        f.repo.addGuestNote(n);
    }
    BookingGuest entry;
    entry.guest_id = gone;
    // No booking 900 is ever added here; the entry is stored all the same, as the count after the
    // deletion shows.
    entry.booking_id = 900;
    f.repo.addBookingGuest(entry);
    AuditMarker audit;

    QVERIFY(f.repo.deleteGuest(gone));
    QVERIFY(!f.repo.guestById(gone));
    QCOMPARE(f.memberships.size(), 1);
    QVERIFY(f.memberships.contains(GuestGroupMembership(keep, groupId)));
    QCOMPARE(f.communications.size(), 1);
    QCOMPARE(f.communications.first().guest_id, keep);
    QCOMPARE(f.notes.size(), 1);
    QCOMPARE(f.notes.first().guest_id, keep);
    // A booking-guest entry records who stayed; it is not the guest card.
    QCOMPARE(f.bookingGuests.size(), 1);

    const QList<AuditLogEntry> entries = audit.newEntries();
    // The membership, contact and note that go with the guest get no entries of their own. The
    // name in the single entry has to be taken from the guest before it is removed.
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().action, AuditAction::Delete);
    QCOMPARE(entries.first().entityName, QStringLiteral("Geht, Gerd"));
    QCOMPARE(entries.first().description, QStringLiteral("Gast gelöscht"));
}

void TestGuestRepository::unknownIdsChangeNothing()
{
    GuestRepositoryFixture f;
    f.addGuest(QStringLiteral("A"), QStringLiteral("B"));
    // Copies of the list and the counter: a refused call may neither alter a guest nor use up an
    // id.
    const RecordList<Guest> before = f.guests;
    const int nextBefore = f.nextId;
    AuditMarker audit;

    Guest ghost;
    ghost.id = 4711;
    QVERIFY(!f.repo.updateGuest(ghost));
    QVERIFY(!f.repo.deleteGuest(4711));
    QVERIFY(!f.repo.guestById(4711));
    // The fixture holds no contacts, notes or booking guests here, so a default-made record cannot
    // match one and the update has to return false.
    QVERIFY(!f.repo.updateGuestCommunication(GuestCommunication()));
    QVERIFY(!f.repo.deleteGuestCommunication(4711));
    QVERIFY(!f.repo.updateGuestNote(GuestNote()));
    QVERIFY(!f.repo.deleteGuestNote(4711));
    QVERIFY(!f.repo.updateBookingGuest(BookingGuest()));
    QVERIFY(!f.repo.deleteBookingGuest(4711));
    QVERIFY(!f.repo.bookingGuestById(4711));
    QCOMPARE(f.guests, before);
    QCOMPARE(f.nextId, nextBefore);
    QVERIFY(audit.newEntries().isEmpty());
}

void TestGuestRepository::bookingHistoryLatestFirst()
{
    GuestRepositoryFixture f;
    RecordList<Booking> bookings;
    // Builds a stay of two nights for the given guest. The room is 0, since the history is picked
    // by guest and ordered by date.
    const auto booking = [](int id, int guestId, const QDate &start) {
        Booking b = Fixtures::stay(0, QDateTime(start, QTime(14, 0)), QDateTime(start.addDays(2), QTime(14, 0)));
        b.id = id;
        b.guest_id = guestId;
        return b;
    };
    // Guest 5's bookings stand in ascending order with one of guest 6 between them. The result 3,
    // 1 therefore proves both the filter and the reversed order.
    bookings << booking(1, 5, QDate(2025, 3, 1)) << booking(2, 6, QDate(2025, 4, 1))
             << booking(3, 5, QDate(2025, 6, 1));
    const QList<Booking> history = f.repo.guestBookingHistory(5, bookings);
    QCOMPARE(history.size(), 2);
    QCOMPARE(history.at(0).id, 3);
    QCOMPARE(history.at(1).id, 1);
    QVERIFY(f.repo.guestBookingHistory(99, bookings).isEmpty());
}

void TestGuestRepository::paymentTotalOverGuestBookings()
{
    GuestRepositoryFixture f;
    RecordList<Booking> bookings{Booking(), Booking(), Booking()};
    bookings[0].id = 1;
    bookings[0].guest_id = 5;
    bookings[1].id = 2;
    bookings[1].guest_id = 6;
    bookings[2].id = 3;
    bookings[2].guest_id = 5;
    // A payment knows its booking but not its guest, so the total has to go from guest to bookings
    // to payments. For guest 5 that is bookings 1 and 3: 10010 + 20 = 10030 cents, returned as
    // 100.30 euros. The large sum of guest 6 would stand out if it slipped in.
    RecordList<Payment> payments{Payment(), Payment(), Payment()};
    payments[0].booking_id = 1;
    payments[0].amount_cents = 10010;
    payments[1].booking_id = 2;
    payments[1].amount_cents = 999999;
    payments[2].booking_id = 3;
    payments[2].amount_cents = 20;
    QCOMPARE(f.repo.guestPaymentTotal(5, payments, bookings), 100.30);
    // A guest without bookings gets 0, not an error.
    QCOMPARE(f.repo.guestPaymentTotal(7, payments, bookings), 0.0);
}

void TestGuestRepository::contactNoteAndBookingGuestEntries()
{
    GuestRepositoryFixture f;
    const QDateTime earlier(QDate(2001, 1, 1), QTime(1, 1));

    GuestCommunication c;
    // Both the id and the creation time set here are overwritten on adding: the id becomes 1, the
    // first of the fresh counter.
    c.id = 3;
    c.guest_id = 8;
    c.type = QStringLiteral("Telefon");
    c.created_at = earlier;
    const int cId = f.repo.addGuestCommunication(c);
    QCOMPARE(cId, 1);
    QVERIFY(c.created_at > earlier); // always the time of adding
    c.value = QStringLiteral("0123");
    QVERIFY(f.repo.updateGuestCommunication(c));
    QCOMPARE(f.repo.guestCommunications(8).first().value, QStringLiteral("0123"));
    QCOMPARE(f.repo.guestCommunications(8).first().created_at, c.created_at);
    QVERIFY(f.repo.guestCommunications(9).isEmpty());

    // Notes differ from contacts in this: a note without a date gets one, while a date that is
    // already set is kept.
    GuestNote undated;
    undated.guest_id = 8;
    f.repo.addGuestNote(undated);
    QVERIFY(undated.date.isValid());
    GuestNote dated;
    dated.guest_id = 8;
    dated.date = earlier;
    f.repo.addGuestNote(dated);
    QCOMPARE(dated.date, earlier);
    QCOMPARE(f.repo.guestNotes(8).size(), 2);
    QVERIFY(f.repo.deleteGuestNote(undated.id));
    QCOMPARE(f.repo.guestNotes(8).size(), 1);

    BookingGuest a;
    a.booking_id = 40;
    a.guest_id = 8;
    BookingGuest b;
    b.booking_id = 41;
    // The ids so far are 1 for the contact, 2 and 3 for the notes, 4 and 5 for these two entries.
    // Deleting gives no id back, so the counter ends at 6.
    f.repo.addBookingGuest(a);
    f.repo.addBookingGuest(b);
    QCOMPARE(f.repo.bookingGuestsForBooking(40).size(), 1);
    QCOMPARE(f.repo.bookingGuestById(a.id)->guest_id, 8);
    QVERIFY(f.repo.deleteBookingGuest(b.id));
    QVERIFY(f.repo.bookingGuestsForBooking(41).isEmpty());
    // One counter for every kind of record.
    QCOMPARE(f.nextId, 6);
}

void TestGuestRepository::noteAuthorFallbacks()
{
    // The environment belongs to the whole process, so the old value is kept and put back at the
    // end for the slots that follow.
    const QByteArray saved = qgetenv("USERNAME");
    qputenv("USERNAME", "pcuser");
    // The order of choice is the given name, then USERNAME, then the fixed word "System". Each
    // step below takes away one more source.
    QCOMPARE(GuestRepository::noteAuthor(QStringLiteral("rezeption")),
             QStringLiteral("rezeption"));
    QCOMPARE(GuestRepository::noteAuthor(QString()), QStringLiteral("pcuser"));
    qunsetenv("USERNAME");
    QCOMPARE(GuestRepository::noteAuthor(QString()), QStringLiteral("System"));
    // qgetenv gives an empty array for an unset variable. In that case nothing is put back and the
    // variable stays unset.
    if (!saved.isEmpty())
        qputenv("USERNAME", saved);
}

void TestGuestRepository::migrationFillsDefaultsOnce()
{
    GuestRepositoryFixture f;
    Guest old;
    old.id = 5;
    old.address = QStringLiteral("Alte Gasse 1");
    old.phone = QStringLiteral("+43 1 234");
    old.email = QStringLiteral("alt@example.org");
    old.country = QStringLiteral("Österreich");
    // A wrong count on purpose: the migration counts the bookings afresh and must arrive at 2.
    old.booking_count = 9;
    Guest other;
    other.id = 6;
    // This guest already has a street, so the old address must not replace it.
    other.street = QStringLiteral("Neuweg 2");
    other.address = QStringLiteral("ignoriert");
    // Put straight into the list, because addGuest would set the ids and stamps that the migration
    // is meant to meet unfilled.
    f.guests << old << other;
    // Lies above the ids set by hand, so records made by the migration cannot collide with them.
    f.nextId = 100;
    RecordList<Booking> bookings{Booking(), Booking(), Booking()};
    bookings[0].guest_id = 5;
    bookings[1].guest_id = 5;
    // Guest 7 does not exist; this booking must raise neither guest's count.
    bookings[2].guest_id = 7;
    AuditMarker audit;

    f.repo.migrateGuestData(bookings);
    QCOMPARE(f.groups.size(), 13); // system groups made, since there were none
    const Guest &m = f.guests.at(0);
    QVERIFY(m.created_at.isValid());
    QVERIFY(m.updated_at.isValid());
    QCOMPARE(m.street, QStringLiteral("Alte Gasse 1"));
    // A country that is set is kept; the guest without one gets "Deutschland".
    QCOMPARE(m.country, QStringLiteral("Österreich"));
    QCOMPARE(m.standard_language, QStringLiteral("Deutsch (Default)"));
    QCOMPARE(m.booking_count, 2);
    QCOMPARE(f.guests.at(1).street, QStringLiteral("Neuweg 2"));
    QCOMPARE(f.guests.at(1).country, QStringLiteral("Deutschland"));
    QCOMPARE(f.guests.at(1).booking_count, 0);

    // The old phone and email fields become contact entries, the phone first and marked primary.
    // Guest 6 has neither field and gets no entry.
    const QList<GuestCommunication> entries = f.repo.guestCommunications(5);
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).type, QStringLiteral("Telefon"));
    QCOMPARE(entries.at(0).value, QStringLiteral("+43 1 234"));
    QVERIFY(entries.at(0).is_primary);
    QCOMPARE(entries.at(1).type, QStringLiteral("Email"));
    QVERIFY(f.repo.guestCommunications(6).isEmpty());

    // The second run must find its own work and add nothing: still two contacts and 13 groups.
    // Neither run writes to the audit log.
    f.repo.migrateGuestData(bookings);
    QCOMPARE(f.communications.size(), 2);
    QCOMPARE(f.groups.size(), 13);
    QVERIFY(audit.newEntries().isEmpty());
}

void TestGuestRepository::storeNotesNameLoggedInUser()
{
    const QByteArray saved = qgetenv("USERNAME");
    qputenv("USERNAME", "pcuser");
    HouseSession context;
    // The session links the store to the user manager, which is how a note added through the store
    // learns who is logged in.
    context.setModel(std::make_shared<DataStore>());
    DataStore &store = *context.model();
    GuestNote note;
    note.guest_id = 1;
    store.guestService().addGuestNote(note);
    QCOMPARE(note.author, QStringLiteral("pcuser")); // nobody logged in

    // The users file outlives a run of the test; reuse the account then.
    UserManager &users = context.users();
    if (!users.userByName(QStringLiteral("rezeption"))) {
        User user;
        user.username = QStringLiteral("rezeption");
        user.displayName = QStringLiteral("Rita Rezeption");
        QVERIFY(users.createUser(user, QStringLiteral("Geheim-1234")));
    }
    // Makes the account current without a password. From here an empty author becomes the user
    // name, not the display name and not USERNAME.
    users.setCurrentUserId(users.userByName(QStringLiteral("rezeption"))->id);
    GuestNote second;
    second.guest_id = 1;
    store.guestService().addGuestNote(second);
    QCOMPARE(second.author, QStringLiteral("rezeption"));
    QCOMPARE(store.guestService().guestNotes(1).last().author, QStringLiteral("rezeption"));

    GuestNote signedNote;
    // An author that is already filled in wins over the logged-in user.
    signedNote.author = QStringLiteral("Chef");
    store.guestService().addGuestNote(signedNote);
    QCOMPARE(signedNote.author, QStringLiteral("Chef"));
    if (saved.isEmpty())
        qunsetenv("USERNAME");
    else
        qputenv("USERNAME", saved);
}

void TestGuestRepository::storeMergeMovesBookingsOfGuest()
{
    DataStore store;
    Guest keep;
    keep.last_name = QStringLiteral("Bleibt");
    Guest gone;
    gone.last_name = QStringLiteral("Geht");
    // Adding writes the ids into keep and gone, so both must be stored before the booking and the
    // group can refer to gone.id.
    store.guestService().addGuest(keep);
    store.guestService().addGuest(gone);
    Booking booking;
    booking.guest_id = gone.id;
    booking.start_date = QDateTime(QDate(2025, 8, 1), QTime(15, 0));
    booking.end_date = booking.start_date.addDays(2);
    store.bookingService().addBooking(booking);
    BookingGroup group;
    group.contact_guest_id = gone.id;
    store.records().saveBookingGroup(group);
    // Fill the booking indexes before the merge.
    QCOMPARE(store.bookingService().bookingsForGuest(gone.id).size(), 1);

    // The first id stays, the second is merged into it and disappears. Its bookings and its role
    // as group contact pass to the first, and the indexes filled above must follow.
    QVERIFY(store.guestService().mergeGuests(keep.id, gone.id));
    QVERIFY(store.bookingService().bookingsForGuest(gone.id).isEmpty());
    QCOMPARE(store.bookingService().bookingsForGuest(keep.id).size(), 1);
    QCOMPARE(store.records().bookingGroupById(group.id)->contact_guest_id, keep.id);
    QCOMPARE(store.guestCount(), 1);
    // The second guest is gone by now, so repeating the merge is refused.
    QVERIFY(!store.guestService().mergeGuests(keep.id, gone.id));
}

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included here;
// without it the meta-object would be missing at link time.
QUELMONT_TEST_GUILESS_MAIN(TestGuestRepository)
#include "TestGuestRepository.moc"
