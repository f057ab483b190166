/*
 * Checks that bookings from a DataStore come out as the expected iCalendar text and files. Most
 * tests fill a House, hand its bookings to ICalExporter and compare the result with literal
 * content lines; a fixed stamp passed to buildCalendar keeps the text the same from run to run.
 * ICalCheck::unfold joins folded lines before they are compared, while byteRuleViolation looks at
 * the raw bytes. Two tests give the output to libical and to python3-icalendar, so that the format
 * is also judged by readers outside this project. The failure tests look at the disk as well as at
 * the returned error, because a failed export must leave an earlier file as it was.
 */
#include "exchange/icalexporter.h"
#include "support/testmain.h"

#include "icalcheck.h"
#include "portalhouse.h"
#include "../foundation/filesizelimit.h"

#include "fixtures/stays.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "support/testfiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <libical/ical.h>

namespace {

// Given in UTC, so it appears as 20240301T083000Z with no conversion that depends on the machine's
// zone.
const QDateTime kStamp(QDate(2024, 3, 1), QTime(8, 30), Qt::UTC);

// A house of two rooms and two guests; the notes hold every character
// that needs escaping, umlauts, an emoji and a line break.
struct House {
    // The exporters hold a pointer to this store, so a House has to outlive the exporter that is
    // built on it.
    DataStore store;
    int roomOne = 0;
    int suite = 0;
    int anna = 0;
    int bert = 0;
    QList<int> bookings; // Anna in room 1, Bert in the suite, Anna again later

    House()
    {
        // Rooms and guests come first because the stays below need their ids.
        roomOne = PortalHouse::addRoom(store, QStringLiteral("Zimmer 1"));
        suite = PortalHouse::addRoom(store, QStringLiteral("Suite Üla"));
        Guest guest = Fixtures::namedGuest(QStringLiteral("Anna"), QStringLiteral("Berg"));
        anna = store.guestService().addGuest(guest);
        guest = Fixtures::namedGuest(QStringLiteral("Bert"), QStringLiteral("Öhler"));
        bert = store.guestService().addGuest(guest);

        Booking first = Fixtures::stay(roomOne, QDate(2024, 3, 15), QDate(2024, 3, 18));
        first.guest_id = anna;
        first.adults = 2;
        first.children = 1;
        first.setPricePerNight(85.5);
        // In memory this is one backslash before d and one before "new". A backslash directly
        // before an n is the hard case: escaped wrongly, the path would be read back as a line
        // break. The CR LF has to come out as a single \n escape.
        first.notes = QStringLiteral("a,b;c\\d C:\\new\r\nzweite Zeile äöü 😀");
        // The 16th to the 20th overlaps Anna's 15th to 18th in another room. A range export over
        // Anna's dates therefore takes both stays, while an export of her booking alone must leave
        // this one out.
        Booking second = Fixtures::stay(suite, QDate(2024, 3, 16), QDate(2024, 3, 20),
                                        BookingStatus::Tentative);
        second.guest_id = bert;
        // Same room and guest as the first stay but in May, so a room export includes it and a
        // range export over March does not. Being cancelled, it also shows that the status does
        // not keep a booking out.
        Booking third = Fixtures::stay(roomOne, QDate(2024, 5, 1), QDate(2024, 5, 3),
                                       BookingStatus::Cancelled);
        third.guest_id = anna;
        // The ids are stored in the order of adding. The tests address bookings by position in
        // this list, so reordering the three stays changes what their expected rows mean.
        for (Booking *booking : {&first, &second, &third})
            bookings << store.bookingService().addBooking(*booking);
    }
};

// The unfolded lines of the first VEVENT.
QStringList firstEventLines(const QByteArray &text)
{
    // Searching the unfolded lines matters for the callers: they compare whole properties, and a
    // long DESCRIPTION would otherwise be spread over several entries.
    const QStringList lines = ICalCheck::unfold(text);
    const int begin = int(lines.indexOf(QStringLiteral("BEGIN:VEVENT")));
    const int end = int(lines.indexOf(QStringLiteral("END:VEVENT")));
    // Both marker lines are part of the result. With the seven header lines before it, an event of
    // 15 lines begins at index 7 and ends at 21, and 21 - 7 + 1 gives 15. A missing marker gives
    // an empty list, which fails the caller's comparison instead of reading out of range.
    return begin < 0 || end < begin ? QStringList() : lines.mid(begin, end - begin + 1);
}

// Collects the UID values in file order, so comparing the result with a list checks the choice of
// bookings and their order at once. The four characters cut off are "UID:".
QStringList uidsIn(const QByteArray &text)
{
    QStringList uids;
    for (const QString &line : ICalCheck::unfold(text)) {
        if (line.startsWith(QStringLiteral("UID:")))
            uids << line.mid(4);
    }
    return uids;
}

using TestSupport::readFile;

} // namespace

// Qt Test runs the private slots one by one; a slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once for each row. The tests share no store, so their
// order does not matter.
class TestICalExporter : public QObject
{
    Q_OBJECT

private slots:
    void emptyCalendarIsTheHeaderAlone();
    void eventLinesInOrder();
    void statusKeywords_data();
    void statusKeywords();
    void missingGuestAndRoomAndStamps();
    void foldsAtOctetsNeverInsideACharacter_data();
    void foldsAtOctetsNeverInsideACharacter();
    void operationsChooseTheirBookings_data();
    void operationsChooseTheirBookings();
    void failuresLeaveTheFileAlone();
    void writeErrorKeepsTheEarlierFile();
    void libicalFindsNothingMissing();
    void pythonReadsOurExport();
};

void TestICalExporter::emptyCalendarIsTheHeaderAlone()
{
    // The comparison is byte for byte, so it also fixes the CR LF after the last line. The stamp
    // is passed but leaves no trace, because DTSTAMP belongs to an event and there is none.
    DataStore store;
    const QByteArray expected = "BEGIN:VCALENDAR\r\n"
                                "VERSION:2.0\r\n"
                                "PRODID:-//Quelmont//Quelmont Booking Export//DE\r\n"
                                "CALSCALE:GREGORIAN\r\n"
                                "METHOD:PUBLISH\r\n"
                                "X-WR-CALNAME:Quelmont Buchungen\r\n"
                                "X-WR-TIMEZONE:Europe/Berlin\r\n"
                                "END:VCALENDAR\r\n";
    QCOMPARE(ICalExporter(&store).buildCalendar({}, kStamp), expected);
}

void TestICalExporter::eventLinesInOrder()
{
    House house;
    // The comma in the company name is there for the ORGANIZER line. CN is a parameter, where a
    // comma would separate two values, so the name has to be quoted; in a text value such as
    // SUMMARY the comma gets a backslash instead.
    house.store.setSettings(ModelData::SenderSettings,
                            {{QStringLiteral("company"), QStringLiteral("Hotel Seeblick, Ost")},
                             {QStringLiteral("email"), QStringLiteral("info@seeblick.example")}});
    // This is a copy. The changes below go to buildCalendar directly and leave the stored booking
    // alone.
    Booking booking = *house.store.bookingService().bookingById(house.bookings.at(0));
    // Fixed by hand so that CREATED and LAST-MODIFIED have known values. The ten seconds in the
    // second stamp show that seconds are written too: 09:45:10 becomes 094510.
    booking.created_at = QDateTime(QDate(2024, 3, 15), QTime(8, 30), Qt::UTC);
    booking.updated_at = QDateTime(QDate(2024, 3, 16), QTime(9, 45, 10), Qt::UTC);
    const QStringList lines = firstEventLines(ICalExporter(&house.store).buildCalendar({booking}, kStamp));
    // Comparing the whole list checks the order of the properties and that no further ones appear,
    // which a contains() check for single lines would miss. The price 85.5 is expected as 85.50,
    // with two decimals and a point despite the German texts.
    const QStringList expected = {
        QStringLiteral("BEGIN:VEVENT"),
        QStringLiteral("UID:Quelmont-booking-%1@quelmont.invalid").arg(booking.id),
        QStringLiteral("DTSTAMP:20240301T083000Z"),
        QStringLiteral("ORGANIZER;CN=\"Hotel Seeblick, Ost\":mailto:info@seeblick.example"),
        QStringLiteral("DTSTART;VALUE=DATE:20240315"),
        // The check-out day itself: an all-day end is exclusive.
        QStringLiteral("DTEND;VALUE=DATE:20240318"),
        QStringLiteral("SUMMARY:Berg\\, Anna - Zimmer 1 [Bestätigt]"),
        QStringLiteral("DESCRIPTION:Gast: Berg\\, Anna\\nZimmer: Zimmer 1\\nErwachsene: 2\\, Kinder: 1\\n"
                       "Preis/Nacht: 85.50\\nNotizen: a\\,b\\;c\\\\d C:\\\\new\\nzweite Zeile äöü 😀"),
        QStringLiteral("LOCATION:Zimmer 1"),
        QStringLiteral("CREATED:20240315T083000Z"),
        QStringLiteral("LAST-MODIFIED:20240316T094510Z"),
        QStringLiteral("SEQUENCE:0"),
        QStringLiteral("STATUS:CONFIRMED"),
        QStringLiteral("TRANSP:OPAQUE"),
        QStringLiteral("END:VEVENT"),
    };
    QCOMPARE(lines, expected);
    // The same booking gives the same text, UID included, in every export.
    QCOMPARE(ICalExporter(&house.store).buildCalendar({booking}, kStamp),
             ICalExporter(&house.store).buildCalendar({booking}, kStamp));
    // Entry 1 is the UID line, and mid(4) drops its "UID:". Other tests build their expected UIDs
    // with makeUid, so it is tied to the literal form here.
    QCOMPARE(ICalExporter::makeUid(booking.id), expected.at(1).mid(4));
}

// iCalendar allows an event just three STATUS keywords, so the house's eleven statuses have to
// share them. The German word in the summary keeps the difference: 3 and 4 are both CONFIRMED, yet
// they are shown as Eingecheckt and Ausgecheckt. Plain numbers are used so that a renumbered enum
// fails here.
void TestICalExporter::statusKeywords_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("keyword");
    QTest::newRow("tentative") << 0 << "Vorläufig" << "TENTATIVE";
    QTest::newRow("confirmed") << 1 << "Bestätigt" << "CONFIRMED";
    QTest::newRow("guaranteed") << 2 << "Garantiert" << "CONFIRMED";
    QTest::newRow("checked in") << 3 << "Eingecheckt" << "CONFIRMED";
    QTest::newRow("checked out") << 4 << "Ausgecheckt" << "CONFIRMED";
    QTest::newRow("no-show") << 5 << "No-Show" << "CONFIRMED";
    QTest::newRow("cancelled") << 6 << "Storniert" << "CANCELLED";
    QTest::newRow("waiting list") << 7 << "Warteliste" << "TENTATIVE";
    QTest::newRow("offer") << 8 << "Angebot" << "CONFIRMED";
    QTest::newRow("new online") << 9 << "Neu (Online)" << "CONFIRMED";
    QTest::newRow("cancelled online") << 10 << "Online storniert" << "CANCELLED";
    // A value without a status of its own falls back to the confirmed pair, so that neither the
    // summary nor the STATUS line is left empty.
    QTest::newRow("unknown value") << 42 << "Bestätigt" << "CONFIRMED";
}

void TestICalExporter::statusKeywords()
{
    QFETCH(int, status);
    QFETCH(QString, shown);
    QFETCH(QString, keyword);
    House house;
    Booking booking = *house.store.bookingService().bookingById(house.bookings.at(0));
    // Set on the copy and not through the booking service, so that even 42 reaches the exporter
    // unchanged.
    booking.status = static_cast<BookingStatus>(status);
    const ICalExportEvent event = ICalExporter(&house.store).eventFromBooking(booking);
    // The status has to close the summary, in brackets after a space, as in "... [Storniert]".
    QVERIFY2(event.summary.endsWith(QStringLiteral(" [%1]").arg(shown)), qPrintable(event.summary));
    QCOMPARE(event.status, keyword);
    // The keyword is checked a second time in the finished text, so the event structure and the
    // written line cannot drift apart.
    const QStringList lines = firstEventLines(ICalExporter(&house.store).buildCalendar({booking}, kStamp));
    QVERIFY(lines.contains(QStringLiteral("STATUS:") + keyword));
}

void TestICalExporter::missingGuestAndRoomAndStamps()
{
    // The store stays empty, so neither room 77 nor guest 99 can be found and the placeholder
    // names have to step in.
    DataStore store;
    Booking booking = Fixtures::stay(77, QDate(2024, 6, 1), 2);
    // The booking does not pass through addBooking, which would give it an id, so one is set here.
    booking.id = 5;
    booking.guest_id = 99;
    // The %1 is a trap for text built with QString::arg: if the notes were inserted before another
    // arg call, that call would replace the marker inside the guest's own text.
    booking.notes = QStringLiteral("Zeichen %1 bleiben");
    const QStringList lines = firstEventLines(ICalExporter(&store).buildCalendar({booking}, kStamp));
    QVERIFY(lines.contains(QStringLiteral("SUMMARY:Unbekannter Gast - Unbekanntes Zimmer [Bestätigt]")));
    QVERIFY(lines.contains(QStringLiteral("DESCRIPTION:Gast: Unbekannter Gast\\nZimmer: Unbekanntes Zimmer\\n"
                                          "Erwachsene: 1\\, Kinder: 0\\nPreis/Nacht: 0.00\\n"
                                          "Notizen: Zeichen %1 bleiben")));
    QVERIFY(lines.contains(QStringLiteral("LOCATION:Unbekanntes Zimmer")));
    // No sender address set up: the reserved stand-in.
    QVERIFY(lines.contains(QStringLiteral("ORGANIZER;CN=Quelmont:mailto:noreply@quelmont.invalid")));
    QVERIFY(lines.contains(QStringLiteral("SEQUENCE:0")));
    // The fixture carries no time stamps. The two lines must then be left out altogether, as a
    // date property with an empty value would not be valid iCalendar.
    for (const QString &line : lines) {
        QVERIFY2(!line.startsWith(QStringLiteral("CREATED")) && !line.startsWith(QStringLiteral("LAST-MODIFIED")),
                 qPrintable(line));
    }
    // Without a store nothing is looked up, and nothing fails.
    QCOMPARE(ICalExporter(nullptr).eventFromBooking(booking).location, QStringLiteral("Unbekanntes Zimmer"));
}

void TestICalExporter::foldsAtOctetsNeverInsideACharacter_data()
{
    QTest::addColumn<QString>("notes");
    // "DESCRIPTION:...Notizen: " puts the notes' text at a known octet; the
    // rows shift a multi-byte character across the 75th octet of a line.
    for (int shift = 0; shift < 4; ++shift) {
        // The emoji takes four octets in UTF-8, so shifts of 0 to 3 try each position it can have
        // relative to a line's limit. The other rows mix characters of two and three octets. Sixty
        // repeats give 240 and 300 octets, enough for several folds per row.
        const QString pad(shift, QLatin1Char('x'));
        QTest::newRow(qPrintable(QStringLiteral("emoji shifted %1").arg(shift)))
            << pad + QStringLiteral("😀").repeated(60);
        QTest::newRow(qPrintable(QStringLiteral("umlauts shifted %1").arg(shift)))
            << pad + QStringLiteral("ä€").repeated(60);
    }
    // With no space to break at, the folding has to go by length alone.
    QTest::newRow("no break characters") << QStringLiteral("y").repeated(300);
}

void TestICalExporter::foldsAtOctetsNeverInsideACharacter()
{
    QFETCH(QString, notes);
    House house;
    Booking booking = *house.store.bookingService().bookingById(house.bookings.at(0));
    booking.notes = notes;
    // Two checks work together here: the raw bytes must keep the line rules, and the unfolded text
    // must still hold the notes in full. Folding that dropped or doubled a character could pass
    // the first check and fail the second.
    const QByteArray text = ICalExporter(&house.store).buildCalendar({booking}, kStamp);
    const QString violation = ICalCheck::byteRuleViolation(text);
    QVERIFY2(violation.isEmpty(), qPrintable(violation));
    const QStringList lines = firstEventLines(text);
    // The notes are the last part of the description and hold nothing that needs escaping in these
    // rows, so the unfolded line has to end with exactly the given text.
    bool found = false;
    for (const QString &line : lines)
        found = found || (line.startsWith(QStringLiteral("DESCRIPTION:")) && line.endsWith(notes));
    QVERIFY2(found, "the unfolded description lost characters");
}

void TestICalExporter::operationsChooseTheirBookings_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QList<int>>("expected"); // positions in House::bookings
    QTest::newRow("all") << "all" << QList<int>{0, 1, 2};
    // The range runs from the 15th to the 18th of March. Bert's stay begins before it and ends
    // after it began, so overlapping is enough; a stay need not lie inside the range.
    QTest::newRow("range of the first stay") << "range" << QList<int>{0, 1};
    QTest::newRow("room 1") << "room" << QList<int>{0, 2};
    // The booking-detail export: not Bert's stay, which overlaps it.
    QTest::newRow("one booking") << "booking" << QList<int>{0};
}

void TestICalExporter::operationsChooseTheirBookings()
{
    QFETCH(QString, operation);
    QFETCH(QList<int>, expected);
    House house;
    const ICalExporter exporter(&house.store);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.ics"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Some content to be replaced. The finished file must begin with the calendar header, so text
    // appended to the old file would be noticed.
    old.write("an older file, longer than nothing\n");
    old.close();

    // Success has to clear the error, not just leave it alone; the old text makes the difference
    // visible.
    QString error = QStringLiteral("stale");
    bool ok = false;
    const Booking first = *house.store.bookingService().bookingById(house.bookings.at(0));
    // The last branch takes whatever name is left over, so a new row in the table needs a branch
    // of its own here.
    if (operation == QLatin1String("all"))
        ok = exporter.exportAll(path, &error);
    else if (operation == QLatin1String("range"))
        ok = exporter.exportRange(first.start_date, first.end_date, path, &error);
    else if (operation == QLatin1String("room"))
        ok = exporter.exportRoom(house.roomOne, path, &error);
    else
        ok = exporter.exportBooking(first.id, path, &error);
    QVERIFY2(ok, qPrintable(error));
    QVERIFY(error.isEmpty());

    const QByteArray text = readFile(path);
    QVERIFY(text.startsWith("BEGIN:VCALENDAR\r\n"));
    QStringList expectedUids;
    for (int position : expected)
        expectedUids << ICalExporter::makeUid(house.bookings.at(position));
    QCOMPARE(uidsIn(text), expectedUids);
}

void TestICalExporter::failuresLeaveTheFileAlone()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.ics"));
    QString error;
    // A missing store is reported before a file is created. The second call passes no error
    // string, which must be allowed as well.
    QVERIFY(!ICalExporter(nullptr).exportAll(path, &error));
    QCOMPARE(error, QStringLiteral("DataStore ist null"));
    QVERIFY(!ICalExporter(nullptr).exportBooking(1, path, nullptr));
    QVERIFY(!QFile::exists(path));

    House house;
    // The folder "missing" does not exist. The export has to fail with the system's reason in
    // brackets, and it must not create the folder on its own.
    const QString nowhere = dir.filePath(QStringLiteral("missing/x.ics"));
    QVERIFY(!ICalExporter(&house.store).exportAll(nowhere, &error));
    QCOMPARE(error, QStringLiteral("Datei konnte nicht geöffnet werden: %1 (Der Ordner oder die Datei ist nicht vorhanden)").arg(nowhere));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing"))));

    // An unknown id is an error and not an empty calendar, which a user could take for a
    // successful export.
    QVERIFY(!ICalExporter(&house.store).exportBooking(4711, path, &error));
    QCOMPARE(error, QStringLiteral("Buchung 4711 nicht gefunden"));
    QVERIFY(!QFile::exists(path));
}

void TestICalExporter::writeErrorKeepsTheEarlierFile()
{
    House house;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.ics"));
    // The one-booking file serves as the earlier export, and its size sets the limit below.
    QVERIFY(ICalExporter(&house.store).exportBooking(house.bookings.at(1), path, nullptr));
    const QByteArray earlier = readFile(path);
    QVERIFY(!earlier.isEmpty());

    QString error;
    bool ok = true;
    {
        // Room for less than the three events: the write stops part way.
        FileSizeLimit limit(earlier.size() + 16);
        // Without a working limit the export would succeed and the test would prove nothing.
        QVERIFY(limit.isActive());
        ok = ICalExporter(&house.store).exportAll(path, &error);
    }
    QVERIFY(!ok);
    QVERIFY2(error.contains(path), qPrintable(error));
    // The earlier bytes must still be there in full, so the new text may not be written straight
    // over them. The folder listing that follows shows that no half-written file stays beside it.
    QCOMPARE(readFile(path), earlier);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.ics")});
}

void TestICalExporter::libicalFindsNothingMissing()
{
    House house;
    // No stamp is given here, so this also covers the default one.
    const QByteArray text = ICalExporter(&house.store).buildCalendar(house.store.bookings().toList());
    icalcomponent *calendar = icalparser_parse_string(text.constData());
    QVERIFY(calendar);
    // The check must run before the loops: libical records what it finds as X-LIC-ERROR properties
    // inside the tree, and the loops then collect those together with the parser's own.
    const int valid = icalrestriction_check(calendar);
    QStringList problems;
    for (icalcomponent *event = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
        for (icalproperty *p = icalcomponent_get_first_property(event, ICAL_XLICERROR_PROPERTY); p;
             p = icalcomponent_get_next_property(event, ICAL_XLICERROR_PROPERTY))
            problems << QString::fromUtf8(icalproperty_get_xlicerror(p));
    }
    // The loop above looks inside the events; errors on the calendar itself hang one level higher.
    for (icalproperty *p = icalcomponent_get_first_property(calendar, ICAL_XLICERROR_PROPERTY); p;
         p = icalcomponent_get_next_property(calendar, ICAL_XLICERROR_PROPERTY))
        problems << QString::fromUtf8(icalproperty_get_xlicerror(p));
    // The messages were copied into QStrings, so the tree can go before the assertions. A failing
    // assertion returns from the function at once and would otherwise leak it.
    icalcomponent_free(calendar);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // Checked after the messages, so that a failure shows libical's reasons first and not merely a
    // 0.
    QCOMPARE(valid, 1);
}

void TestICalExporter::pythonReadsOurExport()
{
    House house;
    // python3-icalendar 4.0.3 unescapes in several passes and misreads a
    // backslash before n or a comma, so none stands there for this check.
    Booking annotated = *house.store.bookingService().bookingById(house.bookings.at(0));
    annotated.notes = QStringLiteral("a,b;c\\d äöü 😀\nzweite Zeile");
    // exportAll reads from the store, so the changed copy has to be written back before the
    // export.
    QVERIFY(house.store.bookingService().updateBooking(annotated));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("house.ics"));
    QVERIFY(ICalExporter(&house.store).exportAll(path, nullptr));
    const QByteArray raw = readFile(path);
    const QString violation = ICalCheck::byteRuleViolation(raw);
    QVERIFY2(violation.isEmpty(), qPrintable(violation));

    // The script prints one JSON object with the values as Python sees them, unfolded and
    // unescaped. isoformat() of a plain date gives 2024-03-15, so a start written with a time
    // would not match below.
    const QString script = QStringLiteral(
        "import icalendar, json, sys\n"
        "cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
        "out = {'method': str(cal['METHOD']), 'name': str(cal['X-WR-CALNAME']), 'events': []}\n"
        "for ev in cal.walk('VEVENT'):\n"
        "    out['events'].append({'uid': str(ev['UID']), 'summary': str(ev['SUMMARY']),\n"
        "        'description': str(ev['DESCRIPTION']),\n"
        "        'start': ev.decoded('DTSTART').isoformat(), 'end': ev.decoded('DTEND').isoformat(),\n"
        "        'stamp': ev.decoded('DTSTAMP').isoformat(), 'status': str(ev['STATUS'])})\n"
        "print(json.dumps(out))\n");
    ICALCHECK_RUN(result, script, QStringList{path});
    const QJsonObject read = QJsonDocument::fromJson(result.output).object();
    QCOMPARE(read.value(QStringLiteral("method")).toString(), QStringLiteral("PUBLISH"));
    QCOMPARE(read.value(QStringLiteral("name")).toString(), QStringLiteral("Quelmont Buchungen"));
    const QJsonArray events = read.value(QStringLiteral("events")).toArray();
    QCOMPARE(events.size(), house.bookings.size());

    const ICalExporter exporter(&house.store);
    // Event i is compared with booking i, which relies on the export keeping the order in which
    // House added them.
    for (int i = 0; i < events.size(); ++i) {
        const QJsonObject event = events.at(i).toObject();
        const Booking booking = *house.store.bookingService().bookingById(house.bookings.at(i));
        const ICalExportEvent expected = exporter.eventFromBooking(booking);
        QCOMPARE(event.value(QStringLiteral("uid")).toString(), expected.uid);
        QCOMPARE(event.value(QStringLiteral("summary")).toString(), expected.summary);
        // A CR LF in our text is written as one \n escape, so the CR cannot come back and is
        // removed first. The QString made here is a copy, since remove() changes its object.
        QCOMPARE(event.value(QStringLiteral("description")).toString(), QString(expected.description).remove(QLatin1Char('\r')));
        QCOMPARE(event.value(QStringLiteral("start")).toString(), booking.start_date.date().toString(Qt::ISODate));
        QCOMPARE(event.value(QStringLiteral("end")).toString(), booking.end_date.date().toString(Qt::ISODate));
        QCOMPARE(event.value(QStringLiteral("status")).toString(), expected.status);
        // The stamp is the time of the export and cannot be predicted, so just its being in UTC is
        // checked.
        QVERIFY(event.value(QStringLiteral("stamp")).toString().endsWith(QStringLiteral("+00:00")));
    }
    // The notes survive with , ; \ umlauts, the emoji and the line break.
    QVERIFY(events.at(0).toObject().value(QStringLiteral("description")).toString().endsWith(
        QStringLiteral("Notizen: a,b;c\\d äöü 😀\nzweite Zeile")));
}

// The Q_OBJECT class is defined in this .cpp and not in a header, so the moc output has to be
// included below it.
QUELMONT_TEST_GUILESS_MAIN(TestICalExporter)
#include "TestICalExporter.moc"
