#include "api/restapiserver.h"

#include "api/apienvelope.h"
#include "api/apipaths.h"

#include <QRegularExpression>

namespace {

// An id segment names a record only as a plain decimal number above 0.
int recordId(const QString &segment)
{
    if (segment.isEmpty() || segment.size() > 9)
        return 0;
    for (const QChar c : segment)
        if (!c.isDigit() || c.unicode() > '9')
            return 0;
    return segment.toInt();
}

} // namespace

// What one route does: the scope it needs ("" for none) and its operation;
// an operation not built yet answers 501.
struct RestApiServer::Route
{
    QString scope;
    Operation operation = nullptr;
    bool needsModel = false;
};

ApiResponse RestApiServer::runRoute(const Route &route, const ApiRequest &request, const QString &requestId)
{
    if (!route.operation)
        return ApiEnvelope::errorResponse(501, QStringLiteral("Not Implemented"), requestId);
    if (route.needsModel && !dataStore())
        return ApiEnvelope::errorResponse(500, QStringLiteral("DataStore not available"));
    if (!route.scope.isEmpty() && !hasScope(request, route.scope))
        return ApiEnvelope::errorResponse(403, QStringLiteral("Forbidden - insufficient_scope"));
    ApiResponse response = (this->*route.operation)(request);
    return response;
}

ApiResponse RestApiServer::dispatch(const ApiRequest &request, const QString &requestId)
{
    QString unstripped = request.path;
    if (unstripped.endsWith(QLatin1Char('/')))
        unstripped.chop(1);
    const QString path = ApiPaths::stripVersionPrefix(unstripped);
    const QString &method = request.method;

    const auto refuse = [&](int status, const QString &message) {
        return ApiEnvelope::errorResponse(status, message, requestId);
    };
    const auto notAllowed = [&] { return refuse(405, QStringLiteral("Method Not Allowed")); };
    const auto run = [&](const Route &route) { return runRoute(route, request, requestId); };
    // Operations that check model and scope themselves.
    const auto own = [](Operation operation) { return Route{QString(), operation, false}; };
    const auto byMethod = [&](std::initializer_list<std::pair<const char *, Route>> routes) {
        for (const auto &entry : routes)
            if (method == QLatin1String(entry.first))
                return run(entry.second);
        return notAllowed();
    };

    if (request.apiVersion == ApiVersion::V1) {
        if (path == QLatin1String("/health"))
            return run(own(&RestApiServer::handleV1Health));
        if (path == QLatin1String("/bookings"))
            return run(own(&RestApiServer::handleV1ListBookings));
        if (path == QLatin1String("/guests"))
            return run(own(&RestApiServer::handleV1ListGuests));
        if (path == QLatin1String("/rooms"))
            return run(own(&RestApiServer::handleV1ListRooms));
        if (path.startsWith(QLatin1String("/bookings/")))
            return recordId(path.mid(10)) > 0 ? run(own(&RestApiServer::handleV1GetBooking))
                                              : refuse(400, QStringLiteral("Invalid booking ID"));
        if (path.startsWith(QLatin1String("/guests/")))
            return recordId(path.mid(8)) > 0 ? run(own(&RestApiServer::handleV1GetGuest))
                                             : refuse(400, QStringLiteral("Invalid guest ID"));
        if (path.startsWith(QLatin1String("/rooms/"))) {
            QString segment = path.mid(7);
            const bool bookings = segment.endsWith(QLatin1String("/bookings"));
            if (bookings)
                segment.chop(9);
            if (recordId(segment) <= 0)
                return refuse(400, QStringLiteral("Invalid room ID"));
            return run(own(bookings ? &RestApiServer::handleV1RoomBookings : &RestApiServer::handleV1GetRoom));
        }
        return refuse(404, QStringLiteral("Not Found"));
    }

    if (path == QLatin1String("/health"))
        return run({QString(), &RestApiServer::handleHealth, false});
    if (path == QLatin1String("/info"))
        return run({QString(), &RestApiServer::handleInfo, false});
    if (path == QLatin1String("/metrics"))
        return run({QString(), &RestApiServer::handleMetrics, false});
    if (path == QLatin1String("/openapi.json") || path == QLatin1String("/openapi"))
        return run({QString(), &RestApiServer::handleOpenApi, false});

    // The booking operations check model and scopes themselves: bulk needs
    // admin only for some of its operations.
    if (path == QLatin1String("/bookings"))
        return byMethod({{"GET", {QString(), &RestApiServer::handleListBookings, false}},
                         {"POST", {QString(), &RestApiServer::handleCreateBooking, false}}});
    if (path == QLatin1String("/bookings/bulk"))
        return byMethod({{"POST", {QString(), &RestApiServer::handleBulkBookings, false}}});
    if (path == QLatin1String("/bookings/export/async") || path == QLatin1String("/bookings/export"))
        return byMethod({{"POST", {QString(), &RestApiServer::handleCreateBookingExport, false}},
                         {"GET", {QString(), &RestApiServer::handleCreateBookingExport, false}}});
    if (path.startsWith(QLatin1String("/bookings/"))) {
        if (recordId(path.mid(10)) <= 0)
            return refuse(400, QStringLiteral("Invalid booking ID"));
        return byMethod({{"GET", {QString(), &RestApiServer::handleGetBooking, false}},
                         {"PUT", {QString(), &RestApiServer::handleUpdateBooking, false}},
                         {"DELETE", {QString(), &RestApiServer::handleDeleteBooking, false}}});
    }

    if (path == QLatin1String("/guests"))
        return byMethod({{"GET", own(&RestApiServer::handleListGuests)},
                         {"POST", own(&RestApiServer::handleCreateGuest)}});
    if (path == QLatin1String("/guests/export/csv"))
        return byMethod({{"GET", own(&RestApiServer::handleExportGuestsCsv)}});
    if (path == QLatin1String("/guests/export/async") || path == QLatin1String("/guests/export"))
        return byMethod({{"POST", {QString(), &RestApiServer::handleCreateGuestExport, false}},
                         {"GET", {QString(), &RestApiServer::handleCreateGuestExport, false}}});
    if (path.startsWith(QLatin1String("/guests/"))) {
        const QString segment = path.mid(8);
        if (recordId(segment) > 0)
            return byMethod({{"GET", own(&RestApiServer::handleGetGuest)},
                             {"PUT", own(&RestApiServer::handleUpdateGuest)},
                             {"DELETE", own(&RestApiServer::handleDeleteGuest)}});
        const int merge = segment.indexOf(QLatin1String("/merge"));
        if (merge >= 0 && recordId(segment.left(merge)) > 0 && method == QLatin1String("POST"))
            return run(own(&RestApiServer::handleMergeGuests));
        return refuse(400, QStringLiteral("Invalid guest ID"));
    }

    // Report creation is POST "/reports"; a GET here asks for nothing.
    if (path == QLatin1String("/exports"))
        return notAllowed();
    if (path.startsWith(QLatin1String("/exports/"))) {
        const QString segment = path.mid(9);
        const int slash = segment.indexOf(QLatin1Char('/'));
        const QString jobId = slash >= 0 ? segment.left(slash) : segment;
        if (jobId.isEmpty())
            return refuse(400, QStringLiteral("Missing export job id"));
        if (slash > 0 && segment.mid(slash + 1) == QLatin1String("download"))
            return byMethod({{"GET", {QString(), &RestApiServer::handleExportDownload, false}}});
        return byMethod({{"GET", {QString(), &RestApiServer::handleExportStatus, false}}});
    }

    if (path == QLatin1String("/rooms"))
        return byMethod({{"GET", own(&RestApiServer::handleListRooms)}});
    if (path.startsWith(QLatin1String("/rooms/"))) {
        const QString segment = path.mid(7);
        if (segment.endsWith(QLatin1String("/bookings"))) {
            if (recordId(segment.left(segment.size() - 9)) > 0 && method == QLatin1String("GET"))
                return run(own(&RestApiServer::handleRoomBookings));
            return refuse(400, QStringLiteral("Invalid room ID"));
        }
        if (recordId(segment) <= 0)
            return refuse(400, QStringLiteral("Invalid room ID"));
        return byMethod({{"GET", own(&RestApiServer::handleGetRoom)}});
    }

    if (path == QLatin1String("/invoices"))
        return byMethod({{"GET", own(&RestApiServer::handleListInvoices)}});
    if (path.startsWith(QLatin1String("/invoices/"))) {
        const QString segment = path.mid(10);
        if (recordId(segment) > 0)
            return byMethod({{"GET", own(&RestApiServer::handleGetInvoice)}});
        const struct { const char *word; const char *method; Operation operation; } actions[] = {
            {"/pdf", "GET", &RestApiServer::handleInvoicePdf},
            {"/payment", "POST", &RestApiServer::handleInvoicePayment},
            {"/reminder", "POST", &RestApiServer::handleInvoiceReminder}};
        for (const auto &action : actions) {
            const int at = segment.indexOf(QLatin1String(action.word));
            if (at < 0)
                continue;
            if (recordId(segment.left(at)) > 0 && method == QLatin1String(action.method))
                return run(own(action.operation));
            break;
        }
        return refuse(400, QStringLiteral("Invalid invoice ID"));
    }

    if (path == QLatin1String("/reports"))
        return byMethod({{"POST", {QString(), &RestApiServer::handleCreateReport, false}}});
    if (path.startsWith(QLatin1String("/reports/jobs/")))
        return byMethod({{"GET", {QString(), &RestApiServer::handleReportJobStatus, false}}});
    if (path.startsWith(QLatin1String("/reports/download/")))
        return byMethod({{"GET", {QString(), &RestApiServer::handleReportDownload, false}}});

    // The webhook and mobile operations check manager, model and scope
    // themselves.
    if (path == QLatin1String("/webhooks"))
        return byMethod({{"GET", {QString(), &RestApiServer::handleListWebhooks, false}},
                         {"POST", {QString(), &RestApiServer::handleCreateWebhook, false}}});
    if (path.startsWith(QLatin1String("/webhooks/"))) {
        if (recordId(path.mid(10)) > 0 && method == QLatin1String("DELETE"))
            return run({QString(), &RestApiServer::handleDeleteWebhook, false});
        return refuse(400, QStringLiteral("Invalid webhook ID"));
    }

    if (path == QLatin1String("/mobile/dashboard"))
        return byMethod({{"GET", {QString(), &RestApiServer::handleMobileDashboard, false}}});
    if (path == QLatin1String("/mobile/calendar"))
        return byMethod({{"GET", {QString(), &RestApiServer::handleMobileCalendar, false}}});
    // Delta sync hands out invoices, so it is a read like the others.
    if (path == QLatin1String("/sync"))
        return byMethod({{"POST", {QStringLiteral("read"), &RestApiServer::handleSync, true}}});
    // These check their service, scope and model themselves, in their own order.
    if (path == QLatin1String("/push/register"))
        return byMethod({{"POST", own(&RestApiServer::handlePushRegister)}});
    if (path == QLatin1String("/push/unregister"))
        return byMethod({{"POST", own(&RestApiServer::handlePushUnregister)}});
    if (path == QLatin1String("/push/devices"))
        return byMethod({{"GET", {QStringLiteral("read"), &RestApiServer::handlePushDevices, false}}});
    if (path == QLatin1String("/uploads/guest-photos"))
        return byMethod({{"POST", own(&RestApiServer::handleGuestPhotoUpload)}});
    if (path == QLatin1String("/payments/stripe/webhook"))
        return byMethod({{"POST", own(&RestApiServer::handleStripeWebhook)}});
    if (path == QLatin1String("/payments/paypal/webhook"))
        return byMethod({{"POST", own(&RestApiServer::handlePayPalWebhook)}});
    if (path == QLatin1String("/payments/stripe/intent"))
        return byMethod({{"POST", own(&RestApiServer::handleStripeCreatePaymentIntent)}});
    if (path == QLatin1String("/payments/stripe/refund"))
        return byMethod({{"POST", own(&RestApiServer::handleStripeRefund)}});
    if (path == QLatin1String("/payments/paypal/order"))
        return byMethod({{"POST", own(&RestApiServer::handlePayPalCreateOrder)}});
    if (path == QLatin1String("/payments/paypal/capture"))
        return byMethod({{"POST", own(&RestApiServer::handlePayPalCaptureOrder)}});
    if (path == QLatin1String("/payments/paypal/refund"))
        return byMethod({{"POST", own(&RestApiServer::handlePayPalRefund)}});
    if (path.startsWith(QLatin1String("/guest/booking/"))) {
        const QString rest = path.mid(15);
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        const QString idText = slash < 0 ? rest : rest.left(slash);
        const QString code = slash < 0 ? QString() : rest.mid(slash + 1);
        static const QRegularExpression decimal(QStringLiteral("^-?[0-9]{1,9}$"));
        if (!decimal.match(idText).hasMatch())
            return refuse(400, QStringLiteral("Invalid booking id"));
        if (method != QLatin1String("GET"))
            return notAllowed();
        const int id = idText.toInt();
        if (code.isEmpty())
            return handleGuestBookingHint(request, id);
        return handleGuestBookingAccess(request, id, code);
    }
    // The mobile page answers only without the version prefix.
    if (unstripped == QLatin1String("/mobile"))
        return run({QString(), &RestApiServer::handleMobilePage, false});
    return refuse(404, QStringLiteral("Not Found"));
}
