#pragma once

#include "api/filestoragebackend.h"

// Keeps each key as a file below a root folder. Keys never leave the root:
// an absolute key, a drive letter, a backslash, a NUL or a ".." segment is
// refused, and so is a key whose real location (symbolic links followed)
// lies outside the root.
class LocalFileStorage : public FileStorageBackend
{
public:
    // Creates the root folder when it is missing; a failure is logged.
    explicit LocalFileStorage(const QString &rootPath);

    QString store(const QByteArray &data, const QString &key, const QString &mimeType) override;
    QByteArray retrieve(const QString &key) override;
    bool remove(const QString &key) override;
    bool exists(const QString &key) override;
    QString pathOrUrl(const QString &key) override;

    // The absolute path of the key's file; empty for a refused key.
    QString absolutePath(const QString &key) const;

    static bool isAcceptableKey(const QString &key);

private:
    QString m_rootPath;
};
