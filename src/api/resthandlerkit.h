#pragma once

#include "api/apienvelope.h"
#include "api/apimessage.h"
#include "api/apipaths.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include <cmath>
#include <limits>

// Small pieces the resource handlers share: error answers, body and
// query reading, the id of a path.
namespace RestHandlerKit {

inline ApiResponse fail(int status, const QString &message)
{
    return ApiEnvelope::errorResponse(status, message);
}

inline ApiResponse noModel()
{
    return fail(500, QStringLiteral("DataStore not available"));
}

// A UTF-8 JSON object, nothing else.
inline bool parseObject(const ApiRequest &request, QJsonObject &out)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(
        request.bodyBytes.isEmpty() ? request.body.toUtf8() : request.bodyBytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    out = doc.object();
    return true;
}

// A JSON number without a fractional part, in int range.
inline bool wholeNumber(const QJsonValue &value, int &out)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::floor(d) != d || d < std::numeric_limits<int>::min()
        || d > std::numeric_limits<int>::max())
        return false;
    out = int(d);
    return true;
}

// A numeric query item; text that is no 32-bit number counts as 0.
inline int queryNumber(const QMap<QString, QString> &query, const QString &key, int fallback)
{
    if (!query.contains(key))
        return fallback;
    bool ok = false;
    const int value = query.value(key).toInt(&ok, 10);
    return ok ? value : 0;
}

// The number right after `prefix` ("/guests/") in the version-less path;
// the dispatcher has checked it.
inline int pathId(const ApiRequest &request, const QString &prefix)
{
    QString path = ApiPaths::stripVersionPrefix(request.path);
    const int at = path.indexOf(prefix);
    if (at < 0)
        return 0;
    path = path.mid(at + prefix.size());
    const int slash = path.indexOf(QLatin1Char('/'));
    return (slash < 0 ? path : path.left(slash)).toInt();
}

// Invalid dates count as lying before every valid one.
inline bool dateBefore(const QDate &a, const QDate &b)
{
    if (!a.isValid())
        return b.isValid();
    if (!b.isValid())
        return false;
    return a < b;
}

} // namespace RestHandlerKit
