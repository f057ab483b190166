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

ApiResponse RestApiServer::handleV1ListBookings(const ApiRequest &)
{
    const std::shared_ptr<DataStore> model = dataStore();
    if (!model)
        return noModel();
    const ResourceJson res = resources(model);
    QJsonArray items;
    for (const Booking &b : res.data()->bookings)
        items.append(res.booking(b, false));
    return ApiEnvelope::successResponse(items);
}

ApiResponse RestApiServer::handleV1GetBooking(const ApiRequest &request)
{
    const std::shared_ptr<DataStore> model = dataStore();
    if (!model)
        return noModel();
    const ResourceJson res = resources(model);
    const Booking *b = res.findBooking(pathId(request, QStringLiteral("/bookings/")));
    if (!b)
        return fail(404, QStringLiteral("Booking not found"));
    return ApiEnvelope::successResponse(res.booking(*b, false));
}

ApiResponse RestApiServer::handleV1ListGuests(const ApiRequest &)
{
    const std::shared_ptr<DataStore> model = dataStore();
    if (!model)
        return noModel();
    struct All
    {
        QList<Guest> guests;
        QList<int> counts;
    };
    // Copies taken under the read lock (the strings are shared, not
    // copied); the text is written after it is released.
    const All all = model->read([&](const ModelData &d) {
        All a;
        a.guests = QList<Guest>(d.guests.cbegin(), d.guests.cend());
        a.counts.reserve(a.guests.size());
        // Counted by the model's guest index, not by a pass per guest.
        for (const Guest &g : a.guests)
            a.counts.append(model->bookingService().bookingCountForGuestNoLock(g.id));
        return a;
    });
    JsonText text(all.guests.size() * 600 + 16);
    text.raw('[');
    for (qsizetype i = 0; i < all.guests.size(); ++i) {
        if (i > 0)
            text.raw(',');
        ResourceJson::appendGuestText(text, all.guests.at(i), all.counts.at(i));
    }
    text.raw(']');
    return ApiEnvelope::successResponseText(text.take());
}

ApiResponse RestApiServer::handleV1GetGuest(const ApiRequest &request)
{
    const std::shared_ptr<DataStore> model = dataStore();
    if (!model)
        return noModel();
    const ResourceJson res = resources(model);
    const Guest *g = res.findGuest(pathId(request, QStringLiteral("/guests/")));
    if (!g)
        return fail(404, QStringLiteral("Guest not found"));
    return ApiEnvelope::successResponse(
        res.guestWithCount(*g, model->bookingService().bookingCountsForGuests({g->id}).value(g->id)));
}

ApiResponse RestApiServer::handleV1ListRooms(const ApiRequest &)
{
    const std::shared_ptr<DataStore> model = dataStore();
    if (!model)
        return noModel();
    const ResourceJson res = resources(model);
    QJsonArray items;
    for (const Room &r : res.data()->rooms)
        items.append(res.room(r));
    return ApiEnvelope::successResponse(items);
}

ApiResponse RestApiServer::handleV1GetRoom(const ApiRequest &request)
{
    const std::shared_ptr<DataStore> model = dataStore();
    if (!model)
        return noModel();
    const ResourceJson res = resources(model);
    const Room *r = res.findRoom(pathId(request, QStringLiteral("/rooms/")));
    if (!r)
        return fail(404, QStringLiteral("Room not found"));
    return ApiEnvelope::successResponse(res.room(*r));
}

ApiResponse RestApiServer::handleV1RoomBookings(const ApiRequest &request)
{
    const std::shared_ptr<DataStore> model = dataStore();
    if (!model)
        return noModel();
    const QList<Booking> bookings =
        model->bookingService().bookingsForRoom(pathId(request, QStringLiteral("/rooms/")));
    const ResourceJson res = resources(model);
    QJsonArray items;
    for (const Booking &b : bookings)
        items.append(res.booking(b, false));
    return ApiEnvelope::successResponse(items);
}
