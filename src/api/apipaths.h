#pragma once

#include "api/apimessage.h"

#include <QMap>
#include <QString>

// Path and target helpers shared by the parser and the dispatcher.
namespace ApiPaths {

// "/api/v1/..." is version 1; everything else (also "/api/v1") version 2.
ApiVersion detectApiVersion(const QString &path);
// Drops "/api/v1" or "/api/v2" in front of "/..."; other paths unchanged.
QString stripVersionPrefix(const QString &path);
// The query of a target as a map: percent-escapes decoded except escaped
// "&" and "=", "+" stays "+", a repeated name keeps its last value.
QMap<QString, QString> parseQueryParams(const QString &target);
// "v1" or "v2".
QString versionText(ApiVersion version);

} // namespace ApiPaths
