#pragma once

#include "api/reportjob.h"

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QRunnable;
class QTemporaryDir;

// The table of report and export jobs and the pool that runs them. Jobs
// are shared by the table and their generator, so a sweep never frees a
// job that still runs; the destructor drops what is queued, waits for
// what runs and removes every file with the job folder. Files live in a
// private folder (0700), each file 0600.
class ReportJobRunner : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxRunning = 4;
    static constexpr int MaxAgeHours = 24;

    // The reports a client may ask for by name.
    static const QStringList &reportTypes();

    explicit ReportJobRunner(QObject *parent = nullptr);
    ~ReportJobRunner() override;

    // Enters a job over the snapshot and starts it; null data make a job
    // that fails with "DataStore not available". Returns the new job's
    // representation. Runs a sweep first.
    QJsonObject create(const QString &reportType, const QString &format, const QJsonObject &params,
                       const QString &clientId, std::shared_ptr<const ModelData> data, quint16 port);

    // The job's representation, or nothing when there is no such job of
    // that client.
    std::optional<QJsonObject> statusOf(const QString &id, const QString &clientId, quint16 port) const;

    struct FileInfo
    {
        QString status;
        QString format;
        QString reportType;
        QString filePath;
    };
    // What a download needs, copied under the mutex; nothing for an
    // unknown id or another client's job.
    std::optional<FileInfo> fileOf(const QString &id, const QString &clientId) const;

    // Removes the jobs created MaxAgeHours or more before `now`, with their
    // files. Also run hourly and before each new job.
    void sweep(const QDateTime &nowUtc = QDateTime::currentDateTimeUtc());

    // Where the files go; empty when the private folder could not be made.
    QString directory() const;
    int jobCount() const;
    // Waits until no job runs or is queued; false after the time.
    bool waitForIdle(int timeoutMs = 30000);

    // For tests: moves a job's creation time; while held, new jobs stay
    // queued.
    void setCreatedAt(const QString &id, const QDateTime &createdAt);
    void setHeld(bool held);

    static QJsonObject toJson(const ReportJob &job, quint16 port);

    // Changes a job's state under the mutex; the generators' only way in.
    void update(ReportJob &job, const std::function<void(ReportJob &)> &change);

private:

    mutable QMutex m_mutex; // the table and every job's state members
    QHash<QString, std::shared_ptr<ReportJob>> m_jobs;
    std::unique_ptr<QTemporaryDir> m_dir;
    QThreadPool m_pool;
    QTimer m_sweepTimer;
    bool m_held = false; // guarded by the mutex
    QList<QRunnable *> m_heldBack;
};
