#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

// The one way the program replaces a file: the bytes go to a temporary file
// beside the target, which replaces the target only when every byte was
// written. On any failure the target keeps its old content, the partial
// copy is discarded and `error` (when given) holds the reason in German.
// `extraMode` may add QIODevice::Text (CR LF line ends on Windows).
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr,
                         QIODevice::OpenMode extraMode = {});
