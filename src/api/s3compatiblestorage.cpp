/*
 * Implements the storage backend interface without a store behind it: the configuration is kept,
 * but no operation reads it or moves data. Results are empty or false, and all operations except
 * pathOrUrl, which stays silent, log a warning.
 */
#include "api/s3compatiblestorage.h"

#include <QDebug>

S3CompatibleStorage::S3CompatibleStorage(const Config &config)
    : m_config(config)
{
}

// The warnings name the key only, never the credentials.
QString S3CompatibleStorage::store(const QByteArray &data, const QString &key, const QString &mimeType)
{
    Q_UNUSED(data);
    Q_UNUSED(mimeType);
    qWarning() << "S3CompatibleStorage::store is a stub — not implemented yet. Key:" << key;
    return QString();
}

QByteArray S3CompatibleStorage::retrieve(const QString &key)
{
    Q_UNUSED(key);
    qWarning() << "S3CompatibleStorage::retrieve is a stub — not implemented yet.";
    return QByteArray();
}

bool S3CompatibleStorage::remove(const QString &key)
{
    Q_UNUSED(key);
    qWarning() << "S3CompatibleStorage::remove is a stub — not implemented yet.";
    return false;
}

bool S3CompatibleStorage::exists(const QString &key)
{
    Q_UNUSED(key);
    qWarning() << "S3CompatibleStorage::exists is a stub — not implemented yet.";
    // A fixed answer that says nothing about the key, so a caller cannot take it as proof of
    // absence.
    return false;
}

QString S3CompatibleStorage::pathOrUrl(const QString &key)
{
    Q_UNUSED(key);
    return QString();
}
