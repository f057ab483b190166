#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>

// The one way the program replaces a file: the bytes go to a temporary file
// beside the target, which replaces the target only when every byte was
// written. On any failure the target keeps its old content, the partial copy
// is discarded and `error` (when given) holds the reason in German.
// A new file is readable and writable by its owner only; a file that is
// replaced keeps its permissions.
class AtomicFile
{
public:
    // `extraMode` may add QIODevice::Text (CR LF line ends on Windows).
    static bool write(const QString &path, const QByteArray &data, QString *error = nullptr,
                      QIODevice::OpenMode extraMode = {});

    // The same for content that is made while it is written: `produce`
    // writes it to the open temporary file and returns false when a write
    // failed, with the reason in its second argument.
    using Producer = std::function<bool(QIODevice &device, QString *reason)>;
    static bool writeStreamed(const QString &path, const Producer &produce, QString *error = nullptr,
                              QIODevice::OpenMode extraMode = {});

    // Writes every byte of `data` to an open device. On a failed or cut-off
    // write `reason` (when given) names what the system reported, a full
    // disk as "Nicht genug Speicherplatz ...".
    static bool writeAll(QIODevice &device, const QByteArray &data, QString *reason = nullptr);
    // German text for a system error number (errno); empty for 0.
    static QString systemErrorText(int code);

    // Renames an unreadable file out of the way ("<name>.unreadable-<stamp>"),
    // never over an existing file. Returns the new path, or empty on failure.
    static QString moveAside(const QString &path);
};
