#include "exchange/icalimporter.h"

#include "exchange/icalhandles.h"
#include "model/bookingservice.h"
#include "model/stayrules.h"
#include "model/editgate.h"

#include <algorithm>
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QObject>
#include <QSet>

namespace {

// The portal's web domain is what its feeds carry in their UIDs.
struct ChannelRule {
    const char *words[2];
    const char *channel;
};
const ChannelRule kChannels[] = {
    {{"airbnb", nullptr}, "Airbnb"},
    {{"booking.com", "booking_com"}, "Booking.com"},
    {{"homeaway", "vrbo"}, "HomeAway/VRBO"},
    {{"tripadvisor", nullptr}, "TripAdvisor"},
};

QString notesUidPrefix()
{
    return QStringLiteral("UID: ");
}

// A date alone is 00:00 local time; a time with Z is UTC, shown local; any
// other time (floating, or with a zone name) is taken as local wall-clock
// time.
QDateTime toDateTime(const icaltimetype &value)
{
    if (icaltime_is_null_time(value))
        return QDateTime();
    const QDate date(value.year, value.month, value.day);
    if (!date.isValid())
        return QDateTime();
    if (value.is_date)
        return QDateTime(date, QTime(0, 0));
    const QTime time(value.hour, value.minute, value.second);
    if (!time.isValid())
        return QDateTime();
    if (icaltime_is_utc(value))
        return QDateTime(date, time, Qt::UTC).toLocalTime();
    return QDateTime(date, time);
}

// A later property of the same name wins, as a line-by-line reader would
// have it.
icalproperty *lastProperty(icalcomponent *event, icalproperty_kind kind)
{
    icalproperty *found = nullptr;
    for (icalproperty *p = icalcomponent_get_first_property(event, kind); p;
         p = icalcomponent_get_next_property(event, kind))
        found = p;
    return found;
}

QString textOf(icalcomponent *event, icalproperty_kind kind)
{
    icalproperty *property = lastProperty(event, kind);
    if (!property)
        return QString();
    // The value's text, unescaped by libical in one pass.
    icalvalue *value = icalproperty_get_value(property);
    return value && icalvalue_isa(value) == ICAL_TEXT_VALUE ? IcalText::copy(icalvalue_get_text(value))
                                                            : IcalText::copy(icalproperty_get_value_as_string(property));
}

QDateTime timeOf(icalcomponent *event, icalproperty_kind kind)
{
    icalproperty *property = lastProperty(event, kind);
    if (!property)
        return QDateTime();
    icalvalue *value = icalproperty_get_value(property);
    if (!value)
        return QDateTime();
    switch (icalvalue_isa(value)) {
    case ICAL_DATE_VALUE:
        return toDateTime(icalvalue_get_date(value));
    case ICAL_DATETIME_VALUE:
        return toDateTime(icalvalue_get_datetime(value));
    default:
        return QDateTime();
    }
}

// The end a DURATION gives, as libical adds it: a date start moves by
// whole days and weeks only, a timed start by the whole span. A date start
// with a duration of less than a day keeps the one night.
QDateTime endFromDuration(const QDateTime &start, bool startIsDate, const icaldurationtype &duration)
{
    const int sign = duration.is_neg ? -1 : 1;
    if (startIsDate) {
        const qint64 days = qint64(duration.weeks) * 7 + duration.days;
        return start.addDays(days > 0 || duration.is_neg ? sign * days : 1);
    }
    const qint64 seconds = ((qint64(duration.weeks) * 7 + duration.days) * 24 + duration.hours) * 3600
                           + qint64(duration.minutes) * 60 + duration.seconds;
    return start.addSecs(sign * seconds);
}

bool startIsDate(icalcomponent *event)
{
    icalproperty *property = lastProperty(event, ICAL_DTSTART_PROPERTY);
    icalvalue *value = property ? icalproperty_get_value(property) : nullptr;
    return value && icalvalue_isa(value) == ICAL_DATE_VALUE;
}

// Fills the event; the reason it cannot be booked otherwise.
QString readEvent(icalcomponent *component, ICalImportEvent &event)
{
    event.uid = textOf(component, ICAL_UID_PROPERTY);
    event.summary = textOf(component, ICAL_SUMMARY_PROPERTY);
    event.start = timeOf(component, ICAL_DTSTART_PROPERTY);
    if (!event.start.isValid())
        return QObject::tr("Anreise fehlt oder ist nicht lesbar");
    event.description = textOf(component, ICAL_DESCRIPTION_PROPERTY);
    event.location = textOf(component, ICAL_LOCATION_PROPERTY);
    icalproperty *status = lastProperty(component, ICAL_STATUS_PROPERTY);
    event.status = status ? IcalText::copy(icalproperty_get_value_as_string(status))
                          : QStringLiteral("CONFIRMED");
    event.channel = ICalImporter::detectChannel(event.uid, event.summary, event.description);

    event.end = timeOf(component, ICAL_DTEND_PROPERTY);
    if (!event.end.isValid()) {
        if (icalproperty *duration = lastProperty(component, ICAL_DURATION_PROPERTY))
            event.end = endFromDuration(event.start, startIsDate(component), icalproperty_get_duration(duration));
        else
            event.end = event.start.addDays(1);
    }
    event.created = timeOf(component, ICAL_CREATED_PROPERTY);
    event.lastModified = timeOf(component, ICAL_LASTMODIFIED_PROPERTY);
    if (event.end <= event.start)
        return QObject::tr("Abreise liegt nicht nach der Anreise");
    return QString();
}

// How the report names an event: its summary, else its UID, else its place
// in the file.
QString eventName(const ICalImportEvent &event, int position)
{
    if (!event.summary.trimmed().isEmpty())
        return event.summary.trimmed();
    if (!event.uid.trimmed().isEmpty())
        return event.uid.trimmed();
    return QObject::tr("Event %1").arg(position);
}

// Every event of the tree, in file order (several calendars included); an
// event's own parts (alarms) are not looked into.
void collectEvents(icalcomponent *component, QList<ICalImportEvent> &events, QStringList &unreadable,
                   int &position)
{
    if (icalcomponent_isa(component) == ICAL_VEVENT_COMPONENT) {
        ICalImportEvent event;
        ++position;
        const QString reason = readEvent(component, event);
        if (reason.isEmpty())
            events.append(event);
        else
            unreadable << QStringLiteral("%1: %2").arg(eventName(event, position), reason);
        return;
    }
    for (icalcomponent *child = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT); child;
         child = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT))
        collectEvents(child, events, unreadable, position);
}

// Unfolds the lines as python3-icalendar does before libical sees them: a
// line break, with any blank lines before it, followed by a blank or tab
// joins the lines; blank lines elsewhere are dropped. libical would take
// the part after a blank line for a broken property and lose it.
QByteArray unfolded(const QByteArray &text)
{
    QByteArray out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text.at(i);
        if (c != '\n') {
            out.append(c);
            ++i;
            continue;
        }
        qsizetype next = i;
        while (next < text.size() && text.at(next) == '\n')
            ++next;
        if (next < text.size() && (text.at(next) == ' ' || text.at(next) == '\t')) {
            i = next + 1; // a continuation: the breaks and its first blank go
            continue;
        }
        if (!out.isEmpty())
            out.append('\n');
        i = next;
    }
    return out;
}

// What the model already holds, by hash, built once per file: the UIDs that
// earlier imports wrote into booking notes, the stays by dates and room,
// and the guests by display name.
class ModelIndex
{
public:
    explicit ModelIndex(const DataStore &store)
        : m_rooms(store.roomList())
    {
        m_roomNames.reserve(m_rooms.size());
        for (const Room &room : m_rooms)
            m_roomNames << room.name.toLower();
        const RecordList<Booking> &bookings = store.bookingList();
        m_stays.reserve(bookings.size());
        for (const Booking &booking : bookings) {
            m_stays.insert(stayKey(booking.start_date.date(), booking.end_date.date(), booking.room_id));
            if (!booking.notes.contains(notesUidPrefix()))
                continue;
            for (const QString &line : booking.notes.split(QLatin1Char('\n'))) {
                if (line.startsWith(notesUidPrefix()))
                    m_uids.insert(line.mid(notesUidPrefix().size()));
            }
        }
        const RecordList<Guest> &guests = store.guestList();
        m_guestByName.reserve(guests.size());
        for (const Guest &guest : guests) {
            const QString key = guestDisplayName(guest).toCaseFolded();
            if (!m_guestByName.contains(key))
                m_guestByName.insert(key, guest.id);
        }
        for (const Room &room : m_rooms) {
            if (room.is_active) {
                m_firstActiveRoom = room.id;
                break;
            }
        }
    }

    // Events without a UID are never marked.
    bool isDuplicate(const ICalImportEvent &event) const
    {
        if (event.uid.isEmpty())
            return false;
        return m_uids.contains(event.uid)
               || m_stays.contains(stayKey(event.start.date(), event.end.date(), event.roomId));
    }

    // The first room (active or not) whose name occurs in the texts, else
    // the first active room.
    int roomFor(const ICalImportEvent &event) const
    {
        const QString text = (event.summary + QLatin1Char(' ') + event.description).toLower();
        for (qsizetype i = 0; i < m_rooms.size(); ++i) {
            if (text.contains(m_roomNames.at(i)))
                return m_rooms.at(i).id;
        }
        return m_firstActiveRoom;
    }

    int guestFor(const QString &summary) const
    {
        return summary.isEmpty() ? 0 : m_guestByName.value(summary.toCaseFolded(), 0);
    }

private:
    struct StayKey
    {
        qint64 start;
        qint64 end;
        int roomId;
        bool operator==(const StayKey &other) const
        {
            return start == other.start && end == other.end && roomId == other.roomId;
        }
        friend size_t qHash(const StayKey &key, size_t seed = 0) { return qHashMulti(seed, key.start, key.end, key.roomId); }
    };
    static StayKey stayKey(const QDate &start, const QDate &end, int roomId)
    {
        return {start.toJulianDay(), end.toJulianDay(), roomId};
    }

    const QList<Room> &m_rooms;
    // The rooms' names in lower case, in the order of m_rooms.
    QStringList m_roomNames;
    QSet<QString> m_uids;
    QSet<StayKey> m_stays;
    QHash<QString, int> m_guestByName;
    int m_firstActiveRoom = 0;
};

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

QString ICalImporter::detectChannel(const QString &uid, const QString &summary, const QString &description)
{
    const QString text = (uid + QLatin1Char(' ') + summary + QLatin1Char(' ') + description).toLower();
    for (const ChannelRule &rule : kChannels) {
        for (const char *word : rule.words) {
            if (word && text.contains(QLatin1String(word)))
                return QString::fromLatin1(rule.channel);
        }
    }
    return QStringLiteral("Unknown");
}

Guest ICalImporter::guestFromSummary(const QString &summary)
{
    Guest guest;
    const QString name = summary.trimmed();
    if (name.contains(QLatin1Char(','))) {
        const QStringList parts = name.split(QLatin1Char(','));
        guest.last_name = parts.at(0).trimmed();
        if (parts.size() > 1)
            guest.first_name = parts.at(1).trimmed();
    } else if (name.lastIndexOf(QLatin1Char(' ')) > 0) {
        const int blank = int(name.lastIndexOf(QLatin1Char(' ')));
        guest.first_name = name.left(blank).trimmed();
        guest.last_name = name.mid(blank + 1).trimmed();
    } else {
        guest.last_name = name;
    }
    return guest;
}

bool ICalImporter::extractEvents(const QByteArray &text, QList<ICalImportEvent> &events, QString *error,
                                 QStringList *unreadable)
{
    QByteArray bytes = text;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    bytes.replace('\r', QByteArray());
    bytes = unfolded(bytes);

    const qsizetype before = events.size();
    QStringList skipped;
    int position = 0;
    if (IcalComponent root{icalparser_parse_string(bytes.constData())})
        collectEvents(root.get(), events, skipped, position);
    if (unreadable)
        *unreadable = skipped;
    if (events.size() == before)
        return fail(error, QObject::tr("Keine VEVENT-Einträge in der Datei gefunden."));
    return true;
}

bool ICalImporter::parseEvents(const QByteArray &text, QList<ICalImportEvent> &events, QString *error,
                               QStringList *unreadable) const
{
    QList<ICalImportEvent> found;
    if (!extractEvents(text, found, error, unreadable))
        return false;
    if (m_store) {
        const ModelIndex index(*m_store);
        for (ICalImportEvent &event : found) {
            // The room first: a stay on the same dates is a duplicate only
            // in the same room.
            event.roomId = index.roomFor(event);
            event.isDuplicate = index.isDuplicate(event);
            event.guestId = index.guestFor(event.summary);
        }
    }
    events.append(found);
    return true;
}

bool ICalImporter::parseFile(const QString &path, QList<ICalImportEvent> &events, QString *error,
                             QStringList *unreadable) const
{
    if (unreadable)
        unreadable->clear();
    QFile file(path);
    if (QFileInfo(file).size() > MaxFileSize)
        return fail(error, QObject::tr("Die Datei ist größer als 10 MiB und wird nicht gelesen: %1").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, QObject::tr("Datei konnte nicht geöffnet werden: %1").arg(path));
    // Read no further than the limit, should the file grow meanwhile.
    const QByteArray bytes = file.read(MaxFileSize + 1);
    if (bytes.size() > MaxFileSize)
        return fail(error, QObject::tr("Die Datei ist größer als 10 MiB und wird nicht gelesen: %1").arg(path));
    return parseEvents(bytes, events, error, unreadable);
}

int ICalImporter::importEvents(const QList<ICalImportEvent> &events, QString *error)
{
    if (error)
        error->clear();
    if (!m_store)
        return 0;
    if (const QString refusal = EditGate::refusalFor(m_store, EditArea::Bookings); !refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return 0;
    }

    // The missing guests in one go and the bookings in one batch: each
    // reaches the views (and the audit trail) once, not once per event.
    QList<Guest> newGuests;
    QList<int> newGuestOf(events.size(), -1);
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < events.size(); ++i) {
        if (events.at(i).guestId != 0)
            continue;
        Guest guest = guestFromSummary(events.at(i).summary);
        guest.created_at = now;
        newGuestOf[i] = int(newGuests.size());
        newGuests.append(guest);
    }
    if (!newGuests.isEmpty())
        m_store->guestService().addGuests(newGuests);

    // The stay rule, asked before the batch takes the write lock: a feed
    // never books over a stay that holds the room.
    QList<int> blockedBy(events.size(), 0);
    for (int i = 0; i < events.size(); ++i) {
        const ICalImportEvent &event = events.at(i);
        if (event.status.compare(QLatin1String("CANCELLED"), Qt::CaseInsensitive) != 0)
            blockedBy[i] = m_store->bookingService().blockingBookingId(event.roomId, event.start, event.end);
    }

    QStringList failures;
    int created = 0;
    QList<Booking> added; // two stays of one feed must not collide either
    m_store->bookingService().batch([&](BookingBatch &batch) {
        for (int i = 0; i < events.size(); ++i) {
            const ICalImportEvent &event = events.at(i);
            const int guestId = newGuestOf.at(i) >= 0 ? newGuests.at(newGuestOf.at(i)).id : event.guestId;
            if (guestId == 0) {
                failures << QObject::tr("Gast konnte nicht erstellt werden für: %1").arg(event.summary.trimmed());
                continue;
            }
            Booking booking;
            booking.guest_id = guestId;
            booking.room_id = event.roomId;
            booking.start_date = event.start;
            booking.end_date = event.end;
            booking.status = event.status.compare(QLatin1String("CANCELLED"), Qt::CaseInsensitive) == 0
                                 ? BookingStatus::Cancelled
                                 : BookingStatus::Confirmed;
            booking.adults = 1;
            booking.children = 0;
            booking.setPricePerNight(0);
            booking.notes = QStringLiteral("Imported from %1\n").arg(event.channel) + notesUidPrefix() + event.uid;
            booking.created_at = now;
            booking.updated_at = now;
            const bool collides = std::any_of(added.cbegin(), added.cend(), [&booking](const Booking &other) {
                return StayRules::staysCollide(booking, other);
            });
            if (blockedBy.at(i) > 0 || collides) {
                failures << QObject::tr("Zimmer im Zeitraum bereits belegt für: %1").arg(event.summary.trimmed());
                continue;
            }
            if (batch.add(booking) > 0) {
                ++created;
                added.append(booking);
            }
            else {
                failures << QObject::tr("Buchung konnte nicht erstellt werden für: %1").arg(event.summary);
            }
        }
    });
    if (error)
        *error = failures.join(QLatin1Char('\n'));
    return created;
}
