/*
 * Writes bookings as an iCalendar file through libical. The export methods only choose the
 * bookings and hand them to write(), which checks the target folder, lets buildCalendar() assemble
 * the whole text in memory and passes it to the atomic writer. Each booking goes through two
 * stages: makeEvent() turns it into plain strings and dates, and buildEvent() turns those into a
 * libical component that is serialised at once and freed. Without a store the export methods fail,
 * while buildCalendar() and eventFromBooking() still work with placeholder names.
 */
#include "exchange/icalexporter.h"

#include "exchange/icalhandles.h"
#include "foundation/atomicfile.h"
#include "foundation/fileerrortext.h"
#include "model/bookingservice.h"
#include "model/bookingstatus.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"
#include "model/referencedata.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <cerrno>

#include <libical/ical.h>

namespace {

const char kCalendarName[] = "Quelmont Buchungen";
// Reserved top-level name: the UIDs can never collide with a real host's.
const char kUidHost[] = "quelmont.invalid";
const char kFallbackOrganizer[] = "noreply@quelmont.invalid";

// "105.00", or "105.00 / 140.00" for a stay over a change of season.
QString nightPrices(const Booking &booking)
{
    QStringList prices;
    // Dividing by 100.0 keeps the cents, and QString::number() writes "." in every locale: 10550
    // becomes "105.50".
    for (const Booking::StayPart &part : booking.stayParts(0))
        prices << QString::number(part.nightCents / 100.0, 'f', 2);
    return prices.join(QStringLiteral(" / "));
}

const char *statusKeyword(BookingStatus status)
{
    switch (status) {
    case BookingStatus::Tentative:
    case BookingStatus::Waitlist:
        return "TENTATIVE";
    case BookingStatus::Cancelled:
    case BookingStatus::CancelledOnline:
        return "CANCELLED";
    // Every status not named above counts as confirmed, one added to the enum later included.
    default:
        return "CONFIRMED";
    }
}

// Turns the keyword of an ICalExportEvent back into libical's value. The comparison is
// case-sensitive, and an unknown keyword ends as CONFIRMED.
icalproperty_status statusValue(const QString &keyword)
{
    if (keyword == QLatin1String("TENTATIVE"))
        return ICAL_STATUS_TENTATIVE;
    if (keyword == QLatin1String("CANCELLED"))
        return ICAL_STATUS_CANCELLED;
    return ICAL_STATUS_CONFIRMED;
}

icaltimetype dateValue(const QDate &date)
{
    // The null date already carries the is_date mark, so libical writes a bare day without time or
    // zone, as an all-day event needs.
    icaltimetype value = icaltime_null_date();
    value.year = date.year();
    value.month = date.month();
    value.day = date.day();
    return value;
}

icaltimetype utcValue(const QDateTime &moment)
{
    // Seconds since the epoch do not depend on the zone of `moment`: 14:00 at UTC+2 is written as
    // 12:00 with a Z.
    return icaltime_from_timet_with_zone(static_cast<time_t>(moment.toSecsSinceEpoch()), 0,
                                         icaltimezone_get_utc_timezone());
}

// A carriage return would survive libical's escaping as a raw byte.
QByteArray textValue(QString text)
{
    return text.remove(QLatin1Char('\r')).toUtf8();
}

icalproperty *namedProperty(const char *name, const char *value)
{
    icalproperty *property = icalproperty_new_x(value);
    icalproperty_set_x_name(property, name);
    return property;
}

// Guests and rooms by id for one export: the model's look-ups walk the
// whole list, once per booking would be quadratic.
struct NameIndex {
    // Pointers into the store's own lists, valid only while those lists stay unchanged.
    QHash<int, const Guest *> guests;
    QHash<int, const Room *> rooms;

    explicit NameIndex(const DataStore *store)
    {
        if (!store)
            return;
        const RecordList<Guest> &guestList = store->guestList();
        guests.reserve(guestList.size());
        for (const Guest &guest : guestList)
            guests.insert(guest.id, &guest);
        for (const Room &room : store->roomList())
            rooms.insert(room.id, &room);
    }
};

// Shared by the single event and the whole calendar, so both describe a booking alike. `guest` and
// `room` may be null; `sequence` keeps its 0.
ICalExportEvent makeEvent(const Booking &booking, const Guest *guest, const Room *room)
{
    const QString guestName = guest ? guestDisplayName(*guest) : QStringLiteral("Unbekannter Gast");
    const QString roomName = room ? room->name : QStringLiteral("Unbekanntes Zimmer");

    ICalExportEvent event;
    event.uid = ICalExporter::makeUid(booking.id);
    event.start = QDateTime(booking.start_date.date(), QTime(0, 0));
    event.end = QDateTime(booking.end_date.date(), QTime(0, 0));
    // One arg() call with three texts fills all places in a single pass, so a "%2" inside a
    // guest's name is left as it is.
    event.summary = QStringLiteral("%1 - %2 [%3]")
                        .arg(guestName, roomName, bookingStatusDisplayName(booking.status));
    QStringList lines;
    lines << QStringLiteral("Gast: %1").arg(guestName) << QStringLiteral("Zimmer: %1").arg(roomName)
          << QStringLiteral("Erwachsene: %1, Kinder: %2").arg(booking.adults).arg(booking.children)
          << QStringLiteral("Preis/Nacht: %1").arg(nightPrices(booking));
    if (!booking.notes.isEmpty())
        lines << QStringLiteral("Notizen: %1").arg(booking.notes);
    event.description = lines.join(QLatin1Char('\n'));
    event.location = roomName;
    if (booking.created_at.isValid())
        event.created = booking.created_at;
    if (booking.updated_at.isValid())
        event.lastModified = booking.updated_at;
    event.status = QString::fromLatin1(statusKeyword(booking.status));
    return event;
}

// Who publishes the events: the house's sender address when it is set up.
// A published event must name one (iTIP), so a reserved address stands in.
struct Organizer {
    QByteArray address;
    QByteArray name;

    explicit Organizer(const DataStore *store)
    {
        const QVariantMap sender = store ? store->settings(ModelData::SenderSettings) : QVariantMap();
        const QString email = sender.value(QStringLiteral("email")).toString().trimmed();
        const QString company = sender.value(QStringLiteral("company")).toString().trimmed();
        // Trimmed first, so an address of blanks counts as missing and gets the reserved one.
        address = QByteArray("mailto:") + (email.isEmpty() ? QByteArray(kFallbackOrganizer) : email.toUtf8());
        name = company.isEmpty() ? QByteArray("Quelmont") : textValue(company);
    }
};

// Adding a property hands it over to the component, and a parameter to its property, so freeing
// the component frees them all. An empty description, location or status and an invalid creation
// or change time leave their line out.
IcalComponent buildEvent(const ICalExportEvent &event, const icaltimetype &stamp, const Organizer &organizer)
{
    IcalComponent component(icalcomponent_new(ICAL_VEVENT_COMPONENT));
    icalcomponent *c = component.get();
    icalcomponent_add_property(c, icalproperty_new_uid(event.uid.toUtf8().constData()));
    icalcomponent_add_property(c, icalproperty_new_dtstamp(stamp));
    icalproperty *organizerProperty = icalproperty_new_organizer(organizer.address.constData());
    icalproperty_add_parameter(organizerProperty, icalparameter_new_cn(organizer.name.constData()));
    icalcomponent_add_property(c, organizerProperty);
    icalcomponent_add_property(c, icalproperty_new_dtstart(dateValue(event.start.date())));
    // DTEND names the first day after the event: a stay from 1 to 4 July fills the 1st, 2nd and
    // 3rd, its three nights.
    icalcomponent_add_property(c, icalproperty_new_dtend(dateValue(event.end.date())));
    // The byte array lives until the end of the statement, which is enough because libical copies
    // the text.
    icalcomponent_add_property(c, icalproperty_new_summary(textValue(event.summary).constData()));
    if (!event.description.isEmpty())
        icalcomponent_add_property(c, icalproperty_new_description(textValue(event.description).constData()));
    if (!event.location.isEmpty())
        icalcomponent_add_property(c, icalproperty_new_location(textValue(event.location).constData()));
    if (event.created.isValid())
        icalcomponent_add_property(c, icalproperty_new_created(utcValue(event.created)));
    if (event.lastModified.isValid())
        icalcomponent_add_property(c, icalproperty_new_lastmodified(utcValue(event.lastModified)));
    icalcomponent_add_property(c, icalproperty_new_sequence(static_cast<int>(event.sequence)));
    if (!event.status.isEmpty())
        icalcomponent_add_property(c, icalproperty_new_status(statusValue(event.status)));
    icalcomponent_add_property(c, icalproperty_new_transp(ICAL_TRANSP_OPAQUE));
    return component;
}

} // namespace

QString ICalExporter::makeUid(int bookingId)
{
    return QStringLiteral("Quelmont-booking-%1@%2").arg(bookingId).arg(QLatin1String(kUidHost));
}

ICalExportEvent ICalExporter::eventFromBooking(const Booking &booking) const
{
    const Guest *guest = m_store ? m_store->guestService().guestById(booking.guest_id) : nullptr;
    const Room *room = m_store ? m_store->reference().roomById(booking.room_id) : nullptr;
    return makeEvent(booking, guest, room);
}

QByteArray ICalExporter::buildCalendar(const QList<Booking> &bookings, const QDateTime &stamp) const
{
    IcalComponent calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent *c = calendar.get();
    icalcomponent_add_property(c, icalproperty_new_version("2.0"));
    icalcomponent_add_property(c, icalproperty_new_prodid("-//Quelmont//Quelmont Booking Export//DE"));
    icalcomponent_add_property(c, icalproperty_new_calscale("GREGORIAN"));
    icalcomponent_add_property(c, icalproperty_new_method(ICAL_METHOD_PUBLISH));
    icalcomponent_add_property(c, namedProperty("X-WR-CALNAME", kCalendarName));
    icalcomponent_add_property(c, namedProperty("X-WR-TIMEZONE", "Europe/Berlin"));

    // The events are serialised one by one between the calendar's own
    // lines, so the file never needs the whole tree in memory at once.
    const QByteArray frame = IcalText::of(c);
    const QByteArray end("END:VCALENDAR\r\n");
    // Cuts the closing line off the serialised empty calendar, by length alone, so the frame has
    // to end with exactly these 15 bytes. It is put back after the last event.
    QByteArray text = frame.left(frame.size() - end.size());
    // An estimate of 460 bytes per booking saves repeated growing; longer events still fit, as the
    // array grows when needed.
    text.reserve(text.size() + bookings.size() * 460 + end.size());

    const icaltimetype stampValue = utcValue(stamp);
    const Organizer organizer(m_store);
    const NameIndex names(m_store);
    for (const Booking &booking : bookings) {
        const ICalExportEvent event = makeEvent(booking, names.guests.value(booking.guest_id),
                                                names.rooms.value(booking.room_id));
        text += IcalText::of(buildEvent(event, stampValue, organizer).get());
    }
    text += end;
    return text;
}

bool ICalExporter::write(const QList<Booking> &bookings, const QString &path, QString *error) const
{
    // The atomic writer would create a missing folder; a path into
    // nowhere is the caller's mistake and is reported.
    const QFileInfo folder(QFileInfo(path).absolutePath());
    // isDir() is false for a missing path and for one that is a plain file; exists() then tells
    // the two apart for the message.
    if (!folder.isDir()) {
        if (error)
            *error = QStringLiteral("Datei konnte nicht geöffnet werden: %1 (%2)")
                         .arg(path, FileErrorText::forCode(folder.exists() ? ENOTDIR : ENOENT));
        return false;
    }
    // An empty list still gives a calendar, only without events, and replaces the file like any
    // other.
    return AtomicFile::write(path, buildCalendar(bookings), error);
}

namespace {

bool noStore(QString *error)
{
    // Returns false in every case, so that the export methods can use it as their result.
    if (error)
        *error = QStringLiteral("DataStore ist null");
    return false;
}

} // namespace

// A user's export of every stay; the list copy is on no change's path.
bool ICalExporter::exportAll(const QString &path, QString *error) const
{
    return m_store ? write(m_store->bookings().toList(), path, error) : noStore(error);
}

bool ICalExporter::exportRange(const QDateTime &from, const QDateTime &to, const QString &path,
                               QString *error) const
{
    return m_store ? write(m_store->bookingService().bookingsInRange(from, to).toList(), path, error)
                   : noStore(error);
}

bool ICalExporter::exportRoom(int roomId, const QString &path, QString *error) const
{
    return m_store ? write(m_store->bookingService().bookingsForRoom(roomId), path, error)
                   : noStore(error);
}

bool ICalExporter::exportBooking(int bookingId, const QString &path, QString *error) const
{
    if (!m_store)
        return noStore(error);
    const Booking *booking = m_store->bookingService().bookingById(bookingId);
    // An unknown id ends before write(), so an existing file stays untouched.
    if (!booking) {
        if (error)
            *error = QStringLiteral("Buchung %1 nicht gefunden").arg(bookingId);
        return false;
    }
    return write({*booking}, path, error);
}
