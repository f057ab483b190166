/*
 * Serves guests over REST: list, single record, CSV export, create, update, delete and merge. The
 * reading handlers build their answer on the calling thread, while the writing ones pass a lambda
 * to runOnOwnerThread and look up the model inside it, so that a lookup and the write relying on
 * it run on the same thread. The field table drives both directions, through readGuestMembers for
 * JSON bodies and exportColumns for the CSV. Delete and merge write an audit entry once they have
 * succeeded, and create raises a webhook event.
 */
#include "api/restapiserver.h"

#include "api/jsontext.h"
#include "api/resourcejson.h"
#include "api/recordfilters.h"
#include "api/requestinput.h"
#include "api/resthandlerkit.h"
#include "api/webhookeventsink.h"

#include "foundation/csv.h"
#include "model/bookingservice.h"
#include "model/datastore.h"
#include "model/guestrepository.h"
#include "model/guestservice.h"
#include "users/auditlogger.h"

#include <QJsonArray>
#include <QLocale>

#include <functional>
#include <vector>

using namespace RestHandlerKit;

namespace {

int bookingCount(const DataStore &model, int guestId)
{
    // The service answers for a list of guests; value gives 0 for a guest without an entry in the
    // result.
    return model.bookingService().bookingCountsForGuests({guestId}).value(guestId);
}

QJsonObject fullGuest(const DataStore &model, const Guest &g)
{
    return ResourceJson().guestWithCount(g, bookingCount(model, g.id));
}

// Each kind of member by its JSON type; the wrong type is refused.
void readMember(BodyInput &in, const QString &key, QString &field) { in.text(key, field); }
// The overload is picked by the C++ type of the Guest member. The reading lambda is compiled for
// each field of the table, so a member of a new type needs an overload here even if the body may
// not set it.
void readMember(BodyInput &in, const QString &key, bool &field) { in.flag(key, field); }
void readMember(BodyInput &in, const QString &key, int &field) { in.wholeNumber(key, field); }
void readMember(BodyInput &in, const QString &key, QDateTime &field) { in.dateTime(key, field); }
void readMember(BodyInput &in, const QString &key, QDate &field) { in.date(key, field); }
// The only number a guest takes is the discount in percent.
void readMember(BodyInput &in, const QString &key, double &field) { in.number(key, field, 0.0, 100.0); }

// The writable members of the field table; nothing is taken when one is
// refused. A null member leaves its field alone; an empty date clears it.
InputRefusal readGuestMembers(const QJsonObject &body, Guest &g)
{
    // Members are read into a copy, which g takes over only at the end. A body with a good first
    // name and a discount of 150 thus leaves g as it was, first name included.
    Guest read = g;
    BodyInput in(body);
    Fields::forEach<Guest>([&](const auto &field) {
        // Every place is 1: the table's order is the reading order.
        const FormatName taken = field.names.restBody;
        // A place of 0 marks a field that the body cannot set; it is passed over without a
        // refusal.
        if (taken.at == 0)
            return;
        // The name is a view that need not end in a null character, so its length is passed along.
        const QString name = QString::fromLatin1(taken.name.data(), qsizetype(taken.name.size()));
        readMember(in, name, read.*field.member);
    });
    if (!in.failed())
        g = read;
    return in.refusal();
}

void audit(AuditAction action, int guestId, const QString &guestName, const QString &clientId,
           const QString &description)
{
    // The API client takes the place of a user: the client id kiosk is logged as api:kiosk.
    AuditLogger::instance().logForUser(action, AuditEntity::Guest, guestId, guestName, description,
                                       QStringLiteral("api:%1").arg(clientId), 0);
}

QString discountText(double discount)
{
    // The shortest form that still reads back as the same number, with a decimal point in any
    // locale: 12.5 gives 12.5. As it holds no comma, the cell needs no CSV escaping.
    return QString::number(discount, 'g', QLocale::FloatingPointShortest);
}

// Free text can hold commas, quotes and line breaks, so this overload goes through escapeCsvField.
QString exportCell(const QString &v) { return RestApiServer::escapeCsvField(v); }
QString exportCell(int v) { return QString::number(v); }
QString exportCell(bool v) { return v ? QStringLiteral("yes") : QStringLiteral("no"); }
QString exportCell(double v) { return discountText(v); }
// An unset date gives an empty cell, a set one a text such as 1990-04-07.
QString exportCell(const QDate &v) { return v.isValid() ? v.toString(Qt::ISODate) : QString(); }
QString exportCell(const QDateTime &v) { return ResourceJson::dateTimeText(v); }

struct ExportColumn
{
    QString header;
    std::function<QString(const Guest &)> cell;
};

// The columns of the guest CSV export, from the field table.
const std::vector<ExportColumn> &exportColumns()
{
    // Built on the first call and shared by later ones. C++ lets one thread run this
    // initialisation while others wait, which matters because exports run on connection threads.
    static const std::vector<ExportColumn> columns =
        Fields::ordered<Guest>(&FieldNames::restCsv, [](const auto &field) {
            const std::string_view name = field.names.restCsv.name;
            // The member pointer is copied into the lambda, so the column does not refer back to
            // field once this callback has ended.
            return ExportColumn{QString::fromLatin1(name.data(), qsizetype(name.size())),
                                [member = field.member](const Guest &g) { return exportCell(g.*member); }};
        });
    return columns;
}

} // namespace

QString RestApiServer::escapeCsvField(const QString &value)
{
    // The guard gets the raw value and its result then goes through field, so whatever the guard
    // adds becomes part of the finished cell.
    return Csv::field(Csv::guardFormula(value), QLatin1Char(','));
}

// ---- Reads: on the connection's thread, over a snapshot ----

ApiResponse RestApiServer::handleListGuests(const ModelCall &call)
{
    const QMap<QString, QString> query = ApiPaths::parseQueryParams(call.request.target);
    const PageRequest page = PageRequest::fromQuery(query);
    const int pageSize = page.size;
    InputRefusal refused;
    // A bad filter value is reported through refused and answered before the model is locked.
    const GuestFilter filter = GuestFilter::fromQuery(query, &refused);
    if (refused)
        return refused.response();

    struct Page
    {
        QList<Guest> guests;
        // Runs parallel to guests: entry i is the booking count of guest i, and the loop that
        // writes the JSON relies on it.
        QList<int> counts;
        qint64 total = 0;
    };
    // Under the read lock, over the model's own list: only the page's
    // guests are copied, so a change on the GUI thread meanwhile copies no
    // list.
    const Page found = call.model->read([&](const ModelData &d) {
        Page p;
        p.guests.reserve(pageSize);
        const auto take = [&](const Guest &g) {
            p.guests.append(g);
            // read already holds the lock here, hence the variant that takes none.
            p.counts.append(call.model->bookingService().bookingCountForGuestNoLock(g.id));
        };
        // The returned total feeds has_next and total_pages, so it has to count the matches on all
        // pages and not just the guests taken.
        p.total = takePage(d.guests, page, !filter.isEmpty(), [&](const Guest &g) { return filter.matches(g); }, take);
        // The page is returned by value, so the JSON below is built after the lock has been
        // released.
        return p;
    });

    // {"data", "pagination"} in key order, as paginatedResponse gives it.
    const qint64 shownPage = std::max<qint64>(1, page.page);
    const qint64 total = found.total;
    JsonText text(found.guests.size() * 600 + 256);
    text.raw('{');
    // The true marks the first key of an object, which takes no comma before it. has_next carries
    // it again because pagination opens a new object.
    text.key("data", true);
    text.raw('[');
    for (qsizetype i = 0; i < found.guests.size(); ++i) {
        if (i > 0)
            text.raw(',');
        ResourceJson::appendGuestText(text, found.guests.at(i), found.counts.at(i));
    }
    text.raw(']');
    text.key("pagination");
    text.raw('{');
    text.key("has_next", true);
    // With 41 guests and 20 a page, (41 - 1) / 20 is 2, so pages 1 and 2 have a next page and page
    // 3 has none. With 40 guests the quotient is 1, and page 2 is the last. The total is tested
    // first so that an empty list has no next page.
    if (total > 0 && shownPage <= (total - 1) / pageSize)
        text.raw("true");
    else
        text.raw("false");
    text.key("has_prev");
    if (shownPage > 1)
        text.raw("true");
    else
        text.raw("false");
    text.key("page");
    text.integer(shownPage);
    text.key("page_size");
    text.integer(pageSize);
    text.key("total");
    text.integer(total);
    text.key("total_pages");
    // Rounds up: 41 guests at 20 a page give (20 + 41 - 1) / 20 = 3 pages, and 40 give 59 / 20 =
    // 2. The page size must be at least 1.
    text.integer(total == 0 ? 0 : (pageSize + total - 1) / pageSize);
    text.raw("}}");
    return ApiEnvelope::successResponseText(text.take());
}

ApiResponse RestApiServer::handleGetGuest(const ModelCall &call)
{
    // findGuest returns a pointer, so res stays in a local that lives until the answer has been
    // built.
    const ResourceJson res = resources(call.model);
    const Guest *g = res.findGuest(call.id);
    if (!g)
        return fail(404, QStringLiteral("Guest not found"));
    return ApiEnvelope::successResponse(
        ApiRoutes::withGuestLinks(fullGuest(*call.model, *g), port(), true));
}

ApiResponse RestApiServer::handleExportGuestsCsv(const ModelCall &call)
{
    InputRefusal refused;
    // Takes the same filter as the list, but no paging: the export holds every guest that matches.
    const GuestFilter filter = GuestFilter::fromQuery(ApiPaths::parseQueryParams(call.request.target), &refused);
    if (refused)
        return refused.response();
    const ResourceJson res = resources(call.model);

    QStringList headers;
    for (const ExportColumn &column : exportColumns())
        headers << column.header;
    // The headers are joined without escaping, so a restCsv name must not contain a comma, a quote
    // or a line break. This row is written even when no guest matches.
    QString text = headers.join(QLatin1Char(',')) + QLatin1Char('\n');
    for (const Guest &g : res.data()->guests) {
        if (!filter.matches(g))
            continue;
        QStringList cells;
        // Header and cells walk the same vector, which keeps each value under its own heading.
        for (const ExportColumn &column : exportColumns())
            cells << column.cell(g);
        text += cells.join(QLatin1Char(','));
        text += QLatin1Char('\n');
    }

    ApiResponse response;
    response.statusCode = 200;
    response.headers.insert(QStringLiteral("Content-Type"), QStringLiteral("text/csv; charset=utf-8"));
    response.headers.insert(QStringLiteral("Content-Disposition"),
                            QStringLiteral("attachment; filename=\"Quelmont_guests.csv\""));
    response.body = text.toUtf8();
    return response;
}

// ---- Writes: through the guest service on the GUI thread ----

ApiResponse RestApiServer::handleCreateGuest(const ModelCall &call)
{
    Guest guest;
    if (const InputRefusal r = readGuestMembers(call.body, guest))
        return r.response();
    // readGuestMembers lets a missing or null name pass, which the isString tests catch; the
    // isEmpty tests catch an empty text. The answer names both members even if only one is
    // lacking.
    if (!call.body.value(QStringLiteral("first_name")).isString()
        || !call.body.value(QStringLiteral("last_name")).isString() || guest.first_name.isEmpty()
        || guest.last_name.isEmpty())
        return missingMembers({QStringLiteral("first_name"), QStringLiteral("last_name")});
    // Set after the body has been read, so the server's time replaces anything the body could have
    // put there.
    guest.created_at = guest.updated_at = QDateTime::currentDateTime();

    // The lambda carries its own copies to the owner thread; mutable lets addGuest have the
    // captured guest as a non-const object.
    return runOnOwnerThread([this, model = call.model, guest]() mutable {
        const int id = model->guestService().addGuest(guest);
        if (id <= 0)
            return fail(500, QStringLiteral("Failed to create guest"));
        // The guest is read back, so that event and answer show what the service holds and not
        // merely what was sent.
        const Guest *stored = model->guestService().guestById(id);
        if (!stored)
            return fail(500, QStringLiteral("Guest created but not retrievable"));
        const QJsonObject json = fullGuest(*model, *stored);
        // The event carries the guest without links; those are added for the answer only.
        raise(WebhookEvents::GuestCreated, json);
        return ApiEnvelope::successResponse(ApiRoutes::withGuestLinks(json, port(), false), 201);
    });
}

ApiResponse RestApiServer::handleUpdateGuest(const ModelCall &call)
{
    return runOnOwnerThread([this, model = call.model, id = call.id, bodyOk = call.bodyIsObject, body = call.body] {
        const Guest *stored = model->guestService().guestById(id);
        // Existence comes before the body check, so an unknown id gets 404 even when the JSON is
        // broken.
        if (!stored)
            return fail(404, QStringLiteral("Guest not found"));
        if (!bodyOk)
            return invalidBody();
        // Starting from the stored guest makes this a partial update: members missing from the
        // body keep their values.
        Guest copy = *stored;
        if (const InputRefusal r = readGuestMembers(body, copy))
            return r.response();
        copy.updated_at = QDateTime::currentDateTime();
        if (!model->guestService().updateGuest(copy))
            return fail(500, QStringLiteral("Failed to update guest"));
        // The answer shows the guest as held after the update; copy steps in if the lookup finds
        // nothing.
        const Guest *after = model->guestService().guestById(id);
        return ApiEnvelope::successResponse(ApiRoutes::withGuestLinks(fullGuest(*model, after ? *after : copy),
                                                                  port(), true));
    });
}

ApiResponse RestApiServer::handleDeleteGuest(const ModelCall &call)
{
    const bool force = RestHandlerKit::forced(call.request);

    return runOnOwnerThread([model = call.model, id = call.id, force, clientId = call.request.clientId] {
        const Guest *stored = model->guestService().guestById(id);
        if (!stored)
            return fail(404, QStringLiteral("Guest not found"));
        // A copy, because the audit entry needs the name after deleteGuest, when the stored
        // pointer can no longer be relied on.
        const Guest before = *stored;
        const QList<Booking> bookings = model->bookingService().bookingsForGuest(id);

        // There are three ways on from here: bookings without force give 409, bookings with force
        // anonymize the guest, and a guest without bookings is deleted whether or not force is
        // set.
        if (!bookings.isEmpty() && !force) {
            QJsonArray ids;
            for (const Booking &b : bookings)
                ids.append(b.id);
            // The caller learns which bookings stand in the way: bookings 7 and 9 give a
            // booking_count of 2 and booking_ids of [7, 9].
            const QJsonObject body{
                {QStringLiteral("success"), false},
                {QStringLiteral("error"),
                 QStringLiteral("Guest has active bookings. Use ?force=true to anonymize (GDPR).")},
                {QStringLiteral("code"), 409},
                {QStringLiteral("booking_count"), qint64(bookings.size())},
                {QStringLiteral("booking_ids"), ids},
            };
            ApiResponse response;
            response.statusCode = 409;
            response.headers.insert(QStringLiteral("Content-Type"),
                                    QStringLiteral("application/json; charset=utf-8"));
            response.body = ApiEnvelope::compact(body);
            return response;
        }

        if (!bookings.isEmpty()) {
            // Kept, so that its bookings still point at it.
            Guest anonymous = before;
            anonymous.first_name = QStringLiteral("Anonym");
            // Guest 42 becomes Anonym ID-42, so anonymized guests can still be told apart.
            anonymous.last_name = QStringLiteral("ID-%1").arg(id);
            // The record began as a full copy, so a text member later added to Guest keeps its
            // value unless it is listed here too.
            for (QString Guest::*field : {&Guest::email, &Guest::phone, &Guest::street, &Guest::zip,
                                          &Guest::city, &Guest::country, &Guest::company_name})
                anonymous.*field = QString();
            anonymous.birthday = QDate();
            anonymous.notes = QStringLiteral("[GDPR anonymized]");
            anonymous.updated_at = QDateTime::currentDateTime();
            // A failed update returns before the audit call, so the log records only what was
            // carried out.
            if (!model->guestService().updateGuest(anonymous))
                return fail(500, QStringLiteral("Failed to anonymize guest"));
            // The entry names no personal data of the guest any more.
            audit(AuditAction::Update, id, guestDisplayName(anonymous), clientId,
                  QStringLiteral("Gast über die API anonymisiert (DSGVO)"));
            return ApiEnvelope::successResponse(QJsonObject{{QStringLiteral("anonymized"), true},
                                                            {QStringLiteral("guest_id"), id},
                                                            {QStringLiteral("reason"),
                                                             QStringLiteral("GDPR deletion request")}});
        }

        if (!model->guestService().deleteGuest(id))
            return fail(500, QStringLiteral("Failed to delete guest"));
        audit(AuditAction::Delete, id, guestDisplayName(before), clientId,
              QStringLiteral("Gast über die API gelöscht"));
        return ApiEnvelope::successResponse(
            QJsonObject{{QStringLiteral("deleted"), true}, {QStringLiteral("guest_id"), id}});
    });
}

ApiResponse RestApiServer::handleMergeGuests(const ModelCall &call)
{
    return runOnOwnerThread([model = call.model, targetId = call.id, bodyOk = call.bodyIsObject, body = call.body,
                             clientId = call.request.clientId] {
        GuestService &guests = model->guestService();
        const Guest *target = guests.guestById(targetId);
        if (!target)
            return fail(404, QStringLiteral("Target guest not found"));
        if (!bodyOk)
            return invalidBody();
        int sourceId = 0;
        BodyInput in(body);
        // A missing or null member leaves sourceId at 0 and is answered by the missingMembers test
        // below, while a number under the minimum of 1 is refused here.
        in.wholeNumber(QStringLiteral("source_guest_id"), sourceId, 1);
        if (in.failed())
            return in.refusal().response();
        if (sourceId <= 0)
            return missingMembers({QStringLiteral("source_guest_id")});
        const Guest *source = guests.guestById(sourceId);
        if (!source)
            return fail(404, QStringLiteral("Source guest not found"));
        // Comes after both lookups: an unknown id gets 404, and only an existing guest named as
        // its own source gets this 400. It has to stand before mergeGuests.
        if (sourceId == targetId)
            return fail(400, QStringLiteral("Cannot merge a guest into itself"));
        // Both names are taken before the merge, since the pointers to the two guests need not be
        // valid after it.
        const QString sourceName = guestDisplayName(*source);
        const QString targetName = guestDisplayName(*target);
        if (!guests.mergeGuests(targetId, sourceId))
            return fail(500, QStringLiteral("Failed to merge guests"));
        // The entry is filed under the target guest; the source appears in the description alone,
        // by number and name.
        audit(AuditAction::Merge, targetId, targetName, clientId,
              QStringLiteral("Gast #%1 (%2) über die API zusammengeführt").arg(sourceId).arg(sourceName));
        const int transferred = int(model->bookingService().bookingsForGuest(targetId).size());
        return ApiEnvelope::successResponse(QJsonObject{{QStringLiteral("merged"), true},
                                                        {QStringLiteral("target_guest_id"), targetId},
                                                        {QStringLiteral("source_guest_id"), sourceId},
                                                        {QStringLiteral("bookings_transferred"), transferred}});
    });
}
