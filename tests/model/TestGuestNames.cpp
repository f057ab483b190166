/*
 * Tests how guests are named, recognised as duplicates and merged. The name forms and the
 * duplicate rule are checked on plain Guest values, the look-up and the merge on the containers of
 * a GuestRepositoryFixture. Three views of a duplicate have to agree: isDuplicateOf compares two
 * guests, duplicateKeys gives the texts they can share, and RecordKeys gives the hashes of a
 * guest. The tests tie these together pair by pair, then hold findDuplicateGuests against a full
 * walk through thousands of random changes.
 */
#include "guestrepositoryfixture.h"
#include "model/guestservice.h"
#include "support/testmain.h"

#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

namespace {

// The company flag and the company name are separate arguments, so that a row can set one without
// the other.
Guest makeGuest(const QString &first, const QString &last, bool company = false,
                const QString &companyName = QString(), const QString &email = QString())
{
    Guest g = Fixtures::namedGuest(first, last);
    g.is_company = company;
    g.company_name = companyName;
    g.email = email;
    return g;
}

// True when the two guests have the same key for names, e-mail or company. An empty key means
// there is nothing to compare, so two empty ones do not count; otherwise all guests without an
// e-mail would be alike.
bool shareAKey(const Guest &a, const Guest &b)
{
    const Guest::DuplicateKeys x = a.duplicateKeys();
    const Guest::DuplicateKeys y = b.duplicateKeys();
    return (!x.names.isEmpty() && x.names == y.names) || (!x.email.isEmpty() && x.email == y.email)
           || (!x.company.isEmpty() && x.company == y.company);
}

// Gathers the hashes of a and looks for any of b's among them. Different texts can have the same
// hash, so true does not prove a duplicate. Only the other direction is a rule: duplicates must
// share a hash, or a look-up by hash would miss them.
bool shareAHash(const Guest &a, const Guest &b)
{
    QSet<int> hashes;
    RecordKeys<Guest>::of(a, [&hashes](int hash) { hashes.insert(hash); });
    bool shared = false;
    RecordKeys<Guest>::of(b, [&](int hash) { shared = shared || hashes.contains(hash); });
    return shared;
}

// Keeps the order, so comparing two results also checks that the guests come in the same sequence.
QList<int> idsOf(const QList<Guest> &guests)
{
    QList<int> ids;
    for (const Guest &guest : guests)
        ids.append(guest.id);
    return ids;
}

} // namespace

class TestGuestNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nameForms_data();
    void nameForms();
    void duplicates_data();
    void duplicates();
    void findDuplicatesLeavesOutGivenId();
    void keysFoldAsTheComparisonDoes();
    void findDuplicatesFollowsEveryChange();
    void mergeMovesEveryReference();
    void mergeRefusals_data();
    void mergeRefusals();
};

void TestGuestNames::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestGuestNames::nameForms_data()
{
    QTest::addColumn<Guest>("guest");
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QString>("displayName");

    QTest::newRow("private") << makeGuest("Anna", "Berg") << "Anna Berg" << "Berg, Anna";
    // The two forms part here: the full name is the company's, while the display name stays with
    // the contact person.
    QTest::newRow("company with contact")
        << makeGuest("Eva", "Kurz", true, "Alpen GmbH") << "Alpen GmbH" << "Kurz, Eva";
    QTest::newRow("company without contact")
        << makeGuest("", "", true, "Alpen GmbH") << "Alpen GmbH" << "Alpen GmbH";
    QTest::newRow("company flag, no company name")
        << makeGuest("Eva", "Kurz", true) << "Eva Kurz" << "Kurz, Eva";
    QTest::newRow("private with company name")
        << makeGuest("Eva", "Kurz", false, "Alpen GmbH") << "Eva Kurz" << "Kurz, Eva";
    // Without the flag the full name ignores the company name and ends at "Unbekannt"; the display
    // name still falls back on it.
    QTest::newRow("private, only company name")
        << makeGuest("", "", false, "Alpen GmbH") << "Unbekannt" << "Alpen GmbH";
    QTest::newRow("only first name") << makeGuest("Eva", "") << "Eva" << "Eva";
    QTest::newRow("only last name") << makeGuest("", "Kurz") << "Kurz" << "Kurz";
    QTest::newRow("nothing") << Guest() << "Unbekannt" << "Unbekannt";
    // Nothing is trimmed: the blank first name and the separator add up to two blanks, in front of
    // "Kurz" or after "Kurz,".
    QTest::newRow("blanks are names") << makeGuest(" ", "Kurz") << "  Kurz" << "Kurz,  ";
}

void TestGuestNames::nameForms()
{
    QFETCH(Guest, guest);
    QFETCH(QString, fullName);
    QFETCH(QString, displayName);
    QCOMPARE(guestFullName(guest), fullName);
    QCOMPARE(guestDisplayName(guest), displayName);
}

// Each row gives two guests and the expected answer of the loose and the strict rule. For the
// loose rule one match in names, e-mail or company is enough; the only row that passes the strict
// one matches in both names and e-mail.
void TestGuestNames::duplicates_data()
{
    QTest::addColumn<Guest>("a");
    QTest::addColumn<Guest>("b");
    QTest::addColumn<bool>("loose");
    QTest::addColumn<bool>("strict");

    QTest::newRow("names differ in case, e-mails differ")
        << makeGuest("Anna", "Berg", false, "", "a@x.de")
        << makeGuest("ANNA", "berg", false, "", "b@x.de") << true << false;
    QTest::newRow("names and e-mail match")
        << makeGuest("Anna", "Berg", false, "", "A@X.de")
        << makeGuest("anna", "Berg", false, "", "a@x.DE") << true << true;
    QTest::newRow("no names, e-mail in other case")
        << makeGuest("", "", false, "", "Info@Hof.at")
        << makeGuest("", "", false, "", "info@hof.at") << true << false;
    QTest::newRow("companies alike, both flagged")
        << makeGuest("Eva", "Kurz", true, "Alpen GmbH", "e@a.at")
        << makeGuest("Max", "Lang", true, "alpen gmbh", "m@a.at") << true << false;
    // The company counts only when both guests are flagged, so equal company names do not help
    // here.
    QTest::newRow("companies alike, one not flagged")
        << makeGuest("Eva", "Kurz", true, "Alpen GmbH", "e@a.at")
        << makeGuest("Max", "Lang", false, "Alpen GmbH", "m@a.at") << false << false;
    // A last name alone is not enough: without a first name the names are not compared.
    QTest::newRow("empty names never match")
        << makeGuest("", "Berg") << makeGuest("", "Berg") << false << false;
    QTest::newRow("no trimming") << makeGuest("Anna", "Berg ") << makeGuest("Anna", "Berg")
                                 << false << false;
    QTest::newRow("accents count") << makeGuest("Zoe", "Müller") << makeGuest("Zoe", "Muller")
                                   << false << false;
    QTest::newRow("umlaut case folds") << makeGuest("Zoe", "Müller")
                                       << makeGuest("ZOE", "MÜLLER") << true << false;
    // Same id, not 0: this is one guest compared with itself, which is no duplicate although all
    // its texts match.
    Guest self = makeGuest("Anna", "Berg", false, "", "a@x.de");
    self.id = 5;
    QTest::newRow("same stored guest") << self << self << false << false;
}

void TestGuestNames::duplicates()
{
    QFETCH(Guest, a);
    QFETCH(Guest, b);
    QFETCH(bool, loose);
    QFETCH(bool, strict);
    QCOMPARE(a.isDuplicateOf(b, false), loose);
    QCOMPARE(a.isDuplicateOf(b, true), strict);
    // The rule must not depend on which guest asks.
    QCOMPARE(b.isDuplicateOf(a, false), loose);
    // The keys the look-up goes by say the same as the loose rule.
    if (a.id == 0 || a.id != b.id) {
        QCOMPARE(shareAKey(a, b), loose);
        // Not checked the other way round, since unlike guests may share a hash by chance.
        if (loose)
            QVERIFY(shareAHash(a, b));
    }
}

void TestGuestNames::findDuplicatesLeavesOutGivenId()
{
    GuestRepositoryFixture f;
    const int first = f.addGuest("Anna", "Berg");
    f.addGuest("Otto", "Wald");
    const int third = f.addGuest("anna", "BERG");

    Guest probe = makeGuest("Anna", "Berg");
    // An id of 0 leaves nobody out, so both spellings of Anna Berg are found, in the order of the
    // list.
    QList<Guest> found = f.repo.findDuplicateGuests(probe, 0, false);
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(0).id, first);
    QCOMPARE(found.at(1).id, third);

    // The guest window leaves out the guest being saved.
    probe.id = first;
    found = f.repo.findDuplicateGuests(probe, first, false);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().id, third);
    // The strict rule finds nobody: the probe has no e-mail, and matching names alone do not
    // satisfy it.
    QVERIFY(f.repo.findDuplicateGuests(probe, 0, true).isEmpty());
}

void TestGuestNames::keysFoldAsTheComparisonDoes()
{
    // Every code point against its upper, lower, title and folded forms:
    // what the comparison calls equal, the keys fold alike.
    Guest a = makeGuest("Anna", "");
    Guest b = makeGuest("Anna", "");
    int pairs = 0;
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        // Surrogates are halves of a UTF-16 pair and no characters of their own.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        a.last_name = QString::fromUcs4(&c, 1);
        // For "a" the upper and title forms are both "A" and count as two pairs; its lower and
        // folded forms are "a" itself and are skipped.
        for (const char32_t other : {QChar::toUpper(c), QChar::toLower(c), QChar::toTitleCase(c),
                                     QChar::toCaseFolded(c)}) {
            if (other == c)
                continue;
            b.last_name = QString::fromUcs4(&other, 1);
            // The first names are equal, so the last name alone decides. Forms the comparison
            // tells apart are no concern of the keys here.
            if (a.isDuplicateOf(b, false)) {
                ++pairs;
                QVERIFY2(shareAKey(a, b) && shareAHash(a, b), qPrintable(QString::number(uint(c), 16)));
            }
        }
    }
    // Guards against a loop that passes because it hardly compared anything.
    QVERIFY(pairs > 2000);
}

void TestGuestNames::findDuplicatesFollowsEveryChange()
{
    // Adds, edits, removals and merges over several chunks of the list; each
    // look-up must find what a walk over every guest finds.
    GuestRepositoryFixture f;
    f.repo.setAudit(nullptr); // thousands of changes would crowd out the later tests' entries
    RecordList<Booking> bookings;
    // A fixed seed gives the same series of draws in each run, so that a failure can be repeated.
    QRandomGenerator random(29);
    // Spellings that differ only in case, or in "ß" against "ss", so that draws often come close
    // without being the same text.
    const QStringList lasts{"Müller", "MÜLLER", "müller", "Groß", "GROSS", "Weiß", "weiss", "Şahin", "Öztürk", "Berg"};
    const QStringList firsts{"Anna", "ANNA", "Jörg", "jörg", "Zoë", ""};
    const QStringList mails{"", "", "a@x.de", "A@X.DE", "jörg@straße.de", "JÖRG@STRASSE.DE"};
    const QStringList firms{"", "Acme", "ACME", "Bäckerei Groß"};
    const auto randomGuest = [&] {
        // Numbered variants spread the keys over the chunks, so that a
        // look-up reads only some of them.
        const QString number = QString::number(random.bounded(40));
        const QString mail = mails.at(random.bounded(int(mails.size())));
        // An empty e-mail stays empty, as the bare number would make strangers match. An empty
        // firm does become the bare number, so two flagged guests may match on "17" alone.
        return makeGuest(firsts.at(random.bounded(int(firsts.size()))),
                         lasts.at(random.bounded(int(lasts.size()))) + number, random.bounded(3) == 0,
                         firms.at(random.bounded(int(firms.size()))) + number, mail.isEmpty() ? mail : number + mail);
    };
    QList<int> ids;
    int touched = 0; // the guest added or edited last
    for (int step = 0; step < 3000; ++step) {
        // Out of ten draws four add, two edit, one deletes, one merges and two look up. With fewer
        // than two guests it always adds, so the picks from ids below never meet an empty list.
        const int op = random.bounded(10);
        if (op < 4 || ids.size() < 2) {
            Guest guest = randomGuest();
            ids.append(f.repo.addGuest(guest));
            touched = ids.last();
        } else if (op < 6) {
            Guest changed = *std::as_const(f.guests).findId(ids.at(random.bounded(int(ids.size()))));
            const Guest drawn = randomGuest();
            changed.first_name = drawn.first_name;
            changed.last_name = drawn.last_name;
            changed.email = drawn.email;
            changed.is_company = drawn.is_company;
            changed.company_name = drawn.company_name;
            QVERIFY(f.repo.updateGuest(changed));
            touched = changed.id;
        } else if (op == 6) {
            // takeAt drops the id from ids as well, which must list just the guests still stored.
            QVERIFY(f.repo.deleteGuest(ids.takeAt(random.bounded(int(ids.size())))));
        } else if (op == 7) {
            const int keep = ids.at(random.bounded(int(ids.size())));
            const int gone = ids.at(random.bounded(int(ids.size())));
            // Both draws may hit the same guest, and merging a guest into itself is refused.
            if (keep != gone) {
                QVERIFY(f.repo.mergeGuests(keep, gone, bookings, nullptr));
                ids.removeOne(gone);
            }
        } else {
            // Half the time the last edited guest's texts: a stale hash
            // would miss it.
            Guest probe = randomGuest();
            // (Read without writing, which would mark its chunk.)
            const Guest *last = std::as_const(f.guests).findId(touched);
            // last is null once that guest has been deleted or merged away.
            if (random.bounded(2) && last) {
                probe = *last;
                // With its own id the probe would count as the stored guest itself and not be
                // found.
                probe.id = 0;
            }
            const int exclude = random.bounded(2) ? ids.at(random.bounded(int(ids.size()))) : 0;
            // The walk is the plain definition of the result: every stored guest but the excluded
            // one, tested with isDuplicateOf. The look-up must give the same ids in the same
            // order.
            for (const bool strict : {false, true}) {
                QList<Guest> walked;
                for (const Guest &stored : f.guests) {
                    if ((exclude == 0 || stored.id != exclude) && probe.isDuplicateOf(stored, strict))
                        walked.append(stored);
                }
                QCOMPARE(idsOf(f.repo.findDuplicateGuests(probe, exclude, strict)), idsOf(walked));
            }
        }
    }
    // With fewer chunks the run would say little about look-ups that read only some of them.
    QVERIFY(f.guests.chunkCount() > 2);
}

void TestGuestNames::mergeMovesEveryReference()
{
    GuestRepositoryFixture f;
    f.nextId = 3;
    const int keep = f.addGuest("Karl", "Bleibt"); // 3
    f.nextId = 8;
    const int gone = f.addGuest("Karl", "Doppelt"); // 8
    f.guests[0].booking_count = 2;
    f.guests[1].booking_count = 3;
    // Taken after the counts are set, as the state that the kept guest is compared with at the
    // end.
    const Guest keptBefore = f.guests.at(0);

    GuestGroup custom;
    custom.type = QStringLiteral("custom");
    const int g1 = f.repo.addGuestGroup(custom);
    const int g2 = f.repo.addGuestGroup(custom);
    f.repo.addGuestToGroup(keep, g1);
    // Both guests are in g1 and only the removed one is in g2. Moving gone's entries must not
    // double the one in g1, so three memberships become two.
    f.repo.addGuestToGroup(gone, g1);
    f.repo.addGuestToGroup(gone, g2);

    GuestCommunication c;
    c.guest_id = gone;
    f.repo.addGuestCommunication(c);
    GuestNote n;
    n.guest_id = gone;
    f.repo.addGuestNote(n);
    BookingGuest mainEntry;
    mainEntry.booking_id = 70;
    mainEntry.guest_id = gone;
    mainEntry.is_main_guest = true;
    f.repo.addBookingGuest(mainEntry);
    BookingGuest further;
    further.booking_id = 71;
    further.guest_id = gone;
    f.repo.addBookingGuest(further);

    // Bookings 70 and 72 belong to the removed guest and must move. Booking 71 belongs to guest 42
    // and must stay, although the removed guest is entered there as a further guest.
    RecordList<Booking> bookings{Booking(), Booking(), Booking()};
    bookings[0].id = 70;
    bookings[0].guest_id = gone;
    bookings[1].id = 71;
    bookings[1].guest_id = 42;
    bookings[2].id = 72;
    bookings[2].guest_id = gone;
    QList<BookingGroup> bookingGroups(2);
    bookingGroups[0].id = 70;
    bookingGroups[0].contact_guest_id = gone;
    bookingGroups[1].id = 80;
    bookingGroups[1].contact_guest_id = 42;

    // Created right before the merge, so that the entries of the set-up above do not count as new.
    AuditMarker audit;
    QVERIFY(f.repo.mergeGuests(keep, gone, bookings, &bookingGroups));

    QVERIFY(!f.repo.guestById(gone));
    QCOMPARE(f.guests.size(), 1);
    QCOMPARE(bookings.at(0).guest_id, keep);
    QCOMPARE(bookings.at(1).guest_id, 42);
    QCOMPARE(bookings.at(2).guest_id, keep);
    for (const BookingGuest &entry : std::as_const(f.bookingGuests))
        QCOMPARE(entry.guest_id, keep); // the main-guest entry as well
    QCOMPARE(f.repo.guestCommunications(keep).size(), 1);
    QCOMPARE(f.repo.guestNotes(keep).size(), 1);
    QCOMPARE(bookingGroups.at(0).contact_guest_id, keep);
    QCOMPARE(bookingGroups.at(1).contact_guest_id, 42);
    QCOMPARE(f.memberships.size(), 2);
    QVERIFY(f.memberships.contains(GuestGroupMembership(keep, g1)));
    QVERIFY(f.memberships.contains(GuestGroupMembership(keep, g2)));

    // Nothing of the removed guest is left anywhere.
    for (const GuestGroupMembership &key : f.memberships.keys())
        QVERIFY(key.guest_id != gone);
    for (const GuestNote &note : std::as_const(f.notes))
        QVERIFY(note.guest_id != gone);

    Guest kept = f.guests.first();
    QCOMPARE(kept.booking_count, 5);
    // The sum 2 + 3 = 5 is the one change expected in the record. With the old count put back, a
    // single comparison covers all other fields.
    kept.booking_count = keptBefore.booking_count;
    QCOMPARE(kept, keptBefore); // names, stamps etc. untouched

    const QList<AuditLogEntry> entries = audit.newEntries();
    // The whole merge leaves one entry, the deletion of the removed guest under its display name;
    // the moved references are not logged one by one.
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries.first().action, AuditAction::Delete);
    QCOMPARE(entries.first().entityId, gone);
    QCOMPARE(entries.first().entityName, QStringLiteral("Doppelt, Karl"));
}

// The fixture's two guests have the ids 1 and 2, so each row has at least one id that cannot be
// merged, or the same id twice.
void TestGuestNames::mergeRefusals_data()
{
    QTest::addColumn<int>("keep");
    QTest::addColumn<int>("remove");
    QTest::newRow("into itself") << 1 << 1;
    QTest::newRow("keep id 0") << 0 << 2;
    QTest::newRow("remove id 0") << 1 << 0;
    QTest::newRow("negative") << -1 << 2;
    QTest::newRow("unknown keep") << 99 << 2;
    QTest::newRow("unknown remove") << 1 << 99;
}

void TestGuestNames::mergeRefusals()
{
    QFETCH(int, keep);
    QFETCH(int, remove);
    GuestRepositoryFixture f;
    f.addGuest("A", "Eins");
    f.addGuest("B", "Zwei");
    GuestNote n;
    n.guest_id = 2;
    // The note and the booking below hang on guest 2, so a merge that gives up halfway would show
    // in them.
    f.repo.addGuestNote(n);
    RecordList<Booking> bookings{Booking()};
    bookings[0].guest_id = 2;
    const RecordList<Guest> guestsBefore = f.guests;
    const RecordList<GuestNote> notesBefore = f.notes;
    AuditMarker audit;

    // A refusal has to come before the first change: guests, notes, the booking and the audit log
    // must all be as they were.
    QVERIFY(!f.repo.mergeGuests(keep, remove, bookings));
    QCOMPARE(f.guests, guestsBefore);
    QCOMPARE(f.notes, notesBefore);
    QCOMPARE(bookings.first().guest_id, 2);
    QVERIFY(audit.newEntries().isEmpty());
}

QUELMONT_TEST_GUILESS_MAIN(TestGuestNames)
#include "TestGuestNames.moc"
