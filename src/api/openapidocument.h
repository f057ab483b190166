#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The OpenAPI 3.0.0 description of the main version-2 routes. It depends
// only on the listening address and port, so two fetches are identical.
namespace OpenApiDocument {

QJsonObject build(const QString &address, quint16 port);
// Indented JSON, members sorted by key.
QByteArray render(const QString &address, quint16 port);
// One operation; scope "" for none. Every operation is authenticated.
QJsonObject operation(const QString &summary, const QString &tag, const QString &scope);

} // namespace OpenApiDocument
