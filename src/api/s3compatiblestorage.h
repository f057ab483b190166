#pragma once

#include "api/filestoragebackend.h"

// Stands for an S3-compatible object store. Nothing is transferred yet:
// every operation logs that it is a stub and fails.
class S3CompatibleStorage : public FileStorageBackend
{
public:
    struct Config
    {
        QString endpoint;
        QString bucket;
        QString region;
        QString accessKey;
        QString secretKey;
        QString publicBaseUrl;
    };

    explicit S3CompatibleStorage(const Config &config);

    // Empty: no object is sent, so there is no location to hand back.
    QString store(const QByteArray &data, const QString &key, const QString &mimeType) override;
    QByteArray retrieve(const QString &key) override;
    bool remove(const QString &key) override;
    bool exists(const QString &key) override;
    QString pathOrUrl(const QString &key) override;

    const Config &config() const { return m_config; }

private:
    Config m_config;
};
