/*
 * Finds the route for a method and path in one fixed table, and builds the links in answers from
 * that same table, so both follow a changed path. match() strips the version prefix and walks the
 * rows, while fits() compares segments and collects placeholder values; what fits no row gets a
 * specific refusal or the default Match. path() and link() go the other way, from an Id to a URL,
 * and the with...Links() functions add such URLs to records. accessFor() names the right a request
 * needs but does not check the caller.
 */
#include "api/apiroutes.h"

#include "api/apiauthenticator.h"
#include "api/apienvelope.h"
#include "api/resthandlerkit.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace ApiRoutes {

namespace {

using A = Access;

// Tried in this order; the first route whose path fits decides.
const QList<Route> &table()
{
    // Built once on the first call and not changed afterwards, so the pointers and references that
    // match() and route() hand out stay valid. Fixed segments such as "export" cannot be taken for
    // an "{id}", because recordId() accepts digits alone.
    static const QList<Route> routes{
        {Id::Health, Base::V2, "GET", "/health", A::Authenticated, "Health check", "System", nullptr, "Health", 200},
        {Id::Info, Base::V2, "GET", "/info", A::Authenticated, "API-Metadaten", "System", nullptr, "Info", 200},
        {Id::Metrics, Base::V2, "GET", "/metrics", A::Authenticated, "Prometheus-Metriken", "System", nullptr, "Metrics", 200},
        {Id::OpenApiJson, Base::V2, "GET", "/openapi.json", A::Authenticated, "Dieses OpenAPI-Dokument", "System", nullptr, "OpenApi", 200},
        {Id::OpenApi, Base::V2, "GET", "/openapi", A::Authenticated, "Dieses OpenAPI-Dokument", "System", nullptr, "OpenApi", 200},

        {Id::ListBookings, Base::V2, "GET", "/bookings", A::Read, "Liste aller Buchungen", "Bookings", nullptr, "BookingPage", 200},
        {Id::CreateBooking, Base::V2, "POST", "/bookings", A::Write, "Neue Buchung anlegen", "Bookings", "BookingInput", "Booking", 201},
        {Id::BulkBookings, Base::V2, "POST", "/bookings/bulk", A::Write,
         "Bulk-Operationen auf Buchungen (delete und cancel: admin)", "Bookings", "BulkRequest", "BulkResult", 200},
        {Id::ExportBookingsAsyncPost, Base::V2, "POST", "/bookings/export/async", A::Read, "Buchungsexport starten", "Exports", nullptr, "Job", 202},
        {Id::ExportBookingsAsyncGet, Base::V2, "GET", "/bookings/export/async", A::Read, "Buchungsexport starten", "Exports", nullptr, "Job", 202},
        {Id::ExportBookingsPost, Base::V2, "POST", "/bookings/export", A::Read, "Buchungsexport starten", "Exports", nullptr, "Job", 202},
        {Id::ExportBookingsGet, Base::V2, "GET", "/bookings/export", A::Read, "Buchungsexport starten", "Exports", nullptr, "Job", 202},
        {Id::GetBooking, Base::V2, "GET", "/bookings/{id}", A::Read, "Buchungs-Details", "Bookings", nullptr, "Booking", 200},
        {Id::UpdateBooking, Base::V2, "PUT", "/bookings/{id}", A::Write, "Buchung aktualisieren", "Bookings", "BookingChange", "Booking", 200},
        {Id::DeleteBooking, Base::V2, "DELETE", "/bookings/{id}", A::Admin, "Buchung stornieren oder löschen", "Bookings", nullptr, "Result", 200},

        {Id::ListGuests, Base::V2, "GET", "/guests", A::Read, "Liste aller Gäste", "Guests", nullptr, "GuestPage", 200},
        {Id::CreateGuest, Base::V2, "POST", "/guests", A::Write, "Neuen Gast anlegen", "Guests", "GuestInput", "Guest", 201},
        {Id::ExportGuestsCsv, Base::V2, "GET", "/guests/export/csv", A::Read, "Gäste als CSV exportieren", "Guests", nullptr, "Csv", 200},
        {Id::ExportGuestsAsyncPost, Base::V2, "POST", "/guests/export/async", A::Read, "Gästeexport starten", "Exports", nullptr, "Job", 202},
        {Id::ExportGuestsAsyncGet, Base::V2, "GET", "/guests/export/async", A::Read, "Gästeexport starten", "Exports", nullptr, "Job", 202},
        {Id::ExportGuestsPost, Base::V2, "POST", "/guests/export", A::Read, "Gästeexport starten", "Exports", nullptr, "Job", 202},
        {Id::ExportGuestsGet, Base::V2, "GET", "/guests/export", A::Read, "Gästeexport starten", "Exports", nullptr, "Job", 202},
        {Id::GetGuest, Base::V2, "GET", "/guests/{id}", A::Read, "Gast-Details", "Guests", nullptr, "Guest", 200},
        {Id::UpdateGuest, Base::V2, "PUT", "/guests/{id}", A::Write, "Gast aktualisieren", "Guests", "GuestInput", "Guest", 200},
        {Id::DeleteGuest, Base::V2, "DELETE", "/guests/{id}", A::Admin, "Gast löschen", "Guests", nullptr, "Result", 200},
        {Id::MergeGuests, Base::V2, "POST", "/guests/{id}/merge", A::Write, "Gäste zusammenführen (Deduplizierung)", "Guests",
         "MergeRequest", "Result", 200, true},

        {Id::ExportDownload, Base::V2, "GET", "/exports/{jobId}/download", A::Read, "Export herunterladen", "Exports", nullptr, "File", 200},
        {Id::ExportStatus, Base::V2, "GET", "/exports/{jobId}", A::Read, "Export-Status", "Exports", nullptr, "Job", 200},

        {Id::ListRooms, Base::V2, "GET", "/rooms", A::Read, "Liste aller Zimmer", "Rooms", nullptr, "RoomList", 200},
        {Id::RoomBookings, Base::V2, "GET", "/rooms/{id}/bookings", A::Read, "Buchungen für ein Zimmer", "Rooms", nullptr, "BookingList", 200, true},
        {Id::GetRoom, Base::V2, "GET", "/rooms/{id}", A::Read, "Zimmer-Details", "Rooms", nullptr, "Room", 200},

        {Id::ListInvoices, Base::V2, "GET", "/invoices", A::Read, "Liste aller Rechnungen", "Invoices", nullptr, "InvoicePage", 200},
        {Id::GetInvoice, Base::V2, "GET", "/invoices/{id}", A::Read, "Rechnungs-Details", "Invoices", nullptr, "Invoice", 200},
        {Id::InvoicePdf, Base::V2, "GET", "/invoices/{id}/pdf", A::Read, "Rechnung als PDF (base64-codiert)", "Invoices", nullptr, "InvoicePdf", 200, true},
        {Id::InvoicePayment, Base::V2, "POST", "/invoices/{id}/payment", A::Write, "Zahlung auf Rechnung buchen", "Invoices",
         "PaymentRequest", "Result", 200, true},
        {Id::InvoiceReminder, Base::V2, "POST", "/invoices/{id}/reminder", A::Write, "Mahnung erstellen", "Invoices",
         "ReminderRequest", "Result", 200, true},

        {Id::CreateReport, Base::V2, "POST", "/reports", A::Write, "Report-Job starten", "Reports", "ReportRequest", "Job", 202},
        {Id::ReportJobStatus, Base::V2, "GET", "/reports/jobs/{jobId}", A::Read, "Report-Job-Status", "Reports", nullptr, "Job", 200},
        {Id::ReportDownload, Base::V2, "GET", "/reports/download/{jobId}", A::Read, "Report herunterladen", "Reports", nullptr, "File", 200},

        {Id::ListWebhooks, Base::V2, "GET", "/webhooks", A::Read, "Liste registrierter Webhooks", "Webhooks", nullptr, "WebhookList", 200},
        // Subscribers receive every booking and guest: an administrator's call.
        {Id::CreateWebhook, Base::V2, "POST", "/webhooks", A::Admin, "Webhook registrieren", "Webhooks", "WebhookInput", "Webhook", 201},
        {Id::DeleteWebhook, Base::V2, "DELETE", "/webhooks/{id}", A::Admin, "Webhook löschen", "Webhooks", nullptr, "Result", 200, true},

        {Id::MobileDashboard, Base::V2, "GET", "/mobile/dashboard", A::Read, "Kennzahlen für das Mobilgerät", "Mobile", nullptr, "Result", 200},
        {Id::MobileCalendar, Base::V2, "GET", "/mobile/calendar", A::Read, "Belegungskalender für das Mobilgerät", "Mobile", nullptr, "Result", 200},
        // Delta sync hands out invoices, so it is a read like the others.
        {Id::Sync, Base::V2, "POST", "/sync", A::Read, "Änderungen seit dem letzten Abgleich", "Sync", "SyncRequest", "Result", 200},
        {Id::PushRegister, Base::V2, "POST", "/push/register", A::Write, "Push-Gerät registrieren", "Sync", "PushDevice", "Result", 200},
        {Id::PushUnregister, Base::V2, "POST", "/push/unregister", A::Write, "Push-Gerät abmelden", "Sync", "PushToken", "Result", 200},
        {Id::PushDevices, Base::V2, "GET", "/push/devices", A::Read, "Registrierte Push-Geräte", "Sync", nullptr, "Result", 200},
        {Id::GuestPhotoUpload, Base::V2, "POST", "/uploads/guest-photos", A::Write, "Gastfoto hochladen", "Sync", "PhotoUpload", "Result", 201},

        {Id::StripeIntent, Base::V2, "POST", "/payments/stripe/intent", A::Write, "Stripe-Zahlung vorbereiten", "Payments", "InvoiceRef", "Result", 200},
        {Id::StripeWebhook, Base::V2, "POST", "/payments/stripe/webhook", A::ProviderSignature, "Ereignis von Stripe", "Payments", "ProviderEvent", "Result", 200},
        {Id::StripeRefund, Base::V2, "POST", "/payments/stripe/refund", A::Write, "Stripe-Zahlung erstatten", "Payments", "StripeRefund", "Result", 200},
        {Id::PayPalOrder, Base::V2, "POST", "/payments/paypal/order", A::Write, "PayPal-Bestellung anlegen", "Payments", "InvoiceRef", "Result", 200},
        {Id::PayPalCapture, Base::V2, "POST", "/payments/paypal/capture", A::Write, "PayPal-Zahlung einziehen", "Payments", "PayPalCapture", "Result", 200},
        {Id::PayPalWebhook, Base::V2, "POST", "/payments/paypal/webhook", A::ProviderSignature, "Ereignis von PayPal", "Payments", "ProviderEvent", "Result", 200},
        {Id::PayPalRefund, Base::V2, "POST", "/payments/paypal/refund", A::Write, "PayPal-Zahlung erstatten", "Payments", "PayPalRefund", "Result", 200},

        {Id::GuestPortalHint, Base::V2, "GET", "/guest/booking/{bookingId}", A::Read, "Gästeportal: Hinweis zum Zugangscode", "Portal", nullptr, "Result", 200},
        {Id::GuestPortalAccess, Base::V2, "GET", "/guest/booking/{bookingId}/{code}", A::Read, "Gästeportal: Buchung mit Zugangscode", "Portal", nullptr, "Result", 200},

        {Id::MobilePage, Base::Root, "GET", "/mobile", A::Authenticated, "Mobile Übersichtsseite", "Mobile", nullptr, "Html", 200},

        {Id::V1Health, Base::V1, "GET", "/health", A::Authenticated, "Health check (v1)", "Version 1", nullptr, "Health", 200},
        {Id::V1ListBookings, Base::V1, "GET", "/bookings", A::Read, "Buchungen (v1)", "Version 1", nullptr, "BookingList", 200},
        {Id::V1GetBooking, Base::V1, "GET", "/bookings/{id}", A::Read, "Buchung (v1)", "Version 1", nullptr, "Booking", 200},
        {Id::V1ListGuests, Base::V1, "GET", "/guests", A::Read, "Gäste (v1)", "Version 1", nullptr, "GuestList", 200},
        {Id::V1GetGuest, Base::V1, "GET", "/guests/{id}", A::Read, "Gast (v1)", "Version 1", nullptr, "Guest", 200},
        {Id::V1ListRooms, Base::V1, "GET", "/rooms", A::Read, "Zimmer (v1)", "Version 1", nullptr, "RoomList", 200},
        {Id::V1RoomBookings, Base::V1, "GET", "/rooms/{id}/bookings", A::Read, "Buchungen eines Zimmers (v1)", "Version 1", nullptr, "BookingList", 200},
        {Id::V1GetRoom, Base::V1, "GET", "/rooms/{id}", A::Read, "Zimmer (v1)", "Version 1", nullptr, "Room", 200},
    };
    return routes;
}

// Paths below these prefixes that fit no route are refused as bad ids.
struct IdRefusal
{
    Base base;
    // Compared with the path after its version prefix is gone. The closing slash keeps the bare
    // collection out: "/bookings" does not match "/bookings/".
    const char *prefix;
    const char *error;
};

// Within one base no prefix begins another, so the order of the entries does not matter.
const IdRefusal idRefusals[] = {
    {Base::V2, "/bookings/", "Invalid booking ID"}, {Base::V2, "/guests/", "Invalid guest ID"},
    {Base::V2, "/rooms/", "Invalid room ID"},       {Base::V2, "/invoices/", "Invalid invoice ID"},
    {Base::V2, "/webhooks/", "Invalid webhook ID"}, {Base::V2, "/guest/booking/", "Invalid booking id"},
    {Base::V1, "/bookings/", "Invalid booking ID"}, {Base::V1, "/guests/", "Invalid guest ID"},
    {Base::V1, "/rooms/", "Invalid room ID"},
};

// Null means that no prefix applies and the caller has to answer otherwise. The pointer leads into
// the constant array and needs no freeing.
const IdRefusal *idRefusalFor(Base base, const QString &path)
{
    for (const IdRefusal &refusal : idRefusals)
        if (refusal.base == base && path.startsWith(QLatin1String(refusal.prefix)))
            return &refusal;
    return nullptr;
}

// A record id is a plain decimal number above 0.
bool recordId(const QString &segment)
{
    // Nine digits reach 999999999 at most, which fits a 32-bit int, so toInt() below cannot
    // overflow.
    if (segment.isEmpty() || segment.size() > 9)
        return false;
    // Checked by hand because toInt() would also take a sign or surrounding blanks, and
    // QChar::isDigit() the digits of other scripts.
    for (const QChar c : segment)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // Refuses "0" and "000"; leading zeros are otherwise allowed, so "007" passes as 7.
    return segment.toInt() > 0;
}

bool parameterFits(const QString &name, const QString &value)
{
    if (name == QLatin1String("id"))
        return recordId(value);
    // Looser than "id": "0" and "-5" pass here and reach the operation, which must cope with them.
    if (name == QLatin1String("bookingId")) {
        static const QRegularExpression decimal(QStringLiteral("^-?[0-9]{1,9}$"));
        return decimal.match(value).hasMatch();
    }
    // Other placeholders, such as "jobId" and "code", take any text that is not empty.
    return !value.isEmpty();
}

// Fills parameters when the path fits the template; a "{code}" at the end
// takes the rest of the path, slashes included.
bool fits(const QString &pattern, const QString &path, QStringList *parameters, bool *badValue)
{
    // The leading slash gives both lists an empty first segment, which compares equal:
    // "/guests/12" becomes "", "guests", "12".
    const QStringList want = pattern.split(QLatin1Char('/'));
    const QStringList have = path.split(QLatin1Char('/'));
    QStringList values;
    for (int i = 0; i < want.size(); ++i) {
        // The path is shorter than the template, as "/guests" is against "/guests/{id}".
        if (i >= have.size())
            return false;
        const QString &w = want.at(i);
        if (!w.startsWith(QLatin1Char('{'))) {
            if (w != have.at(i))
                return false;
            continue;
        }
        // Cuts off the braces: "{id}" has 4 characters, and the 2 from position 1 are "id".
        const QString name = w.mid(1, w.size() - 2);
        // For "/guest/booking/12/ab/cd" the values become "12" and "ab/cd", since the code takes
        // all segments from its own position on.
        const QString value = name == QLatin1String("code") && i == want.size() - 1
                                  ? QStringList(have.mid(i)).join(QLatin1Char('/'))
                                  : have.at(i);
        if (!parameterFits(name, value)) {
            *badValue = true;
            return false;
        }
        values << value;
        // Returns before the length check below, which would refuse a code containing slashes. A
        // template must therefore have nothing after "{code}".
        if (name == QLatin1String("code")) {
            *parameters = values;
            return true;
        }
    }
    // The path is longer than the template, as "/guests/12/merge" is against "/guests/{id}". The
    // caller's list is filled only on success, so a failed attempt leaves no values behind.
    if (want.size() != have.size())
        return false;
    *parameters = values;
    return true;
}

QString basePrefix(Base base)
{
    switch (base) {
    case Base::V2:
        return QStringLiteral("/api/v2");
    case Base::V1:
        return QStringLiteral("/api/v1");
    // Root leaves the switch for the empty prefix below, so its template is the whole path.
    case Base::Root:
        break;
    }
    return QString();
}

} // namespace

const QList<Route> &all()
{
    return table();
}

const Route &route(Id id)
{
    for (const Route &r : table())
        if (r.id == id)
            return r;
    // Reached only by an Id that has no row, which the compiler may assume not to happen. A new Id
    // therefore needs its row in the table before it is passed to route(), path() or link().
    Q_UNREACHABLE();
    return table().first();
}

QString accessName(Access access)
{
    switch (access) {
    case Access::Public:
        return QStringLiteral("public");
    case Access::Authenticated:
        return QStringLiteral("authenticated");
    case Access::Read:
        return QStringLiteral("read");
    case Access::Write:
        return QStringLiteral("write");
    case Access::Admin:
        return QStringLiteral("admin");
    case Access::ProviderSignature:
        return QStringLiteral("provider signature");
    }
    return QString();
}

// Empty for access kinds that are not tied to a scope. Test for that before calling
// ApiAuthenticator::hasScope(): for a client with an access token it returns false on a scope it
// does not know. The three names returned here are the ones it compares with, so they must change
// together.
QString scopeOf(Access access)
{
    switch (access) {
    case Access::Read:
    case Access::Write:
    case Access::Admin:
        return accessName(access);
    default:
        return QString();
    }
}

// Placeholders stay in the text, as in "/api/v2/guests/{id}"; path() is the one that fills them.
QString fullPath(const Route &route)
{
    return basePrefix(route.base) + QString::fromUtf8(route.path);
}

// A hit carries status 200, the table row and the placeholder values in template order. Refusals
// carry a null route with 400 or 405 and a text. requestPath must come without its query, because
// the last segment is compared whole.
Match match(const QString &method, const QString &requestPath)
{
    QString unstripped = requestPath;
    // One closing slash is forgiven, so "/guests/" lists guests. With two, "/guests/" remains,
    // fits no row and ends as "Invalid guest ID".
    if (unstripped.endsWith(QLatin1Char('/')))
        unstripped.chop(1);
    // A path without a version prefix counts as version 2: "/guests/5" and "/api/v2/guests/5"
    // reach the same row.
    Base base = Base::V2;
    QString path = unstripped;
    if (unstripped.startsWith(QLatin1String("/api/v1/"))) {
        base = Base::V1;
        // Keeps the slash after the version, because the templates begin with one.
        path = unstripped.mid(7);
    } else if (unstripped.startsWith(QLatin1String("/api/v2/"))) {
        path = unstripped.mid(7);
    }

    Match result;
    bool pathFits = false;
    bool badValue = false; // only the refusals below tell bad values apart
    const Route *refusingRoute = nullptr;
    for (const Route &r : table()) {
        // The mobile page answers only at the root, never under a prefix.
        const bool root = r.base == Base::Root;
        // Rows of the other version are passed over, while root rows are tried for both and
        // compared with the unstripped path.
        if (root ? false : r.base != base)
            continue;
        QStringList values;
        if (!fits(QString::fromUtf8(r.path), root ? unstripped : path, &values, &badValue))
            continue;
        // The comparison is exact, so the method must arrive in upper case. On a different method
        // the search goes on, because a later row may have the same path: DELETE "/bookings/7"
        // first passes the GET and PUT rows.
        if (method == QLatin1String(r.method)) {
            result.route = &r;
            result.parameters = values;
            result.status = 200;
            result.error.clear();
            return result;
        }
        // Keeps the first row whose path fits; its flag decides below how a wrong method is
        // answered.
        if (!pathFits)
            refusingRoute = &r;
        pathFits = true;
    }
    // refusingRoute is set whenever pathFits is, so it can be used here without a null check.
    if (pathFits) {
        // For rows with this flag a wrong method is answered like a bad id, with 400 in place of
        // 405, provided that a prefix in idRefusals covers the path.
        if (refusingRoute->wrongMethodIsBadId) {
            if (const IdRefusal *refusal = idRefusalFor(base, path))
                return {nullptr, {}, 400, QString::fromUtf8(refusal->error)};
        }
        return {nullptr, {}, 405, QStringLiteral("Method Not Allowed")};
    }
    // "/exports" has no row of its own, so without this case it would fall through to the default
    // result.
    if (base == Base::V2 && path == QLatin1String("/exports"))
        return {nullptr, {}, 405, QStringLiteral("Method Not Allowed")};
    // Position 9 is just behind "/exports/". "/exports//download" leaves "/download", whose first
    // section is empty, so the job id is missing. A plain "/exports/" has lost its slash above and
    // is answered by the case before.
    if (base == Base::V2 && path.startsWith(QLatin1String("/exports/")) && path.mid(9).section('/', 0, 0).isEmpty())
        return {nullptr, {}, 400, QStringLiteral("Missing export job id")};
    // Comes after the table, so it catches whatever is left below these prefixes: "/bookings/abc"
    // as well as "/bookings/7/notes" gets "Invalid booking ID".
    if (const IdRefusal *refusal = idRefusalFor(base, path))
        return {nullptr, {}, 400, QString::fromUtf8(refusal->error)};
    Q_UNUSED(badValue);
    // Nothing has written to result on this way, so the caller gets Match with its default values.
    return result;
}

// Fills the placeholders from left to right, so the values must come in template order:
// GuestPortalAccess with "12" and "ab" gives "/api/v2/guest/booking/12/ab". Values go in as they
// are, without percent-encoding. With too few of them the remaining placeholders stay in the text.
QString path(Id id, const QStringList &parameters)
{
    const Route &r = route(id);
    QString text = QString::fromUtf8(r.path);
    for (const QString &value : parameters) {
        // Searches from the start each time, so a value must not contain a brace, or the next
        // round would take it for a placeholder.
        const int open = text.indexOf(QLatin1Char('{'));
        const int close = text.indexOf(QLatin1Char('}'), open);
        // Surplus values are ignored once no placeholder is left.
        if (open < 0 || close < 0)
            break;
        // In "/guests/{id}" the braces stand at 8 and 11, so 11 - 8 + 1 = 4 characters are
        // replaced.
        text.replace(open, close - open + 1, value);
    }
    return basePrefix(r.base) + text;
}

QString link(Id id, const QStringList &parameters, quint16 port)
{
    // The path is appended after arg() has run, so a percent sign in it is not taken for a place
    // marker.
    return QStringLiteral("http://127.0.0.1:%1").arg(port) + path(id, parameters);
}

namespace {

// Gives the id as text for use in a path, or an empty string if it is missing, not a number, below
// 1 or not whole: 12 gives "12", while 0 and 12.5 give nothing. The callers take empty as "no
// link".
QString idOf(const QJsonObject &object, const char *key = "id")
{
    const double value = object.value(QLatin1String(key)).toDouble(0);
    return value >= 1 && value == qint64(value) ? QString::number(qint64(value)) : QString();
}

QJsonObject withLinks(const QJsonObject &object, const QJsonObject &links)
{
    QJsonObject copy = object;
    // Replaces "_links" if the object has one already; the caller's object stays as it was.
    copy.insert(QStringLiteral("_links"), links);
    return copy;
}

} // namespace

// The filter is a query, which the route templates do not cover, so it is appended to the finished
// link: booking 12 ends in "/invoices?booking_id=12".
QString bookingInvoicesLink(int bookingId, quint16 port)
{
    return link(Id::ListInvoices, {}, port) + QStringLiteral("?booking_id=%1").arg(bookingId);
}

QJsonObject withBookingLinks(const QJsonObject &booking, quint16 port)
{
    const QString id = idOf(booking);
    // Without a usable id not even "self" can be built, so the record goes back without links. The
    // functions for guests, rooms and invoices do the same.
    if (id.isEmpty())
        return booking;
    QJsonObject links{{QStringLiteral("self"), link(Id::GetBooking, {id}, port)},
                      {QStringLiteral("invoices"), bookingInvoicesLink(id.toInt(), port)}};
    // Only to records that are there: a link must answer.
    const QString guest = idOf(booking.value(QStringLiteral("guest")).toObject());
    // A missing or null "guest" reads as an empty object and so yields an empty id; "room" below
    // works alike.
    if (!guest.isEmpty())
        links.insert(QStringLiteral("guest"), link(Id::GetGuest, {guest}, port));
    const QString room = idOf(booking.value(QStringLiteral("room")).toObject());
    if (!room.isEmpty())
        links.insert(QStringLiteral("room"), link(Id::GetRoom, {room}, port));
    return withLinks(booking, links);
}

QJsonObject withGuestLinks(const QJsonObject &guest, quint16 port, bool withMerge)
{
    const QString id = idOf(guest);
    if (id.isEmpty())
        return guest;
    QJsonObject links{{QStringLiteral("self"), link(Id::GetGuest, {id}, port)}};
    // The merge route takes a POST, which the link itself does not tell; callers choose through
    // withMerge whether to offer it.
    if (withMerge)
        links.insert(QStringLiteral("merge"), link(Id::MergeGuests, {id}, port));
    return withLinks(guest, links);
}

QJsonObject withRoomLinks(const QJsonObject &room, quint16 port)
{
    const QString id = idOf(room);
    if (id.isEmpty())
        return room;
    // Uses the version 2 routes, so the links lead there whichever version was asked.
    return withLinks(room, QJsonObject{{QStringLiteral("self"), link(Id::GetRoom, {id}, port)},
                                       {QStringLiteral("bookings"), link(Id::RoomBookings, {id}, port)}});
}

QJsonObject withInvoiceLinks(const QJsonObject &invoice, quint16 port)
{
    const QString id = idOf(invoice);
    if (id.isEmpty())
        return invoice;
    // "self" and "pdf" are read with GET, while "payment" and "reminder" lead to routes that take
    // POST.
    return withLinks(invoice, QJsonObject{{QStringLiteral("self"), link(Id::GetInvoice, {id}, port)},
                                          {QStringLiteral("pdf"), link(Id::InvoicePdf, {id}, port)},
                                          {QStringLiteral("payment"), link(Id::InvoicePayment, {id}, port)},
                                          {QStringLiteral("reminder"), link(Id::InvoiceReminder, {id}, port)}});
}

// The table holds one right per route, but a bulk request can do things of different weight, so
// its body decides. For the other routes the body is not parsed.
Access accessFor(const Route &route, const ApiRequest &request)
{
    if (route.id != Id::BulkBookings)
        return route.access;
    QJsonObject body;
    RestHandlerKit::parseObject(request, body);
    // Lower-cased so that "DELETE" needs the same right as "delete". If the body yields no such
    // text, the operation is empty and the right from the table stands.
    const QString operation = body.value(QStringLiteral("operation")).toString().toLower();
    // Single bookings need Admin for DELETE too, so the bulk route does not offer the same with
    // Write. An operation added there that needs more than Write has to be named here as well.
    if (operation == QLatin1String("delete") || operation == QLatin1String("cancel"))
        return Access::Admin;
    return route.access;
}

} // namespace ApiRoutes
