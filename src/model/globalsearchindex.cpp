#include "model/globalsearchindex.h"

#include "model/bookingaccount.h"
#include "model/datastore.h"
#include "model/documents.h"
#include "model/guestrepository.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringMatcher>

#include <algorithm>
#include <thread>
#include <vector>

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

// "dd.MM.yyyy" without parsing a format per call: the index writes two per
// stay.
void appendDay(QString &out, const QDate &day)
{
    if (!day.isValid())
        return;
    int y = 0, m = 0, d = 0;
    day.getDate(&y, &m, &d);
    const auto two = [&out](int v) {
        out += QChar(u'0' + v / 10);
        out += QChar(u'0' + v % 10);
    };
    two(d);
    out += u'.';
    two(m);
    out += u'.';
    if (y >= 1000 && y <= 9999)
        out += QString::number(y);
    else
        out += day.toString(QStringLiteral("yyyy"));
}

// out[i] = make(i, texts[i]) for the records [0, count): the entry, and its
// compared texts into texts[i]. The work is split over a few threads for the
// large lists; out and texts have room for them. make must only read.
template<typename Make>
void fillInParts(GlobalSearchIndex::Entry *out, QString *texts, qsizetype count, const Make &make)
{
    const int parts = count < 8192 ? 1 : int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    const auto work = [&](int part) {
        const qsizetype to = count * (part + 1) / parts;
        for (qsizetype i = count * part / parts; i < to; ++i)
            out[i] = make(i, texts[i]);
    };
    std::vector<std::thread> threads;
    for (int part = 1; part < parts; ++part)
        threads.emplace_back(work, part);
    work(0);
    for (std::thread &thread : threads)
        thread.join();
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
    // Each part writes its own entries in place; nothing is moved after.
    const qsizetype total = guests.size() + bookings.size() + rooms.size() + invoices.size();
    m_entries.resize(total);
    Entry *out = m_entries.data();
    // Each entry's compared texts, joined into m_text at the end.
    std::vector<QString> haystacks(static_cast<std::size_t>(total));
    QString *texts = haystacks.data();

    fillInParts(out, texts, guests.size(), [&](qsizetype i, QString &text) {
        const Guest &guest = guests.at(i);
        Entry e;
        e.kind = GuestHit;
        e.id = guest.id;
        e.idText = QString::number(guest.id);
        const QString name = guestNames.value(guest.id);
        text = haystack({name, guest.first_name, guest.last_name, guest.company_name, guest.email, guest.city},
                              {guest.phone, guest.zip, e.idText});
        e.title = name;
        e.subtitle = guest.email.isEmpty() ? guest.phone : guest.email;
        e.details = (guest.zip + u' ' + guest.city).trimmed();
        return e;
    });

    const QString unknown = unknownText();
    const QHash<int, double> totals = BookingAccount::totals(store, bookings);
    out += guests.size();
    texts += guests.size();
    fillInParts(out, texts, bookings.size(), [&](qsizetype i, QString &text) {
        const Booking &booking = bookings.at(i);
        Entry e;
        e.kind = BookingHit;
        e.id = booking.id;
        e.idText = QString::number(booking.id);
        const auto guestName = guestNames.constFind(booking.guest_id);
        const QString guest = guestName != guestNames.cend() ? *guestName : unknown;
        const auto roomName = roomNames.constFind(booking.room_id);
        const QString room = roomName != roomNames.cend() ? *roomName : unknown;
        e.state = bookingStatusDisplayName(booking.status);
        e.stateColor = bookingStateColor(booking.status);
        text = haystack({guest, room, booking.notes, e.state}, {e.idText});
        e.subtitle = guest;
        e.details = room;
        e.dateText.reserve(23);
        appendDay(e.dateText, booking.start_date.date());
        e.dateText += QStringLiteral(" – ");
        appendDay(e.dateText, booking.end_date.date());
        e.amount = totals.value(booking.id);
        return e;
    });

    out += bookings.size();
    texts += bookings.size();
    for (const Room &room : rooms) {
        Entry e;
        e.kind = RoomHit;
        e.id = room.id;
        e.idText = QString::number(room.id);
        const bool typed = typeNames.contains(room.room_type_id);
        const QString type = typeNames.value(room.room_type_id);
        *texts++ = typed ? haystack({room.name, room.floor, room.building, room.description, type},
                                      {e.idText})
                           : haystack({room.name, room.floor, room.building, room.description},
                                      {e.idText});
        e.title = room.name;
        e.subtitle = type;
        const QString place = QStringLiteral("%1 / %2").arg(room.floor, room.building);
        e.details = place == QLatin1String(" / ") ? QString() : place;
        e.state = room.building;
        *out++ = std::move(e);
    }

    const QString paid = QCoreApplication::translate("GlobalSearchDialog", "Bezahlt");
    const QString overdue = QCoreApplication::translate("GlobalSearchDialog", "Überfällig");
    const QString open = QCoreApplication::translate("GlobalSearchDialog", "Offen");
    const QString reminder = QCoreApplication::translate("GlobalSearchDialog", "Mahnung %1");
    fillInParts(out, texts, invoices.size(), [&](qsizetype i, QString &text) {
        const Invoice &invoice = invoices.at(i);
        Entry e;
        e.kind = InvoiceHit;
        e.id = invoice.id;
        e.idText = QString::number(invoice.id);
        QString name = invoice.recipient_name;
        if (name.isEmpty()) {
            const auto guest = bookingGuest.constFind(invoice.booking_id);
            const auto guestName = guest != bookingGuest.cend() ? guestNames.constFind(*guest) : guestNames.cend();
            if (invoice.booking_id > 0 && guestName != guestNames.cend())
                name = *guestName;
            else
                name = unknown;
        }
        e.amount = invoice.totalAmount();
        text = haystack({invoice.invoice_number, name, invoice.notes},
                              {e.idText, QString::number(e.amount, 'f', 2)});
        e.title = invoice.invoice_number.isEmpty() ? QStringLiteral("#%1").arg(invoice.id) : invoice.invoice_number;
        e.subtitle = name;
        if (invoice.is_paid) {
            e.state = paid;
            e.stateColor = QColor(46, 160, 67);
        } else if (invoice.dunning_level < 1) {
            if (invoice.due_date.isValid() && invoice.due_date < now) {
                e.state = overdue;
                e.stateColor = QColor(200, 120, 50);
            } else {
                e.state = open;
                e.stateColor = QColor(100, 150, 220);
            }
        } else {
            e.state = reminder.arg(invoice.dunning_level);
            e.stateColor = QColor(180, 60, 60);
        }
        appendDay(e.due, invoice.due_date.date());
        return e;
    });

    qsizetype length = 0;
    for (const QString &text : haystacks)
        length += text.size();
    m_text.clear();
    m_text.reserve(length);
    m_starts.clear();
    m_starts.reserve(haystacks.size());
    for (const QString &text : haystacks) {
        m_starts.push_back(m_text.size());
        m_text += text;
    }
    m_built = true;
    ++m_generation;
}

QList<int> GlobalSearchIndex::search(const QString &term) const
{
    QList<int> hits;
    if (term.isEmpty() || m_starts.empty())
        return hits;
    if (term.contains(Separator)) {
        // Such a term could span two entries in the joined text: each
        // entry's texts on their own.
        for (std::size_t i = 0; i < m_starts.size(); ++i) {
            const qsizetype end = i + 1 < m_starts.size() ? m_starts[i + 1] : m_text.size();
            if (QStringView(m_text).sliced(m_starts[i], end - m_starts[i]).contains(term))
                hits.append(int(i));
        }
        return hits;
    }
    // Every haystack ends with the separator, which the term does not
    // hold, so a match never runs from one entry into the next.
    const QStringMatcher matcher(term);
    qsizetype from = 0;
    while ((from = matcher.indexIn(m_text, from)) >= 0) {
        const auto next = std::upper_bound(m_starts.begin(), m_starts.end(), from);
        hits.append(int(next - m_starts.begin()) - 1);
        if (next == m_starts.end())
            break;
        from = *next;
    }
    return hits;
}
