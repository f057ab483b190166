#pragma once

#include "api/apienvelope.h"
#include "api/apimessage.h"
#include "api/apipaths.h"
#include "api/requestinput.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

// Small pieces the resource handlers share: error answers, body and
// query reading, paging.
namespace RestHandlerKit {

inline ApiResponse fail(int status, const QString &message)
{
    return ApiEnvelope::errorResponse(status, message);
}

inline ApiResponse noModel()
{
    return fail(500, QStringLiteral("DataStore not available"));
}

inline ApiResponse invalidBody()
{
    return fail(400, QStringLiteral("Invalid JSON body"));
}

// "Missing required field: a", or "fields: a, b" for more than one.
inline QString missingMembersText(const QStringList &names)
{
    return QStringLiteral("Missing required field%1: %2")
        .arg(names.size() > 1 ? QStringLiteral("s") : QString(), names.join(QStringLiteral(", ")));
}

inline ApiResponse missingMembers(const QStringList &names)
{
    return fail(400, missingMembersText(names));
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

// The opening of a route over a service the server may lack: the service
// (else missing()), then a JSON object body, then the route's own work.
template<typename Service, typename Missing, typename Work>
ApiResponse onServiceWithBody(const Service &service, Missing missing, const ApiRequest &request, Work work)
{
    if (!service)
        return missing();
    QJsonObject body;
    if (!parseObject(request, body))
        return invalidBody();
    return work(*service, body);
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

// Only "true" forces a removal; any other text leaves the record as it is.
inline bool forced(const ApiRequest &request)
{
    QString force;
    QueryInput(ApiPaths::parseQueryParams(request.target)).text(QStringLiteral("force"), force);
    return force == QLatin1String("true");
}

// The page of a list a query asks for: "page" counts from 1, "page_size"
// is 1 to 100, 25 unless given.
struct PageRequest
{
    int page = 1;
    int size = 25;

    static PageRequest fromQuery(const QMap<QString, QString> &query)
    {
        PageRequest request;
        QueryInput in(query);
        in.count(QStringLiteral("page"), request.page);
        in.count(QStringLiteral("page_size"), request.size);
        request.size = qBound(1, request.size, 100);
        return request;
    }
    qint64 offset() const { return (qint64(page) - 1) * size; }
};

// Hands take() the records of the page among those that match and returns
// how many match. Unfiltered, only the page itself is visited.
template<typename Records, typename Matches, typename Take>
qint64 takePage(const Records &records, const PageRequest &page, bool filtered, Matches matches, Take take)
{
    const qint64 offset = page.offset();
    qint64 taken = 0;
    if (!filtered) {
        for (qint64 i = std::max<qint64>(0, offset); i < records.size() && taken < page.size; ++i, ++taken)
            take(records.at(i));
        return records.size();
    }
    qint64 total = 0;
    for (const auto &record : records) {
        if (!matches(record))
            continue;
        if (total >= offset && taken < page.size) {
            take(record);
            ++taken;
        }
        ++total;
    }
    return total;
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
