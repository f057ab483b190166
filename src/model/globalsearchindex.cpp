#include "model/globalsearchindex.h"
#include "model/invoiceaccount.h"

#include "model/bookingaccount.h"
#include "model/datastore.h"
#include "model/documents.h"
#include "model/guestrepository.h"
#include "foundation/workthreads.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <thread>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Between the compared texts, so that a term never matches across two.
const QChar Separator(0x1f);

// Records per piece of work when the compared texts are written on a few
// threads; each piece becomes one part of the index.
constexpr qsizetype SliceSize = 16384;

QString unknownText()
{
    return QCoreApplication::translate("GlobalSearchDialog", "Unbekannt");
}

bool withinLatin1(const QString &text)
{
    const auto *units = reinterpret_cast<const char16_t *>(text.constData());
    char16_t all = 0;
    for (qsizetype i = 0, size = text.size(); i < size; ++i)
        all |= units[i];
    return all < 0x100;
}

// One entry's compared texts, written at the end of a part's text in one
// go, each closed by the separator.
class EntryText
{
public:
    // text.toLower(); texts within Latin-1 (most of a house's) are lowered
    // here without a temporary: Latin-1 holds no letter whose lower case
    // lies outside it or is longer.
    void lowered(const QString &text)
    {
        Piece &piece = m_pieces[m_count++];
        if (withinLatin1(text)) {
            piece.text = &text;
            piece.lower = true;
        } else {
            piece.made = text.toLower();
            piece.text = &piece.made;
        }
        m_size += piece.text->size() + 1;
    }
    // The text as stored.
    void stored(const QString &text)
    {
        Piece &piece = m_pieces[m_count++];
        piece.text = &text;
        m_size += text.size() + 1;
    }
    // QString::number(value).
    void number(int value)
    {
        Piece &piece = m_pieces[m_count++];
        if (value < 0) {
            piece.made = QString::number(value);
            piece.text = &piece.made;
            m_size += piece.made.size() + 1;
        } else {
            piece.number = value;
            m_size += 11;
        }
    }

    // Starts the next entry's.
    void clear()
    {
        for (int i = 0; i < m_count; ++i)
            m_pieces[i] = Piece();
        m_count = 0;
        m_size = 0;
    }

    void appendTo(QString &out) const
    {
        const qsizetype at = out.size();
        if (out.capacity() < at + m_size)
            out.reserve(std::max(at + m_size, out.capacity() * 2));
        out.resize(at + m_size);
        char16_t *begin = reinterpret_cast<char16_t *>(out.data());
        char16_t *to = begin + at;
        for (int i = 0; i < m_count; ++i) {
            const Piece &piece = m_pieces[i];
            if (!piece.text) {
                char16_t digits[10];
                int count = 0;
                int value = piece.number;
                do {
                    digits[count++] = char16_t(u'0' + value % 10);
                    value /= 10;
                } while (value > 0);
                while (count > 0)
                    *to++ = digits[--count];
            } else {
                const auto *from = reinterpret_cast<const char16_t *>(piece.text->constData());
                const qsizetype size = piece.text->size();
                if (piece.lower) {
                    for (qsizetype c = 0; c < size; ++c) {
                        const char16_t unit = from[c];
                        const bool upper = char16_t(unit - u'A') < 26 || (char16_t(unit - 0xc0) < 0x1f && unit != 0xd7);
                        to[c] = char16_t(unit + (upper ? 0x20 : 0));
                    }
                } else {
                    std::copy(from, from + size, to);
                }
                to += size;
            }
            *to++ = Separator.unicode();
        }
        out.resize(to - begin);
    }

private:
    struct Piece {
        const QString *text = nullptr; // null: the number
        bool lower = false;
        int number = 0;
        QString made;
    };
    Piece m_pieces[10];
    int m_count = 0;
    qsizetype m_size = 0;
};

// "dd.MM.yyyy" without parsing a format per call.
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

// Runs work(i) for i in [0, count) on a few threads, this one among them.
template<typename Work>
void runInParallel(qsizetype count, const Work &work)
{
    // The cores this process may use, not all the machine has: in a
    // container or under an affinity mask the others are not ours.
    const int threads = int(std::clamp<qsizetype>(std::min<qsizetype>(count, WorkThreads::threadCount()), 1, 8));
    WorkThreads::forEach(count, [&work](qsizetype i) { work(i); }, threads);
}

// The guests' shown names by id. The program gives ids one after the
// other, so an array indexed by id is the common case: a look-up is one
// read, which the build asks for ahead of its turn. A house whose ids lie
// far apart gets a hash.
class GuestNames
{
public:
    void take(const RecordList<Guest> &guests, std::vector<QString> &&names)
    {
        int highest = 0;
        bool dense = true;
        for (const Guest &guest : guests) {
            dense = dense && guest.id >= 0;
            highest = std::max(highest, guest.id);
        }
        dense = dense && qsizetype(highest) <= 2 * guests.size() + 1024;
        if (dense) {
            m_dense.resize(std::size_t(highest) + 1);
            m_known.resize(std::size_t(highest) + 1);
        } else {
            m_sparse.reserve(guests.size());
        }
        for (qsizetype i = 0; i < guests.size(); ++i) {
            const int id = guests.at(i).id;
            if (dense) {
                m_dense[std::size_t(id)] = std::move(names[std::size_t(i)]);
                m_known[std::size_t(id)] = true;
            } else {
                m_sparse.insert(id, std::move(names[std::size_t(i)]));
            }
        }
    }

    const QString *find(int id) const
    {
        if (m_known.empty()) {
            const auto it = m_sparse.constFind(id);
            return it != m_sparse.cend() ? &*it : nullptr;
        }
        return id >= 0 && std::size_t(id) < m_known.size() && m_known[std::size_t(id)] ? &m_dense[std::size_t(id)]
                                                                                    : nullptr;
    }
    QString value(int id) const
    {
        const QString *name = find(id);
        return name ? *name : QString();
    }
    // The name's place, so that reading it later finds it in the cache.
    void prefetch(int id) const
    {
        if (id >= 0 && std::size_t(id) < m_dense.size())
            __builtin_prefetch(&m_dense[std::size_t(id)]);
    }
    void prefetchText(int id) const
    {
        if (id >= 0 && std::size_t(id) < m_dense.size())
            __builtin_prefetch(m_dense[std::size_t(id)].constData());
    }

private:
    std::vector<QString> m_dense;
    std::vector<bool> m_known;
    QHash<int, QString> m_sparse;
};

// The texts of a record a few places ahead: the records lie in order, but
// each text is a heap block of its own that the processor cannot foresee.
constexpr qsizetype TextsAhead = 6;

void prefetchTexts(std::initializer_list<const QString *> texts)
{
    for (const QString *text : texts)
        __builtin_prefetch(text->constData());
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

// Copies of the model's lists and what the shown texts are made from.
struct GlobalSearchIndex::Sources {
    RecordList<Guest> guests;
    RecordList<Booking> bookings;
    QList<Room> rooms;
    RecordList<Invoice> invoices;
    RecordList<Payment> payments;
    // Each invoice's account, with its booking's payments: made when the
    // first invoice's row is.
    mutable std::optional<InvoiceAccounts> accounts;
    GuestNames guestNames;
    QHash<int, QString> roomNames;
    QHash<int, QString> typeNames;
    // The bookings' totals are only shown, never compared: taken from the
    // model when the first booking's row is made.
    QPointer<const DataStore> store;
    mutable std::optional<QHash<int, double>> totals;
    // The guest of each booking an invoice without a recipient names.
    QHash<int, int> bookingGuest;
    QDateTime now;
    QString unknown;
    QString paid;
    QString overdue;
    QString open;
    QString reminder;
    QString cancelled;

    InvoiceAccount accountOf(const Invoice &invoice) const
    {
        if (!accounts)
            accounts.emplace(bookings, payments, invoices);
        return accounts->of(invoice);
    }

    const QString &bookingGuestName(const Booking &booking) const
    {
        const QString *name = guestNames.find(booking.guest_id);
        return name ? *name : unknown;
    }
    const QString &bookingRoomName(const Booking &booking) const
    {
        const auto name = roomNames.constFind(booking.room_id);
        return name != roomNames.cend() ? *name : unknown;
    }
    const QString &invoiceName(const Invoice &invoice) const
    {
        if (!invoice.recipient_name.isEmpty())
            return invoice.recipient_name;
        const auto guest = bookingGuest.constFind(invoice.booking_id);
        const QString *name = guest != bookingGuest.cend() ? guestNames.find(*guest) : nullptr;
        if (invoice.booking_id > 0 && name)
            return *name;
        return unknown;
    }
};

GlobalSearchIndex::GlobalSearchIndex() = default;
GlobalSearchIndex::~GlobalSearchIndex() = default;

void GlobalSearchIndex::clear()
{
    m_sources.reset();
    std::fill(std::begin(m_kindStarts), std::end(m_kindStarts), 0);
    m_parts.clear();
    m_ids.clear();
    m_made.clear();
    m_built = false;
    ++m_generation;
}

QString GlobalSearchIndex::normalisedTerm(const QString &text)
{
    return text.trimmed().toLower();
}

void GlobalSearchIndex::build(const DataStore &store, const QDateTime &now)
{
    takeCopies(store, now);
    buildFromCopies();
}

void GlobalSearchIndex::takeCopies(const DataStore &store, const QDateTime &now)
{
    m_copies = std::make_unique<Sources>();
    Sources &s = *m_copies;
    s.guests = store.guests();
    s.bookings = store.bookings();
    s.rooms = store.rooms();
    s.invoices = store.invoices();
    s.payments = store.paymentList();
    for (const RoomType &type : store.roomTypes())
        s.typeNames.insert(type.id, type.name);
    for (const Room &room : std::as_const(s.rooms))
        s.roomNames.insert(room.id, room.name);
    s.store = &store;
    s.now = now;
    s.unknown = unknownText();
    s.paid = QCoreApplication::translate("GlobalSearchDialog", "Bezahlt");
    s.overdue = QCoreApplication::translate("GlobalSearchDialog", "Überfällig");
    s.open = QCoreApplication::translate("GlobalSearchDialog", "Offen");
    s.reminder = QCoreApplication::translate("GlobalSearchDialog", "Mahnung %1");
    s.cancelled = QCoreApplication::translate("GlobalSearchDialog", "Storniert");
}

void GlobalSearchIndex::buildFromCopies()
{
    std::unique_ptr<Sources> sources = std::move(m_copies);
    Sources &s = *sources;

    const qsizetype guestCount = s.guests.size();
    const qsizetype bookingCount = s.bookings.size();
    const qsizetype roomCount = s.rooms.size();
    const qsizetype invoiceCount = s.invoices.size();
    m_kindStarts[GuestHit] = 0;
    m_kindStarts[BookingHit] = int(guestCount);
    m_kindStarts[RoomHit] = int(guestCount + bookingCount);
    m_kindStarts[InvoiceHit] = int(guestCount + bookingCount + roomCount);
    m_kindStarts[KindCount] = int(guestCount + bookingCount + roomCount + invoiceCount);

    // The guests' names first: the bookings' and invoices' texts hold them.
    {
        std::vector<QString> names(static_cast<std::size_t>(guestCount));
        const qsizetype slices = (guestCount + SliceSize - 1) / SliceSize;
        runInParallel(
            slices,
            [&](qsizetype slice) {
                const qsizetype end = std::min(guestCount, (slice + 1) * SliceSize);
                for (qsizetype i = slice * SliceSize; i < end; ++i)
                    names[std::size_t(i)] = guestDisplayName(s.guests.at(i));
            });
        s.guestNames.take(s.guests, std::move(names));
    }
    QSet<int> namedByBooking;
    for (const Invoice &invoice : std::as_const(s.invoices)) {
        if (invoice.recipient_name.isEmpty() && invoice.booking_id > 0)
            namedByBooking.insert(invoice.booking_id);
    }
    if (!namedByBooking.isEmpty()) {
        for (const Booking &booking : std::as_const(s.bookings)) {
            if (namedByBooking.contains(booking.id))
                s.bookingGuest.insert(booking.id, booking.guest_id);
        }
    }

    // One part per slice of a list, in entry order.
    struct Slice {
        Kind kind;
        qsizetype begin;
        qsizetype end;
    };
    std::vector<Slice> slices;
    const qsizetype counts[KindCount] = {guestCount, bookingCount, roomCount, invoiceCount};
    for (int kind = 0; kind < KindCount; ++kind) {
        for (qsizetype begin = 0; begin < counts[kind]; begin += SliceSize)
            slices.push_back({Kind(kind), begin, std::min(counts[kind], begin + SliceSize)});
    }
    std::vector<Part> parts(slices.size());
    std::vector<int> ids(static_cast<std::size_t>(m_kindStarts[KindCount]));

    // The status names as compared, by status.
    QHash<int, QString> stateTexts;
    for (const Booking &booking : std::as_const(s.bookings)) {
        if (!stateTexts.contains(int(booking.status))) {
            stateTexts.insert(int(booking.status), bookingStatusDisplayName(booking.status).toLower());
        }
    }

    const QString noName;
    const auto writeSlice = [&](qsizetype index) {
        const Slice &slice = slices[std::size_t(index)];
        Part &part = parts[std::size_t(index)];
        part.first = m_kindStarts[slice.kind] + int(slice.begin);
        part.starts.reserve(std::size_t(slice.end - slice.begin));
        QString &text = part.text;
        // Room for long texts: what is not written to costs no memory.
        text.reserve((slice.end - slice.begin) * 160);
        EntryText entry;
        for (qsizetype i = slice.begin; i < slice.end; ++i) {
            part.starts.push_back(text.size());
            entry.clear();
            switch (slice.kind) {
            case GuestHit: {
                if (i + TextsAhead < slice.end) {
                    const Guest &ahead = s.guests.at(i + TextsAhead);
                    prefetchTexts({&ahead.first_name, &ahead.last_name, &ahead.company_name, &ahead.email,
                                   &ahead.city, &ahead.phone, &ahead.zip});
                    s.guestNames.prefetchText(ahead.id);
                }
                const Guest &guest = s.guests.at(i);
                const QString *name = s.guestNames.find(guest.id);
                entry.lowered(name ? *name : noName);
                entry.lowered(guest.first_name);
                entry.lowered(guest.last_name);
                entry.lowered(guest.company_name);
                entry.lowered(guest.email);
                entry.lowered(guest.city);
                entry.stored(guest.phone);
                entry.stored(guest.zip);
                entry.number(guest.id);
                entry.appendTo(text);
                ids[std::size_t(part.first + (i - slice.begin))] = guest.id;
                break;
            }
            case BookingHit: {
                // The guest's name in two steps: its place in the array,
                // then, once that is read, its text.
                if (i + 2 * TextsAhead < slice.end)
                    s.guestNames.prefetch(s.bookings.at(i + 2 * TextsAhead).guest_id);
                if (i + TextsAhead < slice.end) {
                    const Booking &ahead = s.bookings.at(i + TextsAhead);
                    s.guestNames.prefetchText(ahead.guest_id);
                    prefetchTexts({&ahead.notes});
                }
                const Booking &booking = s.bookings.at(i);
                entry.lowered(s.bookingGuestName(booking));
                entry.lowered(s.bookingRoomName(booking));
                entry.lowered(booking.notes);
                entry.stored(*stateTexts.constFind(int(booking.status)));
                entry.number(booking.id);
                entry.appendTo(text);
                ids[std::size_t(part.first + (i - slice.begin))] = booking.id;
                break;
            }
            case RoomHit: {
                const Room &room = s.rooms.at(i);
                entry.lowered(room.name);
                entry.lowered(room.floor);
                entry.lowered(room.building);
                entry.lowered(room.description);
                const auto type = s.typeNames.constFind(room.room_type_id);
                if (type != s.typeNames.cend())
                    entry.lowered(*type);
                entry.number(room.id);
                entry.appendTo(text);
                ids[std::size_t(part.first + (i - slice.begin))] = room.id;
                break;
            }
            default: {
                if (i + TextsAhead < slice.end) {
                    const Invoice &ahead = s.invoices.at(i + TextsAhead);
                    prefetchTexts({&ahead.invoice_number, &ahead.recipient_name, &ahead.notes});
                }
                const Invoice &invoice = s.invoices.at(i);
                const QString amount = QString::number(invoice.totalAmount(), 'f', 2);
                entry.lowered(invoice.invoice_number);
                entry.lowered(s.invoiceName(invoice));
                entry.lowered(invoice.notes);
                entry.number(invoice.id);
                entry.stored(amount);
                entry.appendTo(text);
                ids[std::size_t(part.first + (i - slice.begin))] = invoice.id;
                break;
            }
            }
        }
    };
    runInParallel(qsizetype(slices.size()), writeSlice);

    m_parts = std::move(parts);
    m_made.clear();
    m_ids = std::move(ids);
    m_made.resize(std::size_t(size()));
    m_sources = std::move(sources);
    m_built = true;
    ++m_generation;
}

GlobalSearchIndex::Kind GlobalSearchIndex::kindOf(int position) const
{
    for (int kind = GuestHit; kind < InvoiceHit; ++kind) {
        if (position < m_kindStarts[kind + 1])
            return Kind(kind);
    }
    return InvoiceHit;
}

const GlobalSearchIndex::Entry &GlobalSearchIndex::entry(int position) const
{
    std::unique_ptr<Entry> &made = m_made.at(std::size_t(position));
    if (!made)
        made = std::make_unique<Entry>(make(position));
    return *made;
}

double GlobalSearchIndex::bookingTotal(int bookingId) const
{
    const Sources &s = *m_sources;
    if (!s.totals)
        s.totals = s.store ? BookingAccount::totals(*s.store, s.bookings) : QHash<int, double>();
    return s.totals->value(bookingId);
}

const QString &GlobalSearchIndex::field(const Entry &entry, Field field)
{
    switch (field) {
    case IdField:
        return entry.idText;
    case TitleField:
        return entry.title;
    case SubtitleField:
        return entry.subtitle;
    case DetailsField:
        return entry.details;
    case DateField:
        return entry.dateText;
    case StateField:
        return entry.state;
    default:
        return entry.due;
    }
}

int GlobalSearchIndex::id(int position) const
{
    return m_ids.at(std::size_t(position));
}

QString GlobalSearchIndex::text(int position, Field which) const
{
    if (const std::unique_ptr<Entry> &made = m_made.at(std::size_t(position)))
        return field(*made, which);
    if (which == IdField)
        return QString::number(id(position));
    const Kind kind = kindOf(position);
    if (kind == GuestHit && which == TitleField)
        return m_sources->guestNames.value(id(position));
    if (kind == BookingHit && (which == SubtitleField || which == DetailsField)) {
        const Booking &booking = m_sources->bookings.at(position - m_kindStarts[kind]);
        return which == SubtitleField ? m_sources->bookingGuestName(booking) : m_sources->bookingRoomName(booking);
    }
    if (kind == InvoiceHit && which == SubtitleField)
        return m_sources->invoiceName(m_sources->invoices.at(position - m_kindStarts[kind]));
    // The rest is cheap beside the amount, which make() leaves out here.
    return field(make(position, false), which);
}

GlobalSearchIndex::Entry GlobalSearchIndex::make(int position, bool withAmount) const
{
    const Sources &s = *m_sources;
    const Kind kind = kindOf(position);
    const int i = position - m_kindStarts[kind];
    Entry e;
    e.kind = kind;
    switch (kind) {
    case GuestHit: {
        const Guest &guest = s.guests.at(i);
        e.id = guest.id;
        e.title = s.guestNames.value(guest.id);
        e.subtitle = guest.email.isEmpty() ? guest.phone : guest.email;
        e.details = (guest.zip + u' ' + guest.city).trimmed();
        break;
    }
    case BookingHit: {
        const Booking &booking = s.bookings.at(i);
        e.id = booking.id;
        e.state = bookingStatusDisplayName(booking.status);
        e.stateColor = bookingStateColor(booking.status);
        e.subtitle = s.bookingGuestName(booking);
        e.details = s.bookingRoomName(booking);
        e.dateText.reserve(23);
        appendDay(e.dateText, booking.start_date.date());
        e.dateText += QStringLiteral(" – ");
        appendDay(e.dateText, booking.end_date.date());
        if (withAmount)
            e.amount = bookingTotal(booking.id);
        break;
    }
    case RoomHit: {
        const Room &room = s.rooms.at(i);
        e.id = room.id;
        e.title = room.name;
        e.subtitle = s.typeNames.value(room.room_type_id);
        const QString place = QStringLiteral("%1 / %2").arg(room.floor, room.building);
        e.details = place == QLatin1String(" / ") ? QString() : place;
        e.state = room.building;
        break;
    }
    default: {
        const Invoice &invoice = s.invoices.at(i);
        e.id = invoice.id;
        e.amount = invoice.totalAmount();
        e.title = invoice.invoice_number.isEmpty() ? QStringLiteral("#%1").arg(invoice.id) : invoice.invoice_number;
        e.subtitle = s.invoiceName(invoice);
        const InvoiceAccount account = s.accountOf(invoice);
        if (account.isCancelled()) {
            e.state = s.cancelled;
            e.stateColor = QColor(158, 158, 158);
        } else if (account.isPaid()) {
            e.state = s.paid;
            e.stateColor = QColor(46, 160, 67);
        } else if (invoice.dunning_level < 1) {
            if (invoice.due_date.isValid() && invoice.due_date < s.now) {
                e.state = s.overdue;
                e.stateColor = QColor(200, 120, 50);
            } else {
                e.state = s.open;
                e.stateColor = QColor(100, 150, 220);
            }
        } else {
            e.state = s.reminder.arg(invoice.dunning_level);
            e.stateColor = QColor(180, 60, 60);
        }
        appendDay(e.due, invoice.due_date.date());
        break;
    }
    }
    e.idText = QString::number(e.id);
    return e;
}

namespace {

// Where the term (two or more units) next occurs in text from `from` on,
// or -1. Eight places are tried at once for the term's first and last
// unit, and only where both meet are the units between compared: no table
// to set up per call, which matters when a common term is looked for anew
// in every entry.
qsizetype findFrom(const QString &text, qsizetype from, const QString &term)
{
    // constData, not utf16: utf16 may reallocate a string it must end with
    // a null, and the term is read by several threads at once.
    const auto *units = reinterpret_cast<const char16_t *>(text.constData());
    const auto *wanted = reinterpret_cast<const char16_t *>(term.constData());
    const qsizetype size = text.size();
    const qsizetype length = term.size();
    const qsizetype last = size - length; // the last place the term fits
    const std::size_t middle = std::size_t(length - 2) * sizeof(char16_t);
    qsizetype at = from;
#ifdef __SSE2__
    const __m128i first = _mm_set1_epi16(short(wanted[0]));
    const __m128i final = _mm_set1_epi16(short(wanted[length - 1]));
    for (; at + 7 <= last; at += 8) {
        const __m128i starts = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + at));
        const __m128i ends = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + at + length - 1));
        unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(starts, first), _mm_cmpeq_epi16(ends, final))));
        while (mask) {
            const int bit = __builtin_ctz(mask);
            const qsizetype place = at + bit / 2;
            if (std::memcmp(units + place + 1, wanted + 1, middle) == 0)
                return place;
            mask &= ~(3u << bit);
        }
    }
#endif
    for (; at <= last; ++at) {
        if (units[at] == wanted[0] && units[at + length - 1] == wanted[length - 1]
            && std::memcmp(units + at + 1, wanted + 1, middle) == 0)
            return at;
    }
    return -1;
}

} // namespace

void GlobalSearchIndex::searchPart(const Part &part, const QString &term, QList<int> &hits) const
{
    const std::vector<qsizetype> &starts = part.starts;
    if (term.contains(Separator)) {
        // Such a term could span two entries: each entry's texts on their own.
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : part.text.size();
            if (QStringView(part.text).sliced(starts[i], end - starts[i]).contains(term))
                hits.append(part.first + int(i));
        }
        return;
    }
    // Every entry's texts end with the separator, which the term does not
    // hold, so a match never runs from one entry into the next.
    const bool single = term.size() == 1;
    const QChar first = term.front();
    const std::size_t count = starts.size();
    std::size_t entry = 0; // the entry that holds `from`
    qsizetype from = 0;
    while (true) {
        from = single ? part.text.indexOf(first, from) : findFrom(part.text, from, term);
        if (from < 0)
            return;
        // The entry of the match, searched for onwards from the last one:
        // a common term is found in the next few entries.
        std::size_t step = 1;
        while (entry + step < count && starts[entry + step] <= from)
            step *= 2;
        entry = std::size_t(std::upper_bound(starts.begin() + qsizetype(entry + step / 2),
                                             starts.begin() + qsizetype(std::min(count, entry + step)), from)
                            - starts.begin())
            - 1;
        hits.append(part.first + int(entry));
        if (++entry == count)
            return;
        from = starts[entry];
    }
}

QList<int> GlobalSearchIndex::search(const QString &term) const
{
    QList<int> hits;
    if (term.isEmpty())
        return hits;
    // The parts side by side, their hits joined in entry order.
    std::vector<QList<int>> found(m_parts.size());
    runInParallel(qsizetype(m_parts.size()),
                  [&](qsizetype part) { searchPart(m_parts[std::size_t(part)], term, found[std::size_t(part)]); });
    qsizetype total = 0;
    for (const QList<int> &partHits : found)
        total += partHits.size();
    hits.reserve(total);
    for (const QList<int> &partHits : found)
        hits.append(partHits);
    return hits;
}
