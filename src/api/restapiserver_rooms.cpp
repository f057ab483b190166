#include "api/restapiserver.h"

#include "api/resourcejson.h"
#include "api/resthandlerkit.h"

#include "model/bookingservice.h"
#include "model/datastore.h"

#include <QJsonArray>

using namespace RestHandlerKit;

// Reads only: on the connection's thread, over a snapshot.

ApiResponse RestApiServer::handleListRooms(const ApiRequest &)
{
    const std::shared_ptr<DataStore> model = dataStore();
    if (!model)
        return noModel();
    const ResourceJson res = resources(model);
    QJsonArray rooms;
    for (const Room &r : res.data()->rooms)
        rooms.append(res.room(r));
    return ApiEnvelope::successResponse(rooms);
}

ApiResponse RestApiServer::handleGetRoom(const ApiRequest &request)
{
    const std::shared_ptr<DataStore> model = dataStore();
    if (!model)
        return noModel();
    const int id = pathId(request, QStringLiteral("/rooms/"));
    const ResourceJson res = resources(model);
    const Room *room = res.findRoom(id);
    if (!room)
        return fail(404, QStringLiteral("Room not found"));
    return ApiEnvelope::successResponse(ApiRoutes::withRoomLinks(res.room(*room), port()));
}

ApiResponse RestApiServer::handleRoomBookings(const ApiRequest &request)
{
    const std::shared_ptr<DataStore> model = dataStore();
    if (!model)
        return noModel();
    const int id = pathId(request, QStringLiteral("/rooms/"));
    // The room index of the model, whatever the status; no room, no bookings.
    const QList<Booking> bookings = model->bookingService().bookingsForRoom(id);
    const ResourceJson res;
    QJsonArray items;
    for (const Booking &b : bookings)
        items.append(res.booking(b, true));
    return ApiEnvelope::successResponse(items);
}
