#pragma once

#include <QByteArray>
#include <QString>

// Writing small per-user files (users.json, audit_log.json) so that a crash
// or a full disk never leaves a half-written file behind.
class AtomicFile
{
public:
    // Writes data to a temporary file next to path and renames it over path.
    // On failure path is untouched and error (when given) says why.
    static bool write(const QString &path, const QByteArray &data, QString *error = nullptr);

    // Renames an unreadable file out of the way ("<name>.unreadable-<stamp>"),
    // never over an existing file. Returns the new path, or empty on failure.
    static QString moveAside(const QString &path);
};
