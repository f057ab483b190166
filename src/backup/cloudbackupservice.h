#pragma once

#include "backup/cloudbackupentry.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class CloudBackupProvider;
class QTimer;

// Copies the data file to the chosen destination and keeps it tidy: backs
// up on request, at close and from the hourly due check, restores, lists and
// deletes, and after every good backup prunes its own backups down to the
// keep count. The transfers themselves are the providers'.
class CloudBackupService : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;
    using SourceFile = std::function<QString()>;

    explicit CloudBackupService(QObject *parent = nullptr);

    QList<CloudBackupProvider *> providers() const { return m_providers; }
    CloudBackupProvider *activeProvider() const { return m_activeProvider; }
    void selectProvider(const QString &providerId);

    bool isEnabled() const { return m_enabled; }
    int frequency() const { return m_frequency; }
    bool backupOnClose() const { return m_backupOnClose; }
    int keepCount() const { return m_keepCount; }
    QDateTime lastBackup() const { return m_lastBackup; }

    void setEnabled(bool enabled);
    void setFrequency(int frequency);
    void setBackupOnClose(bool enabled);
    void setKeepCount(int count);
    void setLastBackup(const QDateTime &when);

    void backupNow(const QString &localPath);
    // The backup when the program closes. Its failure, or a program that
    // ends before the copy is done, is kept for the next start.
    void backupAtClose(const QString &localPath);
    // The text of a backup at close that did not succeed, once; empty when
    // the last one did (or none ran).
    QString takeCloseFailure();
    // The copy is fetched beside `localPath` and replaces it only once it
    // reads as a data file.
    void restore(const QString &remoteName, const QString &localPath);
    void refreshList();
    void deleteBackup(const QString &remoteName);

    bool isBackupDue() const;
    QString backupFileName(const QString &localPath) const;

    // The data file in use, asked for at each automatic backup; the main
    // window knows it, also after another file was opened.
    void setSourceFileProvider(SourceFile source) { m_sourceFile = std::move(source); }
    QString defaultSourceFile() const { return m_sourceFile ? m_sourceFile() : QString(); }

    // Local time; tests put their own clock in.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

    // The hourly check, while automatic backup is on.
    QTimer *autoBackupTimer() const { return m_timer; }
    bool isBusy() const { return m_busy; }

public slots:
    void runAutoBackup();
    void backupIfDue(const QString &localPath);

signals:
    void backupProgress(qint64 bytesSent, qint64 bytesTotal);
    void backupFinished(bool success, const QString &message);
    void restoreFinished(bool success, const QString &message);
    void listFinished(bool success, const QList<CloudBackupEntry> &entries, const QString &message);
    void deleteFinished(bool success, const QString &message);
    void providerChanged(const QString &providerName);
    void settingsChanged();

private:
    void loadSettings();
    void saveSettings();
    // Takes and saves a changed setting; false when it is unchanged.
    template<typename T>
    bool store(T &setting, const T &value);
    void setupAutoBackupTimer();
    void startUpload(const QString &localPath, const QStringList &taken);
    // Why a backup or restore cannot start now (busyText while one runs,
    // or no provider chosen); empty when it can.
    QString transferRefusal(const QString &busyText) const;
    void finishBackup(bool success, const QString &message);
    void finishRestore(bool success, const QString &message);
    void cleanupOldBackups();
    void applyRetention(bool success, const QList<CloudBackupEntry> &entries);
    void releaseProvider();

    QList<CloudBackupProvider *> m_providers;
    CloudBackupProvider *m_activeProvider = nullptr;
    bool m_enabled = false;
    int m_frequency = 0;
    bool m_backupOnClose = true;
    int m_keepCount = 10;
    QDateTime m_lastBackup;
    bool m_busy = false;
    QTimer *m_timer = nullptr;
    // The provider of the backup or restore under way.
    CloudBackupProvider *m_transferProvider = nullptr;

    Clock m_clock;
    SourceFile m_sourceFile;
    // The restore under way: where the copy is fetched and where it goes.
    QString m_restoreTemp;
    QString m_restoreTarget;
};
