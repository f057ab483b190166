#pragma once

#include "foundation/atomicfile.h"

// The data file goes through the program's one atomic file writer.
inline bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr,
                                QIODevice::OpenMode extraMode = {})
{
    return AtomicFile::write(path, bytes, error, extraMode);
}

// The same for content written piece by piece into the temporary file.
inline bool writeFileAtomically(const QString &path, const AtomicFile::Producer &produce,
                                QString *error = nullptr, QIODevice::OpenMode extraMode = {})
{
    return AtomicFile::writeStreamed(path, produce, error, extraMode);
}
