/*
 * Describes the running server to clients and monitoring: health, routes, request figures and the
 * OpenAPI document. Health and info are made of fixed texts and the route table, without touching
 * the data store. The metrics are first gathered into one JSON object, which is either returned as
 * it is or turned into plain text through a small table of names. The OpenAPI document is rendered
 * from the address and ports in use.
 */
#include "api/restapiserver.h"

#include "api/apienvelope.h"
#include "api/apipaths.h"
#include "api/apiroutes.h"
#include "api/oauth2server.h"
#include "api/openapidocument.h"

#include "model/datastore.h"

#include <QJsonArray>
#include <QSettings>
#include <QUrlQuery>

// Works without a data store, so it answers even when none is attached. Its list of endpoints is
// kept by hand, unlike the one in handleInfo, so a new area has to be added here as well.
ApiResponse RestApiServer::handleHealth(const ApiRequest &)
{
    QJsonObject health;
    health.insert(QStringLiteral("status"), QStringLiteral("healthy"));
    health.insert(QStringLiteral("timestamp"), ApiEnvelope::timestampNow());
    health.insert(QStringLiteral("version"), QStringLiteral("2.0.0"));
    health.insert(QStringLiteral("api_version"), QStringLiteral("v2"));
    health.insert(QStringLiteral("mobile_dashboard"), true);
    // Fixed texts, built once.
    static const QJsonArray endpoints = QJsonArray::fromStringList({
        "/api/v2/health", "/api/v2/info", "/api/v2/bookings", "/api/v2/guests", "/api/v2/rooms",
        "/api/v2/invoices", "/api/v2/reports", "/api/v2/webhooks", "/api/v2/mobile/dashboard",
        "/api/v2/mobile/calendar", "/api/v2/uploads/guest-photos"});
    health.insert(QStringLiteral("endpoints"), endpoints);
    return ApiEnvelope::successResponse(health, 200);
}

ApiResponse RestApiServer::handleInfo(const ApiRequest &)
{
    QJsonObject info;
    info.insert(QStringLiteral("version"), QStringLiteral("2.0.0"));
    // One line per path of the route table, its methods joined by "|".
    static const QJsonArray endpoints = [] {
        // The list keeps the order in which paths first appear, which the hash alone would lose.
        // GET and POST on one path "/a" end up as the single line "GET|POST /a".
        QStringList paths;
        QHash<QString, QStringList> methods;
        for (const ApiRoutes::Route &route : ApiRoutes::all()) {
            const QString path = ApiRoutes::fullPath(route);
            // Has to come before the line that adds the method, because operator[] creates the
            // entry and the path would then never be listed.
            if (!methods.contains(path))
                paths << path;
            methods[path] << QString::fromLatin1(route.method);
        }
        QJsonArray lines;
        for (const QString &path : std::as_const(paths))
            lines.append(methods.value(path).join(QLatin1Char('|')) + QLatin1Char(' ') + path);
        return lines;
    }();
    info.insert(QStringLiteral("endpoints"), endpoints);
    info.insert(QStringLiteral("authentication"), QJsonArray{
        QStringLiteral("OAuth2 (Authorization Code + PKCE) \u2014 preferred"),
        QStringLiteral("X-API-Key (legacy, deprecated)")});
    info.insert(QStringLiteral("deprecation"), QJsonObject{
        {QStringLiteral("v1"), QJsonObject{{QStringLiteral("deprecated"), true},
                                           {QStringLiteral("sunset_date"), QStringLiteral("2027-01-01")}}}});
    return ApiEnvelope::successResponse(info, 200);
}

ApiResponse RestApiServer::handleMetrics(const ApiRequest &request)
{
    QJsonObject metrics;
    const qint64 requests = m_metrics.totalRequests();
    metrics.insert(QStringLiteral("total_requests"), requests);
    metrics.insert(QStringLiteral("total_errors"), m_metrics.totalErrors());
    metrics.insert(QStringLiteral("total_duration_ms"), m_metrics.totalDurationMs());
    metrics.insert(QStringLiteral("avg_duration_ms"), m_metrics.averageDurationMs());
    // Without a store the four counts are left out of the JSON; the text form below shows them as
    // 0.
    if (const auto model = dataStore()) {
        metrics.insert(QStringLiteral("bookings_count"), model->bookingCount());
        metrics.insert(QStringLiteral("guests_count"), model->guestCount());
        metrics.insert(QStringLiteral("invoices_count"), model->invoiceCount());
        metrics.insert(QStringLiteral("rooms_count"), model->roomCount());
    }
    metrics.insert(QStringLiteral("uptime_seconds"), m_metrics.uptimeSeconds());
    metrics.insert(QStringLiteral("timestamp"), ApiEnvelope::timestampNow());

    // The first "format" decides and later ones are ignored, so "format=xml&format=json" still
    // gives text. JSON is returned only for the exact value "json".
    const QUrlQuery query(request.query);
    const QList<QPair<QString, QString>> items = query.queryItems(QUrl::FullyDecoded);
    for (const auto &item : items) {
        if (item.first != QLatin1String("format"))
            continue;
        if (item.second == QLatin1String("json"))
            return ApiEnvelope::successResponse(metrics, 200);
        break;
    }

    // Ties a metric's published name, type and help text to the member of the JSON object that
    // holds its value. A key with no such member would be reported as 0, not as an error.
    struct Line { const char *name; const char *type; const char *help; const char *key; };
    static const Line lines[] = {
        {"quelmont_total_requests", "counter", "Total HTTP requests served", "total_requests"},
        {"quelmont_total_errors", "counter", "Total HTTP 4xx/5xx responses", "total_errors"},
        {"quelmont_avg_duration_ms", "gauge", "Average request duration in milliseconds", "avg_duration_ms"},
        {"quelmont_bookings_count", "gauge", "Current number of bookings", "bookings_count"},
        {"quelmont_guests_count", "gauge", "Current number of guests", "guests_count"},
        {"quelmont_invoices_count", "gauge", "Current number of invoices", "invoices_count"},
        {"quelmont_rooms_count", "gauge", "Current number of rooms", "rooms_count"}};
    QByteArray text;
    for (const Line &line : lines) {
        const QJsonValue value = metrics.value(QLatin1String(line.key));
        // The average keeps three decimals, so 12.5 is written as "12.500"; the others are whole
        // numbers, such as "42".
        const QByteArray sample = qstrcmp(line.key, "avg_duration_ms") == 0
            ? QByteArray::number(value.toDouble(0), 'f', 3)
            : QByteArray::number(qint64(value.toDouble(0)));
        // The Prometheus text format wants HELP and TYPE ahead of the sample they describe, each
        // on a line of its own ending in a line feed.
        text += QByteArray("# HELP ") + line.name + ' ' + line.help + '\n';
        text += QByteArray("# TYPE ") + line.name + ' ' + line.type + '\n';
        text += QByteArray(line.name) + ' ' + sample + '\n';
    }
    ApiResponse response;
    response.headers.insert(QStringLiteral("Content-Type"),
                            QStringLiteral("text/plain; version=0.0.4; charset=utf-8"));
    response.body = text;
    return response;
}

ApiResponse RestApiServer::handleOpenApi(const ApiRequest &)
{
    ApiResponse response;
    response.headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json; charset=utf-8"));
    QString address;
    {
        // The lock covers just the copy of the address, so that other threads don't wait while the
        // document is rendered.
        QMutexLocker locker(&m_mutex);
        address = m_bindAddress.toString();
    }
    // The OAuth2 server listens where its own setting puts it.
    const quint16 stored = quint16(QSettings().value(QStringLiteral("oauth2/port"), 0).toUInt());
    // A missing or non-numeric setting reads as 0, which can't be a listening port and so gives
    // way to the default.
    response.body = OpenApiDocument::render(address, port(), stored ? stored : OAuth2Server::DefaultPort);
    return response;
}
