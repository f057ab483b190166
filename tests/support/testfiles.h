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

// The rights of a file or folder (a link's own), 07777 bits; -1 when missing.
int fileMode(const QString &path);

// Makes the folder (with the ones above it) or the file, an existing file
// kept as it is, and gives it `mode`; false on any failure.
bool makeWithMode(const QString &path, bool folder, int mode);

} // namespace TestSupport
