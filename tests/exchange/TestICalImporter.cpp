/*
 * Checks how iCalendar text becomes ICalImportEvent records and how those become guests and
 * bookings. The work has two stages: extractEvents turns bytes into events without a store, and
 * parseEvents or parseFile also match rooms, guests and duplicates against the model. importEvents
 * then acts on the records it is given, so changes made between parsing and importing count. Most
 * tests build small calendars with the helpers below and compare single fields; two let
 * python3-icalendar read the same file and compare the results. The last test sends a booking
 * through the project's own exporter and back.
 */
#include "exchange/icalimporter.h"
#include "support/testmain.h"

#include "exchange/icalexporter.h"
#include "icalcheck.h"
#include "portalhouse.h"

#include "fixtures/idcounter.h"
#include "fixtures/stays.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"
#include "model/referencedata.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A calendar around the given event bodies, LF line ends.
QByteArray calendar(const QStringList &bodies)
{
    // The header is the bare minimum, and nothing is added to the events. What a body leaves out,
    // such as a UID or a start, is therefore really missing from the text.
    QString text = QStringLiteral("BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Test//Test//EN\n");
    // A body brings its own line feeds between properties but none at its end, because the END
    // line adds it.
    for (const QString &body : bodies)
        text += QStringLiteral("BEGIN:VEVENT\n") + body + QStringLiteral("\nEND:VEVENT\n");
    text += QStringLiteral("END:VCALENDAR\n");
    return text.toUtf8();
}

QByteArray oneEvent(const QString &uid, const QString &summary, const QString &start, const QString &end)
{
    // One arg call with four strings fills the markers in a single pass, so a %2 inside an
    // argument would stay as it is.
    return calendar({QStringLiteral("UID:%1\nSUMMARY:%2\nDTSTART;VALUE=DATE:%3\nDTEND;VALUE=DATE:%4")
                         .arg(uid, summary, start, end)});
}

// Runs the first stage alone, without a store, so rooms, guests and duplicates are not filled in.
// A failed extraction shows up as an empty list; tests that care about the error call
// extractEvents themselves.
QList<ICalImportEvent> extract(const QByteArray &text)
{
    QList<ICalImportEvent> events;
    ICalImporter::extractEvents(text, events);
    return events;
}

// All-day dates are expected as midnight in the machine's zone, which is what the zero defaults
// give.
QDateTime local(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// The portal house with one guest.
struct ImportHouse : PortalHouse {
    int anna = 0;

    ImportHouse()
    {
        Guest guest = Fixtures::namedGuest(QStringLiteral("Anna"), QStringLiteral("Berg"));
        anna = store.guestService().addGuest(guest);
    }

    // Runs the parse against this house's store as it is at that moment; a guest or booking added
    // later does not change events parsed before. A failure is logged and leaves the list empty,
    // so callers check the size before they use at().
    QList<ICalImportEvent> parse(const QByteArray &text)
    {
        QList<ICalImportEvent> events;
        QString error;
        if (!ICalImporter(&store).parseEvents(text, events, &error))
            qWarning() << error;
        return events;
    }
};

} // namespace

// The slots go roughly from reading text, through matching against the model, to importing and
// exchanging whole files. Slots ending in _data hold the rows for the slot of the same name.
class TestICalImporter : public QObject
{
    Q_OBJECT

private slots:
    void datesAndDurations_data();
    void datesAndDurations();
    void lineEndsAndByteOrderMark();
    void eventsWithoutStartAreDropped();
    void alarmKeepsItsOwnTexts();
    void unescapingIsOnePass_data();
    void unescapingIsOnePass();
    void guestNamesFromSummary_data();
    void guestNamesFromSummary();
    void channels_data();
    void channels();
    void roomsAndGuestsFromTheModel();
    void duplicates_data();
    void duplicates();
    void importCreatesGuestsAndBookings();
    void reimportFindsDuplicatesAndGuests();
    void failedEventsAreAllReported();
    void fileErrors();
    void readsWhatPythonWrites();
    void readsAsPythonReads_data();
    void readsAsPythonReads();
    void eventsThatCannotBeBookedAreNamed();
    void ourExportRoundTrips();
};

void TestICalImporter::datesAndDurations_data()
{
    QTest::addColumn<QString>("properties");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    const QDateTime june10 = local(2024, 6, 10);
    // With neither DTEND nor DURATION the stay lasts one day. The last two rows show the same for
    // a start with a time: 15:00 on the 10th ends at 15:00 on the 11th.
    QTest::newRow("date without end: one day") << "DTSTART;VALUE=DATE:20240610" << june10 << local(2024, 6, 11);
    QTest::newRow("P3D") << "DTSTART;VALUE=DATE:20240610\nDURATION:P3D" << june10 << local(2024, 6, 13);
    // An all-day start counts whole days. Four hours are none, which would end the stay on the day
    // it begins, so one day is the least.
    QTest::newRow("PT4H: one day") << "DTSTART;VALUE=DATE:20240610\nDURATION:PT4H" << june10 << local(2024, 6, 11);
    QTest::newRow("P1W: seven days") << "DTSTART;VALUE=DATE:20240610\nDURATION:P1W" << june10 << local(2024, 6, 17);
    // From a date the 20 hours are dropped, not rounded up: two whole days lead to the 12th. The
    // next row starts at a time and uses them in full: the 10th at 15:00 plus two days is the 12th
    // at 15:00, and 20 hours more is the 13th at 11:00.
    QTest::newRow("P2DT20H from a date: two days")
        << "DTSTART;VALUE=DATE:20240610\nDURATION:P2DT20H" << june10 << local(2024, 6, 12);
    QTest::newRow("P2DT20H from a time") << "DTSTART:20240610T150000\nDURATION:P2DT20H" << local(2024, 6, 10, 15)
                                          << local(2024, 6, 13, 11);
    // The standard's grammar lets weeks stand on their own only, yet the reader takes them
    // together with a time part: seven days, one minute and 30 seconds.
    QTest::newRow("weeks, minutes, seconds") << "DTSTART:20240610T150000\nDURATION:P1WT1M30S"
                                              << local(2024, 6, 10, 15) << QDateTime(QDate(2024, 6, 17), QTime(15, 1, 30));
    // P1W would lead to the 17th; the explicit end on the 12th has to win.
    QTest::newRow("DTEND wins over DURATION")
        << "DTSTART;VALUE=DATE:20240610\nDURATION:P1W\nDTEND;VALUE=DATE:20240612" << june10 << local(2024, 6, 12);
    QTest::newRow("end date") << "DTSTART;VALUE=DATE:20240610\nDTEND;VALUE=DATE:20240614" << june10
                              << local(2024, 6, 14);
    // The expected values are converted with toLocalTime() too, so the row holds whatever zone the
    // test machine is in.
    QTest::newRow("UTC time shown local")
        << "DTSTART:20240610T120000Z\nDTEND:20240612T090000Z"
        << QDateTime(QDate(2024, 6, 10), QTime(12, 0), Qt::UTC).toLocalTime()
        << QDateTime(QDate(2024, 6, 12), QTime(9, 0), Qt::UTC).toLocalTime();
    // The zone name is not used for a conversion. 15:00 in New York stays 15:00, the time on the
    // clock at the place of the stay.
    QTest::newRow("zone name: wall-clock time")
        << "DTSTART;TZID=America/New_York:20240610T150000" << local(2024, 6, 10, 15) << local(2024, 6, 11, 15);
    QTest::newRow("floating time") << "DTSTART:20240610T150000" << local(2024, 6, 10, 15) << local(2024, 6, 11, 15);
}

void TestICalImporter::datesAndDurations()
{
    QFETCH(QString, properties);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    const QList<ICalImportEvent> events = extract(calendar({QStringLiteral("UID:x\n") + properties}));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().start, start);
    QCOMPARE(events.first().end, end);
    // None of the rows has a STATUS line, so this is the default for an event that does not name
    // one.
    QCOMPARE(events.first().status, QStringLiteral("CONFIRMED"));
}

void TestICalImporter::lineEndsAndByteOrderMark()
{
    // The summary is folded in the middle of a word: "na", a line feed, one space, then "me". The
    // line feed and that one space belong to the fold, so the word must come back as "name"
    // without a gap.
    const QByteArray lf = calendar({QStringLiteral("UID:a\nSUMMARY:Müller\\, Hans is a guest with a long na\n me\n"
                                                   "DTSTART;VALUE=DATE:20240610\nSTATUS:TENTATIVE"),
                                    QStringLiteral("UID:b\nDTSTART:20240701T100000Z\nCREATED:20240101T000000Z")});
    // Derived from the LF text, so the three inputs differ in nothing but line ends and the mark
    // at the start.
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    // These three bytes are the UTF-8 byte order mark. Left in place, it would stick to the first
    // line, which would then no longer read BEGIN:VCALENDAR.
    const QByteArray withMark = "\xEF\xBB\xBF" + crlf;
    for (const QByteArray &text : {lf, crlf, withMark}) {
        const QList<ICalImportEvent> events = extract(text);
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.at(0).uid, QStringLiteral("a"));
        QCOMPARE(events.at(0).summary, QStringLiteral("Müller, Hans is a guest with a long name"));
        QCOMPARE(events.at(0).status, QStringLiteral("TENTATIVE"));
        QCOMPARE(events.at(1).uid, QStringLiteral("b"));
        QCOMPARE(events.at(1).created, QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC).toLocalTime());
        // A missing property has to stay an invalid date and not turn into some default time.
        QVERIFY(!events.at(1).lastModified.isValid());
    }
}

void TestICalImporter::eventsWithoutStartAreDropped()
{
    // One event lacks a start and one has a start that is no date. Neither may spoil the file: the
    // good event after them still comes through and the call counts as a success.
    const QByteArray mixed = calendar({QStringLiteral("UID:none\nSUMMARY:no start"),
                                       QStringLiteral("UID:bad\nDTSTART:2024xx10"),
                                       QStringLiteral("UID:good\nDTSTART;VALUE=DATE:20240610")});
    const QList<ICalImportEvent> events = extract(mixed);
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().uid, QStringLiteral("good"));

    // Three ways to end up with no event: events without a usable start, text that is no calendar,
    // and no bytes. They share one message, and the list stays empty.
    for (const QByteArray &text : {calendar({QStringLiteral("UID:none"), QStringLiteral("DTSTART:garbage")}),
                                   QByteArray("not a calendar at all"), QByteArray()}) {
        QList<ICalImportEvent> none;
        QString error;
        QVERIFY(!ICalImporter::extractEvents(text, none, &error));
        QCOMPARE(error, QStringLiteral("Keine VEVENT-Einträge in der Datei gefunden."));
        QVERIFY(none.isEmpty());
    }
}

void TestICalImporter::alarmKeepsItsOwnTexts()
{
    // The alarm stands in the middle of the event and has a DESCRIPTION of its own. Reading it as
    // the event's would replace "Anreise spät" with the reminder text. The SUMMARY after
    // END:VALARM tests the way back: from there on, lines belong to the event again.
    const QList<ICalImportEvent> events = extract(calendar(
        {QStringLiteral("UID:x\nDTSTART;VALUE=DATE:20240610\nDESCRIPTION:Anreise spät\n"
                        "BEGIN:VALARM\nACTION:DISPLAY\nDESCRIPTION:Erinnerung\nTRIGGER:-PT15M\nEND:VALARM\n"
                        "SUMMARY:Gast")}));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().description, QStringLiteral("Anreise spät"));
    QCOMPARE(events.first().summary, QStringLiteral("Gast"));
}

// The C++ literals double each backslash. In the file the second row reads a, two backslashes, n,
// b; the result must be a, one backslash, n, b. Replacing the \n pairs first and the double
// backslashes later would find a line break there, which is why the text has to be read once from
// left to right.
void TestICalImporter::unescapingIsOnePass_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("read");
    QTest::newRow("path") << "C:\\\\new" << "C:\\new";
    QTest::newRow("escaped backslash before n") << "a\\\\nb" << "a\\nb";
    // The standard allows the escaped line feed with a small or a capital n.
    QTest::newRow("line feeds") << "a\\nb\\Nc" << "a\nb\nc";
    QTest::newRow("comma and semicolon") << "a\\,b\\;c" << "a,b;c";
}

void TestICalImporter::unescapingIsOnePass()
{
    QFETCH(QString, written);
    QFETCH(QString, read);
    // The same text goes into three properties, as arg replaces each %1, so a property that
    // skipped the unescaping would be noticed.
    const QList<ICalImportEvent> events =
        extract(calendar({QStringLiteral("UID:u\nDTSTART;VALUE=DATE:20240610\nSUMMARY:%1\nDESCRIPTION:%1\nLOCATION:%1")
                              .arg(written)}));
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.first().summary, read);
    QCOMPARE(events.first().description, read);
    QCOMPARE(events.first().location, read);
}

void TestICalImporter::guestNamesFromSummary_data()
{
    // A comma decides the reading: the part before it is the last name and the part after it the
    // first name, both trimmed. Without a comma the last word is the last name and whatever stands
    // before it the first name, so a single word such as "Reserved" is a last name alone.
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("one word") << "Reserved" << "" << "Reserved";
    QTest::newRow("last, first") << " Berg , Anna " << "Anna" << "Berg";
    // Just the part between the first and the second comma counts, so the "VIP" is dropped and
    // does not become part of a name.
    QTest::newRow("further commas ignored") << "Berg, Anna, VIP" << "Anna" << "Berg";
    QTest::newRow("ends with its comma") << "Berg," << "" << "Berg";
    QTest::newRow("three words") << "Anna Maria Berg" << "Anna Maria" << "Berg";
}

void TestICalImporter::guestNamesFromSummary()
{
    QFETCH(QString, summary);
    QFETCH(QString, first);
    QFETCH(QString, last);
    // The function needs no store. It builds the guest record and leaves looking for a known guest
    // to the parse.
    const Guest guest = ICalImporter::guestFromSummary(summary);
    QCOMPARE(guest.first_name, first);
    QCOMPARE(guest.last_name, last);
}

void TestICalImporter::channels_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("channel");
    QTest::newRow("airbnb uid") << "abc@airbnb.com" << "Reserved" << "Airbnb";
    QTest::newRow("portal domain") << "123@Booking.com" << "" << "Booking.com";
    QTest::newRow("portal word") << "x" << "via booking_com" << "Booking.com";
    QTest::newRow("vrbo") << "x" << "VRBO stay" << "HomeAway/VRBO";
    QTest::newRow("homeaway") << "homeaway-1" << "" << "HomeAway/VRBO";
    QTest::newRow("tripadvisor") << "x" << "TripAdvisor" << "TripAdvisor";
    // Two portals are named here, and the result must still be a single channel.
    QTest::newRow("first hit wins") << "airbnb" << "vrbo" << "Airbnb";
    // No match gives the word "Unknown", not an empty text. The word ends up in the notes of the
    // imported booking.
    QTest::newRow("none") << "x" << "Privat" << "Unknown";
}

void TestICalImporter::channels()
{
    QFETCH(QString, uid);
    QFETCH(QString, summary);
    QFETCH(QString, channel);
    // The third text stays empty, so these rows cover the UID and the summary.
    QCOMPARE(ICalImporter::detectChannel(uid, summary, QString()), channel);
}

void TestICalImporter::roomsAndGuestsFromTheModel()
{
    ImportHouse house;
    // The four events cover a known guest written in another case, a room named in the
    // description, a room named in the summary, and an empty summary. The backslash before the
    // comma is the escape; after reading, the first summary is "berg, anna".
    const QList<ICalImportEvent> events = house.parse(calendar({
        QStringLiteral("UID:1\nSUMMARY:berg\\, anna\nDTSTART;VALUE=DATE:20240610"),
        QStringLiteral("UID:2\nSUMMARY:Gast\nDESCRIPTION:Zimmer GARTEN\nDTSTART;VALUE=DATE:20240610"),
        QStringLiteral("UID:3\nSUMMARY:Turmzimmer\nDTSTART;VALUE=DATE:20240610"),
        QStringLiteral("UID:4\nSUMMARY:\nDTSTART;VALUE=DATE:20240610"),
    }));
    QCOMPARE(events.size(), 4);
    // Guests by display name, without regard to case.
    QCOMPARE(events.at(0).guestId, house.anna);
    // An id of 0 means that no guest was found. importEvents then creates one, as
    // importCreatesGuestsAndBookings shows.
    QCOMPARE(events.at(1).guestId, 0);
    QCOMPARE(events.at(3).guestId, 0);
    // Rooms by a name in the texts (inactive ones too), else the first active room.
    QCOMPARE(events.at(0).roomId, house.seeblick);
    // The text says GARTEN in capitals inside a longer phrase, so the search ignores case and does
    // not need the whole text to match.
    QCOMPARE(events.at(1).roomId, house.garten);
    QCOMPARE(events.at(2).roomId, house.turm);

    // With no rooms there is nothing to fall back on. The parse must succeed all the same and
    // leave the room id at 0.
    DataStore empty;
    QList<ICalImportEvent> none;
    QVERIFY(ICalImporter(&empty).parseEvents(calendar({QStringLiteral("UID:1\nDTSTART;VALUE=DATE:20240610")}),
                                             none));
    QCOMPARE(none.first().roomId, 0);
}

void TestICalImporter::duplicates_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<bool>("sameDates");
    QTest::addColumn<bool>("sameRoom");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<bool>("duplicate");
    // This is the form of notes that importEvents writes, the channel on the first line and the
    // UID on the second. The duplicate check reads it back, so a change to that form has to be
    // made in both places.
    const QString imported = QStringLiteral("Imported from Airbnb\nUID: abc@airbnb.com");
    // The UID line is enough by itself: the booking may have been moved to other dates or to
    // another room since the first import.
    QTest::newRow("UID line") << imported << false << false << "abc@airbnb.com" << true;
    // The line is compared as a whole. "abc" begins the stored UID, but it is a different event.
    QTest::newRow("UID only inside a longer one") << imported << false << false << "abc" << false;
    QTest::newRow("UID in running text") << "see abc@airbnb.com" << false << false << "abc@airbnb.com" << false;
    // The second way to be a duplicate, for stays that were not imported: no UID matches, but room
    // and dates do. The row after it shows that equal dates in another room do not count.
    QTest::newRow("same dates, same room") << "" << true << true << "new" << true;
    QTest::newRow("same dates, other room") << "" << true << false << "new" << false;
    // Without a UID both ways are switched off, even with the same dates in the same room.
    QTest::newRow("no UID is never one") << imported << true << true << "" << false;
}

void TestICalImporter::duplicates()
{
    QFETCH(QString, notes);
    QFETCH(bool, sameDates);
    QFETCH(bool, sameRoom);
    QFETCH(QString, uid);
    QFETCH(bool, duplicate);
    ImportHouse house;
    // The event names no room: it goes to the first active room, Seeblick.
    Booking stored = Fixtures::stay(sameRoom ? house.seeblick : house.garten,
                                    sameDates ? QDate(2024, 6, 10) : QDate(2024, 8, 1), 4);
    // The stored stay is four nights long, so with sameDates it runs from the 10th to the 14th of
    // June, exactly like the event below.
    stored.notes = notes;
    house.store.bookingService().addBooking(stored);
    const QList<ICalImportEvent> events = house.parse(calendar(
        {QStringLiteral("UID:%1\nDTSTART;VALUE=DATE:20240610\nDTEND;VALUE=DATE:20240614").arg(uid)}));
    QCOMPARE(events.size(), 1);
    // Guards the table: if the event went to another room, the sameRoom column would no longer say
    // what it means.
    QCOMPARE(events.first().roomId, house.seeblick);
    QCOMPARE(events.first().isDuplicate, duplicate);
}

void TestICalImporter::importCreatesGuestsAndBookings()
{
    ImportHouse house;
    // The first event has its status in small letters and gives its length as a duration. The last
    // one has no UID. Just the first summary names a guest the house already knows.
    QList<ICalImportEvent> events = house.parse(calendar({
        QStringLiteral("UID:1@airbnb.com\nSUMMARY:Berg, Anna\nDTSTART;VALUE=DATE:20240610\nDURATION:P3D\n"
                       "STATUS:cancelled"),
        QStringLiteral("UID:2@airbnb.com\nSUMMARY:Reserved\nDTSTART;VALUE=DATE:20240701\nSTATUS:TENTATIVE"),
        QStringLiteral("SUMMARY:Reserved\nDTSTART;VALUE=DATE:20240801"),
    }));
    QCOMPARE(events.size(), 3);
    // Changed after the parse, so that the import is seen to use the room in the record and not to
    // look for one again.
    events[1].roomId = house.garten; // the user's choice in the dialog
    // Taken after the parse, so the difference counted below comes from the import alone.
    const int guestsBefore = house.store.guestCount();

    // Listeners should hear about an import as a whole. A signal for each record would give five
    // here, for two guests and three bookings.
    QSignalSpy changes(&house.store, &DataStore::changed);
    QString error = QStringLiteral("stale");
    // The moment of the import is not known in advance, so the created stamps are checked against
    // this lower bound.
    const QDateTime before = QDateTime::currentDateTime();
    // The return value is the number of bookings made; new guests do not count.
    QCOMPARE(ICalImporter(&house.store).importEvents(events, &error), 3);
    QVERIFY(error.isEmpty());
    // One change for the new guests, one for the bookings.
    QCOMPARE(changes.size(), 2);

    // Anna was known; each "Reserved" event makes a guest of its own.
    QCOMPARE(house.store.guestCount(), guestsBefore + 2);
    const RecordList<Booking> bookings = house.store.bookings();
    QCOMPARE(bookings.size(), 3);
    // The bookings stand in the order of the events, so position 0 belongs to the first one.
    const Booking &cancelled = bookings.at(0);
    QCOMPARE(cancelled.guest_id, house.anna);
    QCOMPARE(cancelled.room_id, house.seeblick);
    QCOMPARE(cancelled.start_date, local(2024, 6, 10));
    QCOMPARE(cancelled.end_date, local(2024, 6, 13));
    QCOMPARE(cancelled.status, BookingStatus::Cancelled);
    // The calendar says nothing about persons or price, so one adult, no children and a price of 0
    // are filled in.
    QCOMPARE(cancelled.adults, 1);
    QCOMPARE(cancelled.children, 0);
    QCOMPARE(cancelled.price_per_night, 0);
    QCOMPARE(cancelled.notes, QStringLiteral("Imported from Airbnb\nUID: 1@airbnb.com"));
    QVERIFY(cancelled.created_at >= before);
    QCOMPARE(cancelled.updated_at, cancelled.created_at);

    // The event says TENTATIVE, but the booking is entered as confirmed. Of the statuses in this
    // file just the cancellation is carried over.
    QCOMPARE(bookings.at(1).status, BookingStatus::Confirmed);
    QCOMPARE(bookings.at(1).room_id, house.garten);
    // The UID line is written even when there is no UID. An empty UID would match such a line,
    // which is one more reason for the duplicate check to leave those events out.
    QCOMPARE(bookings.at(2).notes, QStringLiteral("Imported from Unknown\nUID: "));
    // Both events were parsed before either guest existed, so both carried guest id 0 and the
    // second does not find the guest made for the first.
    QVERIFY(bookings.at(1).guest_id != bookings.at(2).guest_id);
    const Guest *reserved = house.store.guestService().guestById(bookings.at(1).guest_id);
    // The lookup gives a pointer, so it is checked before the fields are read.
    QVERIFY(reserved);
    QCOMPARE(reserved->last_name, QStringLiteral("Reserved"));
    QVERIFY(reserved->first_name.isEmpty());
    QVERIFY(reserved->created_at >= before);
}

void TestICalImporter::reimportFindsDuplicatesAndGuests()
{
    ImportHouse house;
    const QByteArray file = calendar({
        QStringLiteral("UID:r1\nSUMMARY:Reserved\nDTSTART;VALUE=DATE:20240610"),
        QStringLiteral("UID:r2\nSUMMARY:Reserved\nDTSTART;VALUE=DATE:20240710"),
        QStringLiteral("SUMMARY:Reserved\nDTSTART;VALUE=DATE:20240810"),
    });
    // The same importer is used for a file that is parsed twice. The first parse must come before
    // the import, since its events have to be unknown to the store.
    ICalImporter importer(&house.store);
    QCOMPARE(importer.importEvents(house.parse(file)), 3);

    const QList<ICalImportEvent> again = house.parse(file);
    QCOMPARE(again.size(), 3);
    // Found by the UID line that the import left in the notes.
    QVERIFY(again.at(0).isDuplicate);
    QVERIFY(again.at(1).isDuplicate);
    // Its stay is already in the store with the same room and dates, but an event without a UID is
    // not reported as a duplicate.
    QVERIFY(!again.at(2).isDuplicate);
    // Now a known guest: the first of the three that were made.
    const int first = house.store.bookings().first().guest_id;
    // Three guests are now called "Reserved". The match by name takes the first one for each
    // event, so repeated imports lead to the same guest.
    for (const ICalImportEvent &event : again)
        QCOMPARE(event.guestId, first);
}

void TestICalImporter::failedEventsAreAllReported()
{
    ImportHouse house;
    // Parsed while ids are still free, so the shortage below affects the import alone. The second
    // event is the one that needs a new guest.
    const QList<ICalImportEvent> events = house.parse(calendar({
        QStringLiteral("UID:1\nSUMMARY:Berg, Anna\nDTSTART;VALUE=DATE:20240610"),
        QStringLiteral("UID:2\nSUMMARY:Neu Gast\nDTSTART;VALUE=DATE:20240710"),
        QStringLiteral("UID:3\nSUMMARY:Berg, Anna\nDTSTART;VALUE=DATE:20240810"),
    }));
    // Two ids left: the new guest takes one, the first booking the other.
    Fixtures::leaveIds(house.store, 2);

    QString error;
    ICalImporter importer(&house.store);
    // Guests and bookings draw on the same ids, and the new guests are made first. That leaves one
    // id for the bookings, which go in the order of the events: the first succeeds, the second and
    // third fail.
    QCOMPARE(importer.importEvents(events, &error), 1);
    // One line for each failed event, in event order. The import goes on after a failure, so the
    // third event is reported as well as the second.
    QCOMPARE(error.split(QLatin1Char('\n')),
             QStringList({QStringLiteral("Buchung konnte nicht erstellt werden für: Neu Gast"),
                          QStringLiteral("Buchung konnte nicht erstellt werden für: Berg, Anna")}));
    QCOMPARE(house.store.bookingCount(), 1);

    // None left at all: no guest either.
    const QList<ICalImportEvent> stranger = house.parse(calendar({
        QStringLiteral("UID:4\nSUMMARY:Fremder Gast\nDTSTART;VALUE=DATE:20240910")}));
    // The guest fails first, and without a guest no booking is tried, so there is one message and
    // not two. The new text replaces the error from the call before.
    QCOMPARE(importer.importEvents(stranger, &error), 0);
    QCOMPARE(error, QStringLiteral("Gast konnte nicht erstellt werden für: Fremder Gast"));
}

void TestICalImporter::fileErrors()
{
    QTemporaryDir dir;
    ImportHouse house;
    ICalImporter importer(&house.store);
    QList<ICalImportEvent> events;
    // An entry already in the list makes both rules visible: a failed parse leaves the list as it
    // was, and a good one adds behind it.
    events.append(ICalImportEvent());
    QString error;

    const QString missing = dir.filePath(QStringLiteral("missing.ics"));
    QVERIFY(!importer.parseFile(missing, events, &error));
    QCOMPARE(error, QStringLiteral("Datei konnte nicht geöffnet werden: %1").arg(missing));
    QCOMPARE(events.size(), 1);

    // Refused by its size before a byte is read: a valid event at its start
    // is not found.
    const QString big = dir.filePath(QStringLiteral("big.ics"));
    QFile file(big);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(oneEvent(QStringLiteral("u"), QStringLiteral("s"), QStringLiteral("20240610"), QStringLiteral("20240611")));
    // One byte over the limit. resize() fills the rest with zero bytes, so the valid event stays
    // at the front of the file.
    file.resize(ICalImporter::MaxFileSize + 1);
    file.close();
    QVERIFY(!importer.parseFile(big, events, &error));
    QCOMPARE(error, QStringLiteral("Die Datei ist größer als 10 MiB und wird nicht gelesen: %1").arg(big));
    QCOMPARE(events.size(), 1);

    // A parse appends to the list it is given.
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Exactly the limit is still accepted. The file was opened for reading and writing because
    // opening it for writing alone would have emptied it, and the event at its start is needed
    // now. The zero bytes after the calendar must not disturb the reading.
    file.resize(ICalImporter::MaxFileSize);
    file.close();
    QVERIFY(importer.parseFile(big, events, &error));
    // The entry from the start plus the one event from the file.
    QCOMPARE(events.size(), 2);
    QCOMPARE(events.at(1).uid, QStringLiteral("u"));
}

void TestICalImporter::readsWhatPythonWrites()
{
    // python3-icalendar writes calendars from our fixtures (folded lines,
    // escapes, all-day and timed events, zones, a rule, a cancellation),
    // and reads them back itself; we must read the same.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("python.ics"));
    // Details that are easy to get wrong are built in on purpose. The time zone has a DTSTART of
    // its own outside the events, and ninety x characters force the first summary to be folded.
    // Backslashes pass through the C++ literal and then the Python literal, so four here make one
    // in the calendar. The script prints the summaries as Python reads them back.
    const QString script = QStringLiteral(
        "import icalendar, json, sys, datetime\n"
        "cal = icalendar.Calendar()\n"
        "cal.add('prodid', '-//Fixture//Python//DE')\n"
        "cal.add('version', '2.0')\n"
        "tz = icalendar.Timezone()\n"
        "tz.add('tzid', 'Europe/Berlin')\n"
        "std = icalendar.TimezoneStandard()\n"
        "std.add('dtstart', datetime.datetime(1970, 10, 25, 3, 0))\n"
        "std.add('tzoffsetfrom', datetime.timedelta(hours=2))\n"
        "std.add('tzoffsetto', datetime.timedelta(hours=1))\n"
        "std.add('rrule', {'freq': 'yearly', 'bymonth': 10, 'byday': '-1su'})\n"
        "tz.add_component(std)\n"
        "cal.add_component(tz)\n"
        "def event(uid, summary, start, end=None, **extra):\n"
        "    ev = icalendar.Event()\n"
        "    ev.add('uid', uid)\n"
        "    ev.add('summary', summary)\n"
        "    ev.add('dtstart', start)\n"
        "    if end is not None:\n"
        "        ev.add('dtend', end)\n"
        "    for key, value in extra.items():\n"
        "        ev.add(key.replace('_', '-'), value)\n"
        "    cal.add_component(ev)\n"
        "event('p1@airbnb.com', 'Müller, Hans; Zimmer \\\\ 1 – ' + 'x' * 90, datetime.date(2024, 6, 10),\n"
        "      datetime.date(2024, 6, 13), description='Zeile 1\\nZeile 2, mit; allem \\\\ 😀')\n"
        "event('p2', 'Timed UTC', datetime.datetime(2024, 6, 10, 12, 0, tzinfo=datetime.timezone.utc),\n"
        "      datetime.datetime(2024, 6, 12, 9, 0, tzinfo=datetime.timezone.utc))\n"
        "ev = icalendar.Event()\n"
        "ev.add('uid', 'p3')\n"
        "ev.add('summary', 'Zoned')\n"
        "ev.add('dtstart', datetime.datetime(2024, 6, 10, 15, 0), parameters={'TZID': 'Europe/Berlin'})\n"
        "ev.add('duration', datetime.timedelta(days=2))\n"
        "cal.add_component(ev)\n"
        "event('p4', 'Weekly', datetime.date(2024, 6, 10), rrule={'freq': 'weekly', 'count': 4})\n"
        "event('p5', 'Storniert', datetime.date(2024, 7, 1), datetime.date(2024, 7, 2), status='CANCELLED')\n"
        "open(sys.argv[1], 'wb').write(cal.to_ical())\n"
        "back = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
        "print(json.dumps([str(e['SUMMARY']) for e in back.walk('VEVENT')]))\n");
    ICALCHECK_RUN(result, script, QStringList{path});
    const QJsonArray summaries = QJsonDocument::fromJson(result.output).array();
    // Makes sure the script wrote what the rest relies on, before our own reading is judged by it.
    QCOMPARE(summaries.size(), 5);

    ImportHouse house;
    QList<ICalImportEvent> events;
    QString error;
    QVERIFY2(ICalImporter(&house.store).parseFile(path, events, &error), qPrintable(error));
    // Equal counts also show that the time zone block did not become an event.
    QCOMPARE(events.size(), summaries.size());
    for (int i = 0; i < events.size(); ++i)
        QCOMPARE(events.at(i).summary, summaries.at(i).toString());
    QCOMPARE(events.at(0).description, QStringLiteral("Zeile 1\nZeile 2, mit; allem \\ 😀"));
    QCOMPARE(events.at(0).channel, QStringLiteral("Airbnb"));
    QCOMPARE(events.at(0).end, local(2024, 6, 13));
    QCOMPARE(events.at(1).start, QDateTime(QDate(2024, 6, 10), QTime(12, 0), Qt::UTC).toLocalTime());
    // The zoned start keeps its clock time, and its two-day duration leads to 15:00 on the 12th.
    QCOMPARE(events.at(2).start, local(2024, 6, 10, 15));
    QCOMPARE(events.at(2).end, local(2024, 6, 12, 15));
    // The weekly rule with a count of 4 is not expanded: the event appears once, with its first
    // date and the default length of one day.
    QCOMPARE(events.at(3).end, local(2024, 6, 11));
    QCOMPARE(events.at(4).status, QStringLiteral("CANCELLED"));
}

void TestICalImporter::readsAsPythonReads_data()
{
    // Each row is a whole file, since what is tested here lies partly between events and
    // calendars. In the row with blank lines the pieces have to join to "Berg, Anna", 20240610,
    // P1W and the UID "f2"; a line holding a single space is a continuation that adds nothing.
    QTest::addColumn<QByteArray>("text");
    const QByteArray head = "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Test//Test//EN\n";
    const QByteArray tail = "END:VCALENDAR\n";
    // Covers a duration from a date, from a time in UTC, from a floating time and from a zoned
    // one. For example, 14:00 UTC on the 10th plus P2DT20H is 10:00 UTC on the 13th, and 15:00
    // plus PT26H5M7S is 17:05:07 on the next day.
    QTest::newRow("durations")
        << head + "BEGIN:VEVENT\nUID:w\nDTSTART;VALUE=DATE:20240610\nDURATION:P1W\nEND:VEVENT\n"
                  "BEGIN:VEVENT\nUID:d\nDTSTART;VALUE=DATE:20240610\nDURATION:P3D\nEND:VEVENT\n"
                  "BEGIN:VEVENT\nUID:dh\nDTSTART:20240610T140000Z\nDURATION:P2DT20H\nEND:VEVENT\n"
                  "BEGIN:VEVENT\nUID:hms\nDTSTART:20240610T150000\nDURATION:PT26H5M7S\nEND:VEVENT\n"
                  "BEGIN:VEVENT\nUID:zone\nDTSTART;TZID=Europe/Berlin:20240610T150000\nDURATION:P2W\nEND:VEVENT\n"
                  + tail;
    // Three calendars in one file, with a blank line between the first two. The end of one
    // calendar must not end the reading, and the four events have to come out in file order.
    QTest::newRow("several calendars")
        << head + "BEGIN:VEVENT\nUID:a\nDTSTART;VALUE=DATE:20240610\nDTEND;VALUE=DATE:20240612\nEND:VEVENT\n" + tail
               + "\n" + head
               + "BEGIN:VEVENT\nUID:b\nDTSTART;VALUE=DATE:20240701\nDURATION:P1W\nEND:VEVENT\n"
                 "BEGIN:VEVENT\nUID:c\nDTSTART:20240801T100000Z\nDTEND:20240803T090000Z\nEND:VEVENT\n"
               + tail + head
               + "BEGIN:VEVENT\nUID:d\nDTSTART;VALUE=DATE:20240901\nEND:VEVENT\n" + tail;
    // A blank line before a continuation belongs to the fold; others are
    // left out. The start is cut by one.
    QTest::newRow("blank lines inside folded values")
        << head + "BEGIN:VEVENT\nUID:f1\nSUMMARY:Berg\n\n , Anna\nDTSTART;VALUE=DATE:2024\n\n\n 0610\n"
                  "DURATION:P\n 1W\nEND:VEVENT\n\nBEGIN:VEVENT\nUID:f\n \n 2\nDESCRIPTION:eins\n\n zwei\n\n"
                  "DTSTART;VALUE=DATE:20240701\nDTEND;VALUE=DATE:20240703\nEND:VEVENT\n"
                  + tail;
    QByteArray crlf = head + "BEGIN:VEVENT\nUID:r\nDTSTART;VALUE=DATE:20241001\nDURATION:P4D\nEND:VEVENT\n" + tail
                      + head + "BEGIN:VEVENT\nUID:s\nDTSTART;VALUE=DATE:20241101\nDURATION:P1D\nEND:VEVENT\n"
                      + tail;
    // The file is put together with LF and converted as a whole, so no line is left with the other
    // ending.
    crlf.replace("\n", "\r\n");
    QTest::newRow("several calendars, CR LF") << crlf;
}

void TestICalImporter::readsAsPythonReads()
{
    // python3-icalendar reads the same file; the events, their order,
    // starts and ends must agree. A time in UTC is compared in UTC, any
    // other as wall-clock time.
    QFETCH(QByteArray, text);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.ics"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    // With multiple=True Python returns the calendars as a list, so the events are gathered across
    // them. The script works out a missing end by the same rules as the importer: DTEND first,
    // then DURATION, then one day. A leading Z in its output marks a time in UTC, and plain dates
    // become midnight.
    const QString script = QStringLiteral(
        "import icalendar, json, sys, datetime\n"
        "def text(v):\n"
        "    if isinstance(v, datetime.datetime):\n"
        "        if v.tzinfo is not None and v.utcoffset() == datetime.timedelta(0) and v.tzname() == 'UTC':\n"
        "            return 'Z' + v.replace(tzinfo=None).isoformat()\n"
        "        return v.replace(tzinfo=None).isoformat()\n"
        "    return datetime.datetime.combine(v, datetime.time()).isoformat()\n"
        "events = []\n"
        "for cal in icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read(), multiple=True):\n"
        "    for ev in cal.walk('VEVENT'):\n"
        "        start = ev['DTSTART'].dt\n"
        "        if 'DTEND' in ev:\n"
        "            end = ev['DTEND'].dt\n"
        "        elif 'DURATION' in ev:\n"
        "            end = start + ev['DURATION'].dt\n"
        "        else:\n"
        "            end = start + datetime.timedelta(days=1)\n"
        "        events.append([str(ev.get('UID', '')), text(start), text(end), str(ev.get('SUMMARY', ''))])\n"
        "print(json.dumps(events))\n");
    ICALCHECK_RUN(result, script, QStringList{path});
    const QJsonArray expected = QJsonDocument::fromJson(result.output).array();
    // An empty answer from the script would otherwise make two empty lists agree.
    QVERIFY(!expected.isEmpty());

    QList<ICalImportEvent> events;
    QStringList unreadable;
    QString error;
    // Reading needs no store; the importer is built on a null pointer, and room and guest are not
    // looked at here.
    QVERIFY2(ICalImporter(nullptr).parseFile(path, events, &error, &unreadable), qPrintable(error));
    // No event may have been set aside as unreadable, which the comparison of sizes alone would
    // report less clearly.
    QCOMPARE(unreadable, QStringList());
    QCOMPARE(events.size(), expected.size());
    // Brings our time into the form the script chose for the same value. For
    // "Z2024-06-10T14:00:00" our local time is turned back into UTC and gets the Z; without a Z
    // the clock time is shown as it is. The result thus does not depend on the machine's zone.
    const auto shown = [](const QDateTime &ours, const QString &theirs) {
        return theirs.startsWith(QLatin1Char('Z'))
                   ? QStringLiteral("Z") + ours.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                   : ours.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    };
    for (int i = 0; i < events.size(); ++i) {
        const QJsonArray theirs = expected.at(i).toArray();
        QCOMPARE(events.at(i).uid, theirs.at(0).toString());
        QCOMPARE(shown(events.at(i).start, theirs.at(1).toString()), theirs.at(1).toString());
        QCOMPARE(shown(events.at(i).end, theirs.at(2).toString()), theirs.at(2).toString());
        QCOMPARE(events.at(i).summary, theirs.at(3).toString());
    }
}

void TestICalImporter::eventsThatCannotBeBookedAreNamed()
{
    // One good event and five that cannot be booked: no start, an unreadable start, an end before
    // the start, a length of zero and a negative duration.
    const QByteArray text = calendar({QStringLiteral("UID:ok\nDTSTART;VALUE=DATE:20240610"),
                                      QStringLiteral("UID:u1\nSUMMARY:Ohne Anreise"),
                                      QStringLiteral("UID:u2\nDTSTART:2024xx10"),
                                      QStringLiteral("DTSTART;VALUE=DATE:20240610\nDTEND;VALUE=DATE:20240609"),
                                      QStringLiteral("SUMMARY:Null Nächte\nDTSTART:20240610T150000\nDURATION:PT0S"),
                                      QStringLiteral("UID:neg\nDTSTART;VALUE=DATE:20240610\nDURATION:-P2D")});
    QList<ICalImportEvent> events;
    QStringList unreadable;
    // One usable event is enough for success. The null pointer stands where the error text would
    // go, so a caller may do without it and still get the list of names.
    QVERIFY(ICalImporter::extractEvents(text, events, nullptr, &unreadable));
    QCOMPARE(events.size(), 1);
    // An event is named by its summary, else by its UID, else by its position in the file counted
    // from 1. The second event has both and is shown as "Ohne Anreise"; the fourth has neither and
    // becomes "Event 4".
    QCOMPARE(unreadable, (QStringList{QStringLiteral("Ohne Anreise: Anreise fehlt oder ist nicht lesbar"),
                                      QStringLiteral("u2: Anreise fehlt oder ist nicht lesbar"),
                                      QStringLiteral("Event 4: Abreise liegt nicht nach der Anreise"),
                                      QStringLiteral("Null Nächte: Abreise liegt nicht nach der Anreise"),
                                      QStringLiteral("neg: Abreise liegt nicht nach der Anreise")}));

    // A file of such events alone fails and still names them.
    QVERIFY(!ICalImporter::extractEvents(calendar({QStringLiteral("UID:u1")}), events, nullptr, &unreadable));
    // The list held five entries from the call before and now holds one, so it is started afresh
    // with each call, unlike the events, which are appended.
    QCOMPARE(unreadable, QStringList{QStringLiteral("u1: Anreise fehlt oder ist nicht lesbar")});
}

void TestICalImporter::ourExportRoundTrips()
{
    ImportHouse house;
    // The stay is in Garten and not in Seeblick, because an event that names no room falls back to
    // Seeblick. With that room the test could not tell a match from the fallback.
    Booking booking = Fixtures::stay(house.garten, QDate(2024, 3, 15), QDate(2024, 3, 18));
    booking.guest_id = house.anna;
    // Holds a backslash before an n, a comma, a semicolon and a character of four octets, so an
    // error in escaping on one side that the other does not undo will show.
    booking.notes = QStringLiteral("C:\\new, a;b 😀");
    const int id = house.store.bookingService().addBooking(booking);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("round.ics"));
    QVERIFY(ICalExporter(&house.store).exportAll(path, nullptr));

    QList<ICalImportEvent> events;
    QVERIFY(ICalImporter(&house.store).parseFile(path, events));
    QCOMPARE(events.size(), 1);
    // Built from the stored booking, which has its id by now. The texts are compared with what the
    // exporter meant to write, so reading has to undo the folding and escaping completely.
    const ICalExportEvent written = ICalExporter(&house.store).eventFromBooking(*house.store.bookingService().bookingById(id));
    QCOMPARE(events.first().uid, written.uid);
    QCOMPARE(events.first().summary, written.summary);
    QCOMPARE(events.first().description, written.description);
    QCOMPARE(events.first().location, QStringLiteral("Garten"));
    QCOMPARE(events.first().start, local(2024, 3, 15));
    QCOMPARE(events.first().end, local(2024, 3, 18));
    // Found through the room's name in the exported texts, as the calendar carries no room id.
    QCOMPARE(events.first().roomId, house.garten);
    // The same stay in the same room is already there.
    QVERIFY(events.first().isDuplicate);
}

QUELMONT_TEST_GUILESS_MAIN(TestICalImporter)
#include "TestICalImporter.moc"
