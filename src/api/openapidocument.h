#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The OpenAPI 3.0.0 description of every route of the route table, with
// the schemas of bodies and answers and each route's security. It depends
// only on the listening address and the ports, so two fetches are
// identical.
namespace OpenApiDocument {

// oauthPort: where the OAuth2 server hands out codes and tokens.
QJsonObject build(const QString &address, quint16 port, quint16 oauthPort);
// Indented JSON, members sorted by key.
QByteArray render(const QString &address, quint16 port, quint16 oauthPort);

} // namespace OpenApiDocument
