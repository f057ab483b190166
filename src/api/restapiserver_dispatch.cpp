/*
 * Turns a matched route into a response. dispatch works through the refusals in a fixed order,
 * first the failed match, then the missing scope, then the desk's edit gate, and only then hands
 * over to runRoute, which picks the handler by route id. Handlers that work on the data model are
 * reached through onModel, which packs the request, the model, the record id and the parsed body
 * into one ModelCall; the others get the request directly. A new route needs its case in runRoute,
 * and one in changedRecords if the gate is to judge it.
 */
#include "api/restapiserver.h"

#include "api/apienvelope.h"
#include "api/apiroutes.h"
#include "api/resthandlerkit.h"
#include "model/editgate.h"

using ApiRoutes::Id;

namespace {

// The records a route changes in the model, for the desk's edit gate;
// All for a route that changes none of them.
ModelChange::Kind changedRecords(Id id)
{
    switch (id) {
    case Id::CreateBooking:
    case Id::BulkBookings:
    case Id::UpdateBooking:
    case Id::DeleteBooking:
        return ModelChange::Booking;
    case Id::CreateGuest:
    case Id::UpdateGuest:
    case Id::DeleteGuest:
    case Id::MergeGuests:
        return ModelChange::Guest;
    case Id::InvoicePayment:
        return ModelChange::Payment;
    case Id::InvoiceReminder:
        return ModelChange::Invoice;
    default:
        // All doubles as the mark for "no gate": dispatch then neither fetches the model nor asks
        // EditGate, and goes from the scope check straight to runRoute.
        return ModelChange::All;
    }
}

} // namespace

// Body says how the request's body is treated: Unread leaves it unparsed, Read parses it but lets
// the handler judge the result, and Required refuses anything but a JSON object before the handler
// runs.
ApiResponse RestApiServer::onModel(ModelHandler handler, const ApiRequest &request, const QStringList &parameters,
                                   Body body)
{
    // The first parameter is the record id on the paths that have one.
    ModelCall call{request, dataStore(), parameters.value(0).toInt(), {}, false};
    // A missing model is answered before the body is looked at, so such a request gets noModel
    // even if its JSON is broken.
    if (!call.model)
        return RestHandlerKit::noModel();
    if (body != Body::Unread) {
        call.bodyIsObject = RestHandlerKit::parseObject(request, call.body);
        // With Read, a bad body only leaves bodyIsObject false. handleUpdateGuest relies on that:
        // it answers 404 for an unknown guest first and invalidBody after it.
        if (body == Body::Required && !call.bodyIsObject)
            return RestHandlerKit::invalidBody();
    }
    return (this->*handler)(call);
}

ApiResponse RestApiServer::runRoute(Id id, const ApiRequest &request, const QStringList &parameters)
{
    // The lambda has the same name as the member function, so this-> is needed to reach the
    // member. It captures by reference and must not outlive this call.
    const auto onModel = [&](ModelHandler handler, Body body = Body::Unread) {
        return this->onModel(handler, request, parameters, body);
    };
    switch (id) {
    case Id::Health: return handleHealth(request);
    case Id::Info: return handleInfo(request);
    case Id::Metrics: return handleMetrics(request);
    case Id::OpenApiJson:
    case Id::OpenApi: return handleOpenApi(request);
    case Id::ListBookings: return onModel(&RestApiServer::handleListBookings);
    case Id::CreateBooking: return onModel(&RestApiServer::handleCreateBooking, Body::Required);
    case Id::BulkBookings: return onModel(&RestApiServer::handleBulkBookings, Body::Required);
    // The POST and GET paths, async or not, share one handler, and a body sent with the POST is
    // not parsed here.
    case Id::ExportBookingsAsyncPost:
    case Id::ExportBookingsAsyncGet:
    case Id::ExportBookingsPost:
    case Id::ExportBookingsGet: return onModel(&RestApiServer::handleCreateBookingExport);
    case Id::GetBooking: return onModel(&RestApiServer::handleGetBooking);
    case Id::UpdateBooking: return onModel(&RestApiServer::handleUpdateBooking, Body::Read);
    case Id::DeleteBooking: return onModel(&RestApiServer::handleDeleteBooking);
    case Id::ListGuests: return onModel(&RestApiServer::handleListGuests);
    case Id::CreateGuest: return onModel(&RestApiServer::handleCreateGuest, Body::Required);
    case Id::ExportGuestsCsv: return onModel(&RestApiServer::handleExportGuestsCsv);
    case Id::ExportGuestsAsyncPost:
    case Id::ExportGuestsAsyncGet:
    case Id::ExportGuestsPost:
    case Id::ExportGuestsGet: return onModel(&RestApiServer::handleCreateGuestExport);
    case Id::GetGuest: return onModel(&RestApiServer::handleGetGuest);
    case Id::UpdateGuest: return onModel(&RestApiServer::handleUpdateGuest, Body::Read);
    case Id::DeleteGuest: return onModel(&RestApiServer::handleDeleteGuest);
    case Id::MergeGuests: return onModel(&RestApiServer::handleMergeGuests, Body::Read);
    case Id::ExportDownload: return onModel(&RestApiServer::handleExportDownload);
    case Id::ExportStatus: return onModel(&RestApiServer::handleExportStatus);
    case Id::ListRooms: return onModel(&RestApiServer::handleListRooms);
    case Id::RoomBookings: return onModel(&RestApiServer::handleRoomBookings);
    case Id::GetRoom: return onModel(&RestApiServer::handleGetRoom);
    case Id::ListInvoices: return onModel(&RestApiServer::handleListInvoices);
    case Id::GetInvoice: return onModel(&RestApiServer::handleGetInvoice);
    case Id::InvoicePdf: return onModel(&RestApiServer::handleInvoicePdf);
    case Id::InvoicePayment: return onModel(&RestApiServer::handleInvoicePayment, Body::Read);
    case Id::InvoiceReminder: return onModel(&RestApiServer::handleInvoiceReminder, Body::Read);
    case Id::CreateReport: return onModel(&RestApiServer::handleCreateReport, Body::Required);
    case Id::ReportJobStatus: return onModel(&RestApiServer::handleReportJobStatus);
    case Id::ReportDownload: return handleReportDownload(request);
    case Id::ListWebhooks: return handleListWebhooks(request);
    case Id::CreateWebhook: return handleCreateWebhook(request);
    case Id::DeleteWebhook: return handleDeleteWebhook(request);
    case Id::MobileDashboard: return onModel(&RestApiServer::handleMobileDashboard);
    case Id::MobileCalendar: return onModel(&RestApiServer::handleMobileCalendar);
    case Id::Sync: return onModel(&RestApiServer::handleSync, Body::Required);
    case Id::PushRegister: return handlePushRegister(request);
    case Id::PushUnregister: return handlePushUnregister(request);
    case Id::PushDevices: return handlePushDevices(request);
    case Id::GuestPhotoUpload: return onModel(&RestApiServer::handleGuestPhotoUpload);
    case Id::StripeIntent: return onModel(&RestApiServer::handleStripeCreatePaymentIntent);
    case Id::StripeWebhook: return handleStripeWebhook(request);
    case Id::StripeRefund: return handleStripeRefund(request);
    case Id::PayPalOrder: return handlePayPalCreateOrder(request);
    case Id::PayPalCapture: return handlePayPalCaptureOrder(request);
    case Id::PayPalWebhook: return handlePayPalWebhook(request);
    case Id::PayPalRefund: return handlePayPalRefund(request);
    case Id::GuestPortalHint: return handleGuestBookingHint(request, parameters.value(0).toInt());
    case Id::GuestPortalAccess:
        return handleGuestBookingAccess(request, parameters.value(0).toInt(), parameters.value(1));
    case Id::MobilePage: return handleMobilePage(request);
    case Id::V1Health: return handleV1Health(request);
    case Id::V1ListBookings: return onModel(&RestApiServer::handleV1ListBookings);
    case Id::V1GetBooking: return onModel(&RestApiServer::handleV1GetBooking);
    case Id::V1ListGuests: return onModel(&RestApiServer::handleV1ListGuests);
    case Id::V1GetGuest: return onModel(&RestApiServer::handleV1GetGuest);
    // Both versions list the rooms alike.
    case Id::V1ListRooms: return onModel(&RestApiServer::handleListRooms);
    case Id::V1RoomBookings: return onModel(&RestApiServer::handleV1RoomBookings);
    case Id::V1GetRoom: return onModel(&RestApiServer::handleV1GetRoom);
    }
    // The switch has no default label, so a compiler that checks enum switches can report an Id
    // without a case. An Id that still matches none ends here with 501.
    return ApiEnvelope::errorResponse(501, QStringLiteral("Not Implemented"));
}

// The scope comes before everything the operation checks; the PayPal
// routes have always named the refusal without the prefix.
ApiResponse RestApiServer::dispatch(const ApiRequest &request, const QString &requestId,
                                    const ApiRoutes::Match &found)
{
    // route is null when nothing matched, and the match then supplies status and error. This test
    // has to stay first, since the steps below dereference route.
    if (!found.route)
        return ApiEnvelope::errorResponse(found.status, found.error, requestId);
    // The access can depend on the request as well as on the route. An empty scope means none is
    // asked for, and hasScope is then not consulted.
    const QString scope = ApiRoutes::scopeOf(ApiRoutes::accessFor(*found.route, request));
    if (!scope.isEmpty() && !hasScope(request, scope)) {
        const Id id = found.route->id;
        const bool payPal = id == Id::PayPalOrder || id == Id::PayPalCapture || id == Id::PayPalRefund;
        return ApiEnvelope::errorResponse(403, payPal ? QStringLiteral("insufficient_scope")
                                                      : QStringLiteral("Forbidden - insufficient_scope"));
    }
    // The model refuses a write the person at the desk may not make; asking
    // first answers 403 with the reason instead of a failed write. The gate
    // reads the desk's session, so it is asked on the model's thread.
    const ModelChange::Kind records = changedRecords(found.route->id);
    // Null for a route the gate does not judge, and also when there is no model. In the second
    // case the gate is skipped and onModel gives the noModel answer, since each route named in
    // changedRecords runs through it.
    const std::shared_ptr<DataStore> model = records != ModelChange::All ? dataStore() : nullptr;
    if (model) {
        // The lambda holds its own shared pointer, which keeps the model alive until the owner
        // thread has answered.
        const ApiResponse gate = runOnOwnerThread([model, records] {
            const QString why = EditGate::refusalForWrite(model.get(), records);
            // An empty reason means the write is allowed and gives a default ApiResponse. The test
            // below takes 200 as leave to go on, so the default status has to be 200.
            return why.isEmpty() ? ApiResponse{}
                                 : ApiEnvelope::errorResponse(403, QStringLiteral("Forbidden - ") + why);
        });
        if (gate.statusCode != 200)
            return gate;
    }
    // The handler's own checks, such as for an unknown record, come after scope and gate, so a
    // caller refused above does not learn from them whether a record exists.
    return runRoute(found.route->id, request, found.parameters);
}
