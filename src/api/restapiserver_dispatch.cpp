#include "api/restapiserver.h"

#include "api/apienvelope.h"

ApiResponse RestApiServer::dispatch(const ApiRequest &, const QString &requestId)
{
    return ApiEnvelope::errorResponse(404, QStringLiteral("Not Found"), requestId);
}
