#include "api/openapidocument.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace OpenApiDocument {

namespace {

QJsonObject response(const char *text)
{
    return QJsonObject{{QStringLiteral("description"), QString::fromUtf8(text)}};
}

QJsonArray pathParameters(const QString &path)
{
    QJsonArray parameters;
    if (path.contains(QLatin1String("{id}")))
        parameters.append(QJsonObject{
            {QStringLiteral("name"), QStringLiteral("id")},
            {QStringLiteral("in"), QStringLiteral("path")},
            {QStringLiteral("required"), true},
            {QStringLiteral("schema"), QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")},
                                                   {QStringLiteral("minimum"), 1}}}});
    if (path.contains(QLatin1String("{jobId}")))
        parameters.append(QJsonObject{
            {QStringLiteral("name"), QStringLiteral("jobId")},
            {QStringLiteral("in"), QStringLiteral("path")},
            {QStringLiteral("required"), true},
            {QStringLiteral("schema"), QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}}}});
    return parameters;
}

struct Entry
{
    const char *path;
    const char *method;
    const char *summary;
    const char *tag;
    const char *scope;
};

// The scopes are the ones the operations check.
const Entry entries[] = {
    {"/health", "get", "Health check", "System", ""},
    {"/info", "get", "API-Metadaten", "System", ""},
    {"/metrics", "get", "Prometheus-Metriken", "System", ""},
    {"/bookings", "get", "Liste aller Buchungen", "Bookings", "read"},
    {"/bookings", "post", "Neue Buchung anlegen", "Bookings", "write"},
    {"/bookings/{id}", "get", "Buchungs-Details", "Bookings", "read"},
    {"/bookings/{id}", "put", "Buchung aktualisieren", "Bookings", "write"},
    {"/bookings/{id}", "delete", "Buchung löschen", "Bookings", "admin"},
    {"/bookings/bulk", "post", "Bulk-Operationen auf Buchungen", "Bookings", "write"},
    {"/guests", "get", "Liste aller Gäste", "Guests", "read"},
    {"/guests", "post", "Neuen Gast anlegen", "Guests", "write"},
    {"/guests/{id}", "get", "Gast-Details", "Guests", "read"},
    {"/guests/{id}", "put", "Gast aktualisieren", "Guests", "write"},
    {"/guests/{id}", "delete", "Gast löschen", "Guests", "admin"},
    {"/guests/{id}/merge", "post", "Gäste zusammenführen (Deduplizierung)", "Guests", "write"},
    {"/guests/export/csv", "get", "Gäste als CSV exportieren", "Guests", "read"},
    {"/rooms", "get", "Liste aller Zimmer", "Rooms", "read"},
    {"/rooms/{id}", "get", "Zimmer-Details", "Rooms", "read"},
    {"/rooms/{id}/bookings", "get", "Buchungen für ein Zimmer", "Rooms", "read"},
    {"/invoices", "get", "Liste aller Rechnungen", "Invoices", "read"},
    {"/invoices/{id}", "get", "Rechnungs-Details", "Invoices", "read"},
    {"/invoices/{id}/pdf", "get", "Rechnung als PDF (base64-codiert)", "Invoices", "read"},
    {"/invoices/{id}/payment", "post", "Zahlung auf Rechnung buchen", "Invoices", "write"},
    {"/invoices/{id}/reminder", "post", "Mahnung erstellen", "Invoices", "write"},
    {"/reports/jobs/{jobId}", "get", "Report-Job-Status", "Reports", "read"},
    {"/reports/download/{jobId}", "get", "Report herunterladen", "Reports", "read"},
    {"/webhooks", "get", "Liste registrierter Webhooks", "Webhooks", "read"},
    {"/webhooks", "post", "Webhook registrieren", "Webhooks", "admin"},
    {"/webhooks/{id}", "delete", "Webhook löschen", "Webhooks", "admin"},
};

} // namespace

QJsonObject operation(const QString &summary, const QString &tag, const QString &scope)
{
    QJsonObject op;
    op.insert(QStringLiteral("summary"), summary);
    op.insert(QStringLiteral("tags"), QJsonArray{tag});
    // Either credential lets in; the scope is what a token must hold.
    op.insert(QStringLiteral("security"),
              QJsonArray{QJsonObject{{QStringLiteral("apiKey"), QJsonArray()}},
                         QJsonObject{{QStringLiteral("bearerAuth"), QJsonArray()}}});
    if (!scope.isEmpty())
        op.insert(QStringLiteral("x-required-scope"), scope);
    op.insert(QStringLiteral("responses"), QJsonObject{
        {QStringLiteral("200"), response("OK")},
        {QStringLiteral("401"), response("Unauthorized")},
        {QStringLiteral("403"), response("Forbidden")},
        {QStringLiteral("404"), response("Not found")}});
    return op;
}

QJsonObject build(const QString &address, quint16 port)
{
    QJsonObject info{
        {QStringLiteral("title"), QStringLiteral("Quelmont REST API")},
        {QStringLiteral("version"), QStringLiteral("2.0.0")},
        {QStringLiteral("description"),
         QStringLiteral("REST API für Quelmont Booking-System (OAuth2, HATEOAS, JSON)")},
        {QStringLiteral("contact"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Quelmont")}}}};
    const QJsonObject server{
        {QStringLiteral("url"), QStringLiteral("http://%1:%2/api/v2").arg(address).arg(port)},
        {QStringLiteral("description"), QStringLiteral("Lokale Instanz")}};
    const QJsonObject schemes{
        {QStringLiteral("apiKey"), QJsonObject{{QStringLiteral("type"), QStringLiteral("apiKey")},
                                               {QStringLiteral("in"), QStringLiteral("header")},
                                               {QStringLiteral("name"), QStringLiteral("X-API-Key")}}},
        {QStringLiteral("bearerAuth"), QJsonObject{{QStringLiteral("type"), QStringLiteral("http")},
                                                   {QStringLiteral("scheme"), QStringLiteral("bearer")},
                                                   {QStringLiteral("bearerFormat"), QStringLiteral("JWT")}}}};
    QJsonObject paths;
    for (const Entry &entry : entries) {
        const QString path = QString::fromUtf8(entry.path);
        QJsonObject item = paths.value(path).toObject();
        const QJsonArray parameters = pathParameters(path);
        if (!parameters.isEmpty())
            item.insert(QStringLiteral("parameters"), parameters);
        item.insert(QString::fromUtf8(entry.method),
                    operation(QString::fromUtf8(entry.summary), QString::fromUtf8(entry.tag),
                              QString::fromUtf8(entry.scope)));
        paths.insert(path, item);
    }
    return QJsonObject{
        {QStringLiteral("openapi"), QStringLiteral("3.0.0")},
        {QStringLiteral("info"), info},
        {QStringLiteral("servers"), QJsonArray{server}},
        {QStringLiteral("paths"), paths},
        {QStringLiteral("components"), QJsonObject{{QStringLiteral("securitySchemes"), schemes}}}};
}

QByteArray render(const QString &address, quint16 port)
{
    return QJsonDocument(build(address, port)).toJson(QJsonDocument::Indented);
}

} // namespace OpenApiDocument
