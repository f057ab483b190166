/*
 * Tests the guest groups and the birthday lists of GuestRepository on containers that a
 * GuestRepositoryFixture exposes. Tests that need a repository build their own fixture, so no
 * group, guest or cached list carries over. The group tests rebuild the system groups, find their
 * ids by name and ask guestsInGroup who belongs. The birthday tests first pin daysUntilBirthday to
 * fixed dates and then use it as the yardstick for upcomingBirthdays. The last two tests cover the
 * cache behind that list: which changes drop it, and whether parallel readers get right answers.
 */
#include "guestrepositoryfixture.h"
#include "model/guestservice.h"
#include "support/testmain.h"

#include <QtConcurrent>
#include <QTest>

namespace {

// Finds a system group's id by name, since a rebuild gives the groups new ids. A custom group of
// the same name is passed over. Returns 0 when nothing matches.
int systemGroupId(const GuestRepositoryFixture &f, const QString &name)
{
    for (const GuestGroup &group : f.groups) {
        if (group.type == QLatin1String("system") && group.name == name)
            return group.id;
    }
    return 0;
}

// Keeps the order of the guests, so comparing the result checks the sorting as well as the
// members.
QStringList lastNames(const QList<Guest> &guests)
{
    QStringList names;
    for (const Guest &guest : guests)
        names << guest.last_name;
    return names;
}

} // namespace

class TestGuestGroups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rebuildKeepsCustomGroups();
    void systemGroupsRefuseDeleteAndMembers();
    void customMemberships();
    void systemRules_data();
    void systemRules();
    void daysUntilBirthday_data();
    void daysUntilBirthday();
    void upcomingBirthdays();
    void upcomingBirthdaysCountAsDaysUntilBirthday_data();
    void upcomingBirthdaysCountAsDaysUntilBirthday();
    void birthdayCacheDroppedByChanges();
    void birthdayCacheUnderConcurrentReaders();
};

void TestGuestGroups::initTestCase()
{
    // Sends QStandardPaths to its test locations, so that paths looked up through it stay out of
    // the user's own data.
    QStandardPaths::setTestModeEnabled(true);
}

void TestGuestGroups::rebuildKeepsCustomGroups()
{
    GuestRepositoryFixture f;
    GuestGroup custom;
    custom.name = QStringLiteral("Wanderer");
    custom.type = QStringLiteral("custom");
    // The call fills in custom.id, which the membership below needs.
    f.repo.addGuestGroup(custom);
    GuestGroup second = custom;
    f.repo.addGuestGroup(second);
    const int guest = f.addGuest("A", "B");
    f.repo.addGuestToGroup(guest, custom.id);

    f.repo.rebuildSystemGuestGroups();
    QCOMPARE(f.groups.size(), 15);
    // Listed in the order of sort_order: "Alle" must carry 0 and "Zustimmung Gästekarte" 12.
    // Together with the two custom groups these 13 make the 15 above.
    const QStringList expected = {
        "Alle", "E-Mail", "Firmen", "Geburtstagserinnerung", "Gesperrt", "Hauptkontakt",
        "Int. Interessenten", "Privat", "Stammgast", "Zugehörig",
        "Zustimmung Bewertungsmanage", "Zustimmung Werbemailings", "Zustimmung Gästekarte"};
    QList<int> firstIds;
    int position = 0;
    for (const GuestGroup &group : std::as_const(f.groups)) {
        if (group.type != QLatin1String("system"))
            continue;
        QCOMPARE(group.name, expected.at(position));
        QCOMPARE(group.sort_order, position);
        QVERIFY(group.created_at.isValid());
        QVERIFY(group.icon.isEmpty());
        firstIds << group.id;
        ++position;
    }
    QCOMPARE(position, 13);
    QCOMPARE(QStringLiteral("Zustimmung Bewertungsmanage").size(), 27);

    // A second rebuild replaces the system groups instead of adding to them: the count stays at 15
    // and none of the first ids comes back. An id kept from before a rebuild is therefore stale.
    f.repo.rebuildSystemGuestGroups();
    QCOMPARE(f.groups.size(), 15);
    for (const GuestGroup &group : std::as_const(f.groups)) {
        if (group.type == QLatin1String("system"))
            QVERIFY(!firstIds.contains(group.id));
    }
    // The membership in the custom group has outlived both rebuilds.
    QCOMPARE(f.memberships.size(), 1);
}

void TestGuestGroups::systemGroupsRefuseDeleteAndMembers()
{
    GuestRepositoryFixture f;
    f.repo.rebuildSystemGuestGroups();
    const int guest = f.addGuest("A", "B");
    const int alle = systemGroupId(f, "Alle");
    QVERIFY(!f.repo.deleteGuestGroup(alle));
    QVERIFY(f.repo.guestGroupById(alle));
    QVERIFY(!f.repo.addGuestToGroup(guest, alle));
    QVERIFY(f.memberships.isEmpty());
    QVERIFY(!f.repo.removeGuestFromGroup(guest, alle));
    // An unknown id is refused with false, just like a protected group.
    QVERIFY(!f.repo.deleteGuestGroup(12345));

    // Renamed system groups keep their protection but lose their rule.
    GuestGroup renamed = *f.repo.guestGroupById(alle);
    renamed.name = QStringLiteral("Alle Gäste");
    QVERIFY(f.repo.updateGuestGroup(renamed));
    // The stored guest would be listed under "Alle". The empty list shows that the rule hangs on
    // the group's name, while the protection does not.
    QVERIFY(f.repo.guestsInGroup(alle, {}).isEmpty());
}

void TestGuestGroups::customMemberships()
{
    GuestRepositoryFixture f;
    const int a = f.addGuest("A", "Erster");
    const int b = f.addGuest("B", "Zweiter");
    GuestGroup group;
    group.type = QStringLiteral("custom");
    const int g = f.repo.addGuestGroup(group);

    QVERIFY(f.repo.addGuestToGroup(b, g));
    // Adding the same pair again reports success but stores nothing, so three calls leave two
    // memberships.
    QVERIFY(f.repo.addGuestToGroup(b, g));
    QVERIFY(f.repo.addGuestToGroup(a, g));
    QCOMPARE(f.memberships.size(), 2);
    // Guest b joined first, yet a's entry leads: the map is sorted by key, not by the time of
    // joining.
    QCOMPARE(f.memberships.firstKey(), GuestGroupMembership(a, g));
    QCOMPARE(lastNames(f.repo.guestsInGroup(g, {})), QStringList({"Erster", "Zweiter"}));
    QVERIFY(!f.repo.addGuestToGroup(999, g));
    QVERIFY(!f.repo.addGuestToGroup(a, 999));

    QVERIFY(f.repo.removeGuestFromGroup(a, g));
    QVERIFY(!f.repo.removeGuestFromGroup(a, g));
    QCOMPARE(lastNames(f.repo.guestsInGroup(g, {})), QStringList({"Zweiter"}));

    // A membership under an id without a group record still lists.
    f.memberships.insert(GuestGroupMembership(a, 500), true);
    QCOMPARE(lastNames(f.repo.guestsInGroup(500, {})), QStringList({"Erster"}));

    QVERIFY(f.repo.deleteGuestGroup(g));
    // Deleting the group took Zweiter's membership with it. The one left is the entry put in by
    // hand under id 500.
    QCOMPARE(f.memberships.size(), 1);
    QVERIFY(!f.repo.guestGroupById(g));
}

// Each row pairs a system group with the last names it must list, in the order in which
// systemRules adds the guests. A guest may be in several groups: Treu is in "Alle", "Privat",
// "Geburtstagserinnerung" and "Stammgast".
void TestGuestGroups::systemRules_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("members");

    QTest::newRow("Alle") << "Alle" << QStringList{"Privat", "Firma", "Treu", "Kontakt"};
    QTest::newRow("E-Mail") << "E-Mail" << QStringList{"Privat"};
    QTest::newRow("Firmen") << "Firmen" << QStringList{"Firma"};
    QTest::newRow("Privat") << "Privat" << QStringList{"Privat", "Treu", "Kontakt"};
    QTest::newRow("Geburtstag") << "Geburtstagserinnerung" << QStringList{"Treu"};
    // Treu has three bookings and Privat two, so the rule must let 3 in and keep 2 out.
    QTest::newRow("Stammgast") << "Stammgast" << QStringList{"Treu"};
    // This one depends on the booking groups handed to guestsInGroup, where Kontakt is the
    // contact, not on a field of the guest.
    QTest::newRow("Hauptkontakt") << "Hauptkontakt" << QStringList{"Kontakt"};
    QTest::newRow("Bewertung") << "Zustimmung Bewertungsmanage" << QStringList{"Firma"};
    QTest::newRow("Werbung") << "Zustimmung Werbemailings" << QStringList{"Privat"};
    QTest::newRow("Gästekarte") << "Zustimmung Gästekarte" << QStringList{"Kontakt"};
    // None of the four guests is set up for this group or the next, so both must exist and be
    // empty.
    QTest::newRow("Gesperrt") << "Gesperrt" << QStringList{};
    QTest::newRow("Zugehörig") << "Zugehörig" << QStringList{};
}

void TestGuestGroups::systemRules()
{
    QFETCH(QString, group);
    QFETCH(QStringList, members);

    GuestRepositoryFixture f;
    f.repo.rebuildSystemGuestGroups();
    Guest privat;
    privat.last_name = QStringLiteral("Privat");
    privat.email = QStringLiteral("p@x.de");
    privat.consent_marketing = true;
    privat.booking_count = 2;
    Guest firma;
    firma.last_name = QStringLiteral("Firma");
    firma.is_company = true;
    firma.consent_evaluation = true;
    Guest treu;
    treu.last_name = QStringLiteral("Treu");
    treu.booking_count = 3;
    treu.birthday = QDate(1970, 5, 5);
    Guest kontakt;
    kontakt.last_name = QStringLiteral("Kontakt");
    kontakt.consent_guest_card = true;
    // Goes through pointers so that the new ids land in the variables themselves; kontakt.id is
    // read right after.
    for (Guest *g : {&privat, &firma, &treu, &kontakt})
        f.repo.addGuest(*g);
    QList<BookingGroup> bookingGroups(1);
    bookingGroups[0].contact_guest_id = kontakt.id;

    const int id = systemGroupId(f, group);
    // Without this check a missing group could pass for an empty one in the rows that expect no
    // members.
    QVERIFY(id > 0);
    QCOMPARE(lastNames(f.repo.guestsInGroup(id, bookingGroups)), members);
}

void TestGuestGroups::daysUntilBirthday_data()
{
    QTest::addColumn<QDate>("birthday");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("days");

    const QDate march10(2025, 3, 10);
    QTest::newRow("today") << QDate(1980, 3, 10) << march10 << 0;
    // The birthday has just passed, so the count runs to 9 March 2026: 365 - 1 = 364. In the next
    // row the way to 9 March 2028 crosses 29 February, which adds a day.
    QTest::newRow("yesterday") << QDate(1980, 3, 9) << march10 << 364;
    QTest::newRow("yesterday, leap day ahead") << QDate(1980, 3, 9) << QDate(2027, 3, 10) << 365;
    QTest::newRow("in ten days") << QDate(1980, 3, 20) << march10 << 10;
    // Six days to 31 December and two more to 2 January make 8.
    QTest::newRow("over new year") << QDate(1990, 1, 2) << QDate(2025, 12, 25) << 8;
    QTest::newRow("invalid") << QDate() << march10 << -1;
    // 29 February: in common years on 28 February.
    QTest::newRow("leap day, common year, before") << QDate(1992, 2, 29) << QDate(2025, 2, 20) << 8;
    QTest::newRow("leap day, common year, on 28th")
        << QDate(1992, 2, 29) << QDate(2025, 2, 28) << 0;
    // Already kept on 28 February 2025, so the next one is 28 February 2026, 364 days on.
    QTest::newRow("leap day, common year, after")
        << QDate(1992, 2, 29) << QDate(2025, 3, 1) << 364;
    QTest::newRow("leap day, leap year") << QDate(1992, 2, 29) << QDate(2028, 2, 28) << 1;
    // 2028 has a 29 February, so the count runs to that day and not to the 28th.
    QTest::newRow("leap day, next year is leap")
        << QDate(1992, 2, 29) << QDate(2027, 3, 1) << 365;
}

void TestGuestGroups::daysUntilBirthday()
{
    QFETCH(QDate, birthday);
    QFETCH(QDate, today);
    QFETCH(int, days);
    QCOMPARE(GuestRepository::daysUntilBirthday(birthday, today), days);
    // Zero days and "today" must mean the same; an invalid birthday, at -1, must not count as
    // today.
    QCOMPARE(GuestRepository::isBirthdayToday(birthday, today), days == 0);
}

void TestGuestGroups::upcomingBirthdays()
{
    GuestRepositoryFixture f;
    const QDate today(2025, 12, 25);
    const auto add = [&f](const QString &name, const QDate &birthday) {
        Guest g;
        g.last_name = name;
        g.birthday = birthday;
        f.repo.addGuest(g);
    };
    add("Januar", QDate(1990, 1, 2));
    add("Heute", QDate(1985, 12, 25));
    // Has no birthday and must stay out, although its -1 days would pass a plain "at most 10"
    // check.
    add("Ohne", QDate());
    add("Morgen", QDate(2000, 12, 26));
    add("Fern", QDate(2000, 6, 1));

    QCOMPARE(lastNames(f.repo.upcomingBirthdays(0, today)), QStringList({"Heute"}));
    // Sorted by days left (0, 1 and 8), not by the order of adding, in which Januar came first.
    // Fern is 158 days away.
    QCOMPARE(lastNames(f.repo.upcomingBirthdays(10, today)),
             QStringList({"Heute", "Morgen", "Januar"}));
    QVERIFY(f.repo.upcomingBirthdays(-1, today).isEmpty());
    // Narrower asks after a wider one are answered from it.
    QCOMPARE(lastNames(f.repo.upcomingBirthdays(0, today)), QStringList({"Heute"}));
    QCOMPARE(lastNames(f.repo.upcomingBirthdays(1, today)), QStringList({"Heute", "Morgen"}));

    // Leap-day guests are reminded on 28 February in common years.
    add("Schalttag", QDate(1996, 2, 29));
    QCOMPARE(lastNames(f.repo.upcomingBirthdays(0, QDate(2025, 2, 28))),
             QStringList({"Schalttag"}));
    QVERIFY(f.repo.upcomingBirthdays(0, QDate(2025, 3, 1)).isEmpty());
}

void TestGuestGroups::upcomingBirthdaysCountAsDaysUntilBirthday_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("days");
    // Gives five names: 27 February at 0 days, the 28th and 29th both at 1, then 1 March at 2 and
    // 2 March at 3.
    QTest::newRow("common year, leap day ahead") << QDate(2025, 2, 27) << 3;
    QTest::newRow("common year, on 28 February") << QDate(2025, 2, 28) << 0;
    QTest::newRow("leap year, on 28 February") << QDate(2024, 2, 28) << 1;
    QTest::newRow("leap day") << QDate(2024, 2, 29) << 0;
    QTest::newRow("over the new year") << QDate(2025, 12, 30) << 7;
    QTest::newRow("into a leap year") << QDate(2027, 3, 2) << 366;
    // Even over 1000 days each guest is listed once, at the next birthday only.
    QTest::newRow("a whole year and more") << QDate(2026, 6, 15) << 1000;
}

// Every day of a leap year as a birthday: the list holds exactly those
// daysUntilBirthday puts within the days, nearest first.
void TestGuestGroups::upcomingBirthdaysCountAsDaysUntilBirthday()
{
    QFETCH(QDate, today);
    QFETCH(int, days);
    GuestRepositoryFixture f;
    QList<QPair<int, QString>> expected;
    for (QDate birthday(1996, 1, 1); birthday.year() == 1996; birthday = birthday.addDays(1)) {
        Guest g;
        g.last_name = birthday.toString(Qt::ISODate);
        g.birthday = birthday;
        f.repo.addGuest(g);
        const int d = GuestRepository::daysUntilBirthday(birthday, today);
        // No lower bound is needed: these birthdays are all valid, so d is never -1.
        if (d <= days)
            expected.append({d, g.last_name});
    }
    // Must be stable: in a common year 28 and 29 February are equally far off, and such ties keep
    // the order in which the guests were added.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList names;
    for (const auto &entry : std::as_const(expected))
        names << entry.second;
    QCOMPARE(lastNames(f.repo.upcomingBirthdays(days, today)), names);
    // The same once a wider span has been asked for first, as the
    // dashboard's week is before the calendar's today.
    f.repo.upcomingBirthdays(days + 400, today);
    QCOMPARE(lastNames(f.repo.upcomingBirthdays(days, today)), names);
}

// Each step first leaves a cached answer behind and then makes it wrong, so a cache that is not
// dropped shows up as a wrong size.
void TestGuestGroups::birthdayCacheDroppedByChanges()
{
    GuestRepositoryFixture f;
    const QDate today = QDate::currentDate();
    // Fills the cache with an empty list; without this call the addGuest below would have nothing
    // to drop.
    QVERIFY(f.repo.upcomingBirthdays(7).isEmpty());

    Guest g;
    g.last_name = QStringLiteral("Morgen");
    g.birthday = today.addDays(1).addYears(-30);
    f.repo.addGuest(g);
    QCOMPARE(f.repo.upcomingBirthdays(7).size(), 1);

    g.birthday = today.addDays(20).addYears(-30);
    f.repo.updateGuest(g);
    QVERIFY(f.repo.upcomingBirthdays(7).isEmpty());

    // A change behind the repository's back is not seen until invalidated.
    f.guests[0].birthday = today.addYears(-30);
    QVERIFY(f.repo.upcomingBirthdays(7).isEmpty());
    f.repo.invalidateBirthdayCache();
    QCOMPARE(f.repo.upcomingBirthdays(7).size(), 1);

    f.repo.deleteGuest(g.id);
    QVERIFY(f.repo.upcomingBirthdays(7).isEmpty());

    // A new day gives a fresh list even for the same day count.
    Guest h;
    h.birthday = QDate(1990, 7, 1);
    f.repo.addGuest(h);
    QCOMPARE(f.repo.upcomingBirthdays(0, QDate(2025, 6, 30)).size(), 0);
    QCOMPARE(f.repo.upcomingBirthdays(0, QDate(2025, 7, 1)).size(), 1);
}

void TestGuestGroups::birthdayCacheUnderConcurrentReaders()
{
    GuestRepositoryFixture f;
    const QDate today(2025, 3, 10);
    // Appended straight to the list, which is fine only because no birthday list has been asked
    // for yet. The birthdays cover 300 days in a row from 1 January, one guest a day.
    for (int i = 0; i < 300; ++i) {
        Guest g;
        g.id = i + 1;
        g.birthday = QDate(1980, 1, 1).addDays(i);
        f.guests.append(g);
    }
    const int expected = f.repo.upcomingBirthdays(30, today).size();
    QVERIFY(expected > 0);

    // Readers holding the model's read lock share the cache; alternating day
    // counts make them refill it against each other.
    QList<int> counts(64);
    std::iota(counts.begin(), counts.end(), 0);
    // The results come back in the order of counts, so sizes.at(i) belongs to call i. Odd calls
    // ask for 30 days and find 31 guests (10 March to 9 April); even calls ask for 5, find 6 and
    // return 1006. The call blocks until all readers are done, so capturing f by reference is
    // sound.
    const QList<int> sizes = QtConcurrent::blockingMapped(counts, [&f, today](int i) {
        return int(f.repo.upcomingBirthdays(i % 2 ? 30 : 5, today).size()) + (i % 2 ? 0 : 1000);
    });
    const int small = f.repo.upcomingBirthdays(5, today).size();
    for (int i = 0; i < sizes.size(); ++i)
        QCOMPARE(sizes.at(i), i % 2 ? expected : small + 1000);
}

QUELMONT_TEST_GUILESS_MAIN(TestGuestGroups)
#include "TestGuestGroups.moc"
