#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>

namespace TestSupport {

// The whole file; empty when it cannot be read.
QByteArray readFile(const QString &path);

// The JSON array the file holds; empty when it cannot be read or holds none.
QJsonArray readJsonArray(const QString &path);

// Writes the bytes over the file, making its folder first; a failure fails
// the running test.
void writeFile(const QString &path, const QByteArray &bytes);

} // namespace TestSupport
