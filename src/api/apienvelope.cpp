/*
 * Wraps payloads, errors and pages into the JSON answers of the REST server and adds hypermedia
 * links to records. A page is itself a payload: paginatedResponse() puts items and counters into
 * one object and hands it to successResponse(), so the items end up under data.data. The link
 * functions work on copies and build their URLs from linkBase(). Nothing is kept between calls, so
 * their order is free.
 */
#include "api/apienvelope.h"

#include <QDateTime>
#include <QJsonDocument>

#include <algorithm>

namespace ApiEnvelope {

namespace {

const QString jsonType = QStringLiteral("application/json; charset=utf-8");

// Rounds up: 41 items at 20 a page give (20 + 41 - 1) / 20 = 3. An empty collection gives 0,
// raised to 1. pageSize must be at least 1, which addPaginationLinks() ensures before it calls.
qint64 lastPage(qint64 pageSize, qint64 total)
{
    return std::max<qint64>(1, (pageSize + total - 1) / pageSize);
}

QString pageLink(const QString &base, const QString &path, qint64 page, qint64 pageSize)
{
    return QStringLiteral("%1%2?page=%3&page_size=%4").arg(base, path).arg(page).arg(pageSize);
}

} // namespace

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString timestampNow()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

ApiResponse successResponse(const QJsonValue &payload, int statusCode,
                            const QMap<QString, QString> &extraHeaders)
{
    ApiResponse response;
    response.statusCode = statusCode;
    response.headers = extraHeaders;
    // Inserted after the caller's headers, so these two values replace entries of the same name in
    // extraHeaders.
    response.headers.insert(QStringLiteral("Content-Type"), jsonType);
    response.headers.insert(QStringLiteral("Cache-Control"), QStringLiteral("no-cache"));
    QJsonObject envelope;
    envelope.insert(QStringLiteral("success"), statusCode >= 200 && statusCode < 300);
    envelope.insert(QStringLiteral("data"), payload);
    response.body = compact(envelope);
    return response;
}

ApiResponse successResponseText(const QByteArray &payloadJson, int statusCode)
{
    ApiResponse response;
    response.statusCode = statusCode;
    response.headers.insert(QStringLiteral("Content-Type"), jsonType);
    response.headers.insert(QStringLiteral("Cache-Control"), QStringLiteral("no-cache"));
    // What compact() writes for {"data": payload, "success": ...}.
    const QByteArray success = statusCode >= 200 && statusCode < 300 ? "true" : "false";
    // The wrapper adds at most 25 bytes (with "false"), so 32 spare ones cover it without growing
    // the buffer again.
    response.body.reserve(payloadJson.size() + 32);
    // The payload goes in unparsed, so it must be one complete JSON value; an empty one would
    // break the body.
    response.body.append("{\"data\":").append(payloadJson).append(",\"success\":").append(success).append('}');
    return response;
}

ApiResponse errorResponse(int statusCode, const QString &message, const QString &requestId)
{
    ApiResponse response;
    response.statusCode = statusCode;
    response.headers.insert(QStringLiteral("Content-Type"), jsonType);
    QJsonObject envelope;
    envelope.insert(QStringLiteral("success"), false);
    envelope.insert(QStringLiteral("error"), message);
    envelope.insert(QStringLiteral("code"), statusCode);
    envelope.insert(QStringLiteral("timestamp"), timestampNow());
    if (!requestId.isEmpty())
        envelope.insert(QStringLiteral("request_id"), requestId);
    response.body = compact(envelope);
    return response;
}

// For 41 items at 20 a page, total_pages is 3 and has_next holds up to page 40 / 20 = 2. For 40
// items it holds up to page 39 / 20 = 1.
ApiResponse paginatedResponse(const QJsonArray &items, qint64 page, qint64 pageSize, qint64 total)
{
    page = std::max<qint64>(1, page);
    // Raised to 1 before it serves as a divisor below.
    pageSize = std::max<qint64>(1, pageSize);
    total = std::max<qint64>(0, total);
    QJsonObject pagination;
    pagination.insert(QStringLiteral("page"), page);
    pagination.insert(QStringLiteral("page_size"), pageSize);
    pagination.insert(QStringLiteral("total"), total);
    pagination.insert(QStringLiteral("total_pages"), total == 0 ? 0 : (pageSize + total - 1) / pageSize);
    // Compared by division so huge pages cannot overflow page * pageSize.
    pagination.insert(QStringLiteral("has_next"), page <= (total - 1) / pageSize && total > 0);
    pagination.insert(QStringLiteral("has_prev"), page > 1);
    QJsonObject payload;
    payload.insert(QStringLiteral("data"), items);
    payload.insert(QStringLiteral("pagination"), pagination);
    return successResponse(payload, 200);
}

QString linkBase(quint16 port)
{
    return QStringLiteral("http://127.0.0.1:%1/api/v2").arg(port);
}

// The resource path "/guests/7" and the relation "merge" give a link ending in
// "/api/v2/guests/7/merge". An existing "_links" is replaced, not merged.
QJsonObject addLinks(const QJsonObject &object, const QString &resourcePath,
                     const QStringList &relations, quint16 port)
{
    QJsonObject copy = object;
    const QString self = linkBase(port) + resourcePath;
    QJsonObject links;
    links.insert(QStringLiteral("self"), self);
    for (const QString &relation : relations)
        links.insert(relation, self + QLatin1Char('/') + relation);
    copy.insert(QStringLiteral("_links"), links);
    return copy;
}

QJsonObject addPaginationLinks(const QJsonObject &object, const QString &collectionPath,
                               qint64 page, qint64 pageSize, qint64 total, quint16 port)
{
    page = std::max<qint64>(1, page);
    pageSize = std::max<qint64>(1, pageSize);
    total = std::max<qint64>(0, total);
    QJsonObject copy = object;
    // A missing "_links" reads as an empty object; links already there are kept, unlike in
    // addLinks().
    QJsonObject links = copy.value(QStringLiteral("_links")).toObject();
    const QString base = linkBase(port);
    const qint64 last = lastPage(pageSize, total);
    if (page > 1) {
        links.insert(QStringLiteral("prev"), pageLink(base, collectionPath, page - 1, pageSize));
        links.insert(QStringLiteral("first"), pageLink(base, collectionPath, 1, pageSize));
    }
    // On page 2 of 41 items at 20 a page, last is 3, so "next" and "last" both point to page 3; on
    // page 3 neither is added.
    if (page < last) {
        links.insert(QStringLiteral("next"), pageLink(base, collectionPath, page + 1, pageSize));
        links.insert(QStringLiteral("last"), pageLink(base, collectionPath, last, pageSize));
    }
    copy.insert(QStringLiteral("_links"), links);
    return copy;
}

QJsonArray addItemLinks(const QJsonArray &items, const QString &collectionPath,
                        const QStringList &relations, quint16 port)
{
    QJsonArray out;
    for (const QJsonValue &item : items) {
        if (item.isObject()) {
            const QJsonValue idValue = item.toObject().value(QStringLiteral("id"));
            const double idNumber = idValue.toDouble(0);
            // JSON numbers are read as doubles: 12 is kept, while 12.5 differs from its truncated
            // 12 and becomes 0. A missing or text id is 0 as well.
            const qint64 id = idNumber == qint64(idNumber) ? qint64(idNumber) : 0;
            if (id > 0) {
                out.append(addLinks(item.toObject(), QStringLiteral("%1/%2").arg(collectionPath).arg(id),
                                    relations, port));
                continue;
            }
        }
        // Items without a usable id go out unchanged, so count and order match the input.
        out.append(item);
    }
    return out;
}

} // namespace ApiEnvelope
