/*
 * Answers with all rooms, one room or the bookings of a room as JSON, the first two through a
 * ResourceJson made for the model and the last through the booking service.
 */
#include "api/restapiserver.h"

#include "api/resourcejson.h"
#include "api/resthandlerkit.h"

#include "model/bookingservice.h"
#include "model/datastore.h"

#include <QJsonArray>

using namespace RestHandlerKit;

// Reads only: on the connection's thread, over a snapshot.

ApiResponse RestApiServer::handleListRooms(const ModelCall &call)
{
    const ResourceJson res = resources(call.model);
    QJsonArray rooms;
    for (const Room &r : res.data()->rooms)
        rooms.append(res.room(r));
    return ApiEnvelope::successResponse(rooms);
}

ApiResponse RestApiServer::handleGetRoom(const ModelCall &call)
{
    const ResourceJson res = resources(call.model);
    const Room *room = res.findRoom(call.id);
    if (!room)
        return fail(404, QStringLiteral("Room not found"));
    // Only the single room carries links, built with this server's port; the entries of the list
    // go without.
    return ApiEnvelope::successResponse(ApiRoutes::withRoomLinks(res.room(*room), port()));
}

ApiResponse RestApiServer::handleRoomBookings(const ModelCall &call)
{
    // The room index of the model, whatever the status; no room, no bookings.
    const QList<Booking> bookings = call.model->bookingService().bookingsForRoom(call.id);
    // Needs no snapshot of the model: the service has already returned the bookings as a list of
    // their own.
    const ResourceJson res;
    QJsonArray items;
    for (const Booking &b : bookings)
        items.append(res.booking(b, true));
    return ApiEnvelope::successResponse(items);
}
