#pragma once

#include <QString>

// Unpacks an update package (a zip archive) in-process with libzip, never
// through a shell or another program. The whole archive
// is refused when any entry is absolute, names a drive, holds a backslash
// or a ".." segment, is a symbolic link, would land outside the
// destination, or when the entries or their sizes pass the limits.
class UpdateUnpacker
{
public:
    static constexpr int DefaultMaxEntries = 10000;
    static constexpr qint64 DefaultMaxBytes = qint64(1) << 30;

    void setLimits(int maxEntries, qint64 maxBytes)
    {
        m_maxEntries = maxEntries;
        m_maxBytes = maxBytes;
    }

    // Creates the destination when missing. On failure returns false with
    // the reason in *error; a refused name or size writes nothing, a
    // failure while writing leaves what was written under the destination.
    bool extract(const QString &zipPath, const QString &destination, QString *error = nullptr) const;

    // Whether an entry name may be unpacked at all.
    static bool isSafeEntryName(const QString &name);

private:
    int m_maxEntries = DefaultMaxEntries;
    qint64 m_maxBytes = DefaultMaxBytes;
};
