#pragma once

#include "api/accesstokenvalidator.h"
#include "api/apipaths.h"
#include "api/restapiserver.h"
#include "api/webhookeventsink.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>

// What the resource endpoint tests share: a recording webhook sink, a
// write-only token, one call through the server's whole road, and outside
// programs run without blocking the thread that serves the writes.
namespace EndpointFixture {

class RecordingSink : public WebhookEventSink
{
public:
    QList<QPair<QString, QJsonObject>> events;
    void trigger(const QString &event, const QJsonObject &payload) override { events.append({event, payload}); }
};

// "tok.write" holds the write scope only.
class Tokens : public AccessTokenValidator
{
public:
    AccessTokenInfo validateAccessToken(const QString &token) const override
    {
        AccessTokenInfo info;
        info.valid = token == QLatin1String("tok.write");
        info.scopes = {QStringLiteral("write")};
        return info;
    }
};

// "tok.read" holds the read scope only.
class ReadTokens : public AccessTokenValidator
{
public:
    AccessTokenInfo validateAccessToken(const QString &token) const override
    {
        AccessTokenInfo info;
        info.valid = token == QLatin1String("tok.read");
        info.scopes = {QStringLiteral("read")};
        return info;
    }
};

struct Reply
{
    int status = 0;
    QJsonObject body;
    QByteArray raw;
    QMap<QString, QString> headers;
    QJsonObject data() const { return body.value(QStringLiteral("data")).toObject(); }
    QJsonArray list() const { return body.value(QStringLiteral("data")).toArray(); }
    // A page: "data" holds the entries and "pagination".
    QJsonArray page() const { return data().value(QStringLiteral("data")).toArray(); }
    QJsonObject pagination() const { return data().value(QStringLiteral("pagination")).toObject(); }
    QString error() const { return body.value(QStringLiteral("error")).toString(); }
};

// A parsed request as the HTTP layer hands it over, without a credential.
inline ApiRequest request(const QString &method, const QString &target, const QByteArray &body = {})
{
    ApiRequest request;
    request.method = method;
    request.target = target;
    request.path = target.section(QLatin1Char('?'), 0, 0);
    request.query = target.section(QLatin1Char('?'), 1);
    request.apiVersion = ApiPaths::detectApiVersion(request.path);
    request.bodyBytes = body;
    request.body = QString::fromUtf8(body);
    request.valid = true;
    return request;
}

inline Reply call(RestApiServer &server, const QString &method, const QString &target, const QByteArray &body = {},
                  const QString &bearer = {})
{
    ApiRequest request = EndpointFixture::request(method, target, body);
    if (bearer.isEmpty())
        request.headers.insert(QStringLiteral("x-api-key"), QStringLiteral("key"));
    else
        request.headers.insert(QStringLiteral("authorization"), QStringLiteral("Bearer ") + bearer);
    const ApiResponse response = server.handleRequest(request);
    return {response.statusCode, QJsonDocument::fromJson(response.body).object(), response.body, response.headers};
}

// Fails the test (never skips) when the program is missing.
inline QByteArray runOutside(const QString &program, const QStringList &arguments, const QByteArray &input = {},
                             int *exitCode = nullptr)
{
    QProcess process;
    QSignalSpy finished(&process, &QProcess::finished);
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        qFatal("%s is missing", qPrintable(program));
    process.write(input);
    process.closeWriteChannel();
    if (!finished.wait(60000))
        qFatal("%s did not finish", qPrintable(program));
    if (exitCode)
        *exitCode = process.exitCode();
    return process.readAllStandardOutput();
}

} // namespace EndpointFixture
