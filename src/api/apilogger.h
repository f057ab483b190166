#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>

class QTimer;

struct ApiLogEntry
{
    QDateTime timestamp;
    QString method;
    QString path;       // target with search terms and credentials masked
    int statusCode = 0;
    qint64 durationMs = 0;
    QString clientId;
    QString userAgent;
    QString apiVersion; // "v1" or "v2"
    QString error;
    int repeated = 0;   // like refusals of the peer left out before this line

    QJsonObject toJson() const;
};

// The request log: one JSON line per request in "api_<time>.log" files,
// a new file past 10 MiB, the oldest files removed while the folder holds
// more than 100 MiB. Entries are buffered and written on the logger's
// own thread, 50 at a time or every 5 s, so a request never waits for the
// disk.
class ApiLogger : public QObject
{
    Q_OBJECT

public:
    static constexpr int batchSize = 50;
    static constexpr int flushIntervalMs = 5000;
    static constexpr qint64 rotateBytes = 10485760;
    static constexpr int keepDays = 30;
    static constexpr qint64 folderLimitBytes = 104857600;

    explicit ApiLogger(QObject *parent = nullptr);
    ~ApiLogger() override;

    // Creates the folder, removes log files older than 30 days, picks the
    // first file and starts the thread.
    void start(const QString &folder);
    // Writes what is buffered and waits until the thread has ended.
    void stop();
    // Any thread.
    void log(const ApiLogEntry &entry);

    QString folder() const;
    QString currentFile() const;
    // The target as logged: "q" and credential-like query values masked.
    static QString maskedTarget(const QString &target);
    // Smaller sizes for tests; before start().
    void setSizeLimits(qint64 fileBytes, qint64 folderBytes);

public slots:
    void flushBuffer();

private:
    void rotateIfNeeded();
    void writeEntries(const QList<ApiLogEntry> &entries);
    QString newLogFileName() const;
    void removeOldFiles();
    void trimFolder();

    QThread m_thread;
    QMutex m_bufferMutex;
    QList<ApiLogEntry> m_buffer;
    QString m_folder;      // guarded by m_writeLock
    QString m_currentFile; // guarded by m_writeLock
    qint64 m_currentSize = 0;
    qint64 m_rotateBytes = rotateBytes;
    qint64 m_folderLimit = folderLimitBytes;
    mutable QMutex m_writeLock;
    QTimer *m_timer = nullptr; // lives on the logger's thread
};
