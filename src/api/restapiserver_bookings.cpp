/*
 * Answers the booking requests of the REST API: paged list, single record, create, change, cancel
 * or delete, and batches. Reads run on the connection's thread and copy what they need under the
 * model's read lock, writing the answer from those copies. Writes go to the GUI thread through
 * runOnOwnerThread, where the stay is checked, stored by the booking service and entered in the
 * audit log, in that order. Single and bulk writes share the same body reader and the same stay
 * checks, so a rule added there holds for both. Webhook events leave through raise, which moves
 * them to the server's own thread.
 */
#include "api/restapiserver.h"

#include "api/apienvelope.h"
#include "api/apipaths.h"
#include "api/guarded.h"
#include "api/jsontext.h"
#include "api/resourcejson.h"
#include "api/recordfilters.h"
#include "api/requestinput.h"
#include "api/resthandlerkit.h"
#include "api/webhookeventsink.h"

#include "foundation/money.h"

#include "model/bookingrepository.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestservice.h"
#include "model/referencedata.h"
#include "users/auditlogger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

namespace {

using RestHandlerKit::fail;
using RestHandlerKit::invalidBody;


// Shared by the body reader, for a text that does not parse, and by checkStay, for a stay left
// without a valid date, so a client sees one wording for both.
QString invalidDateText()
{
    return QStringLiteral("Invalid date format. Use ISO 8601 (YYYY-MM-DDTHH:MM:SS)");
}

// Writes take storage keys only: a display name such as "Storniert" read
// as "confirmed" would silently un-cancel a booking sent back unchanged.
bool readStatus(const QJsonValue &value, BookingStatus &out)
{
    // False leaves `out` as it was, so a refused status cannot half-change the booking. Case and
    // surrounding blanks are forgiven before the key is looked up.
    if (!value.isString())
        return false;
    const QString key = value.toString().trimmed().toLower();
    const BookingStatus status = bookingStatusFromKey(key);
    // The look-up hands back a status even for a key it does not know, so the result is turned
    // into its key again and compared. Only a key that survives the round trip is taken.
    if (bookingStatusKey(status) != key)
        return false;
    out = status;
    return true;
}

using Refusal = InputRefusal;

// More people than any room holds; the room's own capacity is checked
// where the room is known.
constexpr int kMaxPersons = 999;
// In euros, as the body gives it: the limit is applied before the conversion to cents.
constexpr double kMaxPricePerNight = 1000000.0;

// Two questions in one value: whether the booking starts from defaults or from a stored copy, and
// whether the single or the bulk member names are read.
enum class Reading { Create, Change, BulkCreate, BulkChange };

QString nameOf(std::string_view name)
{
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// Each kind of booking member by its JSON type and the limits a body is
// held to; the wrong type or a value out of range is refused.
struct MemberReader
{
    // Both references point at the caller's objects, so a reader must not outlive the
    // readBookingMembers call that made it.
    BodyInput &in;
    const QJsonObject &body;
    bool creating;

    // The member pointer picks the overload and also tells which int is being read: head counts
    // stop at kMaxPersons, the other whole numbers at the int limit. Zero adults pass here and are
    // raised to one by readBookingMembers.
    void operator()(const QString &key, int &field, const int Booking::*member) const
    {
        const bool people = member == &Booking::adults || member == &Booking::children;
        in.wholeNumber(key, field, 0, people ? kMaxPersons : std::numeric_limits<int>::max());
    }
    // A share of the price, 0.15 for 15 %.
    void operator()(const QString &key, double &field, const double Booking::*) const
    {
        in.number(key, field, 0.0, 1.0);
    }
    void operator()(const QString &key, QString &field, const QString Booking::*) const { in.text(key, field); }
    // Money is given in euros and kept in whole cents.
    void operator()(const QString &key, qint64 &field, const qint64 Booking::*) const
    {
        // Read into a local first, because the field holds cents: 89.5 becomes 8950. The field is
        // written only when the member was given, otherwise a change that leaves the price out
        // would set it to 0.
        double euros = 0.0;
        in.number(key, euros, 0.0, kMaxPricePerNight);
        if (!in.failed() && in.given(key))
            field = Money::fromEuros(euros);
    }
    void operator()(const QString &key, BookingStatus &field, const BookingStatus Booking::*) const
    {
        // The status is looked at only while nothing has been refused and the member is there; a
        // change without a status keeps the stored one.
        if (!in.failed() && in.given(key) && !readStatus(body.value(key), field))
            in.refuse(InputRefusal::withText(400, key, QStringLiteral("Invalid status")));
    }
    void operator()(const QString &key, QDateTime &field, const QDateTime Booking::*) const
    {
        // Empty text on a creation is refused as incomplete by checkComplete.
        if (in.failed() || !in.given(key) || (creating && body.value(key) == QJsonValue(QString())))
            return;
        // A null or a number is refused here on a creation too, since only the empty text is let
        // through above. On a change the empty text goes on to the parser and is refused as an
        // invalid date, so a stored date cannot be blanked.
        if (!body.value(key).isString()) {
            in.refuse(InputRefusal::invalid(key, QStringLiteral("must be an ISO 8601 date-time text")));
            return;
        }
        // Qt reads an ISO text without an offset as local time; one ending in Z or an offset keeps
        // what it states.
        const QDateTime parsed = QDateTime::fromString(body.value(key).toString(), Qt::ISODate);
        if (!parsed.isValid())
            in.refuse(InputRefusal::withText(400, key, invalidDateText()));
        // An unreadable date lands in the field as well, but only in the working copy, which
        // readBookingMembers drops once the input has failed.
        field = parsed;
    }
};

// One row of the table that drives body reading. The function hides the field's type, so fields of
// different kinds fit in one list.
struct BodyMember
{
    QString key;
    QString bulkKey; // in an item of a bulk operation; empty: not read there
    std::function<void(const MemberReader &, const QString &key, Booking &)> read;
};

// The members a booking body gives, from the field table, in reading order.
const std::vector<BodyMember> &bodyMembers()
{
    // Built once, on first use. Creations read it on connection threads and changes on the GUI
    // thread; the language makes the initialisation of a local static thread-safe, and the list is
    // constant afterwards.
    static const std::vector<BodyMember> members =
        Fields::ordered<Booking>(&FieldNames::restBody, [](const auto &field) {
            using T = typename std::decay_t<decltype(field)>::value_type;
            // The member pointer is captured by value because the row outlives the field
            // description it is built from.
            return BodyMember{nameOf(field.names.restBody.name), nameOf(field.names.bulk),
                              [member = field.member](const MemberReader &reader, const QString &key, Booking &b) {
                                  // The field is passed as T&, so only a reader for exactly that
                                  // type matches: an int cannot slip into the double reader by
                                  // conversion. A field of a new type still compiles, but needs
                                  // its own overload in MemberReader before it can be read.
                                  if constexpr (std::is_invocable_v<const MemberReader &, const QString &, T &,
                                                                    const T Booking::*>) {
                                      reader(key, b.*member, member);
                                  } else {
                                      Q_UNUSED(reader)
                                      Q_UNUSED(key)
                                      Q_UNUSED(b)
                                      Q_ASSERT_X(false, "bodyMembers", "a body member of a kind no reader takes");
                                  }
                              }};
        });
    return members;
}

// Takes the members of a booking body into `booking`. A create starts from
// a default booking; a change from the stored copy and changes only the
// members given. A member of the wrong type or out of range is refused,
// naming it, and then nothing is taken.
Refusal readBookingMembers(const QJsonObject &body, Booking &booking, Reading mode)
{
    const bool creating = mode == Reading::Create || mode == Reading::BulkCreate;
    const bool bulk = mode == Reading::BulkCreate || mode == Reading::BulkChange;
    // All members are read into this copy and `booking` is assigned only at the end. A body with a
    // good room and a bad price therefore leaves the caller's booking untouched.
    Booking read = booking;
    BodyInput in(body);
    const MemberReader reader{in, body, creating};
    for (const BodyMember &member : bodyMembers()) {
        // A member without a bulk name is passed over in bulk items, even if the item gives it
        // under its single-route name.
        const QString &key = bulk ? member.bulkKey : member.key;
        if (!key.isEmpty())
            member.read(reader, key, read);
    }
    if (in.failed())
        return in.refusal();
    // A stay has at least one adult. {"adults": 0, "children": 2} becomes 1 adult and 2 children,
    // and checkCapacity then counts 3 people. The floor also applies to a change that does not
    // mention adults.
    read.adults = qMax(1, read.adults);
    booking = read;
    return {};
}

// The room's type says how many people it sleeps; 0 there means unknown.
Refusal checkCapacity(const DataStore &model, const Booking &booking)
{
    // An unknown room or type passes here, since there is no limit to compare with; whether the
    // room exists is checkStay's question.
    const Room *room = model.reference().roomById(booking.room_id);
    const RoomType *type = room ? model.reference().roomTypeById(room->room_type_id) : nullptr;
    if (!type || type->max_capacity <= 0 || booking.adults + booking.children <= type->max_capacity)
        return {};
    // Names the member to correct. With a capacity of 3, 4 adults name "adults", while 2 adults
    // and 2 children name "children", because the adults alone would fit.
    const QString field = booking.adults > type->max_capacity ? QStringLiteral("adults") : QStringLiteral("children");
    return InputRefusal::invalid(field, QStringLiteral("adults and children exceed the room's capacity of %1")
                                            .arg(type->max_capacity));
}

Refusal checkComplete(const QJsonObject &body, const Booking &booking)
{
    // The ids come from the booking already read, the dates from the raw body, because the date
    // reader leaves an empty text for this check. Call it after readBookingMembers has succeeded.
    // The refusal names no single field; its text lists all four.
    if (booking.room_id < 1 || booking.guest_id < 1
        || body.value(QStringLiteral("start_date")).toString().isEmpty()
        || body.value(QStringLiteral("end_date")).toString().isEmpty())
        return {400, {},
                RestHandlerKit::missingMembersText({QStringLiteral("room_id"), QStringLiteral("guest_id"),
                                                    QStringLiteral("start_date"), QStringLiteral("end_date")})};
    return {};
}

// The checks every stored stay passes, whichever route stores it. GUI
// thread: the look-ups are the model's lock-free ones.
Refusal checkStay(DataStore &model, const Booking &booking, const Booking *stored)
{
    // `stored` is null for a new stay, and then every check runs. For a change it must be the copy
    // from before the edit, as the checks below are skipped where the two agree. The dates come
    // first because the comparison and the overlap search need valid ones.
    if (!booking.start_date.isValid() || !booking.end_date.isValid())
        return {400, {}, invalidDateText()};
    // These are date-times, so a stay from 10:00 to 16:00 on one day passes, while equal start and
    // end are refused.
    if (booking.start_date >= booking.end_date)
        return {400, {}, QStringLiteral("start_date must be before end_date")};
    // An unchanged room id is not looked up again, so a stay whose room is no longer listed can
    // still have its other members edited. The guest id below is treated the same way.
    if ((!stored || stored->room_id != booking.room_id) && !model.reference().roomById(booking.room_id))
        return {404, {}, QStringLiteral("Room not found")};
    // A stored stay over the limit may keep its people while other members change.
    const bool samePeople = stored && stored->room_id == booking.room_id && stored->adults == booking.adults
                            && stored->children == booking.children;
    // The room is part of the comparison: the same four people moved to another room are measured
    // against that room's capacity.
    if (!samePeople) {
        if (Refusal r = checkCapacity(model, booking))
            return r;
    }
    if ((!stored || stored->guest_id != booking.guest_id) && !model.guestService().guestById(booking.guest_id))
        return {404, {}, QStringLiteral("Guest not found")};
    // Data from before this rule may already overlap: a change that keeps
    // room, days and status is not held to it.
    const bool staysPut = stored && stored->room_id == booking.room_id
                          && stored->start_date == booking.start_date
                          && stored->end_date == booking.end_date && stored->status == booking.status;
    // The status counts as well as the days: a change that only revives a cancelled stay must
    // still find the room free. This check comes last, so a conflict is reported only for a stay
    // that is otherwise valid.
    if (!staysPut && model.bookingService().overlapsOtherBooking(booking, booking.id))
        return {409, {}, QStringLiteral("Room is not available for the requested period")};
    return {};
}

// The names a batch accepts. A new one also needs its own branch in handleBulkBookings, where
// anything other than create, update or delete is carried out as a cancellation.
const QStringList &bulkOperations()
{
    static const QStringList operations{QStringLiteral("create"), QStringLiteral("update"), QStringLiteral("delete"),
                                        QStringLiteral("cancel")};
    return operations;
}

// Only the id is taken from the booking, so a copy made before a deletion serves as well as a
// fresh one. The entry is made under "api:" and the client's id, which sets API changes apart in
// the log.
void audit(AuditAction action, const Booking &booking, const QString &clientId, const QString &description)
{
    AuditLogger::instance().logForUser(action, AuditEntity::Booking, booking.id,
                                       QStringLiteral("Buchung #%1").arg(booking.id), description,
                                       QStringLiteral("api:%1").arg(clientId), 0);
}

} // namespace

void RestApiServer::setWebhookSink(std::shared_ptr<WebhookEventSink> sink)
{
    guardedWrite(m_mutex, m_webhooks, std::move(sink));
}

std::shared_ptr<WebhookEventSink> RestApiServer::webhookSink() const
{
    // Callers get their own shared pointer, so the sink stays alive while they use it even if
    // setWebhookSink replaces it meanwhile.
    return guardedRead(m_mutex, m_webhooks);
}

void RestApiServer::raise(const QString &event, const QJsonObject &payload)
{
    // The sink is fetched once and travels with the queued call, so an event raised before a
    // change of sink still goes to the old one. Queued calls are tied to this server as their
    // context object, and Qt drops them if it is destroyed first.
    const auto sink = webhookSink();
    if (!sink)
        return;
    // The sink delivers on this server's thread (its network access lives there).
    if (QThread::currentThread() == thread())
        sink->trigger(event, payload);
    else
        QMetaObject::invokeMethod(this, [sink, event, payload] { sink->trigger(event, payload); }, Qt::QueuedConnection);
}

// The result owns its snapshot: it can be used without the model's lock and does not show later
// changes. Without a model it is an empty representation, not an error.
ResourceJson RestApiServer::resources(const std::shared_ptr<DataStore> &model) const
{
    if (!model)
        return ResourceJson();
    return ResourceJson(std::make_shared<const ModelData>(model->snapshot()));
}

QJsonObject RestApiServer::bookingWithLinks(const ResourceJson &resources, const Booking &booking) const
{
    return ApiRoutes::withBookingLinks(resources.booking(booking, false), port());
}

// ---- Reads: on the connection's thread, over a snapshot ----

ApiResponse RestApiServer::handleListBookings(const ModelCall &call)
{
    const QMap<QString, QString> query = ApiPaths::parseQueryParams(call.request.target);
    const RestHandlerKit::PageRequest pageRequest = RestHandlerKit::PageRequest::fromQuery(query);
    const int page = pageRequest.page;
    const int pageSize = pageRequest.size;
    InputRefusal refused;
    const BookingFilter filter = BookingFilter::fromQuery(query, &refused);
    if (refused)
        return refused.response();
    const bool filtered = !filter.isEmpty();
    // Fetched before the model's read lock is taken, so the look-up adds nothing to the time that
    // lock is held.
    const quint16 linkPort = port();

    struct Page
    {
        QList<ResourceJson::BookingRow> rows;
        qint64 total = 0;
    };
    // Under the read lock, over the model's own lists: only the page's
    // records are copied, and nothing of the model is kept past the call,
    // so a change on the GUI thread meanwhile copies no list and waits
    // for no more than these copies.
    const Page found = call.model->read([&](const ModelData &d) {
        const ResourceJson res(*call.model, d, m_guestPositions);
        Page p;
        p.rows.reserve(pageSize);
        const auto take = [&](const Booking &b) { p.rows.append(res.bookingRow(b)); };
        // Built only for a filtered list, and inside the lock because it works on the model's
        // data. The predicate below dereferences it, so takePage may call that only when
        // `filtered` is true.
        std::optional<BookingFilter::Matcher> matcher;
        if (filtered)
            matcher.emplace(filter, d);
        p.total = RestHandlerKit::takePage(d.bookings, pageRequest, filtered,
                                           [&](const Booking &b) { return matcher->matches(b); }, take);
        return p;
    });

    // The answer is written as text in the key order QJsonObject keeps:
    // {"_links", "data", "meta"}, the links as addLinks and
    // addPaginationLinks give them. Links are plain ASCII.
    const QByteArray linkBase = ApiEnvelope::linkBase(linkPort).toUtf8();
    // Kept in 64 bits, as are the page numbers derived from it, so that the sums below and
    // linkPage + 1 do not overflow an int.
    const qint64 total = found.total;
    JsonText text(found.rows.size() * 900 + 512);
    const qint64 linkPage = std::max(1, page);
    // Division rounded up, and never below 1: 101 bookings at 50 a page give 150 / 50 = 3, an
    // empty list gives 49 / 50 = 0 and thus 1. The page size must be at least 1 here.
    const qint64 lastPage = std::max<qint64>(1, (pageSize + total - 1) / pageSize);
    const auto pageLink = [&](qint64 number) {
        text.raw('"');
        text.raw(linkBase.constData(), linkBase.size());
        text.raw("/bookings?page=");
        text.integer(number);
        text.raw("&page_size=");
        text.integer(pageSize);
        text.raw('"');
    };
    text.raw('{');
    text.key("_links", true);
    text.raw('{');
    // Tracks whether a comma is due, since the keys are written by hand and some are left out.
    // Page 1 of 3 starts with "last", a single page has only "self", and page 9 of 3 gets "first"
    // and "prev" but neither "last" nor "next".
    bool firstLink = true;
    if (linkPage > 1) {
        text.key("first", true);
        pageLink(1);
        firstLink = false;
    }
    if (linkPage < lastPage) {
        text.key("last", firstLink);
        pageLink(lastPage);
        text.key("next");
        pageLink(linkPage + 1);
        firstLink = false;
    }
    // This is the condition that wrote "first" above, so "prev" is never the opening key and needs
    // no check of firstLink.
    if (linkPage > 1) {
        text.key("prev");
        pageLink(linkPage - 1);
    }
    text.key("self", firstLink);
    text.raw('"');
    text.raw(linkBase.constData(), linkBase.size());
    text.raw("/bookings\"}");
    text.key("data");
    text.raw('[');
    // Works on the copied rows after the read lock is released. The link base goes along because
    // each booking's text contains its links.
    m_bookingTexts.append(text, found.rows, linkBase);
    text.raw(']');
    text.key("meta");
    text.raw('{');
    text.key("page", true);
    text.integer(page);
    text.key("page_size");
    text.integer(pageSize);
    text.key("total");
    text.integer(total);
    text.key("total_pages");
    // The same rounding as lastPage, so an empty list reports one page here as well.
    text.integer(std::max<qint64>(1, (total + pageSize - 1) / pageSize));
    text.raw("}}");
    return ApiEnvelope::successResponseText(text.take());
}

// Everything needed about one booking, copied out of the model. With `found` false the other
// members keep their defaults and must not be used.
struct RestApiServer::BookingForms
{
    bool found = false;
    Booking record;
    QJsonObject plain;  // webhook payloads
    QJsonObject linked; // answers
};

// Record and both JSON forms come from a single read, so they describe the same state of the
// booking even if it is changed right afterwards.
RestApiServer::BookingForms RestApiServer::bookingForms(const std::shared_ptr<DataStore> &model, int id) const
{
    const quint16 linkPort = port();
    return model->read([&](const ModelData &d) {
        BookingForms forms;
        const ResourceJson res(*model, d, m_guestPositions);
        // The pointer leads into the model's own list and is good only while the lock is held,
        // which is why copies are returned.
        if (const Booking *booking = res.findBooking(id)) {
            forms.found = true;
            forms.record = *booking;
            forms.plain = res.booking(*booking, false);
            forms.linked = ApiRoutes::withBookingLinks(forms.plain, linkPort);
        }
        return forms;
    });
}

// Lighter than bookingForms: it copies the row and builds no JSON, so the thread that stores a
// booking can leave the writing to another. `row` is untouched when the answer is false.
bool RestApiServer::storedRow(const std::shared_ptr<DataStore> &model, int id, ResourceJson::BookingRow &row) const
{
    return model->read([&](const ModelData &d) {
        const ResourceJson res(*model, d, m_guestPositions);
        const Booking *booking = res.findBooking(id);
        if (booking)
            row = res.bookingRow(*booking);
        return booking != nullptr;
    });
}

ApiResponse RestApiServer::handleGetBooking(const ModelCall &call)
{
    const BookingForms forms = bookingForms(call.model, call.id);
    if (!forms.found)
        return fail(404, QStringLiteral("Booking not found"));
    return ApiEnvelope::successResponse(forms.linked);
}

// ---- Writes: through the model's services on the GUI thread ----

ApiResponse RestApiServer::handleCreateBooking(const ModelCall &call)
{
    // The body is read and refused on the calling thread, so a malformed request never takes up
    // the GUI thread.
    Booking booking;
    if (Refusal r = readBookingMembers(call.body, booking, Reading::Create))
        return r.response();
    if (Refusal r = checkComplete(call.body, booking))
        return r.response();

    // The GUI thread only checks, stores and records the audit entry; it
    // hands back a copy of what the forms need, and they are written here.
    // Drawing the code here spares that thread the system's random source.
    if (booking.portal_access_code.isEmpty())
        booking.portal_access_code = BookingRepository::newPortalAccessCode();
    struct Created
    {
        ResourceJson::BookingRow row;
        // 0 while open; 1 once the row is stored and complete; 2 once the
        // caller has stopped waiting (a time-out). Whichever comes second
        // raises the event, so a stay stored after a 503 still reports it.
        std::atomic<int> state{0};
    };
    // Shared between caller and work because the work may still run after the caller has timed out
    // and returned; a reference to a local would then dangle. The captures below are copies for
    // the same reason.
    const auto created = std::make_shared<Created>();
    const ApiResponse done = runOnOwnerThread([this, model = call.model, booking, created,
                                               clientId = call.request.clientId]() mutable {
        // Check and store happen in one piece of work on the thread that makes all changes, so no
        // other booking can take the room between the two.
        if (Refusal r = checkStay(*model, booking, nullptr))
            return r.response();
        const int id = model->bookingService().addBooking(booking);
        if (id <= 0)
            return fail(500, QStringLiteral("Failed to create booking"));
        // Read back rather than copied from `booking`, so that answer and event show what the
        // model actually holds.
        if (!storedRow(model, id, created->row))
            return fail(500, QStringLiteral("Booking created but not retrievable"));
        audit(AuditAction::Create, created->row.booking, clientId, QStringLiteral("Buchung über die API angelegt"));
        // Moves 0 to 1 while the caller still waits, and then the caller raises the event. If the
        // caller gave up first, the state is 2, the exchange fails and the event is raised here.
        // The row must be filled before this line, as state 1 tells the caller it may read it.
        int open = 0;
        if (!created->state.compare_exchange_strong(open, 1) && webhookSink())
            raise(WebhookEvents::BookingCreated, ResourceJson::bookingObject(created->row));
        ApiResponse stored;
        stored.statusCode = 201; // no body yet: the text is written by the caller
        return stored;
    });
    // After a normal store the state is 1, so this fails and the event is raised below. If
    // checkStay refused, or the wait ran out before the row was stored, it is still 0: the
    // exchange succeeds and the refusal or 503 goes back without an event.
    int open = 0;
    if (created->state.compare_exchange_strong(open, 2))
        return done;
    if (webhookSink())
        raise(WebhookEvents::BookingCreated, ResourceJson::bookingObject(created->row));
    if (done.statusCode != 201)
        return done; // stored, but its audit entry did not reach the journal
    // Written on the calling thread from the copied row; by now the work has finished with it.
    JsonText text(2048);
    ResourceJson::appendBookingText(text, created->row, ApiEnvelope::linkBase(port()).toUtf8());
    return ApiEnvelope::successResponseText(text.take(), 201);
}

ApiResponse RestApiServer::handleUpdateBooking(const ModelCall &call)
{
    // All values are captured by copy, since the work can outlast the request when the wait times
    // out.
    return runOnOwnerThread([this, model = call.model, id = call.id, bodyOk = call.bodyIsObject, body = call.body,
                             clientId = call.request.clientId] {
        const Booking *stored = model->bookingService().bookingById(id);
        if (!stored)
            return fail(404, QStringLiteral("Booking not found"));
        // Tested only after the look-up, so an unknown id with a broken body answers 404, not 400.
        if (!bodyOk)
            return invalidBody();
        // `stored` points into the model, and the update may change what it points at. `before`
        // stays as the yardstick for checkStay while `copy` takes the edits.
        const Booking before = *stored;
        Booking copy = before;
        if (Refusal r = readBookingMembers(body, copy, Reading::Change))
            return r.response();
        if (Refusal r = checkStay(*model, copy, &before))
            return r.response();
        if (!model->bookingService().updateBooking(copy))
            return fail(500, QStringLiteral("Failed to update booking"));
        // The answer is built from a fresh read of the stored record, not from `copy`, so it
        // includes whatever the service settled while storing.
        const BookingForms after = bookingForms(model, id);
        if (!after.found)
            return fail(500, QStringLiteral("Failed to update booking"));
        audit(AuditAction::Update, after.record, clientId, QStringLiteral("Buchung über die API geändert"));
        return ApiEnvelope::successResponse(after.linked);
    });
}

ApiResponse RestApiServer::handleDeleteBooking(const ModelCall &call)
{
    const bool force = RestHandlerKit::forced(call.request);

    return runOnOwnerThread([this, model = call.model, id = call.id, force, clientId = call.request.clientId] {
        const Booking *stored = model->bookingService().bookingById(id);
        if (!stored)
            return fail(404, QStringLiteral("Booking not found"));
        const Booking before = *stored;
        // Only a forced request removes the record. Otherwise the booking stays and gets the
        // status cancelled, so it can still be fetched afterwards.
        if (force) {
            if (!model->bookingService().deleteBooking(id))
                return fail(500, QStringLiteral("Failed to delete booking"));
            audit(AuditAction::Delete, before, clientId, QStringLiteral("Buchung über die API gelöscht"));
            return ApiEnvelope::successResponse(
                QJsonObject{{QStringLiteral("deleted"), true}, {QStringLiteral("booking_id"), id}});
        }
        // The status of this booking alone, under the model's lock; the
        // rest of its group keeps theirs.
        if (!model->bookingService().setBookingStatus(id, BookingStatus::Cancelled))
            return fail(500, QStringLiteral("Failed to cancel booking"));
        const BookingForms after = bookingForms(model, id);
        if (after.found) {
            audit(AuditAction::Cancel, after.record, clientId, QStringLiteral("Buchung über die API storniert"));
            // Receivers get the form without links. The extra "cancelled" member tells this update
            // apart from an ordinary change.
            QJsonObject payload = after.plain;
            payload.insert(QStringLiteral("cancelled"), true);
            raise(WebhookEvents::BookingUpdated, payload);
        }
        return ApiEnvelope::successResponse(
            QJsonObject{{QStringLiteral("cancelled"), true}, {QStringLiteral("booking_id"), id}});
    });
}

// ---- Bulk ----

ApiResponse RestApiServer::handleBulkBookings(const ModelCall &call)
{
    QString operation;
    QJsonArray items;
    BodyInput in(call.body);
    // The count is looked at before the operation.
    in.list(QStringLiteral("items"), items, 1, 100, QStringLiteral("Bulk operations require 1-100 items"));
    const QString invalidOperation = QStringLiteral("Invalid operation. Supported: create, update, delete, cancel");
    // A missing operation gets the same text as an unknown one, so the client learns the accepted
    // names either way.
    if (!in.given(QStringLiteral("operation")))
        in.refuse(InputRefusal::withText(400, QStringLiteral("operation"), invalidOperation));
    in.choice(QStringLiteral("operation"), operation, bulkOperations(), invalidOperation);
    if (in.failed())
        return in.refusal().response();

    // The whole batch is one piece of work, so runOnOwnerThread's time limit covers all items
    // together, not each one.
    return runOnOwnerThread([this, model = call.model, operation, items, clientId = call.request.clientId] {
        BookingService &bookings = model->bookingService();
        QJsonArray created, updated, deleted, errors;
        // An id of 0 means there is none to report, as for a creation or an item whose id could
        // not be read; then only the message, and the field if known, is entered.
        const auto error = [&errors](int id, const QString &message, const QString &field = {}) {
            QJsonObject e{{QStringLiteral("error"), message}};
            if (id > 0)
                e.insert(QStringLiteral("id"), id);
            if (!field.isEmpty())
                e.insert(QStringLiteral("field"), field);
            errors.append(e);
        };

        // Items stand alone: a failed one is recorded and the loop goes on, and nothing done
        // earlier is undone. Each is checked against the model as the items before it left it, so
        // of two creations for the same room and days the second can be refused as taken.
        for (const QJsonValue &item : items) {
            if (operation == QLatin1String("create")) {
                if (!item.isObject()) {
                    error(0, QStringLiteral("Invalid item format"));
                    continue;
                }
                Booking booking;
                Refusal r = readBookingMembers(item.toObject(), booking, Reading::BulkCreate);
                // Asked only when the members could be read, so a wrong type keeps its more
                // precise message. A batch shortens the list of missing members to one fixed text.
                if (!r && checkComplete(item.toObject(), booking)) {
                    error(0, QStringLiteral("Missing required fields"));
                    continue;
                }
                if (!r)
                    r = checkStay(*model, booking, nullptr);
                if (r) {
                    error(0, r.message, r.field);
                    continue;
                }
                const int id = bookings.addBooking(booking);
                if (id < 1) {
                    error(0, QStringLiteral("Failed to create booking"));
                    continue;
                }
                audit(AuditAction::Create, booking, clientId, QStringLiteral("Buchung über die API angelegt (Sammelauftrag)"));
                created.append(id);
            } else if (operation == QLatin1String("update")) {
                if (!item.isObject()) {
                    error(0, QStringLiteral("Invalid item format"));
                    continue;
                }
                int id = 0;
                BodyInput itemIn(item.toObject());
                // The lower limit is the smallest int on purpose: an id of 0 or -5, or none at
                // all, gets past the reader and is answered below as a missing id instead of a
                // range error.
                itemIn.wholeNumber(QStringLiteral("id"), id, std::numeric_limits<int>::min());
                if (itemIn.failed()) {
                    error(0, itemIn.refusal().message, itemIn.refusal().field);
                    continue;
                }
                if (id <= 0) {
                    error(0, QStringLiteral("Missing booking id"));
                    continue;
                }
                const Booking *stored = bookings.bookingById(id);
                if (!stored) {
                    error(id, QStringLiteral("Booking not found"));
                    continue;
                }
                const Booking before = *stored;
                Booking copy = before;
                Refusal r = readBookingMembers(item.toObject(), copy, Reading::BulkChange);
                if (!r)
                    r = checkStay(*model, copy, &before);
                if (r) {
                    error(id, r.message, r.field);
                    continue;
                }
                if (!bookings.updateBooking(copy)) {
                    error(id, QStringLiteral("Failed to update booking"));
                    continue;
                }
                audit(AuditAction::Update, copy, clientId, QStringLiteral("Buchung über die API geändert (Sammelauftrag)"));
                updated.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("status"), QStringLiteral("updated")}});
            } else {
                int id = 0;
                // Accepts a bare id as well as an object: 12 is wrapped as {"id": 12} and then
                // takes the same road as an item given that way.
                BodyInput itemIn(item.isObject() ? item.toObject() : QJsonObject{{QStringLiteral("id"), item}});
                itemIn.wholeNumber(QStringLiteral("id"), id, std::numeric_limits<int>::min());
                if (itemIn.failed()) {
                    error(0, itemIn.refusal().message, itemIn.refusal().field);
                    continue;
                }
                if (id <= 0) {
                    error(0, QStringLiteral("Missing booking id"));
                    continue;
                }
                const Booking *stored = bookings.bookingById(id);
                if (operation == QLatin1String("delete")) {
                    // Copied before the deletion, since the audit entry comes after it and
                    // `stored` no longer leads to the record by then. The default booking is never
                    // audited: a null `stored` ends the item in the next step.
                    const Booking before = stored ? *stored : Booking();
                    if (!stored || !bookings.deleteBooking(id)) {
                        error(id, QStringLiteral("Failed to delete booking"));
                        continue;
                    }
                    audit(AuditAction::Delete, before, clientId, QStringLiteral("Buchung über die API gelöscht (Sammelauftrag)"));
                } else {
                    if (!stored) {
                        error(id, QStringLiteral("Booking not found"));
                        continue;
                    }
                    const Booking before = *stored;
                    if (!bookings.setBookingStatus(id, BookingStatus::Cancelled)) {
                        error(id, QStringLiteral("Failed to cancel booking"));
                        continue;
                    }
                    audit(AuditAction::Cancel, before, clientId, QStringLiteral("Buchung über die API storniert (Sammelauftrag)"));
                }
                // Cancelled ids are collected here too, so the answer lists them under "deleted";
                // "operation" tells which of the two was done.
                deleted.append(id);
            }
        }

        // Each item ends in exactly one of the four lists, so the two counts add up to the number
        // of items, which is at least 1.
        const int successCount = int(created.size() + updated.size() + deleted.size());
        const int errorCount = int(errors.size());
        QJsonObject result{{QStringLiteral("operation"), operation},
                           {QStringLiteral("success_count"), successCount},
                           {QStringLiteral("error_count"), errorCount}};
        // Empty lists are left out, so a client has to read an absent member as none.
        if (!created.isEmpty())
            result.insert(QStringLiteral("created"), created);
        if (!updated.isEmpty())
            result.insert(QStringLiteral("updated"), updated);
        if (!deleted.isEmpty())
            result.insert(QStringLiteral("deleted"), deleted);
        if (!errors.isEmpty())
            result.insert(QStringLiteral("errors"), errors);
        // Three done and none failed is 200, none done and two failed is 400, two done and one
        // failed is 207. Even the 400 carries the result object, so the client can see the error
        // of each item.
        const int status = errorCount == 0 ? 200 : successCount == 0 ? 400 : 207;
        return ApiEnvelope::successResponse(result, status);
    });
}
