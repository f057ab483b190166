/*
 * Turns model records into their REST JSON, as QJsonObject and, for guests and bookings, also as
 * text written straight into a JsonText. Fields::forEach walks a field table that names the
 * members; restValue and appendRest give each member type its form, and the two sets must agree
 * for both outputs to match. Records are found through hashes built on first use or, when a
 * DataStore was given, through its index and the guest cache. The hashes are mutable members
 * filled without a lock, so one instance serves one thread at a time.
 */
#include "api/resourcejson.h"

#include "api/idpositioncache.h"
#include "api/jsontext.h"

#include "foundation/money.h"
#include "model/bookingservice.h"
#include "model/bookingstatus.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/referencedata.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

// m_view is taken from m_data, not from the parameter, which is empty after the move. This relies
// on m_data being declared before m_view in the class. A null pointer here gives an instance
// without a model.
ResourceJson::ResourceJson(std::shared_ptr<const ModelData> data)
    : m_data(std::move(data))
    , m_view(m_data.get())
{
}

// m_data stays empty, so nothing here keeps the model alive: store, data and guests must outlive
// this object. m_store and m_guestCache are set together, and m_view is then non-null, which the
// lookups rely on.
ResourceJson::ResourceJson(const DataStore &store, const ModelData &data, IdPositionCache &guests)
    : m_view(&data)
    , m_store(&store)
    , m_guestCache(&guests)
{
}

QString ResourceJson::dateTimeText(const QDateTime &value)
{
    // An invalid time becomes an empty text, so the JSON value stays a string and does not turn
    // into null.
    return value.isValid() ? value.toString(Qt::ISODate) : QString();
}

void ResourceJson::buildIndexes() const
{
    // Without a model the hashes simply stay empty, and lookups in them then find nothing. The
    // flag makes every later call return at once, so the positions hold only as long as the lists
    // behind m_view do not change.
    if (m_indexed || !m_view)
        return;
    m_indexed = true;
    // With a guest cache the hash of all guests would never be read, since findGuest asks the
    // cache first.
    if (!m_guestCache) {
        for (int i = 0; i < m_view->guests.size(); ++i)
            m_guestAt.insert(m_view->guests.at(i).id, i);
    }
    for (int i = 0; i < m_view->rooms.size(); ++i)
        m_roomAt.insert(m_view->rooms.at(i).id, i);
    for (int i = 0; i < m_view->room_types.size(); ++i)
        m_roomTypeAt.insert(m_view->room_types.at(i).id, i);
}

// Apart from the small lists: a page of bookings needs none of this.
void ResourceJson::buildBookingIndexes() const
{
    // One pass over all bookings, kept apart from buildIndexes because the booking list is the
    // costly one. It serves findBooking and the two booking counts.
    if (m_bookingsIndexed || !m_view)
        return;
    m_bookingsIndexed = true;
    if (!m_store)
        m_bookingAt.reserve(m_view->bookings.size());
    for (int i = 0; i < m_view->bookings.size(); ++i) {
        const Booking &b = m_view->bookings.at(i);
        // With a store, findBooking uses the store's own index, so only the counts are collected
        // here.
        if (!m_store)
            m_bookingAt.insert(b.id, i);
        // operator[] creates a missing entry as 0 before the increment, so a guest's first booking
        // gives 1. Guests and rooms without bookings get no entry, and value() later reads them as
        // 0.
        ++m_bookingsPerGuest[b.guest_id];
        ++m_bookingsPerRoom[b.room_id];
    }
}

// Returns a pointer into the guest list of m_view, or null when the id is unknown. It is usable
// only as long as the snapshot lives or the model's read lock is held; bookingRow copies the guest
// for that reason.
const Guest *ResourceJson::findGuest(int id) const
{
    if (m_guestCache)
        return m_guestCache->find(m_view->guests, id);
    buildIndexes();
    const auto it = m_guestAt.constFind(id);
    // Without a model the hash is empty, so the null branch is taken and m_view is not
    // dereferenced.
    return it == m_guestAt.cend() ? nullptr : &m_view->guests.at(*it);
}

const Room *ResourceJson::findRoom(int id) const
{
    // One booking's answer needs one room: no hashes of every room and
    // room type for it.
    if (m_store)
        return m_store->reference().roomById(id);
    buildIndexes();
    const auto it = m_roomAt.constFind(id);
    return it == m_roomAt.cend() ? nullptr : &m_view->rooms.at(*it);
}

// Follows the pattern of findRoom: the store's index when there is one, else the hash of the
// snapshot. The first call without a store pays for a pass over all bookings.
const Booking *ResourceJson::findBooking(int id) const
{
    if (m_store)
        return m_store->bookingService().bookingById(id);
    buildBookingIndexes();
    const auto it = m_bookingAt.constFind(id);
    return it == m_bookingAt.cend() ? nullptr : &m_view->bookings.at(*it);
}

namespace {

// The REST form of each kind of member.
QJsonValue restValue(const QString &v) { return v; }
QJsonValue restValue(int v) { return v; }
// Every qint64 member with a REST name is taken as an amount in cents, so 12345 goes out as
// 123.45. A 64-bit member that is not money would need a type or an overload of its own.
QJsonValue restValue(qint64 cents) { return Money::toEuros(cents); }
QJsonValue restValue(bool v) { return v; }
QJsonValue restValue(double v) { return v; }
// As with times, an invalid date is sent as an empty string and not as null.
QJsonValue restValue(const QDate &v) { return v.isValid() ? v.toString(Qt::ISODate) : QString(); }
QJsonValue restValue(const QDateTime &v) { return ResourceJson::dateTimeText(v); }
// Clients read the status by its display name, not by the key they write.
QJsonValue restValue(BookingStatus v) { return bookingStatusDisplayName(v); }
// Kinds no REST form names (times, lists); only there for the table walk.
template<typename T>
QJsonValue restValue(const T &)
{
    // An empty QJsonValue is null. An exact template match beats a converting overload, so a
    // member of, say, an unsigned type also ends here and is sent as null until it gets its own
    // overload.
    return {};
}

QString restName(std::string_view name)
{
    // A string_view need not end in a zero byte, so the length is passed along.
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// The members the record's field table names for the REST form.
template<typename Record>
void insertRestMembers(QJsonObject &o, const Record &record)
{
    // Members with an empty REST name stay internal. Giving a field a REST name in the table is
    // therefore enough to publish it in all forms built from that table.
    Fields::forEach<Record>([&](const auto &field) {
        if (!field.names.rest.empty())
            o.insert(restName(field.names.rest), restValue(record.*field.member));
    });
}

} // namespace

namespace {

// The compact booking: the portal access code stays in the model, it is
// the guest's key to the portal and no API client or webhook receiver
// needs it.
QJsonObject compactBooking(const Booking &b)
{
    QJsonObject o;
    insertRestMembers(o, b);
    // Nights and total price are computed by the booking and are no entries of the field table, so
    // they are added by hand. bookingMembers adds the same two for the text form.
    o.insert(QStringLiteral("nights"), b.nights());
    o.insert(QStringLiteral("total_price"), b.totalPrice());
    return o;
}

QJsonObject roomMember(int id, const QString &name)
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}};
}

} // namespace

QJsonObject ResourceJson::booking(const Booking &b, bool compact) const
{
    QJsonObject o = compactBooking(b);
    // A guest or room that is not found leaves its key out; no null is written. The guest is
    // embedded in its short form, which needs no booking count and so starts no pass over the
    // bookings.
    if (!compact && m_view) {
        if (const Guest *g = findGuest(b.guest_id))
            o.insert(QStringLiteral("guest"), guest(*g, true));
        if (const Room *r = findRoom(b.room_id))
            o.insert(QStringLiteral("room"), roomMember(r->id, r->name));
    }
    return o;
}

// Matches booking() in its full form, but reads nothing besides the row. An empty ResourceJson is
// enough for the guest, because the short form does not look at the model.
QJsonObject ResourceJson::bookingObject(const BookingRow &row)
{
    QJsonObject o = compactBooking(row.booking);
    if (row.hasGuest)
        o.insert(QStringLiteral("guest"), ResourceJson().guest(row.guest, true));
    if (row.hasRoom)
        o.insert(QStringLiteral("room"), roomMember(row.roomId, row.roomName));
    return o;
}

namespace {

// guestFullName and guestDisplayName written in place: the copies they
// return were a third of the time of a list page. TestJsonText holds them
// to the same texts.
struct NameParts
{
    // The strings are references into the guest given to namesOf, so a NameParts may not outlive
    // that guest. Here it is used within a single append call.
    bool isCompany;
    const QString &firstName;
    const QString &lastName;
    const QString &companyName;
};

// The company name wins only if the guest is marked as a company and the name is filled in.
// Otherwise it is "First Last", then whichever of the two exists, then "Unbekannt".
void appendFullName(JsonText &out, const NameParts &g)
{
    if (g.isCompany && !g.companyName.isEmpty())
        out.string(g.companyName);
    else if (!g.firstName.isEmpty() && !g.lastName.isEmpty())
        out.string({g.firstName, u" ", g.lastName});
    else if (!g.lastName.isEmpty())
        out.string(g.lastName);
    else if (!g.firstName.isEmpty())
        out.string(g.firstName);
    else
        out.string({u"Unbekannt"});
}

// The order differs from appendFullName: "Last, First" comes before the company. A company guest
// with a contact person shows the person here, and the company name is used only when both
// personal names are empty, whether or not the company mark is set.
void appendDisplayName(JsonText &out, const NameParts &g)
{
    if (!g.lastName.isEmpty() && !g.firstName.isEmpty())
        out.string({g.lastName, u", ", g.firstName});
    else if (!g.lastName.isEmpty())
        out.string(g.lastName);
    else if (!g.firstName.isEmpty())
        out.string(g.firstName);
    else if (!g.companyName.isEmpty())
        out.string(g.companyName);
    else
        out.string({u"Unbekannt"});
}

NameParts namesOf(const Guest &g)
{
    return {g.is_company, g.first_name, g.last_name, g.company_name};
}

// The appendRest overloads are the text twins of restValue. A change to the form of one type has
// to be made in both, or the list pages and the single records drift apart.
void appendRest(JsonText &out, const QString &v) { out.string(v); }
void appendRest(JsonText &out, int v) { out.integer(v); }
void appendRest(JsonText &out, double v) { out.number(v); }
void appendRest(JsonText &out, const QDateTime &v) { out.dateTime(v); }
void appendRest(JsonText &out, bool v)
{
    if (v)
        out.raw("true");
    else
        out.raw("false");
}
void appendRest(JsonText &out, const QDate &v)
{
    // An invalid date is written as an empty JSON string, as restValue does.
    if (v.isValid())
        out.string(v.toString(Qt::ISODate));
    else
        out.raw("\"\"");
}

// The stored count stands in for the one the caller counted.
template<typename Member>
bool isBookingCount(Member)
{
    return false;
}
// For an int member of Guest this overload is preferred to the template, and the comparison then
// picks out the one field. Members of other types take the template and give false at compile
// time.
bool isBookingCount(int Guest::*member)
{
    return member == &Guest::booking_count;
}

// The members of the full guest form (or of the short one) in key order,
// as QJsonObject holds them: the field table's REST members and the two
// name forms.
struct GuestMember
{
    // The key is written as it stands, without escaping, so it has to be plain text without quotes
    // or backslashes.
    QByteArray key;
    std::function<void(JsonText &, const Guest &, int bookingCount)> write;
};

// Walks the field table once and turns each published member into a key with a writer, so that
// writing a guest later is just a run through a finished list.
std::vector<GuestMember> makeGuestMembers(bool compact)
{
    std::vector<GuestMember> m;
    Fields::forEach<Guest>([&m, compact](const auto &field) {
        if (field.names.rest.empty() || (compact && !field.names.restCompact))
            return;
        QByteArray key(field.names.rest.data(), qsizetype(field.names.rest.size()));
        if (isBookingCount(field.member))
            m.push_back({key, [](JsonText &out, const Guest &, int count) { out.integer(count); }});
        else
            m.push_back({key, [member = field.member](JsonText &out, const Guest &g, int) {
                             appendRest(out, g.*member);
                         }});
    });
    // The keys and the helper names cross over: display_name carries "First Last" or the company,
    // full_name carries "Last, First". guest() pairs them the same way, and both places must stay
    // alike.
    m.push_back({"display_name", [](JsonText &out, const Guest &g, int) { appendFullName(out, namesOf(g)); }});
    m.push_back({"full_name", [](JsonText &out, const Guest &g, int) { appendDisplayName(out, namesOf(g)); }});
    // QJsonObject keeps its keys sorted, so sorting here is what makes the text equal to the
    // object's. It also makes the order in which members were added irrelevant.
    std::sort(m.begin(), m.end(), [](const GuestMember &a, const GuestMember &b) { return a.key < b.key; });
    return m;
}

const std::vector<GuestMember> &guestMembers(bool compact)
{
    // Both lists are built once, on the first call for either form. The language guarantees that
    // concurrent first calls wait for the initialisation, and afterwards the lists are only read.
    static const std::vector<GuestMember> full = makeGuestMembers(false);
    static const std::vector<GuestMember> shortForm = makeGuestMembers(true);
    return compact ? shortForm : full;
}

// {"key":value,...} of the members shown(member) keeps, in their order,
// each value by write(member).
template<typename Member, typename Shown, typename Write>
void appendMembers(JsonText &out, const std::vector<Member> &members, Shown shown, Write write)
{
    out.raw('{');
    bool first = true;
    for (const Member &member : members) {
        if (!shown(member))
            continue;
        // The comma goes in front of a member, not behind it. A skipped member leaves the flag
        // alone, so a hidden first entry causes no stray comma, and with nothing shown the result
        // is {}.
        if (!first)
            out.raw(',');
        first = false;
        out.raw('"');
        out.raw(member.key.constData(), member.key.size());
        out.raw("\":");
        write(member);
    }
    out.raw('}');
}

void appendGuestMembers(JsonText &out, const Guest &g, int bookingCount, bool compact)
{
    appendMembers(out, guestMembers(compact), [](const GuestMember &) { return true; },
                  [&](const GuestMember &member) { member.write(out, g, bookingCount); });
}

// An overload has to be declared ahead of the table builder that uses it, because the generic
// lambda there finds these local functions where it is written. Moved below bookingMembers, this
// one would be missed for prices.
void appendRest(JsonText &out, qint64 cents) { out.number(Money::toEuros(cents)); }
void appendRest(JsonText &out, BookingStatus v) { out.string(bookingStatusDisplayName(v)); }
template<typename T>
void appendRest(JsonText &out, const T &)
{
    out.raw("null");
}

// The members of the full booking form in key order, as QJsonObject holds
// them: the field table's REST members, the two derived ones, the links,
// the compact guest and the room; those with a test only when it holds.
struct BookingMember
{
    QByteArray key;
    // Null means the member is written for each booking; otherwise the function decides by the
    // row.
    bool (*present)(const ResourceJson::BookingRow &) = nullptr;
    std::function<void(JsonText &, const ResourceJson::BookingRow &, const QByteArray &linkBase)> write;
};

// Built once and then shared by all threads, like the guest lists. The writers get everything from
// the row and the link base, so they hold no state of their own.
const std::vector<BookingMember> &bookingMembers()
{
    using Row = ResourceJson::BookingRow;
    static const std::vector<BookingMember> members = [] {
        std::vector<BookingMember> m;
        Fields::forEach<Booking>([&m](const auto &field) {
            if (field.names.rest.empty())
                return;
            m.push_back({QByteArray(field.names.rest.data(), qsizetype(field.names.rest.size())), nullptr,
                         [member = field.member](JsonText &out, const Row &row, const QByteArray &) {
                             appendRest(out, row.booking.*member);
                         }});
        });
        m.push_back({"nights", nullptr,
                     [](JsonText &out, const Row &row, const QByteArray &) { out.integer(row.booking.nights()); }});
        m.push_back({"total_price", nullptr, [](JsonText &out, const Row &row, const QByteArray &) {
                         out.number(row.booking.totalPrice());
                     }});
        // Links are plain ASCII (address, port, digits): no escapes. They
        // are the paths withBookingLinks takes from the route table, under
        // linkBase ("http://127.0.0.1:<port>/api/v2").
        m.push_back({"_links", [](const Row &row) { return row.booking.id > 0; },
                     [](JsonText &out, const Row &row, const QByteArray &linkBase) {
                         // The size is the byte length of the path literal and has to change with
                         // it: "/guests/" is 8, "/invoices?booking_id=" is 21. Guest 7 gives the
                         // link base followed by /guests/7, in quotes.
                         const auto link = [&](const char *collection, qsizetype size, int id) {
                             out.raw('"');
                             out.raw(linkBase.constData(), linkBase.size());
                             out.raw(collection, size);
                             out.integer(id);
                             out.raw('"');
                         };
                         out.raw('{');
                         // The links are written by hand in key order: guest, invoices, room,
                         // self. The flag stays true when there is no guest, so that invoices then
                         // opens the object.
                         bool firstLink = true;
                         if (row.hasGuest) {
                             out.key("guest", true);
                             link("/guests/", 8, row.guest.id);
                             firstLink = false;
                         }
                         out.key("invoices", firstLink);
                         link("/invoices?booking_id=", 21, row.booking.id);
                         if (row.hasRoom) {
                             out.key("room");
                             link("/rooms/", 7, row.roomId);
                         }
                         out.key("self");
                         link("/bookings/", 10, row.booking.id);
                         out.raw('}');
                     }});
        m.push_back({"guest", [](const Row &row) { return row.hasGuest; },
                     [](JsonText &out, const Row &row, const QByteArray &) {
                         appendGuestMembers(out, row.guest, row.guest.booking_count, true);
                     }});
        m.push_back({"room", [](const Row &row) { return row.hasRoom; },
                     [](JsonText &out, const Row &row, const QByteArray &) {
                         out.raw('{');
                         out.key("id", true);
                         out.integer(row.roomId);
                         out.key("name");
                         out.string(row.roomName);
                         out.raw('}');
                     }});
        // The underscore sorts before the lowercase letters, so "_links" comes ahead of keys such
        // as "guest" or "nights", just as it does in a QJsonObject.
        std::sort(m.begin(), m.end(), [](const BookingMember &a, const BookingMember &b) { return a.key < b.key; });
        return m;
    }();
    return members;
}

} // namespace

// Call this while the model may be read: it copies the booking, the guest, and the room's id and
// name. Without a model, or when a record is not found, the flag stays false and the writers leave
// that part out.
ResourceJson::BookingRow ResourceJson::bookingRow(const Booking &b) const
{
    BookingRow row;
    row.booking = b;
    if (!m_view)
        return row;
    if (const Guest *g = findGuest(b.guest_id)) {
        row.hasGuest = true;
        row.guest = *g;
    }
    if (const Room *r = findRoom(b.room_id)) {
        row.hasRoom = true;
        row.roomId = r->id;
        row.roomName = r->name;
    }
    return row;
}

void ResourceJson::appendBookingText(JsonText &out, const BookingRow &row, const QByteArray &linkBase)
{
    appendMembers(
        out, bookingMembers(), [&row](const BookingMember &member) { return !member.present || member.present(row); },
        [&](const BookingMember &member) { member.write(out, row, linkBase); });
}

QJsonObject ResourceJson::guest(const Guest &g, bool compact) const
{
    if (compact) {
        // "Last, First" and "First Last" (or the company).
        QJsonObject o{
            {QStringLiteral("full_name"), guestDisplayName(g)},
            {QStringLiteral("display_name"), guestFullName(g)},
        };
        Fields::forEach<Guest>([&](const auto &field) {
            // The same flag selects the members in makeGuestMembers, so the short object and the
            // short text hold the same keys.
            if (field.names.restCompact)
                o.insert(restName(field.names.rest), restValue(g.*field.member));
        });
        return o;
    }
    // The stored count is just the fallback for an instance without a model. With one, the
    // bookings are counted, and a guest without bookings gets 0 from value().
    int bookingCount = g.booking_count;
    if (m_view) {
        buildBookingIndexes();
        bookingCount = m_bookingsPerGuest.value(g.id);
    }
    return guestWithCount(g, bookingCount);
}

QJsonObject ResourceJson::guestWithCount(const Guest &g, int bookingCount) const
{
    // Asks for the compact form, which never comes back to this method, so the two do not call
    // each other in a circle. It supplies the two name forms, and the loop adds the remaining
    // members.
    QJsonObject o = guest(g, true);
    Fields::forEach<Guest>([&](const auto &field) {
        if (field.names.rest.empty())
            return;
        if (isBookingCount(field.member))
            o.insert(restName(field.names.rest), bookingCount);
        else
            o.insert(restName(field.names.rest), restValue(g.*field.member));
    });
    return o;
}

// Static and without a model: the caller brings the count, so the text can be written from a
// copied guest on any thread.
void ResourceJson::appendGuestText(JsonText &out, const Guest &g, int bookingCount)
{
    appendGuestMembers(out, g, bookingCount, false);
}

QJsonObject ResourceJson::roomType(const RoomType &t)
{
    QJsonObject o;
    insertRestMembers(o, t);
    return o;
}

QJsonObject ResourceJson::room(const Room &r) const
{
    QJsonObject o;
    insertRestMembers(o, r);
    if (m_view) {
        buildIndexes();
        buildBookingIndexes();
        // An unknown room type leaves the key out. The booking count is always there when a model
        // is, with 0 for a room that was never booked.
        const auto it = m_roomTypeAt.constFind(r.room_type_id);
        if (it != m_roomTypeAt.cend())
            o.insert(QStringLiteral("room_type"), roomType(m_view->room_types.at(*it)));
        o.insert(QStringLiteral("booking_count"), m_bookingsPerRoom.value(r.id));
    }
    return o;
}

QString ResourceJson::invoiceStatus(const InvoiceAccount &account, const QDate &today)
{
    // The order decides: a cancelled invoice stays "cancelled" even if it is paid, and a paid one
    // is never "overdue".
    if (account.isCancelled())
        return QStringLiteral("cancelled");
    if (account.isPaid())
        return QStringLiteral("paid");
    const QDate due = account.dueDate();
    // The due day itself still counts as in time: due on the 10th is "sent" on the 10th and
    // "overdue" from the 11th. Without a valid due date an open invoice is "overdue" at once.
    if (!due.isValid() || due < today)
        return QStringLiteral("overdue");
    return QStringLiteral("sent");
}

InvoiceAccount ResourceJson::account(const Invoice &invoice) const
{
    if (!m_view)
        return InvoiceAccount(invoice);
    // Once per answer: a list asks for every invoice's account.
    if (!m_accounts)
        m_accounts.emplace(m_view->bookings, m_view->payments, m_view->invoices);
    return m_accounts->of(invoice);
}

QJsonObject ResourceJson::invoice(const Invoice &inv) const
{
    // Positions are gross; the net total takes each one's VAT out. One rate
    // for all positions is the invoice's rate, differing rates give null.
    double net = 0.0;
    QJsonValue vatRate = 0.0;
    // Without positions there is no VAT to take out: the net equals the invoice's total and the
    // rate is 0. The check also protects the calls to first() below.
    if (inv.positions.isEmpty()) {
        net = inv.totalAmount();
    } else {
        vatRate = inv.positions.first().vat_rate;
        for (const InvoicePosition &p : inv.positions) {
            // A gross 107.00 at 7 percent gives 100.00 net, and 119.00 at 19 percent gives another
            // 100.00. Together that is a net of 200.00 with a null rate, since once set to null
            // the rate is not set back.
            net += p.totalAmount() / (1.0 + p.vat_rate / 100.0);
            if (p.vat_rate != inv.positions.first().vat_rate)
                vatRate = QJsonValue::Null;
        }
        // Rounded to cents once, on the sum; rounding each position would let small differences
        // add up.
        net = std::round(net * 100.0) / 100.0;
    }

    QJsonArray items;
    for (const InvoicePosition &p : inv.positions) {
        QJsonObject item;
        insertRestMembers(item, p);
        items.append(item);
    }
    QJsonArray payments;
    for (const InvoicePayment &pay : inv.payments) {
        QString method = QStringLiteral("transfer");
        // "transfer" stays when the payment names no method, when the id is not in the list, or
        // when there is no model to look it up in.
        if (m_view && pay.payment_method_id > 0) {
            for (const PaymentMethod &pm : m_view->payment_methods)
                if (pm.id == pay.payment_method_id)
                    method = pm.name;
        }
        QJsonObject payment;
        insertRestMembers(payment, pay);
        payment.insert(QStringLiteral("method"), method);
        payments.append(payment);
    }

    QJsonObject o;
    insertRestMembers(o, inv);
    // The status depends on the current local date, so the same unpaid invoice can change from
    // "sent" to "overdue" without being edited.
    o.insert(QStringLiteral("status"), invoiceStatus(account(inv), QDate::currentDate()));
    o.insert(QStringLiteral("total_net"), net);
    o.insert(QStringLiteral("vat_rate"), vatRate);
    o.insert(QStringLiteral("items"), items);
    o.insert(QStringLiteral("payments"), payments);
    if (inv.updated_at.isValid())
        o.insert(QStringLiteral("updated_at"), dateTimeText(inv.updated_at));
    return o;
}
