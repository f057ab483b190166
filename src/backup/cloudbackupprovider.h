#pragma once

#include "backup/cloudbackupentry.h"

#include <QObject>

// A destination for backups of the data file. Every operation reports its
// outcome by emitting its result signal exactly once, from within the call;
// callers connect before they call.
class CloudBackupProvider : public QObject
{
    Q_OBJECT

public:
    explicit CloudBackupProvider(QObject *parent = nullptr);

    virtual QString providerId() const = 0;
    virtual QString displayName() const = 0;
    virtual bool isAuthenticated() const = 0;

    virtual void authenticate() = 0;
    virtual void signOut() = 0;
    virtual void upload(const QString &localPath, const QString &remoteName) = 0;
    virtual void download(const QString &remoteName, const QString &localPath) = 0;
    virtual void listBackups() = 0;
    virtual void deleteBackup(const QString &remoteName) = 0;

signals:
    void uploadProgress(qint64 bytesSent, qint64 bytesTotal);
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void uploadFinished(bool success, const QString &message);
    void downloadFinished(bool success, const QString &message);
    void listFinished(bool success, const QList<CloudBackupEntry> &entries, const QString &message);
    void deleteFinished(bool success, const QString &message);
    void authFinished(bool success, const QString &message);
};
