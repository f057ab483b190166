#pragma once

#include "onboarding/updateserverclient.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// Downloads the update package named by the checked feed into a private
// temporary folder, checks its size and SHA-256 against the signed
// manifest, unpacks it, backs up the program files, keeps the unpacked
// update under the updates folder and records the pending version.
// Reports progress as texts for a progress dialog and ends with exactly
// one downloadFinished.
class UpdateDownloader : public UpdateServerClient
{
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 60000;

    explicit UpdateDownloader(QObject *parent = nullptr);
    ~UpdateDownloader() override;

    // Injectable for tests and installations: the folder backed up, the
    // backup root, the folder the unpacked update is kept in (a new
    // sub-folder per update).
    void setProgramDir(const QString &folder) { m_programDir = folder; }
    void setBackupRoot(const QString &folder) { m_backupRoot = folder; }
    void setUpdatesRoot(const QString &folder) { m_updatesRoot = folder; }

    static QString defaultUpdatesRoot();

    // expectedSha256: 32 raw bytes; expectedSize: bytes.
    void startDownload(const QString &downloadUrl, const QString &version, const QByteArray &expectedSha256,
                       qint64 expectedSize);
    void cancel();

    // The folder of the kept update after a success.
    QString pendingPath() const { return m_pendingPath; }
    QString backupPath() const { return m_backupPath; }

    // "Update wird heruntergeladen...\n1.5 / 3.0 MB"
    static QString progressLabel(qint64 received, qint64 total);

signals:
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    // For a progress dialog: its label and its value (0 to 100).
    void progressChanged(const QString &label, int percent);
    void downloadFinished(bool success, const QString &errorMessage);
    void updateReady(const QString &extractPath);

private slots:
    void onDownloadProgress(qint64 received, qint64 total);
    void onReadyRead();
    void onDownloadFinished();

private:
    void finish(bool success, const QString &message);
    bool install(QString *message);

    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<QTemporaryDir> m_work;
    QFile m_file;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    qint64 m_written = 0;
    QString m_programDir;
    QString m_backupRoot;
    QString m_updatesRoot;
    QString m_version;
    QString m_url;
    QByteArray m_expectedSha256;
    qint64 m_expectedSize = 0;
    QString m_pendingPath;
    QString m_backupPath;
    bool m_cancelled = false;
    bool m_finished = false;
};
