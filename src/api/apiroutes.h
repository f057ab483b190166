#pragma once

#include "api/apimessage.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The one table of the REST routes: method, path, who may call, the body
// and answer they take and give. The dispatcher finds and guards routes
// through it, the OpenAPI document and "/info" are written from it, and
// the links of the answers are filled in from its paths.
namespace ApiRoutes {

// Who may call a route. Read, Write and Admin are the token scopes; an
// API-key client holds all three.
enum class Access { Public, Authenticated, Read, Write, Admin, ProviderSignature };

enum class Id {
    Health, Info, Metrics, OpenApiJson, OpenApi,
    ListBookings, CreateBooking, BulkBookings,
    ExportBookingsAsyncPost, ExportBookingsAsyncGet, ExportBookingsPost, ExportBookingsGet,
    GetBooking, UpdateBooking, DeleteBooking,
    ListGuests, CreateGuest, ExportGuestsCsv,
    ExportGuestsAsyncPost, ExportGuestsAsyncGet, ExportGuestsPost, ExportGuestsGet,
    GetGuest, UpdateGuest, DeleteGuest, MergeGuests,
    ExportDownload, ExportStatus,
    ListRooms, RoomBookings, GetRoom,
    ListInvoices, GetInvoice, InvoicePdf, InvoicePayment, InvoiceReminder,
    CreateReport, ReportJobStatus, ReportDownload,
    ListWebhooks, CreateWebhook, DeleteWebhook,
    MobileDashboard, MobileCalendar,
    Sync, PushRegister, PushUnregister, PushDevices, GuestPhotoUpload,
    StripeIntent, StripeWebhook, StripeRefund,
    PayPalOrder, PayPalCapture, PayPalWebhook, PayPalRefund,
    GuestPortalHint, GuestPortalAccess,
    MobilePage,
    V1Health, V1ListBookings, V1GetBooking, V1ListGuests, V1GetGuest, V1ListRooms, V1RoomBookings, V1GetRoom,
};

// Where a route's path starts: under "/api/v2" (also answered without the
// prefix), under "/api/v1", or at the root of the server.
enum class Base { V2, V1, Root };

struct Route
{
    Id id;
    Base base;
    const char *method;  // upper case
    const char *path;    // template below the base; "{id}" a record id > 0,
                         // "{jobId}" a job id, "{bookingId}" a signed number,
                         // "{code}" the rest of the path
    Access access;
    const char *summary;
    const char *tag;
    const char *body;    // schema name of the request body, or nullptr
    const char *answer;  // schema name of the 200/201/202 answer
    int success;         // its status
    // A wrong method on this path is refused as a bad id (400), not 405.
    bool wrongMethodIsBadId = false;
};

const QList<Route> &all();
const Route &route(Id id);

// "read", "write", "admin", "authenticated", "public" or "provider signature".
QString accessName(Access access);
// The scope a token needs; empty for the other kinds.
QString scopeOf(Access access);
// The full path as a client writes it, "/api/v2/bookings/{id}".
QString fullPath(const Route &route);

// What the dispatcher makes of a method and path.
struct Match
{
    const Route *route = nullptr; // set when method and path fit
    QStringList parameters;       // the template's values, in order
    int status = 404;             // the refusal otherwise
    QString error = QStringLiteral("Not Found");
};
// path: the request's path without query; it may carry "/api/v1" or
// "/api/v2" and one trailing "/".
Match match(const QString &method, const QString &path);

// A route's path with its parameters filled in, under its base
// ("/api/v2/guests/12"); absolute with the loopback address and port.
QString path(Id id, const QStringList &parameters = {});
QString link(Id id, const QStringList &parameters, quint16 port);

// The "_links" of the representations, each to a route of the table:
// a booking to itself, its guest and room (when they exist) and its
// invoices; a guest to itself and (withMerge) its merge; a room to itself
// and its bookings; an invoice to itself, its PDF, payment and reminder.
QJsonObject withBookingLinks(const QJsonObject &booking, quint16 port);
QJsonObject withGuestLinks(const QJsonObject &guest, quint16 port, bool withMerge);
QJsonObject withRoomLinks(const QJsonObject &room, quint16 port);
QJsonObject withInvoiceLinks(const QJsonObject &invoice, quint16 port);
// The booking's invoices: the invoice list filtered by the booking.
QString bookingInvoicesLink(int bookingId, quint16 port);

// Bulk deletes and cancellations need admin beyond the route's write.
Access accessFor(const Route &route, const ApiRequest &request);

} // namespace ApiRoutes
