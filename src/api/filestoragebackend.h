#pragma once

#include <QByteArray>
#include <QString>

// Where uploaded files are kept, by key. A key is a relative path with "/"
// as separator, such as "guests/12/<id>.jpg".
class FileStorageBackend
{
public:
    virtual ~FileStorageBackend() = default;

    // Where the data now lives; empty on failure.
    virtual QString store(const QByteArray &data, const QString &key, const QString &mimeType) = 0;
    // Empty when the key cannot be read.
    virtual QByteArray retrieve(const QString &key) = 0;
    virtual bool remove(const QString &key) = 0;
    virtual bool exists(const QString &key) = 0;
    // Empty when the backend has no location for the key.
    virtual QString pathOrUrl(const QString &key) = 0;
};
