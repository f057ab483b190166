#include "api/restapiserver.h"

#include "api/apienvelope.h"
#include "api/apiroutes.h"

using ApiRoutes::Id;

ApiResponse RestApiServer::runRoute(Id id, const ApiRequest &request, const QStringList &parameters)
{
    switch (id) {
    case Id::Health: return handleHealth(request);
    case Id::Info: return handleInfo(request);
    case Id::Metrics: return handleMetrics(request);
    case Id::OpenApiJson:
    case Id::OpenApi: return handleOpenApi(request);
    case Id::ListBookings: return handleListBookings(request);
    case Id::CreateBooking: return handleCreateBooking(request);
    case Id::BulkBookings: return handleBulkBookings(request);
    case Id::ExportBookingsAsyncPost:
    case Id::ExportBookingsAsyncGet:
    case Id::ExportBookingsPost:
    case Id::ExportBookingsGet: return handleCreateBookingExport(request);
    case Id::GetBooking: return handleGetBooking(request);
    case Id::UpdateBooking: return handleUpdateBooking(request);
    case Id::DeleteBooking: return handleDeleteBooking(request);
    case Id::ListGuests: return handleListGuests(request);
    case Id::CreateGuest: return handleCreateGuest(request);
    case Id::ExportGuestsCsv: return handleExportGuestsCsv(request);
    case Id::ExportGuestsAsyncPost:
    case Id::ExportGuestsAsyncGet:
    case Id::ExportGuestsPost:
    case Id::ExportGuestsGet: return handleCreateGuestExport(request);
    case Id::GetGuest: return handleGetGuest(request);
    case Id::UpdateGuest: return handleUpdateGuest(request);
    case Id::DeleteGuest: return handleDeleteGuest(request);
    case Id::MergeGuests: return handleMergeGuests(request);
    case Id::ExportDownload: return handleExportDownload(request);
    case Id::ExportStatus: return handleExportStatus(request);
    case Id::ListRooms: return handleListRooms(request);
    case Id::RoomBookings: return handleRoomBookings(request);
    case Id::GetRoom: return handleGetRoom(request);
    case Id::ListInvoices: return handleListInvoices(request);
    case Id::GetInvoice: return handleGetInvoice(request);
    case Id::InvoicePdf: return handleInvoicePdf(request);
    case Id::InvoicePayment: return handleInvoicePayment(request);
    case Id::InvoiceReminder: return handleInvoiceReminder(request);
    case Id::CreateReport: return handleCreateReport(request);
    case Id::ReportJobStatus: return handleReportJobStatus(request);
    case Id::ReportDownload: return handleReportDownload(request);
    case Id::ListWebhooks: return handleListWebhooks(request);
    case Id::CreateWebhook: return handleCreateWebhook(request);
    case Id::DeleteWebhook: return handleDeleteWebhook(request);
    case Id::MobileDashboard: return handleMobileDashboard(request);
    case Id::MobileCalendar: return handleMobileCalendar(request);
    case Id::Sync:
        if (!dataStore())
            return ApiEnvelope::errorResponse(500, QStringLiteral("DataStore not available"));
        return handleSync(request);
    case Id::PushRegister: return handlePushRegister(request);
    case Id::PushUnregister: return handlePushUnregister(request);
    case Id::PushDevices: return handlePushDevices(request);
    case Id::GuestPhotoUpload: return handleGuestPhotoUpload(request);
    case Id::StripeIntent: return handleStripeCreatePaymentIntent(request);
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
    case Id::V1ListBookings: return handleV1ListBookings(request);
    case Id::V1GetBooking: return handleV1GetBooking(request);
    case Id::V1ListGuests: return handleV1ListGuests(request);
    case Id::V1GetGuest: return handleV1GetGuest(request);
    case Id::V1ListRooms: return handleV1ListRooms(request);
    case Id::V1RoomBookings: return handleV1RoomBookings(request);
    case Id::V1GetRoom: return handleV1GetRoom(request);
    }
    return ApiEnvelope::errorResponse(501, QStringLiteral("Not Implemented"));
}

// The scope comes before everything the operation checks; the PayPal
// routes have always named the refusal without the prefix.
ApiResponse RestApiServer::dispatch(const ApiRequest &request, const QString &requestId,
                                    const ApiRoutes::Match &found)
{
    if (!found.route)
        return ApiEnvelope::errorResponse(found.status, found.error, requestId);
    const QString scope = ApiRoutes::scopeOf(ApiRoutes::accessFor(*found.route, request));
    if (!scope.isEmpty() && !hasScope(request, scope)) {
        const Id id = found.route->id;
        const bool payPal = id == Id::PayPalOrder || id == Id::PayPalCapture || id == Id::PayPalRefund;
        return ApiEnvelope::errorResponse(403, payPal ? QStringLiteral("insufficient_scope")
                                                      : QStringLiteral("Forbidden - insufficient_scope"));
    }
    return runRoute(found.route->id, request, found.parameters);
}
