#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

enum class ApiVersion { V1, V2 };

// One request as the server hands it to the gates and the operations.
struct ApiRequest
{
    QString method;              // upper-cased
    QString path;                // target up to its first "?"
    QString target;              // as received, query included
    QMap<QString, QString> headers; // names lower-cased, values trimmed
    QString body;
    QByteArray bodyBytes;
    bool valid = false;
    ApiVersion apiVersion = ApiVersion::V2;
    QString clientId;
    QString query;
    QString peerAddress;         // text form of the connection's peer
    bool admittedByTicket = false; // "/mobile" opened with a one-time pass

    QString header(const QString &lowerName) const { return headers.value(lowerName); }
};

// One answer. Content-Length and Connection are added by the writer.
struct ApiResponse
{
    int statusCode = 200;
    QMap<QString, QString> headers;
    QByteArray body;
};
