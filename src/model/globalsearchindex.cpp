#include "model/globalsearchindex.h"

#include "model/bookingaccount.h"
#include "model/datastore.h"
#include "model/documents.h"
#include "model/guestrepository.h"

#include <QCoreApplication>
#include <QHash>

namespace {

// Between the compared texts, so that a term never matches across two.
const QChar Separator(0x1f);

QString unknownText()
{
    return QCoreApplication::translate("GlobalSearchDialog", "Unbekannt");
}

// Lower-cased texts first, then those compared as stored: a lower-case
// term meets a stored text only where it is stored in lower case.
QString haystack(std::initializer_list<QString> lowered, std::initializer_list<QString> asStored)
{
    QString text;
    for (const QString &part : lowered) {
        text += part.toLower();
        text += Separator;
    }
    for (const QString &part : asStored) {
        text += part;
        text += Separator;
    }
    return text;
}

QColor bookingStateColor(BookingStatus status)
{
    switch (status) {
    case BookingStatus::Tentative:
        return QColor(200, 150, 50);
    case BookingStatus::CheckedIn:
        return QColor(46, 160, 67);
    case BookingStatus::NoShow:
    case BookingStatus::Cancelled:
        return QColor(180, 60, 60);
    default:
        return QColor();
    }
}

} // namespace

QString GlobalSearchIndex::normalisedTerm(const QString &text)
{
    return text.trimmed().toLower();
}

void GlobalSearchIndex::build(const DataStore &store, const QDateTime &now)
{
    const RecordList<Guest> guests = store.guests();
    const RecordList<Booking> bookings = store.bookings();
    const QList<Room> rooms = store.rooms();
    const QList<RoomType> roomTypes = store.roomTypes();
    const RecordList<Invoice> invoices = store.invoices();

    QHash<int, QString> guestNames;
    for (const Guest &guest : guests)
        guestNames.insert(guest.id, guestDisplayName(guest));
    QHash<int, QString> roomNames;
    for (const Room &room : rooms)
        roomNames.insert(room.id, room.name);
    QHash<int, QString> typeNames;
    for (const RoomType &type : roomTypes)
        typeNames.insert(type.id, type.name);
    QHash<int, int> bookingGuest;
    for (const Booking &booking : bookings)
        bookingGuest.insert(booking.id, booking.guest_id);

    m_entries.clear();
    m_entries.reserve(guests.size() + bookings.size() + rooms.size() + invoices.size());

    for (const Guest &guest : guests) {
        Entry e;
        e.kind = GuestHit;
        e.id = guest.id;
        e.idText = QString::number(guest.id);
        const QString name = guestNames.value(guest.id);
        e.haystack = haystack({name, guest.first_name, guest.last_name, guest.company_name, guest.email, guest.city},
                              {guest.phone, guest.zip, e.idText});
        e.title = name;
        e.subtitle = guest.email.isEmpty() ? guest.phone : guest.email;
        e.details = QStringLiteral("%1 %2").arg(guest.zip, guest.city).trimmed();
        m_entries.append(std::move(e));
    }

    const QString dateFormat = QStringLiteral("dd.MM.yyyy");
    const QHash<int, double> totals = BookingAccount::totals(store, bookings);
    for (const Booking &booking : bookings) {
        Entry e;
        e.kind = BookingHit;
        e.id = booking.id;
        e.idText = QString::number(booking.id);
        const QString guest = guestNames.contains(booking.guest_id) ? guestNames.value(booking.guest_id) : unknownText();
        const QString room = roomNames.contains(booking.room_id) ? roomNames.value(booking.room_id) : unknownText();
        e.state = bookingStatusDisplayName(booking.status);
        e.stateColor = bookingStateColor(booking.status);
        e.haystack = haystack({guest, room, booking.notes, e.state}, {e.idText});
        e.subtitle = guest;
        e.details = room;
        e.dateText = QStringLiteral("%1 – %2").arg(booking.start_date.date().toString(dateFormat),
                                                   booking.end_date.date().toString(dateFormat));
        e.amount = totals.value(booking.id);
        m_entries.append(std::move(e));
    }

    for (const Room &room : rooms) {
        Entry e;
        e.kind = RoomHit;
        e.id = room.id;
        e.idText = QString::number(room.id);
        const bool typed = typeNames.contains(room.room_type_id);
        const QString type = typeNames.value(room.room_type_id);
        e.haystack = typed ? haystack({room.name, room.floor, room.building, room.description, type},
                                      {e.idText})
                           : haystack({room.name, room.floor, room.building, room.description},
                                      {e.idText});
        e.title = room.name;
        e.subtitle = type;
        const QString place = QStringLiteral("%1 / %2").arg(room.floor, room.building);
        e.details = place == QLatin1String(" / ") ? QString() : place;
        e.state = room.building;
        m_entries.append(std::move(e));
    }

    for (const Invoice &invoice : invoices) {
        Entry e;
        e.kind = InvoiceHit;
        e.id = invoice.id;
        e.idText = QString::number(invoice.id);
        QString name = invoice.recipient_name;
        if (name.isEmpty()) {
            const auto guest = bookingGuest.constFind(invoice.booking_id);
            if (invoice.booking_id > 0 && guest != bookingGuest.cend() && guestNames.contains(*guest))
                name = guestNames.value(*guest);
            else
                name = unknownText();
        }
        e.amount = invoice.totalAmount();
        e.haystack = haystack({invoice.invoice_number, name, invoice.notes},
                              {e.idText, QString::number(e.amount, 'f', 2)});
        e.title = invoice.invoice_number.isEmpty() ? QStringLiteral("#%1").arg(invoice.id) : invoice.invoice_number;
        e.subtitle = name;
        if (invoice.is_paid) {
            e.state = QCoreApplication::translate("GlobalSearchDialog", "Bezahlt");
            e.stateColor = QColor(46, 160, 67);
        } else if (invoice.dunning_level < 1) {
            if (invoice.due_date.isValid() && invoice.due_date < now) {
                e.state = QCoreApplication::translate("GlobalSearchDialog", "Überfällig");
                e.stateColor = QColor(200, 120, 50);
            } else {
                e.state = QCoreApplication::translate("GlobalSearchDialog", "Offen");
                e.stateColor = QColor(100, 150, 220);
            }
        } else {
            e.state = QCoreApplication::translate("GlobalSearchDialog", "Mahnung %1").arg(invoice.dunning_level);
            e.stateColor = QColor(180, 60, 60);
        }
        e.due = invoice.due_date.isValid() ? invoice.due_date.toString(dateFormat) : QString();
        m_entries.append(std::move(e));
    }
    m_built = true;
    ++m_generation;
}

QList<int> GlobalSearchIndex::search(const QString &term) const
{
    QList<int> hits;
    if (term.isEmpty())
        return hits;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).haystack.contains(term))
            hits.append(i);
    }
    return hits;
}
