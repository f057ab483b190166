/*
 * Answers the v1 read requests for health, bookings, guests and rooms, and changes nothing in the
 * model. The record handlers take the model from the call, read through resources() or the booking
 * service, and wrap the JSON with ApiEnvelope. A lookup by id that finds nothing becomes a 404,
 * while a list without records is still a success with an empty array. Bookings and rooms are
 * built as JSON values; the guest list is written straight as text.
 */
#include "api/restapiserver.h"

#include "api/jsontext.h"
#include "api/resourcejson.h"
#include "api/resthandlerkit.h"

#include "model/bookingservice.h"
#include "model/datastore.h"

#include <QJsonArray>

using namespace RestHandlerKit;

// The older read-only version: whole lists, no paging, filters or links.
// Reads run on the connection's thread over a snapshot.

ApiResponse RestApiServer::handleV1Health(const ApiRequest &)
{
    return ApiEnvelope::successResponse(QJsonObject{
        {QStringLiteral("status"), QStringLiteral("healthy")},
        {QStringLiteral("timestamp"), ApiEnvelope::timestampNow()},
        {QStringLiteral("version"), QStringLiteral("1.0.0 (deprecated)")},
        {QStringLiteral("api_version"), QStringLiteral("v1")},
        {QStringLiteral("deprecation_notice"), QStringLiteral("v1 is deprecated. Please migrate to /api/v2/")},
        {QStringLiteral("sunset_date"), QStringLiteral("2027-01-01")},
        {QStringLiteral("mobile_dashboard"), true},
    });
}

ApiResponse RestApiServer::handleV1ListBookings(const ModelCall &call)
{
    const ResourceJson res = resources(call.model);
    QJsonArray items;
    for (const Booking &b : res.data()->bookings)
        items.append(res.booking(b, false));
    return ApiEnvelope::successResponse(items);
}

ApiResponse RestApiServer::handleV1GetBooking(const ModelCall &call)
{
    const ResourceJson res = resources(call.model);
    // The pointer is used only while res is in scope, and is tested before it is dereferenced.
    const Booking *b = res.findBooking(call.id);
    if (!b)
        return fail(404, QStringLiteral("Booking not found"));
    return ApiEnvelope::successResponse(res.booking(*b, false));
}

ApiResponse RestApiServer::handleV1ListGuests(const ModelCall &call)
{
    struct All
    {
        QList<Guest> guests;
        // Runs parallel to guests: counts.at(i) belongs to guests.at(i).
        QList<int> counts;
    };
    // Copies taken under the read lock (the strings are shared, not
    // copied); the text is written after it is released.
    const All all = call.model->read([&](const ModelData &d) {
        All a;
        a.guests = QList<Guest>(d.guests.cbegin(), d.guests.cend());
        a.counts.reserve(a.guests.size());
        // Counted by the model's guest index, not by a pass per guest.
        for (const Guest &g : a.guests)
            a.counts.append(call.model->bookingService().bookingCountForGuestNoLock(g.id));
        return a;
    });
    // The size argument grows with the list, 600 for each guest plus 16: three guests give 1816,
    // an empty list 16.
    JsonText text(all.guests.size() * 600 + 16);
    text.raw('[');
    for (qsizetype i = 0; i < all.guests.size(); ++i) {
        // A comma goes before each element but the first, so no guests give [] and three guests
        // give two commas.
        if (i > 0)
            text.raw(',');
        ResourceJson::appendGuestText(text, all.guests.at(i), all.counts.at(i));
    }
    text.raw(']');
    return ApiEnvelope::successResponseText(text.take());
}

ApiResponse RestApiServer::handleV1GetGuest(const ModelCall &call)
{
    const ResourceJson res = resources(call.model);
    const Guest *g = res.findGuest(call.id);
    if (!g)
        return fail(404, QStringLiteral("Guest not found"));
    // The count is asked for this one guest; value() falls back to a default if the answer has no
    // entry for the id.
    return ApiEnvelope::successResponse(
        res.guestWithCount(*g, call.model->bookingService().bookingCountsForGuests({g->id}).value(g->id)));
}

ApiResponse RestApiServer::handleV1GetRoom(const ModelCall &call)
{
    const ResourceJson res = resources(call.model);
    const Room *r = res.findRoom(call.id);
    if (!r)
        return fail(404, QStringLiteral("Room not found"));
    return ApiEnvelope::successResponse(res.room(*r));
}

ApiResponse RestApiServer::handleV1RoomBookings(const ModelCall &call)
{
    // The room itself is not looked up, so this route has no 404 of its own.
    const QList<Booking> bookings = call.model->bookingService().bookingsForRoom(call.id);
    const ResourceJson res = resources(call.model);
    QJsonArray items;
    for (const Booking &b : bookings)
        items.append(res.booking(b, false));
    return ApiEnvelope::successResponse(items);
}
