#pragma once

#include "api/apimessage.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QStringList>

// The JSON envelopes and hypermedia links of every REST answer. JSON is
// written compact; QJsonObject keeps its members sorted by key.
namespace ApiEnvelope {

QByteArray compact(const QJsonObject &object);

ApiResponse successResponse(const QJsonValue &payload, int statusCode = 200,
                            const QMap<QString, QString> &extraHeaders = {});
// The same envelope around a payload that is JSON text already.
ApiResponse successResponseText(const QByteArray &payloadJson, int statusCode = 200);
// request_id is left out when requestId is empty.
ApiResponse errorResponse(int statusCode, const QString &message, const QString &requestId = {});
// A page below 1 counts as page 1, a page size below 1 as 1.
ApiResponse paginatedResponse(const QJsonArray &items, qint64 page, qint64 pageSize, qint64 total);

// "http://127.0.0.1:<port>/api/v2"
QString linkBase(quint16 port);
QJsonObject addLinks(const QJsonObject &object, const QString &resourcePath,
                     const QStringList &relations, quint16 port);
QJsonObject addPaginationLinks(const QJsonObject &object, const QString &collectionPath,
                               qint64 page, qint64 pageSize, qint64 total, quint16 port);
QJsonArray addItemLinks(const QJsonArray &items, const QString &collectionPath,
                        const QStringList &relations, quint16 port);

// ISO 8601 UTC with seconds and Z.
QString timestampNow();

} // namespace ApiEnvelope
